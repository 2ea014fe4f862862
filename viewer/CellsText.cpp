/*
 * Writes rows of cells as tab-separated clipboard text and reads such text back. CellsToText
 * quotes a cell only when it has to, and TextToCells undoes the quoting in one pass over the
 * characters.
 */
#include "CellsText.h"

namespace kerbaview {

namespace {

void AppendCell(QString& out, const QString& cell) {
  // A cell is quoted only when it holds a TAB or a line break, or starts with a quote. So a"b
  // stays as it is, while "x becomes """x".
  if (!cell.contains(QLatin1Char('\t')) && !cell.contains(QLatin1Char('\n')) && !cell.contains(QLatin1Char('\r')) &&
      !cell.startsWith(QLatin1Char('"'))) {
    out += cell;
    return;
  }
  out += QLatin1Char('"');
  for (QChar c : cell) {
    if (c == QLatin1Char('"')) out += QLatin1Char('"');
    out += c;
  }
  out += QLatin1Char('"');
}

void AppendRow(QString& out, const QStringList& cells) {
  for (qsizetype i = 0; i < cells.size(); ++i) {
    if (i > 0) out += QLatin1Char('\t');
    AppendCell(out, cells[i]);
  }
  out += QLatin1Char('\n');
}

}  // namespace

QString CellsToText(const QStringList& header, const QList<QStringList>& rows) {
  QString out;
  if (!header.isEmpty()) AppendRow(out, header);
  for (const QStringList& row : rows) AppendRow(out, row);
  return out;
}

QList<QStringList> TextToCells(const QString& text) {
  QList<QStringList> rows;
  QStringList row;
  QString cell;
  // rowStarted makes a last line without its line end still count as a row, while text that ends
  // in a line break adds no empty row.
  bool rowStarted = false;
  bool cellStart = true;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    rowStarted = true;
    // Only a quote at the start of a cell opens a quoted cell: "a""b"c followed by a TAB reads as
    // the cell a"bc.
    if (cellStart && text[i] == QLatin1Char('"')) {
      cellStart = false;
      // A quoted cell: up to the quote that is not doubled.
      ++i;
      while (i < n) {
        if (text[i] == QLatin1Char('"')) {
          if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
            cell += QLatin1Char('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        cell += text[i++];
      }
      // Anything between the closing quote and the next TAB or line end is kept.
      while (i < n && text[i] != QLatin1Char('\t') && text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('\r'))
        cell += text[i++];
      continue;
    }
    const QChar c = text[i];
    if (c == QLatin1Char('\t')) {
      row << cell;
      cell.clear();
      cellStart = true;
      ++i;
    } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
      row << cell;
      cell.clear();
      rows << row;
      row.clear();
      rowStarted = false;
      cellStart = true;
      // CR LF counts as one break, and a lone CR also ends a row.
      i += (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ? 2 : 1;
    } else {
      cell += c;
      cellStart = false;
      ++i;
    }
  }
  if (rowStarted) {
    row << cell;
    rows << row;
  }
  return rows;
}

}  // namespace kerbaview
