// Windows' VirtualStore copies of the tables: where Windows keeps the copy of
// a file under Program Files, and what the run does when a table has one.
#include "VirtualStore.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "CliHost.h"
#include "CliOptions.h"
#include "ConversionRun.h"
#include "FakeConversionTable.h"
#include "RecordingHost.h"
#include "TestFiles.h"
#include "platform/Files.h"

namespace kavri::test {
namespace {

TEST(VirtualStoreTest, PathOfTheCopyOfAFileUnderProgramFiles) {
  const TVirtualStoreFolders folders{{"C:\\Program Files", "C:\\Program Files (x86)"},
                                     "C:\\Users\\Анна\\AppData\\Local\\VirtualStore"};
  const struct {
    const char* file;
    const char* copy;  // nullptr: none
  } cases[] = {
      {"C:\\Program Files (x86)\\Kavri2\\Table\\delmo2table.d",
       "C:\\Users\\Анна\\AppData\\Local\\VirtualStore\\Program Files (x86)\\Kavri2\\Table\\delmo2table.d"},
      {"c:/program files/Kavri3/Table/delmo3table.d",
       "C:\\Users\\Анна\\AppData\\Local\\VirtualStore\\program files\\Kavri3\\Table\\delmo3table.d"},
      {"C:\\Program Files\\\\Kavri2\\", "C:\\Users\\Анна\\AppData\\Local\\VirtualStore\\Program Files\\\\Kavri2"},
      {"C:\\Program Files2\\Kavri2\\Table\\delmo2table.d", nullptr},  // another folder that starts alike
      {"C:\\Program Files", nullptr},
      {"D:\\Kavri2\\Table\\delmo2table.d", nullptr},
      {"\\\\server\\Program Files\\Kavri2", nullptr},
      {"/home/anna/Kavri2/Table/delmo2table.d", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::optional<std::string> copy = VirtualStorePath(c.file, folders);
    EXPECT_EQ(copy.has_value(), c.copy != nullptr);
    if (copy && c.copy) {
      EXPECT_EQ(*copy, c.copy);
    }
  }
  EXPECT_FALSE(VirtualStorePath("C:\\Program Files\\Kavri2\\x", {{"C:\\Program Files"}, ""})) << "no store";
}

// A Windows path with "\" throughout, to compare paths made either way.
std::string Win(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// A run whose old and new Kavri lie under a "Program Files" of the test's
// own, each table with a VirtualStore copy. Windows paths only: elsewhere the
// folders have no drive letter, and no VirtualStore.
class VirtualStoreRunTest : public ::testing::Test {
 protected:
  VirtualStoreRunTest() {
    folders = {{dir / "Program Files"}, dir / "VirtualStore"};
    inputs.PathFrom = dir / "Program Files/Kavri2";
    inputs.PathImg = dir / "img";
    inputs.PathTo = dir / "Program Files/Kavri3";
    oldTable = Native(inputs.PathFrom + "/Table/delmo2table.d");
    newTable = Native(inputs.PathTo + "/Table/delmo3table.d");
    WriteFile(oldTable, "installed");
    WriteFile(newTable, "installed");
    std::filesystem::create_directories(kerba::FsPath(inputs.PathImg));
    from.fields = to.fields = CatalogueFieldNames();
  }
  TRunResult Run() {
    TConversionRun run(host, from, to);
    run.VirtualStoreFolders = folders;
    return run.Execute(inputs);
  }
  // The table's copy in the store, made.
  std::string MakeCopy(const std::string& table) {
    const std::string copy = VirtualStorePath(table, folders).value();
    WriteFile(copy, "copy");
    return copy;
  }

  TempDir dir;
  TVirtualStoreFolders folders;
  TConversionInputs inputs;
  std::string oldTable, newTable;
  RecordingHost host;
  FakeConversionTable from;
  FakeConversionTable to;
};

TEST_F(VirtualStoreRunTest, TheHostChoosesWhichFileTheRunTakes) {
  if (!VirtualStorePath(oldTable, folders)) GTEST_SKIP() << "no drive letters here";
  const std::string oldCopy = MakeCopy(oldTable);
  // The new table has no copy: it is not asked about.
  host.tableCopyAnswer = "copy";
  Run();
  ASSERT_EQ(host.tableCopies.size(), 1u);
  EXPECT_EQ(host.tableCopies[0].at(0), "delmo2table.d");
  EXPECT_EQ(Win(host.tableCopies[0].at(1)), Win(oldTable));
  EXPECT_EQ(host.tableCopies[0].at(2), oldCopy);
  ASSERT_FALSE(from.calls.empty());
  EXPECT_EQ(from.calls[0], "SetLocation " + kerba::ExtractFilePath(oldCopy) + " delmo2table.d");
  EXPECT_EQ(Win(to.calls.at(0)), Win("SetLocation " + kerba::ExtractFilePath(newTable) + " delmo3table.d"));

  // The installed file; then the new table's copy too.
  const std::string newCopy = MakeCopy(newTable);
  host = RecordingHost();
  host.tableCopyAnswer = "installed";
  from.calls.clear();
  to.calls.clear();
  Run();
  EXPECT_EQ(host.tableCopies.size(), 2u);
  EXPECT_EQ(host.tableCopies.at(1).at(0), "delmo3table.d");
  EXPECT_EQ(host.tableCopies.at(1).at(2), newCopy);
  EXPECT_EQ(Win(from.calls.at(0)), Win("SetLocation " + kerba::ExtractFilePath(oldTable) + " delmo2table.d"));

  // No answer: the run ends before it opens anything, and writes nothing.
  host = RecordingHost();
  from.calls.clear();
  to.calls.clear();
  EXPECT_EQ(Run(), TRunResult::rrRefused);
  EXPECT_EQ(host.tableCopies.size(), 1u);
  EXPECT_TRUE(from.calls.empty());
  EXPECT_TRUE(to.calls.empty());
  EXPECT_TRUE(host.blocks.empty()) << "the inputs were never disabled";
}

// The command line takes the copy it is told to, and without being told
// refuses, naming both files and the option.
TEST(VirtualStoreTest, TheCommandLineTakesTheCopyItIsToldOrRefuses) {
  const char* argv[] = {"delmoconv2xto3x-cli", "--table-copy=virtualstore"};
  TCliOptions options;
  std::string error;
  ASSERT_TRUE(ParseCliOptions(2, argv, options, error)) << error;
  EXPECT_EQ(options.TableCopy, "virtualstore");
  const char* bad[] = {"delmoconv2xto3x-cli", "--table-copy", "newest"};
  EXPECT_FALSE(ParseCliOptions(3, bad, options, error));
  EXPECT_EQ(error, "неизвестное значение --table-copy \"newest\" (допустимы installed, virtualstore)");

  std::FILE* err = std::tmpfile();
  TCliHost host(stdout, err, false, std::nullopt);
  EXPECT_EQ(host.ChooseTableCopy("delmo2table.d", "C:\\PF\\t.d", "C:\\VS\\t.d"), std::nullopt);
  host.TableCopy = "installed";
  EXPECT_EQ(host.ChooseTableCopy("delmo2table.d", "C:\\PF\\t.d", "C:\\VS\\t.d"), "C:\\PF\\t.d");
  host.TableCopy = "virtualstore";
  EXPECT_EQ(host.ChooseTableCopy("delmo2table.d", "C:\\PF\\t.d", "C:\\VS\\t.d"), "C:\\VS\\t.d");
  std::string text(4096, '\0');
  std::rewind(err);
  text.resize(std::fread(text.data(), 1, text.size(), err));
  std::fclose(err);
  for (const char* part : {"delmo2table.d", "C:\\PF\\t.d", "C:\\VS\\t.d", "--table-copy installed", "--table-copy virtualstore"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
}

}  // namespace
}  // namespace kavri::test
