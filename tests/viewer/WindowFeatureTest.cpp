// kerbaview's window beyond browsing and editing: export of the view, copy
// and paste, going to a record, the column filters, sorting by several
// columns, find by any part and replace, pictures and Memo texts, remembered
// settings, drag and drop, read-only opening and undoing all changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTableView>
#include <QUrl>
#include <sstream>

#include "ColumnFilterBar.h"
#include "KerbaTableModel.h"
#include "RecordPane.h"
#include "ScriptedDialogs.h"
#include "ToolEnvironment.h"
#include "ViewerTables.h"
#include "ViewerWindow.h"
#include "components/KerbaTable.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/UiHooks.h"

namespace kerbaview::test {
namespace {

using kavri::test::TempDir;
using kerba::TVariant;

QString Q(const std::string& path) { return QString::fromStdString(path); }

// Goods: Id AutoInc, Name String(40), Active Boolean, Price Float, Bought Date, Notes Memo, Photo Graphic.
std::vector<FieldSpec> GoodsFields() {
  using namespace kerba;
  return {{"Id", ftAutoInc},     {"Name", ftString, 40}, {"Active", ftBoolean}, {"Price", ftFloat},
          {"Bought", ftDate},    {"Notes", ftMemo},      {"Photo", ftGraphic}};
}

// Four goods; "Стул" has no price, date or flag (empty values).
std::vector<Values> FourGoods() {
  return {
      {{"Name", Text("Лампа")}, {"Active", TVariant(true)}, {"Price", TVariant(99.5)}, {"Bought", Text("31.01.2005")},
       {"Notes", Text("две\nстроки; и \"кавычки\"")}},
      {{"Name", Text("Стул")}},
      {{"Name", Text("стол")}, {"Active", TVariant(false)}, {"Price", TVariant(1200.0)}, {"Bought", Text("01.02.2005")}},
      {{"Name", Text("Ваза")}, {"Active", TVariant(true)}, {"Price", TVariant(7.25)}, {"Bought", Text("15.03.2004")}},
  };
}

class WindowFeatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = kerba::FormatSettings();
    kerba::TFormatSettings& fs = kerba::FormatSettings();
    fs.DecimalSeparator = ',';
    fs.DateSeparator = '.';
    fs.ShortDateFormat = "dd/mm/yyyy";
    SetViewerDialogs(&dialogs_);
    InstallViewerUiHooks();
    path_ = dir_ / "goods.d";
    std::vector<Values> goods = FourGoods();
    goods[0]["Photo"] = TVariant(PictureBytes(16, 12, "PNG"));
    WriteTable(path_, GoodsFields(), goods);
  }
  void TearDown() override {
    window_.reset();
    SetViewerDialogs(nullptr);
    kerba::ResetUiHooks();
    kerba::FormatSettings() = saved_;
  }
  TViewerWindow& Window() {
    if (!window_) window_ = std::make_unique<TViewerWindow>();
    return *window_;
  }
  TKerbaTableModel& Model() { return Window().Model(); }
  QString Cell(int row, int column) { return Model().index(row, column).data().toString(); }
  QStringList Column(int column) {
    QStringList values;
    for (int row = 0; row < Model().rowCount(); ++row) values << Cell(row, column);
    return values;
  }
  void Open() { ASSERT_TRUE(Window().OpenFile(Q(path_))) << dialogs_.shown.join("\n").toStdString(); }
  void Select(int top, int left, int bottom, int right) {
    QTableView* grid = Window().Grid();
    grid->setCurrentIndex(Model().index(top, left));
    grid->selectionModel()->select(QItemSelection(Model().index(top, left), Model().index(bottom, right)),
                                   QItemSelectionModel::ClearAndSelect);
  }

  kerba::TFormatSettings saved_;
  TempDir dir_;
  std::string path_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<TViewerWindow> window_;
};

// ---- Export -----------------------------------------------------------------------

TEST_F(WindowFeatureTest, ExportsTheFilteredSortedViewAsCsvInBothCodePages) {
  Open();
  Window().FilterEdit()->setText("Price > 7");
  Window().ApplyFilter();
  Model().sort(1, Qt::DescendingOrder);
  ASSERT_EQ(Column(1), QStringList({"стол", "Лампа", "Ваза"}));

  const std::string csv = dir_ / "view.csv";
  ASSERT_TRUE(Window().ExportView(Q(csv), TExportFormat::efCsvUtf8));
  // Pictures are left out, a Memo keeps its lines inside quotes, Booleans and
  // numbers and dates read as a Russian Excel reads them.
  const std::string expected =
      "\xEF\xBB\xBF"
      "Id;Name;Active;Price;Bought;Notes;Photo\r\n"
      "3;стол;Нет;1200;01.02.2005;;\r\n"
      "1;Лампа;Да;99,5;31.01.2005;\"две\nстроки; и \"\"кавычки\"\"\";\r\n"
      "4;Ваза;Да;7,25;15.03.2004;;\r\n";
  EXPECT_EQ(kavri::test::ReadFile(csv), expected);

  ASSERT_TRUE(Window().ExportView(Q(csv), TExportFormat::efCsv1251));
  EXPECT_EQ(kavri::test::ReadFile(csv), kerba::Utf8ToCp1251(expected.substr(3)));

  // Empty texts and dates are empty fields (an empty number or Boolean reads
  // as the grid shows it); "," as the separator quotes the decimal commas.
  Window().FilterEdit()->clear();
  Window().ApplyFilter();
  Model().sort(-1);
  ASSERT_TRUE(Window().ExportView(Q(csv), TExportFormat::efCsvComma));
  const std::string all = kavri::test::ReadFile(csv);
  EXPECT_NE(all.find("\r\n2,Стул,Нет,0,,,\r\n"), std::string::npos) << all;
  EXPECT_NE(all.find("\r\n1,Лампа,Да,\"99,5\",31.01.2005,"), std::string::npos) << all;
}

TEST_F(WindowFeatureTest, AStoppedExportLeavesTheTargetAsItWas) {
  Open();
  const std::string target = dir_ / "kept.csv";
  kavri::test::WriteFile(target, "what was there");
  int reports = 0;
  const auto stop = [&](int done, int total) {
    ++reports;
    EXPECT_EQ(done, total);  // a small view reports once, at its end
    throw kerba::EAbort();
  };
  EXPECT_THROW(ExportViewCsv(Window().Table(), {Model().FieldAt(1)}, target, {}, stop), kerba::EAbort);
  EXPECT_THROW(ExportViewJsonLines(Window().Table(), target, stop), kerba::EAbort);
  EXPECT_THROW(ExportViewTable(Window().Table(), target, stop), kerba::EAbort);
  EXPECT_EQ(reports, 3);
  EXPECT_EQ(kavri::test::ReadFile(target), "what was there");
}

TEST_F(WindowFeatureTest, JsonLinesAreWhatKerbatoolDumpWritesForTheSameView) {
  Open();
  Window().FilterEdit()->setText("Price > 7");
  Window().ApplyFilter();
  Model().sort(1, Qt::DescendingOrder);
  const std::string jsonl = dir_ / "view.jsonl";
  ASSERT_TRUE(Window().ExportView(Q(jsonl), TExportFormat::efJsonLines));

  std::ostringstream out;
  std::ostringstream err;
  kerba::tool::TToolEnvironment env;
  env.Out = &out;
  env.Err = &err;
  env.GetEnv = [](const char*) { return std::optional<std::string>(); };
  ASSERT_EQ(kerba::tool::RunKerbaTool({"dump", path_, "--index", "Name", "--descending", "--filter", "Price > 7"}, env),
            0)
      << err.str();
  EXPECT_EQ(kavri::test::ReadFile(jsonl), out.str());
  EXPECT_NE(out.str().find("\"Name\": \"стол\""), std::string::npos) << out.str();
}

TEST_F(WindowFeatureTest, ANewTableHoldsTheViewsRecordsWithTheirNumbers) {
  Open();
  Window().FilterEdit()->setText("Active = TRUE");
  Window().ApplyFilter();
  Model().sort(3);  // by price
  const std::string copy = dir_ / "active.d";
  ASSERT_TRUE(Window().ExportView(Q(copy), TExportFormat::efTable));
  // A table with an AutoInc field reads back in the order of its numbers.
  const std::vector<Values> records = kavri::test::ReadTable(copy);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].at("Id").AsInteger(), 1);
  EXPECT_EQ(records[0].at("Photo").AsString(), PictureBytes(16, 12, "PNG"));
  EXPECT_EQ(records[0].at("Notes").AsString(), kerba::Utf8ToCp1251("две\nстроки; и \"кавычки\""));
  EXPECT_EQ(records[1].at("Name").AsString(), kerba::Utf8ToCp1251("Ваза"));
  EXPECT_EQ(records[1].at("Id").AsInteger(), 4);
  // Without one, in the view's order.
  const std::string people = dir_ / "people.d";
  WriteTable(people, PeopleFields(), FivePeople());
  ASSERT_TRUE(Window().OpenFile(Q(people)));
  Model().sort(1, Qt::DescendingOrder);
  ASSERT_TRUE(Window().ExportView(Q(dir_ / "people-by-qty.d"), TExportFormat::efTable));
  QStringList names;
  for (const Values& record : kavri::test::ReadTable(dir_ / "people-by-qty.d"))
    names << FromEngine(record.at("Name").AsString());
  EXPECT_EQ(names, QStringList({"Brown", "Clark", "Smith", "Ёжиков", "adams"}));
  ASSERT_TRUE(Window().OpenFile(Q(path_)));

  // The open table's own file is never an export's target, under any spelling.
  const std::string before = kavri::test::ReadFile(path_);
  EXPECT_FALSE(Window().ExportView(Q(dir_ / "./goods.d"), TExportFormat::efTable));
  EXPECT_TRUE(dialogs_.shown.last().contains("файл самой открытой таблицы")) << dialogs_.shown.last().toStdString();
  EXPECT_EQ(kavri::test::ReadFile(path_), before);

  // A target that cannot be written: the reason, and no file.
  EXPECT_FALSE(Window().ExportView(Q(dir_ / "missing-folder/x.csv"), TExportFormat::efCsvUtf8));
  EXPECT_TRUE(dialogs_.shown.last().startsWith("error: Не удалось выгрузить вид")) << dialogs_.shown.last().toStdString();
}

// ---- Clipboard ----------------------------------------------------------------------

TEST_F(WindowFeatureTest, CopiesARangeWithHeadersAndPastesItIntoCells) {
  Open();
  Select(0, 1, 1, 3);
  EXPECT_EQ(Window().SelectionText(true), "Name\tActive\tPrice\nЛампа\tДа\t99,5\nСтул\tНет\t0\n");
  EXPECT_EQ(Window().SelectionText(false), "Лампа\tДа\t99,5\nСтул\tНет\t0\n");
  Window().CopySelection(true);
  EXPECT_EQ(QApplication::clipboard()->text(), Window().SelectionText(true));

  // Two rows of two cells from a spreadsheet, into Name and Active of rows 3 and 4.
  Window().Grid()->setCurrentIndex(Model().index(2, 1));
  ASSERT_TRUE(Window().PasteText("Стол\tДа\r\nВаза синяя\tНет\r\n")) << dialogs_.shown.join("\n").toStdString();
  EXPECT_EQ(Column(1), QStringList({"Лампа", "Стул", "Стол", "Ваза синяя"}));
  EXPECT_EQ(Window().Table().State(), kerba::dsBrowse) << "the last pasted row is posted";
  EXPECT_TRUE(Window().isWindowModified());

  // A value the field refuses stops the paste there; what went in before stays.
  const QString flag = Cell(1, 2);
  Window().Grid()->setCurrentIndex(Model().index(0, 2));
  EXPECT_FALSE(Window().PasteText("Нет\t12,5\nДа\tдорого\n"));
  EXPECT_FALSE(dialogs_.shown.isEmpty());
  Window().CancelRecord();
  EXPECT_EQ(Cell(0, 3), "12,5");
  EXPECT_EQ(Cell(1, 2), flag);
}

// ---- Going to a record, column filters, sorting ---------------------------------------------

TEST_F(WindowFeatureTest, GoesToARecordNumberOfTheView) {
  Open();
  EXPECT_TRUE(Window().GoToRecord(" 3 "));
  EXPECT_EQ(Window().Grid()->currentIndex().row(), 2);
  EXPECT_EQ(Window().Table().RecNo(), 3);
  EXPECT_FALSE(Window().GoToRecord("9"));
  EXPECT_EQ(dialogs_.shown.last(), "error: Нет записи с номером 9: записи пронумерованы от 1 до 4");
  EXPECT_EQ(Window().Table().RecNo(), 3);
}

TEST_F(WindowFeatureTest, ColumnBoxesAndTheExpressionFilterTogether) {
  Open();
  TColumnFilterBar* boxes = Window().ColumnFilters();
  ASSERT_EQ(boxes->Count(), 7);
  EXPECT_FALSE(boxes->Edit(6)->isEnabled()) << "pictures are not filtered";

  boxes->SetText(1, "ст");  // Name contains "ст", in any case
  Window().ApplyFilter();
  EXPECT_EQ(Column(1), QStringList({"Стул", "стол"}));
  Window().FilterEdit()->setText("Price > 100");
  Window().ApplyFilter();
  EXPECT_EQ(Column(1), QStringList({"стол"}));

  // An expression with an open quote cannot swallow the boxes' conditions.
  Window().FilterEdit()->setText("Name = '");
  Window().ApplyFilter();
  EXPECT_EQ(Column(1), QStringList({"Стул", "стол"}));

  // A wrong box: its reason beside the filter, the box marked, the view as it was.
  Window().FilterEdit()->clear();
  boxes->SetText(4, ">= вчера");
  Window().ApplyFilter();
  EXPECT_EQ(Window().FilterError()->text(), "«вчера» — не дата (поле «Bought»)");
  EXPECT_FALSE(boxes->Edit(4)->styleSheet().isEmpty());
  EXPECT_EQ(Column(1), QStringList({"Стул", "стол"}));
  boxes->SetText(4, ">= 2005-01-01");  // the ISO form is read too
  Window().ApplyFilter();
  EXPECT_TRUE(Window().FilterError()->text().isEmpty());
  EXPECT_TRUE(boxes->Edit(4)->styleSheet().isEmpty());
  EXPECT_EQ(Column(1), QStringList({"стол"}));
}

TEST_F(WindowFeatureTest, SortsBySeveralColumnsAndBackToFileOrder) {
  Open();
  Model().sort(2);  // Active: true (stored as -1) before false
  Window().AddSortColumn(1);
  EXPECT_EQ(Column(1), QStringList({"Ваза", "Лампа", "Стул", "стол"}));
  EXPECT_EQ(Model().headerData(1, Qt::Horizontal).toString(), "Name [2]");
  EXPECT_EQ(Window().Table().IndexFieldNames(), "Active;Name");

  Window().SortInFileOrder();
  EXPECT_EQ(Column(1), QStringList({"Лампа", "Стул", "стол", "Ваза"}));
  EXPECT_EQ(Model().headerData(1, Qt::Horizontal).toString(), "Name");

  // From the keyboard: by the current column, down.
  Window().Grid()->setCurrentIndex(Model().index(0, 3));
  Window().SortByCurrentColumn(Qt::DescendingOrder);
  EXPECT_EQ(Column(1), QStringList({"стол", "Лампа", "Ваза", "Стул"}));
}

// ---- Find and replace ---------------------------------------------------------------------------

TEST_F(WindowFeatureTest, FindsAnyPartAndReplacesWithinAColumn) {
  Open();
  TFindRequest find{1, "ТО", true, false, true};
  EXPECT_TRUE(Window().Find(find));
  EXPECT_EQ(Window().Table().RecNo(), 3);  // "стол": the first with "то" in it
  EXPECT_FALSE(Window().FindNext());
  find.CaseInsensitive = false;
  EXPECT_FALSE(Window().Find(find));
  // A Memo's text is searched too.
  EXPECT_TRUE(Window().Find({5, "кавычки", false, false, true}));
  EXPECT_EQ(Window().Table().RecNo(), 1);

  EXPECT_EQ(Window().ReplaceInColumn({1, "с", "С", false, false}), 1);  // "Стул" has no small "с"
  EXPECT_EQ(Column(1), QStringList({"Лампа", "Стул", "Стол", "Ваза"}));
  // Whole values only, ignoring case; the other columns are left alone.
  EXPECT_EQ(Window().ReplaceInColumn({1, "СТОЛ", "Стол дубовый", true, true}), 1);
  EXPECT_EQ(Column(1), QStringList({"Лампа", "Стул", "Стол дубовый", "Ваза"}));
  EXPECT_TRUE(Window().isWindowModified());

  // A replacement the field refuses stops there with the record's number.
  Window().FilterEdit()->setText("Price > 50");
  Window().ApplyFilter();
  EXPECT_EQ(Window().ReplaceInColumn({3, "9", "x", false, false}), -1);
  EXPECT_TRUE(dialogs_.shown.last().startsWith("error: Замена остановлена на записи 1")) << dialogs_.shown.last().toStdString();
  EXPECT_EQ(Window().Table().State(), kerba::dsBrowse);
  EXPECT_EQ(Cell(0, 3), "99,5");
}

// ---- Pictures and Memo texts ------------------------------------------------------------------

TEST_F(WindowFeatureTest, PicturesGoToFilesAndComeFromThemAndMemosAreEditedInThePane) {
  Open();
  const std::string saved = dir_ / "lamp.png";
  ASSERT_TRUE(Window().SavePicture(Q(saved)));
  EXPECT_EQ(kavri::test::ReadFile(saved), PictureBytes(16, 12, "PNG"));
  Window().Grid()->setCurrentIndex(Model().index(1, 0));
  EXPECT_FALSE(Window().SavePicture(Q(dir_ / "none.png")));
  EXPECT_EQ(dialogs_.shown.last(), "error: В поле «Photo» этой записи нет данных");

  const std::string jpeg = dir_ / "chair.jpg";
  kavri::test::WriteFile(jpeg, PictureBytes(30, 20, "JPEG"));
  ASSERT_TRUE(Window().LoadPicture(Q(jpeg)));
  EXPECT_TRUE(Window().Pane()->Items().contains("picture Photo 30x20")) << Window().Pane()->Items().join("|").toStdString();
  // What is no picture is put in only when the user says so.
  const std::string text = dir_ / "notes.txt";
  kavri::test::WriteFile(text, "just text");
  dialogs_.answers = {"no"};
  EXPECT_FALSE(Window().LoadPicture(Q(text)));
  EXPECT_TRUE(Window().Pane()->Items().contains("picture Photo 30x20"));

  // The chair has no Memo yet: the pane offers an empty box for it.
  QPlainTextEdit* memo = Window().Pane()->MemoEdit("Notes");
  ASSERT_NE(memo, nullptr);
  EXPECT_FALSE(memo->isReadOnly());
  EXPECT_TRUE(memo->toPlainText().isEmpty());
  ASSERT_TRUE(Window().SetMemoText("Notes", "Венский стул,\nбук"));
  ASSERT_TRUE(Window().SaveTable());
  const std::vector<Values> records = kavri::test::ReadTable(path_);
  EXPECT_EQ(records[1].at("Notes").AsString(), kerba::Utf8ToCp1251("Венский стул,\nбук"));
  EXPECT_EQ(records[1].at("Photo").AsString(), PictureBytes(30, 20, "JPEG"));
}

// ---- Settings, recent files, drag and drop, read-only, undo all ------------------------------------

TEST_F(WindowFeatureTest, EachTableComesBackAsItWasLeft) {
  Open();
  Window().Grid()->setColumnWidth(1, 211);
  Model().sort(2, Qt::DescendingOrder);
  Window().AddSortColumn(1);
  Window().ColumnFilters()->SetText(1, "а");
  Window().FilterEdit()->setText("Price > 1");
  Window().ApplyFilter();
  const QStringList shown = Column(1);
  ASSERT_EQ(shown, QStringList({"Лампа", "Ваза"}));
  ASSERT_TRUE(Window().CloseTable());
  EXPECT_EQ(Window().ColumnFilters()->Count(), 0);

  // Another table with other fields knows nothing of it.
  const std::string people = dir_ / "people.d";
  WriteTable(people, PeopleFields(), FivePeople());
  ASSERT_TRUE(Window().OpenFile(Q(people)));
  EXPECT_EQ(Model().rowCount(), 5);
  EXPECT_TRUE(Window().FilterEdit()->text().isEmpty());

  Open();
  EXPECT_EQ(Window().Grid()->columnWidth(1), 211);
  EXPECT_EQ(Model().SortColumns(), QList<int>({2, 1}));
  EXPECT_EQ(Model().SortOrder(), Qt::DescendingOrder);
  EXPECT_EQ(Window().ColumnFilters()->Text(1), "а");
  EXPECT_EQ(Window().FilterEdit()->text(), "Price > 1");
  EXPECT_EQ(Column(1), shown);

  // The recent files, the newest first.
  QSettings settings;
  EXPECT_EQ(RecentFiles(settings).mid(0, 2), QStringList({Q(path_), Q(people)}));
}

TEST_F(WindowFeatureTest, AFileDroppedOnTheWindowOpens) {
  EXPECT_TRUE(Window().acceptDrops());
  QMimeData text;
  text.setText("goods.d");
  EXPECT_FALSE(Window().OpenDropped(text));
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(Q(path_)), QUrl::fromLocalFile(Q(dir_ / "other.d"))});
  EXPECT_TRUE(Window().OpenDropped(files));
  EXPECT_TRUE(Window().Table().Active());
  EXPECT_EQ(Model().rowCount(), 4);
}

TEST_F(WindowFeatureTest, AReadOnlyTableCannotBeChanged) {
  ASSERT_TRUE(Window().OpenFileReadOnly(Q(path_)));
  EXPECT_TRUE(Window().IsReadOnly());
  EXPECT_FALSE(Model().flags(Model().index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_FALSE(Model().setData(Model().index(0, 1), "x"));
  Window().Grid()->setCurrentIndex(Model().index(0, 1));
  EXPECT_FALSE(Window().PasteText("x"));
  EXPECT_EQ(dialogs_.shown.last(), "error: Таблица открыта только для чтения: вставлять некуда.");
  EXPECT_FALSE(Window().SaveTable());
  // Exporting still works: the way out.
  EXPECT_TRUE(Window().ExportView(Q(dir_ / "out.csv"), TExportFormat::efCsvUtf8));

  // An ordinary open afterwards may edit again.
  ASSERT_TRUE(Window().OpenFile(Q(path_)));
  EXPECT_FALSE(Window().IsReadOnly());
  EXPECT_TRUE(Model().setData(Model().index(0, 1), "x"));
}

TEST_F(WindowFeatureTest, UndoAllDropsEveryUnsavedChange) {
  Open();
  EXPECT_FALSE(Window().UndoAllChanges()) << "nothing to undo";
  EXPECT_TRUE(dialogs_.shown.isEmpty());

  ASSERT_TRUE(Model().setData(Model().index(0, 1), "Торшер"));
  Window().Grid()->setCurrentIndex(Model().index(2, 1));  // posts
  dialogs_.answers = {"yes"};
  Window().DeleteRecord();
  Window().InsertRecord();
  ASSERT_TRUE(Model().setData(Model().index(3, 1), "Новый"));
  Window().Grid()->setCurrentIndex(Model().index(0, 1));
  ASSERT_TRUE(Model().setData(Model().index(1, 1), "Табурет"));  // pending, not posted
  ASSERT_EQ(Column(1), QStringList({"Торшер", "Табурет", "Ваза", "Новый"}));

  dialogs_.answers = {"no"};
  EXPECT_FALSE(Window().UndoAllChanges());
  EXPECT_EQ(Model().rowCount(), 4);
  dialogs_.answers = {"yes"};
  EXPECT_TRUE(Window().UndoAllChanges());
  EXPECT_EQ(dialogs_.shown.last(), "ask: Отменить все несохранённые изменения таблицы «goods.d»?");
  EXPECT_EQ(Column(1), QStringList({"Лампа", "Стул", "стол", "Ваза"}));
  EXPECT_FALSE(Window().isWindowModified());
  EXPECT_FALSE(Window().Table().HasChanges());
}

}  // namespace
}  // namespace kerbaview::test
