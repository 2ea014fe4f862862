// kerbaview: opens, browses, filters, sorts, searches and edits a KerbaDB
// table file.  kerbaview [FILE]
#include <QCommandLineParser>

#include "ViewerApplication.h"
#include "ViewerDialogs.h"
#include "ViewerTexts.h"
#include "ViewerWindow.h"

int main(int argc, char** argv) {
  // The application object has to exist before the parser can process the arguments or any widget
  // is made.
  kerbaview::TViewerApplication application(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromUtf8(kerbaview::texts::kUsage));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("FILE"), QString::fromUtf8(kerbaview::texts::kFileArgument),
                               QStringLiteral("[FILE]"));
  parser.process(application);

  // Hooks are installed before the window is built.
  kerbaview::InstallViewerUiHooks();
  kerbaview::TViewerWindow window;
  window.show();
  // Only the first FILE argument is opened. OpenFile's result is not checked, so a file that fails
  // to open leaves the empty window running.
  if (!parser.positionalArguments().isEmpty()) window.OpenFile(parser.positionalArguments().first());
  return application.exec();
}
