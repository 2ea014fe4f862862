// Comparison, ordering, key searches, field-name lists and texts as values.
#include <gtest/gtest.h>

#include <string_view>

#include "storage/KerbaCompare.h"
#include "storage/KerbaValueText.h"
#include "storage/KerbaViewSearch.h"
#include "storage/TestImages.h"

namespace kerba {
namespace {

using K = TKerbaFieldKind;

// Records over a field list of the test's own; each record owns its data.
class Records : public ::testing::Test {
 protected:
  // Adds the field and lays out the whole list again, so offsets and size_ change with every call.
  // Create records with New only after the last Add: a record allocated earlier keeps the smaller
  // size_ of its time.
  TKerbaField* Add(const char* name, K kind, int size = 0, uint8_t alignment = 0) {
    auto f = std::make_unique<TKerbaField>();
    f->Name = name;
    f->Kind = kind;
    f->Size = static_cast<int16_t>(size);
    f->Width = KindWidth(kind, size);
    f->Alignment = alignment;
    fields_.push_back(std::move(f));
    size_ = LayoutFields(fields_);
    return fields_.back().get();
  }
  // The record is owned by records_, and its data is released in the destructor, so tests hold
  // only raw pointers.
  TKerbaRecord* New() {
    auto r = std::make_unique<TKerbaRecord>();
    r->Data = AllocateRecordData(size_);
    records_.push_back(std::move(r));
    return records_.back().get();
  }
  // FreeRecordData gets fields_ so that it can find the String, Memo and BLOB slots, whose blocks
  // it releases along with the record bytes.
  ~Records() override {
    for (auto& r : records_) FreeRecordData(fields_, r->Data);
  }
  uint8_t* Slot(TKerbaRecord* r, const TKerbaField* f) { return r->Data + f->Offset; }
  // String slots get a text block through SetSlotText. For other kinds, such as the SmallStr
  // fields here, the slot is zeroed and the bytes are copied in place. The text must therefore fit
  // the slot's Width, and a text shorter than Width keeps a zero byte after it.
  void SetText(TKerbaRecord* r, const TKerbaField* f, const char* text) {
    if (f->Kind == K::String) {
      SetSlotText(Slot(r, f), text);
    } else {
      std::memset(Slot(r, f), 0, f->Width);
      std::memcpy(Slot(r, f), text, std::strlen(text));
    }
  }
  // ci asks for the case-insensitive comparison. Tests look only at the sign of the result.
  int Compare(const TKerbaField* f, TKerbaRecord* a, TKerbaRecord* b, bool ci = false) {
    return CompareFieldValues(Slot(a, f), Slot(b, f), *f, ci);
  }

  TKerbaFieldList fields_;
  int32_t size_ = 0;
  std::vector<std::unique_ptr<TKerbaRecord>> records_;
};

// CompareTexts returns a byte difference: for "B" and "a" that is 66 - 97 = -31. Results are
// reduced to -1, 0 or 1 before they are matched against a row's sign.
int Sign(int v) { return (v > 0) - (v < 0); }

// Case-sensitive, "B" (66) sorts before "a" (97); ignoring case, "a" precedes "B". A text that is
// a prefix of a longer one sorts first. A 0xC0 byte sorts after "a", so bytes compare as unsigned
// values.
TEST(CompareTexts, CaseLengthAndEmptyTexts) {
  struct Row {
    const char* a;
    const char* b;
    bool ci;
    int sign;
  } rows[] = {
      {"B", "a", false, -1}, {"a", "B", true, -1},     {"abc", "abcd", false, -1},
      {"abc", "abcd", true, -1}, {"", "a", false, -1}, {"", "", true, 0},
      {"ABC", "abc", true, 0}, {"\xC0", "a", false, 1}, {"b", "a", false, 1},
  };
  // Each row is also checked with its arguments swapped, so swapping must negate the sign and an
  // equal pair must stay 0 both ways.
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.a) + " / " + r.b);
    EXPECT_EQ(Sign(CompareTexts(r.a, r.b, r.ci)), r.sign);
    EXPECT_EQ(Sign(CompareTexts(r.b, r.a, r.ci)), -r.sign);
  }
  EXPECT_EQ(CompareTexts("B", "a", false), 'B' - 'a');  // the difference of the bytes
  // A null text compares equal to the empty text.
  EXPECT_EQ(CompareTexts(nullptr, "", false), 0);
}

TEST_F(Records, ValuesOrderByKind) {
  TKerbaField* s = Add("S", K::String, 20);
  TKerbaField* numText = Add("NumText", K::SmallStr, 5, 1);
  TKerbaField* text = Add("Text", K::SmallStr, 5, 0);
  TKerbaField* flag = Add("Flag", K::Boolean);
  TKerbaField* memo = Add("Memo", K::Memo);
  TKerbaField* blob = Add("Blob", K::BLOB);
  TKerbaField* big = Add("Big", K::Int64);
  TKerbaField* real = Add("Real", K::Double);
  TKerbaRecord* a = New();
  TKerbaRecord* b = New();

  // String: nil, then the empty text, then texts.
  SetSlotPointer(Slot(b, s), AllocateBlock(1));
  // b holds a one-byte block and a holds nil, so nil sorts before the empty text.
  EXPECT_LT(Compare(s, a, b), 0);
  SetSlotText(Slot(a, s), "A");
  EXPECT_GT(Compare(s, a, b), 0);
  // FreeBlock leaves b's slot nil again, and "A" still follows nil.
  FreeBlock(Slot(b, s));
  EXPECT_GT(Compare(s, a, b), 0);

  // SmallStr: right-justified texts order by length first.
  SetText(a, numText, "9");
  SetText(b, numText, "10");
  SetText(a, text, "9");
  SetText(b, text, "10");
  // With alignment 1 the texts are right-justified, so "9" (one byte) precedes "10" (two bytes).
  // With alignment 0 the bytes compare from the left, and '9' follows '1'.
  EXPECT_LT(Compare(numText, a, b), 0);
  EXPECT_GT(Compare(text, a, b), 0);

  // Boolean: true before false; any nonzero is true.
  StoreSlot<int16_t>(Slot(a, flag), 5);
  // a holds 5, which counts as true, and b is still false, so a sorts first. Once b holds -1, both
  // are true and equal.
  EXPECT_LT(Compare(flag, a, b), 0);
  StoreSlot<int16_t>(Slot(b, flag), -1);
  EXPECT_EQ(Compare(flag, a, b), 0);

  // Memo: nil, then length 0, then texts up to their first zero byte.
  SetSlotPointer(Slot(b, memo), AllocateBlock(1));
  EXPECT_LT(Compare(memo, a, b), 0);
  // a's memo holds four bytes but compares only up to its zero byte, that is as "ab". It follows
  // b's length-0 block and then equals b's "ab".
  SetSlotBlob(Slot(a, memo), "ab\0z", 4);
  EXPECT_GT(Compare(memo, a, b), 0);
  SetSlotBlob(Slot(b, memo), "ab", 2);
  EXPECT_EQ(Compare(memo, a, b), 0);
  SetSlotBlob(Slot(b, memo), "AB", 2);
  // "AB" equals "ab" only with ci set.
  EXPECT_EQ(Compare(memo, a, b, true), 0);

  SetSlotBlob(Slot(a, blob), "x", 1);
  EXPECT_EQ(Compare(blob, a, b), 0);  // BLOB and Graphic values are all equal
  StoreSlot<int64_t>(Slot(a, big), -5000000000LL);
  // -5000000000 lies outside 32 bits, so the comparison must read all 8 bytes of the slot.
  EXPECT_LT(Compare(big, a, b), 0);
  StoreSlot<double>(Slot(a, real), 0.5);
  StoreSlot<double>(Slot(b, real), -1e300);
  EXPECT_GT(Compare(real, a, b), 0);
}

TEST_F(Records, CompareKeysUsesTheFirstCountFieldsCaseSensitively) {
  TKerbaField* name = Add("Name", K::String, 20);
  TKerbaField* n = Add("N", K::Integer);
  TKerbaRecord* a = New();
  TKerbaRecord* b = New();
  SetText(a, name, "x");
  SetText(b, name, "X");
  // CompareKeys takes no case flag here, and "x" differs from "X".
  EXPECT_NE(CompareKeys(a->Data, b->Data, {name}), 0);
  SetText(b, name, "x");
  StoreSlot<int32_t>(Slot(a, n), 1);
  const KeyFieldList keys = {name, n};
  // With both keys compared, Name is equal and N decides; a holds 1.
  EXPECT_LT(CompareKeys(b->Data, a->Data, keys), 0);
  // The last argument limits how many leading keys are compared. 1 compares Name only, which is
  // equal; 0 compares nothing; 9 exceeds the two keys and acts like no limit.
  EXPECT_EQ(CompareKeys(b->Data, a->Data, keys, 1), 0);
  EXPECT_EQ(CompareKeys(b->Data, a->Data, keys, 0), 0);
  EXPECT_EQ(CompareKeys(b->Data, a->Data, keys, 9), CompareKeys(b->Data, a->Data, keys));
  // Null record data sorts before a record with data.
  EXPECT_LT(CompareKeys(nullptr, a->Data, keys), 0);
}

// Three records with keys A, B, A carry tags 1, 2, 3. The expected tags 3, 1, 2 show the sort is
// not stable, so a stable sort in SortByKeys would fail this test.
TEST_F(Records, SortIsTheEnginesQuicksort) {
  TKerbaField* key = Add("Key", K::SmallStr, 1);
  TKerbaField* tag = Add("Tag", K::Integer);
  std::vector<TKerbaRecord*> list;
  int t = 0;
  for (const char* k : {"A", "B", "A"}) {
    TKerbaRecord* r = New();
    SetText(r, key, k);
    StoreSlot<int32_t>(Slot(r, tag), ++t);
    list.push_back(r);
  }
  SortByKeys(list, {key}, false, false);
  // Equal keys end in the order this quicksort gives them: the two A swapped.
  std::vector<int32_t> tags;
  for (auto* r : list) tags.push_back(LoadSlot<int32_t>(Slot(r, tag)));
  EXPECT_EQ(tags, (std::vector<int32_t>{3, 1, 2}));
}

TEST_F(Records, SortDirectionsAndDeletedRecords) {
  TKerbaField* flag = Add("Flag", K::Boolean);
  TKerbaField* n = Add("N", K::Integer);
  std::vector<TKerbaRecord*> list;
  // Every third record is true. Because of the % 41, n takes values from 0 to 40 in a scattered
  // order.
  for (int i = 0; i < 40; ++i) {
    TKerbaRecord* r = New();
    StoreSlot<int16_t>(Slot(r, flag), i % 3 == 0 ? -1 : 0);
    StoreSlot<int32_t>(Slot(r, n), (i * 7919) % 41);
    list.push_back(r);
  }
  SortByKeys(list, {flag, n}, false, false);
  for (size_t i = 1; i < list.size(); ++i) {
    // Ascending: every neighbouring pair must compare as less or equal under the same keys.
    EXPECT_LE(CompareKeys(list[i - 1]->Data, list[i]->Data, {flag, n}), 0);
  }
  EXPECT_NE(LoadSlot<int16_t>(Slot(list.front(), flag)), 0);  // true first
  SortByKeys(list, {flag, n}, false, true);
  EXPECT_EQ(LoadSlot<int16_t>(Slot(list.front(), flag)), 0);  // descending: false first
  for (size_t i = 1; i < list.size(); ++i) {
    EXPECT_GE(CompareKeys(list[i - 1]->Data, list[i]->Data, {flag, n}), 0);
  }

  // Tombstones (no data) and deleted records anywhere in the list: no crash,
  // every record stays in the list.
  list[3]->State = rsDeleted;
  list[20]->State = rsDiscarded;
  // FreeRecordData sets list[20]->Data to nil, so the fixture destructor's later free of it does
  // nothing.
  FreeRecordData(fields_, list[20]->Data);
  SortByKeys(list, {n}, true, false);
  EXPECT_EQ(list.size(), 40u);
  // Sorting the pointers and finding no adjacent duplicate shows that the 40 pointers are still
  // distinct: none was lost or written over by the sort.
  std::sort(list.begin(), list.end());
  EXPECT_EQ(std::unique(list.begin(), list.end()), list.end());
}

TEST_F(Records, KeySearchesOverAView) {
  TKerbaField* key = Add("Key", K::Integer);
  std::vector<TKerbaRecord*> view;
  // The keys 1 3 3 3 5 8 sit at indexes 0 to 5.
  for (int32_t v : {1, 3, 3, 3, 5, 8}) {
    TKerbaRecord* r = New();
    StoreSlot<int32_t>(Slot(r, key), v);
    view.push_back(r);
  }
  TKerbaRecord* probe = New();
  const KeyFieldList keys = {key};
  // Each search runs both the binary and the linear version from start. Returning them as a pair
  // lets every expectation demand that they agree.
  auto find = [&](int32_t v, int start = 0) {
    StoreSlot<int32_t>(Slot(probe, key), v);
    return std::make_pair(FindKeyBinary(view, start, probe->Data, keys, -1, false),
                          FindKeyLinear(view, start, probe->Data, keys, -1));
  };
  EXPECT_EQ(find(3), std::make_pair(1, 1));  // the lowest of the equal keys
  EXPECT_EQ(find(8), std::make_pair(5, 5));
  // 4 lies between 3 and 5 but is absent, so both searches give -1, not an insert position.
  EXPECT_EQ(find(4), std::make_pair(-1, -1));
  // Starting at 2 skips the first 3, so the next equal key, at 2, is found.
  EXPECT_EQ(find(3, 2), std::make_pair(2, 2));
  // The key 1 sits at index 0, before start 1, so it is not found.
  EXPECT_EQ(find(1, 1), std::make_pair(-1, -1));

  // A new record with key 3, standing last, goes in front of all equal keys.
  view.push_back(probe);
  StoreSlot<int32_t>(Slot(probe, key), 3);
  EXPECT_EQ(FindInsertPlace(view, probe->Data, keys, false), 1);
  StoreSlot<int32_t>(Slot(probe, key), 9);
  // Key 9 is larger than every other key, so the answer is -1 rather than an index.
  EXPECT_EQ(FindInsertPlace(view, probe->Data, keys, false), -1);
  view.pop_back();

  std::reverse(view.begin(), view.end());  // 8 5 3 3 3 1
  StoreSlot<int32_t>(Slot(probe, key), 3);
  // In the reversed view 8 5 3 3 3 1, the descending flag finds the first 3 at index 2.
  EXPECT_EQ(FindKeyBinary(view, 0, probe->Data, keys, -1, true), 2);
  view.push_back(probe);
  EXPECT_EQ(FindInsertPlace(view, probe->Data, keys, true), 2);
  std::vector<TKerbaRecord*> empty;
  // An empty view gives -1.
  EXPECT_EQ(FindKeyBinary(empty, 0, probe->Data, keys, -1, false), -1);
}

TEST(ResolveFieldList, SkipsUnknownNamesAndBlobFields) {
  TKerbaCursor store;
  ASSERT_TRUE(test::ReadOk(store, test::MakeImage(0, 3, test::Descriptions({"X.Name s30", "X.Img1 g", "X.RegN i"}))));
  KeyFieldList list;
  // Spaces around names are trimmed. Img1 is a Graphic field and Nothing names no field, so both
  // are dropped, leaving only Name.
  ResolveFieldList(store, "Name; Img1 ;Nothing", list);
  EXPECT_EQ(list, KeyFieldList{store.FieldAt(0)});
  list.clear();
  // Tabs are trimmed and empty items skipped. Names match regardless of case, and a name given
  // twice appears twice, in the order given.
  ResolveFieldList(store, ";\tregn ;;NAME;name;", list);
  EXPECT_EQ(list, (KeyFieldList{store.FieldAt(2), store.FieldAt(0), store.FieldAt(0)}));
  list.clear();
  // The overload over a plain field list resolves names the same way.
  ResolveFieldList(store.Fields(), "RegN", list);
  EXPECT_EQ(list, KeyFieldList{store.FieldAt(2)});
}

TEST_F(Records, TextsAsValues) {
  TFormatSettings fs = TFormatSettings::Default();
  fs.DecimalSeparator = ',';
  fs.DateSeparator = '.';
  fs.ShortDateFormat = "dd/mm/yyyy";
  struct Row {
    K kind;
    int size;
    const char* text;
    int64_t expected;  // the integer in the slot (Boolean, integers, dates)
  } rows[] = {
      {K::SmallInt, 0, "70000", 4464}, {K::SmallInt, 0, "12abc", 0}, {K::SmallInt, 0, "$1F", 31},
      {K::Integer, 0, " -42", -42},    {K::Integer, 0, "99999999999", 0}, {K::AutoInc, 0, "0x10", 16},
      {K::Int64, 0, "-9000000000", -9000000000LL},
      {K::Boolean, 0, "yes", -1},      {K::Boolean, 0, "t", -1},      {K::Boolean, 0, "y", 0},
      {K::Boolean, 0, "\xE4\xE0", -1}, {K::Boolean, 0, "1", -1},      {K::Boolean, 0, "TRUE", -1},
      {K::Date, 0, "01.01.0001", 1},   {K::Date, 0, "30.12.1899", 693594}, {K::Date, 0, "31.02.2000", 0},
      {K::Time, 0, "01:00:00", 3600000},
  };
  // SmallInt "70000" gives 4464 = 70000 - 65536, its low 16 bits. Integer "99999999999", too big
  // for 32 bits, gives 0, as do "12abc" and the impossible 31.02.2000. "$1F" and "0x10" are read
  // as hex: 31 and 16.
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(KindName(r.kind)) + " " + r.text);
    // Dates count days with 01.01.0001 as day 1, so 30.12.1899 is day 693594. Time counts
    // milliseconds: 3600000 for one hour. Among the Boolean texts, "yes", "t", "1" and "TRUE" give
    // -1, but "y" gives 0.
    TKerbaField field;
    field.Kind = r.kind;
    field.Width = KindWidth(r.kind, r.size);
    uint8_t slot[16];
    // Filling the slot with 0xAB first means a byte the call leaves unwritten shows up as garbage
    // rather than passing as zero.
    std::memset(slot, 0xAB, sizeof slot);
    ValueFromText(slot, r.text, field, fs);
    int64_t value = 0;
    // The memcpy reads Width bytes with the high bytes zero, which is right for 8-byte slots.
    // Widths 2 and 4 are read again as signed, so that -42 and -1 come out negative.
    std::memcpy(&value, slot, field.Width);
    if (field.Width == 2) value = LoadSlot<int16_t>(slot);
    if (field.Width == 4) value = LoadSlot<int32_t>(slot);
    EXPECT_EQ(value, r.expected);
    // After any value, an empty text must leave the slot empty for its kind.
    ValueFromText(slot, "", field, fs);
    EXPECT_TRUE(IsSlotEmpty(slot, field));
  }

  TKerbaField* real = Add("Real", K::Double);
  TKerbaField* small = Add("Small", K::SmallStr, 3);
  TKerbaField* str = Add("Str", K::String, 4);
  TKerbaField* memo = Add("Memo", K::Memo);
  TKerbaField* blob = Add("Blob", K::BLOB);
  TKerbaField* stamp = Add("Stamp", K::DateTime);
  TKerbaRecord* r = New();
  // With DecimalSeparator ',' the text "2,5" reads as 2.5.
  ValueFromText(Slot(r, real), "2,5", *real, fs);
  EXPECT_EQ(LoadSlot<double>(Slot(r, real)), 2.5);
  // The SmallStr's Size 3 keeps the first 3 bytes; the String's Size 4 keeps the first 4.
  ValueFromText(Slot(r, small), "abcdef", *small, fs);
  EXPECT_EQ(SmallStrText(Slot(r, small), *small), "abc");
  ValueFromText(Slot(r, str), "abcdef", *str, fs);
  EXPECT_EQ(SlotText(Slot(r, str)), "abcd");
  ValueFromText(Slot(r, str), "xy", *str, fs);  // the old block is freed
  EXPECT_EQ(SlotText(Slot(r, str)), "xy");
  ValueFromText(Slot(r, memo), "text", *memo, fs);  // a memo's Size (0) limits nothing
  ASSERT_NE(SlotPointer(Slot(r, memo)), nullptr);
  EXPECT_EQ(SlotBlobLength(Slot(r, memo)), 4);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(SlotPointer(Slot(r, memo))), 4), "text");
  SetSlotBlob(Slot(r, blob), "bytes", 5);
  ValueFromText(Slot(r, blob), "anything", *blob, fs);  // nothing stored, nothing leaked
  EXPECT_EQ(SlotPointer(Slot(r, blob)), nullptr);
  // DateTime holds days times 86400000 milliseconds plus the time: 02.01.0001 is day 2, and one
  // second adds 1000.
  ValueFromText(Slot(r, stamp), "02.01.0001 00:00:01", *stamp, fs);
  EXPECT_EQ(LoadSlot<double>(Slot(r, stamp)), 2.0 * 86400000 + 1000);
}

TEST(NextTabValue, WalksTheValues) {
  // Position is 1-based and is left just past the tab that ends the value. At the end of "a\tb" it
  // is 4, the length plus 1, and further calls return "".
  int position = 1;
  EXPECT_EQ(NextTabValue("a\tb", position), "a");
  EXPECT_EQ(position, 3);
  EXPECT_EQ(NextTabValue("a\tb", position), "b");
  EXPECT_EQ(position, 4);
  EXPECT_EQ(NextTabValue("a\tb", position), "");
  position = 1;
  // A leading tab yields an empty first value, and spaces inside a value are kept.
  EXPECT_EQ(NextTabValue("\t x \t", position), "");
  EXPECT_EQ(NextTabValue("\t x \t", position), " x ");
  EXPECT_EQ(position, 6);
  EXPECT_EQ(NextTabValue("\t x \t", position), "");
}

}  // namespace
}  // namespace kerba
