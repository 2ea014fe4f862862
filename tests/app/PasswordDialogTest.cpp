#include "PasswordDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/Cp1251.h"
#include "platform/UiHooks.h"

namespace kavri::test {
namespace {

// Acts on the password dialog once it is shown modally.
void WhenDialogShows(std::function<void(TPasswordDialog&)> act) {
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
  EXPECT_EQ(dialog.Edit->selectedText(), "old");
  EXPECT_EQ(dialog.OKButton->geometry(), QRect(18, 77, 75, 25));
  EXPECT_EQ(dialog.OKButton->text(), "OK");
  EXPECT_TRUE(dialog.OKButton->isDefault());
  EXPECT_EQ(dialog.CancelButton->geometry(), QRect(113, 77, 75, 25));
  EXPECT_EQ(dialog.CancelButton->text(), "Cancel");
  EXPECT_EQ(dialog.Edit->nextInFocusChain(), dialog.OKButton);
  EXPECT_EQ(dialog.OKButton->nextInFocusChain(), dialog.CancelButton);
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

TEST(PasswordDialog, IsTheEnginesPasswordPrompt) {
  InstallQtUiHooks();
  WhenDialogShows([](TPasswordDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Login password");
    EXPECT_EQ(dialog.Label->text(), "Enter password:");
    EXPECT_EQ(dialog.Edit->text(), "прежний");
    dialog.Edit->setText("новый");
    dialog.OKButton->click();
  });
  std::string password = kerba::Utf8ToCp1251("прежний");
  EXPECT_TRUE(kerba::UiHooks().AskPassword("delmo2table.d", password));
  EXPECT_EQ(password, kerba::Utf8ToCp1251("новый"));
  kerba::ResetUiHooks();
}

}  // namespace
}  // namespace kavri::test
