// Every text kerbaview shows, in one place (UTF-8). The engine's texts (error
// messages, field names and values) are code page 1251 and are converted
// where they meet these.
#pragma once

namespace kerbaview::texts {

inline constexpr char kApplicationName[] = "kerbaview";
inline constexpr char kWindowTitle[] = "Просмотр таблиц KerbaDB";
// %1: the file name; "[*]" marks unsaved changes.
inline constexpr char kTitleWithFile[] = "%1[*] — Просмотр таблиц KerbaDB";

// An ampersand in a menu or action text marks the next letter as its Alt mnemonic in Qt; that
// letter is shown underlined and the ampersand itself is not shown.
inline constexpr char kMenuFile[] = "&Файл";
inline constexpr char kMenuRecord[] = "&Запись";
inline constexpr char kMenuSearch[] = "&Поиск";
inline constexpr char kMenuView[] = "&Вид";
inline constexpr char kActionOpen[] = "&Открыть…";
inline constexpr char kActionSave[] = "&Сохранить";
inline constexpr char kActionClose[] = "&Закрыть таблицу";
inline constexpr char kActionQuit[] = "В&ыход";
inline constexpr char kActionInsert[] = "&Добавить запись";
inline constexpr char kActionDelete[] = "&Удалить запись";
inline constexpr char kActionPost[] = "&Записать изменения";
inline constexpr char kActionCancel[] = "&Отменить изменения записи";
inline constexpr char kActionFind[] = "&Найти…";
inline constexpr char kActionFindNext[] = "Найти &далее";
inline constexpr char kActionCaseSort[] = "Сортировка без учёта &регистра";
inline constexpr char kActionPane[] = "&Картинки и тексты";

inline constexpr char kFilterLabel[] = "Фильтр:";
// Shown only as grey hint text and never passed through QString::arg, so its percent signs stay
// literal; it gives an example of the expression syntax typed into the filter box.
inline constexpr char kFilterPlaceholder[] = "например: Title LIKE '%икона%' AND Kolvo > 5 (Enter — применить)";
inline constexpr char kFilterCase[] = "Без учёта регистра";

inline constexpr char kOpenCaption[] = "Открыть таблицу";
// A Qt file-dialog filter string: each filter is a caption with its patterns in parentheses, and
// filters are separated by two semicolons; both letter cases of the extension are listed.
inline constexpr char kOpenFilter[] = "Таблицы KerbaDB (*.d *.D);;Все файлы (*)";
// Placeholders are filled by Fill in ViewerWindow.cpp with one QString::arg per value, in order:
// for {"a.d", message}, %1 becomes a.d and %2 the engine's message.
inline constexpr char kOpenFailed[] = "Не удалось открыть таблицу «%1»:\n%2";
// On a yes, OpenFile tries again with the table's PartialOpen set.
inline constexpr char kOpenPartialQuestion[] =
    "Не удалось открыть таблицу «%1»:\n%2\n\nОткрыть то, что удаётся прочитать?";
// %1 is the engine's note on what could not be read, converted from 1251.
inline constexpr char kPartialStatus[] = "Таблица открыта частично: %1";
// %1 is the bare file name, without its folder.
inline constexpr char kSaveQuestion[] = "В таблице «%1» есть несохранённые изменения. Сохранить их?";
inline constexpr char kDeleteQuestion[] = "Удалить запись %1?";
inline constexpr char kSaved[] = "Таблица сохранена";

// %1 is the table's ViewCount.
inline constexpr char kRecordCount[] = "Записей: %1";
// %1 is 1-based: grid row 0 is shown as 1.
inline constexpr char kCurrentRecord[] = "Запись: %1";
// Used instead of kCurrentRecord while the table is in insert state.
inline constexpr char kNewRecord[] = "Запись: новая";
inline constexpr char kEditing[] = "Правка";
inline constexpr char kInserting[] = "Новая запись";

inline constexpr char kFindCaption[] = "Поиск записи";
inline constexpr char kFindField[] = "&Поле:";
inline constexpr char kFindValue[] = "&Значение:";
inline constexpr char kFindCase[] = "Без учёта &регистра";
inline constexpr char kFindPrefix[] = "По &началу значения";
inline constexpr char kFindButton[] = "Найти";
inline constexpr char kCancelButton[] = "Отмена";
inline constexpr char kNotFound[] = "Запись не найдена";

inline constexpr char kPaneEmpty[] = "Нет картинок и текстов в этой записи";
inline constexpr char kPaneNotPicture[] = "%1: данные не JPEG и не PNG (%2 байт)";
inline constexpr char kPaneBadPicture[] = "%1: картинку не удаётся прочитать";
inline constexpr char kPaneFileMissing[] = "%1: файл не найден — %2";
inline constexpr char kPaneFile[] = "%1: %2";

inline constexpr char kPasswordCaption[] = "Пароль таблицы";
inline constexpr char kPasswordPrompt[] = "Введите пароль:";
// The table stores text in code page 1251, so text with any character outside that code page is
// reported with this message.
inline constexpr char kNotCp1251[] = "Текст содержит знаки, которых нет в кодировке таблицы (1251)";

inline constexpr char kUsage[] = "Просмотр и правка таблиц KerbaDB.";
inline constexpr char kFileArgument[] = "Файл таблицы (*.d)";

}  // namespace kerbaview::texts
