// The converter's program on Windows: the main window fmMain, native, and
// the message loop until the window is closed.
#include <windows.h>

#include "EngineTextsRu.h"
#include "KerbaConversionTable.h"
#include "MainWindow.h"
#include "PasswordDialog.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  kavri::InstallRussianEngineTexts();
  kavri::win32::InstallWin32UiHooks();
  kavri::win32::TMainWindow fmMain(kavri::CreateKerbaConversionTable("DatabaseFrom", "TableFrom"),
                                   kavri::CreateKerbaConversionTable("DatabaseTo", "TableTo"));
  fmMain.Show();
  fmMain.RunMessageLoop();
  return 0;
}
