// TKerbaTableModel: a dataset's view as a Qt table model, one row per record
// of the view and one column per field.
//
// A row is read by its position in the view (TKerbaDataset::ViewFieldText),
// so the grid asks only for the rows it shows and the dataset's current
// record stays where the user put it; sorting, filters and searches are the
// dataset's own. Edits go through the dataset: a cell edit moves the dataset
// to its row (posting the edit of another row) and puts it in edit state; a
// new record, while it is being inserted, is the last row. The model follows
// the dataset through a data link, so that whatever changes the dataset
// (this model, the window, a program) shows in the grid.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace kerba {
class TField;
class TKerbaDataset;
class TDataSource;
}  // namespace kerba

namespace kerbaview {

class TKerbaTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The dataset is the caller's and must outlive the model; it may be closed
  // and opened again meanwhile.
  explicit TKerbaTableModel(kerba::TKerbaDataset& dataset, QObject* parent = nullptr);
  ~TKerbaTableModel() override;

  kerba::TKerbaDataset& Dataset() const { return dataset_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Edits the field of that row through the dataset; a refused value (or a
  // refused post of another row) is reported by EngineError and gives false,
  // and the record's edit stays open.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  // Sorts the view by the column's field (the dataset's index field names),
  // descending for Qt::DescendingOrder, ignoring case when CaseInsensitiveSort
  // is set; column -1 gives the view in store order. A field that cannot be a
  // key (BLOB kinds) is reported by EngineError and the order stays.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  // The field shown in a column (nil outside the columns). Valid while the
  // dataset stays open.
  kerba::TField* FieldAt(int column) const;
  int ColumnOf(const kerba::TField* field) const;
  // The row of the dataset's current record: the new record's while
  // inserting, -1 when the dataset is closed or empty.
  int CurrentRow() const;
  // Whether row is the record being inserted (not in the view yet).
  bool IsInsertRow(int row) const;
  // Moves the dataset to row, posting a pending edit of another row first.
  // False when the post was refused (reported by EngineError; the dataset
  // stays on the edited record).
  bool MoveToRow(int row);

  // Sorts the view by several columns' fields, in key order (the dataset's
  // index field names "A;B"), all in one direction; no columns gives the
  // store's order. Refused as sort is.
  void SortByColumns(const QList<int>& columns, Qt::SortOrder order);
  const QList<int>& SortColumns() const { return sortColumns_; }

  // Sorting: the first column sorted by (-1 none) and its order.
  int SortColumn() const { return sortColumns_.isEmpty() ? -1 : sortColumns_.first(); }
  Qt::SortOrder SortOrder() const { return sortOrder_; }
  bool CaseInsensitiveSort() const { return caseInsensitiveSort_; }
  // Sorts again by the same column with the new setting.
  void SetCaseInsensitiveSort(bool value);

  // Applies a filter in the engine's filter language (an empty text shows
  // every record). A text the engine refuses leaves the previous filter and
  // view; the engine's message (UTF-8) is returned, empty on success.
  QString ApplyFilter(const QString& text, bool caseInsensitive);

  // The first row after fromRow whose field text equals value (or begins
  // with it), ignoring case when asked; -1 when none. Reads through the
  // view, so the dataset does not move.
  int FindRow(int column, const QString& value, bool caseInsensitive, bool prefix, int fromRow) const;

  // Called when the dataset changed as a whole outside any data event (the
  // model otherwise follows its data link).
  void Refresh();

 signals:
  // An error the engine raised for something the model did (UTF-8).
  void EngineError(const QString& message);
  // The dataset's current record or state changed (scroll, edit, insert, post).
  void CurrentRecordChanged();

 private:
  class TLink;
  friend class TLink;

  // Brings the announced rows and columns in line with the dataset.
  void Sync(bool layout);
  void FieldChanged(kerba::TField* field);
  int ActualRowCount() const;
  void CollectFields();
  // Runs an engine operation; an engine error goes to EngineError and gives false.
  template <typename Operation>
  bool Guarded(Operation operation);

  kerba::TKerbaDataset& dataset_;
  std::unique_ptr<kerba::TDataSource> source_;
  std::unique_ptr<TLink> link_;
  std::vector<kerba::TField*> fields_;
  int rowCount_ = 0;
  QList<int> sortColumns_;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  bool caseInsensitiveSort_ = false;
};

// Texts between the engine (code page 1251) and Qt.
QString FromEngine(const std::string& text);
// Raises the engine's conversion error for a character outside code page 1251.
std::string ToEngine(const QString& text);
// The message of the current exception (inside a catch block), UTF-8.
QString CurrentErrorText();

}  // namespace kerbaview
