// What kerbaview remembers between runs (QSettings): per table file, the
// column widths, the sort and the filters it was left with; and the list of
// recently opened files. A table is known by its absolute path; a setting
// that no longer fits the table (a field that is gone) is the caller's to
// skip, so a changed table never fails to open because of what was kept.
#pragma once

#include <QList>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QStringList>

namespace kerbaview {

struct TTableSettings {
  // Column widths by field name.
  QMap<QString, int> ColumnWidths;
  // The sort: field names in key order (empty: the file's order).
  QStringList SortFields;
  bool SortDescending = false;
  bool SortCaseInsensitive = false;
  // The expression box, its case option, and the column boxes by field name.
  QString Filter;
  bool FilterCaseInsensitive = false;
  QMap<QString, QString> ColumnFilters;

  bool operator==(const TTableSettings&) const = default;
};

// How many recent files the File menu lists.
inline constexpr int kRecentFileCount = 8;

// Reads what was kept for the table at path; all empty when nothing was.
TTableSettings LoadTableSettings(QSettings& settings, const QString& path);
void SaveTableSettings(QSettings& settings, const QString& path, const TTableSettings& table);

// The recent files, the newest first.
QStringList RecentFiles(QSettings& settings);
// Puts path first in the list (once), keeping at most kRecentFileCount.
void AddRecentFile(QSettings& settings, const QString& path);
// Drops a path (a file that is gone).
void RemoveRecentFile(QSettings& settings, const QString& path);

}  // namespace kerbaview
