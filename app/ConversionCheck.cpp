/*
 * LookAtOldRecords walks the old table once. For each record it takes a name from RecordName,
 * hands Img1 and Img2 to LookAtPicture, remembers the RegN of records with pictures to catch
 * repeats, and checks each text value a field rule would set against the new field's size. Counts
 * go into the returned TOldRecordsNeeds, and findings go into the caller's TFindings.
 * JpegEndPresent serves the picture checks, and FindingLines turns the gathered findings into log
 * lines.
 */
#include "ConversionCheck.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "AppTexts.h"
#include "FieldRules.h"
#include "JpegHeader.h"
#include "platform/Cp1251.h"

namespace kavri {
namespace {

// How far before the end the end marker may lie.
constexpr size_t kEndMarkerWindow = 1024;

// std::all_of is true on an empty range, but LookAtPicture returns before calling this with empty
// data.
bool AllZero(const std::vector<uint8_t>& data) {
  return std::all_of(data.begin(), data.end(), [](uint8_t byte) { return byte == 0; });
}

// Whether the field's rule sets the new field from this old value.
bool RuleSets(TFieldRule rule, const TFieldValue& value) {
  // frAlways and frNotNull both set the field from any non-Null value; frTextPresent also skips
  // empty text.
  switch (rule) {
    case TFieldRule::frAlways:
      return !value.IsNull();
    case TFieldRule::frTextPresent:
      return !value.IsNull() && !value.EqualsEmptyText();
    case TFieldRule::frNotNull:
      return !value.IsNull();
  }
  return false;
}

// The new table's text fields with a size, among the catalogue fields.
std::vector<std::pair<const TCatalogueField*, size_t>> SizedFields(TConversionTable& to) {
  // Fields for which TextFieldSize gives nullopt are left out, so only sized text fields get the
  // cut check.
  std::vector<std::pair<const TCatalogueField*, size_t>> sized;
  for (const TCatalogueField& field : kCatalogueFields) {
    if (const std::optional<size_t> size = to.TextFieldSize(field.Name)) sized.emplace_back(&field, *size);
  }
  return sized;
}

void LookAtPicture(TConversionTable& from, const char* field, const std::string& name, bool hasRegN,
                   TOldRecordsNeeds& needs, TFindings& findings, bool& hasPicture) {
  const std::optional<std::vector<uint8_t>> data = from.ReadBlob(field);
  // A missing or zero-length blob is not a picture: it is not counted, not checked and leaves
  // hasPicture unchanged.
  if (!data || data->empty()) return;
  hasPicture = true;
  ++needs.Pictures;
  needs.PictureBytes += data->size();
  // This runs once per picture field, so a record without RegN that holds both pictures is listed
  // twice under this refusal.
  if (!hasRegN) findings.Add(TFindingKind::fkRefusal, texts::kRegNEmptyWithPicture, name);
  // Only the first failing test is reported, in this order: all zero bytes, then an unreadable
  // header, then a missing end marker.
  if (AllZero(*data)) {
    findings.Add(TFindingKind::fkWarning, texts::Fill(texts::kPictureEmpty, {field}), name);
  } else if (!JpegHeaderReadable(data->data(), data->size())) {
    findings.Add(TFindingKind::fkWarning, texts::Fill(texts::kPictureNotJpeg, {field}), name);
  } else if (!JpegEndPresent(data->data(), data->size())) {
    findings.Add(TFindingKind::fkWarning, texts::Fill(texts::kPictureCut, {field}), name);
  }
}

}  // namespace

bool JpegEndPresent(const uint8_t* data, size_t size) {
  // With size 5000, from is 3976 and the lowest pair tested is data[3976..3977]. With size 0 or 1
  // the loop never runs and the result is false.
  const size_t from = size > kEndMarkerWindow ? size - kEndMarkerWindow : 0;
  for (size_t i = size; i >= from + 2; --i) {
    if (data[i - 2] == 0xFF && data[i - 1] == 0xD9) return true;
  }
  return false;
}

std::string RecordName(TConversionTable& from, int64_t number) {
  const std::unique_ptr<TFieldValue> regN = from.GetValue("RegN");
  // A Null RegN, or one whose converted text is empty, falls back to the record's number.
  if (!regN->IsNull()) {
    std::string text = kerba::Cp1251ToUtf8(regN->AsText());
    if (!text.empty()) return text;
  }
  return texts::Fill(texts::kRecordNumber, {std::to_string(number)});
}

TOldRecordsNeeds LookAtOldRecords(TConversionTable& from, TConversionTable& to, TFindings& findings,
                                  const TLookProgress& progress) {
  TOldRecordsNeeds needs;
  const auto sized = SizedFields(to);
  // RegN (code page 1251) of the records with pictures, and whether a
  // repeat of it was already reported.
  std::unordered_map<std::string, bool> pictureRegNs;
  const int64_t total = from.RecordCount();
  int64_t number = 0;
  for (from.First(); !from.Eof(); from.Next()) {
    ++number;
    const std::unique_ptr<TFieldValue> regN = from.GetValue("RegN");
    const bool hasRegN = !regN->IsNull();
    const std::string regNText = hasRegN ? regN->AsText() : std::string();
    // Measured in code page 1251 bytes before any conversion; a Null RegN counts as 0.
    needs.LongestRegN = std::max(needs.LongestRegN, regNText.size());
    const std::string name = RecordName(from, number);

    bool hasPicture = false;
    for (const char* field : {"Img1", "Img2"}) LookAtPicture(from, field, name, hasRegN, needs, findings, hasPicture);
    if (hasPicture && hasRegN) {
      // The key is the raw code page 1251 text. The warning is added at the second record with
      // this RegN; the flag keeps the third and later records off it.
      const auto [seen, added] = pictureRegNs.emplace(regNText, false);
      if (!added && !seen->second) {
        seen->second = true;
        findings.Add(TFindingKind::fkWarning, texts::kRegNRepeated, name);
      }
    }
    for (const auto& [field, size] : sized) {
      const std::unique_ptr<TFieldValue> value = from.GetValue(field->Name);
      // Byte lengths are compared: with size 50, a 51-byte value is reported and a 50-byte value
      // is not.
      if (!RuleSets(field->Rule, *value) || value->AsText().size() <= size) continue;
      findings.Add(TFindingKind::fkWarning, texts::Fill(texts::kFieldCut, {field->Name, std::to_string(size)}), name);
    }
    if (progress) progress(number, total);
  }
  // The count of records actually walked, not RecordCount.
  needs.Records = number;
  return needs;
}

std::vector<std::string> FindingLines(const TFindings& findings) {
  std::vector<std::string> lines;
  for (const TFinding& finding : findings.Items()) {
    // Any kind other than refusal or warning gets the difference form.
    const char* form = finding.Kind == TFindingKind::fkRefusal   ? texts::kRefusalLine
                       : finding.Kind == TFindingKind::fkWarning ? texts::kWarningLine
                                                                 : texts::kDifferenceLine;
    lines.push_back(texts::Fill(form, {finding.Text}));
    if (finding.Records.empty()) continue;
    // Every record, however many: the keeper looks each one up.
    std::string records;
    for (const std::string& record : finding.Records) records += (records.empty() ? "" : ", ") + record;
    lines.push_back(texts::Fill(texts::kRecordsLine, {records}));
  }
  return lines;
}

}  // namespace kavri
