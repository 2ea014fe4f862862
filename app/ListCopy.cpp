/*
 * Copies the ticked list files from the old installation's spiski folder into the new one's, and
 * logs one line for each ticked list. CopyLists first makes the target folder through
 * MakeListFolder. It then walks kLists, reads each entry's flag from the inputs, checks that the
 * source exists, and hands the copy to CopyList, which asks the host before replacing a file. A
 * failed copy is shown in an error box and logged, but the remaining lists still go on; only a
 * folder that cannot be made raises.
 */
#include "ListCopy.h"

#include <filesystem>
#include <system_error>

#include "AppTexts.h"
#include "platform/Cp1251.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/FsPath.h"
#include "platform/MessageTable.h"

namespace kavri {
namespace {

struct TListFile {
  // Pointer to the TConversionInputs flag that selects this list; CopyLists reads it as
  // inputs.*Ticked.
  bool TConversionInputs::*Ticked;
  const char* FileName;
  const char* Title;  // the list's name in the log
};

constexpr TListFile kLists[] = {
    {&TConversionInputs::ListFrom, "from.txt", "Источник поступления"},
    {&TConversionInputs::ListForma, "forma.txt", "Форма поступления"},
    {&TConversionInputs::ListKol, "kol.txt", "Коллекция"},
};

// pathTo/spiski, under whatever letter case it already has on disk.
std::string MakeListFolder(const std::string& pathTo) {
  const std::string folder = kerba::ResolvePath(kerba::PathJoin(pathTo, "spiski"));
  if (kerba::DirectoryExists(folder)) return folder;
  std::error_code error;
  // create_directory also returns false when the path already exists, so a folder that appears in
  // the meantime still counts; it is an error only when the folder is still absent.
  if (!std::filesystem::create_directory(kerba::FsPath(folder), error) && !kerba::DirectoryExists(folder)) {
    // An error code left empty, as when the path exists but is no folder, gets a reason of its own
    // so the message never ends blank.
    if (!error) error = std::make_error_code(std::errc::not_a_directory);
    const std::string reason(kerba::LoadMessage(kerba::Utf8ToCp1251(error.message())));
    throw kerba::EInOutError(
        kerba::Utf8ToCp1251(texts::Fill(texts::kListFolderFailed, {folder, kerba::Cp1251ToUtf8(reason)})));
  }
  return folder;
}

enum class TCopyOutcome { coCopied, coKept, coFailed };

// Copies one list, unless the user keeps a file of that name already in the
// new installation; the reason when the copy failed.
TCopyOutcome CopyList(const std::string& source, const std::string& folder, TConversionHost& host,
                      std::string& reason) {
  const std::string target = kerba::ResolvePath(kerba::PathJoin(folder, kerba::ExtractFileName(source)));
  // A target the user chooses to keep is neither an error nor counted as copied.
  if (kerba::FileExists(target) && !host.AskReplaceFile(target)) return TCopyOutcome::coKept;
  try {
    kerba::CopyFileOver(source, target);
    return TCopyOutcome::coCopied;
  } catch (const kerba::Exception& e) {
    // The engine's message is code page 1251; it is turned into UTF-8 for the log line.
    reason = kerba::Cp1251ToUtf8(e.Message);
    return TCopyOutcome::coFailed;
  }
}

}  // namespace

int CopyLists(const TConversionInputs& inputs, TConversionHost& host) {
  const std::string folder = MakeListFolder(inputs.PathTo);
  int copied = 0;
  for (const TListFile& list : kLists) {
    if (!(inputs.*list.Ticked)) continue;
    const std::string source = kerba::ResolvePath(kerba::PathJoin(kerba::PathJoin(inputs.PathFrom, "spiski"), list.FileName));
    std::string line;
    std::string reason;
    if (!kerba::FileExists(source)) {
      line = std::string("Файл ") + list.FileName + " со списком \"" + list.Title + "\" отсутствует.";
    } else {
      switch (CopyList(source, folder, host, reason)) {
        case TCopyOutcome::coCopied:
          line = std::string("Список \"") + list.Title + "\" скопирован.";
          ++copied;
          break;
        case TCopyOutcome::coKept:
          line = texts::Fill(texts::kListKept, {list.Title, list.FileName});
          break;
        case TCopyOutcome::coFailed:
          line = texts::Fill(texts::kListNotCopied, {list.Title, source, folder, reason});
          // Only a failed copy also raises a box; the loop goes on to the next list.
          host.ShowMessage(TMessageKind::mkError, line);
          break;
      }
    }
    host.AppendLog("");
    host.AppendLog(line);
  }
  // Counts only lists actually copied: with all three ticked, one missing and one kept, the result
  // is 1.
  return copied;
}

}  // namespace kavri
