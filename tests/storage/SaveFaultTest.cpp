// Saves on failing disks and saves that are killed: the file is always either
// the old one or the new one, whole, and the store keeps what it did not save.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/FsPath.h"
#include "storage/SaveFixture.h"
#include "storage/TestImages.h"

namespace kerba {
namespace {

using test::Descriptions;
using test::MakeImage;
using test::ReadOk;
using test::TBuffer;
using test::TBytes;
using test::FileBytes;
using test::NumberedTable;
using test::Save;

class SaveFaults : public test::SaveFixture {
 protected:
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(FsPath(root_))) names.insert(Utf8Path(e.path().filename()));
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
        // The last call: on POSIX the folder's sync after the new file took
        // the old one's place, on Windows the move itself (with write-through).
        // Either way the file is whole, the old one or the new one.
        const bool exists = std::filesystem::exists(FsPath(path_));
        const bool stillOld = c.oldFile ? exists && FileBytes(path_) == old : !exists;
        TKerbaCursor check;
        check.Password = c.protect ? "secret" : "";
        EXPECT_TRUE(stillOld || ReadOk(check, FileBytes(path_)));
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
  const std::string from = folder_->Path("from.txt");
  const std::string to = folder_->Path("to.txt");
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

}  // namespace
}  // namespace kerba
