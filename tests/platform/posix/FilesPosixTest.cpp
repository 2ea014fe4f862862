// What files are on POSIX systems only: links, modes, pipes and devices.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "support/ScratchFolder.h"

namespace kerba {
namespace {

class FilesPosixTest : public ::testing::Test {
 protected:
  test::TScratchFolder folder_{"kerba-files"};
  std::string root_ = folder_.Root();
};

TEST_F(FilesPosixTest, AtomicWriteKeepsLinksAndRefusesAReadOnlyFolder) {
  const std::string path = root_ + "/t.d";
  WriteFileAtomic(path, "second!", 7);
  // Through a link, the file it points to is replaced and the link stays a link.
  const std::string link = root_ + "/link.d";
  ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
  WriteFileAtomic(link, "linked", 6);
  const auto viaLink = ReadWholeFile(path);
  EXPECT_EQ(std::string(viaLink.begin(), viaLink.end()), "linked");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  std::filesystem::remove(link);
  WriteFileAtomic(path, "second!", 7);

  chmod(root_.c_str(), 0500);
  if (geteuid() != 0) {  // root writes anyway
    EXPECT_THROW(WriteFileAtomic(path, "third", 5), EInOutError);
    const auto kept = ReadWholeFile(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "second!");
  }
  chmod(root_.c_str(), 0700);
}

// No endless read of a device, no wait for a pipe's writer; the system's own
// reason for a missing file.
TEST_F(FilesPosixTest, PipesAndDevicesAreNoImages) {
  const std::string fifo = root_ + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct TCase {
    std::string path;
    std::string reason;
  };
  for (const TCase& c : {TCase{"/dev/zero", "Not a regular file"}, TCase{fifo, "Not a regular file"},
                         TCase{root_ + "/missing", "No such file"}}) {
    try {
      ReadFileImage(c.path, 0x7FFFFFFF);
      ADD_FAILURE() << c.path;
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Message.rfind("Cannot open file \"", 0), 0u) << e.Message;
      EXPECT_NE(e.Message.find(c.reason), std::string::npos) << e.Message;
    }
  }
  // A whole-file read of a device ends at its limit.
  EXPECT_THROW(ReadWholeFile("/dev/zero", 1 << 20), EInOutError);
}

}  // namespace
}  // namespace kerba
