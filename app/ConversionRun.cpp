#include "ConversionRun.h"

#include "AppTexts.h"
#include "ConversionTable.h"
#include "FieldRules.h"
#include "ImageExport.h"
#include "ListCopy.h"
#include "platform/Cp1251.h"
#include "platform/Files.h"
#include "platform/UiHooks.h"

namespace kavri {
namespace {

constexpr char kFromTableName[] = "delmo2table.d";
constexpr char kToTableName[] = "delmo3table.d";

// The table file of an installation, under whatever letter case the folder
// "Table" and the file have on disk (Kavri folders come from Windows).
std::string TableFile(const std::string& installation, const char* fileName) {
  return kerba::ResolvePath(installation + "/Table/" + fileName);
}

// While the run is under way the engine asks and tells through the run's host:
// the password of a protected table and the message between attempts.
class TScopedEngineHooks {
 public:
  explicit TScopedEngineHooks(TConversionHost& host) : saved_(kerba::UiHooks()) {
    kerba::TUiHooks& hooks = kerba::UiHooks();
    hooks.AskPassword = [&host](const std::string& tableName, std::string& password) {
      std::string text = kerba::Cp1251ToUtf8(password);
      if (!host.AskPassword(kerba::Cp1251ToUtf8(tableName), text)) return false;
      password = kerba::Utf8ToCp1251(text);
      return true;
    };
    hooks.ShowMessage = [&host](const std::string& text) {
      host.ShowMessage(TMessageKind::mkPlain, kerba::Cp1251ToUtf8(text));
    };
  }
  ~TScopedEngineHooks() { kerba::UiHooks() = saved_; }
  TScopedEngineHooks(const TScopedEngineHooks&) = delete;
  TScopedEngineHooks& operator=(const TScopedEngineHooks&) = delete;

 private:
  kerba::TUiHooks saved_;
};

}  // namespace

TConversionRun::TConversionRun(TConversionHost& host, TConversionTable& tableFrom, TConversionTable& tableTo)
    : host_(host), from_(tableFrom), to_(tableTo) {}

TRunResult TConversionRun::Execute(const TConversionInputs& inputs) {
  inputs_ = inputs;
  host_.ClearLog();
  if (!CheckInputs()) return TRunResult::rrRefused;
  host_.Block(false);

  TScopedEngineHooks hooks(host_);
  OpenTables();
  if (!to_.IsEmpty()) {
    host_.ShowMessage(TMessageKind::mkError, texts::kTargetNotEmpty);
    CleanUp();
    return TRunResult::rrRefused;
  }
  if (!from_.IsEmpty()) CopyRecords();
  CopyLists(inputs_, host_);
  CleanUp();

  host_.ResetInputs();
  host_.ShowMessage(TMessageKind::mkInformation, texts::kWorkDone);
  host_.MoveFocus(TFocusTarget::ftCancel);
  return TRunResult::rrDone;
}

bool TConversionRun::CheckInputs() {
  const auto refuse = [this](const char* message, TFocusTarget focus) {
    host_.ShowMessage(TMessageKind::mkError, message);
    host_.MoveFocus(focus);
    return false;
  };
  // In this order, stopping at the first failure: the table files are looked
  // for only when all three folders are given.
  if (inputs_.PathFrom.empty()) return refuse(texts::kNoFromFolder, TFocusTarget::ftFrom);
  if (inputs_.PathImg.empty()) return refuse(texts::kNoImgFolder, TFocusTarget::ftImg);
  if (inputs_.PathTo.empty()) return refuse(texts::kNoToFolder, TFocusTarget::ftTo);
  fromTablePath_ = TableFile(inputs_.PathFrom, kFromTableName);
  if (!kerba::FileExists(fromTablePath_)) return refuse(texts::kBadFromFolder, TFocusTarget::ftFrom);
  toTablePath_ = TableFile(inputs_.PathTo, kToTableName);
  if (!kerba::FileExists(toTablePath_)) return refuse(texts::kBadToFolder, TFocusTarget::ftTo);
  return true;
}

void TConversionRun::OpenTables() {
  from_.SetLocation(kerba::ExtractFilePath(fromTablePath_), kerba::ExtractFileName(fromTablePath_));
  to_.SetLocation(kerba::ExtractFilePath(toTablePath_), kerba::ExtractFileName(toTablePath_));
  from_.Open();
  to_.Open();
}

void TConversionRun::CopyRecords() {
  from_.First();
  while (!from_.Eof()) {
    to_.Append();
    ApplyFieldRules(from_, to_);
    ExportImages();
    to_.Post();
    from_.Next();
  }
  // The table is written whole, once to its file and once more by
  // SaveChanges, which writes the same file; only then do the appended
  // records count as saved.
  to_.SaveToFile(toTablePath_);
  to_.SaveChanges();
  to_.CommitChanges();
  host_.AppendLog(texts::kCatalogueCopied);
}

void TConversionRun::ExportImages() {
  ExportImage(1);
  ExportImage(2);
}

void TConversionRun::ExportImage(int n) {
  const std::string field = "Img" + std::to_string(n);
  const std::optional<std::vector<uint8_t>> data = from_.ReadBlob(field);
  if (data) {
    // A BLOB field's value is never Null, and it is the empty text exactly
    // when it has no bytes.
    if (data->empty()) return;
  } else {
    // A field of another kind: its value decides, and it has no BLOB bytes to write.
    const std::unique_ptr<TFieldValue> value = from_.GetValue(field);
    if (value->IsNull() || value->EqualsEmptyText()) return;
  }
  const std::string regN = from_.GetValue("RegN")->AsText();
  const TImageFileName name = ImageFileName(inputs_.PathImg, regN, n);
  if (data) kavri::ExportImage(name, data->data(), data->size());
  // The path is stored also when no file was written (data that is not JPEG).
  to_.SetText(field, name.StoredPath);
}

void TConversionRun::CleanUp() {
  from_.Close();
  to_.Close();
  host_.Block(true);
}

}  // namespace kavri
