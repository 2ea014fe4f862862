// SortByKeys must leave records exactly where the engine's quicksort with the
// plain field-by-field comparison leaves them, equal keys included: sorted
// saves, the AutoInc start and a dataset's view (with its searches) all rely
// on that one order, whichever way the sort runs inside.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "storage/KerbaCompare.h"
#include "storage/KerbaValueText.h"
#include "storage/TestImages.h"

namespace kerba {
namespace {

using test::Descriptions;
using test::MakeImage;
using test::ReadOk;

// The comparison as the engine defines it: key fields in turn, each result
// turned round when descending; a record that is not live (or has no values)
// compares equal when it is placed, and a pivot without values orders after
// every record that has some.
int ReferenceCompare(const TKerbaRecord* x, const TKerbaRecord* y, const KeyFieldList& keys, bool caseInsensitive,
                     bool descending) {
  if (!IsLiveState(x->State) || x->Data == nullptr) return 0;
  if (y->Data == nullptr) return -1;
  for (const TKerbaField* field : keys) {
    int r = CompareFieldValues(x->Data + field->Offset, y->Data + field->Offset, *field, caseInsensitive);
    if (descending) r = -r;
    if (r != 0) return r;
  }
  return 0;
}

// The engine's quicksort in its recursive form.
void ReferenceSort(std::vector<TKerbaRecord*>& list, long left, long right, const KeyFieldList& keys,
                   bool caseInsensitive, bool descending) {
  long i;
  do {
    i = left;
    long j = right;
    TKerbaRecord* pivot = list[static_cast<size_t>((left + right) / 2)];
    do {
      while (ReferenceCompare(list[static_cast<size_t>(i)], pivot, keys, caseInsensitive, descending) < 0) ++i;
      while (ReferenceCompare(list[static_cast<size_t>(j)], pivot, keys, caseInsensitive, descending) > 0) --j;
      if (i <= j) {
        std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (left < j) ReferenceSort(list, left, j, keys, caseInsensitive, descending);
    left = i;
  } while (i < right);
}

std::vector<TKerbaRecord*> ReferenceOrder(std::vector<TKerbaRecord*> list, const KeyFieldList& keys,
                                          bool caseInsensitive, bool descending) {
  if (list.size() >= 2) ReferenceSort(list, 0, static_cast<long>(list.size()) - 1, keys, caseInsensitive, descending);
  return list;
}

// 3000 records over few distinct values, so that many keys are equal or share
// long prefixes; some texts are there but empty, which orders after no text.
class SortByKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ReadOk(store_, MakeImage(0, 9, Descriptions({"XXX.Name s40", "XXX.Code 9", "XXX.Num 4", "XXX.Qty i",
                                                             "XXX.Big e", "XXX.Flag b", "XXX.Price f", "XXX.Day d",
                                                             "XXX.Small l"}))));
    const char* texts[] = {"", "a", "ab", "abcdefgh", "abcdefghi", "abcdefghj", "abcdefgh\xE0", "B", "b", "\xC0\xC1",
                           "\xE0\xC1", "zz"};
    const char* numbers[] = {"", "0", "-1", "1", "2147483647", "-2147483648", "9", "10", "100"};
    std::mt19937 random(42);
    auto pick = [&](auto& list) { return std::string(list[random() % std::size(list)]); };
    uint8_t* data = AllocateRecordData(store_.RecordSize());
    std::string message;
    for (int i = 0; i < 3000; ++i) {
      const std::string values[] = {pick(texts),   pick(texts),   pick(numbers), pick(numbers), pick(numbers),
                                    pick(numbers), pick(numbers), "",            pick(numbers)};
      for (int f = 0; f < store_.FieldCount(); ++f)
        ValueFromText(data + store_.FieldAt(f)->Offset, values[f], *store_.FieldAt(f));
      ASSERT_TRUE(store_.StoreRecord(data, nullptr, message)) << message;
    }
    FreeRecordData(store_.Fields(), data);
    for (int i = 0; i < store_.RecordCount(); i += 7) {
      uint8_t* slot = store_.RecordAt(i)->Data + store_.FieldAt(0)->Offset;
      FreeBlock(slot);
      SetSlotPointer(slot, AllocateBlock(1));
    }
  }

  // Sorts list both ways for every index, alignment of the text-kept number,
  // direction and collation.
  void ExpectTheReferenceOrder(const std::vector<TKerbaRecord*>& list) {
    const char* indexes[] = {"Name", "Code", "Num",  "Qty",      "Big",           "Flag",
                             "Price", "Small", "Day", "Name;Qty", "Code;Name;Small", "Flag;Num;Code"};
    for (const char* index : indexes) {
      for (uint8_t alignment : {0, 1}) {
        store_.FindField("Num")->Alignment = alignment;
        for (bool caseInsensitive : {false, true}) {
          for (bool descending : {false, true}) {
            KeyFieldList keys;
            ResolveFieldList(store_, index, keys);
            std::vector<TKerbaRecord*> actual = list;
            SortByKeys(actual, keys, caseInsensitive, descending);
            EXPECT_TRUE(actual == ReferenceOrder(list, keys, caseInsensitive, descending))
                << index << " alignment " << int(alignment) << " case-insensitive " << caseInsensitive
                << " descending " << descending;
          }
        }
      }
    }
  }

  TKerbaCursor store_;
};

TEST_F(SortByKeysTest, LiveRecordsTakeTheReferenceOrder) { ExpectTheReferenceOrder(store_.Records()); }

TEST_F(SortByKeysTest, DeletedRecordsAndTombstonesTakeTheReferenceOrder) {
  // Copies of the entries, some deleted and some tombstones; the values stay the store's.
  std::vector<TKerbaRecord> entries;
  for (const TKerbaRecord* record : store_.Records()) entries.push_back(*record);
  for (size_t i = 0; i < entries.size(); i += 11) entries[i].State = rsDeleted;
  for (size_t i = 5; i < entries.size(); i += 13) {
    entries[i].State = rsDiscarded;
    entries[i].Data = nullptr;
  }
  std::vector<TKerbaRecord*> list;
  for (TKerbaRecord& entry : entries) list.push_back(&entry);
  ExpectTheReferenceOrder(list);
}

TEST_F(SortByKeysTest, NoKeyFieldsStillRunsTheQuicksort) {
  // Every record compares equal: the partitions swap them as they always did.
  std::vector<TKerbaRecord*> list(store_.Records().begin(), store_.Records().begin() + 10);
  std::vector<TKerbaRecord*> actual = list;
  SortByKeys(actual, {}, false, false);
  EXPECT_TRUE(actual == ReferenceOrder(list, {}, false, false));
  EXPECT_FALSE(actual == list);
}

TEST(SortByKeys, RightAlignedTextsOfEverySizeAFileDeclaresOrderByLength) {
  // "\xFF" declares the largest SmallStr a file can hold (200 characters);
  // texts of 64 characters and more are where a short length prefix wraps.
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, MakeImage(0, 1, Descriptions({"XXX.Long \xFF"}))));
  TKerbaField& field = *store.FieldAt(0);
  ASSERT_EQ(field.Size, 200);
  field.Alignment = 1;
  uint8_t* data = AllocateRecordData(store.RecordSize());
  std::string message;
  std::mt19937 random(7);
  for (int i = 0; i < 400; ++i) {
    const size_t lengths[] = {0, 1, 9, 63, 64, 65, 127, 128, 129, 191, 192, 200};
    std::string text(lengths[random() % std::size(lengths)], 'a');
    if (!text.empty()) text.back() = static_cast<char>('a' + random() % 3);
    ValueFromText(data + field.Offset, text, field);
    ASSERT_TRUE(store.StoreRecord(data, nullptr, message)) << message;
  }
  FreeRecordData(store.Fields(), data);
  KeyFieldList keys{&field};
  for (bool descending : {false, true}) {
    std::vector<TKerbaRecord*> actual = store.Records();
    SortByKeys(actual, keys, false, descending);
    EXPECT_TRUE(actual == ReferenceOrder(store.Records(), keys, false, descending)) << descending;
    // Key searches rely on every neighbour being in order.
    for (size_t i = 1; i < actual.size(); ++i) {
      const int r = CompareKeys(actual[i - 1]->Data, actual[i]->Data, keys);
      ASSERT_TRUE(descending ? r >= 0 : r <= 0) << i;
    }
  }
}

}  // namespace
}  // namespace kerba
