#include "KavriApplication.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <optional>

#include "AppTexts.h"
#include "MessageBoxes.h"
#include "platform/Cp1251.h"
#include "platform/Exceptions.h"

namespace kavri {
namespace {

// The text of the error; none for the silent abort, which tells nobody.
std::optional<QString> ExceptionText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const kerba::EAbort&) {
    return std::nullopt;
  } catch (const kerba::Exception& e) {
    return QString::fromStdString(kerba::Cp1251ToUtf8(e.Message));
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

}  // namespace

TKavriApplication::TKavriApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(texts::kApplicationTitle);
  // The window speaks Russian, and so do Qt's own dialogs and buttons in it
  // (the folder dialog), whatever the system's language. Without the
  // translations installed they stay English.
  auto* translator = new QTranslator(this);
  if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    installTranslator(translator);
  else
    delete translator;
}

bool TKavriApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowApplicationException(std::current_exception());
    return true;
  }
}

void ShowApplicationException(std::exception_ptr error) {
  const std::optional<QString> text = ExceptionText(error);
  if (text) MessageBoxes().Show(QApplication::activeWindow(), texts::kApplicationTitle, *text, TBoxIcon::biError);
}

}  // namespace kavri
