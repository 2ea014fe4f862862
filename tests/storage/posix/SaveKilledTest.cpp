// A save killed at any moment (POSIX: the saving child is forked and killed
// with SIGKILL) leaves the old file or the new one, whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "platform/Files.h"
#include "storage/SaveFixture.h"
#include "storage/TestImages.h"

namespace kerba {
namespace {

using test::FileBytes;
using test::NumberedTable;
using test::ReadOk;
using test::Save;

class SaveKilled : public test::SaveFixture {};

// A child saves versions 1, 2, 3, ... of a large table in a loop and is killed
// at a random moment; the file read afterwards is always one whole version.
TEST_F(SaveKilled, ASaveKilledAtAnyMomentLeavesAWholeVersion) {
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
