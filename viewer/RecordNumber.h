// "Перейти к записи": a record's number in the view (the grid's row
// header) as the user types it.
#pragma once

#include <QString>

namespace kerbaview {

// The row (0-based) of the number text (1-based, blanks around it allowed)
// in a view of count records; false with a Russian reason when the text is
// no number or lies outside 1..count.
bool ParseRecordNumber(const QString& text, int count, int& row, QString& error);

}  // namespace kerbaview
