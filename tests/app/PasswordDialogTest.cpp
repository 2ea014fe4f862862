/*
 * Tests check the password dialog's fixed layout, its growth when the prompt is long, and the
 * modal PasswordDialog call. On OK that call stores the typed text and returns true; on Cancel or
 * Escape it returns false and leaves the string as it was. The modal call blocks, so
 * WhenDialogShows queues each user action on the event loop to run inside the dialog's own loop.
 * The last test routes the engine's UiHooks password request to the dialog, first with the English
 * texts, then with the Russian ones, and finally restores both global settings.
 */
#include "PasswordDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <functional>

#include "EngineTextsRu.h"
#include "platform/Cp1251.h"
#include "platform/UiHooks.h"

namespace kavri::test {
namespace {

// Acts on the password dialog once it is shown modally.
void WhenDialogShows(std::function<void(TPasswordDialog&)> act) {
  // A zero-delay timer fires only once the event loop runs, which here is the dialog's modal loop,
  // so activeModalWidget is the dialog by then.
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<TPasswordDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
}

TEST(PasswordDialog, Layout) {
  TPasswordDialog dialog("Login password", "Enter password:", "old");
  EXPECT_EQ(dialog.windowTitle(), "Login password");
  EXPECT_EQ(dialog.size(), QSize(205, 116));
  // Equal minimum and maximum sizes make the dialog impossible to resize.
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
  EXPECT_EQ(dialog.Label->text(), "Enter password:");
  EXPECT_EQ(dialog.Label->geometry(), QRect(18, 7, 170, 28));
  EXPECT_TRUE(dialog.Label->wordWrap());
  EXPECT_EQ(dialog.Edit->pos(), QPoint(18, 45));
  EXPECT_EQ(dialog.Edit->width(), 170);
  EXPECT_EQ(dialog.Edit->maxLength(), 255);
  EXPECT_EQ(dialog.Edit->echoMode(), QLineEdit::Password);
  EXPECT_EQ(dialog.Edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, dialog.Edit), '*');
  EXPECT_EQ(dialog.Edit->text(), "old");
  // The initial text arrives selected, so the first keystroke replaces it, as the OK test relies
  // on.
  EXPECT_EQ(dialog.Edit->selectedText(), "old");
  EXPECT_EQ(dialog.OKButton->geometry(), QRect(18, 77, 75, 25));
  EXPECT_TRUE(dialog.OKButton->isDefault());
  EXPECT_EQ(dialog.CancelButton->geometry(), QRect(113, 77, 75, 25));
  // The platform's texts of the two buttons, in the application's language.
  const QDialogButtonBox standard(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  EXPECT_EQ(dialog.OKButton->text(), standard.button(QDialogButtonBox::Ok)->text());
  EXPECT_EQ(dialog.CancelButton->text(), "Отмена");
  EXPECT_EQ(dialog.Edit->nextInFocusChain(), dialog.OKButton);
  EXPECT_EQ(dialog.OKButton->nextInFocusChain(), dialog.CancelButton);
}

TEST(PasswordDialog, APromptThatNamesItsTableMakesTheDialogTaller) {
  const QString prompt = "Таблица delmo2table.d программы Kavri v2.x защищена паролем. Введите пароль:";
  TPasswordDialog dialog("Пароль таблицы", prompt, "");
  EXPECT_EQ(dialog.Label->text(), prompt);
  // Everything below the label shifts down by the label's growth. If the label grows to 42, extra
  // is 14, the dialog becomes 205x130 and the edit moves to y 59.
  const int extra = dialog.Label->height() - 28;
  EXPECT_GT(extra, 0);
  EXPECT_GE(dialog.Label->height(), dialog.Label->heightForWidth(170));
  EXPECT_EQ(dialog.size(), QSize(205, 116 + extra));
  EXPECT_EQ(dialog.Edit->pos(), QPoint(18, 45 + extra));
  EXPECT_EQ(dialog.OKButton->geometry(), QRect(18, 77 + extra, 75, 25));
  EXPECT_EQ(dialog.CancelButton->geometry(), QRect(113, 77 + extra, 75, 25));
}

TEST(PasswordDialog, OkGivesTheTypedPassword) {
  WhenDialogShows([](TPasswordDialog& dialog) {
    QTest::keyClicks(dialog.Edit, "Secret1");
    QTest::keyClick(dialog.Edit, Qt::Key_Return);  // OK is the default button
  });
  QString password = "wrong";
  EXPECT_TRUE(PasswordDialog("Login password", "Enter password:", password));
  EXPECT_EQ(password, "Secret1");  // the old text was selected, so typing replaced it
}

TEST(PasswordDialog, CancelAndEscapeLeaveThePasswordAlone) {
  // Both ways of cancelling run in turn, each against a fresh modal call.
  for (bool escape : {false, true}) {
    WhenDialogShows([escape](TPasswordDialog& dialog) {
      dialog.Edit->setText("typed");
      if (escape) {
        QTest::keyClick(dialog.Edit, Qt::Key_Escape);
      } else {
        dialog.CancelButton->click();
      }
    });
    QString password = "before";
    EXPECT_FALSE(PasswordDialog("Login password", "Enter password:", password));
    EXPECT_EQ(password, "before");
  }
}

TEST(PasswordDialog, IsTheEnginesPasswordPromptInTheInstalledLanguage) {
  // With the Qt hooks installed and no message table, the engine's English title and prompt reach
  // the dialog.
  InstallQtUiHooks();
  WhenDialogShows([](TPasswordDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Login password");
    EXPECT_EQ(dialog.Label->text(), "Enter password:");
    dialog.CancelButton->click();
  });
  std::string unused;
  EXPECT_FALSE(kerba::UiHooks().AskPassword("delmo2table.d", unused));

  InstallRussianEngineTexts();
  WhenDialogShows([](TPasswordDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Пароль");
    EXPECT_EQ(dialog.Label->text(), "Введите пароль:");
    EXPECT_EQ(dialog.Edit->text(), "прежний");
    dialog.Edit->setText("новый");
    dialog.OKButton->click();
  });
  // The engine passes and receives the password in CP1251. The dialog shows it decoded and hands
  // back the new text converted again.
  std::string password = kerba::Utf8ToCp1251("прежний");
  EXPECT_TRUE(kerba::UiHooks().AskPassword("delmo2table.d", password));
  EXPECT_EQ(password, kerba::Utf8ToCp1251("новый"));
  // Both global settings are reset, so later tests see neither these hooks nor the Russian texts.
  kerba::ResetUiHooks();
  kerba::SetMessageTable({});
}

}  // namespace
}  // namespace kavri::test
