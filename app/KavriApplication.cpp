#include "KavriApplication.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <optional>

#include "AppTexts.h"
#include "ApplicationError.h"
#include "MessageBoxes.h"

namespace kavri {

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
  const std::optional<std::string> text = ApplicationErrorText(error);
  if (text)
    MessageBoxes().Show(QApplication::activeWindow(), texts::kApplicationTitle, QString::fromStdString(*text),
                        TBoxIcon::biError);
}

}  // namespace kavri
