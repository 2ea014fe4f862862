// kerbaview's window: export of the view, the clipboard, going to a record,
// the column filters, sorting by several columns and from the keyboard, find
// by any part and replace in a column, pictures to and from files, Memo
// edits from the record pane, remembered settings and recent files, drag and
// drop, read-only opening and undoing all changes. The logic lives in
// toolkit-light files of its own (ViewExport, CsvText, CellsText,
// ColumnFilterText, TextMatch, RecordNumber, TableSettings); this file wires
// it to the window's menus.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressDialog>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <algorithm>
#include <functional>
#include <limits>

#include "CellsText.h"
#include "ColumnFilterBar.h"
#include "ColumnFilterText.h"
#include "KerbaTableModel.h"
#include "RecordNumber.h"
#include "RecordPane.h"
#include "TextMatch.h"
#include "ViewerDialogs.h"
#include "ViewerFeatureTexts.h"
#include "ViewerTexts.h"
#include "ViewerWindow.h"
#include "components/KerbaTable.h"
#include "framework/BlobFields.h"
#include "platform/Exceptions.h"
#include "platform/FileIdentity.h"
#include "platform/Files.h"

namespace kerbaview {

using kerba::TField;

namespace {

// Every label and message in this file goes through here, because the texts tables hold UTF-8 C
// strings.
QString Text(const char* text) { return QString::fromUtf8(text); }

// Each value goes through QString::arg, which fills the lowest-numbered place marker still left,
// so {path, error} puts path into %1 and error into %2.
QString Fill(const char* text, std::initializer_list<QString> values) {
  QString filled = Text(text);
  for (const QString& value : values) filled = filled.arg(value);
  return filled;
}

// Timeout for QStatusBar::showMessage, in milliseconds; the message clears itself after it.
constexpr int kStatusTime = 4000;

// Blob and Graphic fields count as pictures: they get no column filter box, and picture save and
// load look for them.
bool IsPictureField(const TField* field) {
  return field->DataType() == kerba::ftBlob || field->DataType() == kerba::ftGraphic;
}

// A copied Boolean reads "Да" or "Нет"; the field takes its own words.
QString PastedValue(const TField* field, const QString& text) {
  // Only Boolean fields are translated. Any other type, and a Boolean text that is neither word,
  // passes through unchanged, so the field itself accepts or refuses it. Matching trims and
  // lowercases first, so " ДА " still becomes True.
  if (field->DataType() != kerba::ftBoolean) return text;
  const QString word = text.trimmed().toLower();
  if (word == QString::fromUtf8("да")) return QStringLiteral("True");
  if (word == QString::fromUtf8("нет")) return QStringLiteral("False");
  return text;
}

// True only while an open table holds an unposted edit or insert; a closed table never counts as
// editing.
bool Editing(const kerba::TKerbaTable& table) {
  return table.Active() && (table.State() == kerba::dsEdit || table.State() == kerba::dsInsert);
}

// Progress of a long piece of work in a dialog that shows itself only when
// the work takes a while; its Cancel stops the work with EAbort.
class TProgress {
 public:
  // The 0..100 range is a placeholder; the first call to operator() replaces the maximum with the
  // real total.
  TProgress(QWidget* owner, const char* label) : dialog_(Text(label), Text(texts::kCancelButton), 0, 100, owner) {
    dialog_.setWindowModality(Qt::WindowModal);
    // QProgressDialog stays hidden unless the work looks like taking longer than this many
    // milliseconds, so short exports show no dialog.
    dialog_.setMinimumDuration(500);
    // With auto-close and auto-reset off, reaching the maximum neither hides nor resets the
    // dialog. It lasts as long as this object does.
    dialog_.setAutoClose(false);
    dialog_.setAutoReset(false);
  }
  // Called by the export code with records done and total. A total of 0 becomes a maximum of 1, so
  // the range never collapses. Cancel is turned into EAbort, which unwinds through the export into
  // ExportView's catch. Callers pass this object through std::ref, so the one dialog is shared
  // rather than copied.
  void operator()(int done, int total) {
    dialog_.setMaximum(std::max(total, 1));
    dialog_.setValue(done);
    if (dialog_.wasCanceled()) throw kerba::EAbort();
  }

 private:
  QProgressDialog dialog_;
};

}  // namespace

// ---- Wiring ---------------------------------------------------------------

void TViewerWindow::BuildFeatureMenus() {
  // Creates an action and sets a shortcut only when one is given. The slot may be a member pointer
  // or a lambda. The action is returned so that gridOnly can narrow it.
  auto add = [this](QMenu* menu, const char* text, const QKeySequence& key, auto slot) {
    QAction* action = menu->addAction(Text(text));
    if (!key.isEmpty()) action->setShortcut(key);
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  // Keys that the filter boxes also take (copy, paste) belong to the grid only.
  auto gridOnly = [this](QAction* action) {
    // A WidgetShortcut fires only while the widget that holds the action has focus. Adding the
    // action to the grid is what gives it that widget, so Ctrl+C in a filter box still copies that
    // box's own text.
    action->setShortcutContext(Qt::WidgetShortcut);
    grid_->addAction(action);
  };
  // The first four menu bar entries are taken by position as File, Record, Search and View. Adding
  // or reordering menus before this runs moves where every action below lands.
  const QList<QAction*> menus = menuBar()->actions();
  QMenu* file = menus.value(0)->menu();
  QMenu* record = menus.value(1)->menu();
  QMenu* search = menus.value(2)->menu();
  QMenu* view = menus.value(3)->menu();

  // File: read-only opening and the recent files after Open, export before the end.
  QAction* save = file->actions().value(1);
  QAction* readOnly = new QAction(Text(texts::kActionOpenReadOnly), file);
  // Uses the same file dialog as Open. An empty path means the dialog was cancelled.
  connect(readOnly, &QAction::triggered, this, [this] {
    const QString path = ViewerDialogs().AskFileName(this);
    if (!path.isEmpty()) OpenFileReadOnly(path);
  });
  file->insertAction(save, readOnly);
  recentMenu_ = new QMenu(Text(texts::kMenuRecent), file);
  file->insertMenu(save, recentMenu_);
  // The list is read again after the two insertions, so the position counted from the end already
  // includes them.
  const QList<QAction*> fileActions = file->actions();
  QAction* beforeQuit = fileActions.value(fileActions.size() - 2);  // the separator before Quit
  QAction* exportAction = new QAction(Text(texts::kActionExport), file);
  exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  connect(exportAction, &QAction::triggered, this, &TViewerWindow::ExportWithDialog);
  file->insertAction(beforeQuit, exportAction);
  // Fills Recent from the stored settings as soon as the menu exists.
  BuildRecentMenu();

  QMenu* edit = new QMenu(Text(texts::kMenuEdit), this);
  // Edit goes in front of Record. The menus list was captured before this insertion, so indexes 1
  // to 3 still name Record, Search and View.
  menuBar()->insertMenu(menus.value(1), edit);
  // Copies the selection without the header row; the next action adds the field names as a first
  // row.
  gridOnly(add(edit, texts::kActionCopy, QKeySequence::Copy, [this] { CopySelection(false); }));
  gridOnly(add(edit, texts::kActionCopyWithHeader, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
               [this] { CopySelection(true); }));
  // Paste is grid-only as well, so Ctrl+V in a filter box pastes into the box and not into
  // records.
  gridOnly(add(edit, texts::kActionPaste, QKeySequence::Paste, &TViewerWindow::PasteFromClipboard));
  edit->addSeparator();
  // Undo all has no key, so it can only be reached through the menu.
  add(edit, texts::kActionUndoAll, QKeySequence(), [this] { UndoAllChanges(); });
  edit->addSeparator();
  // Both picture dialogs start in the table's folder. A cancelled dialog returns an empty path,
  // and nothing happens.
  add(edit, texts::kActionPictureSave, QKeySequence(), [this] {
    const QString path = QFileDialog::getSaveFileName(this, Text(texts::kActionPictureSave), TableFolder(),
                                                      Text(texts::kPictureFilter));
    if (!path.isEmpty()) SavePicture(path);
  });
  add(edit, texts::kActionPictureLoad, QKeySequence(), [this] {
    const QString path = QFileDialog::getOpenFileName(this, Text(texts::kActionPictureLoad), TableFolder(),
                                                      Text(texts::kPictureFilter));
    if (!path.isEmpty()) LoadPicture(path);
  });

  // Going to a record is placed after a separator at the end of the Record menu; Replace goes into
  // the Search menu.
  record->addSeparator();
  add(record, texts::kActionGoTo, QKeySequence(Qt::CTRL | Qt::Key_G), &TViewerWindow::GoToRecordWithDialog);
  add(search, texts::kActionReplace, QKeySequence(Qt::CTRL | Qt::Key_H), &TViewerWindow::ShowReplaceDialog);

  view->addSeparator();
  add(view, texts::kActionSortAscending, QKeySequence(Qt::ALT | Qt::Key_Up),
      [this] { SortByCurrentColumn(Qt::AscendingOrder); });
  add(view, texts::kActionSortDescending, QKeySequence(Qt::ALT | Qt::Key_Down),
      [this] { SortByCurrentColumn(Qt::DescendingOrder); });
  // Without a current cell the column is -1; it is clamped to 0, so the first column is added.
  add(view, texts::kActionSortAdd, QKeySequence(Qt::ALT | Qt::Key_Right),
      [this] { AddSortColumn(std::max(grid_->currentIndex().column(), 0)); });
  add(view, texts::kActionFileOrder, QKeySequence(Qt::ALT | Qt::Key_Home), &TViewerWindow::SortInFileOrder);
  view->addSeparator();
  // Checked before the connect, so the starting state sends nothing to the bar. After that, each
  // toggle shows or hides the bar directly.
  QAction* filters = view->addAction(Text(texts::kActionColumnFilters));
  filters->setCheckable(true);
  filters->setChecked(true);
  connect(filters, &QAction::toggled, columnFilters_, &QWidget::setVisible);
  // Every column box and the general filter are emptied first, so the table is filtered again only
  // once, by a single ApplyFilter.
  add(view, texts::kActionClearFilters, QKeySequence(), [this] {
    columnFilters_->ClearAll();
    FilterEdit()->clear();
    ApplyFilter();
  });
}

void TViewerWindow::BuildRecentMenu() {
  // Rebuilt from the settings each time the list changes, so the menu never keeps stale entries.
  recentMenu_->clear();
  QSettings settings;
  const QStringList files = RecentFiles(settings);
  if (files.isEmpty()) {
    // A disabled placeholder keeps the menu from being blank when no file has been opened yet.
    recentMenu_->addAction(Text(texts::kRecentEmpty))->setEnabled(false);
    return;
  }
  for (const QString& path : files) {
    // Each action captures its own path by value.
    connect(recentMenu_->addAction(path), &QAction::triggered, this, [this, path] {
      // An entry is dropped only when opening fails and the file no longer exists. A file that
      // exists but fails to open stays in the list.
      if (!OpenFile(path) && !QFileInfo::exists(path)) {
        QSettings kept;
        RemoveRecentFile(kept, path);
        BuildRecentMenu();
      }
    });
  }
}

void TViewerWindow::TableOpened() {
  QList<bool> filterable;
  // A picture column gets false, so it gets no filter box. The boxes are rebuilt before the
  // settings are applied, so stored column filters have boxes to go into.
  for (int column = 0; column < model_->columnCount(); ++column) filterable << !IsPictureField(model_->FieldAt(column));
  columnFilters_->Rebuild(filterable);
  QSettings settings;
  ApplySettings(LoadTableSettings(settings, fileName_));
  // The file just opened is recorded, and then the menu is rebuilt to show it.
  AddRecentFile(settings, fileName_);
  BuildRecentMenu();
}

void TViewerWindow::TableClosing() {
  // Runs while the table is still open, because CurrentSettings reads the widths, boxes and sort
  // of the open table. A table with no file name stores nothing.
  if (table_->Active() && !fileName_.isEmpty()) {
    QSettings settings;
    SaveTableSettings(settings, fileName_, CurrentSettings());
  }
  // Read-only ends with the table, so the next file opens writable unless OpenFileReadOnly sets it
  // again.
  readOnly_ = false;
  table_->SetReadOnly(false);
  readOnlyLabel_->clear();
  columnFilters_->Rebuild({});
}

void TViewerWindow::TableClosed() {
  // The next table may not have the fields this one was sorted or filtered by.
  table_->SetIndexFieldNames(std::string());
  // Clears the filter text as well as turning filtering off, so no old condition comes back when
  // filtering is switched on again.
  table_->SetFilterText(std::string());
  table_->SetFiltered(false);
}

void TViewerWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // Only a drag whose first URL is a local file is accepted; anything else is left unaccepted, and
  // the window refuses the drop.
  if (!urls.isEmpty() && urls.first().isLocalFile()) event->acceptProposedAction();
}

void TViewerWindow::dropEvent(QDropEvent* event) {
  // Only the first dropped URL is used.
  event->acceptProposedAction();
  OpenDropped(*event->mimeData());
}

// Takes QMimeData rather than the event, so it can be called outside drag and drop. It returns
// OpenFile's result, or false with a status message when there is no local file.
bool TViewerWindow::OpenDropped(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) {
    statusBar()->showMessage(Text(texts::kDropNotFile), kStatusTime);
    return false;
  }
  return OpenFile(urls.first().toLocalFile());
}

bool TViewerWindow::PostPending() {
  // With no edit pending there is nothing to post. If posting is refused, the error is shown and
  // the edit stays open, with no Cancel, so the user can correct it. Callers stop on false.
  if (!Editing(*table_)) return true;
  try {
    table_->Post();
    return true;
  } catch (...) {
    ShowEngineError(CurrentErrorText());
    return false;
  }
}

// ---- Export ---------------------------------------------------------------

bool TViewerWindow::ExportView(const QString& path, TExportFormat format) {
  // A pending edit is posted first, so the export includes it. If the post is refused, the export
  // does not start.
  if (!table_->Active() || !PostPending()) return false;
  const std::string target = path.toStdString();
  // Refuses a target that is the open table's own file, even when it is reached through a
  // different path.
  if (kerba::SameFile(table_->TableFilePath(), target)) {
    ViewerDialogs().ShowError(this, Text(texts::kExportOwnFile));
    return false;
  }
  // Created before the wait cursor is set, so the progress dialog exists for the whole export.
  TProgress progress(this, texts::kExportProgress);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    switch (format) {
      case TExportFormat::efCsvUtf8:
      case TExportFormat::efCsv1251:
      case TExportFormat::efCsvComma: {
        TCsvOptions options;
        // Only efCsv1251 writes code page 1251, and only efCsvComma uses a comma. The other CSV
        // choice is UTF-8 with a semicolon.
        options.Encoding = format == TExportFormat::efCsv1251 ? TCsvEncoding::ceCp1251 : TCsvEncoding::ceUtf8;
        options.Separator = format == TExportFormat::efCsvComma ? ',' : ';';
        std::vector<TField*> fields;
        // CSV takes its fields in the model's column order. The JSON Lines and table exports get
        // only the table.
        for (int column = 0; column < model_->columnCount(); ++column) fields.push_back(model_->FieldAt(column));
        ExportViewCsv(*table_, fields, target, options, std::ref(progress));
        break;
      }
      case TExportFormat::efJsonLines:
        ExportViewJsonLines(*table_, target, std::ref(progress));
        break;
      case TExportFormat::efTable:
        ExportViewTable(*table_, target, std::ref(progress));
        break;
    }
  } catch (...) {
    // The cursor is restored before any dialog opens. An empty error text shows no dialog, but the
    // export still returns false.
    QApplication::restoreOverrideCursor();
    const QString error = CurrentErrorText();
    if (!error.isEmpty()) ViewerDialogs().ShowError(this, Fill(texts::kExportFailed, {path, error}));
    return false;
  }
  QApplication::restoreOverrideCursor();
  statusBar()->showMessage(
      Fill(texts::kExported, {QString::number(table_->ViewCount()), QFileInfo(path).fileName()}), kStatusTime);
  return true;
}

void TViewerWindow::ExportWithDialog() {
  if (!table_->Active()) return;
  // Pairs each dialog filter with its export format and the suffix added when the user types none.
  struct TChoice {
    const char* Filter;
    TExportFormat Format;
    const char* Suffix;
  };
  static const TChoice kChoices[] = {{texts::kExportCsvUtf8, TExportFormat::efCsvUtf8, "csv"},
                                     {texts::kExportCsv1251, TExportFormat::efCsv1251, "csv"},
                                     {texts::kExportCsvComma, TExportFormat::efCsvComma, "csv"},
                                     {texts::kExportJsonLines, TExportFormat::efJsonLines, "jsonl"},
                                     {texts::kExportTable, TExportFormat::efTable, "d"}};
  QStringList filters;
  for (const TChoice& choice : kChoices) filters << Text(choice.Filter);
  // Preset to the first filter. The dialog writes back the filter the user picked, and the choice
  // is then found by that text.
  QString chosen = filters.first();
  QString path = QFileDialog::getSaveFileName(this, Text(texts::kExportCaption),
                                              TableFolder() + QLatin1Char('/') + QFileInfo(fileName_).completeBaseName(),
                                              filters.join(QStringLiteral(";;")), &chosen);
  if (path.isEmpty()) return;
  // If the returned filter matches none of the list, indexOf gives -1. That is clamped to 0, so
  // the export falls back to UTF-8 CSV.
  const TChoice& choice = kChoices[std::max<qsizetype>(filters.indexOf(chosen), 0)];
  // A suffix is added only when none was typed: "report" with JSON Lines becomes "report.jsonl",
  // but "report.txt" stays as it is.
  if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + QLatin1String(choice.Suffix);
  ExportView(path, choice.Format);
}

// ---- Clipboard ------------------------------------------------------------

QString TViewerWindow::SelectionText(bool withHeader) const {
  if (!table_->Active() || model_->rowCount() == 0) return {};
  // With nothing selected, the block is just the current cell.
  int top = grid_->currentIndex().row();
  int left = grid_->currentIndex().column();
  int bottom = top;
  int right = left;
  const QItemSelection selection = grid_->selectionModel()->selection();
  // Takes the bounding rectangle of all selection ranges. Ranges covering rows 1–2, columns 1–2
  // and the single cell at row 4, column 4 copy rows 1–4, columns 1–4, gaps included.
  if (!selection.isEmpty()) {
    top = left = std::numeric_limits<int>::max();
    bottom = right = -1;
    for (const QItemSelectionRange& range : selection) {
      top = std::min(top, range.top());
      left = std::min(left, range.left());
      bottom = std::max(bottom, range.bottom());
      right = std::max(right, range.right());
    }
  }
  // No current cell and no selection leave -1 here, and nothing is copied.
  if (top < 0 || left < 0) return {};
  QStringList header;
  if (withHeader)
    for (int column = left; column <= right; ++column) header << FromEngine(model_->FieldAt(column)->DisplayName());
  QList<QStringList> rows;
  for (int row = top; row <= bottom; ++row) {
    QStringList cells;
    for (int column = left; column <= right; ++column) {
      // Rows inside the view are read through ExportText, so they read the same as an export. Rows
      // past ViewCount come from the model's display text.
      if (row < table_->ViewCount())
        cells << FromEngine(ExportText(*table_, row, model_->FieldAt(column)));
      else
        cells << model_->index(row, column).data().toString();  // the record being inserted
    }
    rows << cells;
  }
  return CellsToText(header, rows);
}

void TViewerWindow::CopySelection(bool withHeader) {
  const QString text = SelectionText(withHeader);
  if (text.isEmpty()) return;
  QApplication::clipboard()->setText(text);
  // The reported number is the tab count plus the line-break count of the copied text.
  statusBar()->showMessage(Fill(texts::kCopied, {QString::number(text.count(QLatin1Char('\t')) + text.count(QLatin1Char('\n')))}),
                           kStatusTime);
}

bool TViewerWindow::PasteText(const QString& text) {
  if (!table_->Active()) return false;
  // Read-only tables refuse a paste with a message, before the clipboard text is even parsed.
  if (readOnly_) {
    ViewerDialogs().ShowError(this, Text(texts::kPasteReadOnly));
    return false;
  }
  const QList<QStringList> cells = TextToCells(text);
  const QModelIndex start = grid_->currentIndex();
  // Pasting needs a current cell as the top-left corner of the block.
  if (cells.isEmpty() || !start.isValid()) return false;
  int pasted = 0;
  // Row i of the text goes to the start row plus i. The first row past the view's end stops the
  // paste: starting at row 9 of a 10-row view, row 10 breaks the loop. Cells outside the columns,
  // or in non-editable cells, are skipped, but they keep their position in the block.
  for (qsizetype i = 0; i < cells.size(); ++i) {
    const int row = start.row() + static_cast<int>(i);
    if (row >= model_->rowCount()) break;
    for (qsizetype j = 0; j < cells[i].size(); ++j) {
      const QModelIndex index = model_->index(row, start.column() + static_cast<int>(j));
      if (!index.isValid() || !(model_->flags(index) & Qt::ItemIsEditable)) continue;
      // A refused value is shown by the model and stops the paste; what went
      // in before it stays, as typed cells do.
      if (!model_->setData(index, PastedValue(model_->FieldAt(index.column()), cells[i][j]))) return false;
      ++pasted;
    }
  }
  // The last record changed is posted here. If that post is refused, the function returns false,
  // and the earlier rows stay as they were set.
  if (!PostPending()) return false;
  statusBar()->showMessage(Fill(texts::kPasted, {QString::number(pasted)}), kStatusTime);
  // The status message shows even when nothing was pasted, but the result is true only if at least
  // one cell took a value.
  return pasted > 0;
}

void TViewerWindow::PasteFromClipboard() { PasteText(QApplication::clipboard()->text()); }

// ---- Going to a record, undoing everything, read-only ---------------------

bool TViewerWindow::GoToRecord(const QString& number) {
  if (!table_->Active()) return false;
  int row = -1;
  QString error;
  // ParseRecordNumber checks the text against ViewCount. It fills in a zero-based row, or an error
  // message that is shown as it is.
  if (!ParseRecordNumber(number, table_->ViewCount(), row, error)) {
    ViewerDialogs().ShowError(this, error);
    return false;
  }
  if (!model_->MoveToRow(row)) return false;
  // Focus moves to the grid, so the arrow keys continue from the record just reached.
  grid_->setFocus();
  return true;
}

void TViewerWindow::GoToRecordWithDialog() {
  if (!table_->Active()) return;
  bool ok = false;
  // The prompt shows how many records the view holds. Cancel leaves ok false, and nothing moves.
  const QString number = QInputDialog::getText(this, Text(texts::kGoToCaption),
                                               Fill(texts::kGoToPrompt, {QString::number(table_->ViewCount())}),
                                               QLineEdit::Normal, QString(), &ok);
  if (ok) GoToRecord(number);
}

bool TViewerWindow::UndoAllChanges() {
  if (!table_->Active()) return false;
  // HasChanges covers changes already posted. pending adds an open edit that has changed fields,
  // so an untouched open edit alone counts as nothing to undo.
  const bool pending = Editing(*table_) && table_->Modified();
  if (!table_->HasChanges() && !pending) {
    statusBar()->showMessage(Text(texts::kNothingToUndo), kStatusTime);
    return false;
  }
  if (!ViewerDialogs().Ask(this, Fill(texts::kUndoAllQuestion, {QFileInfo(fileName_).fileName()}))) return false;
  try {
    // An open edit is cancelled before CancelChanges. An engine error is shown, but the view is
    // still refreshed and the function returns true.
    if (Editing(*table_)) table_->Cancel();
    table_->CancelChanges();
  } catch (...) {
    ShowEngineError(CurrentErrorText());
  }
  model_->Refresh();
  UpdateTitle();
  UpdateStatus();
  statusBar()->showMessage(Text(texts::kUndoneAll), kStatusTime);
  return true;
}

bool TViewerWindow::OpenFileReadOnly(const QString& path) {
  // The file opens in the normal way first. Read-only is switched on only after a successful open,
  // and TableClosing switches it off again.
  if (!OpenFile(path)) return false;
  readOnly_ = true;
  table_->SetReadOnly(true);
  readOnlyLabel_->setText(Text(texts::kReadOnly));
  // Refreshed after the switch, so the grid redraws with the table now read-only.
  model_->Refresh();
  return true;
}

bool TViewerWindow::IsReadOnly() const { return readOnly_; }

// ---- Find by any part, replace in a column --------------------------------

bool TViewerWindow::FindContains(const TFindRequest& request, int fromRow) {
  TField* field = model_->FieldAt(request.Column);
  // An out-of-range column yields no field, and then the find does nothing.
  if (field == nullptr || !table_->Active()) return false;
  try {
    // The table is put in browse mode before searching. The search starts after fromRow, and a
    // match is reached through the model, so the grid follows it.
    table_->CheckBrowseMode();
    const int row = FindInView(*table_, field, ToEngine(request.Value), TMatchMode::mmContains,
                               request.CaseInsensitive, fromRow);
    return row >= 0 && model_->MoveToRow(row);
  } catch (...) {
    ShowEngineError(CurrentErrorText());
    return false;
  }
}

int TViewerWindow::ReplaceInColumn(const TReplaceRequest& request) {
  TField* field = model_->FieldAt(request.Column);
  // An empty search text does nothing and returns 0 without touching the cursor.
  if (field == nullptr || !table_->Active() || request.Find.isEmpty()) return 0;
  // Whole replaces only values that match in full; otherwise any part that matches is replaced.
  const TMatchMode mode = request.Whole ? TMatchMode::mmWhole : TMatchMode::mmContains;
  int changed = 0;
  int replacements = 0;
  int failedRow = -1;
  QString error;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    const std::string find = ToEngine(request.Find);
    const std::string replacement = ToEngine(request.Replacement);
    table_->CheckBrowseMode();
    // The records to change are marked first: a changed value may move its
    // record in a sorted or filtered view.
    std::vector<kerba::TBookmark> marks;
    // Controls stay disabled while the cursor walks the records. The inner catch turns them back
    // on before rethrowing, so they come back on any failure.
    table_->DisableControls();
    try {
      // Remembers the current record to return to; an empty table gives an empty bookmark, and
      // then the cursor is not moved back.
      const kerba::TBookmark here = table_->IsEmpty() ? kerba::TBookmark() : table_->GetBookmark();
      // A start of -1 searches from the first row, and each later search starts after the row just
      // found.
      for (int row = FindInView(*table_, field, find, mode, request.CaseInsensitive, -1); row >= 0;
           row = FindInView(*table_, field, find, mode, request.CaseInsensitive, row)) {
        // SetRecNo counts from 1 while the view rows count from 0, hence row + 1.
        table_->SetRecNo(row + 1);
        marks.push_back(table_->GetBookmark());
      }
      for (const kerba::TBookmark& mark : marks) {
        table_->GotoBookmark(mark);
        std::string text = field->AsString();
        const int count = ReplaceText(text, find, replacement, mode, request.CaseInsensitive);
        // A marked record whose text gives no replacement is skipped and not counted.
        if (count == 0) continue;
        // Each record is posted on its own. The first refusal records its 1-based number, cancels
        // that edit and stops; records already posted keep their new values.
        try {
          table_->Edit();
          field->SetAsString(text);
          table_->Post();
        } catch (...) {
          failedRow = table_->RecNo();
          error = CurrentErrorText();
          if (Editing(*table_)) table_->Cancel();
          break;
        }
        ++changed;
        replacements += count;
      }
      // The cursor goes back to the starting record only when nothing failed and its bookmark is
      // still valid. After a failure it stays on the refused record.
      if (!here.empty() && failedRow < 0 && table_->BookmarkValid(here)) table_->GotoBookmark(here);
    } catch (...) {
      table_->EnableControls();
      throw;
    }
    table_->EnableControls();
  } catch (...) {
    // Catches engine errors from the search and the walk, including the one rethrown above.
    error = CurrentErrorText();
  }
  QApplication::restoreOverrideCursor();
  // Refresh and DatasetMoved run on success and on failure alike, since records may have changed
  // either way.
  model_->Refresh();
  DatasetMoved();
  if (!error.isEmpty()) {
    // Any error returns -1. The message names the refused record when there is one.
    ViewerDialogs().ShowError(this, failedRow >= 0 ? Fill(texts::kReplaceStopped, {QString::number(failedRow), error})
                                                   : error);
    return -1;
  }
  // changed counts records; replacements adds up the counts that ReplaceText returned for each
  // record.
  statusBar()->showMessage(Fill(texts::kReplaced, {QString::number(changed), QString::number(replacements)}),
                           kStatusTime);
  return changed;
}

void TViewerWindow::ShowReplaceDialog() {
  if (!table_->Active()) return;
  QStringList names;
  for (int column = 0; column < model_->columnCount(); ++column)
    names << model_->headerData(column, Qt::Horizontal).toString();
  // Only the column is preset, to the current one or the first; the rest of the request keeps its
  // defaults.
  TReplaceRequest previous;
  previous.Column = std::max(grid_->currentIndex().column(), 0);
  TReplaceDialog dialog(names, previous, this);
  if (dialog.exec() == QDialog::Accepted) ReplaceInColumn(dialog.Request());
}

// ---- Pictures and Memo texts ----------------------------------------------

TField* TViewerWindow::PictureField() const {
  // The current column wins if it holds a picture; otherwise the first picture column in column
  // order is used, and null means the table has none.
  TField* current = model_->FieldAt(grid_->currentIndex().column());
  if (current != nullptr && IsPictureField(current)) return current;
  for (int column = 0; column < model_->columnCount(); ++column)
    if (IsPictureField(model_->FieldAt(column))) return model_->FieldAt(column);
  return nullptr;
}

bool TViewerWindow::SavePicture(const QString& path) {
  // An empty table has no record to read, so it returns false with no message.
  if (!table_->Active() || table_->IsEmpty()) return false;
  TField* field = PictureField();
  if (field == nullptr) {
    ViewerDialogs().ShowError(this, Text(texts::kNoPictureField));
    return false;
  }
  const QString name = FromEngine(field->DisplayName());
  try {
    // The picture's raw bytes are read from the field as a string. An empty value means this
    // record has no picture.
    const std::string bytes = field->AsString();
    if (bytes.empty()) {
      ViewerDialogs().ShowError(this, Fill(texts::kNoPicture, {name}));
      return false;
    }
    kerba::WriteFileAtomic(path.toStdString(), bytes.data(), bytes.size());
  } catch (...) {
    ViewerDialogs().ShowError(this, Fill(texts::kPictureFailed, {CurrentErrorText()}));
    return false;
  }
  statusBar()->showMessage(Fill(texts::kPictureSaved, {name, QFileInfo(path).fileName()}), kStatusTime);
  return true;
}

bool TViewerWindow::LoadPicture(const QString& path) {
  // An empty table is allowed only while a record is being inserted, so a picture can go into a
  // new record.
  if (!table_->Active() || (table_->IsEmpty() && table_->State() != kerba::dsInsert)) return false;
  TField* field = PictureField();
  if (field == nullptr) {
    ViewerDialogs().ShowError(this, Text(texts::kNoPictureField));
    return false;
  }
  try {
    const std::vector<uint8_t> bytes = kerba::ReadWholeFile(path.toStdString());
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    // Content that does not look like a picture needs confirmation. Declining returns false with
    // no change made.
    if (!LooksLikePicture(data) &&
        !ViewerDialogs().Ask(this, Fill(texts::kPictureNotPicture,
                                        {QFileInfo(path).fileName(), FromEngine(field->DisplayName())})))
      return false;
    // Edit is called only from browse mode. During an insert or edit, the bytes join the pending
    // record, and Post posts the whole record.
    if (table_->State() == kerba::dsBrowse) table_->Edit();
    field->SetAsString(std::string(bytes.begin(), bytes.end()));
    table_->Post();
  } catch (...) {
    const QString error = CurrentErrorText();
    // On failure the open edit is cancelled, which also drops any other unposted changes in that
    // record.
    if (Editing(*table_)) table_->Cancel();
    if (!error.isEmpty()) ViewerDialogs().ShowError(this, Fill(texts::kPictureFailed, {error}));
    return false;
  }
  return true;
}

bool TViewerWindow::SetMemoText(const QString& fieldName, const QString& text) {
  if (!table_->Active()) return false;
  try {
    // The field is found by name, and the value is posted at once, so a Memo edit never stays
    // pending.
    TField* field = table_->FieldByName(ToEngine(fieldName));
    if (table_->State() == kerba::dsBrowse) table_->Edit();
    field->SetAsString(ToEngine(text));
    table_->Post();
    return true;
  } catch (...) {
    ShowEngineError(CurrentErrorText());
    return false;
  }
}

// ---- Sorting ----------------------------------------------------------------

void TViewerWindow::SortByCurrentColumn(Qt::SortOrder order) {
  if (!table_->Active()) return;
  // Without a current cell the first column is sorted. DatasetMoved runs afterwards, as it does
  // after any move.
  model_->sort(std::max(grid_->currentIndex().column(), 0), order);
  DatasetMoved();
}

void TViewerWindow::AddSortColumn(int column) {
  if (!table_->Active() || model_->FieldAt(column) == nullptr) return;
  QList<int> columns = model_->SortColumns();
  // The column joins the end of the sort key. A column already in the key is not added twice, but
  // the view is sorted again anyway. Sorted by [2], adding 0 gives [2, 0], in the current
  // direction.
  if (!columns.contains(column)) columns << column;
  model_->SortByColumns(columns, model_->SortOrder());
  DatasetMoved();
}

void TViewerWindow::SortInFileOrder() {
  if (!table_->Active()) return;
  // An empty column list sorts the records back into the file's order.
  model_->SortByColumns({}, Qt::AscendingOrder);
  DatasetMoved();
}

// ---- Filters ----------------------------------------------------------------

std::string TViewerWindow::TableFilterText(QString& error, int& wrongColumn) const {
  std::vector<std::string> names;
  // All of the table's field names are passed, so ColumnCondition can check a condition against
  // the fields that exist.
  for (TField* field : table_->Fields()) names.push_back(field->FieldName());
  std::vector<std::string> conditions;
  // Stops at whichever is smaller, the boxes or the columns, so an old bar cannot index past the
  // model.
  for (int column = 0; column < columnFilters_->Count() && column < model_->columnCount(); ++column) {
    const QString box = columnFilters_->Text(column);
    if (box.trimmed().isEmpty()) continue;
    TField* field = model_->FieldAt(column);
    std::string condition;
    std::string reason;
    // The first box that fails stops the build: error and wrongColumn are set, and an empty filter
    // is returned. Neither is touched on success.
    if (!ColumnCondition({field->FieldName(), field->DataType()}, ToEngine(box), names, condition, reason)) {
      error = QString::fromStdString(reason);
      wrongColumn = column;
      return {};
    }
    conditions.push_back(condition);
  }
  // The column conditions are joined with the text of the general filter box.
  return CombineFilter(conditions, ToEngine(FilterEdit()->text()));
}

// ---- Remembered settings ------------------------------------------------------

TTableSettings TViewerWindow::CurrentSettings() const {
  TTableSettings settings;
  if (!table_->Active()) return settings;
  for (int column = 0; column < model_->columnCount(); ++column) {
    // Settings are keyed by field name, not column position, so they still fit the table after its
    // columns change.
    const QString name = FromEngine(model_->FieldAt(column)->FieldName());
    settings.ColumnWidths.insert(name, grid_->columnWidth(column));
    const QString box = columnFilters_->Text(column).trimmed();
    // Widths are kept for every column, filters only for boxes that are not empty.
    if (!box.isEmpty()) settings.ColumnFilters.insert(name, box);
  }
  // Sort fields are stored in key order, so the same multi-column sort comes back.
  for (int column : model_->SortColumns()) settings.SortFields << FromEngine(model_->FieldAt(column)->FieldName());
  settings.SortDescending = model_->SortOrder() == Qt::DescendingOrder;
  settings.SortCaseInsensitive = model_->CaseInsensitiveSort();
  settings.Filter = FilterEdit()->text().trimmed();
  settings.FilterCaseInsensitive = FilterCase()->isChecked();
  return settings;
}

void TViewerWindow::ApplySettings(const TTableSettings& settings) {
  if (!table_->Active()) return;
  // What names a field the table no longer has is left out.
  QMap<QString, int> columns;
  // Maps each field name to its column, so stored names can be found in the table as it is now.
  for (int column = 0; column < model_->columnCount(); ++column)
    columns.insert(FromEngine(model_->FieldAt(column)->FieldName()), column);
  for (auto it = settings.ColumnWidths.begin(); it != settings.ColumnWidths.end(); ++it)
    if (columns.contains(it.key())) grid_->setColumnWidth(columns[it.key()], it.value());
  QList<int> sorted;
  for (const QString& name : settings.SortFields)
    if (columns.contains(name)) sorted << columns[name];
  {
    // The action's signals are blocked while its check changes, so its own handler does not fire;
    // the model is then told directly.
    const QSignalBlocker quiet(caseSortAction_);
    caseSortAction_->setChecked(settings.SortCaseInsensitive);
  }
  model_->SetCaseInsensitiveSort(settings.SortCaseInsensitive);
  // A table opens in its file's order: only a kept sort costs a sort.
  if (!sorted.isEmpty())
    model_->SortByColumns(sorted, settings.SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
  // The filter is applied only when a general or column filter was actually restored.
  bool anyFilter = !settings.Filter.isEmpty();
  for (auto it = settings.ColumnFilters.begin(); it != settings.ColumnFilters.end(); ++it) {
    if (!columns.contains(it.key())) continue;
    columnFilters_->SetText(columns[it.key()], it.value());
    anyFilter = true;
  }
  // The filter box is always set, so a stored empty filter clears the box left by the previous
  // table.
  FilterEdit()->setText(settings.Filter);
  FilterCase()->setChecked(settings.FilterCaseInsensitive);
  if (anyFilter) ApplyFilter();
  // DatasetMoved runs last, after any sort and filter have moved the cursor.
  DatasetMoved();
}

}  // namespace kerbaview
