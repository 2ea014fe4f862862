// The column filter against the record-by-record test: on random records of
// every compared kind and random filter texts, both must pick the same
// records, also after the store changes under the copies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "query/KerbaColumnFilter.h"
#include "query/KerbaParser.h"
#include "query/KerbaQueryErrors.h"
#include "storage/KerbaCursor.h"
#include "storage/KerbaRecord.h"
#include "storage/TableImage.h"

namespace kerba {
namespace {

using K = TKerbaFieldKind;

// Width comes from KindWidth of the kind and size; Alignment falls back to KindAlignment unless a
// non-negative value is passed, as "Num" does with 1 to get a one-byte alignment.
TKerbaField Field(const char* name, K kind, int size = 0, int alignment = -1) {
  TKerbaField field;
  field.Name = name;
  field.Kind = kind;
  field.Size = static_cast<int16_t>(size);
  field.Width = KindWidth(kind, size);
  field.Alignment = static_cast<int8_t>(alignment >= 0 ? alignment : KindAlignment(kind));
  return field;
}

// The thirteen names in the order SetUp declares the fields; RandomOperand and RandomFilter draw
// indices 0..12, so a field added here needs those bounds raised too.
const char* const kNames[] = {"Id", "Year", "Small", "Big", "Price", "Weight", "Stamp", "Flag",
                              "Name", "Num", "Title", "Note", "Day"};

class ColumnFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<TKerbaField> fields = {
        Field("Id", K::AutoInc),         Field("Year", K::Integer),     Field("Small", K::SmallInt),
        Field("Big", K::Int64),          Field("Price", K::Currency),   Field("Weight", K::Double),
        Field("Stamp", K::DateTime),     Field("Flag", K::Boolean),     Field("Name", K::SmallStr, 6),
        Field("Num", K::SmallStr, 5, 1), Field("Title", K::String, 40), Field("Note", K::Memo),
        Field("Day", K::Date)};
    std::string message;
    // The store starts from an image with these fields and no records; an ASSERT failing here
    // stops the test before any record is added.
    ASSERT_TRUE(store_.ReadTable(EmptyTableImage(fields), message)) << message;
    for (int i = 0; i < 300; ++i) AddRecord();
  }

  // A short text of letters in both cases (Latin and Cyrillic), wildcards,
  // blanks and digits, so that masks find something.
  std::string RandomText(size_t most) {
    // The last index drawn is sizeof kChars - 2, which leaves out the terminating zero; a length
    // of 0 can be drawn, so empty texts occur.
    static const char kChars[] = "aAbB\xE0\xC0\xB8\xA8 1%_";
    std::string text(std::uniform_int_distribution<size_t>(0, most)(random_), ' ');
    for (char& c : text) c = kChars[std::uniform_int_distribution<size_t>(0, sizeof kChars - 2)(random_)];
    return text;
  }

  // Both ends are inclusive: Pick(-3, 3) yields one of seven values.
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // NaN, negative zero and infinity each come one time in six, otherwise halves from -10 to 10, so
  // both paths must agree on these odd doubles.
  double RandomDouble() {
    switch (Pick(0, 5)) {
      case 0: return std::numeric_limits<double>::quiet_NaN();
      case 1: return -0.0;
      case 2: return std::numeric_limits<double>::infinity();
      default: return Pick(-20, 20) * 0.5;
    }
  }

  void FillRecord(uint8_t* data) {
    const auto at = [&](const char* name) { return data + store_.FindField(name)->Offset; };
    // The buffer's owned values are released before the zeroing, so text and blob slots do not
    // lose a block they still hold.
    FreeOwnedValues(store_.Fields(), data);
    std::memset(data, 0, static_cast<size_t>(store_.RecordSize()));
    // The small ranges match the numbers RandomOperand produces, so equalities often hit.
    StoreSlot<int32_t>(at("Year"), Pick(-3, 3));
    StoreSlot<int16_t>(at("Small"), static_cast<int16_t>(Pick(-3, 3)));
    // Shifting by 33 leaves the 32-bit range: Pick gives 1, stored as 8589934592.
    StoreSlot<int64_t>(at("Big"), int64_t{Pick(-3, 3)} << 33);
    StoreSlot<double>(at("Price"), RandomDouble());
    StoreSlot<double>(at("Weight"), RandomDouble());
    StoreSlot<double>(at("Stamp"), 86400000.0 * Pick(0, 3));
    // Values -1 and 2 put numbers other than 0 and 1 into the Boolean slot.
    StoreSlot<int16_t>(at("Flag"), static_cast<int16_t>(Pick(-1, 2)));
    const std::string name = RandomText(6);
    // No terminating zero is copied; the zeroed slot supplies it, and six characters at most fit
    // the size of 6.
    std::memcpy(at("Name"), name.data(), name.size());
    const std::string num = std::to_string(Pick(0, 999));
    std::memcpy(at("Num"), num.data(), num.size());
    // A nil text, an empty text that is a value, or letters.
    const int title = Pick(0, 4);
    // Value 0 leaves the slot nil; 1 stores a one-byte block as an empty text that is a value.
    if (title == 1) SetSlotPointer(at("Title"), AllocateBlock(1));
    if (title > 1) SetSlotText(at("Title"), RandomText(12));
    if (Pick(0, 2) > 0) {
      std::string note = RandomText(10);
      // Half of the non-empty notes get a zero byte in the middle; the blob keeps the full length,
      // so the zero is part of the value.
      if (!note.empty() && Pick(0, 1) == 0) note[note.size() / 2] = '\0';
      SetSlotBlob(at("Note"), note.data(), static_cast<int32_t>(note.size()));
    }
    // One Day in four is 0, the rest one of four neighbouring values.
    StoreSlot<int32_t>(at("Day"), Pick(0, 3) == 0 ? 0 : 730000 + Pick(0, 3));
  }

  void AddRecord() {
    std::vector<uint8_t> data(static_cast<size_t>(store_.RecordSize()));
    FillRecord(data.data());
    std::string message;
    // A nullptr entry makes StoreRecord add a new record rather than replace one.
    ASSERT_TRUE(store_.StoreRecord(data.data(), nullptr, message)) << message;
    FreeOwnedValues(store_.Fields(), data.data());
  }

  // Edits, deletes, adds, undoes or commits something.
  void ChangeStore() {
    std::string message;
    // The entry may be deleted or otherwise not live, so the edit case checks IsLiveState first;
    // there is always at least one entry, since SetUp adds 300.
    TKerbaRecord* entry = store_.RecordAt(Pick(0, store_.RecordCount() - 1));
    // Cases 0 and 1 both edit, so edits come twice as often as a delete or an add.
    switch (Pick(0, 4)) {
      case 0:
      case 1:
        if (IsLiveState(entry->State)) {
          std::vector<uint8_t> data(static_cast<size_t>(store_.RecordSize()));
          FillRecord(data.data());
          // BeginChange comes before StoreRecord replaces the entry's data.
          store_.BeginChange(entry);
          ASSERT_TRUE(store_.StoreRecord(data.data(), entry, message)) << message;
          FreeOwnedValues(store_.Fields(), data.data());
        }
        break;
      case 2:
        store_.DeleteRecord(entry, message);
        break;
      case 3:
        AddRecord();
        break;
      default:
        // Revert or commit, each half the time, over all pending changes.
        if (Pick(0, 1) == 0) store_.RevertAll(); else store_.CommitAll();
        break;
    }
  }

  std::string RandomOperand() {
    switch (Pick(0, 6)) {
      case 0: return std::to_string(Pick(-3, 3));
      case 1: return std::to_string(Pick(-4, 4)) + ".5";
      case 2: return "NULL";
      case 3: return Pick(0, 1) == 0 ? "TRUE" : "FALSE";
      // A field name as operand compares two fields of one record; incompatible kinds make the
      // record test raise.
      case 4: return kNames[Pick(0, 12)];  // another field
      default: {
        std::string text = RandomText(4);
        for (char& c : text)
          if (c == '\'') c = 'a';
        return "'" + text + "'";
      }
    }
  }

  std::string RandomFilter() {
    // LIKE fills three of the ten slots, so about three conditions in ten use a mask.
    static const char* const kOperators[] = {"=", ">", "<", ">=", "<=", "<>", "LIKE", "LIKE", "LIKE", "*="};
    std::string filter;
    const int count = Pick(1, 3);
    for (int i = 0; i < count; ++i) {
      if (i > 0) filter += " and ";
      // A drawn filter looks like "Year > -2 and Name LIKE 'a%'", with one to three comparisons.
      filter += std::string(kNames[Pick(0, 12)]) + " " + kOperators[Pick(0, 9)] + " " + RandomOperand();
    }
    return filter;
  }

  // The live records that pass, tested one by one; false when the test raised.
  bool Plain(const TKerbaCFieldList& conditions, bool caseInsensitive, std::vector<TKerbaRecord*>& out) {
    try {
      for (TKerbaRecord* record : store_.Records()) {
        if (!IsLiveState(record->State)) continue;
        // Records are collected in store order, which is what Select's list is compared against.
        if (RecordPassesConditions(conditions, store_, record->Data, caseInsensitive)) out.push_back(record);
      }
    } catch (const EKerbaQueryError&) {
      // The records collected before the raise stay in out; only the false result is used.
      return false;
    }
    return true;
  }

  TKerbaCursor store_;
  // A fixed seed makes every run draw the same records, changes and filters.
  std::mt19937 random_{4242};
};

TEST_F(ColumnFilterTest, PicksWhatTheRecordTestPicks) {
  TKerbaColumnFilter columns;
  int compared = 0;
  for (int round = 0; round < 3000; ++round) {
    // Round 0 and every seventh round after change the store, so the filters also run over edited,
    // deleted, reverted and committed records.
    if (round % 7 == 0) ChangeStore();
    const std::string filter = RandomFilter();
    TKerbaCFieldList conditions;
    try {
      TKerbaParser parser;
      parser.Tokenize(filter);
      parser.BuildConditions(conditions, 0);
      PrepareConditions(conditions, store_);
    } catch (const Exception&) {
      // Filters the parser or PrepareConditions refuses, such as comparisons of incompatible
      // fields, are skipped.
      continue;
    }
    for (const bool caseInsensitive : {false, true}) {
      std::vector<TKerbaRecord*> plain;
      // The record test runs before CanSelect; its result only counts for chains the columns
      // accept.
      const bool tested = Plain(conditions, caseInsensitive, plain);
      if (!TKerbaColumnFilter::CanSelect(conditions)) continue;
      // A chain the columns take never raises.
      ASSERT_TRUE(tested) << filter;
      std::vector<TKerbaRecord*> selected;
      columns.Select(conditions, store_, caseInsensitive, selected);
      // The two vectors must hold the same record pointers in the same order.
      ASSERT_EQ(plain, selected) << filter << (caseInsensitive ? " (ignoring case)" : "");
      ++compared;
    }
  }
  // Most random filters must have reached the columns.
  EXPECT_GT(compared, 1000);
}

TEST_F(ColumnFilterTest, ChainsThatMayRaiseOrHaveNoColumnAreLeftToTheRecordTest) {
  // Nothing is caught here, so a parse or preparation error fails the test instead of reading as
  // false.
  const auto canSelect = [&](const std::string& filter) {
    TKerbaCFieldList conditions;
    TKerbaParser parser;
    parser.Tokenize(filter);
    parser.BuildConditions(conditions, 0);
    PrepareConditions(conditions, store_);
    return TKerbaColumnFilter::CanSelect(conditions);
  };
  EXPECT_TRUE(canSelect("Year > 1"));
  EXPECT_TRUE(canSelect("Title LIKE '%a%' and Name = 'b'"));
  // SmallInt against Integer raises for the first record that reaches it.
  EXPECT_FALSE(canSelect("Year > 1 and Small = Year"));
  // Text comparisons alone have no column.
  EXPECT_FALSE(canSelect("Name = 'b'"));
  // The *= operator on a field gives the columns nothing to select by.
  EXPECT_FALSE(canSelect("Year *= 1"));
}

}  // namespace
}  // namespace kerba
