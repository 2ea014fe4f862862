#include "ConversionRun.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "AppTexts.h"
#include "ConversionTable.h"
#include "FieldRules.h"
#include "ImageExport.h"
#include "ListCopy.h"
#include "ConversionProof.h"
#include "ProgressText.h"
#include "RussianCounts.h"
#include "components/KerbaConst.h"
#include "platform/Cp1251.h"
#include "platform/Files.h"
#include "platform/FsPath.h"
#include "platform/MessageTable.h"
#include "platform/UiHooks.h"

namespace kavri {
namespace {

constexpr char kFromTableName[] = "delmo2table.d";
constexpr char kToTableName[] = "delmo3table.d";
// What follows RegN in a picture's file name: "-1.jpg" or "-2.jpg".
constexpr size_t kImageSuffixLength = 6;
// The names of the run's components, which the engine puts before its
// messages: the user knows the tables by their files.
constexpr const char* kComponentNames[] = {"TableFrom: ", "TableTo: ", "DatabaseFrom: ", "DatabaseTo: "};

// The table file of an installation, under whatever letter case the folder
// "Table" and the file have on disk (Kavri folders come from Windows).
std::string TableFile(const std::string& installation, const char* fileName) {
  return kerba::ResolvePath(kerba::PathJoin(kerba::PathJoin(installation, "Table"), fileName));
}

int64_t FileSize(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(kerba::FsPath(path), error);
  return error ? 0 : static_cast<int64_t>(size);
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

// The engine's message without the component name it begins with.
std::string Reason(std::string message) {
  for (const char* name : kComponentNames) {
    if (message.rfind(name, 0) == 0) return message.substr(std::char_traits<char>::length(name));
  }
  return message;
}

// The probe of a folder, leaving its time as it was: a check that changes
// nothing leaves no trace in the folders it looked at either.
std::optional<std::string> ProbeLeavingNoTrace(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path path = kerba::FsPath(folder);
  const std::filesystem::file_time_type time = std::filesystem::last_write_time(path, error);
  std::optional<std::string> reason = ProbeFolder(folder);
  if (!error) std::filesystem::last_write_time(path, time, error);
  return reason;
}

// While the run is under way the engine asks and tells through the run's host:
// the password of a protected table and the message between attempts, both
// naming the table being read.
class TScopedEngineHooks {
 public:
  TScopedEngineHooks(TConversionHost& host, std::function<std::pair<const char*, const char*>()> table)
      : saved_(kerba::UiHooks()) {
    kerba::TUiHooks& hooks = kerba::UiHooks();
    hooks.AskPassword = [&host, table](const std::string&, std::string& password) {
      const auto [file, program] = table();
      std::string text = kerba::Cp1251ToUtf8(password);
      if (!host.AskPassword(texts::Fill(texts::kPasswordPrompt, {file, program}), text)) return false;
      password = kerba::Utf8ToCp1251(text);
      return true;
    };
    hooks.ShowMessage = [&host, table](const std::string& text) {
      if (text == kerba::LoadMessage(kerba::SPasswordInvalidTryAgain)) {
        const auto [file, program] = table();
        host.ShowMessage(TMessageKind::mkPasswordInvalid, texts::Fill(texts::kWrongPassword, {file, program}));
      } else {
        host.ShowMessage(TMessageKind::mkPlain, kerba::Cp1251ToUtf8(text));
      }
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
  using THandler = std::function<void(TTableStep, int64_t, int64_t)>;
  TScopedProgressHandlers(TConversionTable& from, THandler fromHandler, TConversionTable& to, THandler toHandler)
      : from_(from), to_(to) {
    from_.SetProgressHandler(std::move(fromHandler));
    to_.SetProgressHandler(std::move(toHandler));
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
    : logged_(host, log_), host_(logged_), from_(tableFrom), to_(tableTo) {}

TRunResult TConversionRun::Execute(const TConversionInputs& inputs, const TRunOptions& options) {
  inputs_ = inputs;
  options_ = options;
  phase_ = TPhase::phChecks;
  stopAsked_ = false;
  tableWritten_ = false;
  recordsCopied_ = 0;
  imagesWritten_.clear();
  findings_ = {};
  needs_ = {};
  room_.clear();
  damage_.clear();
  readable_ = 0;
  leftOut_.reset();
  proofDiffers_ = false;
  logFile_.clear();
  host_.ClearLog();
  if (!CheckInputs()) return TRunResult::rrRefused;
  OpenLog();
  struct TLogFinisher {
    TConversionRun& run;
    ~TLogFinisher() { run.FinishLog(); }
  } finisher{*this};
  host_.Block(false);

  TScopedEngineHooks hooks(host_, [this] {
    return phase_ == TPhase::phOpenNew ? std::pair(kToTableName, texts::kProgramTo)
                                       : std::pair(kFromTableName, texts::kProgramFrom);
  });
  TScopedProgressHandlers progress(
      from_, [this](TTableStep step, int64_t done, int64_t total) { TableProgress(TPhase::phOpenOld, step, done, total); },
      to_, [this](TTableStep step, int64_t done, int64_t total) { TableProgress(TPhase::phOpenNew, step, done, total); });
  std::string failure;
  bool silent = false;
  try {
    return Dispatch();
  } catch (const ERunStopped&) {
    CloseTables();
    host_.EndProgress();
    host_.AppendLog(options_.Mode == TRunMode::rmConvert ? texts::kRunStopped : texts::kCheckStopped);
    if (options_.Mode == TRunMode::rmConvert) LogWhatWasLeft();
    host_.Block(true);
    return TRunResult::rrStopped;
  } catch (const kerba::EAbort& e) {
    // The silent abort shows no box: the run ends as for any error, and the
    // log says so, but the abort goes on as it came.
    failure = kerba::Cp1251ToUtf8(e.Message);
    silent = true;
  } catch (const kerba::Exception& e) {
    failure = Reason(kerba::Cp1251ToUtf8(e.Message));
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // Closing drops what was appended in memory: a new run reads the files as
  // they are on disk.
  const std::optional<std::string> regN = phase_ == TPhase::phCopy ? CurrentRegN() : std::nullopt;
  const std::string text = ErrorText(failure, regN);
  CloseTables();
  host_.EndProgress();
  if (phase_ == TPhase::phCopy) {
    // The record first, then why: the log keeps both after the box is closed.
    const std::string number = std::to_string(recordsCopied_ + 1);
    host_.AppendLog(regN ? texts::Fill(texts::kRecordFailed, {number, *regN})
                         : texts::Fill(texts::kRecordFailedNoRegN, {number}));
  }
  host_.AppendLog(texts::Fill(texts::kErrorLine, {phase_ == TPhase::phCopy ? failure : text}));
  if (options_.Mode == TRunMode::rmConvert) LogWhatWasLeft();
  host_.Block(true);
  FinishLog();
  if (silent) throw kerba::EAbort();
  throw EConversionError(kerba::Utf8ToCp1251(text));
}

bool TConversionRun::ChooseTableCopy(const char* table, std::string& path) {
  const std::optional<std::string> copy = VirtualStorePath(path, VirtualStoreFolders);
  if (!copy || !kerba::FileExists(*copy)) return true;
  const std::optional<std::string> chosen = host_.ChooseTableCopy(table, path, *copy);
  if (!chosen) return false;
  path = *chosen;
  return true;
}

TRunResult TConversionRun::Dispatch() {
  switch (options_.Mode) {
    case TRunMode::rmCheck:
      return Check();
    case TRunMode::rmVerify:
      return Verify();
    case TRunMode::rmConvert:
      break;
  }
  return Convert();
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
  if (!ChooseTableCopy(kFromTableName, fromTablePath_)) return false;
  toTablePath_ = TableFile(inputs_.PathTo, kToTableName);
  if (!kerba::FileExists(toTablePath_)) return refuse(texts::kBadToFolder, TFocusTarget::ftTo);
  if (!ChooseTableCopy(kToTableName, toTablePath_)) return false;
  // The new records store the pictures' paths as text of the table's code
  // page: a folder it cannot spell would leave every record naming a file
  // that does not exist.
  if (const std::optional<std::string> outside = FirstCharacterOutsideCp1251(inputs_.PathImg))
    return refuse(texts::Fill(texts::kImgFolderNotCp1251, {*outside}), TFocusTarget::ftImg);
  return true;
}

// The log goes to the new installation, which the inputs' check has found;
// a log that cannot be made is said in the window, and the run goes on.
void TConversionRun::OpenLog() {
  const std::string path =
      options_.LogFile.empty() ? DefaultLogFile(inputs_.PathTo, std::chrono::system_clock::now()) : options_.LogFile;
  logFinished_ = false;
  std::string reason;
  if (!log_.Open(path, reason)) {
    host_.AppendLog(texts::Fill(texts::kLogFileFailed, {path, reason}));
    return;
  }
  logFile_ = path;
  const char* mode = options_.Mode == TRunMode::rmCheck    ? texts::kModeCheck
                     : options_.Mode == TRunMode::rmVerify ? texts::kModeVerify
                                                           : texts::kModeConvert;
  logged_.FileLine(texts::Fill(texts::kLogHeader, {KAVRI_VERSION, mode}));
  logged_.FileLine(texts::Fill(texts::kLogFolders, {inputs_.PathFrom, inputs_.PathImg, inputs_.PathTo}));
  std::string lists;
  for (const auto& [ticked, name] : {std::pair(inputs_.ListFrom, "from"), std::pair(inputs_.ListForma, "forma"),
                                     std::pair(inputs_.ListKol, "kol")})
    if (ticked) lists += (lists.empty() ? "" : ",") + std::string(name);
  logged_.FileLine(texts::Fill(texts::kLogOptions, {lists.empty() ? texts::kNoLists : lists,
                                                    options_.Partial ? texts::kYes : texts::kNo}));
}

// The window's last line names the log's file, however the run ended.
void TConversionRun::FinishLog() {
  if (logFinished_) return;
  logFinished_ = true;
  if (logFile_.empty()) return;
  host_.AppendLog(texts::Fill(texts::kLogFileLine, {logFile_}));
  log_.Close();
  host_.LogFileWritten(logFile_);
}

TRunResult TConversionRun::Convert() {
  ReadTables();
  if (const std::optional<TRefusal> refusal = PreWriteChecks(false)) return Refuse(*refusal);
  LogFindings(findings_);
  Write();
  host_.EndProgress();
  CleanUp();
  FinishLog();
  host_.ResetInputs();
  host_.ShowMessage(TMessageKind::mkInformation, texts::kWorkDone);
  host_.MoveFocus(TFocusTarget::ftCancel);
  return proofDiffers_ ? TRunResult::rrDifferences : TRunResult::rrDone;
}

TRunResult TConversionRun::Check() {
  host_.AppendLog(texts::kCheckStarted);
  ReadTables();
  PreWriteChecks(true);
  host_.EndProgress();
  CleanUp();
  LogCheckSummary();
  if (findings_.Any(TFindingKind::fkRefusal)) return TRunResult::rrRefused;
  return findings_.Any(TFindingKind::fkWarning) ? TRunResult::rrWarnings : TRunResult::rrDone;
}

TRunResult TConversionRun::Verify() {
  ReadTables();
  // What could not be read was not converted: a warning the proof names.
  if (!damage_.empty())
    leftOut_ = texts::Fill(texts::kPartialLeftOut, {GroupedNumber(readable_), GroupedNumber(readable_ + 1)});
  Prove();
  host_.EndProgress();
  CleanUp();
  if (findings_.Any(TFindingKind::fkDifference)) return TRunResult::rrDifferences;
  return findings_.Any(TFindingKind::fkWarning) ? TRunResult::rrWarnings : TRunResult::rrDone;
}

void TConversionRun::ReadTables() {
  from_.SetLocation(kerba::ExtractFilePath(fromTablePath_), kerba::ExtractFileName(fromTablePath_));
  to_.SetLocation(kerba::ExtractFilePath(toTablePath_), kerba::ExtractFileName(toTablePath_));
  // The old table is read as far as it can be: where it is damaged is for
  // the checks to tell, and a run converts it in part only when asked.
  from_.SetPartialOpen(true);
  phase_ = TPhase::phOpenOld;
  Progress(TProgressStage::psReadOld, 0, FileSize(fromTablePath_));
  from_.Open();
  StopIfAsked();
  damage_ = kerba::Cp1251ToUtf8(from_.DamageMessage());
  readable_ = from_.RecordCount();
  phase_ = TPhase::phOpenNew;
  Progress(TProgressStage::psReadNew, 0, FileSize(toTablePath_));
  to_.Open();
  StopIfAsked();
}

std::optional<TConversionRun::TRefusal> TConversionRun::PreWriteChecks(bool collectAll) {
  phase_ = TPhase::phChecks;
  std::optional<TRefusal> first;
  const auto note = [&](std::optional<TRefusal> refusal) {
    if (!refusal) return false;
    findings_.Add(TFindingKind::fkRefusal, refusal->Message);
    if (!first) first = std::move(refusal);
    return !collectAll;
  };
  if (note(CheckDamage(collectAll))) return first;
  if (!to_.IsEmpty() && note(TRefusal{texts::kTargetNotEmpty, std::nullopt})) return first;
  if (from_.IsEmpty()) return first;
  const int64_t total = from_.RecordCount();
  Progress(TProgressStage::psCheck, 0, total);
  TFindings look;
  needs_ = LookAtOldRecords(from_, to_, look, [this](int64_t done, int64_t all) {
    Progress(TProgressStage::psCheck, done, all);
    StopIfAsked();
  });
  for (const TFinding& finding : look.Items()) {
    if (finding.Kind == TFindingKind::fkRefusal && !first)
      first = TRefusal{finding.Text + ": " + finding.Records.front(), TFocusTarget::ftFrom};
  }
  findings_.Append(look);
  if (first && !collectAll) return first;
  if (note(CheckImageFolderFits(needs_))) return first;
  note(CheckTargets(needs_));
  return first;
}

// A damaged old table: where reading stopped, and how many records came
// before it. A run converts them only when asked (the option, or Yes to the
// window's question); the check counts the damage as a warning when the
// option is given.
std::optional<TConversionRun::TRefusal> TConversionRun::CheckDamage(bool collectAll) {
  if (damage_.empty()) return std::nullopt;
  const std::string readable = GroupedNumber(readable_);
  const std::string first = GroupedNumber(readable_ + 1);
  if (options_.Partial || (!collectAll && host_.AskPartialConversion(texts::Fill(
                                                 texts::kPartialQuestion,
                                                 {CountText(readable_, kRecordsNoun), first, damage_})))) {
    leftOut_ = texts::Fill(texts::kPartialLeftOut, {readable, first});
    findings_.Add(TFindingKind::fkWarning, *leftOut_);
    return std::nullopt;
  }
  if (collectAll) return TRefusal{texts::Fill(texts::kOldTableDamaged, {readable, first, damage_}), std::nullopt};
  return TRefusal{texts::Fill(texts::kDamagedRefused, {readable, first, damage_}), TFocusTarget::ftFrom};
}

// The longest picture path the run will store must fit the new table's
// fields Img1 and Img2 whole; a cut path names no file.
std::optional<TConversionRun::TRefusal> TConversionRun::CheckImageFolderFits(const TNeeds& needs) {
  std::optional<size_t> room;
  std::string field;
  for (const char* name : {"Img1", "Img2"}) {
    const std::optional<size_t> size = to_.TextFieldSize(name);
    if (size && (!room || *size < *room)) {
      room = size;
      field = name;
    }
  }
  if (!room) return std::nullopt;
  const size_t longest = kerba::Utf8ToCp1251(inputs_.PathImg).size() + 1 + needs.LongestRegN + kImageSuffixLength;
  if (longest <= *room) return std::nullopt;
  return TRefusal{texts::Fill(texts::kImgFolderTooLong, {std::to_string(longest), field, std::to_string(*room)}),
                  TFocusTarget::ftImg};
}

// Files can be made where the pictures and the new table go, and their
// volumes have room for them: found out now rather than after thousands of
// pictures. The image folder is looked at only when there are pictures.
std::optional<TConversionRun::TRefusal> TConversionRun::CheckTargets(const TNeeds& needs) {
  std::string tableFolder = kerba::ExtractFilePath(toTablePath_);
  if (tableFolder.size() > 1) tableFolder.pop_back();
  if (needs.Pictures > 0) {
    if (const std::optional<std::string> reason = ProbeLeavingNoTrace(inputs_.PathImg))
      return TRefusal{texts::Fill(texts::kImgFolderNotWritable, {inputs_.PathImg, *reason}), TFocusTarget::ftImg};
  }
  if (const std::optional<std::string> reason = ProbeLeavingNoTrace(tableFolder))
    return TRefusal{texts::Fill(texts::kTableFolderNotWritable, {tableFolder, *reason}), TFocusTarget::ftTo};

  // The new table holds the old one's records without their pictures, with
  // two picture paths each; it is written beside the file it replaces.
  const uint64_t oldBytes = static_cast<uint64_t>(FileSize(fromTablePath_));
  const uint64_t pathBytes = kerba::Utf8ToCp1251(inputs_.PathImg).size() + 1 + needs.LongestRegN + kImageSuffixLength;
  const uint64_t tableBytes = (oldBytes > needs.PictureBytes ? oldBytes - needs.PictureBytes : 0) +
                              static_cast<uint64_t>(from_.RecordCount()) * 2 * pathBytes;
  const std::optional<TVolumeSpace> images =
      needs.Pictures > 0 ? VolumeSpaceOf(inputs_.PathImg) : std::optional<TVolumeSpace>();
  const std::optional<TVolumeSpace> table = VolumeSpaceOf(tableFolder);
  // Two folders whose volumes answer alike share one.
  if (images && table && *images == *table) {
    room_.push_back({needs.PictureBytes + tableBytes, images, inputs_.PathImg});
    if (images->Available < needs.PictureBytes + tableBytes)
      return TRefusal{texts::Fill(texts::kNoSpaceForBoth, {SizeText(needs.PictureBytes + tableBytes),
                                                           SizeText(images->Available), inputs_.PathImg, tableFolder}),
                      TFocusTarget::ftImg};
    return std::nullopt;
  }
  if (needs.Pictures > 0) room_.push_back({needs.PictureBytes, images, inputs_.PathImg});
  room_.push_back({tableBytes, table, tableFolder});
  if (images && images->Available < needs.PictureBytes)
    return TRefusal{texts::Fill(texts::kNoSpaceForImages,
                                {SizeText(needs.PictureBytes), SizeText(images->Available), inputs_.PathImg}),
                    TFocusTarget::ftImg};
  if (table && table->Available < tableBytes)
    return TRefusal{
        texts::Fill(texts::kNoSpaceForTable, {SizeText(tableBytes), SizeText(table->Available), tableFolder}),
        TFocusTarget::ftTo};
  return std::nullopt;
}

TRunResult TConversionRun::Refuse(const TRefusal& refusal) {
  host_.EndProgress();
  host_.ShowMessage(TMessageKind::mkError, refusal.Message);
  CleanUp();
  if (refusal.Focus) host_.MoveFocus(*refusal.Focus);
  return TRunResult::rrRefused;
}

void TConversionRun::LogFindings(const TFindings& findings) {
  for (const std::string& line : FindingLines(findings)) host_.AppendLog(line);
}

// What the check found, summed up: the records and pictures, the room, each
// problem with its records, and whether a conversion would go ahead.
void TConversionRun::LogCheckSummary() {
  host_.AppendLog(texts::Fill(texts::kCheckRecords, {CountText(readable_, kRecordsNoun),
                                                    CountText(needs_.Pictures, kPicturesNoun),
                                                    SizeText(needs_.PictureBytes)}));
  for (const TRoom& room : room_) {
    host_.AppendLog(room.Space ? texts::Fill(texts::kCheckRoom,
                                             {SizeText(room.Needed), SizeText(room.Space->Available), room.Folder})
                               : texts::Fill(texts::kCheckRoomUnknown, {SizeText(room.Needed), room.Folder}));
  }
  LogFindings(findings_);
  const size_t refusals = findings_.Count(TFindingKind::fkRefusal);
  const size_t warnings = findings_.Occurrences(TFindingKind::fkWarning);
  std::string verdict;
  if (refusals > 0) {
    verdict = texts::Fill(texts::kCheckWouldRefuse, {CountText(static_cast<int64_t>(refusals), kProblemsNoun)});
  } else if (warnings > 0) {
    verdict = texts::Fill(texts::kCheckWarningsOnly, {CountText(static_cast<int64_t>(warnings), kWarningsNoun)});
  } else {
    verdict = texts::kCheckClean;
  }
  host_.AppendLog(verdict);
  host_.AppendLog(texts::kCheckNothingWritten);
  host_.ShowMessage(TMessageKind::mkInformation, verdict);
}

void TConversionRun::Write() {
  if (!from_.IsEmpty()) CopyRecords();
  host_.EndProgress();
  StopIfAsked();  // asked while the new table was written

  phase_ = TPhase::phLists;
  const int lists = CopyLists(inputs_, host_);
  // An empty line before it, as before each list's line.
  host_.AppendLog("");
  host_.AppendLog(texts::Fill(texts::kRunSummary, {std::to_string(recordsCopied_), std::to_string(imagesWritten_.size()),
                                                   inputs_.PathImg, std::to_string(lists)}));
  if (options_.Verify) {
    // The new table as it is on disk, not as the run holds it.
    to_.Close();
    phase_ = TPhase::phOpenNew;
    Progress(TProgressStage::psReadNew, 0, FileSize(toTablePath_));
    to_.Open();
    proofDiffers_ = !Prove();
  }
}

// The proof over the open tables; false when it found differences.
bool TConversionRun::Prove() {
  phase_ = TPhase::phProof;
  TProofResult result = ProveConversion(from_, to_, inputs_, [this](int64_t done, int64_t total) {
    Progress(TProgressStage::psProof, done, total);
  });
  host_.EndProgress();
  // The damage the run went past is the proof's to name too.
  if (leftOut_) result.Findings.Add(TFindingKind::fkWarning, *leftOut_);
  for (const std::string& line : ProofSummaryLines(result)) host_.AppendLog(line);
  const bool same = !result.Findings.Any(TFindingKind::fkDifference);
  findings_ = std::move(result.Findings);
  return same;
}

void TConversionRun::CopyRecords() {
  phase_ = TPhase::phCopy;
  const int64_t total = from_.RecordCount();
  Progress(TProgressStage::psCopy, recordsCopied_, total);
  for (from_.First(); !from_.Eof(); from_.Next()) {
    CopyRecord();
    Progress(TProgressStage::psCopy, ++recordsCopied_, total);
    StopIfAsked();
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
  // From here on the run no longer stops until the new table is written whole.
  phase_ = TPhase::phSave;
  Progress(TProgressStage::psWrite, 0, 100);
  to_.SaveToFile(toTablePath_);
  tableWritten_ = true;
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
  // Files are counted once: a later record of the same RegN replaces one.
  if (data && kavri::ExportImage(name, data->data(), data->size())) imagesWritten_.insert(name.FilePath);
  // The path is stored also when no file was written (data that is not JPEG).
  to_.SetText(field, name.StoredPath);
}

void TConversionRun::TableProgress(TPhase table, TTableStep step, int64_t done, int64_t total) {
  const bool old = table == TPhase::phOpenOld;
  switch (step) {
    case TTableStep::tsReadFile:
      Progress(old ? TProgressStage::psReadOld : TProgressStage::psReadNew, done, total);
      break;
    case TTableStep::tsDecipher:
      Progress(old ? TProgressStage::psDecipherOld : TProgressStage::psDecipherNew, done, total);
      break;
    case TTableStep::tsReadRecords:
      Progress(old ? TProgressStage::psParseOld : TProgressStage::psParseNew, done, total);
      break;
    case TTableStep::tsWrite:
      Progress(TProgressStage::psWrite, done, total);
      return;  // a write is not stopped halfway
  }
  // A read stops at once: nothing is written yet.
  StopIfAsked();
}

void TConversionRun::Progress(TProgressStage stage, int64_t done, int64_t total) {
  if (!host_.Progress(stage, done, total)) stopAsked_ = true;
}

void TConversionRun::StopIfAsked() {
  if (stopAsked_) throw ERunStopped();
}

std::string TConversionRun::ErrorText(const std::string& reason, const std::optional<std::string>& regN) const {
  switch (phase_) {
    case TPhase::phOpenOld:
      return texts::Fill(texts::kOpenFailed, {kFromTableName, texts::kProgramFrom, fromTablePath_, reason});
    case TPhase::phOpenNew:
      return texts::Fill(texts::kOpenFailed, {kToTableName, texts::kProgramTo, toTablePath_, reason});
    case TPhase::phCopy: {
      const std::string number = std::to_string(recordsCopied_ + 1);
      return regN ? texts::Fill(texts::kRecordError, {number, *regN, reason})
                  : texts::Fill(texts::kRecordErrorNoRegN, {number, reason});
    }
    case TPhase::phSave:
      return texts::Fill(texts::kSaveFailed, {toTablePath_, reason});
    case TPhase::phChecks:
    case TPhase::phLists:
    case TPhase::phProof:
      break;
  }
  return reason;
}

// The RegN of the old record the run is at, UTF-8; none when it is Null or
// cannot be read.
std::optional<std::string> TConversionRun::CurrentRegN() {
  try {
    const std::unique_ptr<TFieldValue> value = from_.GetValue("RegN");
    if (!value->IsNull()) return kerba::Cp1251ToUtf8(value->AsText());
  } catch (...) {
    // The record is named by its number alone.
  }
  return std::nullopt;
}

void TConversionRun::LogWhatWasLeft() {
  host_.AppendLog(texts::Fill(texts::kStoppedImages, {std::to_string(imagesWritten_.size()), inputs_.PathImg}));
  host_.AppendLog(tableWritten_ ? texts::kTableWritten : texts::kStoppedTableUntouched);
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
