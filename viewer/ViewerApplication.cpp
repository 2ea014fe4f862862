/*
 * Sets the application's names, installs the Russian texts for Qt and for the engine at start-up,
 * and turns any exception that escapes event delivery into an error box.
 */
#include "ViewerApplication.h"

#include <QLibraryInfo>
#include <QTranslator>

#include "EngineTextsRu.h"
#include "KerbaTableModel.h"
#include "ViewerDialogs.h"
#include "ViewerTexts.h"

namespace kerbaview {

bool InstallQtRussian(QCoreApplication& app) {
  // Parented to app, so a translator that is installed lives as long as the application; one that
  // fails to load is deleted at once.
  auto* translator = new QTranslator(&app);
  if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    app.installTranslator(translator);
    return true;
  }
  delete translator;
  return false;
}

TViewerApplication::TViewerApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QString::fromUtf8(texts::kApplicationName));
  setApplicationDisplayName(QString::fromUtf8(texts::kWindowTitle));
  InstallQtRussian(*this);
  // The engine's messages reach the user as the converter shows them: in Russian.
  kavri::InstallRussianEngineTexts();
}

bool TViewerApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // An empty error text shows no box, but the event is still reported as handled, so the
    // exception goes no further.
    const QString text = CurrentErrorText();
    if (!text.isEmpty()) ViewerDialogs().ShowError(activeWindow(), text);
    return true;
  }
}

}  // namespace kerbaview
