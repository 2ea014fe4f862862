#include "platform/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Exceptions.h"
#include "platform/Guid.h"

namespace kerba {
namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kerba-files-XXXXXX";
    root_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::string root_;
};

TEST_F(FilesTest, ResolvePathIgnoresLetterCaseOnlyWhereNeeded) {
  ForceDirectories(root_ + "/Kavri/TABLE");
  WriteWholeFile(root_ + "/Kavri/TABLE/Delmo2Table.D", "x", 1);
  EXPECT_EQ(ResolvePath(root_ + "/kavri/Table/delmo2table.d"), root_ + "/Kavri/TABLE/Delmo2Table.D");
  EXPECT_EQ(ResolvePath(root_ + "/kavri/table/"), root_ + "/Kavri/TABLE/");
  EXPECT_EQ(ResolvePath(root_ + "/Kavri/TABLE"), root_ + "/Kavri/TABLE");
  EXPECT_EQ(ResolvePath(root_ + "/kavri/missing.d"), root_ + "/kavri/missing.d");
  // Cyrillic names fold too: "Списки" found as "СПИСКИ".
  ForceDirectories(root_ + "/Списки");
  EXPECT_EQ(ResolvePath(root_ + "/СПИСКИ"), root_ + "/Списки");
}

TEST_F(FilesTest, AtomicWriteReplacesWholeOrLeavesTheOldFile) {
  const std::string path = root_ + "/t.d";
  WriteFileAtomic(path, "first", 5);
  WriteFileAtomic(path, "second!", 7);
  const auto data = ReadWholeFile(path);
  EXPECT_EQ(std::string(data.begin(), data.end()), "second!");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), {}), 1);  // no temporary left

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
  EXPECT_THROW(WriteFileAtomic(root_ + "/no/such/dir/t.d", "x", 1), EInOutError);
  try {
    ReadWholeFile(root_ + "/missing");
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_NE(e.Message.find("Cannot open file"), std::string::npos);
  }
}

// Whatever is not a regular file of a sensible size is refused at once: no
// endless read of a device, no wait for a pipe's writer, no image of a folder.
TEST_F(FilesTest, ImagesAreReadOnlyFromRegularFilesOfBoundedSize) {
  const std::string fifo = root_ + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = root_ + "/huge.d";
  {
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{3} << 30), 0);  // sparse: takes no room
    ::close(fd);
  }
  struct TCase {
    std::string path;
    std::string reason;
  };
  for (const TCase& c : {TCase{"/dev/zero", "Not a regular file"}, TCase{fifo, "Not a regular file"},
                         TCase{root_, "Is a directory"}, TCase{huge, "File too large"},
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

  const std::string table = root_ + "/t.d";
  WriteFileAtomic(table, "image", 5);
  const TSharedImage image = ReadFileImage(table, 100);
  EXPECT_EQ(std::string(image->Data(), image->Data() + image->Size()), "image");
}

TEST(Guid, BracedUpperCaseAndFresh) {
  const std::string a = CreateGuidText(), b = CreateGuidText();
  ASSERT_EQ(a.size(), 38u);
  EXPECT_EQ(a.front(), '{');
  EXPECT_EQ(a.back(), '}');
  for (size_t i : {9u, 14u, 19u, 24u}) EXPECT_EQ(a[i], '-');
  for (char c : a) EXPECT_TRUE(c == '{' || c == '}' || c == '-' || isdigit(c) || (c >= 'A' && c <= 'F'));
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace kerba
