// A table's load reports its progress as it goes: the file's bytes read, a
// protected table's bytes deciphered, then the records parsed; a handler that
// raises stops the load at once.
#include <gtest/gtest.h>

#include "ComponentTestSupport.h"

namespace kerba {
namespace {

using namespace kerba::testing;

class LoadProgressTest : public TScriptedUserTest {
 protected:
  // A table of `count` records each holding `blobBytes` bytes of BLOB data:
  // large enough that its file is read in several pieces.
  // With a password, the table is saved protected.
  void MakeLargeTable(int count, size_t blobBytes, const std::string& password = "") {
    TKerbaTable table;
    table.FieldDefs().Add("Name", ftString, 40);
    table.FieldDefs().Add("Data", ftBlob);
    table.Open();
    if (!password.empty()) table.SetPassword(password);
    const std::string bytes(blobBytes, 'x');
    for (int i = 1; i <= count; ++i) {
      table.Append();
      table.FieldByName("Name")->SetAsString("r" + std::to_string(i));
      table.FieldByName("Data")->SetAsString(bytes);
      table.Post();
    }
    table.SaveToFile(path);
    table.Close();
  }

  std::string path = folder / "large.d";
  std::vector<TLoadProgress> reports;
};

TEST_F(LoadProgressTest, ReportsBytesReadThenRecordsParsed) {
  MakeLargeTable(200, 128 * 1024);  // about 25 MiB
  const auto size = static_cast<int64_t>(std::filesystem::file_size(path));
  TKerbaTable table;
  table.SetTableName(path);
  table.OnLoadProgress = [&](TKerbaDataset& sender, const TLoadProgress& progress) {
    EXPECT_EQ(&sender, &table);
    reports.push_back(progress);
  };
  table.Open();
  EXPECT_EQ(table.RecordCount(), 200);

  ASSERT_FALSE(reports.empty());
  size_t i = 0;
  int64_t before = -1;
  for (; i < reports.size() && reports[i].Phase == lpReadFile; ++i) {
    EXPECT_EQ(reports[i].Total, size);
    EXPECT_GT(reports[i].Done, before);
    before = reports[i].Done;
  }
  EXPECT_GE(i, 4u) << "the file is read in pieces, each reported";
  EXPECT_EQ(reports[0].Done, 0);
  EXPECT_EQ(reports[i - 1].Done, size);
  before = 0;
  const size_t firstRecordReport = i;
  for (; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].Phase, lpReadRecords);
    EXPECT_EQ(reports[i].Total, 200);
    EXPECT_GT(reports[i].Done, before);
    before = reports[i].Done;
  }
  EXPECT_GE(reports.size() - firstRecordReport, 50u) << "each whole percentage of the records";
  EXPECT_EQ(reports.back().Done, 200);

  // Writing counts records too, but it is no load.
  reports.clear();
  table.SaveToFile(folder / "copy.d");
  EXPECT_TRUE(reports.empty());
}

TEST_F(LoadProgressTest, ProtectedTableReportsItsDecipheringBetweenReadingAndParsing) {
  MakeLargeTable(200, 128 * 1024, "secret");  // about 25 MiB enciphered
  const auto size = static_cast<int64_t>(std::filesystem::file_size(path));
  TKerbaTable table;
  table.SetTableName(path);
  table.OnLoadProgress = [&](TKerbaDataset&, const TLoadProgress& progress) { reports.push_back(progress); };
  answers = {"secret"};
  table.Open();
  ASSERT_EQ(table.RecordCount(), 200);
  table.Last();
  EXPECT_EQ(table.FieldByName("Name")->AsString(), "r200");
  EXPECT_EQ(table.FieldByName("Data")->AsString(), std::string(128 * 1024, 'x')) << "deciphered whole, piece by piece";

  // The phases come in order, each at least once.
  std::vector<TLoadProgress> deciphered;
  TLoadPhase last = lpReadFile;
  for (const TLoadProgress& report : reports) {
    EXPECT_GE(report.Phase, last);
    last = report.Phase;
    if (report.Phase == lpDecipher) deciphered.push_back(report);
  }
  EXPECT_EQ(last, lpReadRecords);
  ASSERT_GE(deciphered.size(), 4u) << "deciphered in pieces, each reported";
  EXPECT_EQ(deciphered.front().Done, 0);
  const int64_t total = deciphered.front().Total;
  EXPECT_GT(total, size / 2);
  EXPECT_LT(total, size);
  for (size_t i = 1; i < deciphered.size(); ++i) {
    EXPECT_EQ(deciphered[i].Total, total);
    EXPECT_GT(deciphered[i].Done, deciphered[i - 1].Done);
  }
  EXPECT_EQ(deciphered.back().Done, total);
}

TEST_F(LoadProgressTest, HandlerThatRaisesStopsTheLoadAndLeavesTheTableClosed) {
  MakeLargeTable(200, 128 * 1024, "secret");
  for (const TLoadPhase stopIn : {lpReadFile, lpDecipher, lpReadRecords}) {
    SCOPED_TRACE(stopIn == lpReadFile ? "reading the file" : stopIn == lpDecipher ? "deciphering" : "parsing the records");
    answers = {"secret", "secret"};
    TKerbaTable table;
    table.SetTableName(path);
    int after = 0;
    table.OnLoadProgress = [&](TKerbaDataset&, const TLoadProgress& progress) {
      if (progress.Phase == stopIn && progress.Done > 0) {
        ++after;
        Abort();
      }
    };
    EXPECT_THROW(table.Open(), EAbort);
    EXPECT_EQ(after, 1) << "no report after the stop";
    EXPECT_FALSE(table.Active());
    // The next open reads the table whole.
    table.OnLoadProgress = nullptr;
    table.Open();
    EXPECT_EQ(table.RecordCount(), 200);
  }
}

}  // namespace
}  // namespace kerba
