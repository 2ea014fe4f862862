/*
 * Points the engine's shared UI hooks at a window's own password dialog and message box. Every
 * text is converted between the engine's code page 1251 and the UTF-8 the window works in.
 */
#include "WindowUiHooks.h"

#include "AppTexts.h"
#include "components/KerbaConst.h"
#include "platform/Cp1251.h"
#include "platform/MessageTable.h"
#include "platform/UiHooks.h"

namespace kavri {

void InstallWindowUiHooks(TPasswordDialogFunc passwordDialog, TMessageBoxFunc messageBox) {
  kerba::TUiHooks& hooks = kerba::UiHooks();
  // The first argument is not used. The password goes in as the dialog's starting text and is
  // written back in 1251 only on OK, so a cancel leaves it as it was.
  hooks.AskPassword = [passwordDialog](const std::string&, std::string& password) {
    std::string text = kerba::Cp1251ToUtf8(password);
    const std::string caption = kerba::Cp1251ToUtf8(std::string(kerba::LoadMessage(kerba::SPasswordCaption)));
    const std::string prompt = kerba::Cp1251ToUtf8(std::string(kerba::LoadMessage(kerba::SPasswordPrompt)));
    if (!passwordDialog(caption, prompt, text)) return false;
    password = kerba::Utf8ToCp1251(text);
    return true;
  };
  hooks.ShowMessage = [messageBox](const std::string& text) {
    messageBox(texts::kApplicationTitle, kerba::Cp1251ToUtf8(text), TBoxIcon::biNone);
  };
}

}  // namespace kavri
