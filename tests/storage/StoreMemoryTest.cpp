// Where the store keeps its values: the arena's reuse, BLOB values that point
// into the image they were read from until they change, and the bound on the
// memory one read may take.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "platform/Files.h"
#include "storage/StorageMessages.h"
#include "storage/TestImages.h"
#include "storage/ValueArena.h"
#include "support/ScratchFolder.h"

namespace kerba {
namespace {

using test::Descriptions;
using test::MakeImage;
using test::ReadOk;
using test::TBuffer;
using test::TBytes;

TEST(ValueArena, ReusesWhatIsReleasedAndReturnsLargeBlocks) {
  TKerbaValueArena arena;
  std::mt19937 random(7);
  std::vector<std::pair<uint8_t*, size_t>> live;
  for (int i = 0; i < 20000; ++i) {
    const size_t size = 1 + random() % 5000;
    uint8_t* block = arena.Allocate(size);
    std::memset(block, 0xAB, size);  // the whole block is the caller's
    live.emplace_back(block, size);
    if (live.size() > 50) {
      const size_t at = random() % live.size();
      arena.Release(live[at].first, live[at].second);
      live.erase(live.begin() + static_cast<ptrdiff_t>(at));
    }
  }
  // About fifty live blocks of at most 5 KB: what was taken stays near that,
  // not near the 50 MB handed out over the loop.
  EXPECT_LT(arena.BytesTaken(), size_t{4} << 20);
  EXPECT_TRUE(arena.Owns(live.front().first));
  int outside = 0;
  EXPECT_FALSE(arena.Owns(&outside));

  const size_t before = arena.BytesTaken();
  uint8_t* large = arena.Allocate(size_t{3} << 20);
  EXPECT_GE(arena.BytesTaken(), before + (size_t{3} << 20));
  arena.Release(large, size_t{3} << 20);
  EXPECT_EQ(arena.BytesTaken(), before);
}

// A table of N (Integer), Name (String) and Pic (BLOB).
std::vector<uint8_t> PictureTable(int records, size_t pictureSize) {
  TBytes body;
  std::vector<uint8_t> picture(pictureSize);
  for (int i = 0; i < records; ++i) {
    for (size_t k = 0; k < pictureSize; ++k) picture[k] = static_cast<uint8_t>(i * 7 + k);
    const std::string name = "name" + std::to_string(i);
    body.Byte(4).Byte(4).Byte(4).I32(i + 1).I32(static_cast<int32_t>(name.size())).Text(name);
    body.I32(static_cast<int32_t>(pictureSize)).Raw(picture.data(), picture.size());
  }
  return MakeImage(records, 3, Descriptions({"X.N i", "X.Name s20", "X.Pic o"}), body);
}

std::vector<uint8_t> Picture(const TKerbaCursor& store, int record) {
  const uint8_t* slot = store.RecordAt(record)->Data + store.FindField("Pic")->Offset;
  const uint8_t* bytes = SlotPointer(slot);
  return std::vector<uint8_t>(bytes, bytes + SlotBlobLength(slot));
}

TEST(StoreMemory, LongEditingSessionsDoNotGrowWithoutBound) {
  TKerbaCursor store;
  ASSERT_TRUE(ReadOk(store, PictureTable(20, 100)));
  std::mt19937 random(11);
  std::string message;
  for (int round = 0; round < 4000; ++round) {
    TBuffer buffer(store);
    const std::vector<uint8_t> picture(1 + random() % 3000, static_cast<uint8_t>(round));
    SetSlotText(buffer.Slot(store.FindField("Name")), std::string(1 + random() % 200, 'x'));
    SetSlotBlob(buffer.Slot(store.FindField("Pic")), picture.data(), static_cast<int32_t>(picture.size()));
    TKerbaRecord* entry = store.RecordAt(static_cast<int>(random() % 20));
    ASSERT_TRUE(store.BeginChange(entry));
    ASSERT_TRUE(store.StoreRecord(buffer.Data(), entry, message)) << message;
    // Inserted and then undone, or accepted and deleted: every path frees.
    TKerbaRecord* added = store.StoreRecordEntry(buffer.Data(), nullptr, message);
    ASSERT_NE(added, nullptr);
    if (round % 3 == 0) {
      store.RevertAll();
    } else {
      store.CommitAll();
      ASSERT_TRUE(store.DeleteRecord(added, message));
      store.CommitAll();
    }
    ASSERT_TRUE(store.DeleteRecord(store.RecordAt(static_cast<int>(random() % 20)), message));
    store.RevertAll();
  }
  // Some 12 MB of values were stored over the loop; what the store holds at
  // any time is twenty records of at most 3 KB, and their saved copies. (The
  // tombstones of the inserted records stay in the list; their values do not.)
  EXPECT_LT(store.BytesTaken(), size_t{2} << 20);
  EXPECT_LT(store.BytesInUse(), size_t{1} << 20);
}

class StoreImage : public ::testing::Test {
 protected:
  test::TScratchFolder folder_{"kerba-image"};
  std::string path_ = folder_.Path("t.d");
};

TEST_F(StoreImage, BlobValuesPointIntoTheImageUntilTheyChangeAndOutliveTheFile) {
  const std::vector<uint8_t> image = PictureTable(3, 4096);
  WriteFileAtomic(path_, image.data(), image.size());
  TKerbaCursor store;
  std::string message;
  TSharedImage file = ReadFileImage(path_, kMaxTableFileSize);
  const TImageBuffer* held = file.get();
  ASSERT_TRUE(store.ReadTable(std::move(file), message)) << message;
  ASSERT_TRUE(store.KeepsImage());
  const uint8_t* inImage = SlotPointer(store.RecordAt(1)->Data + store.FindField("Pic")->Offset);
  EXPECT_TRUE(held->Holds(inImage));
  const std::vector<uint8_t> original = Picture(store, 1);

  // A save replaces the file, another program removes it: the values stay.
  ASSERT_TRUE(store.WriteFile(path_, 0, false, "", message)) << message;
  std::filesystem::remove(path_);
  EXPECT_EQ(Picture(store, 1), original);

  // A saved copy shares the bytes; a new value gets a block of its own, and
  // undoing brings the shared bytes back.
  TKerbaRecord* entry = store.RecordAt(1);
  ASSERT_TRUE(store.BeginChange(entry));
  EXPECT_EQ(SlotPointer(entry->SavedData + store.FindField("Pic")->Offset), inImage);
  TBuffer buffer(store);
  SetSlotBlob(buffer.Slot(store.FindField("Pic")), "new", 3);
  ASSERT_TRUE(store.StoreRecord(buffer.Data(), entry, message));
  EXPECT_FALSE(held->Holds(SlotPointer(entry->Data + store.FindField("Pic")->Offset)));
  EXPECT_EQ(Picture(store, 1), std::vector<uint8_t>({'n', 'e', 'w'}));
  store.RevertRecord(entry);
  EXPECT_EQ(Picture(store, 1), original);

  // Written and read back, every value is as it was.
  std::vector<uint8_t> written;
  store.WriteTable(written);
  EXPECT_EQ(written, image);
}

TEST_F(StoreImage, AnImageOfSmallValuesIsNotKept) {
  TKerbaCursor store;
  std::string message;
  ASSERT_TRUE(store.ReadTable(CopyImage(PictureTable(50, 4).data(), PictureTable(50, 4).size()), message));
  EXPECT_FALSE(store.KeepsImage());
  EXPECT_EQ(Picture(store, 49).size(), 4u);
}

TEST(StoreMemoryBound, WideEmptyRecordsAreRefusedBeforeTheyFillMemory) {
  // One SmallStr field of width 201 and records that store nothing: each byte
  // of the file would cost more than two hundred bytes of memory.
  const int records = 600000;
  const std::vector<uint8_t> image =
      MakeImage(records, 1, Descriptions({std::string("X.Wide \xFF")}), std::vector<uint8_t>(records, 0));
  TKerbaCursor store;
  std::string message;
  EXPECT_FALSE(store.ReadTable(image, message));
  EXPECT_EQ(message, SBufferCorruption);
  EXPECT_EQ(store.RecordCount(), 0);
  EXPECT_EQ(store.BytesTaken(), 0u);

  // A table of the same shape and a sensible size reads.
  const std::vector<uint8_t> small =
      MakeImage(1000, 1, Descriptions({std::string("X.Wide \xFF")}), std::vector<uint8_t>(1000, 0));
  EXPECT_TRUE(ReadOk(store, small));
  EXPECT_EQ(store.RecordCount(), 1000);
}

}  // namespace
}  // namespace kerba
