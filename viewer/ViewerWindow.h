// TViewerWindow: kerbaview's main window: a grid over one table file's view,
// a filter box above it, the record pane beside it and the record count and
// position in the status bar. It owns the table component it shows.
#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

#include "FindDialog.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace kerba {
class TKerbaTable;
}

namespace kerbaview {

class TKerbaTableModel;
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

  // Applies the filter box's text (what Enter does); an error shows beside
  // the box and leaves the previous view.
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

 protected:
  void closeEvent(QCloseEvent* event) override;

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
  QString fileName_;
  TFindRequest lastFind_;
  // The grid's current row is being set to follow the dataset (not the user).
  bool following_ = false;
};

}  // namespace kerbaview
