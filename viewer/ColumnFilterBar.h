// TColumnFilterBar: one filter box per column, in a row above the grid's
// header, each as wide as its column and moving with it when the columns are
// resized or the grid scrolls sideways. Enter in a box asks for the filter to
// be applied (Applied); what a box means is ColumnFilterText's.
#pragma once

#include <QList>
#include <QWidget>

class QLineEdit;
class QTableView;

namespace kerbaview {

class TColumnFilterBar : public QWidget {
  Q_OBJECT

 public:
  // The grid is the caller's and outlives the bar.
  explicit TColumnFilterBar(QTableView* grid, QWidget* parent = nullptr);

  // One box per column of the grid's model, empty; a column whose field
  // cannot be filtered (pictures) gets a disabled box.
  void Rebuild(const QList<bool>& filterable);
  int Count() const { return static_cast<int>(edits_.size()); }
  QLineEdit* Edit(int column) const { return edits_.value(column); }
  QString Text(int column) const;
  void SetText(int column, const QString& text);
  void ClearAll();
  // Marks the box that holds a wrong condition (and unmarks the others; -1: none).
  void MarkError(int column, const QString& error);

  QSize sizeHint() const override;

 signals:
  void Applied();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Place();

  QTableView* grid_;
  QList<QLineEdit*> edits_;
};

}  // namespace kerbaview
