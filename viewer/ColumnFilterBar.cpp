/*
 * Keeps a row of line edits lined up over the grid's header sections. The constructor hooks the
 * header's resize, move and geometry signals, and the horizontal scroll bar, to Place; resizeEvent
 * calls Place as well. Rebuild makes one edit per column, and the other methods read, set and mark
 * the edits by logical column index.
 */
#include "ColumnFilterBar.h"

#include <QHeaderView>
#include <algorithm>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

#include "ViewerFeatureTexts.h"

namespace kerbaview {

TColumnFilterBar::TColumnFilterBar(QTableView* grid, QWidget* parent) : QWidget(parent), grid_(grid) {
  QHeaderView* header = grid_->horizontalHeader();
  connect(header, &QHeaderView::sectionResized, this, &TColumnFilterBar::Place);
  connect(header, &QHeaderView::sectionMoved, this, &TColumnFilterBar::Place);
  connect(header, &QHeaderView::geometriesChanged, this, &TColumnFilterBar::Place);
  connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TColumnFilterBar::Place);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TColumnFilterBar::sizeHint() const {
  // The height matches a plain line edit so that the boxes fit. The width of 200 is only nominal,
  // since the bar expands sideways.
  QLineEdit probe;
  return {200, probe.sizeHint().height()};
}

void TColumnFilterBar::Rebuild(const QList<bool>& filterable) {
  // The old boxes are deleted, so a rebuild drops any typed text and error marks.
  qDeleteAll(edits_);
  edits_.clear();
  for (qsizetype column = 0; column < filterable.size(); ++column) {
    auto* edit = new QLineEdit(this);
    edit->setPlaceholderText(QString::fromUtf8(texts::kColumnFilterPlaceholder));
    edit->setToolTip(QString::fromUtf8(texts::kColumnFilterHint));
    edit->setClearButtonEnabled(true);
    edit->setEnabled(filterable[column]);
    connect(edit, &QLineEdit::returnPressed, this, &TColumnFilterBar::Applied);
    edits_ << edit;
    // show is needed because a child added to an already visible widget otherwise stays hidden.
    edit->show();
  }
  Place();
}

QString TColumnFilterBar::Text(int column) const {
  // Edit uses QList::value, so a column out of range gives a null edit and an empty text, and
  // SetText then does nothing.
  QLineEdit* edit = Edit(column);
  return edit != nullptr ? edit->text() : QString();
}

void TColumnFilterBar::SetText(int column, const QString& text) {
  if (QLineEdit* edit = Edit(column)) edit->setText(text);
}

void TColumnFilterBar::ClearAll() {
  for (QLineEdit* edit : edits_) edit->clear();
  // -1 matches no box, so every box loses its mark and gets the hint back.
  MarkError(-1, {});
}

void TColumnFilterBar::MarkError(int column, const QString& error) {
  for (qsizetype i = 0; i < edits_.size(); ++i) {
    const bool wrong = i == column;
    edits_[i]->setStyleSheet(wrong ? QStringLiteral("QLineEdit { border: 1px solid #b00020; }") : QString());
    edits_[i]->setToolTip(wrong ? error : QString::fromUtf8(texts::kColumnFilterHint));
  }
}

void TColumnFilterBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Place();
}

void TColumnFilterBar::Place() {
  // The boxes stand over the header's sections: the bar starts where the
  // grid does, so a section's place in the grid's viewport is moved by the
  // frame and the row header.
  QHeaderView* header = grid_->horizontalHeader();
  // A frame of 1 and a row header 30 wide give an offset of 31.
  const int offset = grid_->frameWidth() + (grid_->verticalHeader()->isVisible() ? grid_->verticalHeader()->width() : 0);
  const int viewportWidth = grid_->viewport()->width();
  for (qsizetype column = 0; column < edits_.size(); ++column) {
    QLineEdit* edit = edits_[column];
    const int x = header->sectionViewportPosition(static_cast<int>(column));
    const int width = header->sectionSize(static_cast<int>(column));
    if (header->isSectionHidden(static_cast<int>(column)) || x + width <= 0 || x >= viewportWidth) {
      edit->hide();
      continue;
    }
    // A box cut at the viewport's edges, as the column is.
    const int left = std::max(x, 0);
    const int right = std::min(x + width, viewportWidth);
    edit->setGeometry(offset + left, 0, right - left, height());
    edit->show();
  }
}

}  // namespace kerbaview
