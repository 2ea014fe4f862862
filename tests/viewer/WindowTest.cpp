// kerbaview's window on table files: opening (plain, protected, damaged),
// filtering, finding, editing and saving, closing, and the record pane.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "KerbaTableModel.h"
#include "RecordPane.h"
#include "ScriptedDialogs.h"
#include "ViewerDialogs.h"
#include "ViewerTables.h"
#include "ViewerWindow.h"
#include "components/KerbaSession.h"
#include "components/KerbaTable.h"
#include "platform/UiHooks.h"
#include "storage/KerbaCursor.h"

namespace kerbaview::test {
namespace {

using kavri::test::TempDir;

// Each test gets a fresh people.d in its own temporary folder, made from the five people: row 0
// carries a 64x48 PNG in Photo and row 2 carries bytes that are no picture. Every question the
// window asks is answered from dialogs_.answers and recorded in dialogs_.shown, so tests set the
// answers before the call that asks.
class WindowTest : public ::testing::Test {
 protected:
  // The scripted dialogs and the UI hooks are installed before any window exists, so even the
  // first OpenFile of a test asks through the script.
  void SetUp() override {
    SetViewerDialogs(&dialogs_);
    InstallViewerUiHooks();
    path_ = dir_ / "people.d";
    std::vector<Values> people = FivePeople();
    people[0]["Photo"] = kerba::TVariant(PictureBytes(64, 48, "PNG"));
    people[2]["Photo"] = kerba::TVariant(std::string("not a picture"));
    WriteTable(path_, PeopleFields(), people);
  }
  // The window is destroyed first, while dialogs_ is still installed; only then are the dialog
  // pointer and the hooks removed.
  void TearDown() override {
    window_.reset();
    SetViewerDialogs(nullptr);
    kerba::ResetUiHooks();
  }
  // The window is made on first use, not in SetUp. That way it always sees the dialogs and hooks
  // already in place.
  TViewerWindow& Window() {
    if (!window_) window_ = std::make_unique<TViewerWindow>();
    return *window_;
  }
  // This is the model's display text for a cell, the form the grid shows. Rows are 0-based, so row
  // 3 is record 4.
  QString Cell(int row, int column) { return Window().Model().index(row, column).data().toString(); }

  TempDir dir_;
  std::string path_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<TViewerWindow> window_;
};

TEST_F(WindowTest, OpensATableAndShowsItsNameCountAndPosition) {
  ASSERT_TRUE(Window().OpenFile(QString::fromStdString(path_)));
  EXPECT_TRUE(Window().windowTitle().startsWith("people.d"));
  EXPECT_FALSE(Window().isWindowModified());
  EXPECT_EQ(Window().Model().rowCount(), 5);
  // The status gives the view's record count and the 1-based number of the current record. Moving
  // to grid row 3 makes it "Запись: 4".
  EXPECT_EQ(Window().StatusText(), "Записей: 5 | Запись: 1");
  Window().Grid()->setCurrentIndex(Window().Model().index(3, 0));
  EXPECT_EQ(Window().Table().RecNo(), 4);
  EXPECT_EQ(Window().StatusText(), "Записей: 5 | Запись: 4");

  // A file that is no table: the engine's reason, and the offer of a partial read refused.
  kavri::test::WriteFile(dir_ / "junk.d", "not a table at all");
  // A file that cannot be read leads to exactly one question, the offer of a partial read.
  // Answering "no" leaves no table open.
  dialogs_.answers = {"no"};
  EXPECT_FALSE(Window().OpenFile(QString::fromStdString(dir_ / "junk.d")));
  EXPECT_FALSE(Window().Table().Active());
  ASSERT_EQ(dialogs_.shown.size(), 1);
  EXPECT_TRUE(dialogs_.shown[0].contains("junk.d")) << dialogs_.shown[0].toStdString();
}

// The first open is cancelled at the password prompt. The second gets a wrong password and then
// the right one, so at least three prompts are counted. The password is removed from the engine
// session at the end so later tests start without it.
TEST_F(WindowTest, AProtectedTableAsksForItsPassword) {
  const std::string secret = dir_ / "secret.d";
  WriteTable(secret, PeopleFields(), FivePeople(), kerba::Utf8ToCp1251("Тайна1"));
  dialogs_.answers = {"cancel"};
  EXPECT_FALSE(Window().OpenFile(QString::fromStdString(secret)));
  EXPECT_FALSE(Window().Table().Active());
  // Not offered as a damaged table.
  EXPECT_FALSE(dialogs_.shown.join("\n").contains("ask:"));
  dialogs_.answers = {"wrong", "Тайна1"};
  ASSERT_TRUE(Window().OpenFile(QString::fromStdString(secret))) << dialogs_.shown.join("\n").toStdString();
  EXPECT_EQ(Window().Model().rowCount(), 5);
  EXPECT_GE(dialogs_.shown.count("password?"), 3);
  Window().CloseTable();
  kerba::EngineSession().RemovePassword(kerba::Utf8ToCp1251("Тайна1"));
}

// Cutting 40 bytes off the end of a valid file makes it damaged. A "yes" to the partial-read
// question opens what is left, with a status note and fewer than five rows.
TEST_F(WindowTest, ADamagedTableOpensInPartialModeOnRequest) {
  std::string bytes = kavri::test::ReadFile(path_);
  bytes.resize(bytes.size() - 40);
  const std::string damaged = dir_ / "damaged.d";
  kavri::test::WriteFile(damaged, bytes);
  dialogs_.answers = {"yes"};
  ASSERT_TRUE(Window().OpenFile(QString::fromStdString(damaged)));
  EXPECT_TRUE(dialogs_.shown.join("\n").contains("Открыть то, что удаётся прочитать?"));
  EXPECT_TRUE(Window().StatusText().contains("Таблица открыта частично")) << Window().StatusText().toStdString();
  EXPECT_LT(Window().Model().rowCount(), 5);
}

// A filter that does not parse shows its reason beside the box and leaves the last good view in
// place: three rows stay after "(Qty >= 1". With the case box checked, the lower-case field name
// and 'SMITH' still select one record.
TEST_F(WindowTest, TheFilterBoxAppliesOnEnterAndShowsErrorsBesideIt) {
  ASSERT_TRUE(Window().OpenFile(QString::fromStdString(path_)));
  Window().FilterEdit()->setText("Qty >= 10");
  Window().ApplyFilter();
  EXPECT_EQ(Window().Model().rowCount(), 3);
  EXPECT_TRUE(Window().FilterError()->text().isEmpty());
  EXPECT_EQ(Window().StatusText(), "Записей: 3 | Запись: 1");

  Window().FilterEdit()->setText("(Qty >= 1");
  Window().ApplyFilter();
  EXPECT_EQ(Window().FilterError()->text(), QString::fromUtf8("Непарные скобки"));
  EXPECT_EQ(Window().Model().rowCount(), 3);

  Window().FilterEdit()->setText("name = 'SMITH'");
  Window().FilterCase()->setChecked(true);
  Window().ApplyFilter();
  EXPECT_TRUE(Window().FilterError()->text().isEmpty());
  EXPECT_EQ(Window().Model().rowCount(), 1);
}

// Find moves both the table record and the grid row. A failed Find leaves the position alone, so
// RecNo stays 3 after "nobody". After "Clarkson" is appended as record 6, "Cl" first finds Clark
// (4), and FindNext then reaches record 6, grid row 5.
TEST_F(WindowTest, FindLocatesAndFindNextGoesOn) {
  ASSERT_TRUE(Window().OpenFile(QString::fromStdString(path_)));
  EXPECT_TRUE(Window().Find({0, "c", true, true}));
  EXPECT_EQ(Window().Table().RecNo(), 4);
  EXPECT_EQ(Window().Grid()->currentIndex().row(), 3);
  EXPECT_FALSE(Window().FindNext());
  EXPECT_TRUE(Window().Find({0, "BROWN", true, false}));
  EXPECT_EQ(Window().Table().RecNo(), 3);
  EXPECT_FALSE(Window().Find({0, "nobody", false, false}));
  EXPECT_EQ(Window().Table().RecNo(), 3);

  kerba::TKerbaTable& table = Window().Table();
  table.Append();
  table.FieldByName("Name")->SetAsString("Clarkson");
  table.Post();
  EXPECT_TRUE(Window().Find({0, "Cl", false, true}));
  EXPECT_EQ(Window().Table().RecNo(), 4);
  EXPECT_TRUE(Window().FindNext());
  EXPECT_EQ(Window().Table().RecNo(), 6);
  EXPECT_EQ(Window().Grid()->currentIndex().row(), 5);
}

// The grid moves to row 0 before the deletes, so the record deleted after "yes" is the first one.
// That is why saved[0] is the edited "Adams" from row 1, and saved[4] is the inserted "Новый".
TEST_F(WindowTest, EditsMarkTheTitleAndSaveWritesWithABackup) {
  ASSERT_TRUE(Window().OpenFile(QString::fromStdString(path_)));
  TKerbaTableModel& model = Window().Model();
  ASSERT_TRUE(model.setData(model.index(1, 0), "Adams"));
  EXPECT_TRUE(Window().isWindowModified());
  EXPECT_TRUE(Window().StatusText().contains("Правка"));
  // Leaving the row posts the edit.
  Window().Grid()->setCurrentIndex(model.index(3, 0));
  EXPECT_EQ(Window().Table().State(), kerba::dsBrowse);
  EXPECT_TRUE(Window().isWindowModified());

  // Escape cancels an edit.
  ASSERT_TRUE(model.setData(model.index(3, 0), "Clarke"));
  Window().CancelRecord();
  EXPECT_EQ(Cell(3, 0), "Clark");

  // Insert, and delete after the question.
  Window().InsertRecord();
  EXPECT_EQ(Window().Grid()->currentIndex().row(), 5);
  ASSERT_TRUE(model.setData(model.index(5, 0), "Новый"));
  Window().Grid()->setCurrentIndex(model.index(0, 0));
  EXPECT_EQ(model.rowCount(), 6);
  dialogs_.answers = {"no"};
  Window().DeleteRecord();
  EXPECT_EQ(model.rowCount(), 6);
  dialogs_.answers = {"yes"};
  Window().DeleteRecord();
  EXPECT_EQ(model.rowCount(), 5);

  // SaveTable keeps the pre-save file as a backup, compared byte for byte with what was on disk
  // before.
  const std::string before = kavri::test::ReadFile(path_);
  ASSERT_TRUE(Window().SaveTable());
  EXPECT_FALSE(Window().isWindowModified());
  EXPECT_EQ(kavri::test::ReadFile(kerba::BackupFileName(path_)), before);
  const std::vector<Values> saved = kavri::test::ReadTable(path_);
  ASSERT_EQ(saved.size(), 5u);
  EXPECT_EQ(saved[0].at("Name").AsString(), "Adams");
  EXPECT_EQ(saved[4].at("Name").AsString(), kerba::Utf8ToCp1251("Новый"));
}

// "cancel" keeps the window open and the table active, "discard" closes without writing (Qty stays
// 10), and "save" writes 12. Each answer belongs to its own question, three in all.
TEST_F(WindowTest, ClosingWithUnsavedChangesAsks) {
  ASSERT_TRUE(Window().OpenFile(QString::fromStdString(path_)));
  TKerbaTableModel& model = Window().Model();
  ASSERT_TRUE(model.setData(model.index(0, 1), "11"));
  dialogs_.answers = {"cancel"};
  EXPECT_FALSE(Window().close());
  EXPECT_TRUE(Window().Table().Active());
  dialogs_.answers = {"discard"};
  EXPECT_TRUE(Window().close());
  EXPECT_FALSE(Window().Table().Active());
  EXPECT_EQ(kavri::test::ReadTable(path_)[0].at("Qty").AsInteger(), 10);

  ASSERT_TRUE(Window().OpenFile(QString::fromStdString(path_)));
  ASSERT_TRUE(model.setData(model.index(0, 1), "12"));
  dialogs_.answers = {"save"};
  EXPECT_TRUE(Window().CloseTable());
  EXPECT_EQ(kavri::test::ReadTable(path_)[0].at("Qty").AsInteger(), 12);
  EXPECT_EQ(dialogs_.shown.count(), 3);
}

// Each pane item names its kind, field and detail. Row 2's Photo bytes give a note instead of a
// picture. An empty Memo is offered as an empty text box only when the table is editable; opened
// read-only, the same record shows the "no pictures or texts" note.
TEST_F(WindowTest, ThePaneShowsPicturesTextsAndCatalogueFiles) {
  ASSERT_TRUE(Window().OpenFile(QString::fromStdString(path_)));
  EXPECT_EQ(Window().Pane()->Items(), QStringList({"text Notes: первая запись", "picture Photo 64x48"}));
  Window().Grid()->setCurrentIndex(Window().Model().index(2, 0));
  ASSERT_EQ(Window().Pane()->Items().size(), 2);
  EXPECT_TRUE(Window().Pane()->Items()[1].startsWith("note Photo: данные не JPEG и не PNG"));
  // An empty Memo is shown, empty, to be written; read-only, it is not.
  Window().Grid()->setCurrentIndex(Window().Model().index(1, 0));
  EXPECT_EQ(Window().Pane()->Items(), QStringList({"text Notes: "}));
  ASSERT_TRUE(Window().OpenFileReadOnly(QString::fromStdString(path_)));
  Window().Grid()->setCurrentIndex(Window().Model().index(1, 0));
  EXPECT_EQ(Window().Pane()->Items(), QStringList({"note Нет картинок и текстов в этой записи"}));

  // A Kavri 3.x catalogue: the files that Img1 and Img2 name.
  const std::string picture = dir_ / "images/КП-1_1.jpg";
  kavri::test::WriteFile(picture, PictureBytes(40, 30, "JPEG"));
  // The catalogue's Img1 and Img2 hold file paths in Cp1251. The pane shows the existing file with
  // its size and the absent one as missing, with its path.
  const std::string catalogue = dir_ / "Kavri3/Table/delmo3table.d";
  WriteTable(catalogue, kavri::test::CatalogueFields(false),
             {{{"RegN", Text("КП-1")},
               {"Img1", kerba::TVariant(kerba::Utf8ToCp1251(picture))},
               {"Img2", kerba::TVariant(kerba::Utf8ToCp1251(dir_ / "images/КП-1_2.jpg"))}}});
  ASSERT_TRUE(Window().OpenFile(QString::fromStdString(catalogue)));
  EXPECT_EQ(Window().Pane()->Items(),
            QStringList({"text Descr: ", "text Note: ", "file Img1 40x30",
                         QString::fromStdString("missing Img2: " + (dir_ / "images/КП-1_2.jpg"))}));
}

}  // namespace
}  // namespace kerbaview::test
