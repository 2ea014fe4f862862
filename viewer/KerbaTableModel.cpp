/*
 * Adapts a dataset to Qt's table model. A data link forwards each dataset notification to Sync or
 * FieldChanged, which compare the rows and columns last announced with what the dataset now holds
 * and emit a reset, a row insertion or a data change. Cells are read by view position, so reading
 * never moves the current record; edits, sorting and filters call the dataset and report engine
 * errors through EngineError. FromEngine and ToEngine convert between code page 1251 and Qt
 * strings at each crossing.
 */
#include "KerbaTableModel.h"

#include "components/KerbaTable.h"
#include "framework/BlobFields.h"
#include "framework/DataLink.h"
#include "framework/DataSource.h"
#include "platform/Cp1251.h"
#include "platform/Exceptions.h"
#include "ViewerTexts.h"

namespace kerbaview {

using kerba::TField;

QString FromEngine(const std::string& text) { return QString::fromStdString(kerba::Cp1251ToUtf8(text)); }

// Throws when the text has a character outside code page 1251 rather than return the partial
// conversion; the message is itself put in 1251, the form in which engine messages are read back
// through FromEngine.
std::string ToEngine(const QString& text) {
  bool ok = true;
  std::string converted = kerba::Utf8ToCp1251(text.toStdString(), &ok);
  if (!ok) throw kerba::EConvertError(kerba::Utf8ToCp1251(texts::kNotCp1251));
  return converted;
}

// Must be called only while an exception is being handled: it rethrows it to sort it by kind. An
// abort gives an empty text, which callers take as nothing to report; exceptions of other kinds
// leave this function.
QString CurrentErrorText() {
  try {
    throw;
  } catch (const kerba::EAbort&) {
    return {};
  } catch (const kerba::Exception& e) {
    return FromEngine(e.Message);
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  }
}

// Tells the model what the dataset does. Every notification arrives after
// the dataset changed, so the model compares what it announced with what
// the dataset now holds.
class TKerbaTableModel::TLink : public kerba::TDataLink {
 public:
  explicit TLink(TKerbaTableModel& model) : model_(model) {}

 protected:
  // Opening, closing or a changed field layout may change every column, so these ask Sync for a
  // full reset.
  void ActiveChanged() override { model_.Sync(true); }
  void LayoutChanged() override { model_.Sync(true); }
  void DataSetChanged() override { model_.Sync(false); }
  void DataSetScrolled(int) override {
    model_.Sync(false);
  }
  void EditingChanged() override { model_.Sync(false); }
  void RecordChanged(TField* field) override {
    if (field != nullptr)
      model_.FieldChanged(field);
    else
      model_.Sync(false);
  }

 private:
  TKerbaTableModel& model_;
};

TKerbaTableModel::TKerbaTableModel(kerba::TKerbaDataset& dataset, QObject* parent)
    : QAbstractTableModel(parent),
      dataset_(dataset),
      source_(std::make_unique<kerba::TDataSource>(&dataset)),
      link_(std::make_unique<TLink>(*this)) {
  // Attaching the link makes the dataset's events reach Sync; the first row count is set directly
  // because nothing has been announced to views yet.
  link_->SetDataSource(source_.get());
  CollectFields();
  rowCount_ = ActualRowCount();
}

// Detaches the link first so the dataset sends no notification to a model that is being destroyed.
TKerbaTableModel::~TKerbaTableModel() { link_->SetDataSource(nullptr); }

template <typename Operation>
bool TKerbaTableModel::Guarded(Operation operation) {
  try {
    operation();
    return true;
  } catch (...) {
    const QString text = CurrentErrorText();
    if (!text.isEmpty()) emit EngineError(text);
    return false;
  }
}

void TKerbaTableModel::CollectFields() {
  fields_.clear();
  if (!dataset_.Active()) return;
  for (TField* field : dataset_.Fields())
    if (field->Visible()) fields_.push_back(field);
}

// The record being inserted is one row past the view, so a view of 10 records in insert state
// gives 11 rows.
int TKerbaTableModel::ActualRowCount() const {
  if (!dataset_.Active()) return 0;
  return dataset_.ViewCount() + (dataset_.State() == kerba::dsInsert ? 1 : 0);
}

void TKerbaTableModel::Sync(bool layout) {
  // A closed dataset keeps no order: the next table opens in its own.
  if (!dataset_.Active()) sortColumns_.clear();
  // The previous columns are kept to tell a changed layout from a changed record.
  std::vector<TField*> previous = fields_;
  CollectFields();
  const int rows = ActualRowCount();
  if (layout || fields_ != previous) {
    beginResetModel();
    rowCount_ = rows;
    endResetModel();
  } else if (rows == rowCount_ + 1 && dataset_.State() == kerba::dsInsert) {
    beginInsertRows(QModelIndex(), rowCount_, rowCount_);
    rowCount_ = rows;
    endInsertRows();
  } else if (rows != rowCount_) {
    beginResetModel();
    rowCount_ = rows;
    endResetModel();
  } else if (rows > 0 && !fields_.empty()) {
    // The grid repaints only the rows it shows.
    emit dataChanged(index(0, 0), index(rows - 1, static_cast<int>(fields_.size()) - 1));
  }
  emit CurrentRecordChanged();
}

void TKerbaTableModel::FieldChanged(TField* field) {
  const int row = CurrentRow();
  const int column = ColumnOf(field);
  if (row < 0 || row >= rowCount_ || column < 0) return;
  emit dataChanged(index(row, column), index(row, column));
}

void TKerbaTableModel::Refresh() { Sync(true); }

int TKerbaTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rowCount_; }

int TKerbaTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

TField* TKerbaTableModel::FieldAt(int column) const {
  return column >= 0 && column < static_cast<int>(fields_.size()) ? fields_[static_cast<size_t>(column)] : nullptr;
}

int TKerbaTableModel::ColumnOf(const TField* field) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i] == field) return static_cast<int>(i);
  return -1;
}

bool TKerbaTableModel::IsInsertRow(int row) const {
  return dataset_.Active() && dataset_.State() == kerba::dsInsert && row == dataset_.ViewCount();
}

// While inserting, the new record is the last row whatever record the dataset was on; an index
// outside the view gives -1.
int TKerbaTableModel::CurrentRow() const {
  if (!dataset_.Active()) return -1;
  if (dataset_.State() == kerba::dsInsert) return dataset_.ViewCount();
  if (dataset_.IsEmpty()) return -1;
  const int index = dataset_.CurrentIndex();
  return index >= 0 && index < dataset_.ViewCount() ? index : -1;
}

QVariant TKerbaTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount_) return {};
  TField* field = FieldAt(index.column());
  if (field == nullptr || !dataset_.Active()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      try {
        // The insert row is not in the view yet, so its text comes from the field's current value;
        // other rows are read by position without moving the dataset.
        if (IsInsertRow(index.row())) return FromEngine(field->DisplayText());
        if (index.row() >= dataset_.ViewCount()) return {};
        return FromEngine(dataset_.ViewFieldText(index.row(), field));
      } catch (...) {
        // An error reading a cell is shown as the cell's text instead of being raised into Qt's
        // painting.
        return CurrentErrorText();
      }
    case Qt::TextAlignmentRole:
      switch (field->Alignment()) {
        case kerba::taRightJustify: return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        case kerba::taCenter: return QVariant::fromValue(Qt::AlignCenter);
        default: return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
      }
    default:
      return {};
  }
}

QVariant TKerbaTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Vertical) {
    if (section < 0 || section >= rowCount_) return {};
    // Row headers are 1-based record numbers; the insert row shows an asterisk.
    return IsInsertRow(section) ? QStringLiteral("*") : QString::number(section + 1);
  }
  TField* field = FieldAt(section);
  if (field == nullptr) return {};
  // With several sort keys each key column shows its place among them.
  const qsizetype key = sortColumns_.indexOf(section);
  // E.g. sorted by columns {2, 0}, column 0's caption gets " [2]"; a single key column shows its
  // plain caption.
  if (sortColumns_.size() > 1 && key >= 0) return FromEngine(field->DisplayName()) + QStringLiteral(" [%1]").arg(key + 1);
  return FromEngine(field->DisplayName());
}

Qt::ItemFlags TKerbaTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  TField* field = index.isValid() ? FieldAt(index.column()) : nullptr;
  // BLOB-kind values are not typed in a cell.
  if (field != nullptr && field->CanModify() && dynamic_cast<kerba::TBlobField*>(field) == nullptr)
    flags |= Qt::ItemIsEditable;
  return flags;
}

bool TKerbaTableModel::MoveToRow(int row) {
  if (!dataset_.Active() || row < 0 || row >= rowCount_ || row == CurrentRow()) return true;
  return Guarded([&] {
    // A pending edit (or insert) is posted first; a refused post keeps it.
    if (dataset_.State() == kerba::dsEdit || dataset_.State() == kerba::dsInsert) dataset_.Post();
    if (row < dataset_.ViewCount()) dataset_.SetRecNo(row + 1);
  });
}

bool TKerbaTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount_) return false;
  TField* field = FieldAt(index.column());
  if (field == nullptr) return false;
  if (!MoveToRow(index.row())) return false;
  return Guarded([&] {
    // A browsing dataset is put into edit state first; an edit or insert already open is written
    // into directly, and stays open if the value is refused.
    if (dataset_.State() == kerba::dsBrowse) dataset_.Edit();
    field->SetText(ToEngine(value.toString()));
  });
}

void TKerbaTableModel::sort(int column, Qt::SortOrder order) {
  SortByColumns(FieldAt(column) != nullptr ? QList<int>{column} : QList<int>{}, order);
}

void TKerbaTableModel::SortByColumns(const QList<int>& columns, Qt::SortOrder order) {
  if (!dataset_.Active()) return;
  std::string names;
  QList<int> keyColumns;
  for (int column : columns) {
    TField* field = FieldAt(column);
    // Columns without a field and repeated columns are skipped: columns {2, 0, 2} over fields
    // Name, Id, City give the names "City;Name" and keys {2, 0}.
    if (field == nullptr || keyColumns.contains(column)) continue;
    if (!names.empty()) names += ';';
    names += field->FieldName();
    keyColumns << column;
  }
  const std::string previousNames = dataset_.IndexFieldNames();
  const kerba::TKerbaSortOptions previousOptions = dataset_.SortOptions();
  // Only the direction and case flags are replaced; any other sort options the dataset had are
  // kept.
  kerba::TKerbaSortOptions options = previousOptions & ~(kerba::vsoDescendSort | kerba::vsoCaseInsensitive);
  if (order == Qt::DescendingOrder) options |= kerba::vsoDescendSort;
  if (caseInsensitiveSort_) options |= kerba::vsoCaseInsensitive;
  const bool sorted = Guarded([&] {
    // Controls are re-enabled whether the change succeeds or throws, so an error never leaves them
    // disabled.
    dataset_.CheckBrowseMode();
    dataset_.DisableControls();
    try {
      // The order is set before the names, so that the view is built once
      // when the names change.
      if (names != previousNames) {
        dataset_.SetIndexFieldNames(std::string());
        dataset_.SetSortOptions(options);
        dataset_.SetIndexFieldNames(names);
      } else {
        dataset_.SetSortOptions(options);
      }
    } catch (...) {
      dataset_.EnableControls();
      throw;
    }
    dataset_.EnableControls();
  });
  if (!sorted) {
    // Back to the order that was, quietly.
    try {
      dataset_.SetIndexFieldNames(previousNames);
      dataset_.SetSortOptions(previousOptions);
    } catch (...) {
    }
    Sync(false);
    return;
  }
  // The recorded keys change only after success, so headers keep the numbers of the order actually
  // shown.
  sortColumns_ = keyColumns;
  sortOrder_ = order;
  Sync(false);
  if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TKerbaTableModel::SetCaseInsensitiveSort(bool value) {
  caseInsensitiveSort_ = value;
  if (!sortColumns_.isEmpty()) SortByColumns(sortColumns_, sortOrder_);
}

QString TKerbaTableModel::ApplyFilter(const QString& text, bool caseInsensitive) {
  if (!dataset_.Active()) return {};
  const std::string previousText = dataset_.Filter();
  const bool previousFiltered = dataset_.Filtered();
  const kerba::TFilterOptions previousOptions = dataset_.FilterOptions();
  QString error;
  try {
    // The text is trimmed, so blanks alone clear the filter; for an empty text filtering is
    // switched off rather than set to nothing.
    const std::string filter = ToEngine(text.trimmed());
    dataset_.CheckBrowseMode();
    kerba::TFilterOptions options = previousOptions;
    if (caseInsensitive)
      options.Include(kerba::foCaseInsensitive);
    else
      options.Exclude(kerba::foCaseInsensitive);
    dataset_.SetFilterOptions(options);
    dataset_.SetFilterText(filter);
    dataset_.SetFiltered(!filter.empty());
  } catch (...) {
    error = CurrentErrorText();
    // A failure must never read as success, so an abort's empty message becomes "?".
    if (error.isEmpty()) error = QStringLiteral("?");
    // A text that parsed but names what the table has not (a field) fails
    // only while the view is built: the previous filter comes back.
    try {
      dataset_.SetFilterOptions(previousOptions);
      if (dataset_.Filter() != previousText) dataset_.SetFilterText(previousText);
      if (dataset_.Filtered() != previousFiltered) dataset_.SetFiltered(previousFiltered);
    } catch (...) {
    }
  }
  Sync(false);
  return error;
}

int TKerbaTableModel::FindRow(int column, const QString& value, bool caseInsensitive, bool prefix,
                              int fromRow) const {
  TField* field = FieldAt(column);
  if (field == nullptr || !dataset_.Active()) return -1;
  std::string wanted;
  try {
    wanted = ToEngine(value);
  } catch (...) {
    return -1;
  }
  if (caseInsensitive) wanted = kerba::UpperCase(wanted);
  const int count = dataset_.ViewCount();
  // Searching starts after fromRow, so -1 searches from the first row and passing the found row
  // finds the next. The insert row is never searched.
  for (int row = std::max(fromRow + 1, 0); row < count; ++row) {
    std::string text = dataset_.ViewFieldText(row, field);
    if (caseInsensitive) text = kerba::UpperCase(text);
    // With prefix, "AB" matches "ABC"; without it only equal texts match. Case is ignored by
    // upper-casing both sides.
    if (prefix ? text.compare(0, wanted.size(), wanted) == 0 : text == wanted) return row;
  }
  return -1;
}

}  // namespace kerbaview
