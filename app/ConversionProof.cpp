/*
 * ProveConversion runs TProof once after a run. It counts how many old records write each picture
 * file, then walks the old and new tables in step, comparing the fields the rules set and each
 * picture's stored path and file. Pictures whose file is written by more than one record are held
 * back until the walk ends, and only the last one is compared. After that it lists .jpg files in
 * the image folder that no record refers to, and compares the three list files. Results are
 * differences or warnings in one TFindings, which ProofSummaryLines turns into a summary line
 * followed by each finding.
 */
#include "ConversionProof.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>

#include "AppTexts.h"
#include "ConversionCheck.h"
#include "FieldRules.h"
#include "ImageExport.h"
#include "JpegHeader.h"
#include "RussianCounts.h"
#include "platform/Cp1251.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/FsPath.h"

namespace kavri {
namespace {

// Files are compared in pieces of 1 MiB.
constexpr size_t kComparePiece = size_t{1} << 20;
constexpr const char* kPictureFields[] = {"Img1", "Img2"};

// How the file at path compares with the bytes: nullopt when it holds them
// exactly, else why not (UTF-8).
std::optional<std::string> FileDiffers(const std::string& path, const std::vector<uint8_t>& bytes) {
  try {
    kerba::TFileReader reader(path, kerba::kMaxWholeFileSize);
    // Sizes are compared first, so a file of the wrong length is never read.
    if (reader.Size() != bytes.size())
      return std::to_string(reader.Size()) + " байт вместо " + std::to_string(bytes.size());
    // The max with 1 keeps the buffer non-empty for empty bytes; in that case the loop never runs
    // and equal sizes give nullopt.
    std::vector<uint8_t> piece(std::min(kComparePiece, std::max<size_t>(bytes.size(), 1)));
    size_t done = 0;
    while (done < bytes.size()) {
      const size_t got = reader.Read(piece.data(), std::min(piece.size(), bytes.size() - done));
      if (got == 0) return std::string("файл короче, чем при открытии");
      // The position given is 1-based: a mismatch at index 3 of the piece starting at done 1048576
      // reports 1048580.
      if (std::memcmp(piece.data(), bytes.data() + done, got) != 0)
        return "байты отличаются начиная с " + std::to_string(done + 1 + static_cast<size_t>(
                                                     std::mismatch(piece.begin(), piece.begin() + got,
                                                                   bytes.begin() + done).first - piece.begin()));
      done += got;
    }
    return std::nullopt;
  } catch (const kerba::Exception& e) {
    // Reader errors become the reason text, converted from code page 1251.
    return kerba::Cp1251ToUtf8(e.Message);
  }
}

// A file name as the system compares names in the image folder.
std::string NameKey(const std::string& name) { return name; }

bool IsJpegName(const std::string& name) {
  // Only the last four characters count, lowered for ASCII letters only: "PIC.JPG" matches and
  // "pic.jpeg" does not.
  if (name.size() < 4) return false;
  std::string extension = name.substr(name.size() - 4);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return extension == ".jpg";
}

class TProof {
 public:
  TProof(TConversionTable& from, TConversionTable& to, const TConversionInputs& inputs)
      : from_(from), to_(to), inputs_(inputs) {}

  // Order matters. writers_ must be filled before the walk reads it, held-back pictures are
  // compared only after the walk, and referenced_ must be complete before the folder is scanned.
  TProofResult Run(const TProofProgress& progress) {
    CountWriters();
    const int64_t oldCount = from_.RecordCount();
    const int64_t newCount = to_.RecordCount();
    // When counts differ, the walk stops at the end of the shorter table, so the extra records are
    // not compared one by one.
    if (oldCount != newCount)
      Difference(texts::Fill(texts::kProofRecordCount, {GroupedNumber(newCount), GroupedNumber(oldCount)}));
    const auto sized = SizedFields();
    int64_t number = 0;
    from_.First();
    to_.First();
    while (!from_.Eof() && !to_.Eof()) {
      ++number;
      const std::string name = RecordName(from_, number);
      CompareFields(name, sized);
      for (const char* field : kPictureFields) ComparePicture(field, name);
      // The total is the smaller count, which is the number of pairs walked.
      if (progress) progress(number, std::min(oldCount, newCount));
      from_.Next();
      to_.Next();
    }
    result_.Records = number;
    CompareReplacedPictures();
    FindUnreferencedFiles();
    CompareLists();
    // result_ is moved out, so each TProof runs once.
    return std::move(result_);
  }

 private:
  // The bytes of the latest old record that writes a shared file, with that record's name and
  // field.
  struct TPending {
    std::vector<uint8_t> Bytes;
    std::string Record;
    std::string Field;
  };

  void Difference(const std::string& text, const std::string& record = {}) {
    result_.Findings.Add(TFindingKind::fkDifference, text, record);
  }
  void Warning(const std::string& text, const std::string& record = {}) {
    result_.Findings.Add(TFindingKind::fkWarning, text, record);
  }

  // How many old records would write each picture file: a later one of the
  // same name replaces an earlier one's.
  void CountWriters() {
    // This leaves from_ at Eof; Run then rewinds both tables with First.
    for (from_.First(); !from_.Eof(); from_.Next()) {
      const std::unique_ptr<TFieldValue> regN = from_.GetValue("RegN");
      // Records with a Null RegN are skipped, as ComparePicture skips them, so they never count as
      // writers.
      if (regN->IsNull()) continue;
      for (int n = 1; n <= 2; ++n) {
        const std::optional<int64_t> size = from_.BlobSize(kPictureFields[n - 1]);
        if (size && *size > 0) ++writers_[ImageFileName(inputs_.PathImg, regN->AsText(), n).FilePath];
      }
    }
  }

  std::vector<std::pair<const TCatalogueField*, std::optional<size_t>>> SizedFields() {
    std::vector<std::pair<const TCatalogueField*, std::optional<size_t>>> fields;
    // Unlike the check's SizedFields, every catalogue field is kept here; size is nullopt where
    // the new field has none.
    for (const TCatalogueField& field : kCatalogueFields) fields.emplace_back(&field, to_.TextFieldSize(field.Name));
    return fields;
  }

  void CompareFields(const std::string& name,
                     const std::vector<std::pair<const TCatalogueField*, std::optional<size_t>>>& fields) {
    for (const auto& [field, size] : fields) {
      const std::unique_ptr<TFieldValue> old = from_.GetValue(field->Name);
      // A Null value leaves the new field as the new table gives it (empty,
      // or its default); only values the rules set are compared.
      if (old->IsNull()) continue;
      if (field->Rule == TFieldRule::frTextPresent && old->EqualsEmptyText()) continue;
      const std::unique_ptr<TFieldValue> now = to_.GetValue(field->Name);
      // Only values that differ, or that the new table holds as Null, go on to be reported.
      if (!now->IsNull() && now->SameValue(*old)) continue;
      const std::string oldText = old->AsText();
      const std::string newText = now->IsNull() ? std::string() : now->AsText();
      // With size 50, a 60-byte old text whose first 50 bytes equal the new text is a warning.
      // Without a size, any mismatch is a difference.
      if (size && oldText.size() > *size && newText == oldText.substr(0, *size)) {
        Warning(texts::Fill(texts::kProofFieldCut, {field->Name}), name);
        continue;
      }
      Difference(texts::Fill(texts::kProofField,
                             {field->Name, kerba::Cp1251ToUtf8(oldText), kerba::Cp1251ToUtf8(newText)}),
                 name);
    }
  }

  void ComparePicture(const char* field, const std::string& name) {
    std::optional<std::vector<uint8_t>> bytes = from_.ReadBlob(field);
    if (!bytes || bytes->empty()) return;
    const std::unique_ptr<TFieldValue> regN = from_.GetValue("RegN");
    if (regN->IsNull()) return;  // a run refuses such a record before it writes
    // The field number is the fourth character: "Img1" gives 1, "Img2" gives 2.
    const int n = field[3] - '0';
    const TImageFileName expected = ImageFileName(inputs_.PathImg, regN->AsText(), n);
    const std::unique_ptr<TFieldValue> stored = to_.GetValue(field);
    const std::string storedText = stored->IsNull() ? std::string() : stored->AsText();
    // On a wrong stored path the file is neither checked nor marked referenced, so the folder scan
    // may also list it as unreferenced.
    if (storedText != expected.StoredPath) {
      Difference(texts::Fill(texts::kProofPicturePath, {field, kerba::Cp1251ToUtf8(expected.StoredPath),
                                                        kerba::Cp1251ToUtf8(storedText)}),
                 name);
      return;
    }
    referenced_.insert(NameKey(kerba::ExtractFileName(expected.FilePath)));
    // A picture with an unreadable header gets a warning and no file comparison, and it is not
    // counted in Pictures.
    if (!JpegHeaderReadable(bytes->data(), bytes->size())) {
      Warning(texts::Fill(texts::kProofPictureNotWritten, {field}), name);
      return;
    }
    // The stored path itself must open the file.
    const std::string path = kerba::Cp1251ToUtf8(storedText);
    // writers_ is keyed by FilePath, as in CountWriters.
    if (writers_[expected.FilePath] > 1) {
      // A later record of the same RegN may replace this picture: the file
      // is compared with the last one once all are known.
      auto [pending, added] = pending_.try_emplace(path);
      // If records A, B and C write the same file, B's arrival warns about A and C's warns about
      // B. Only C's bytes are kept for comparison.
      if (!added) Warning(texts::Fill(texts::kProofPictureReplaced, {pending->second.Field, path}), pending->second.Record);
      pending->second = {std::move(*bytes), name, field};
      return;
    }
    ComparePictureFile(path, *bytes, field, name);
  }

  void ComparePictureFile(const std::string& path, const std::vector<uint8_t>& bytes, const std::string& field,
                          const std::string& name) {
    // Every comparison counts, including one whose file is missing.
    ++result_.Pictures;
    if (!kerba::FileExists(path)) {
      Difference(texts::Fill(texts::kProofPictureMissing, {field, path}), name);
      return;
    }
    if (const std::optional<std::string> why = FileDiffers(path, bytes))
      Difference(texts::Fill(texts::kProofPictureDiffers, {field, path + " (" + *why + ")"}), name);
  }

  void CompareReplacedPictures() {
    // pending_ is a std::map, so these findings come in path order.
    for (const auto& [path, pending] : pending_) ComparePictureFile(path, pending.Bytes, pending.Field, pending.Record);
  }

  void FindUnreferencedFiles() {
    // If the folder cannot be opened, the iterator is at its end and no file is reported.
    std::error_code error;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kerba::FsPath(inputs_.PathImg), error)) {
      std::error_code kind;
      // Entries that are not regular files, or whose kind cannot be read, are skipped.
      if (!entry.is_regular_file(kind)) continue;
      const std::string fileName = kerba::Utf8Path(entry.path().filename());
      if (IsJpegName(fileName) && referenced_.count(NameKey(fileName)) == 0) names.push_back(fileName);
    }
    // Sorting gives the findings a fixed order, whatever order the directory returns.
    std::sort(names.begin(), names.end());
    for (const std::string& fileName : names) Difference(texts::Fill(texts::kProofUnreferenced, {fileName}));
  }

  void CompareLists() {
    const struct {
      const char* file;
      bool ticked;
    } lists[] = {{"from.txt", inputs_.ListFrom}, {"forma.txt", inputs_.ListForma}, {"kol.txt", inputs_.ListKol}};
    for (const auto& list : lists) {
      const std::string source =
          kerba::ResolvePath(kerba::PathJoin(kerba::PathJoin(inputs_.PathFrom, "spiski"), list.file));
      const std::string target =
          kerba::ResolvePath(kerba::PathJoin(kerba::PathJoin(inputs_.PathTo, "spiski"), list.file));
      // With no old list there is nothing to prove. A missing new list is a difference only when
      // its box was ticked.
      if (!kerba::FileExists(source)) continue;
      if (!kerba::FileExists(target)) {
        if (list.ticked) Difference(texts::Fill(texts::kProofListMissing, {list.file}));
        continue;
      }
      try {
        // Different contents are only a warning; a read failure is a difference.
        if (kerba::ReadWholeFile(source) != kerba::ReadWholeFile(target))
          Warning(texts::Fill(texts::kProofListDiffers, {list.file}));
      } catch (const kerba::Exception& e) {
        Difference(texts::Fill(texts::kProofListUnreadable, {list.file, kerba::Cp1251ToUtf8(e.Message)}));
      }
    }
  }

  TConversionTable& from_;
  TConversionTable& to_;
  const TConversionInputs& inputs_;
  TProofResult result_;
  std::unordered_map<std::string, int> writers_;
  std::map<std::string, TPending> pending_;
  std::set<std::string> referenced_;
};

}  // namespace

TProofResult ProveConversion(TConversionTable& from, TConversionTable& to, const TConversionInputs& inputs,
                             const TProofProgress& progress) {
  return TProof(from, to, inputs).Run(progress);
}

// One of four summary forms is chosen by whether differences and warnings are zero. The counts
// come from Occurrences, so a finding with 3 records counts 3.
std::vector<std::string> ProofSummaryLines(const TProofResult& result) {
  const TFindings& findings = result.Findings;
  const std::string records = CountText(result.Records, kRecordsNoun);
  const std::string pictures = CountText(result.Pictures, kPicturesNoun);
  const size_t differences = findings.Occurrences(TFindingKind::fkDifference);
  const size_t warnings = findings.Occurrences(TFindingKind::fkWarning);
  const std::string warningsText = CountText(static_cast<int64_t>(warnings), kWarningsNoun);
  std::string summary;
  if (differences == 0) {
    summary = warnings == 0 ? texts::Fill(texts::kProofClean, {records, pictures})
                            : texts::Fill(texts::kProofCleanWarnings, {records, pictures, warningsText});
  } else {
    const std::string differencesText = CountText(static_cast<int64_t>(differences), kDifferencesNoun);
    summary = warnings == 0
                  ? texts::Fill(texts::kProofDifferences, {records, pictures, differencesText})
                  : texts::Fill(texts::kProofDifferencesWarnings, {records, pictures, differencesText, warningsText});
  }
  std::vector<std::string> lines{summary};
  for (std::string& line : FindingLines(findings)) lines.push_back(std::move(line));
  return lines;
}

}  // namespace kavri
