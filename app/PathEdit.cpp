#include "PathEdit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace kavri {

TPathEdit::TPathEdit(QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);
  connect(this, &QLineEdit::textChanged, this, [this](const QString& path) { setToolTip(path); });
}

int TPathEdit::TextWidth() const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QRect inside = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  const QMargins margins = textMargins();
  // The few pixels a line edit keeps on either side of its text.
  constexpr int kHorizontalMargin = 2;
  return inside.width() - margins.left() - margins.right() - 2 * kHorizontalMargin;
}

QString TPathEdit::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, TextWidth());
}

void TPathEdit::paintEvent(QPaintEvent* event) {
  const QString shown = ShownText();
  if (hasFocus() || shown == text()) {
    QLineEdit::paintEvent(event);
    return;
  }
  // The frame and background as the style draws them, then the shortened path.
  QPainter painter(this);
  QStyleOptionFrame option;
  initStyleOption(&option);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
  QRect inside = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  inside = inside.marginsRemoved(textMargins()).adjusted(2, 0, -2, 0);
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  painter.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

}  // namespace kavri
