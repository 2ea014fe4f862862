/*
 * Turns a typed record number into a grid row, with a Russian reason for each refusal.
 */
#include "RecordNumber.h"

namespace kerbaview {

bool ParseRecordNumber(const QString& text, int count, int& row, QString& error) {
  error.clear();
  if (count <= 0) {
    error = QString::fromUtf8("В таблице нет записей");
    return false;
  }
  QString digits = text.trimmed();
  digits.remove(QChar(0x00A0)).remove(QLatin1Char(' '));  // "1 000" as the locale groups it
  bool ok = false;
  const qlonglong number = digits.toLongLong(&ok);
  if (!ok) {
    error = QString::fromUtf8("«%1» — не номер записи").arg(text.trimmed());
    return false;
  }
  // E.g. with 250 records "12" gives row 11, while "1 000" reads as 1000 and is refused as out of
  // range.
  if (number < 1 || number > count) {
    error = QString::fromUtf8("Нет записи с номером %1: записи пронумерованы от 1 до %2").arg(number).arg(count);
    return false;
  }
  row = static_cast<int>(number - 1);
  return true;
}

}  // namespace kerbaview
