/*
 * Checks the file helpers against a scratch folder: paths resolved ignoring letter case, files
 * replaced atomically, file images read only from bounded regular files, path texts built with the
 * system's separator, folders created and files removed, and the text form of new GUIDs. Tests of
 * the fixture name every file through Path, so a name written with "/" reaches the helpers with
 * the system's separator. Failures are checked through EInOutError's Message, which starts with
 * "Cannot open file \"", then the path, then "\". " and the reason.
 */
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Exceptions.h"
#include "platform/FsPath.h"
#include "platform/Guid.h"
#include "support/ScratchFolder.h"

namespace kerba {
namespace {

// Fixture for the tests below that work in a scratch folder; the GUID test at the end needs none
// and uses plain TEST.
class FilesTest : public ::testing::Test {
 protected:
  // A path in the scratch folder, "/" written as the system's separator.
  std::string Path(const std::string& name) const { return folder_.Path(name); }
  test::TScratchFolder folder_{"kerba-files"};
};

TEST_F(FilesTest, ResolvePathIgnoresLetterCaseOnlyWhereNeeded) {
  ForceDirectories(Path("Kavri/TABLE"));
  WriteWholeFile(Path("Kavri/TABLE/Delmo2Table.D"), "x", 1);
  // Only the folder and file that exist are looked up with case ignored: each part of
  // "kavri/Table/delmo2table.d" comes back as it is spelled on disk.
  EXPECT_EQ(ResolvePath(Path("kavri/Table/delmo2table.d")), Path("Kavri/TABLE/Delmo2Table.D"));
  // A trailing separator on the asked path is kept in the result.
  EXPECT_EQ(ResolvePath(Path("kavri/table/")), Path("Kavri/TABLE/"));
  EXPECT_EQ(ResolvePath(Path("Kavri/TABLE")), Path("Kavri/TABLE"));
  // If any part is missing, the whole path comes back as asked: "kavri" stays lower case here
  // although "Kavri" exists.
  EXPECT_EQ(ResolvePath(Path("kavri/missing.d")), Path("kavri/missing.d"));
  // Cyrillic names fold too: "Списки" found as "СПИСКИ".
  ForceDirectories(Path("Списки"));
  EXPECT_EQ(ResolvePath(Path("СПИСКИ")), Path("Списки"));
}

TEST_F(FilesTest, AtomicWriteReplacesWholeOrLeavesTheOldFile) {
  const std::string path = Path("t.d");
  WriteFileAtomic(path, "first", 5);
  WriteFileAtomic(path, "second!", 7);
  const auto data = ReadWholeFile(path);
  EXPECT_EQ(std::string(data.begin(), data.end()), "second!");
  // Counting the entries in the scratch folder: 1 means only t.d is there and no temporary from
  // either write was left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FsPath(folder_.Root())), {}), 1);  // no temporary left

  // Replacing a file in a folder that does not exist throws instead of creating the folder.
  EXPECT_THROW(WriteFileAtomic(Path("no/such/dir/t.d"), "x", 1), EInOutError);
  try {
    ReadWholeFile(Path("missing"));
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_NE(e.Message.find("Cannot open file"), std::string::npos);
  }
}

// Whatever is not a regular file of a sensible size is refused at once: no
// image of a folder, nor of a file larger than asked for.
TEST_F(FilesTest, ImagesAreReadOnlyFromRegularFilesOfBoundedSize) {
  const std::string huge = Path("huge.d");
  WriteWholeFile(huge, "", 0);
  // 3 << 30 is 3 GiB, above the limit of 0x7FFFFFFF passed below, so the size alone gets the file
  // refused.
  std::filesystem::resize_file(FsPath(huge), std::uintmax_t{3} << 30);  // sparse where the file system can
  struct TCase {
    std::string path;
    std::string reason;
  };
  // The missing file's reason is empty, so that case checks only that "\". " follows the quoted
  // path.
  for (const TCase& c : {TCase{folder_.Root(), "Is a directory"}, TCase{huge, "File too large"},
                         TCase{Path("missing"), ""}}) {
    try {
      ReadFileImage(c.path, 0x7FFFFFFF);
      ADD_FAILURE() << c.path;
    } catch (const EInOutError& e) {
      // rfind with start 0 matches only at the beginning, so this checks that the message starts
      // with the text.
      EXPECT_EQ(e.Message.rfind("Cannot open file \"", 0), 0u) << e.Message;
      EXPECT_NE(e.Message.find("\". " + c.reason), std::string::npos) << e.Message;
    }
  }
  const std::string table = Path("t.d");
  WriteFileAtomic(table, "image", 5);
  // A limit above the file's 5 bytes lets the image be read.
  const TSharedImage image = ReadFileImage(table, 100);
  EXPECT_EQ(std::string(image->Data(), image->Data() + image->Size()), "image");
}

TEST_F(FilesTest, PathTextsFollowTheSystemsSeparator) {
  const char d = PathDelimiter();
  const std::string folder = std::string("a") + d + "b.c" + d;
  EXPECT_EQ(PathJoin("a", "b"), std::string("a") + d + "b");
  // A separator at the end of the first part and at the start of the second gives just one in the
  // joined path.
  EXPECT_EQ(PathJoin(std::string("a") + d, std::string(1, d) + "b"), std::string("a") + d + "b");
  EXPECT_EQ(IncludeTrailingPathDelimiter("a"), std::string("a") + d);
  EXPECT_EQ(ExtractFileName(folder + "t.d"), "t.d");
  EXPECT_EQ(ExtractFilePath(folder + "t.d"), folder);
  EXPECT_EQ(ExtractFilePath("t.d"), "");
  EXPECT_EQ(ChangeFileExt(folder + "t.d", ".~d"), folder + "t.~d");
  // The dot in the folder "b.c" is not taken for an extension, so a name without one gets ".~d"
  // appended.
  EXPECT_EQ(ChangeFileExt(folder + "t", ".~d"), folder + "t.~d");
  using namespace std::string_view_literals;
  // The "sv" literal keeps "a\0b" at 3 characters, so the embedded null reaches IsPlainFileName
  // instead of ending the text.
  for (const std::string_view bad : {""sv, "."sv, ".."sv, "a/b"sv, "a\0b"sv}) EXPECT_FALSE(IsPlainFileName(bad)) << bad;
  EXPECT_TRUE(IsPlainFileName("Икона 12-1.jpg"));
  // A relative path is made absolute in the working folder, with its dots gone.
  const std::string absolute = AbsolutePath(std::string("x") + d + "." + d + "y");
  // A root length above zero shows the result is absolute; "x/./y" comes back ending in "y", with
  // the "." gone.
  EXPECT_GT(PathRootLength(absolute), 0u);
  EXPECT_EQ(ExtractFileName(absolute), "y");
}

TEST_F(FilesTest, ForceDirectoriesMakesEveryMissingFolder) {
  EXPECT_TRUE(ForceDirectories(Path("a/b/c/")));
  EXPECT_TRUE(DirectoryExists(Path("a/b/c")));
  EXPECT_TRUE(ForceDirectories(Path("a/b")));
  WriteWholeFile(Path("a/file"), "x", 1);
  // A regular file in the way of a folder to be made gives false rather than an exception.
  EXPECT_FALSE(ForceDirectories(Path("a/file/d")));
  EXPECT_TRUE(RemoveFile(Path("a/file")));
  EXPECT_FALSE(FileExists(Path("a/file")));
  // Removing a file that is already gone reports false.
  EXPECT_FALSE(RemoveFile(Path("a/file")));
}

TEST(Guid, BracedUpperCaseAndFresh) {
  const std::string a = CreateGuidText(), b = CreateGuidText();
  // 38 characters: two braces, 32 hexadecimal digits and 4 hyphens; after "{" and 8 digits the
  // first hyphen is at index 9.
  ASSERT_EQ(a.size(), 38u);
  EXPECT_EQ(a.front(), '{');
  EXPECT_EQ(a.back(), '}');
  for (size_t i : {9u, 14u, 19u, 24u}) EXPECT_EQ(a[i], '-');
  for (char c : a) EXPECT_TRUE(c == '{' || c == '}' || c == '-' || isdigit(c) || (c >= 'A' && c <= 'F'));
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace kerba
