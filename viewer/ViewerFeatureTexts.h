// kerbaview's texts of export, the clipboard, going to a record, the column
// filters, sorting by several columns, find and replace, remembered
// settings, read-only opening and undoing all changes (UTF-8).
#pragma once

namespace kerbaview::texts {

// An ampersand marks the next letter as the keyboard mnemonic of a Qt menu item or button label
// and is not shown itself.
inline constexpr char kMenuEdit[] = "П&равка";
// The trailing ellipsis follows the usual convention for an action that opens a dialog before it
// acts.
inline constexpr char kActionOpenReadOnly[] = "Открыть только для &чтения…";
inline constexpr char kMenuRecent[] = "&Недавние файлы";
inline constexpr char kRecentEmpty[] = "(нет)";
inline constexpr char kActionExport[] = "&Выгрузить вид…";
inline constexpr char kActionUndoAll[] = "Отменить все изменения";
inline constexpr char kActionCopy[] = "&Копировать";
inline constexpr char kActionCopyWithHeader[] = "Копировать с &заголовками";
inline constexpr char kActionPaste[] = "&Вставить";
inline constexpr char kActionGoTo[] = "&Перейти к записи…";
inline constexpr char kActionReplace[] = "&Заменить в столбце…";
inline constexpr char kActionSortAscending[] = "Сортировать по столбцу по &возрастанию";
inline constexpr char kActionSortDescending[] = "Сортировать по столбцу по &убыванию";
inline constexpr char kActionSortAdd[] = "&Добавить столбец к сортировке";
inline constexpr char kActionFileOrder[] = "&Порядок файла";
inline constexpr char kActionColumnFilters[] = "&Фильтры столбцов";
inline constexpr char kActionClearFilters[] = "&Сбросить фильтры";
inline constexpr char kActionPictureSave[] = "Сохранить &картинку в файл…";
inline constexpr char kActionPictureLoad[] = "Заменить картинку из &файла…";

inline constexpr char kExportCaption[] = "Выгрузить вид таблицы";
// In each export filter only the pattern in parentheses matches files; the text before it is the
// label, so the entries that share *.csv differ only by their labels.
inline constexpr char kExportCsvUtf8[] = "CSV для Excel, «;», UTF-8 (*.csv)";
inline constexpr char kExportCsv1251[] = "CSV для Excel, «;», Windows-1251 (*.csv)";
inline constexpr char kExportCsvComma[] = "CSV, «,», UTF-8 (*.csv)";
inline constexpr char kExportJsonLines[] = "JSON Lines, как kerbatool dump (*.jsonl)";
inline constexpr char kExportTable[] = "Новая таблица KerbaDB (*.d)";
inline constexpr char kExportProgress[] = "Выгрузка записей…";
// %1: records, %2: the file name.
inline constexpr char kExported[] = "Выгружено записей: %1 в «%2»";
inline constexpr char kExportOwnFile[] = "Вид нельзя выгрузить в файл самой открытой таблицы: выберите другой файл.";
// %1 stands in the quotes after the target, and %2 follows a line break so the reason starts on
// its own line.
inline constexpr char kExportFailed[] = "Не удалось выгрузить вид в «%1»:\n%2";

inline constexpr char kCopied[] = "Скопировано ячеек: %1";
inline constexpr char kPasteReadOnly[] = "Таблица открыта только для чтения: вставлять некуда.";
// %1: the row number, %2: the field, %3: the engine's reason.
inline constexpr char kPasteStopped[] = "Вставка остановлена на записи %1, поле «%2»:\n%3";
inline constexpr char kPasted[] = "Вставлено ячеек: %1";

inline constexpr char kGoToCaption[] = "Перейти к записи";
// %1 is the upper bound of the record numbers offered; numbering starts at 1.
inline constexpr char kGoToPrompt[] = "Номер записи (от 1 до %1):";

inline constexpr char kColumnFilterPlaceholder[] = "фильтр";
// The two adjacent literals join into one string, and \n splits the hint into two lines. It
// describes the column-filter syntax: containment with * and ? wildcards for text, equality for
// numbers and dates, and comparison operators.
inline constexpr char kColumnFilterHint[] =
    "Текст — записи, где поле его содержит (* и ? — шаблон); число или дата — равные.\n"
    "Можно начать с =, <>, >, <, >=, <=. «=» без значения — пустые, «<>» — непустые. Enter — применить.";

inline constexpr char kReplaceCaption[] = "Заменить в столбце";
inline constexpr char kReplaceField[] = "&Поле:";
inline constexpr char kReplaceFind[] = "&Найти:";
inline constexpr char kReplaceWith[] = "&Заменить на:";
inline constexpr char kReplaceWhole[] = "Только значение &целиком";
inline constexpr char kReplaceButton[] = "Заменить все";
// %1: records changed, %2: replacements.
inline constexpr char kReplaced[] = "Изменено записей: %1 (замен: %2)";
// %1 is the record number and %2 the reason after a line break, the same layout as kPasteStopped.
inline constexpr char kReplaceStopped[] = "Замена остановлена на записи %1:\n%2";
inline constexpr char kFindContains[] = "&Содержит (в любом месте значения)";

inline constexpr char kUndoAllQuestion[] = "Отменить все несохранённые изменения таблицы «%1»?";
inline constexpr char kNothingToUndo[] = "Несохранённых изменений нет";
inline constexpr char kUndoneAll[] = "Все несохранённые изменения отменены";
inline constexpr char kReadOnly[] = "Только чтение";

// Qt's filter syntax: ";;" separates the two entries, and the pictures entry comes first.
inline constexpr char kPictureFilter[] = "Картинки (*.jpg *.jpeg *.png);;Все файлы (*)";
inline constexpr char kNoPictureField[] = "В таблице нет поля для картинок";
inline constexpr char kNoPicture[] = "В поле «%1» этой записи нет данных";
inline constexpr char kPictureSaved[] = "Картинка поля «%1» сохранена в «%2»";
// %1 is a file name and %2 a field name; the text asks a yes-or-no question.
inline constexpr char kPictureNotPicture[] = "Файл «%1» — не JPEG и не PNG. Всё равно поставить его в поле «%2»?";
inline constexpr char kPictureFailed[] = "Не удалось: %1";
inline constexpr char kMemoApply[] = "Записать текст";

inline constexpr char kDropNotFile[] = "Перетащите файл таблицы (*.d)";

}  // namespace kerbaview::texts
