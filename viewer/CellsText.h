// Cells as text for the clipboard, the way spreadsheets exchange them: the
// cells of a row separated by TAB, rows ended by a line feed, a cell quoted
// (quotes inside doubled) when it holds a TAB, a line break or a quote, so
// that a Memo with several lines stays one cell. Reading takes what Excel and
// LibreOffice put on the clipboard: CR LF or LF between rows, quoted cells,
// and a last line with or without its line end.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kerbaview {

// The rows of cells as clipboard text; header, when not empty, is the first row.
QString CellsToText(const QStringList& header, const QList<QStringList>& rows);

// The rows of cells in clipboard text. An empty text gives no rows.
QList<QStringList> TextToCells(const QString& text);

}  // namespace kerbaview
