// TViewerWindow: kerbaview's main window: a grid over one table file's view,
// a filter box above it, the record pane beside it and the record count and
// position in the status bar. It owns the table component it shows.
#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

#include "FindDialog.h"
#include "ReplaceDialog.h"
#include "TableSettings.h"
#include "ViewExport.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QTableView;

namespace kerba {
class TField;
class TKerbaTable;
}

namespace kerbaview {

class TColumnFilterBar;
class TKerbaTableModel;

enum class TExportFormat { efCsvUtf8, efCsv1251, efCsvComma, efJsonLines, efTable };
class TRecordPane;

class TViewerWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit TViewerWindow(QWidget* parent = nullptr);
  ~TViewerWindow() override;

  // Opens a table file (a path in UTF-8), closing the one shown first (which
  // may ask to save). A table that cannot be read whole is offered in partial
  // mode. False when nothing was opened.
  bool OpenFile(const QString& path);
  // Asks for a file and opens it.
  void OpenWithDialog();
  // Posts a pending edit and writes the table with a backup of the previous
  // file; false (after showing why) when it could not be written.
  bool SaveTable();
  // Closes the table; with unsaved changes asks first. False when the user
  // cancelled or the save he asked for failed (the table stays open).
  bool CloseTable();

  // Applies the column filter boxes and the filter box's text together (what
  // Enter in any of them does); an error shows beside the box (and marks a
  // wrong column box) and leaves the previous view.
  void ApplyFilter();
  // Finds the first record that matches (the dataset's Locate); false when none.
  bool Find(const TFindRequest& request);
  // Finds the next record after the current one that matches the last find.
  bool FindNext();
  // Opens the find dialog (Ctrl+F).
  void ShowFindDialog();
  // Appends a new record and puts the grid on it.
  void InsertRecord();
  // Deletes the current record after asking.
  void DeleteRecord();
  // Cancels the pending edit or insert of the current record (Escape).
  void CancelRecord();

  kerba::TKerbaTable& Table() const { return *table_; }
  TKerbaTableModel& Model() const { return *model_; }
  QTableView* Grid() const { return grid_; }
  QLineEdit* FilterEdit() const { return filterEdit_; }
  QCheckBox* FilterCase() const { return filterCase_; }
  QLabel* FilterError() const { return filterError_; }
  TRecordPane* Pane() const { return pane_; }
  QAction* CaseSortAction() const { return caseSortAction_; }
  // The status bar's texts: record count, current record, state, partial-open note.
  QString StatusText() const;

  // ---- Export, clipboard, navigation, column filters, sorting by several
  // columns, replace, settings, read-only opening, undo of all changes
  // (ViewerWindowFeatures.cpp). Each reports what went wrong itself.

  // Writes the view as it stands to path; false after saying why.
  bool ExportView(const QString& path, TExportFormat format);
  void ExportWithDialog();
  // The selected cells (the bounding range of the selection; the current
  // cell when nothing is selected) as tab-separated text, the field names
  // first when withHeader.
  QString SelectionText(bool withHeader) const;
  void CopySelection(bool withHeader);
  // Puts tab-separated text into the cells from the current cell right and
  // down (rows past the last are not added); stops at the first value the
  // table refuses, after saying which. False when nothing or not all was put.
  bool PasteText(const QString& text);
  void PasteFromClipboard();
  // Makes the record of that number in the view (1-based, as typed) current.
  bool GoToRecord(const QString& number);
  void GoToRecordWithDialog();
  // Drops every unsaved change after asking; false when there were none or
  // the user said no.
  bool UndoAllChanges();
  // Opens the first file of what was dropped on the window.
  bool OpenDropped(const QMimeData& data);
  // Opens a table so that nothing in it can be changed or saved.
  bool OpenFileReadOnly(const QString& path);
  bool IsReadOnly() const;
  // Replaces the text in one column of every record of the view; the number
  // of records changed, -1 after an error (the changes before it stay).
  int ReplaceInColumn(const TReplaceRequest& request);
  void ShowReplaceDialog();
  // The current record's picture (the current column's, or the table's first
  // picture field) to a file, and from one.
  bool SavePicture(const QString& path);
  bool LoadPicture(const QString& path);
  // Writes an edited Memo text into the current record (the pane's button).
  bool SetMemoText(const QString& fieldName, const QString& text);
  // Sorting from the keyboard and by several columns.
  void SortByCurrentColumn(Qt::SortOrder order);
  void AddSortColumn(int column);
  void SortInFileOrder();
  TColumnFilterBar* ColumnFilters() const { return columnFilters_; }
  // What is remembered for the open table, and putting it back.
  TTableSettings CurrentSettings() const;
  void ApplySettings(const TTableSettings& settings);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenus();
  void GridRowChanged(int row);
  void DatasetMoved();
  void HeaderClicked(int column);
  void UpdateTitle();
  void UpdateStatus();
  void ShowEngineError(const QString& message);
  void FitColumns();
  QString TableFolder() const;
  // The wiring of the features of ViewerWindowFeatures.cpp.
  void BuildFeatureMenus();
  void BuildRecentMenu();
  void TableOpened();
  void TableClosing();
  void TableClosed();
  // The picture field an export or a replacement of a picture works on.
  kerba::TField* PictureField() const;
  // Posts a pending edit first; false after saying why it was refused.
  bool PostPending();
  bool FindContains(const TFindRequest& request, int fromRow);
  std::string TableFilterText(QString& error, int& wrongColumn) const;

  std::unique_ptr<kerba::TKerbaTable> table_;
  TKerbaTableModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  QLineEdit* filterEdit_ = nullptr;
  QCheckBox* filterCase_ = nullptr;
  QLabel* filterError_ = nullptr;
  TRecordPane* pane_ = nullptr;
  QLabel* countLabel_ = nullptr;
  QLabel* recordLabel_ = nullptr;
  QLabel* stateLabel_ = nullptr;
  QLabel* partialLabel_ = nullptr;
  QAction* caseSortAction_ = nullptr;
  TColumnFilterBar* columnFilters_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QLabel* readOnlyLabel_ = nullptr;
  bool readOnly_ = false;
  QString fileName_;
  TFindRequest lastFind_;
  // The grid's current row is being set to follow the dataset (not the user).
  bool following_ = false;
};

}  // namespace kerbaview
