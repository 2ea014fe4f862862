// The table component: names and paths, the four load modes, the failures of
// opening, and saving back to the table's own file.
#include <gtest/gtest.h>

#include <filesystem>

#include "ComponentTestSupport.h"
#include "components/KerbaTableImage.h"

namespace kerba {
namespace {

using namespace kerba::testing;

// TableTest adds nothing to TScriptedUserTest; every test here works in its folder member, a
// scratch folder whose / operator joins a name onto its path.
class TableTest : public TScriptedUserTest {};

// ---- Names, modes and paths ----

TEST_F(TableTest, TableNameSelectsTheLoadModeAndClosesOnlyWhenItChanges) {
  // The two files hold different numbers of records, so the count of 3 checked after the rename
  // proves that the second file is the one opened.
  MakeTableFile(folder / "a.d", 2);
  MakeTableFile(folder / "b.d", 3);
  TKerbaTable table;
  // A new table starts in lmClear. Naming a file switches it to lmFile, and the empty name set
  // below switches it back.
  EXPECT_EQ(table.LoadMode(), lmClear);
  table.SetTableName(folder / "a.d");
  EXPECT_EQ(table.LoadMode(), lmFile);
  table.Open();
  // Setting the same name again is not a change, so the open table stays active. Only the
  // different name set next closes it.
  table.SetTableName(folder / "a.d");
  EXPECT_TRUE(table.Active());
  table.SetTableName(folder / "b.d");
  EXPECT_FALSE(table.Active());
  EXPECT_EQ(table.LoadMode(), lmFile);
  table.Open();
  EXPECT_EQ(table.RecordCount(), 3);
  table.SetTableName("");
  EXPECT_FALSE(table.Active());
  EXPECT_EQ(table.LoadMode(), lmClear);
}

TEST_F(TableTest, FieldDefsOfATableNeverOpenedComeFromItsFile) {
  MakeTableFile(folder / "a.d", 2);
  TKerbaTable table;
  table.SetTableName(folder / "a.d");
  // Update on a table that is named but closed reads the definitions from the file. The open table
  // below serves as the reference, and the last check shows that reading the definitions did not
  // open the table.
  table.FieldDefs().Update();
  TKerbaTable opened;
  opened.SetTableName(folder / "a.d");
  opened.Open();
  // This guard makes sure the comparison loop runs at least once, so an empty definition list
  // cannot pass unnoticed.
  ASSERT_GT(opened.FieldDefs().Count(), 0);
  ASSERT_EQ(table.FieldDefs().Count(), opened.FieldDefs().Count());
  for (int i = 0; i < opened.FieldDefs().Count(); ++i) {
    EXPECT_EQ(table.FieldDefs()[i].Name(), opened.FieldDefs()[i].Name());
    EXPECT_EQ(table.FieldDefs()[i].DataType(), opened.FieldDefs()[i].DataType());
  }
  EXPECT_FALSE(table.Active());
}

TEST_F(TableTest, LoadModeAndDatabaseChangesCloseTheTable) {
  MakeTableFile(folder / "a.d", 1);
  TKerbaDatabase db;
  TKerbaTable table;
  table.SetTableName(folder / "a.d");
  table.Open();
  table.SetLoadMode(lmFile);  // the same mode: stays open
  EXPECT_TRUE(table.Active());
  // A different mode closes the table. Assigning a database also closes it, even though the name
  // is unchanged.
  table.SetLoadMode(lmStream);
  EXPECT_FALSE(table.Active());
  table.SetLoadMode(lmFile);
  table.Open();
  table.SetDatabase(&db);
  EXPECT_FALSE(table.Active());
  EXPECT_EQ(table.Database(), &db);
}

TEST_F(TableTest, TableFilePathJoinsTheDatabaseFolderAndTheName) {
  TKerbaDatabase db;
  TKerbaTable table;
  table.SetTableName("t.d");
  EXPECT_EQ(table.TableFilePath(), "t.d");  // no database: the name as it stands
  table.SetDatabase(&db);
  EXPECT_EQ(table.TableFilePath(), "t.d");  // a database without a folder
  db.SetDatabasePath("/no/such/folder");    // the separator is added by the database
  // Worked case: "/no/such/folder", one delimiter and "t.d" make the path. The folder need not
  // exist, since nothing is opened.
  EXPECT_EQ(table.TableFilePath(), "/no/such/folder" + std::string(1, PathDelimiter()) + "t.d");
  EXPECT_EQ(table.TableName(), "t.d");
}

TEST_F(TableTest, ANameWithAFolderPartIsUsedAsItStandsUntilADatabaseWithAFolderIsAssigned) {
  TKerbaDatabase db;
  db.SetDatabasePath(folder.Path() + "db");
  TKerbaDatabase empty;
  TKerbaTable table;
  table.SetTableName("/elsewhere/t.d");
  EXPECT_EQ(table.TableFilePath(), "/elsewhere/t.d");
  // An empty database path leaves both the name and the path as given.
  table.SetDatabase(&empty);  // no folder: the name keeps its folder
  EXPECT_EQ(table.TableName(), "/elsewhere/t.d");
  EXPECT_EQ(table.TableFilePath(), "/elsewhere/t.d");
  // A database with a folder strips the folder part from the name, keeps lmFile, and the path
  // becomes that folder joined with "t.d".
  table.SetDatabase(&db);
  EXPECT_EQ(table.TableName(), "t.d");
  EXPECT_EQ(table.LoadMode(), lmFile);
  EXPECT_EQ(table.TableFilePath(), folder / "db/t.d");
  // A folder part given while the database is set is used unchanged.
  table.SetTableName("/elsewhere/u.d");
  EXPECT_EQ(table.TableFilePath(), "/elsewhere/u.d");
}

TEST_F(TableTest, FoldersAndFilesCopiedFromWindowsAreFoundWhateverTheirLetterCase) {
  // On disk the folder and file names are in mixed case. The database path and the table name are
  // written in other cases, and the path must resolve to the spelling that exists.
  std::filesystem::create_directories(folder / "Kavri/Table");
  MakeTableFile(folder / "Kavri/Table/Delmo2Table.D", 2);
  TKerbaDatabase db;
  db.SetDatabasePath(folder.Path() + "kavri/TABLE/");
  TKerbaTable table;
  table.SetDatabase(&db);
  table.SetTableName("delmo2table.d");
  EXPECT_EQ(table.TableFilePath(), folder / "Kavri/Table/Delmo2Table.D");
  table.Open();
  EXPECT_EQ(table.RecordCount(), 2);
  // A table not yet written goes beside the others, in the folder as it exists.
  table.SetTableName("new.d");
  // This name exists nowhere, so only the folder part is resolved to its real case and the file
  // name keeps the case it was given.
  EXPECT_EQ(table.TableFilePath(), folder / "Kavri/Table/new.d");
}

// ---- Load modes ----

TEST_F(TableTest, AFileTableOpensWalksAppendsAndSavesToItsOwnFile) {
  // MakeTableFile writes Kol values 1 to n, as the first KolValues check shows for 3 records.
  MakeTableFile(folder / "t.d", 3);
  TKerbaDatabase db;
  db.SetDatabasePath(folder.Path());
  TKerbaTable table;
  table.SetDatabase(&db);
  // This table reaches the file through the database folder, while the second table below reaches
  // the same file by its full path.
  table.SetTableName("t.d");
  table.Open();
  EXPECT_EQ(KolValues(table), (std::vector<int>{1, 2, 3}));
  AppendRow(table, "new", 4);
  EXPECT_TRUE(table.HasChanges());
  table.SaveChanges();
  // SaveChanges has already written the file. CommitChanges is the step that clears HasChanges.
  table.CommitChanges();
  EXPECT_FALSE(table.HasChanges());
  table.Close();

  TKerbaTable again;
  again.SetTableName(folder / "t.d");
  again.Open();
  EXPECT_EQ(KolValues(again), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(TableTest, AClearTableIsCreatedEmptyFromItsFieldDefinitions) {
  TKerbaTable table;
  table.FieldDefs().Add("Reg N", ftString, 10);  // a blank in a name is written as "_"
  table.FieldDefs().Add("Title", ftString, 200);
  table.FieldDefs().Add("Kol", ftInteger);
  table.FieldDefs().Add("Img1", ftGraphic);
  // Opening in lmClear builds an empty table from the definitions added above, with no file
  // involved.
  table.Open();
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_EQ(table.RecordCount(), 0);
  EXPECT_NE(table.FindField("Reg_N"), nullptr);
  EXPECT_EQ(table.FieldByName("Title")->Size(), 200);
}

// This is a plain TEST because it builds the image in memory and needs no scratch folder.
TEST(TableImage, TheImageOfAnEmptyTableHoldsItsHeaderAndTheDescriptions) {
  TKerbaTable owner;
  TFieldDefs& defs = owner.FieldDefs();
  defs.Add("Reg N", ftString, 10);
  defs.Add("Title", ftString, 200);
  defs.Add("Kol", ftInteger);
  const std::string section = FieldDescriptionSection(defs);
  // The expected section is spelled out byte for byte, so any change in the format of the
  // description writer fails here.
  EXPECT_EQ(section, "XXX.Reg_N A\x12XXX.Title s200\x12XXX.Kol i\x12\x14");
  const std::vector<uint8_t> image = EmptyTableImage(defs);
  ASSERT_EQ(image.size(), 17 + section.size());
  // The lambda joins four bytes, least significant first, into one int32. The header fields are
  // read that way.
  const auto int32At = [&](size_t at) {
    return static_cast<int32_t>(image[at] | image[at + 1] << 8 | image[at + 2] << 16 | image[at + 3] << 24);
  };
  // Offset 0 holds the length of the whole image, which is the 17 header bytes plus the section.
  // The checks that follow read offset 4 ('S'), offset 5 (zero here), offset 9 (3, the field
  // count) and offset 13 (the length of the section).
  EXPECT_EQ(int32At(0), static_cast<int32_t>(17 + section.size()));
  EXPECT_EQ(image[4], 'S');
  EXPECT_EQ(int32At(5), 0);
  EXPECT_EQ(int32At(9), 3);
  EXPECT_EQ(int32At(13), static_cast<int32_t>(section.size()));
  EXPECT_EQ(std::string(image.begin() + 17, image.end()), section);
}

TEST_F(TableTest, AStreamTableReadsFromTheStreamPositionAndLeavesTheStreamToTheCaller) {
  MakeTableFile(folder / "t.d", 2);
  std::vector<uint8_t> bytes = {'p', 'r', 'e'};
  const std::vector<uint8_t> image = FileBytes(folder / "t.d");
  bytes.insert(bytes.end(), image.begin(), image.end());
  TMemoryStream stream(bytes);
  // The three bytes "pre" come before the image and the position is set past them, so the table
  // has to start reading at the current position and not at 0.
  stream.SetPosition(3);
  TKerbaTable table;
  table.LoadingStream = &stream;
  table.SetLoadMode(lmStream);
  table.Open();
  EXPECT_EQ(KolValues(table), (std::vector<int>{1, 2}));
  EXPECT_EQ(stream.Size(), static_cast<int64_t>(bytes.size()));  // still the caller's, unchanged
  // A refresh reads the image again from where it began, not from where the
  // first load left the stream.
  table.Refresh();
  EXPECT_TRUE(table.Active());
  EXPECT_EQ(KolValues(table), (std::vector<int>{1, 2}));
  // A second refresh shows that the remembered start position survives a refresh as well as the
  // first load.
  table.Refresh();
  EXPECT_EQ(KolValues(table), (std::vector<int>{1, 2}));
}

// ---- Failures of opening ----

struct OpenFailure {
  // name serves both as the test-name suffix and as the printed value of the case.
  const char* name;
  std::function<void(TKerbaTable&, TScratchFolder&)> arrange;
  // Some expected messages contain the scratch path, so the message is built from the folder
  // instead of being a constant.
  std::function<std::string(TScratchFolder&)> expected;
};

// Without PrintTo, gtest would print each parameter as raw bytes, because the struct holds
// std::function members.
void PrintTo(const OpenFailure& failure, std::ostream* out) { *out << failure.name; }

class TableOpenFailure : public TScriptedUserTest, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(TableOpenFailure, LeavesTheTableClosedWithItsMessage) {
  TKerbaTable table;
  table.SetName("Tbl");
  GetParam().arrange(table, folder);
  // The message is prefixed with the component name set above, "Tbl: ". After the failed open the
  // table must still be closed.
  EXPECT_EQ(ErrorOf([&] { table.Open(); }), "Tbl: " + GetParam().expected(folder));
  EXPECT_FALSE(table.Active());
}

// The name generator uses OpenFailure::name, so each case appears under its own suffix, such as
// FileMissing. The case ClearWithoutDefinitions is a fresh lmClear table with no field
// definitions.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableOpenFailure,
    ::testing::Values(
        OpenFailure{"ClearWithoutDefinitions", [](TKerbaTable&, TScratchFolder&) {},
                    [](TScratchFolder&) { return std::string("Error creating table (no field descriptions)"); }},
        OpenFailure{"FileMissing",
                    [](TKerbaTable& t, TScratchFolder& f) { t.SetTableName(f / "missing.d"); },
                    [](TScratchFolder& f) { return "Error opening file " + (f / "missing.d"); }},
        OpenFailure{"FileIsAFolder",
                    [](TKerbaTable& t, TScratchFolder& f) {
                      // A folder that carries a table-like name fails with the same message as a
                      // missing file.
                      std::filesystem::create_directory(f / "dir.d");
                      t.SetTableName(f / "dir.d");
                    },
                    [](TScratchFolder& f) { return "Error opening file " + (f / "dir.d"); }},
        OpenFailure{"CloneWithoutSource", [](TKerbaTable& t, TScratchFolder&) { t.SetLoadMode(lmClone); },
                    [](TScratchFolder&) { return std::string("Cloned table is not active!"); }},
        OpenFailure{"StreamNotAssigned", [](TKerbaTable& t, TScratchFolder&) { t.SetLoadMode(lmStream); },
                    [](TScratchFolder&) { return std::string("Loading stream is not assigned"); }},
        OpenFailure{"NotATable",
                    [](TKerbaTable& t, TScratchFolder& f) {
                      // These few bytes do not form a table image, and the error is reported as
                      // corruption of the buffer.
                      WriteBytes(f / "bad.d", {9, 0, 0, 0, 'Q', 1, 2, 3, 4});
                      t.SetTableName(f / "bad.d");
                    },
                    [](TScratchFolder&) { return std::string("Error opening table: Buffer structure corruption!"); }},
        OpenFailure{"CutShort",
                    [](TKerbaTable& t, TScratchFolder& f) {
                      MakeTableFile(f / "cut.d", 3);
                      std::vector<uint8_t> bytes = FileBytes(f / "cut.d");
                      // Dropping only the last byte of a valid 3-record file must be detected as
                      // truncation, not read as a partial table.
                      bytes.pop_back();
                      WriteBytes(f / "cut.d", bytes);
                      t.SetTableName(f / "cut.d");
                    },
                    [](TScratchFolder&) { return std::string("Error opening table: Unexpected end of buffer"); }}),
    [](const ::testing::TestParamInfo<OpenFailure>& info) { return std::string(info.param.name); });

TEST_F(TableTest, ACloneOfAClosedSourceIsNotActive) {
  MakeTableFile(folder / "t.d", 1);
  TKerbaTable source;
  source.SetTableName(folder / "t.d");
  TKerbaTable clone;
  clone.SetCloneDS(&source);
  // No name is set here, so the message has none of the "Tbl: " prefix seen in the cases above.
  EXPECT_EQ(ErrorOf([&] { clone.Open(); }), "Cloned table is not active!");
  EXPECT_FALSE(clone.Active());
}

// ---- Saving ----

TEST_F(TableTest, SavingWritesOnlyATableWithChangesThatHasAFileOfItsOwn) {
  MakeTableFile(folder / "t.d", 2);
  TKerbaTable table;
  table.SetTableName(folder / "t.d");
  table.Open();
  // With the file removed, its presence afterwards shows whether any save wrote it.
  std::filesystem::remove(folder / "t.d");
  table.SaveChanges();  // nothing changed: nothing written
  EXPECT_FALSE(FileExists(folder / "t.d"));
  table.Edit();
  table.FieldByName("Kol")->SetAsInteger(10);
  table.SaveChanges();  // the pending edit is posted, then the table written
  EXPECT_TRUE(FileExists(folder / "t.d"));
  // The file was written, but the change stays pending until it is committed.
  EXPECT_TRUE(table.HasChanges());  // saving does not commit

  const std::filesystem::path before = std::filesystem::current_path();
  // Relative names resolve in the scratch folder from here on, so any file that the two tables
  // below wrote would appear in it.
  std::filesystem::current_path(FsPath(folder.Path()));
  TKerbaTable created;  // lmClear: written only on request
  DefineFields(created);
  created.Open();
  AppendRow(created, "x", 1);
  created.SaveChanges();
  TMemoryStream stream(FileBytes(folder / "t.d"));
  TKerbaTable streamed;  // lmStream: never written back
  streamed.LoadingStream = &stream;
  streamed.SetLoadMode(lmStream);
  streamed.Open();
  AppendRow(streamed, "y", 2);
  streamed.SaveChanges();
  // The working directory is restored before the count below, so that later tests are unaffected.
  std::filesystem::current_path(before);
  // Exactly one entry, t.d, shows that neither the lmClear table nor the lmStream table wrote a
  // file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST_F(TableTest, SaveToFileWritesAnotherFileAndTheTableStaysWithItsOwn) {
  MakeTableFile(folder / "t.d", 2);
  TKerbaTable table;
  table.SetTableName(folder / "t.d");
  table.Open();
  AppendRow(table, "r3", 3);
  // The copy includes the unsaved appended row, while the original file keeps only the rows it was
  // loaded with.
  table.SaveToFile(folder / "copy.d");
  EXPECT_EQ(table.TableFilePath(), folder / "t.d");
  TKerbaTable copy;
  copy.SetTableName(folder / "copy.d");
  copy.Open();
  EXPECT_EQ(KolValues(copy), (std::vector<int>{1, 2, 3}));
  TKerbaTable original;
  original.SetTableName(folder / "t.d");
  original.Open();
  EXPECT_EQ(KolValues(original), (std::vector<int>{1, 2}));
}

TEST_F(TableTest, CancelChangesGivesBackTheTableAsLoaded) {
  MakeTableFile(folder / "t.d", 2);
  TKerbaTable table;
  table.SetTableName(folder / "t.d");
  table.Open();
  AppendRow(table, "r3", 3);
  table.First();
  table.Delete();
  // Both the appended row and the deletion of the first record are undone, which leaves Kol values
  // 1 and 2.
  table.CancelChanges();
  EXPECT_FALSE(table.HasChanges());
  EXPECT_EQ(KolValues(table), (std::vector<int>{1, 2}));
}

TEST_F(TableTest, StoreDefsFollowsWhetherTheTableIsMadeFromItsDefinitions) {
  TKerbaTable table;
  table.FieldDefs().Add("A", ftInteger);
  EXPECT_TRUE(table.StoreDefs);
  table.SetTableName("x.d");
  table.FieldDefs().Add("B", ftInteger);
  // StoreDefs is true while the table has no name and false once it has one. It is read here after
  // the second Add.
  EXPECT_FALSE(table.StoreDefs);
}

}  // namespace
}  // namespace kerba
