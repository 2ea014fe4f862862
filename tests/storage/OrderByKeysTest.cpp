// OrderByKeys must give the order of the plain comparison (CompareFieldValues
// over the key fields, turned round when descending), with equal keys in list
// order: a stable sort by the plain comparison is the reference. The data is
// shaped like a catalogue's (few words, numbers, long shared prefixes, case
// variants, Ё and Й, empty and missing values) and also random bytes, so that
// keys share many of their first bytes and the sort must look past them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/Cp1251.h"
#include "storage/KerbaCompare.h"
#include "storage/KerbaOrder.h"
#include "storage/KerbaValueText.h"
#include "storage/TestImages.h"

namespace kerba {
namespace {

using test::Descriptions;
using test::MakeImage;
using test::ReadOk;

// Records that are not live, or that have no data, sort after all others in the reference order.
bool HasValues(const TKerbaRecord* r) { return IsLiveState(r->State) && r->Data != nullptr; }

std::vector<TKerbaRecord*> ReferenceOrder(std::vector<TKerbaRecord*> list, const KeyFieldList& keys,
                                          bool caseInsensitive, bool descending) {
  // std::stable_sort keeps records with equal keys in list order, which is the tie rule
  // OrderByKeys must match.
  std::stable_sort(list.begin(), list.end(), [&](const TKerbaRecord* x, const TKerbaRecord* y) {
    // Value-less records go last in both directions, because descending turns round only the key
    // comparison below. Among themselves they compare equal and keep list order.
    if (HasValues(x) != HasValues(y)) return HasValues(x);
    if (!HasValues(x)) return false;
    for (const TKerbaField* field : keys) {
      const int r = CompareFieldValues(x->Data + field->Offset, y->Data + field->Offset, *field, caseInsensitive);
      // The first key that differs decides; descending reverses its sign.
      if (r != 0) return descending ? r > 0 : r < 0;
    }
    return false;
  });
  return list;
}

// "Икона", "ИКОНА", "икона", "Ёлка", "елка", "Йод", "иод": case variants and
// the letters whose place in the alphabet the collation must keep.
const char* const kWords[] = {"\xC8\xEA\xEE\xED\xE0", "\xC8\xCA\xCE\xCD\xC0", "\xE8\xEA\xEE\xED\xE0",
                              "\xA8\xEB\xEA\xE0",     "\xE5\xEB\xEA\xE0",     "\xC9\xEE\xE4",
                              "\xE8\xEE\xE4",         "\xB8\xEB\xEA\xE0",     "\xC5\xCB\xCA\xC0",
                              "silver",               "Silver",               "serebro"};
// "серебряная серьга", "малая икона №": long shared starts, as a catalogue's titles have.
const char* const kStarts[] = {"\xF1\xE5\xF0\xE5\xE1\xF0\xFF\xED\xE0\xFF \xF1\xE5\xF0\xFC\xE3\xE0 ",
                               "\xF1\xE5\xF0\xE5\xE1\xF0\xFF\xED\xE0\xFF \xF1\xE5\xF0\xFC\xE3\xE8 ",
                               "\xEC\xE0\xEB\xE0\xFF \xE8\xEA\xEE\xED\xE0 \xB9", "", "a"};

class OrderByKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ReadOk(store_, MakeImage(0, 11, Descriptions({"XXX.Title s60", "XXX.Code 9", "XXX.Kol i",
                                                              "XXX.DReg d", "XXX.Price f", "XXX.Big e",
                                                              "XXX.Flag b", "XXX.Small l", "XXX.Note m",
                                                              "XXX.Stamp t", "XXX.Pic g"}))));
    // A fixed seed gives the same 4000 records on every run.
    std::mt19937 random(30);
    const auto pick = [&](const auto& list) { return std::string(list[random() % std::size(list)]); };
    const double prices[] = {0.0, -0.0, 1.5, -1.5, 1e300, -1e300, 0.25, 100, std::numeric_limits<double>::infinity()};
    const char* const codes[] = {"", "9", "10", "100", "09", "a", "A"};
    uint8_t* data = AllocateRecordData(store_.RecordSize());
    std::string message;
    for (int i = 0; i < 4000; ++i) {
      // The buffer is reused for every record. FreeOwnedValues must run before the memset, because
      // it needs the block pointers that the memset wipes.
      FreeOwnedValues(store_.Fields(), data);
      std::memset(data, 0, static_cast<size_t>(store_.RecordSize()));
      std::string title;
      switch (random() % 8) {
        case 0: break;                               // no text
        // The '\0' marker picks the one-byte block below: an empty text, distinct from the nil of
        // case 0.
        case 1: title = std::string(1, '\0'); break;  // the empty text, kept below
        default: title = pick(kStarts) + pick(kWords) + std::to_string(random() % 60); break;
      }
      if (!title.empty() && title[0] == '\0') {
        SetSlotPointer(data + Field("Title").Offset, AllocateBlock(1));
      } else {
        SetSlotText(data + Field("Title").Offset, title);
      }
      // Code is a SmallStr of size 9, filled through ValueFromText. "", "09", "A" and "a" bring in
      // empty values, a leading zero and case variants.
      ValueFromText(data + Field("Code").Offset, pick(codes), Field("Code"));
      // Every 97th record loses 600, giving N values from -600 to -100 among the 0 to 500 of the
      // rest.
      StoreSlot<int32_t>(data + Field("Kol").Offset, static_cast<int32_t>(random() % 501) - (i % 97 == 0 ? 600 : 0));
      StoreSlot<int32_t>(data + Field("DReg").Offset, 730000 + static_cast<int32_t>(random() % 40));
      // The prices mix signs, zeros of both signs, extremes and infinity.
      StoreSlot<double>(data + Field("Price").Offset, prices[random() % std::size(prices)]);
      StoreSlot<int64_t>(data + Field("Big").Offset, static_cast<int64_t>(random() % 5 - 2) << 40);
      StoreSlot<int16_t>(data + Field("Flag").Offset, static_cast<int16_t>(random() % 2 ? -1 : 0));
      StoreSlot<int16_t>(data + Field("Small").Offset, static_cast<int16_t>(random() % 7) - 3);
      switch (random() % 4) {
        case 0: break;
        // This leaves a block whose length is 0: an empty Memo that is not nil.
        case 1: SetSlotBlob(data + Field("Note").Offset, "x", 1); SetSlotBlobLength(data + Field("Note").Offset, 0); break;
        // The embedded zero byte makes this memo compare as "ab".
        case 2: SetSlotBlob(data + Field("Note").Offset, "ab\0c", 4); break;
        default: SetSlotBlob(data + Field("Note").Offset, title.data(), static_cast<int32_t>(title.size())); break;
      }
      // Stamp holds whole days, 0, 1 or 2 in milliseconds, so many records tie.
      StoreSlot<double>(data + Field("Stamp").Offset, 86400000.0 * (random() % 3));
      ASSERT_TRUE(store_.StoreRecord(data, nullptr, message)) << message;
    }
    FreeRecordData(store_.Fields(), data);
  }

  // FindField's result is dereferenced, so only existing names may be passed.
  TKerbaField& Field(const char* name) { return *store_.FindField(name); }

  void ExpectTheReferenceOrder(const std::vector<TKerbaRecord*>& list) {
    // "Pic;Kol" resolves to Kol alone, since Pic is Graphic. Each index runs with Code's alignment
    // at 0 and 1, in both case modes and both directions: 120 sorts per call.
    const char* const indexes[] = {"Title", "Code", "Kol", "DReg", "Price", "Big", "Flag", "Small", "Note", "Stamp",
                                   "Pic;Kol", "Kol;Title", "Flag;Title;Price", "Title;DReg", "Code;Small;Big"};
    for (const char* index : indexes) {
      for (uint8_t alignment : {0, 1}) {
        // Alignment changes how Code's SmallStr compares. It stays at 1 after the loops end.
        Field("Code").Alignment = alignment;
        for (bool caseInsensitive : {false, true}) {
          for (bool descending : {false, true}) {
            KeyFieldList keys;
            ResolveFieldList(store_, index, keys);
            // OrderByKeys sorts a copy in place; the reference is built from the untouched list.
            std::vector<TKerbaRecord*> actual = list;
            OrderByKeys(actual, keys, caseInsensitive, descending);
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

TEST_F(OrderByKeysTest, CatalogueRecordsTakeThePlainOrderWithEqualKeysInListOrder) {
  ExpectTheReferenceOrder(store_.Records());
  // The same records in another list order: ties follow the list, not the store.
  std::vector<TKerbaRecord*> shuffled = store_.Records();
  // A different list order gives different ties: equal-key groups must come out in this new order.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
  ExpectTheReferenceOrder(shuffled);
}

TEST_F(OrderByKeysTest, RecordsWithoutValuesGoLastAndANanFallsBackToThePlainOrder) {
  std::vector<TKerbaRecord> entries;
  // The vector is filled completely before any pointer to its elements is taken, since later
  // growth would move them.
  for (const TKerbaRecord* record : store_.Records()) entries.push_back(*record);
  // Every 11th entry is deleted, and every 13th from index 5 is discarded with no data. An index
  // that falls in both groups ends up discarded.
  for (size_t i = 0; i < entries.size(); i += 11) entries[i].State = rsDeleted;
  for (size_t i = 5; i < entries.size(); i += 13) {
    entries[i].State = rsDiscarded;
    entries[i].Data = nullptr;
  }
  std::vector<TKerbaRecord*> list;
  for (TKerbaRecord& entry : entries) list.push_back(&entry);
  ExpectTheReferenceOrder(list);

  // A NaN equals every number: no byte order holds it, the plain sort does.
  StoreSlot<double>(store_.RecordAt(7)->Data + Field("Price").Offset, std::nan(""));
  KeyFieldList keys;
  ResolveFieldList(store_, "Price;Title", keys);
  std::vector<TKerbaRecord*> actual = store_.Records();
  // Record 7 now holds NaN in Price.
  OrderByKeys(actual, keys, false, false);
  EXPECT_TRUE(actual == ReferenceOrder(store_.Records(), keys, false, false));
}

TEST_F(OrderByKeysTest, PrefixesForTheSearchesComeOnlyWithTheirOwnOrder) {
  KeyFieldList keys;
  ResolveFieldList(store_, "Title;Kol", keys);
  std::vector<uint64_t> prefixes;
  for (bool caseInsensitive : {false, true}) {
    for (bool descending : {false, true}) {
      std::vector<TKerbaRecord*> actual = store_.Records();
      OrderByKeys(actual, keys, caseInsensitive, descending, &prefixes);
      // Prefixes come only for the case-sensitive ascending order. That combination runs first and
      // fills the vector, and the later ones must leave it empty, so OrderByKeys has to clear what
      // an earlier call filled.
      if (caseInsensitive || descending) {
        EXPECT_TRUE(prefixes.empty());
        continue;
      }
      ASSERT_EQ(prefixes.size(), actual.size());
      // Prefix i belongs to the record now at i, and is computed from the first key, Title, alone.
      for (size_t i = 0; i < actual.size(); ++i) ASSERT_EQ(prefixes[i], KeyPrefix(actual[i]->Data, *keys[0])) << i;
    }
  }
}

TEST(OrderByKeys, RandomTextsSharingLongStartsTakeThePlainOrder) {
  // Texts of any byte but zero, sharing starts of 0 to 40 bytes, so that
  // groups of equal first bytes stay large past several eight-byte steps.
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, MakeImage(0, 2, Descriptions({"XXX.Name s200", "XXX.N i"}))));
  std::mt19937 random(11);
  std::vector<std::string> starts;
  for (int i = 0; i < 6; ++i) {
    // Starts of 0 to 40 bytes, each byte from 1 to 255, so no zero ends a text early.
    std::string start(random() % 41, ' ');
    for (char& c : start) c = static_cast<char>(1 + random() % 255);
    starts.push_back(start);
  }
  uint8_t* data = AllocateRecordData(store.RecordSize());
  std::string message;
  for (int i = 0; i < 3000; ++i) {
    std::string text = starts[random() % starts.size()];
    // Up to 3 bytes of 0xB8 or 0xB9 are added after the start.
    text.resize(text.size() + random() % 4, static_cast<char>(0xB8 + random() % 2));  // ё or ·
    // Then 0 to 2 random nonzero bytes follow, so texts from the same start differ only near their
    // ends.
    for (int k = static_cast<int>(random() % 3); k > 0; --k) text += static_cast<char>(1 + random() % 255);
    SetSlotText(data + store.FieldAt(0)->Offset, text);
    StoreSlot<int32_t>(data + store.FieldAt(1)->Offset, static_cast<int32_t>(random()));
    ASSERT_TRUE(store.StoreRecord(data, nullptr, message)) << message;
    // Releases this record's text block before the buffer is filled again.
    FreeOwnedValues(store.Fields(), data);
  }
  FreeRecordData(store.Fields(), data);
  for (const char* index : {"Name", "Name;N", "N"}) {
    KeyFieldList keys;
    ResolveFieldList(store, index, keys);
    for (bool caseInsensitive : {false, true}) {
      for (bool descending : {false, true}) {
        std::vector<TKerbaRecord*> actual = store.Records();
        OrderByKeys(actual, keys, caseInsensitive, descending);
        EXPECT_TRUE(actual == ReferenceOrder(store.Records(), keys, caseInsensitive, descending))
            << index << " case-insensitive " << caseInsensitive << " descending " << descending;
      }
    }
  }
}

TEST(OrderByKeys, CollationRanksOrderAsTheCaseInsensitiveComparison) {
  // All 255 × 255 pairs of nonzero bytes. The ranks must order each pair as CompareTextIgnoreCase
  // orders the one-byte texts, which must therefore return only -1, 0 or 1.
  for (int a = 1; a < 256; ++a) {
    for (int b = 1; b < 256; ++b) {
      const char x = static_cast<char>(a);
      const char y = static_cast<char>(b);
      const int expected = CompareTextIgnoreCase(&x, 1, &y, 1);
      const uint8_t* ranks = CollationRanks();
      const int got = (ranks[a] > ranks[b]) - (ranks[a] < ranks[b]);
      ASSERT_EQ(got, expected) << a << " " << b;
    }
    // No nonzero byte may have rank 0.
    ASSERT_GE(CollationRanks()[a], 1) << a;
  }
}

}  // namespace
}  // namespace kerba
