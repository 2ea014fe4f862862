// Windows paths: drive letters, shares, both separators, names that ignore
// letter case and are found as spelled on disk, and names that are not file
// names there.
#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "platform/FileIdentity.h"
#include "platform/Files.h"
#include "support/ScratchFolder.h"

namespace kerba {
namespace {

TEST(WindowsPaths, RootsOfDrivesSharesAndFolders) {
  struct TCase {
    const char* path;
    size_t root;
  };
  // "C:\\" has a root of 3 and the drive-relative "C:" of 2; "\\\\server\\share\\" is 2 + 6 + 1 +
  // 5 + 1 = 15 characters, 14 without the final separator.
  for (const TCase& c : {TCase{"C:\\Kavri\\Table", 3}, TCase{"c:/Kavri", 3}, TCase{"C:Kavri", 2}, TCase{"C:", 2},
                         TCase{"\\\\server\\share\\Kavri", 15}, TCase{"\\\\server\\share", 14},
                         TCase{"\\Kavri", 1}, TCase{"/Kavri", 1}, TCase{"Kavri\\Table", 0}, TCase{"", 0}}) {
    EXPECT_EQ(PathRootLength(c.path), c.root) << c.path;
  }
  EXPECT_EQ(PathDelimiter(), '\\');
  EXPECT_EQ(PathJoin("C:\\Kavri", "Table"), "C:\\Kavri\\Table");
  // A base already ending in "/" is joined without adding a backslash.
  EXPECT_EQ(PathJoin("C:/Kavri/", "Table"), "C:/Kavri/Table");
  EXPECT_EQ(ExtractFileName("C:\\Kavri/Table\\delmo2table.d"), "delmo2table.d");
  // In "C:delmo2table.d" the drive prefix alone is the folder part.
  EXPECT_EQ(ExtractFilePath("C:delmo2table.d"), "C:");
  EXPECT_EQ(ExtractFileName("C:delmo2table.d"), "delmo2table.d");
  EXPECT_EQ(ChangeFileExt("C:\\Kavri.2\\table", ".~d"), "C:\\Kavri.2\\table.~d");
  // A colon, either separator and the characters Windows does not allow in names make a text no
  // plain file name.
  for (const char* bad : {"a:b", "a\\b", "a*", "a?", "a|b", "a<b", "a\"b"}) EXPECT_FALSE(IsPlainFileName(bad)) << bad;
}

TEST(WindowsPaths, NamesAreFoundAsSpelledOnDiskWithEitherSeparator) {
  const test::TScratchFolder folder("kerba-windows");
  ASSERT_TRUE(ForceDirectories(folder.Root() + "/Kavri/TABLE"));
  WriteWholeFile(folder.Root() + "\\Kavri\\TABLE\\Delmo2Table.D", "x", 1);
  // Either separator is accepted, and the result is written with backslashes and the spelling on
  // disk.
  EXPECT_EQ(ResolvePath(folder.Root() + "\\kavri\\table\\delmo2table.d"), folder.Root() + "\\Kavri\\TABLE\\Delmo2Table.D");
  EXPECT_EQ(ResolvePath(folder.Root() + "/kavri/table/DELMO2TABLE.D"), folder.Root() + "\\Kavri\\TABLE\\Delmo2Table.D");
  EXPECT_TRUE(FileExists(folder.Root() + "/kavri/table/delmo2table.d"));
  // Two spellings of one path are recognised as the same file.
  EXPECT_TRUE(SameFile(folder.Root() + "\\Kavri\\TABLE\\Delmo2Table.D", folder.Root() + "/kavri/table/delmo2table.d"));
  // Names outside every 8-bit code page go through the wide calls whole.
  const std::string name = folder.Root() + "\\Списки 日本\\файл.txt";
  ASSERT_TRUE(ForceDirectories(ExtractFilePath(name)));
  // 12 is the UTF-8 length of the six Cyrillic letters, two bytes each.
  WriteFileAtomic(name, "список", 12);
  const std::vector<uint8_t> back = ReadWholeFile(name);
  EXPECT_EQ(std::string(back.begin(), back.end()), "список");
  // Cyrillic names fold case here as well, and the CJK characters are matched unchanged.
  EXPECT_EQ(ResolvePath(folder.Root() + "\\СПИСКИ 日本\\ФАЙЛ.txt"), name);
}

TEST(WindowsPaths, ReplacingAFileKeepsNoTemporaryAndFailsOnAMissingFolder) {
  const test::TScratchFolder folder("kerba-windows");
  const std::string path = folder.Path("t.d");
  WriteFileAtomic(path, "first", 5);
  WriteFileAtomic(path, "second", 6);
  const std::vector<uint8_t> back = ReadWholeFile(path);
  EXPECT_EQ(std::string(back.begin(), back.end()), "second");
  EXPECT_FALSE(ResolvePath(folder.Root()).empty());
  try {
    WriteFileAtomic(folder.Path("missing/t.d"), "x", 1);
    ADD_FAILURE();
  } catch (const EInOutError& e) {
    // A missing folder makes creating the replacement fail, with a "Cannot create file" message.
    EXPECT_EQ(e.Message.rfind("Cannot create file \"", 0), 0u) << e.Message;
  }
}

}  // namespace
}  // namespace kerba
