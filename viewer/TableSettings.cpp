/*
 * Keeps each table's view settings and the recent-files list in a QSettings store. Each table gets
 * its own group, named from a SHA-1 of its absolute path, so Load and Save for the same file meet
 * in the same group whatever relative path they were given. Loading drops bad column widths and
 * uses defaults for missing keys, so a table never saved before yields an empty TTableSettings.
 * The recent list holds absolute paths, newest first, each once, and at most kRecentFileCount of
 * them.
 */
#include "TableSettings.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace kerbaview {

namespace {

const QString kRecentKey = QStringLiteral("recentFiles");

QString Absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

// A group name per table: a path's separators would make nested groups.
QString TableGroup(const QString& path) {
  // For example "a/b.d", resolved to "/data/a/b.d", hashes to 40 hex digits, giving one flat group
  // "tables/<40 hex>" instead of a nested group for each directory.
  return QStringLiteral("tables/") +
         QString::fromLatin1(QCryptographicHash::hash(Absolute(path).toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Converts the map to a QVariantMap, the form that toMap reads back in LoadTableSettings; the
// QString overload below does the same for the column filters.
QVariantMap ToVariant(const QMap<QString, int>& map) {
  QVariantMap out;
  for (auto it = map.begin(); it != map.end(); ++it) out.insert(it.key(), it.value());
  return out;
}

QVariantMap ToVariant(const QMap<QString, QString>& map) {
  QVariantMap out;
  for (auto it = map.begin(); it != map.end(); ++it) out.insert(it.key(), it.value());
  return out;
}

}  // namespace

TTableSettings LoadTableSettings(QSettings& settings, const QString& path) {
  TTableSettings table;
  settings.beginGroup(TableGroup(path));
  const QVariantMap widths = settings.value(QStringLiteral("columnWidths")).toMap();
  for (auto it = widths.begin(); it != widths.end(); ++it) {
    bool ok = false;
    // A width that is not a number, or is zero or negative (say "abc" or -5 in an edited settings
    // file), is dropped, so that column keeps its default width.
    const int width = it.value().toInt(&ok);
    if (ok && width > 0) table.ColumnWidths.insert(it.key(), width);
  }
  table.SortFields = settings.value(QStringLiteral("sortFields")).toStringList();
  // A missing key gives false or an empty value, the same as TTableSettings' defaults.
  table.SortDescending = settings.value(QStringLiteral("sortDescending"), false).toBool();
  table.SortCaseInsensitive = settings.value(QStringLiteral("sortCaseInsensitive"), false).toBool();
  table.Filter = settings.value(QStringLiteral("filter")).toString();
  table.FilterCaseInsensitive = settings.value(QStringLiteral("filterCaseInsensitive"), false).toBool();
  const QVariantMap filters = settings.value(QStringLiteral("columnFilters")).toMap();
  for (auto it = filters.begin(); it != filters.end(); ++it) table.ColumnFilters.insert(it.key(), it.value().toString());
  settings.endGroup();
  return table;
}

void SaveTableSettings(QSettings& settings, const QString& path, const TTableSettings& table) {
  settings.beginGroup(TableGroup(path));
  settings.setValue(QStringLiteral("path"), Absolute(path));  // for a person reading the file
  settings.setValue(QStringLiteral("columnWidths"), ToVariant(table.ColumnWidths));
  settings.setValue(QStringLiteral("sortFields"), table.SortFields);
  settings.setValue(QStringLiteral("sortDescending"), table.SortDescending);
  settings.setValue(QStringLiteral("sortCaseInsensitive"), table.SortCaseInsensitive);
  settings.setValue(QStringLiteral("filter"), table.Filter);
  settings.setValue(QStringLiteral("filterCaseInsensitive"), table.FilterCaseInsensitive);
  settings.setValue(QStringLiteral("columnFilters"), ToVariant(table.ColumnFilters));
  settings.endGroup();
}

QStringList RecentFiles(QSettings& settings) { return settings.value(kRecentKey).toStringList(); }

void AddRecentFile(QSettings& settings, const QString& path) {
  QStringList files = RecentFiles(settings);
  const QString absolute = Absolute(path);
  // Removing before prepending keeps each path once: re-adding the third of three files moves it
  // to the front and still leaves three.
  files.removeAll(absolute);
  files.prepend(absolute);
  while (files.size() > kRecentFileCount) files.removeLast();
  // The list is written back even when it did not change, so the store always holds the absolute,
  // trimmed form.
  settings.setValue(kRecentKey, files);
}

void RemoveRecentFile(QSettings& settings, const QString& path) {
  QStringList files = RecentFiles(settings);
  // Compares absolute paths, the form AddRecentFile stored, so a relative path still removes its
  // entry.
  files.removeAll(Absolute(path));
  settings.setValue(kRecentKey, files);
}

}  // namespace kerbaview
