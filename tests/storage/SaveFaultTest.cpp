// Saves on failing disks and saves that are killed: the file is always either
// the old one or the new one, whole, and the store keeps what it did not save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <set>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "storage/TestImages.h"

namespace kerba {
namespace {

// Saves the store to path; a store the format cannot carry would be a fault of
// the fixture, so it raises like a failed write.
void Save(TKerbaCursor& store, const std::string& path, TKerbaSaveOptions options) {
  std::string message;
  if (!store.WriteFile(path, options, false, "", message)) throw Exception(message);
}

using test::Descriptions;
using test::MakeImage;
using test::ReadOk;
using test::TBuffer;
using test::TBytes;

std::vector<uint8_t> FileBytes(const std::string& path) { return ReadWholeFile(path); }

// A table of N (Integer) and Pic (BLOB), records 1..count, each picture size bytes.
std::vector<uint8_t> NumberedTable(int count, size_t size, int version) {
  TBytes body;
  const std::vector<uint8_t> picture(size, static_cast<uint8_t>(version));
  for (int i = 1; i <= count; ++i) {
    body.Byte(4).Byte(4).I32(i * 1000 + version).I32(static_cast<int32_t>(size)).Raw(picture.data(), size);
  }
  return MakeImage(count, 2, Descriptions({"X.N i", "X.Pic o"}), body);
}

class SaveFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kerba-faults-XXXXXX";
    root_ = mkdtemp(pattern);
    path_ = root_ + "/t.d";
  }
  void TearDown() override {
    FailFileCall(0, 0);
    std::filesystem::remove_all(root_);
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root_)) names.insert(e.path().filename());
    return names;
  }
  // The store read from old (or an empty table when there is none), with one
  // record added and not saved.
  void Prepare(TKerbaCursor& store, const std::vector<uint8_t>& old, bool protect) {
    ASSERT_TRUE(ReadOk(store, old.empty() ? NumberedTable(0, 0, 0) : old));
    store.Password = protect ? "secret" : "";
    TBuffer buffer(store);
    StoreSlot<int32_t>(buffer.Slot(store.FindField("N")), 777);
    SetSlotBlob(buffer.Slot(store.FindField("Pic")), "pic", 3);
    std::string message;
    ASSERT_TRUE(store.StoreRecord(buffer.Data(), nullptr, message));
  }
  std::string root_;
  std::string path_;
};

TEST_F(SaveFaults, EveryFailingCallOfASaveLeavesTheOldFileAndTheChanges) {
  const std::vector<uint8_t> old = NumberedTable(40, 3000, 1);
  struct TCase {
    bool oldFile;
    TKerbaSaveOptions options;
    bool protect;
  };
  for (const TCase c : {TCase{true, 0, false}, TCase{true, savAutoBackup, false}, TCase{true, 0, true},
                        TCase{false, 0, false}, TCase{false, savAutoBackup, false}}) {
    SCOPED_TRACE(testing::Message() << "old file " << c.oldFile << ", options " << int(c.options)
                                    << ", protected " << c.protect);
    std::filesystem::remove_all(root_);
    std::filesystem::create_directory(root_);
    auto reset = [&] {
      std::filesystem::remove(path_);
      std::filesystem::remove(BackupFileName(path_));
      if (c.oldFile) WriteWholeFile(path_, old.data(), old.size());
    };
    // How many calls a save makes, counted on a save that succeeds.
    int calls = 0;
    {
      reset();
      TKerbaCursor store;
      Prepare(store, c.oldFile ? old : std::vector<uint8_t>(), c.protect);
      FailFileCall(0, 0);
      Save(store, path_, c.options);
      calls = FileCallCount();
    }
    ASSERT_GT(calls, 3);
    for (int n = 1; n <= calls; ++n) {
      SCOPED_TRACE(testing::Message() << "failing call " << n << " of " << calls);
      reset();
      const std::set<std::string> before = Names();
      TKerbaCursor store;
      Prepare(store, c.oldFile ? old : std::vector<uint8_t>(), c.protect);
      FailFileCall(n, n % 2 == 0 ? ENOSPC : EIO);
      bool failed = false;
      try {
        Save(store, path_, c.options);
      } catch (const EInOutError& e) {
        failed = true;
        const std::string text = e.Message;
        EXPECT_TRUE(text.rfind("Cannot write file \"", 0) == 0 || text.rfind("Cannot create file \"", 0) == 0)
            << text;
      }
      FailFileCall(0, 0);
      if (!failed) {
        // Only the backup may fail without failing the save: a lost backup
        // is not worth a lost save.
        EXPECT_TRUE(c.options & savAutoBackup);
      } else if (n < calls) {
        if (c.oldFile) {
          EXPECT_EQ(FileBytes(path_), old);
        } else {
          EXPECT_FALSE(std::filesystem::exists(path_));
        }
        // No temporary file left; the backup, made before the failure, may be.
        std::set<std::string> after = Names();
        after.erase(BackupFileName("t.d"));
        EXPECT_EQ(after, before);
      } else {
        // The last call syncs the folder after the new file took the old
        // one's place: the file is new, whole.
        TKerbaCursor check;
        check.Password = c.protect ? "secret" : "";
        EXPECT_TRUE(ReadOk(check, FileBytes(path_)));
      }
      // The store still holds the unsaved record, and saving again works.
      EXPECT_EQ(store.RecordAt(store.RecordCount() - 1)->State, rsInserted);
      Save(store, path_, c.options);
      TKerbaCursor back;
      back.Password = c.protect ? "secret" : "";
      ASSERT_TRUE(ReadOk(back, FileBytes(path_)));
      EXPECT_EQ(back.RecordCount(), (c.oldFile ? 40 : 0) + 1);
    }
  }
}

TEST_F(SaveFaults, ACopyOverAFileFailsWhole) {
  const std::string from = root_ + "/from.txt";
  const std::string to = root_ + "/to.txt";
  WriteWholeFile(from, "new list", 8);
  WriteWholeFile(to, "old", 3);
  FailFileCall(0, 0);
  CopyFileOver(from, to);
  const int calls = FileCallCount();
  for (int n = 1; n <= calls; ++n) {
    WriteWholeFile(to, "old", 3);
    FailFileCall(n, EIO);
    try {
      CopyFileOver(from, to);
    } catch (const EInOutError&) {
    }
    FailFileCall(0, 0);
    const std::vector<uint8_t> now = FileBytes(to);
    const std::string text(now.begin(), now.end());
    EXPECT_TRUE(text == "old" || (n == calls && text == "new list")) << n << ": " << text;
    EXPECT_EQ(Names(), (std::set<std::string>{"from.txt", "to.txt"}));
  }
}

// A child saves versions 1, 2, 3, ... of a large table in a loop and is killed
// at a random moment; the file read afterwards is always one whole version.
TEST_F(SaveFaults, ASaveKilledAtAnyMomentLeavesAWholeVersion) {
  constexpr int kRecords = 200;
  constexpr size_t kPicture = 8000;
  const std::vector<uint8_t> first = NumberedTable(kRecords, kPicture, 0);
  WriteWholeFile(path_, first.data(), first.size());
  std::mt19937 random(3);
  for (int round = 0; round < 12; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int version = 1;; version = version % 250 + 1) {
        TKerbaCursor store;
        std::string message;
        const std::vector<uint8_t> image = NumberedTable(kRecords, kPicture, version);
        if (!store.ReadTable(image, message)) _exit(2);
        Save(store, path_, 0);
      }
    }
    usleep(static_cast<useconds_t>(20000 + random() % 150000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    TKerbaCursor store;
    ASSERT_TRUE(ReadOk(store, FileBytes(path_))) << "round " << round;
    ASSERT_EQ(store.RecordCount(), kRecords);
    const int version = LoadSlot<int32_t>(store.RecordAt(0)->Data) % 1000;
    for (int i = 0; i < kRecords; ++i) {
      const uint8_t* data = store.RecordAt(i)->Data;
      EXPECT_EQ(LoadSlot<int32_t>(data), (i + 1) * 1000 + version);
      const uint8_t* slot = data + store.FindField("Pic")->Offset;
      ASSERT_EQ(SlotBlobLength(slot), static_cast<int32_t>(kPicture));
      EXPECT_EQ(SlotPointer(slot)[kPicture - 1], static_cast<uint8_t>(version));
    }
    // A temporary file of the killed save may stay; it is never the table.
    for (const auto& e : std::filesystem::directory_iterator(root_)) {
      if (e.path() != path_) std::filesystem::remove(e.path());
    }
  }
}

}  // namespace
}  // namespace kerba
