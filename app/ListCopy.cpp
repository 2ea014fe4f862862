#include "ListCopy.h"

#include "AppTexts.h"
#include "platform/Cp1251.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"

namespace kavri {
namespace {

struct TListFile {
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
  std::string reason;
  if (!kerba::CreateFolder(folder, reason)) throw kerba::EInOutError(reason + ": \"" + kerba::Utf8ToCp1251(folder) + "\"");
  return folder;
}

enum class TCopyOutcome { coCopied, coKept, coFailed };

// Copies one list, unless the user keeps a file of that name already in the
// new installation; the reason when the copy failed.
TCopyOutcome CopyList(const std::string& source, const std::string& folder, TConversionHost& host,
                      std::string& reason) {
  const std::string target = kerba::ResolvePath(kerba::PathJoin(folder, kerba::ExtractFileName(source)));
  if (kerba::FileExists(target) && !host.AskReplaceFile(target)) return TCopyOutcome::coKept;
  try {
    kerba::CopyFileOver(source, target);
    return TCopyOutcome::coCopied;
  } catch (const kerba::Exception& e) {
    reason = kerba::Cp1251ToUtf8(e.Message);
    return TCopyOutcome::coFailed;
  }
}

}  // namespace

void CopyLists(const TConversionInputs& inputs, TConversionHost& host) {
  const std::string folder = MakeListFolder(inputs.PathTo);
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
          break;
        case TCopyOutcome::coKept:
          line = texts::Fill(texts::kListKept, {list.Title, list.FileName});
          break;
        case TCopyOutcome::coFailed:
          line = texts::Fill(texts::kListNotCopied, {list.Title, source, folder, reason});
          host.ShowMessage(TMessageKind::mkError, line);
          break;
      }
    }
    host.AppendLog("");
    host.AppendLog(line);
  }
}

}  // namespace kavri
