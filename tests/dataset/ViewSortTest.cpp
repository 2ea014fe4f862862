// The view sort must leave records exactly where the store's sort leaves them,
// equal keys included: searches and saves rely on that one order.
#include <random>

#include "dataset/DatasetFixture.h"
#include "dataset/ViewSort.h"
#include "query/KerbaValueText.h"
#include "storage/KerbaCursor.h"

namespace kerba::test {
namespace {

TEST(ViewSortTest, GivesTheOrderOfTheStoreSort) {
  // Few distinct values, so that many keys are equal or share long prefixes.
  TKerbaCursor store;
  std::string message;
  const std::vector<uint8_t> empty = BuildImage({"Name s40", "Code 9", "Num 4", "Qty i", "Big e", "Flag b",
                                                 "Price f", "Day d", "Small l"});
  ASSERT_TRUE(store.ReadTable(empty, message)) << message;
  const char* texts[] = {"", "a", "ab", "abcdefgh", "abcdefghi", "abcdefghj", "abcdefgh\xE0", "B", "\xC0\xC1", "zz"};
  const char* numbers[] = {"", "0", "-1", "1", "2147483647", "-2147483648", "9", "10", "100"};
  std::mt19937 random(42);
  auto pick = [&](auto& list) { return std::string(list[random() % std::size(list)]); };
  uint8_t* data = AllocateRecordData(store.RecordSize());
  for (int i = 0; i < 3000; ++i) {
    const std::string values[] = {pick(texts), pick(texts), pick(numbers), pick(numbers), pick(numbers),
                                  pick(numbers), pick(numbers), "", pick(numbers)};
    for (int f = 0; f < store.FieldCount(); ++f)
      ValueFromText(data + store.FieldAt(f)->Offset, values[f], *store.FieldAt(f));
    ASSERT_TRUE(store.StoreRecord(data, nullptr, message));
  }
  FreeRecordData(store.Fields(), data);
  // Some texts are there but empty, which orders after no text at all.
  for (int i = 0; i < store.RecordCount(); i += 7) {
    uint8_t* slot = store.RecordAt(i)->Data + store.FieldAt(0)->Offset;
    FreeBlock(slot);
    SetSlotPointer(slot, AllocateBlock(1));
  }

  const char* indexes[] = {"Name", "Code", "Num", "Qty", "Big", "Flag", "Price", "Small", "Name;Qty", "Code;Name;Small",
                           "Flag;Num;Code"};
  for (const char* index : indexes) {
    for (uint8_t alignment : {0, 1}) {
      store.FindField("Num")->Alignment = alignment;
      for (bool descending : {false, true}) {
        KeyFieldList keys;
        ResolveFieldList(store, index, keys);
        std::vector<TKerbaRecord*> expected(store.Records().begin(), store.Records().end());
        std::vector<TKerbaRecord*> actual = expected;
        SortByKeys(expected, keys, false, descending);
        SortViewByKeys(actual, keys, false, descending);
        EXPECT_TRUE(expected == actual) << index << " alignment " << int(alignment) << " descending " << descending;
      }
    }
  }
}

}  // namespace
}  // namespace kerba::test
