#include "platform/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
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
