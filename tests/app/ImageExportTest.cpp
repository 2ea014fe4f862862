/*
 * Tests how a picture's file name is built from a folder, a registration number and a picture
 * number, and how ExportImage writes JPEG bytes under that name. Export passes a string's bytes as
 * a pointer and a size. CreateError returns the message of the EFCreateError raised while writing
 * a real JPEG, or "no error" if nothing is raised. Each file test works in its own TempDir. The
 * checks cover the file path, the path as stored, the name's validity, the written bytes and the
 * error messages.
 */
#include "ImageExport.h"

#include <gtest/gtest.h>

#include "JpegSamples.h"
#include "TestFiles.h"
#include "platform/Cp1251.h"
#include "platform/Files.h"

namespace kavri::test {
namespace {

// Returns true when the bytes were written and false when they were skipped as not a JPEG.
bool Export(const TImageFileName& name, const std::string& bytes) {
  return ExportImage(name, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The message of the EFCreateError that writing a picture under name raises;
// "no error" when there is none.
std::string CreateError(const TImageFileName& name) {
  try {
    // A real 8×8 JPEG, so only the name can make the write fail.
    Export(name, MakeJpeg(8, 8, false));
  } catch (const EFCreateError& e) {
    return e.Message;
  }
  return "no error";
}

TEST(ImageFileName, IsFolderRegNumberAndPictureNumber) {
  const TImageFileName name = ImageFileName("/data/img", "A-17", 2);
  // The folder, the system's separator, then "<regN>-<n>.jpg": "A-17" and 2 give "A-17-2.jpg".
  const std::string expected = "/data/img" + std::string(1, kerba::PathDelimiter()) + "A-17-2.jpg";
  EXPECT_EQ(name.FilePath, expected);
  // With only ASCII characters, the file path and the stored path are the same bytes.
  EXPECT_EQ(name.StoredPath, expected);
  EXPECT_TRUE(name.Valid);
}

TEST(ImageFileName, FileNameIsUtf8AndStoredPathCodePage1251) {
  const std::string regN = kerba::Utf8ToCp1251("Инв-5");
  const TImageFileName name = ImageFileName("/data/Картинки", regN, 1);
  // The folder as given, then the system's separator ("\\" on Windows, as
  // Kavri 3.x there opens the stored path).
  const std::string expected = "/data/Картинки" + std::string(1, kerba::PathDelimiter()) + "Инв-5-1.jpg";
  EXPECT_EQ(name.FilePath, expected);
  // The same path as the file path, but in code page 1251 instead of UTF-8.
  EXPECT_EQ(name.StoredPath, kerba::Utf8ToCp1251(expected));
}

TEST(ImageFileName, RegNumberThatCannotBeAFileNameIsNotValid) {
  // A separator, a bare "." or "..", or a NUL byte makes a name invalid; the explicit length 3
  // keeps the NUL inside the string.
  for (const std::string& regN : std::vector<std::string>{"a/b", "/", "..", ".", std::string("a\0b", 3), "../x"})
    EXPECT_FALSE(ImageFileName("/img", regN, 1).Valid) << regN;
  // An empty name, three dots, an inner dot and a space contain none of these, so they stay valid.
  for (const std::string& regN : std::vector<std::string>{"", "...", "a.b", " "}) EXPECT_TRUE(ImageFileName("/img", regN, 1).Valid) << regN;
  // A backslash separates folders on Windows only; ':' names a stream there.
  EXPECT_EQ(ImageFileName("/img", "a\\b", 1).Valid, !kerba::IsPathDelimiter('\\'));
  EXPECT_EQ(ImageFileName("/img", "a:b", 1).Valid, !kerba::IsPathDelimiter('\\'));
}

TEST(ExportImage, WritesAcceptedPictureByteForByteAndReplacesOldFile) {
  TempDir dir;
  const TImageFileName name = ImageFileName(dir.Path(), "7", 1);
  // The old file is longer than any picture written here, so a write that did not replace the
  // whole file would leave trailing bytes and fail the comparison.
  WriteFile(name.FilePath, std::string(100000, 'x'));
  for (bool progressive : {false, true}) {
    const std::string jpeg = MakeJpeg(40, 30, progressive);
    EXPECT_TRUE(Export(name, jpeg));
    EXPECT_EQ(ReadFile(name.FilePath), jpeg);
  }
}

TEST(ExportImage, SkipsBytesThatAreNotJpeg) {
  TempDir dir;
  const TImageFileName name = ImageFileName(dir.Path(), "7", 1);
  EXPECT_FALSE(Export(name, "GIF89a..."));
  // A skipped picture leaves no file behind.
  EXPECT_FALSE(Exists(name.FilePath));
  // Not being a picture wins over a name that could not be written.
  EXPECT_FALSE(Export(ImageFileName(dir.Path(), "../7", 1), "GIF89a..."));
}

TEST(ExportImage, RefusesRegNumberOutsideTheFolder) {
  TempDir dir;
  // With the pictures in "img", "../escape" would land in the temp folder itself, which the last
  // check looks for.
  std::filesystem::create_directories(dir / "img");
  EXPECT_EQ(CreateError(ImageFileName(dir / "img", "../escape", 1)),
            "Cannot create file \"" + (dir / "img") + kerba::PathDelimiter() + "../escape-1.jpg\". The file name is not valid");
  EXPECT_FALSE(Exists(dir / "escape-1.jpg"));
}

TEST(ExportImage, MissingFolderIsCannotCreateFile) {
  TempDir dir;
  const std::string error = CreateError(ImageFileName(dir / "missing", "7", 2));
  const std::string start = "Cannot create file \"" + dir / "missing/7-2.jpg" + "\". ";
  EXPECT_EQ(error.rfind(start, 0), 0u) << error;
  // The system's reason follows the ". " after the quoted path.
  EXPECT_GT(error.size(), start.size()) << "the system's reason follows";
  if (kerba::PathDelimiter() == '/') {
    // The exact wording of the reason is checked only where '/' separates folders.
    EXPECT_EQ(error, start + "No such file or directory");
  }
}

}  // namespace
}  // namespace kavri::test
