/*
 * Builds the converter's Russian replacements for the engine's messages and hands them to the
 * engine. Two fixed lists feed it: kTexts pairs each text constant of the engine and the dataset
 * framework, plus the converter's own SInvalidFileName, with its Russian wording, and
 * kSystemReasons pairs errno values with Russian reasons for failed file operations.
 * RussianEngineTexts merges both lists into one TMessageTable, converting every Russian text from
 * UTF-8, the encoding of this source, to code page 1251, and InstallRussianEngineTexts passes the
 * result to kerba::SetMessageTable.
 */
#include "EngineTextsRu.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "ImageExport.h"
#include "components/KerbaConst.h"
#include "platform/Cp1251.h"

namespace kavri {
namespace {

// The engine's texts (English, code page 1251 keys) and their Russian (UTF-8 here).
const std::pair<const char*, const char*> kTexts[] = {
    // Files and the program.
    {kerba::SCannotOpenFile, "Не удалось открыть файл \"%s\". %s"},
    {kerba::SCannotReadFile, "Не удалось прочитать файл \"%s\". %s"},
    {kerba::SCannotWriteFile, "Не удалось записать файл \"%s\". %s"},
    {kerba::SCannotCreateFile, "Не удалось создать файл \"%s\". %s"},
    {kerba::SNotRegularFile, "Это не обычный файл"},
    {kerba::SOperationAborted, "Операция прервана"},
    {kerba::SUnknownError, "Неизвестная ошибка"},
    // The dataset framework.
    {kerba::dbconsts::SFieldNotFound, "Поле '%s' не найдено"},
    {kerba::dbconsts::SDataSetOpen, "Операция невозможна: набор данных открыт"},
    {kerba::dbconsts::SDataSetClosed, "Операция невозможна: набор данных закрыт"},
    {kerba::dbconsts::SDataSetEmpty, "Операция невозможна: набор данных пуст"},
    {kerba::dbconsts::SDataSetReadOnly, "Набор данных доступен только для чтения"},
    {kerba::dbconsts::SNotEditing, "Набор данных не в режиме правки или вставки"},
    {kerba::dbconsts::SRecordNotFound, "Запись не найдена"},
    {kerba::dbconsts::SFieldRequired, "Поле '%s' должно иметь значение"},
    {kerba::dbconsts::SFieldReadOnly, "Поле '%s' нельзя изменить"},
    {kerba::dbconsts::SDataSetMissing, "У поля '%s' нет набора данных"},
    {kerba::dbconsts::SFieldAccessError, "Поле '%s' нельзя прочитать как значение типа %s"},
    {kerba::dbconsts::SFieldRangeError, "%s - недопустимое значение поля '%s'. Допустимы значения от %s до %s"},
    {kerba::dbconsts::SInvalidIntegerValue, "'%s' - недопустимое целое значение поля '%s'"},
    {kerba::dbconsts::SInvalidFloatValue, "'%s' - недопустимое дробное значение поля '%s'"},
    {kerba::dbconsts::SInvalidBoolValue, "'%s' - недопустимое логическое значение поля '%s'"},
    {kerba::dbconsts::SFieldTypeMismatch, "Несовпадение типов поля '%s': ожидается %s, получено %s"},
    {kerba::dbconsts::SUnknownFieldType, "Поле '%s' неизвестного типа"},
    {kerba::dbconsts::SFieldNameMissing, "Не указано имя поля"},
    {kerba::dbconsts::SDuplicateFieldName, "Повторное имя поля '%s'"},
    {kerba::dbconsts::SDuplicateName, "Повторное имя '%s' в %s"},
    {kerba::dbconsts::SInvalidFieldSize, "Недопустимый размер поля"},
    {kerba::dbconsts::SNoBlobStream, "Поле '%s' нельзя читать и писать как BLOB"},
    {kerba::dbconsts::SCircularDataLink, "Циклические связи данных недопустимы"},
    {kerba::dbconsts::SDataSourceChange, "Источник данных нельзя изменить"},
    {kerba::dbconsts::SIntegerOverflow, "Переполнение целого числа"},
    {kerba::dbconsts::SInvalidInteger, "'%s' - недопустимое целое число"},
    {kerba::dbconsts::SInvalidFloat, "'%s' - недопустимое дробное число"},
    {kerba::dbconsts::SInvalidDate, "'%s' - недопустимая дата"},
    {kerba::dbconsts::SInvalidTime, "'%s' - недопустимое время"},
    {kerba::dbconsts::SInvalidDateTime, "'%s' - недопустимые дата и время"},
    {kerba::dbconsts::SInvalidBoolean, "'%s' - недопустимое логическое значение"},
    {kerba::dbconsts::SListIndexError, "Индекс списка вне границ (%d)"},
    {kerba::dbconsts::SVarTypeCouldNotConvert, "Невозможно преобразовать значение типа (%s) в тип (%s)"},
    {kerba::dbconsts::SVarTypeRangeCheck2, "Значение типа (%s) не помещается в тип (%s)"},
    {kerba::dbconsts::SVarArrayBounds, "Индекс массива вне границ"},
    {kerba::dbconsts::SVarNotArray, "Значение не является массивом"},
    {kerba::dbconsts::SReadError, "Ошибка чтения потока"},
    {kerba::dbconsts::SWriteError, "Ошибка записи потока"},
    {kerba::dbconsts::SInvalidStreamSize, "Недопустимый размер потока"},
    // The table file and the record store.
    {kerba::SBufferCorruption, "Структура файла повреждена!"},
    {kerba::SInvalidTablePassword, "Неверный пароль. Таблицу нельзя открыть"},
    {kerba::SFieldDescriptionError, "Ошибка в структуре файла (раздел описаний полей)"},
    {kerba::SFieldWrongLength, "Поле '%s' имеет неверную длину %d в записи %d"},
    {kerba::SStringFieldWrongLength, "Строковое поле '%s' имеет неверную длину %d в записи %d"},
    {kerba::SBlobFieldWrongLength, "Поле BLOB '%s' имеет неверную длину %d в записи %d"},
    {kerba::SUnexpectedEndOfBuffer, "Неожиданный конец файла"},
    {kerba::SRecordCountMismatch, "Прочитано записей (%d) не столько, сколько объявлено (%d)"},
    {kerba::SAutoIncExhausted, "Поле-счётчик '%s' достигло наибольшего значения %d"},
    {kerba::SFieldNotWritable, "Поле '%s' нельзя записать в файл таблицы: %s"},
    {kerba::SNameNotWritable,
     "его уточнение содержит '.' или пробел, или его имя или уточнение содержит разделитель 0x12"},
    {kerba::STextNotWritable,
     "его текст по умолчанию содержит '~', или текст по умолчанию или дополнительный текст содержит "
     "разделитель 0x12"},
    {kerba::SSizeNotWritable, "для его типа и размера нет кода в описании поля"},
    {kerba::SAnnotationNotWritable,
     "Аннотацию нельзя записать в файл таблицы: она длиннее 32767 знаков или содержит нулевой байт"},
    {kerba::SNoFieldsForRecords, "Таблица без полей не может содержать записи"},
    {kerba::SRecordIsNotFound, "Запись не найдена"},
    {kerba::SRecordHasBeenDeleted, "Запись удалена"},
    // The filter language.
    {kerba::SUnmatchedQuote, "Непарная кавычка"},
    {kerba::SInvalidSymbol, "Недопустимый знак в параметре, имени или ключевом слове"},
    {kerba::SNotValidIdentifier, "Параметр %s не является допустимым именем"},
    {kerba::SUnsupportedFunction, "Функция %s в условии не поддерживается"},
    {kerba::SSymbolInAggregate, "Знак %s не поддерживается в аргументе агрегатной функции"},
    {kerba::SUnmatchedParentheses, "Непарные скобки"},
    {kerba::SErrorInComparison, "Ошибка в выражении сравнения"},
    {kerba::SFilterFieldNotFound, "Поле %s не найдено"},
    {kerba::STypesNotEqual, "Типы сравниваемых полей не совпадают"},
    {kerba::SInvalidMask, "'%s' - недопустимая маска (позиция %d)"},
    // The dataset.
    {kerba::SDatasetClosed, "Операция невозможна: таблица закрыта"},
    {kerba::SErrorOpeningTable, "Ошибка открытия таблицы: "},
    {kerba::SErrorSavingTable, "Ошибка сохранения таблицы: "},
    {kerba::SClonesNotClosed, "Копии таблицы не закрыты до закрытия исходной таблицы!"},
    {kerba::SNoRecords, "Число записей равно 0"},
    {kerba::SStructureChanged, "Структура таблицы изменилась; закройте и откройте таблицу снова"},
    {kerba::SCalcOrBlobInKey, "В списке ключевых полей есть вычисляемые поля или поля BLOB"},
    {kerba::SNotEditing, "Таблица не в режиме правки или вставки"},
    {kerba::SCannotEditCalcFields, "Вычисляемые поля нельзя изменить"},
    {kerba::SCannotEditFiltered, "Записи нельзя изменять во время их фильтрации"},
    {kerba::SFieldReadOnly, "Поле '%s' только для чтения!"},
    {kerba::SReadOnlyInsert, "Доступ только для чтения: добавлять записи нельзя!"},
    {kerba::SReadOnlyEdit, "Запись только для чтения нельзя изменить"},
    {kerba::SReadOnlyDelete, "Запись только для чтения нельзя удалить"},
    {kerba::SErrorSavingNewRecord, "Ошибка сохранения новой записи: "},
    {kerba::SErrorSavingRecord, "Ошибка сохранения записи: "},
    {kerba::SErrorDeletingRecord, "Ошибка удаления записи: "},
    {kerba::SKeyViolation, "Нарушение уникальности ключа"},
    {kerba::SCircularMasterLink, "Циклическая связь таблиц"},
    {kerba::SKerbaMasterOnly, "Для связи главной и подчинённой таблиц используйте только наследников TKerbaDataset"},
    // The table, database and session components.
    {kerba::SNoFieldDescriptions, "Ошибка создания таблицы (нет описаний полей)"},
    {kerba::SErrorOpeningFile, "Ошибка открытия файла %s"},
    {kerba::SCloneSourceNotActive, "Исходная таблица копии не открыта!"},
    {kerba::SLoadingStreamNotAssigned, "Поток для загрузки не задан"},
    {kerba::SRefreshLosesChanges,
     "В таблице есть несохранённые изменения, которые нельзя записать в её источник; обновление отменено"},
    {kerba::SPasswordInvalidTryAgain, "Неверный пароль. Попробуйте ещё раз"},
    {kerba::SPasswordCaption, "Пароль"},
    {kerba::SPasswordPrompt, "Введите пароль:"},
    // The converter's own file error, worded as the platform's.
    {SInvalidFileName, "Недопустимое имя файла"},
};

// The system's reasons that file operations of a conversion may meet.
const std::pair<int, const char*> kSystemReasons[] = {
    {ENOENT, "Нет такого файла или каталога"},
    {ENOTDIR, "Это не каталог"},
    {EISDIR, "Это каталог"},
    {EACCES, "Доступ запрещён"},
    {EPERM, "Операция не позволена"},
    {EROFS, "Файловая система только для чтения"},
    {ENOSPC, "На диске не осталось места"},
#ifdef EDQUOT  // POSIX only; Windows words its reasons in the user's language itself
    {EDQUOT, "Превышена дисковая квота"},
#endif
    {EFBIG, "Файл слишком велик"},
    {EIO, "Ошибка ввода-вывода"},
    {EEXIST, "Файл уже существует"},
    {ENAMETOOLONG, "Слишком длинное имя файла"},
    {ELOOP, "Слишком много символических ссылок"},
    {EMFILE, "Слишком много открытых файлов"},
    {ENOMEM, "Недостаточно памяти"},
    {EBUSY, "Устройство или ресурс занят"},
    {ETXTBSY, "Файл занят"},
    {EINVAL, "Недопустимый аргумент"},
};

}  // namespace

// Fills the table in two passes, engine texts first and system reasons second. Entries are stored
// with operator[], so a key met more than once keeps the value assigned last; a strerror text that
// happened to equal one of the engine texts would take the system reason's Russian, because that
// loop runs later. The result holds one entry per distinct key of the two lists, and a text on
// neither list gets no entry.
kerba::TMessageTable RussianEngineTexts() {
  // Starts empty on each call, so the result depends only on the two lists and on strerror's
  // wording at the time of the call.
  kerba::TMessageTable table;
  // Keys are the engine's constants as they stand, already code page 1251, and only the Russian
  // side is converted. The Russian wording must keep the English placeholders in number and order,
  // since the arguments are filled by position: ImageExport's CannotCreate formats
  // SCannotCreateFile with the file path first and the reason second, which the Russian text takes
  // as its first and second %s; SFieldRangeError, for example, takes four.
  for (const auto& [english, russian] : kTexts) table[english] = kerba::Utf8ToCp1251(russian);
  // The key for a system reason is whatever std::strerror returns for that errno in the running C
  // library, converted from UTF-8 to code page 1251, not a fixed English text, and its wording can
  // depend on the current locale. The Russian replaces a reason only where the engine looks it up
  // by exactly that text. EDQUOT is listed only where the platform defines it. Two errno values
  // with the same strerror wording share one key, and the one later in the list wins.
  for (const auto& [error, russian] : kSystemReasons)
    table[kerba::Utf8ToCp1251(std::strerror(error))] = kerba::Utf8ToCp1251(russian);
  // Returned by value: the caller owns the table, and each call builds an independent one.
  return table;
}

// Rebuilds the table on every call, so a call made after the locale changes picks up strerror's
// wording in the new locale.
void InstallRussianEngineTexts() { kerba::SetMessageTable(RussianEngineTexts()); }

}  // namespace kavri
