// The converter's program: the application object with its title, the main
// window fmMain, and the message loop until the window is closed.
#include "EngineTextsRu.h"
#include "KavriApplication.h"
#include "KerbaConversionTable.h"
#include "PasswordDialog.h"
#include "delmoconv2xto3xU.h"

int main(int argc, char** argv) {
  kavri::TKavriApplication application(argc, argv);
  kavri::InstallRussianEngineTexts();
  kavri::InstallQtUiHooks();
  kavri::TfmMain fmMain(kavri::CreateKerbaConversionTable("DatabaseFrom", "TableFrom"),
                        kavri::CreateKerbaConversionTable("DatabaseTo", "TableTo"));
  fmMain.show();
  return application.exec();
}
