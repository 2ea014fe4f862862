// The record store: change states, undo and accept, AutoInc, duplicate keys,
// identity of entries and clearing.
#include <gtest/gtest.h>

#include <cstring>

#include "storage/StorageMessages.h"
#include "storage/TestImages.h"

namespace kerba {
namespace {

using test::Descriptions;
using test::MakeImage;
using test::ReadOk;
using test::TBuffer;
using test::TBytes;

// A table of Id (AutoInc), Name (String), N (Integer), Pic (BLOB) with three records.
class RecordStore : public ::testing::Test {
 protected:
  void SetUp() override {
    TBytes body;
    for (int i = 1; i <= 3; ++i) {
      const std::string name = "name" + std::to_string(i);
      body.Byte(4).Byte(4).Byte(4).Byte(0).I32(i).I32(static_cast<int32_t>(name.size())).Text(name).I32(i * 10);
    }
    // The three records hold Id 1 to 3, Name "name1" to "name3" and N 10 to 30, with Pic empty.
    ASSERT_TRUE(ReadOk(store_, MakeImage(3, 4, Descriptions({"X.Id a", "X.Name s20", "X.N i", "X.Pic o"}), body)));
    // The callback gets each discarded entry's UserData by address and logs it. Tests compare
    // discarded_ with the markers they set.
    store_.OnDiscardRecordData = [this](void** userData) {
      discarded_.push_back(*userData);
    };
  }

  TKerbaField* F(const char* name) { return store_.FindField(name); }
  int32_t N(const TKerbaRecord* r) { return LoadSlot<int32_t>(r->Data + F("N")->Offset); }
  std::string_view Name(const TKerbaRecord* r) { return SlotText(r->Data + F("Name")->Offset); }
  // Stores name and n into entry (nil: a new one).
  TKerbaRecord* Store(TKerbaRecord* entry, const std::string& name, int32_t n, int32_t id = 0) {
    TBuffer buffer(store_);
    SetSlotText(buffer.Slot(F("Name")), name);
    StoreSlot<int32_t>(buffer.Slot(F("N")), n);
    StoreSlot<int32_t>(buffer.Slot(F("Id")), id);
    SetSlotBlob(buffer.Slot(F("Pic")), "img", 3);
    std::string message;
    // For a nullptr entry a new record is appended; otherwise the given one is changed. Any
    // message fails the test.
    TKerbaRecord* stored = store_.StoreRecordEntry(buffer.Data(), entry, message);
    EXPECT_EQ(message, "");
    return stored;
  }

  std::vector<void*> discarded_;  // outlives the store, which reports to it when destroyed
  // Members are destroyed in reverse order, so store_ goes first, while discarded_ still exists
  // for its callbacks.
  TKerbaCursor store_;
};

TEST_F(RecordStore, NewRecordsGetTheNextAutoIncAndChangedOnesKeepTheirs) {
  // LastAutoInc comes from the Ids read, the largest being 3.
  EXPECT_EQ(store_.LastAutoInc(), 3);
  store_.SetLastAutoInc(7);
  // The Id of 100 given for a new record is ignored: the record gets LastAutoInc + 1 = 8.
  TKerbaRecord* added = Store(nullptr, "new", 1, 100);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->State, rsInserted);
  EXPECT_EQ(store_.RecordAt(3), added);  // appended
  // Id is the first field, at offset 0 of Data.
  EXPECT_EQ(LoadSlot<int32_t>(added->Data), 8);
  EXPECT_EQ(store_.LastAutoInc(), 8);
  // Each (4 + 3) is a length followed by the three bytes of "new" or of "img".
  EXPECT_EQ(added->StoredSize, 4u + 4 + (4 + 3) + 4 + (4 + 3));

  TKerbaRecord* first = store_.RecordAt(0);
  Store(first, "changed", 5, 100);
  EXPECT_EQ(first->State, rsModified);
  // A changed record keeps the Id given in the buffer, 100, and the counter stays at 8.
  EXPECT_EQ(LoadSlot<int32_t>(first->Data), 100);
  EXPECT_EQ(store_.LastAutoInc(), 8);
  Store(added, "again", 2, 55);
  // Storing into a record that is still inserted keeps it inserted, not modified.
  EXPECT_EQ(added->State, rsInserted);
}

// A caller that fills a new entry itself (kerbatool create): the entry is
// numbered and new, its texts and BLOBs become the store's own blocks, a
// second value replaces the first, and the record writes and reads back.
TEST_F(RecordStore, AnEntryFilledInPlaceWritesLikeAStoredOne) {
  std::string message;
  TKerbaRecord* added = store_.NewRecordEntry(message);
  ASSERT_NE(added, nullptr) << message;
  EXPECT_EQ(added->State, rsInserted);
  EXPECT_EQ(store_.RecordAt(3), added);
  // The entry is numbered from the counter: 3 + 1 = 4.
  EXPECT_EQ(LoadSlot<int32_t>(added->Data), 4);
  const size_t before = store_.BytesInUse();
  store_.SetSlotValue(added->Data + F("Name")->Offset, *F("Name"), "first text");
  store_.SetSlotValue(added->Data + F("Name")->Offset, *F("Name"), "second");
  // A string_view with length 3 keeps the zero byte at which a C string would end.
  store_.SetSlotValue(added->Data + F("Pic")->Offset, *F("Pic"), std::string_view("\xFF\0x", 3));
  StoreSlot<int32_t>(added->Data + F("N")->Offset, 42);
  // Called after every slot is filled, so StoredSize reflects the final values. It is then
  // compared with that of a record stored the ordinary way.
  store_.ComputeStoredSize(added);
  EXPECT_GT(store_.BytesInUse(), before);  // blocks of the store, not of the heap
  EXPECT_EQ(Name(added), "second");
  EXPECT_EQ(added->StoredSize, Store(nullptr, "second", 42)->StoredSize);

  std::vector<uint8_t> image;
  store_.WriteTable(image);
  TKerbaCursor again;
  ASSERT_TRUE(ReadOk(again, image));
  const TKerbaRecord* read = again.RecordAt(3);
  EXPECT_EQ(SlotText(read->Data + F("Name")->Offset), "second");
  EXPECT_EQ(LoadSlot<int32_t>(read->Data + F("N")->Offset), 42);
  const uint8_t* pic = read->Data + F("Pic")->Offset;
  ASSERT_EQ(SlotBlobLength(pic), 3);
  EXPECT_EQ(std::memcmp(SlotPointer(pic), "\xFF\0x", 3), 0);
  // An empty value leaves the slot empty.
  store_.SetSlotValue(added->Data + F("Pic")->Offset, *F("Pic"), "");
  EXPECT_EQ(SlotPointer(added->Data + F("Pic")->Offset), nullptr);
  EXPECT_EQ(SlotBlobLength(added->Data + F("Pic")->Offset), 0);
}

TEST(RecordStoreAutoInc, RefusesANewRecordBeyondTheLargestValueAlsoAfterAReopen) {
  TBytes body;
  // One record with Id 2147483646, one below the int32 maximum.
  body.Byte(4).I32(2147483646);
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, MakeImage(1, 1, Descriptions({"X.Id a"}), body)));
  TBuffer buffer(store);
  std::string message;
  ASSERT_TRUE(store.StoreRecord(buffer.Data(), nullptr, message)) << message;
  // The first new record takes 2147483647.
  EXPECT_EQ(LoadSlot<int32_t>(store.RecordAt(1)->Data), 2147483647);
  // The first pass runs on the store as read; the second runs after writing, clearing and reading
  // back. The limit must therefore hold when LastAutoInc comes from the image.
  for (int reopen = 0; reopen < 2; ++reopen) {
    SCOPED_TRACE(reopen);
    EXPECT_FALSE(store.StoreRecord(buffer.Data(), nullptr, message));
    EXPECT_EQ(message, "AutoInc field 'Id' has reached its largest value 2147483647");
    EXPECT_EQ(store.NewRecordEntry(message), nullptr);
    EXPECT_EQ(message, "AutoInc field 'Id' has reached its largest value 2147483647");
    EXPECT_EQ(store.RecordCount(), 2);
    EXPECT_EQ(store.LastAutoInc(), 2147483647);
    // Changing a record that is there still works.
    EXPECT_TRUE(store.StoreRecord(buffer.Data(), store.RecordAt(0), message)) << message;
    std::vector<uint8_t> image;
    store.WriteTable(image);
    store.Clear();
    ASSERT_TRUE(ReadOk(store, image));
  }
}

TEST_F(RecordStore, StoreAndDeleteRefuseForeignAndDeletedEntries) {
  TBuffer buffer(store_);
  std::string message;
  TKerbaRecord foreign;
  TKerbaRecord* inside = store_.RecordAt(0);
  // This points 8 bytes into a real entry, so the lookup must match entry addresses exactly.
  TKerbaRecord* misaligned = reinterpret_cast<TKerbaRecord*>(reinterpret_cast<uint8_t*>(inside) + 8);
  for (TKerbaRecord* entry : {&foreign, misaligned}) {
    EXPECT_FALSE(store_.StoreRecord(buffer.Data(), entry, message));
    EXPECT_EQ(message, SRecordIsNotFound);
    EXPECT_FALSE(store_.DeleteRecord(entry, message));
    EXPECT_EQ(message, SRecordIsNotFound);
    EXPECT_FALSE(store_.BeginChange(entry));
  }
  EXPECT_FALSE(store_.DeleteRecord(nullptr, message));
  EXPECT_EQ(message, SRecordIsNotFound);

  TKerbaCursor other;
  ASSERT_TRUE(ReadOk(other, MakeImage(1, 1, Descriptions({"X.A i"}), TBytes().Byte(4).I32(1))));
  // An entry that belongs to another store is not found either.
  EXPECT_FALSE(store_.DeleteRecord(other.RecordAt(0), message));
  EXPECT_EQ(message, SRecordIsNotFound);

  // Once the record is deleted, the refusals report SRecordHasBeenDeleted instead.
  ASSERT_TRUE(store_.DeleteRecord(inside, message));
  EXPECT_EQ(inside->State, rsDeleted);
  EXPECT_FALSE(store_.StoreRecord(buffer.Data(), inside, message));
  EXPECT_EQ(message, SRecordHasBeenDeleted);
  EXPECT_FALSE(store_.DeleteRecord(inside, message));
  EXPECT_EQ(message, SRecordHasBeenDeleted);
  EXPECT_FALSE(store_.BeginChange(inside));
  EXPECT_EQ(Name(inside), "name1");  // kept so that the deletion can be undone
}

TEST_F(RecordStore, DeletingANewRecordDiscardsItAtOnce) {
  TKerbaRecord* added = Store(nullptr, "temp", 9);
  int marker = 0;
  added->UserData = &marker;
  std::string message;
  // An inserted record has no earlier values to keep. Deleting it discards it at once: Data is
  // freed, and UserData is passed to the callback and then cleared.
  ASSERT_TRUE(store_.DeleteRecord(added, message));
  EXPECT_EQ(added->State, rsDiscarded);
  EXPECT_EQ(added->Data, nullptr);
  EXPECT_EQ(added->UserData, nullptr);
  EXPECT_EQ(discarded_, std::vector<void*>{&marker});
  // The three records read plus the tombstone.
  EXPECT_EQ(store_.RecordCount(), 4);  // a tombstone stays
  store_.RevertAll();
  EXPECT_EQ(added->State, rsDiscarded);
  store_.RevertRecord(added);  // a tombstone has nothing to bring back
  EXPECT_EQ(added->State, rsDiscarded);
}

TEST_F(RecordStore, RevertAllUndoesEverySortOfChange) {
  std::string message;
  TKerbaRecord* a = store_.RecordAt(0);
  TKerbaRecord* b = store_.RecordAt(1);
  // BeginChange saves a copy of a's values, which RevertAll restores.
  ASSERT_TRUE(store_.BeginChange(a));
  Store(a, "changed", 77);
  ASSERT_TRUE(store_.DeleteRecord(b, message));
  TKerbaRecord* added = Store(nullptr, "new", 1);
  store_.RevertAll();
  EXPECT_EQ(a->State, rsUnchanged);
  EXPECT_EQ(Name(a), "name1");
  EXPECT_EQ(N(a), 10);
  EXPECT_EQ(a->SavedData, nullptr);
  EXPECT_EQ(b->State, rsUnchanged);
  EXPECT_EQ(Name(b), "name2");
  EXPECT_EQ(added->State, rsDiscarded);
  // 21 bytes, with 4 + 5 for "name1". The empty Pic adds nothing, against 4 + 3 for "img".
  EXPECT_EQ(a->StoredSize, 4u + 4 + 4 + 5 + 4);
}

TEST_F(RecordStore, RevertBringsBackTheValuesOfTheLastCommit) {
  TKerbaRecord* a = store_.RecordAt(0);
  ASSERT_TRUE(store_.BeginChange(a));
  Store(a, "first", 1);
  ASSERT_TRUE(store_.BeginChange(a));  // keeps the copy of the commit
  Store(a, "second", 2);
  // The revert goes back to the values as read, not to "first".
  store_.RevertRecord(a);
  EXPECT_EQ(Name(a), "name1");
  EXPECT_EQ(N(a), 10);
  EXPECT_EQ(a->State, rsUnchanged);
}

TEST_F(RecordStore, RevertingAnEditOfANewRecordKeepsItNew) {
  TKerbaRecord* added = Store(nullptr, "new", 1);
  ASSERT_TRUE(store_.BeginChange(added));
  Store(added, "edited", 2);
  // The edit is undone to "new", and the record stays inserted.
  store_.RevertRecord(added);
  EXPECT_EQ(Name(added), "new");
  EXPECT_EQ(added->State, rsInserted);
  store_.RevertAll();  // so undoing everything still removes it
  EXPECT_EQ(added->State, rsDiscarded);
}

TEST_F(RecordStore, CommitAllAcceptsAndDiscardsDeletedRecords) {
  std::string message;
  TKerbaRecord* a = store_.RecordAt(0);
  ASSERT_TRUE(store_.BeginChange(a));
  Store(a, "changed", 7);
  ASSERT_TRUE(store_.DeleteRecord(store_.RecordAt(1), message));
  TKerbaRecord* added = Store(nullptr, "new", 1);
  store_.CommitAll();
  EXPECT_EQ(a->State, rsUnchanged);
  EXPECT_EQ(a->SavedData, nullptr);
  EXPECT_EQ(Name(a), "changed");
  // The deleted record becomes a discarded tombstone, and the callback runs once.
  EXPECT_EQ(store_.RecordAt(1)->State, rsDiscarded);
  EXPECT_EQ(added->State, rsUnchanged);
  // The count includes the tombstone, but the written image holds only the 3 live records.
  EXPECT_EQ(store_.RecordCount(), 4);
  EXPECT_EQ(discarded_.size(), 1u);

  std::vector<uint8_t> image;
  store_.WriteTable(image);
  TKerbaCursor back;
  ASSERT_TRUE(ReadOk(back, image));
  EXPECT_EQ(back.RecordCount(), 3);
}

TEST_F(RecordStore, DuplicateKeys) {
  TBuffer buffer(store_);
  SetSlotText(buffer.Slot(F("Name")), "name2");
  StoreSlot<int32_t>(buffer.Slot(F("N")), 999);
  // "name2" matches record 1.
  EXPECT_TRUE(store_.HasDuplicateKey(buffer.Data(), nullptr, "Name"));
  // Passing record 1 as the entry leaves it out of the check.
  EXPECT_FALSE(store_.HasDuplicateKey(buffer.Data(), store_.RecordAt(1), "Name"));
  // N = 999 matches no record.
  EXPECT_FALSE(store_.HasDuplicateKey(buffer.Data(), nullptr, "Name;N"));
  EXPECT_FALSE(store_.HasDuplicateKey(buffer.Data(), nullptr, ""));  // all fields
  SetSlotText(buffer.Slot(F("Name")), "NAME2");
  EXPECT_FALSE(store_.HasDuplicateKey(buffer.Data(), nullptr, "Name"));  // case-sensitive
  // Names that resolve to no field: any other live record is a duplicate.
  EXPECT_TRUE(store_.HasDuplicateKey(buffer.Data(), store_.RecordAt(0), "Nothing;Pic"));
  std::string message;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(store_.DeleteRecord(store_.RecordAt(i), message));
  // With every record deleted, none is live.
  EXPECT_FALSE(store_.HasDuplicateKey(buffer.Data(), nullptr, "Nothing"));
}

TEST_F(RecordStore, SortRecordsIsAscendingByTheNamedFields) {
  // The names are now zeta, name2 and Alpha.
  Store(store_.RecordAt(0), "zeta", 10);
  Store(store_.RecordAt(2), "Alpha", 30);
  store_.SortRecords("Name", false);
  EXPECT_EQ(Name(store_.RecordAt(0)), "Alpha");
  EXPECT_EQ(Name(store_.RecordAt(2)), "zeta");
  store_.SortRecords("Nothing", false);  // no key: the order stays
  EXPECT_EQ(Name(store_.RecordAt(0)), "Alpha");
}

TEST_F(RecordStore, ClearForgetsAPasswordOnlyWithACheckBlock) {
  store_.Password = "kept";
  int marker = 0;
  // Only record 2 has UserData. The callback still runs for records 0 and 1, with nullptr.
  store_.RecordAt(2)->UserData = &marker;
  // store_ has no check block, so Clear keeps Password while dropping the fields, the records and
  // the AutoInc state.
  store_.Clear();
  EXPECT_EQ(store_.Password, "kept");
  EXPECT_EQ(store_.FieldCount(), 0);
  EXPECT_EQ(store_.RecordCount(), 0);
  EXPECT_EQ(store_.LastAutoInc(), 0);
  EXPECT_EQ(store_.AutoIncName(), "");
  EXPECT_EQ(discarded_, (std::vector<void*>{&marker, nullptr, nullptr}));  // last first

  store_.Password = "secret";
  std::vector<uint8_t> image;
  TKerbaCursor protectedStore;
  ASSERT_TRUE(ReadOk(protectedStore, MakeImage(0, 1, Descriptions({"X.A i"}))));
  protectedStore.Password = "secret";
  // Writing with a password creates the check block, which makes Clear forget the password.
  protectedStore.WriteTable(image);
  ASSERT_TRUE(protectedStore.CheckBlock().has_value());
  protectedStore.Clear();
  EXPECT_EQ(protectedStore.Password, "");
}

TEST_F(RecordStore, ManyEntriesKeepTheirIdentity) {
  std::vector<TKerbaRecord*> added;
  for (int i = 0; i < 5000; ++i) added.push_back(Store(nullptr, "n", i));
  std::string message;
  // Every pointer returned by Store is still recognised after all 5000 appends.
  for (TKerbaRecord* r : added) EXPECT_TRUE(store_.Contains(r));
  // Deleting every even index discards those inserted records, leaving tombstones.
  for (size_t i = 0; i < added.size(); i += 2) ASSERT_TRUE(store_.DeleteRecord(added[i], message));
  // 3 read plus 5000 added, tombstones included.
  EXPECT_EQ(store_.RecordCount(), 5003);
  // A pointer from the last Store still reads its N after 2500 deletions.
  EXPECT_EQ(N(added[4999]), 4999);
}

}  // namespace
}  // namespace kerba
