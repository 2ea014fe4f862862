/*
 * Builds the main window around one owned KerbaDB table: the table feeds a TKerbaTableModel, which
 * the grid shows, with a filter line and a column filter bar above it and a record pane beside it.
 * Control runs both ways. GridRowChanged turns a row picked in the grid into a move of the dataset
 * through the model. DatasetMoved pulls the grid, the sort arrow, the pane, the status bar and the
 * title back in step after a dataset move or a model reset, and following_ keeps the two from
 * feeding each other. Opening a file goes through CloseTable first, so unsaved changes are asked
 * about, and most engine calls sit in catch-all blocks that show CurrentErrorText.
 */
#include "ViewerWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "ColumnFilterBar.h"
#include "KerbaTableModel.h"
#include "RecordPane.h"
#include "ViewerDialogs.h"
#include "ViewerTexts.h"
#include "components/KerbaTable.h"
#include "platform/Exceptions.h"

namespace kerbaview {

namespace {

// The texts in ViewerTexts.h are UTF-8 and are decoded as such; the engine's 1251 text goes
// through FromEngine instead.
QString Text(const char* text) { return QString::fromUtf8(text); }

// Each QString::arg call replaces the lowest-numbered marker left in the text, so the values fill
// %1, %2 and so on in the order they are listed.
QString Fill(const char* text, std::initializer_list<QString> values) {
  QString filled = Text(text);
  for (const QString& value : values) filled = filled.arg(value);
  return filled;
}

// Upper bound, in pixels, on an auto-sized column, so that one long text column cannot push the
// others out of sight.
constexpr int kMaxColumnWidth = 320;

}  // namespace

// The table is made first because the model is built on a reference to it. OnNeedToSaveChange
// keeps the title's unsaved marker current.
TViewerWindow::TViewerWindow(QWidget* parent)
    : QMainWindow(parent), table_(std::make_unique<kerba::TKerbaTable>()) {
  table_->SaveOptions = kerba::savAutoBackup;
  table_->OnNeedToSaveChange = [this](kerba::TComponent&) { UpdateTitle(); };
  model_ = new TKerbaTableModel(*table_, this);

  grid_ = new QTableView;
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  // A range of cells is selected for copying.
  grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  // Typing on a cell starts editing it, as in a spreadsheet.
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  // Every row has the same height, so the grid never measures rows it does
  // not show.
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Row height is the font's line height plus 8 pixels of padding.
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
  grid_->horizontalHeader()->setSectionsClickable(true);
  grid_->horizontalHeader()->setSortIndicatorShown(true);
  // Section -1 shows no sort arrow: a table starts in file order.
  grid_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  // Header clicks are handled by HeaderClicked rather than by the view's own sorting, so that
  // Shift can add a sort key.
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TViewerWindow::HeaderClicked);
  // Only row changes reach the dataset; moving between columns of the same row does not fire this
  // signal.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) { GridRowChanged(current.row()); });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    // A new selection model is not made on reset; the current index is gone.
    DatasetMoved();
  });
  connect(model_, &TKerbaTableModel::CurrentRecordChanged, this, &TViewerWindow::DatasetMoved);
  // An edited cell can change whether the table has unsaved changes, so the title's marker is
  // refreshed.
  connect(model_, &QAbstractItemModel::dataChanged, this, [this] { UpdateTitle(); });
  connect(model_, &TKerbaTableModel::EngineError, this, &TViewerWindow::ShowEngineError);

  filterEdit_ = new QLineEdit;
  filterEdit_->setPlaceholderText(Text(texts::kFilterPlaceholder));
  filterEdit_->setClearButtonEnabled(true);
  // The filter is applied only on Enter, not on each keystroke.
  connect(filterEdit_, &QLineEdit::returnPressed, this, &TViewerWindow::ApplyFilter);
  filterCase_ = new QCheckBox(Text(texts::kFilterCase));
  filterError_ = new QLabel;
  filterError_->setStyleSheet(QStringLiteral("color: #b00020"));
  // An Ignored horizontal policy lets a long error message be cut off instead of widening the
  // window.
  filterError_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* filterBar = new QHBoxLayout;
  filterBar->addWidget(new QLabel(Text(texts::kFilterLabel)));
  filterBar->addWidget(filterEdit_, 3);
  filterBar->addWidget(filterCase_);
  filterBar->addWidget(filterError_, 2);

  pane_ = new TRecordPane;
  // Queued: the pane is rebuilt when the record changes, the button included.
  connect(pane_, &TRecordPane::MemoEdited, this, &TViewerWindow::SetMemoText, Qt::QueuedConnection);
  columnFilters_ = new TColumnFilterBar(grid_);
  // Enter in a column box applies both filters together, the same as Enter in the filter box.
  connect(columnFilters_, &TColumnFilterBar::Applied, this, &TViewerWindow::ApplyFilter);
  auto* gridArea = new QWidget;
  auto* gridLayout = new QVBoxLayout(gridArea);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  gridLayout->setSpacing(0);
  gridLayout->addWidget(columnFilters_);
  gridLayout->addWidget(grid_, 1);
  auto* splitter = new QSplitter;
  splitter->addWidget(gridArea);
  splitter->addWidget(pane_);
  // The grid gets three parts of the width to the pane's one.
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->addLayout(filterBar);
  layout->addWidget(splitter, 1);
  setCentralWidget(central);

  countLabel_ = new QLabel;
  recordLabel_ = new QLabel;
  stateLabel_ = new QLabel;
  partialLabel_ = new QLabel;
  statusBar()->addWidget(countLabel_);
  statusBar()->addWidget(recordLabel_);
  statusBar()->addWidget(stateLabel_);
  // Stretch 1 lets the partial-open note take the rest of the status bar.
  statusBar()->addWidget(partialLabel_, 1);
  readOnlyLabel_ = new QLabel;
  // Permanent widgets sit at the right and stay visible while showMessage texts are shown.
  statusBar()->addPermanentWidget(readOnlyLabel_);
  setAcceptDrops(true);

  // The menus use grid_ and pane_, so they are built after them; UpdateTitle and UpdateStatus then
  // show the state with no table open.
  BuildMenus();
  UpdateTitle();
  UpdateStatus();
  resize(1100, 700);
}

// Members are destroyed before the QObject base deletes the child widgets. Without these deletes,
// table_ would be freed while the model and the grid still refer to it. The callback is cleared so
// the table cannot call back into the window while the window is being destroyed.
TViewerWindow::~TViewerWindow() {
  // The grid and the model go before the table they show.
  delete grid_;
  grid_ = nullptr;
  delete model_;
  model_ = nullptr;
  table_->OnNeedToSaveChange = nullptr;
}

void TViewerWindow::BuildMenus() {
  // Adds one action with an optional shortcut, where an empty QKeySequence means none; slot may be
  // a member pointer or a lambda.
  auto add = [this](QMenu* menu, const char* text, const QKeySequence& key, auto slot) {
    QAction* action = menu->addAction(Text(text));
    if (!key.isEmpty()) action->setShortcut(key);
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  QMenu* file = menuBar()->addMenu(Text(texts::kMenuFile));
  add(file, texts::kActionOpen, QKeySequence::Open, &TViewerWindow::OpenWithDialog);
  add(file, texts::kActionSave, QKeySequence::Save, [this] { SaveTable(); });
  add(file, texts::kActionClose, QKeySequence(), [this] { CloseTable(); });
  file->addSeparator();
  add(file, texts::kActionQuit, QKeySequence::Quit, [this] { close(); });

  QMenu* record = menuBar()->addMenu(Text(texts::kMenuRecord));
  add(record, texts::kActionInsert, QKeySequence(Qt::Key_Insert), &TViewerWindow::InsertRecord);
  add(record, texts::kActionDelete, QKeySequence(Qt::CTRL | Qt::Key_Delete), &TViewerWindow::DeleteRecord);
  // A post is tried only in edit or insert state; a refused post is shown as an error.
  add(record, texts::kActionPost, QKeySequence(Qt::CTRL | Qt::Key_Return), [this] {
    if (table_->Active() && (table_->State() == kerba::dsEdit || table_->State() == kerba::dsInsert)) {
      try {
        table_->Post();
      } catch (...) {
        ShowEngineError(CurrentErrorText());
      }
    }
  });
  // Escape belongs to an open cell editor first; only the grid itself takes
  // it as "cancel the record's changes".
  QAction* cancel = record->addAction(Text(texts::kActionCancel));
  cancel->setShortcut(QKeySequence(Qt::Key_Escape));
  cancel->setShortcutContext(Qt::WidgetShortcut);
  grid_->addAction(cancel);
  connect(cancel, &QAction::triggered, this, &TViewerWindow::CancelRecord);

  QMenu* search = menuBar()->addMenu(Text(texts::kMenuSearch));
  add(search, texts::kActionFind, QKeySequence::Find, &TViewerWindow::ShowFindDialog);
  add(search, texts::kActionFindNext, QKeySequence(Qt::Key_F3), [this] {
    // The message stays in the status bar for 3000 ms when nothing further matches.
    if (!FindNext()) statusBar()->showMessage(Text(texts::kNotFound), 3000);
  });

  QMenu* view = menuBar()->addMenu(Text(texts::kMenuView));
  caseSortAction_ = view->addAction(Text(texts::kActionCaseSort));
  caseSortAction_->setCheckable(true);
  connect(caseSortAction_, &QAction::toggled, this, [this](bool on) { model_->SetCaseInsensitiveSort(on); });
  QAction* paneAction = view->addAction(Text(texts::kActionPane));
  paneAction->setCheckable(true);
  paneAction->setChecked(true);
  // Unchecking the action hides the pane, and the splitter gives its space to the grid.
  connect(paneAction, &QAction::toggled, pane_, &QWidget::setVisible);
  BuildFeatureMenus();
}

// Folder of the open file; it is handed to the pane along with each record it shows.
QString TViewerWindow::TableFolder() const { return QFileInfo(fileName_).absolutePath(); }

// Makes up to two tries. The first opens the table whole. If that throws with a message, and no
// password was asked for during it, the user may retry with PartialOpen set.
bool TViewerWindow::OpenFile(const QString& path) {
  if (!CloseTable()) return false;
  const QString shown = QFileInfo(path).fileName();
  // Each try starts from a closed table, so that PartialOpen and the table name are set before
  // Open runs.
  auto open = [&](bool partial) {
    table_->Close();
    table_->PartialOpen = partial;
    table_->SetTableName(path.toStdString());
    table_->Open();
  };
  // Taken before the first try; a different count afterwards means the table asked for its
  // password during the try.
  const int passwordQuestions = PasswordQuestionCount();
  try {
    open(false);
  } catch (...) {
    const QString error = CurrentErrorText();
    table_->Close();
    // An empty error text gives nothing to show, so the open fails without a dialog.
    if (error.isEmpty()) return false;
    // A table that asked for its password and was not given the right one is
    // not damaged: reading part of it would not help.
    if (PasswordQuestionCount() != passwordQuestions) {
      ViewerDialogs().ShowError(this, Fill(texts::kOpenFailed, {shown, error}));
      return false;
    }
    if (!ViewerDialogs().Ask(this, Fill(texts::kOpenPartialQuestion, {shown, error}))) return false;
    try {
      open(true);
    } catch (...) {
      const QString again = CurrentErrorText();
      if (!again.isEmpty()) ViewerDialogs().ShowError(this, Fill(texts::kOpenFailed, {shown, again}));
      table_->Close();
      return false;
    }
  }
  fileName_ = path;
  // The engine's partial-open note is 1251 text and goes through FromEngine; an empty note means
  // the table was read whole.
  partialLabel_->setText(table_->PartialOpenMessage().empty()
                             ? QString()
                             : Fill(texts::kPartialStatus, {FromEngine(table_->PartialOpenMessage())}));
  filterEdit_->clear();
  filterError_->clear();
  // The arrow is cleared before the model reloads, so no sort is shown for the new file.
  grid_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  model_->Refresh();
  FitColumns();
  // Puts the grid on the dataset's current record, or on row 0 when the model reports none (-1).
  if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(std::max(model_->CurrentRow(), 0), 0));
  UpdateTitle();
  UpdateStatus();
  // TableOpened runs last, once the grid, the title and the status show the new table.
  TableOpened();
  return true;
}

void TViewerWindow::OpenWithDialog() {
  const QString path = ViewerDialogs().AskFileName(this);
  if (!path.isEmpty()) OpenFile(path);
}

void TViewerWindow::FitColumns() {
  // Measures the rows in sight (and a bounded number around them), never the
  // whole table.
  grid_->horizontalHeader()->setResizeContentsPrecision(50);
  grid_->resizeColumnsToContents();
  // A column measured wider than 320 px is set to 320; narrower columns keep their measured width.
  for (int column = 0; column < model_->columnCount(); ++column)
    if (grid_->columnWidth(column) > kMaxColumnWidth) grid_->setColumnWidth(column, kMaxColumnWidth);
}

bool TViewerWindow::SaveTable() {
  // Nothing is written for a closed or read-only table.
  if (!table_->Active() || IsReadOnly()) return false;
  try {
    // SaveChanges runs before CommitChanges. If either one throws, the error is shown and false is
    // returned, and the title is refreshed on both paths.
    table_->SaveChanges();
    table_->CommitChanges();
  } catch (...) {
    const QString error = CurrentErrorText();
    if (!error.isEmpty()) ViewerDialogs().ShowError(this, error);
    UpdateTitle();
    return false;
  }
  statusBar()->showMessage(Text(texts::kSaved), 3000);
  UpdateTitle();
  return true;
}

bool TViewerWindow::CloseTable() {
  if (!table_->Active()) return true;
  // An edit counts as unsaved only when a field was changed; entering edit state alone does not
  // count.
  const bool pending = (table_->State() == kerba::dsEdit || table_->State() == kerba::dsInsert) && table_->Modified();
  if (table_->HasChanges() || pending) {
    switch (ViewerDialogs().AskSave(this, Fill(texts::kSaveQuestion, {QFileInfo(fileName_).fileName()}))) {
      case TSaveAnswer::saSave:
        // A failed save keeps the table open and refuses the close.
        if (!SaveTable()) return false;
        break;
      case TSaveAnswer::saDiscard:
        // The record's pending edit or insert is cancelled before the table's other changes are
        // dropped.
        if (table_->State() == kerba::dsEdit || table_->State() == kerba::dsInsert) table_->Cancel();
        table_->CancelChanges();
        break;
      case TSaveAnswer::saCancel:
        return false;
    }
  }
  // TableClosing runs while the table is still open, and TableClosed runs after it has been
  // closed.
  TableClosing();
  table_->Close();
  TableClosed();
  fileName_.clear();
  partialLabel_->clear();
  pane_->Clear();
  UpdateTitle();
  UpdateStatus();
  return true;
}

void TViewerWindow::closeEvent(QCloseEvent* event) {
  // A refused close (Cancel, or a failed save) keeps the window open.
  if (CloseTable())
    event->accept();
  else
    event->ignore();
}

// Builds one filter text from the column boxes and the filter box. An error from that step,
// whether returned or thrown, skips the model. Otherwise the model's own error text, empty on
// success, is what the label shows, so a success clears it.
void TViewerWindow::ApplyFilter() {
  QString error;
  int wrongColumn = -1;
  std::string text;
  try {
    text = TableFilterText(error, wrongColumn);
  } catch (...) {
    error = CurrentErrorText();
  }
  // wrongColumn stays -1 unless the builder names a column.
  columnFilters_->MarkError(wrongColumn, error);
  // The built text is on the engine's 1251 side and is converted before the model gets it.
  if (error.isEmpty()) error = model_->ApplyFilter(FromEngine(text), filterCase_->isChecked());
  filterError_->setText(error);
  filterError_->setToolTip(error);
}

bool TViewerWindow::Find(const TFindRequest& request) {
  // The request is remembered even when nothing matches, so that F3 can repeat it.
  lastFind_ = request;
  // A contains-search starts before the first row (-1); the other kinds go through the dataset's
  // Locate.
  if (request.Contains) return FindContains(request, -1);
  kerba::TField* field = model_->FieldAt(request.Column);
  if (field == nullptr || !table_->Active()) return false;
  try {
    table_->CheckBrowseMode();
    kerba::TLocateOptions options;
    if (request.CaseInsensitive) options.Include(kerba::loCaseInsensitive);
    // A partial-key match makes the value a prefix: "ико" finds "икона".
    if (request.Prefix) options.Include(kerba::loPartialKey);
    // The field is taken by its column position, and the typed value is converted to the engine's
    // encoding.
    return table_->Locate(field->FieldName(), kerba::TVariant(ToEngine(request.Value)), options);
  } catch (...) {
    ShowEngineError(CurrentErrorText());
    return false;
  }
}

bool TViewerWindow::FindNext() {
  // Column < 0 means that no find has been made yet.
  if (lastFind_.Column < 0 || !table_->Active()) return false;
  if (lastFind_.Contains) return FindContains(lastFind_, model_->CurrentRow());
  try {
    table_->CheckBrowseMode();
    // The search starts from the current row; a negative result means no match.
    const int row = model_->FindRow(lastFind_.Column, lastFind_.Value, lastFind_.CaseInsensitive, lastFind_.Prefix,
                                    model_->CurrentRow());
    if (row < 0) return false;
    return model_->MoveToRow(row);
  } catch (...) {
    ShowEngineError(CurrentErrorText());
    return false;
  }
}

void TViewerWindow::ShowFindDialog() {
  if (!table_->Active()) return;
  QStringList names;
  for (int column = 0; column < model_->columnCount(); ++column)
    names << model_->headerData(column, Qt::Horizontal).toString();
  TFindRequest previous = lastFind_;
  // With no earlier find, the grid's current column is preselected, or column 0 when the grid has
  // no current index.
  if (previous.Column < 0) previous.Column = std::max(grid_->currentIndex().column(), 0);
  TFindDialog dialog(names, previous, this);
  if (dialog.exec() != QDialog::Accepted) return;
  if (!Find(dialog.Request())) statusBar()->showMessage(Text(texts::kNotFound), 3000);
}

void TViewerWindow::InsertRecord() {
  if (!table_->Active()) return;
  try {
    table_->Append();
  } catch (...) {
    ShowEngineError(CurrentErrorText());
  }
  // Focus returns to the grid even after a failed Append.
  grid_->setFocus();
}

void TViewerWindow::DeleteRecord() {
  if (!table_->Active()) return;
  // A record not yet posted is dropped by cancelling the insert, without asking.
  if (table_->State() == kerba::dsInsert) {
    CancelRecord();
    return;
  }
  if (table_->IsEmpty()) return;
  if (!ViewerDialogs().Ask(this, Fill(texts::kDeleteQuestion, {QString::number(table_->RecNo())}))) return;
  try {
    table_->Delete();
  } catch (...) {
    ShowEngineError(CurrentErrorText());
  }
}

void TViewerWindow::CancelRecord() {
  if (!table_->Active()) return;
  if (table_->State() == kerba::dsEdit || table_->State() == kerba::dsInsert) table_->Cancel();
}

void TViewerWindow::GridRowChanged(int row) {
  // following_ is set while DatasetMoved moves the grid itself; -1 comes when the grid has no
  // current row.
  if (following_ || row < 0) return;
  if (!model_->MoveToRow(row)) DatasetMoved();  // back to the record whose post was refused
}

void TViewerWindow::DatasetMoved() {
  // grid_ is null once the destructor has deleted it, and signals that arrive after that do
  // nothing.
  if (grid_ == nullptr) return;
  const int row = model_->CurrentRow();
  if (row >= 0 && grid_->currentIndex().row() != row) {
    // following_ stops the currentRowChanged this causes from moving the dataset a second time.
    following_ = true;
    // Keeps the user's column, or column 0 when the grid has no current index.
    const int column = std::max(grid_->currentIndex().column(), 0);
    grid_->setCurrentIndex(model_->index(row, column));
    grid_->scrollTo(model_->index(row, column));
    following_ = false;
  }
  const int sorted = model_->SortColumn();
  // The arrow is set only when it differs from the model's sort.
  if (grid_->horizontalHeader()->sortIndicatorSection() != sorted ||
      grid_->horizontalHeader()->sortIndicatorOrder() != model_->SortOrder())
    grid_->horizontalHeader()->setSortIndicator(sorted, model_->SortOrder());
  pane_->ShowRecord(*table_, TableFolder());
  UpdateStatus();
  UpdateTitle();
}

void TViewerWindow::HeaderClicked(int column) {
  if (!table_->Active()) return;
  // Shift adds the column to the sort keys.
  if (QApplication::keyboardModifiers() & Qt::ShiftModifier) {
    AddSortColumn(column);
    return;
  }
  // A click on the column already sorted ascending sorts it descending; any other click sorts
  // ascending. Title clicked three times gives ascending, descending, then ascending.
  const Qt::SortOrder order = model_->SortColumn() == column && model_->SortOrder() == Qt::AscendingOrder
                                  ? Qt::DescendingOrder
                                  : Qt::AscendingOrder;
  model_->sort(column, order);
  // The arrow is read back from the model, so it shows the sort the model actually holds.
  grid_->horizontalHeader()->setSortIndicator(model_->SortColumn(), model_->SortOrder());
}

void TViewerWindow::UpdateTitle() {
  if (!table_->Active()) {
    setWindowTitle(Text(texts::kWindowTitle));
    setWindowModified(false);
    return;
  }
  // Qt shows "[*]" as an asterisk only while windowModified is true.
  setWindowTitle(Fill(texts::kTitleWithFile, {QFileInfo(fileName_).fileName()}));
  const bool pending = (table_->State() == kerba::dsEdit || table_->State() == kerba::dsInsert) && table_->Modified();
  setWindowModified(table_->HasChanges() || pending);
}

void TViewerWindow::UpdateStatus() {
  if (!table_->Active()) {
    countLabel_->clear();
    recordLabel_->clear();
    stateLabel_->clear();
    return;
  }
  // The count is the table's ViewCount, not the model's rowCount.
  countLabel_->setText(Fill(texts::kRecordCount, {QString::number(table_->ViewCount())}));
  const int row = model_->CurrentRow();
  if (table_->State() == kerba::dsInsert)
    recordLabel_->setText(Text(texts::kNewRecord));
  else
    recordLabel_->setText(row >= 0 ? Fill(texts::kCurrentRecord, {QString::number(row + 1)}) : QString());
  stateLabel_->setText(table_->State() == kerba::dsEdit     ? Text(texts::kEditing)
                       : table_->State() == kerba::dsInsert ? Text(texts::kInserting)
                                                            : QString());
}

// Joins only the labels that have text, as in "Записей: 12 | Запись: 3".
QString TViewerWindow::StatusText() const {
  QStringList parts;
  for (QLabel* label : {countLabel_, recordLabel_, stateLabel_, partialLabel_})
    if (!label->text().isEmpty()) parts << label->text();
  return parts.join(QStringLiteral(" | "));
}

void TViewerWindow::ShowEngineError(const QString& message) {
  // An empty message means there is nothing to report, so no dialog is shown.
  if (!message.isEmpty()) ViewerDialogs().ShowError(this, message);
}

}  // namespace kerbaview
