/*
 * Builds table images for the dataset tests and backs the dataset and fixture used with them. A
 * header-only image is written by hand, read into a TKerbaCursor that parses and checks the field
 * list, filled with the rows given as text, and written back out by the store. TTestDataset reads
 * its held Image through a fresh memory stream on every load, or attaches to a clone source
 * instead, and writes to SavePath only when it has changes. DatasetTest fixes the format settings,
 * the message hook and the clock for each test and restores them afterwards.
 */
#include "dataset/DatasetFixture.h"

#include <cstring>

#include "framework/Stream.h"
#include "platform/Clock.h"
#include "platform/UiHooks.h"
#include "storage/KerbaValueText.h"
#include "storage/KerbaCursor.h"

namespace kerba::test {

namespace {

// The header is 17 bytes: the total length at 0, 'S' at 4, bytes 5 to 8 left zero, the entry count
// at 9 and the description length at 13, each copied in native byte order. Worked case: the
// entries "A i" and "B s40" give 4, 6 and 1 bytes, so the descriptions are 11 bytes, the image is
// 28 bytes and the count is 2.
std::vector<uint8_t> EmptyImage(std::initializer_list<std::string> fields) {
  std::string descriptions;
  for (const auto& entry : fields) descriptions += entry + '\x12';
  descriptions += '\x14';
  std::vector<uint8_t> image(17);
  image[4] = 'S';
  const auto fieldCount = static_cast<int32_t>(fields.size());
  const auto length = static_cast<int32_t>(descriptions.size());
  std::memcpy(image.data() + 9, &fieldCount, 4);
  std::memcpy(image.data() + 13, &length, 4);
  image.insert(image.end(), descriptions.begin(), descriptions.end());
  // The total is written last because it covers the descriptions that were only just appended.
  const auto total = static_cast<int32_t>(image.size());
  std::memcpy(image.data(), &total, 4);
  return image;
}

}  // namespace

std::vector<uint8_t> BuildImage(std::initializer_list<std::string> fields, const std::vector<TRow>& rows) {
  TKerbaCursor store;
  std::string message;
  // A field list that the store rejects is reported through ADD_FAILURE with the store's message,
  // and an empty image is returned so that the test fails instead of crashing.
  if (!store.ReadTable(EmptyImage(fields), message)) {
    ADD_FAILURE() << "bad field list: " << message;
    return {};
  }
  for (const TRow& row : rows) {
    uint8_t* data = AllocateRecordData(store.RecordSize());
    // Values beyond the last field are ignored. A row with fewer values leaves the remaining
    // fields unset.
    for (size_t i = 0; i < row.size() && i < static_cast<size_t>(store.FieldCount()); ++i) {
      const TKerbaField& field = *store.FieldAt(static_cast<int>(i));
      uint8_t* slot = data + field.Offset;
      if (IsBlobKind(field.Kind)) {
        // A BLOB-kind value is copied as raw bytes and is not converted. An empty value leaves the
        // slot untouched.
        if (!row[i].empty()) SetSlotBlob(slot, row[i].data(), static_cast<int32_t>(row[i].size()));
      } else {
        ValueFromText(slot, row[i], field);
      }
    }
    // A stored AutoInc value is the store's own count, as when the table was made.
    EXPECT_TRUE(store.StoreRecord(data, nullptr, message)) << message;
    FreeRecordData(store.Fields(), data);
  }
  store.CommitAll();
  std::vector<uint8_t> image;
  store.WriteTable(image);
  return image;
}

std::vector<uint8_t> PeopleImage(const std::vector<TRow>& rows) {
  return BuildImage({"XXX.ID a", "XXX.Name s40", "XXX.Code 9", "XXX.Qty i", "XXX.Born d", "XXX.Price f",
                     "XXX.Flag b", "XXX.Photo o", "XXX.Notes m"},
                    rows);
}

std::vector<uint8_t> FourPeople() {
  return PeopleImage({
      {"", "Smith", "S1", "10", "01.02.1990", "2.5", "T", "\xFF\xD8photo", "note one"},
      {"", "adams", "A2", "0", "", "", "", "", ""},
      {"", "Brown", "B3", "30", "03.04.1970", "7.25", "", "", ""},
      {"", "Clark", "C4", "20", "05.06.1980", "", "1", "", ""},
  });
}

TTestDataset::TTestDataset(std::vector<uint8_t> image) : Image(std::move(image)) {}

// Close is called in the derived destructor so that the overriding InternalClose still runs and
// detaches from a clone source; once the base destructor runs, the override is no longer reached.
TTestDataset::~TTestDataset() {
  Destroying();
  Close();
}

std::string TTestDataset::Column(const std::string& fieldName) {
  std::string text;
  First();
  while (!Eof()) {
    if (!text.empty()) text += ',';
    text += FieldByName(fieldName)->AsString();
    Next();
  }
  return text;
}

void TTestDataset::InternalLoad() {
  // Every load is counted, refreshes included. A clone source takes the place of reading the
  // image.
  ++LoadCount;
  if (CloneSource != nullptr) {
    CloneSource->AttachClone(this);
    return;
  }
  // Each load wraps the current Image in a new stream, so replacing Image takes effect at the next
  // load or refresh.
  LoadFromStream(std::make_unique<TMemoryStream>(Image));
}

void TTestDataset::InternalSave() {
  ++SaveCount;
  // SaveCount grows on every save request, even one that writes nothing because there are no
  // changes or no SavePath.
  if (HasChanges() && !SavePath.empty()) SaveToFile(SavePath);
}

void TTestDataset::InternalClose() {
  TKerbaDataset::InternalClose();
  if (CloneSource != nullptr) CloneSource->DetachClone(this);
}

// Clearing the pointer keeps InternalClose from later detaching from a source that has been
// destroyed.
void TTestDataset::CloneSourceDestroyed(TKerbaDataset*) { CloneSource = nullptr; }

void DatasetTest::SetUp() {
  // The settings are replaced with their defaults so that text such as dd.mm.yyyy dates reads the
  // same in every test. The clock is reset both here and in TearDown, so a clock set by one test
  // never reaches the next.
  savedSettings_ = FormatSettings();
  FormatSettings() = TFormatSettings::Default();
  ResetUiHooks();
  UiHooks().ShowMessage = [this](const std::string& text) { messages_.push_back(text); };
  SetClock(nullptr);
}

void DatasetTest::TearDown() {
  FormatSettings() = savedSettings_;
  ResetUiHooks();
  SetClock(nullptr);
}

}  // namespace kerba::test
