// The table model over a dataset: checked by Qt's model tester through every
// change, and for what the grid sees and does.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QIdentityProxyModel>
#include <QSignalSpy>
#include <QTableView>
#include <set>

#include "KerbaTableModel.h"
#include "ViewerTables.h"
#include "components/KerbaTable.h"

namespace kerbaview::test {
namespace {

// An open in-memory table with the fields and records.
void Fill(kerba::TKerbaTable& table, const std::vector<FieldSpec>& fields, const std::vector<Values>& records) {
  // Field definitions have to be added before Open. Each record is appended, filled and posted,
  // then committed, and First leaves every test starting at record 1.
  for (const FieldSpec& field : fields) table.FieldDefs().Add(field.name, field.type, field.size);
  table.Open();
  for (const Values& record : records) {
    table.Append();
    for (const auto& [name, value] : record) table.FieldByName(name)->SetValue(value);
    table.Post();
  }
  table.CommitChanges();
  table.First();
}

QStringList Column(const TKerbaTableModel& model, int column) {
  QStringList values;
  // The values are read through the model only, so reading them must not move the dataset.
  for (int row = 0; row < model.rowCount(); ++row) values << model.index(row, column).data().toString();
  return values;
}

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(table_, PeopleFields(), FivePeople());
    model_ = std::make_unique<TKerbaTableModel>(table_);
    // With Fatal reporting, the tester checks the model's invariants after every signal it emits
    // during each test and stops the test at the first breach.
    tester_ = std::make_unique<QAbstractItemModelTester>(model_.get(),
                                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
    errors_ = std::make_unique<QSignalSpy>(model_.get(), &TKerbaTableModel::EngineError);
  }
  // Returns the first argument of the last EngineError signal, or an empty string when none was
  // emitted.
  QString LastError() const { return errors_->isEmpty() ? QString() : errors_->last().at(0).toString(); }

  kerba::TKerbaTable table_;
  std::unique_ptr<TKerbaTableModel> model_;
  std::unique_ptr<QAbstractItemModelTester> tester_;
  std::unique_ptr<QSignalSpy> errors_;
};

TEST_F(ModelTest, ShowsEveryRecordAndFieldWithoutMovingTheDataset) {
  // The dataset is put on record 3 before any cell is read; the scroll counter then shows that
  // reading the whole view never moves it.
  table_.SetRecNo(3);
  int scrolls = 0;
  table_.AfterScroll = [&](kerba::TDataSet&) { ++scrolls; };
  ASSERT_EQ(model_->rowCount(), 5);
  ASSERT_EQ(model_->columnCount(), 5);
  EXPECT_EQ(Column(*model_, 0), QStringList({"Smith", "adams", "Brown", "Clark", "Ёжиков"}));
  EXPECT_EQ(model_->index(4, 1).data().toString(), "5");
  EXPECT_EQ(model_->headerData(2, Qt::Horizontal).toString(), "Born");
  EXPECT_EQ(model_->headerData(0, Qt::Vertical).toString(), "1");
  // Smith has notes and adams has none, so the memo cell shows its text in capitals only when the
  // memo holds something.
  EXPECT_EQ(model_->index(0, 3).data().toString(), "(MEMO)");
  EXPECT_EQ(model_->index(1, 3).data().toString(), "(Memo)");
  // Numbers are right-aligned, texts left.
  EXPECT_TRUE(model_->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
  EXPECT_TRUE(model_->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
  // Texts are typed in cells; BLOB kinds are not.
  EXPECT_TRUE(model_->flags(model_->index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model_->flags(model_->index(0, 3)) & Qt::ItemIsEditable);
  EXPECT_EQ(scrolls, 0);
  EXPECT_EQ(table_.RecNo(), 3);
  // CurrentRow is 0-based, so record 3 is row 2.
  EXPECT_EQ(model_->CurrentRow(), 2);
}

TEST_F(ModelTest, SortsByAColumnBothWaysAndIgnoringCaseOnRequest) {
  model_->sort(0, Qt::AscendingOrder);
  // Sorting sets the dataset's index fields to the column's name; with case counted, "adams"
  // follows the capitals and the Cyrillic name comes last.
  EXPECT_EQ(Column(*model_, 0), QStringList({"Brown", "Clark", "Smith", "adams", "Ёжиков"}));
  EXPECT_EQ(table_.IndexFieldNames(), "Name");
  model_->sort(0, Qt::DescendingOrder);
  EXPECT_EQ(Column(*model_, 0).first(), "Ёжиков");
  model_->SetCaseInsensitiveSort(true);
  // Ignoring case re-sorts the current column in the current direction, so descending now puts
  // "adams" last.
  EXPECT_EQ(Column(*model_, 0), QStringList({"Ёжиков", "Smith", "Clark", "Brown", "adams"}));
  model_->sort(1, Qt::AscendingOrder);
  // Integers sort by value, not as text, so 5 comes before 10.
  EXPECT_EQ(Column(*model_, 1), QStringList({"0", "5", "10", "20", "30"}));
  EXPECT_EQ(model_->SortColumn(), 1);

  // A memo is no key: the engine's message, and the order stays.
  model_->sort(3, Qt::AscendingOrder);
  EXPECT_FALSE(LastError().isEmpty());
  EXPECT_EQ(model_->SortColumn(), 1);
  EXPECT_EQ(Column(*model_, 1), QStringList({"0", "5", "10", "20", "30"}));
  // A column of -1 drops the sort and brings back the order the records were added in.
  model_->sort(-1, Qt::AscendingOrder);
  EXPECT_EQ(Column(*model_, 0).first(), "Smith");
}

TEST_F(ModelTest, FiltersWithTheEngineLanguageAndKeepsTheViewOnAnError) {
  // An empty return means the filter was applied; the second argument makes it ignore case, which
  // is what lets 'ё%' match Ёжиков.
  EXPECT_EQ(model_->ApplyFilter("Qty > 5 AND Name LIKE '%r%'", false), "");
  EXPECT_EQ(Column(*model_, 0), QStringList({"Brown", "Clark"}));
  EXPECT_EQ(model_->ApplyFilter("Name LIKE 'ё%'", true), "");
  EXPECT_EQ(Column(*model_, 0), QStringList({"Ёжиков"}));
  EXPECT_EQ(model_->ApplyFilter("Qty > 5", false), "");

  // Each broken filter returns the engine's message and leaves "Qty > 5" in force, which keeps the
  // rows Smith, Brown and Clark.
  for (const char* bad : {"(Qty > 5", "Nosuch = 1", "Name LIKE 'a", "Qty > 5 AND (Name = 'x'"}) {
    const QString error = model_->ApplyFilter(bad, false);
    EXPECT_FALSE(error.isEmpty()) << bad;
    EXPECT_EQ(Column(*model_, 0), QStringList({"Smith", "Brown", "Clark"})) << bad;
    EXPECT_EQ(table_.Filter(), "Qty > 5") << bad;
  }
  // A blank filter switches filtering off rather than being reported as an error.
  EXPECT_EQ(model_->ApplyFilter("  ", false), "");
  EXPECT_EQ(model_->rowCount(), 5);
  EXPECT_FALSE(table_.Filtered());
}

TEST_F(ModelTest, EditsGoThroughTheDatasetAndPostOnLeavingTheRow) {
  // Typing into a cell puts the dataset into edit mode on that row, and the cell shows the new
  // value before it is posted.
  ASSERT_TRUE(model_->setData(model_->index(2, 0), "Browning"));
  EXPECT_EQ(table_.State(), kerba::dsEdit);
  EXPECT_EQ(model_->CurrentRow(), 2);
  EXPECT_EQ(model_->index(2, 0).data().toString(), "Browning");
  EXPECT_TRUE(model_->setData(model_->index(2, 1), "31"));

  // A value the field refuses: the engine's message, the edit stays open.
  EXPECT_FALSE(model_->setData(model_->index(2, 1), "много"));
  EXPECT_TRUE(LastError().contains("много")) << LastError().toStdString();
  EXPECT_EQ(table_.State(), kerba::dsEdit);
  EXPECT_EQ(model_->index(2, 1).data().toString(), "31");

  // Leaving the row posts.
  EXPECT_TRUE(model_->MoveToRow(0));
  EXPECT_EQ(table_.State(), kerba::dsBrowse);
  EXPECT_EQ(table_.RecNo(), 1);
  EXPECT_EQ(model_->index(2, 0).data().toString(), "Browning");
  EXPECT_EQ(table_.ChangeCount(), 1);

  // Typing into another row moves there and posts nothing else.
  EXPECT_TRUE(model_->setData(model_->index(4, 0), "Ежов"));
  EXPECT_EQ(table_.RecNo(), 5);
  table_.Cancel();
  EXPECT_EQ(model_->index(4, 0).data().toString(), "Ёжиков");

  // A text outside code page 1251 is refused before it reaches the field.
  EXPECT_FALSE(model_->setData(model_->index(0, 0), "日本"));
  EXPECT_FALSE(LastError().isEmpty());
}

TEST_F(ModelTest, ANewRecordIsTheLastRowUntilItIsPostedAndDeletedRowsGo) {
  // A new record shows as the last row, marked "*", even while the view is sorted; after Post the
  // row count stays the same and the record takes its place in the sorted order.
  model_->sort(0, Qt::AscendingOrder);
  table_.Append();
  ASSERT_EQ(model_->rowCount(), 6);
  EXPECT_TRUE(model_->IsInsertRow(5));
  EXPECT_EQ(model_->CurrentRow(), 5);
  EXPECT_EQ(model_->headerData(5, Qt::Vertical).toString(), "*");
  EXPECT_TRUE(model_->setData(model_->index(5, 0), "Anders"));
  EXPECT_EQ(model_->index(5, 0).data().toString(), "Anders");
  table_.Post();
  EXPECT_EQ(model_->rowCount(), 6);
  EXPECT_EQ(Column(*model_, 0).count("Anders"), 1);

  table_.Append();
  EXPECT_EQ(model_->rowCount(), 7);
  table_.Cancel();
  EXPECT_EQ(model_->rowCount(), 6);

  model_->MoveToRow(0);
  const QString first = model_->index(0, 0).data().toString();
  // Delete removes the current record, which MoveToRow(0) selected.
  table_.Delete();
  EXPECT_EQ(model_->rowCount(), 5);
  EXPECT_FALSE(Column(*model_, 0).contains(first));

  // Closing and opening again is followed.
  table_.Close();
  EXPECT_EQ(model_->rowCount(), 0);
  EXPECT_EQ(model_->columnCount(), 0);
  EXPECT_EQ(model_->CurrentRow(), -1);
}

TEST_F(ModelTest, FindsTheNextMatchingRowWithoutMoving) {
  // The arguments are the column, the text, whether to ignore case, whether a part of the value is
  // enough, and the row to search after. Searching after row 0 skips Smith and finds nothing, so
  // the search does not wrap around, and the dataset stays on record 1.
  EXPECT_EQ(model_->FindRow(0, "clark", true, false, -1), 3);
  EXPECT_EQ(model_->FindRow(0, "clark", false, false, -1), -1);
  EXPECT_EQ(model_->FindRow(0, "ё", true, true, -1), 4);
  EXPECT_EQ(model_->FindRow(1, "2", false, true, -1), 3);
  EXPECT_EQ(model_->FindRow(0, "Smith", false, false, 0), -1);
  EXPECT_EQ(table_.RecNo(), 1);
}

// Records the rows the grid asks for.
class RecordingProxy : public QIdentityProxyModel {
 public:
  QVariant data(const QModelIndex& index, int role) const override {
    // Only the display role is recorded, since that is the role whose rows the test counts.
    if (role == Qt::DisplayRole) rows.insert(index.row());
    return QIdentityProxyModel::data(index, role);
  }
  // The set is mutable because data is a const override.
  mutable std::set<int> rows;
};

TEST(ModelGridTest, TheGridAsksOnlyForTheRowsItShows) {
  kerba::TKerbaTable table;
  std::vector<Values> records;
  // With 20000 records, a grid 300 pixels high shows only a few dozen rows; the model must answer
  // those without walking the dataset.
  constexpr int kCount = 20000;
  for (int i = 0; i < kCount; ++i) records.push_back({{"Name", Text("Row")}, {"Qty", kerba::TVariant(i)}});
  Fill(table, PeopleFields(), records);
  TKerbaTableModel model(table);
  RecordingProxy proxy;
  proxy.setSourceModel(&model);
  QTableView grid;
  grid.resize(500, 300);
  grid.setModel(&proxy);
  grid.show();
  QApplication::processEvents();
  ASSERT_FALSE(proxy.rows.empty());
  // The first paint asks only for rows near the top and the paint after scrolling only for rows
  // near the end, fewer than 50 each time, and the dataset stays on record 1.
  EXPECT_LT(*proxy.rows.rbegin(), 50);
  proxy.rows.clear();
  grid.scrollToBottom();
  grid.viewport()->repaint();
  QApplication::processEvents();
  ASSERT_FALSE(proxy.rows.empty());
  EXPECT_GT(*proxy.rows.begin(), kCount - 50);
  EXPECT_LT(proxy.rows.size(), 50u);
  EXPECT_EQ(table.RecNo(), 1);
}

}  // namespace
}  // namespace kerbaview::test
