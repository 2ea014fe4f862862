#include "ConversionRun.h"

#include <algorithm>
#include <optional>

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
// What follows RegN in a picture's file name: "-1.jpg" or "-2.jpg".
constexpr size_t kImageSuffixLength = 6;

// The user asked to stop; thrown where the run can stop and caught by Execute.
struct TRunStopped {};

// The table file of an installation, under whatever letter case the folder
// "Table" and the file have on disk (Kavri folders come from Windows).
std::string TableFile(const std::string& installation, const char* fileName) {
  return kerba::ResolvePath(kerba::PathJoin(kerba::PathJoin(installation, "Table"), fileName));
}

// The first character of a UTF-8 text that code page 1251 lacks (or the first
// byte that is not UTF-8); nullopt when the whole text can be stored.
std::optional<std::string> FirstCharacterOutsideCp1251(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    length = std::min(length, text.size() - i);
    const std::string character = text.substr(i, length);
    bool ok = true;
    kerba::Utf8ToCp1251(character, &ok);
    if (!ok) return character;
    i += length;
  }
  return std::nullopt;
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

// The tables report the progress of reading and writing their files to the
// run for as long as it lasts; they outlive it.
class TScopedProgressHandlers {
 public:
  TScopedProgressHandlers(TConversionTable& from, TConversionTable& to, std::function<void(int)> handler)
      : from_(from), to_(to) {
    from_.SetProgressHandler(handler);
    to_.SetProgressHandler(std::move(handler));
  }
  ~TScopedProgressHandlers() {
    from_.SetProgressHandler(nullptr);
    to_.SetProgressHandler(nullptr);
  }
  TScopedProgressHandlers(const TScopedProgressHandlers&) = delete;
  TScopedProgressHandlers& operator=(const TScopedProgressHandlers&) = delete;

 private:
  TConversionTable& from_;
  TConversionTable& to_;
};

}  // namespace

TConversionRun::TConversionRun(TConversionHost& host, TConversionTable& tableFrom, TConversionTable& tableTo)
    : host_(host), from_(tableFrom), to_(tableTo) {}

TRunResult TConversionRun::Execute(const TConversionInputs& inputs) {
  inputs_ = inputs;
  stopAsked_ = false;
  imagesWritten_ = 0;
  host_.ClearLog();
  if (!CheckInputs()) return TRunResult::rrRefused;
  host_.Block(false);

  TScopedEngineHooks hooks(host_);
  TScopedProgressHandlers progress(from_, to_, [this](int percent) { Progress(stage_, percent, 100); });
  try {
    return Convert();
  } catch (const TRunStopped&) {
    CloseTables();
    host_.EndProgress();
    LogStopped();
    host_.Block(true);
    return TRunResult::rrStopped;
  } catch (...) {
    // Closing drops what was appended in memory: a new run reads the files
    // as they are on disk, and the new table's file was not written.
    CloseTables();
    host_.EndProgress();
    host_.Block(true);
    throw;
  }
}

bool TConversionRun::CheckInputs() {
  const auto refuse = [this](const std::string& message, TFocusTarget focus) {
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
  // The new records store the pictures' paths as text of the table's code
  // page: a folder it cannot spell would leave every record naming a file
  // that does not exist.
  if (const std::optional<std::string> outside = FirstCharacterOutsideCp1251(inputs_.PathImg))
    return refuse(texts::Fill(texts::kImgFolderNotCp1251, {*outside}), TFocusTarget::ftImg);
  return true;
}

TRunResult TConversionRun::Convert() {
  OpenTables();
  if (!to_.IsEmpty()) {
    host_.EndProgress();
    host_.ShowMessage(TMessageKind::mkError, texts::kTargetNotEmpty);
    CleanUp();
    return TRunResult::rrRefused;
  }
  if (!CheckImageFolderFits()) {
    CleanUp();
    host_.MoveFocus(TFocusTarget::ftImg);
    return TRunResult::rrRefused;
  }
  if (!from_.IsEmpty()) CopyRecords();
  host_.EndProgress();
  CopyLists(inputs_, host_);
  CleanUp();

  host_.ResetInputs();
  host_.ShowMessage(TMessageKind::mkInformation, texts::kWorkDone);
  host_.MoveFocus(TFocusTarget::ftCancel);
  return TRunResult::rrDone;
}

void TConversionRun::OpenTables() {
  from_.SetLocation(kerba::ExtractFilePath(fromTablePath_), kerba::ExtractFileName(fromTablePath_));
  to_.SetLocation(kerba::ExtractFilePath(toTablePath_), kerba::ExtractFileName(toTablePath_));
  stage_ = TProgressStage::psReadOld;
  Progress(stage_, 0, 100);
  from_.Open();
  Progress(stage_, 100, 100);
  if (stopAsked_) throw TRunStopped();
  stage_ = TProgressStage::psReadNew;
  Progress(stage_, 0, 100);
  to_.Open();
  Progress(stage_, 100, 100);
  if (stopAsked_) throw TRunStopped();
}

// The longest picture path the run will store must fit the new table's
// fields Img1 and Img2 whole; a cut path names no file.
bool TConversionRun::CheckImageFolderFits() {
  std::optional<size_t> room;
  std::string field;
  for (const char* name : {"Img1", "Img2"}) {
    const std::optional<size_t> size = to_.TextFieldSize(name);
    if (size && (!room || *size < *room)) {
      room = size;
      field = name;
    }
  }
  if (!room || from_.IsEmpty()) return true;
  size_t longestRegN = 0;
  for (from_.First(); !from_.Eof(); from_.Next()) {
    const std::unique_ptr<TFieldValue> regN = from_.GetValue("RegN");
    if (!regN->IsNull()) longestRegN = std::max(longestRegN, regN->AsText().size());
  }
  const size_t longest = kerba::Utf8ToCp1251(inputs_.PathImg).size() + 1 + longestRegN + kImageSuffixLength;
  if (longest <= *room) return true;
  host_.EndProgress();
  host_.ShowMessage(TMessageKind::mkError, texts::Fill(texts::kImgFolderTooLong, {std::to_string(longest), field,
                                                                                  std::to_string(*room)}));
  return false;
}

void TConversionRun::CopyRecords() {
  const int64_t total = from_.RecordCount();
  int64_t done = 0;
  Progress(TProgressStage::psCopy, done, total);
  for (from_.First(); !from_.Eof(); from_.Next()) {
    try {
      CopyRecord();
    } catch (...) {
      LogFailedRecord(done + 1);
      throw;
    }
    Progress(TProgressStage::psCopy, ++done, total);
    if (stopAsked_) throw TRunStopped();
  }
  SaveNewTable();
}

void TConversionRun::CopyRecord() {
  to_.Append();
  ApplyFieldRules(from_, to_);
  ExportImages();
  to_.Post();
}

void TConversionRun::SaveNewTable() {
  // From here on the run no longer stops: the new table is written whole.
  stage_ = TProgressStage::psWrite;
  Progress(stage_, 0, 100);
  to_.SaveToFile(toTablePath_);
  // The file just written is the table's own file: with the changes accepted
  // first, SaveChanges finds nothing unsaved and the table is written once.
  to_.CommitChanges();
  to_.SaveChanges();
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
  if (data && kavri::ExportImage(name, data->data(), data->size())) ++imagesWritten_;
  // The path is stored also when no file was written (data that is not JPEG).
  to_.SetText(field, name.StoredPath);
}

void TConversionRun::Progress(TProgressStage stage, int64_t done, int64_t total) {
  if (!host_.Progress(stage, done, total)) stopAsked_ = true;
}

void TConversionRun::LogFailedRecord(int64_t number) {
  std::optional<std::string> regN;
  try {
    const std::unique_ptr<TFieldValue> value = from_.GetValue("RegN");
    if (!value->IsNull()) regN = kerba::Cp1251ToUtf8(value->AsText());
  } catch (...) {
    // The record is named by its number alone.
  }
  const std::string count = std::to_string(number);
  host_.AppendLog(regN ? texts::Fill(texts::kRecordFailed, {count, *regN})
                       : texts::Fill(texts::kRecordFailedNoRegN, {count}));
}

void TConversionRun::LogStopped() {
  host_.AppendLog(texts::kRunStopped);
  host_.AppendLog(texts::Fill(texts::kStoppedImages, {std::to_string(imagesWritten_), inputs_.PathImg}));
  host_.AppendLog(texts::kStoppedTableUntouched);
}

void TConversionRun::CloseTables() {
  for (TConversionTable* table : {&from_, &to_}) {
    try {
      table->Close();
    } catch (...) {
      // The error that ended the run is the one to report.
    }
  }
}

void TConversionRun::CleanUp() {
  from_.Close();
  to_.Close();
  host_.Block(true);
}

}  // namespace kavri
