// kerbaview's application object: Qt's own dialogs and buttons in Russian
// (Qt's Russian translations, when installed), and an error that escapes an
// event handler shown in an error box while the program goes on.
#pragma once

#include <QApplication>

namespace kerbaview {

class TViewerApplication : public QApplication {
 public:
  TViewerApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Loads Qt's Russian translations into app; false when they are not installed.
bool InstallQtRussian(QCoreApplication& app);

}  // namespace kerbaview
