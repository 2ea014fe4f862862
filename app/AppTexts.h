// Every text the converter shows or logs, in one place.
//
// The converter's own texts are UTF-8 here; the engine's texts (error messages,
// field values) are code page 1251 and are converted where they meet these.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kavri::texts {

// The text with its first placeholder ("%1", "%2") replaced by value.
inline std::string FillIn(std::string_view text, std::string_view placeholder, std::string_view value) {
  const size_t at = text.find(placeholder);
  if (at == std::string_view::npos) return std::string(text);
  std::string filled(text.substr(0, at));
  filled += value;
  filled += text.substr(at + placeholder.size());
  return filled;
}

// The text with "%1" to "%9" replaced by the values in turn, in one pass, so
// that a value (a path, a RegN) holding "%2" stays as it is.
inline std::string Fill(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string filled;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t index = i + 1 < text.size() ? static_cast<size_t>(text[i + 1] - '1') : values.size();
    if (text[i] == '%' && index < values.size()) {
      filled += values.begin()[index];
      ++i;
    } else {
      filled += text[i];
    }
  }
  return filled;
}

inline constexpr char kApplicationTitle[] = "Kavri converter v1 to v2.x";
inline constexpr char kWindowCaption[] = "Kavri converter v2.x to v3.x";

// The window's introduction, line by line.
inline constexpr const char* kIntroLines[] = {
    "Эта программа скопирует информацию из файла",
    "delmo2table.d",
    "базы данных программы Kavri v2.x в файл",
    "delmo3table.d",
    "базы данных программы Kavri v3.x.",
    "( изображения будут сохранены отдельно ! )",
    "",
    "А также скопирует выбранные Вами списки.",
};

// Message box captions.
inline constexpr char kCaptionError[] = "Ошибка";
inline constexpr char kCaptionMessage[] = "Сообщение";

// Checks of the inputs.
inline constexpr char kNoFromFolder[] = "Не указан каталог программы Kavri v2.x.";
inline constexpr char kNoImgFolder[] = "Не указан каталог для сохранения изображений.";
inline constexpr char kNoToFolder[] = "Не указан каталог программы Kavri v3.x.";
inline constexpr char kBadFromFolder[] = "Неверно указан каталог программы Kavri v2.x.";
inline constexpr char kBadToFolder[] = "Неверно указан каталог программы Kavri v3.x.";
// A table under Program Files and its VirtualStore copy: %1 the table's
// name, %2 the installed file, %3 the copy.
inline constexpr char kTableCopyCaption[] = "Две копии таблицы";
inline constexpr char kTableCopyQuestion[] =
    "Таблица %1 есть в двух местах:\n\n%2 - в папке программы,\n%3 - копия, которую Windows вела для "
    "программы Kavri (VirtualStore).\n\nСтарая программа Kavri работала с копией, если её запускали без прав "
    "администратора.\n\nВзять копию из VirtualStore? (\"Нет\" - взять файл из папки программы.)";
inline constexpr char kTableCopyCli[] =
    "таблица %1 есть в двух местах: %2 (в папке программы) и %3 (копия Windows, VirtualStore, с которой "
    "работала программа Kavri без прав администратора). Укажите, какую взять: --table-copy installed "
    "или --table-copy virtualstore";
inline constexpr char kTargetNotEmpty[] = "Конечный файл delmo3table.d не должен содержать записей.";
inline constexpr char kWorkDone[] = "Работа завершена.";

// An image folder whose path the new table cannot hold: the records would
// name files that do not exist.
inline constexpr char kImgFolderNotCp1251[] =
    "Путь каталога для сохранения изображений содержит знак \"%1\", которого нет в кодировке "
    "таблицы delmo3table.d (Windows-1251): пути к файлам изображений нельзя сохранить в таблице.\n"
    "Выберите другой каталог.";
inline constexpr char kImgFolderTooLong[] =
    "Путь каталога для сохранения изображений слишком длинный: путь к файлу изображения займёт до %1 "
    "знаков, а поле %2 таблицы delmo3table.d вмещает %3.\nВыберите каталог с более коротким путём.";

// Log lines.
inline constexpr char kCatalogueCopied[] = "Каталог скопирован.";
// Before the error box of a run that stopped on a record.
inline constexpr char kRecordFailed[] = "Ошибка в записи %1 (RegN \"%2\"), конвертация прервана.";
inline constexpr char kRecordFailedNoRegN[] = "Ошибка в записи %1, конвертация прервана.";
inline constexpr char kRunStopped[] = "Конвертация остановлена.";
inline constexpr char kStoppedImages[] = "Записано файлов изображений: %1, в каталог %2.";
inline constexpr char kStoppedTableUntouched[] = "Файл delmo3table.d не изменён.";
// The end of a run that failed: what it was doing, and why (the engine's
// message). The same text goes to the log and to the error box.
inline constexpr char kOpenFailed[] = "Не удалось открыть таблицу %1 программы %2 (%3): %4";
inline constexpr char kSaveFailed[] = "Не удалось записать таблицу delmo3table.d (%1): %2";
inline constexpr char kRecordError[] = "Ошибка в записи %1 (RegN \"%2\") таблицы delmo2table.d: %3";
inline constexpr char kRecordErrorNoRegN[] = "Ошибка в записи %1 таблицы delmo2table.d: %2";
inline constexpr char kListFolderFailed[] = "Не удалось создать каталог списков %1: %2";
inline constexpr char kErrorLine[] = "Ошибка: %1";
inline constexpr char kTableWritten[] = "Файл delmo3table.d записан.";
// A finished run.
inline constexpr char kRunSummary[] =
    "Скопировано записей: %1. Записано файлов изображений: %2, в каталог %3. Скопировано списков: %4.";

// Checks made once the tables are read, before anything is written.
inline constexpr char kImgFolderNotWritable[] =
    "В каталог для сохранения изображений %1 нельзя записать файлы: %2\nНичего не записано.";
inline constexpr char kTableFolderNotWritable[] =
    "В каталог %1 таблицы delmo3table.d нельзя записать файлы: %2\nНичего не записано.";
inline constexpr char kNoSpaceForImages[] =
    "Недостаточно места на диске для файлов изображений: нужно %1, свободно %2 (каталог %3).\n"
    "Ничего не записано.";
inline constexpr char kNoSpaceForTable[] =
    "Недостаточно места на диске для таблицы delmo3table.d: нужно %1, свободно %2 (каталог %3).\n"
    "Ничего не записано.";
inline constexpr char kNoSpaceForBoth[] =
    "Недостаточно места на диске для файлов изображений и таблицы delmo3table.d: нужно %1, свободно %2 "
    "(каталоги %3 и %4 на одном диске).\nНичего не записано.";

inline constexpr char kListKept[] = "Список \"%1\" не скопирован: файл %2 уже есть и оставлен прежним.";

// Stopping a run with Escape.
inline constexpr char kStopCaption[] = "Подтверждение";
inline constexpr char kStopQuestion[] = "Остановить конвертацию?";

// Progress of a run: the file's bytes read (a percentage of its size), a
// protected table's bytes deciphered, then its records read, the records
// looked at before anything is written, the records copied, and the new file
// written.
inline constexpr char kProgressReadOld[] = "Чтение delmo2table.d: %1% из %2";
inline constexpr char kProgressDecipherOld[] = "Расшифровка delmo2table.d: %1% из %2";
inline constexpr char kProgressParseOld[] = "Чтение записей delmo2table.d: %1 из %2";
inline constexpr char kProgressReadNew[] = "Чтение delmo3table.d: %1% из %2";
inline constexpr char kProgressDecipherNew[] = "Расшифровка delmo3table.d: %1% из %2";
inline constexpr char kProgressParseNew[] = "Чтение записей delmo3table.d: %1 из %2";
inline constexpr char kProgressCheck[] = "Проверка записей: %1 из %2";
inline constexpr char kProgressCopy[] = "Скопировано записей: %1 из %2";
inline constexpr char kProgressWrite[] = "Запись delmo3table.d: %1%";

// Sizes: bytes, kilobytes, megabytes, gigabytes (%1 the number).
inline constexpr char kBytes[] = "%1 Б";
inline constexpr char kKilobytes[] = "%1 КБ";
inline constexpr char kMegabytes[] = "%1 МБ";
inline constexpr char kGigabytes[] = "%1 ГБ";

// Buttons of a question.
inline constexpr char kYes[] = "Да";
inline constexpr char kNo[] = "Нет";
// Buttons of a box or dialog with OK (and Cancel).
inline constexpr char kOkButton[] = "OK";
inline constexpr char kCancelButton[] = "Отмена";

// Folder-browse dialog titles.
inline constexpr char kBrowseDefaultTitle[] = "Выберите каталог";
inline constexpr char kBrowseFromTitle[] = "Выберите каталог программы Kavri v2.x.";
inline constexpr char kBrowseImgTitle[] = "Выберите каталог для сохранения изображений";
inline constexpr char kBrowseToTitle[] = "Выберите каталог программы Kavri v3.x.";

// Replacing an existing list file.
inline constexpr char kReplaceCaption[] = "Подтверждение замены файла";
inline constexpr char kReplaceQuestion[] = "Папка уже содержит файл \"%1\".\nЗаменить существующий файл?";
inline constexpr char kListNotReplaced[] = "Файл \"%1\" уже существует и не заменён.";
inline constexpr char kListNotCopied[] = "Список \"%1\" не скопирован (файл %2, каталог %3): %4";

// The password prompt of a protected table, naming the table (%1) and the
// program whose table it is (%2), and the message after a wrong password.
inline constexpr char kPasswordCaption[] = "Пароль таблицы";
inline constexpr char kPasswordPrompt[] = "Таблица %1 программы %2 защищена паролем. Введите пароль:";
inline constexpr char kWrongPassword[] = "Неверный пароль таблицы %1 программы %2. Попробуйте ещё раз.";
inline constexpr char kProgramFrom[] = "Kavri v2.x";
inline constexpr char kProgramTo[] = "Kavri v3.x";


// ---- The check before a run, the log on disk and the proof after it ----
inline constexpr char kCheckStarted[] = "Проверка без записи: ничего не будет изменено.";
inline constexpr char kCheckRecords[] = "Проверка: %1, %2 (%3).";
inline constexpr char kCheckRoom[] = "Место на диске: нужно %1, свободно %2 (каталог %3).";
inline constexpr char kCheckRoomUnknown[] = "Место на диске: нужно %1 (свободное место в каталоге %2 неизвестно).";
inline constexpr char kCheckClean[] = "Проверка: проблем не найдено, конвертацию можно выполнять.";
inline constexpr char kCheckWarningsOnly[] = "Проверка: %1, конвертацию можно выполнять.";
inline constexpr char kCheckWouldRefuse[] = "Проверка: конвертация будет отказана (%1).";
inline constexpr char kCheckNothingWritten[] = "Ничего не записано.";
inline constexpr char kRefusalLine[] = "Отказ: %1";
inline constexpr char kWarningLine[] = "Предупреждение: %1";
inline constexpr char kDifferenceLine[] = "Расхождение: %1";
inline constexpr char kRecordsLine[] = "  записи (RegN): %1";
// What the look at the old records finds.
inline constexpr char kPictureNotJpeg[] = "изображение %1 не в формате JPEG: файл не будет записан, путь сохранится";
inline constexpr char kPictureEmpty[] = "изображение %1 пустое (одни нулевые байты): файл не будет записан, путь сохранится";
inline constexpr char kPictureCut[] = "изображение %1 обрезано (нет конца JPEG): файл будет записан как есть";
inline constexpr char kRegNRepeated[] =
    "RegN повторяется: изображения более поздней записи заменят файлы более ранней";
inline constexpr char kFieldCut[] = "поле %1 длиннее поля новой таблицы (%2 знаков) и будет обрезано";
inline constexpr char kRegNEmptyWithPicture[] =
    "у записи с изображением нет RegN: имя файла изображения составить нельзя";
inline constexpr char kRecordNumber[] = "запись %1";
// A damaged old table.
inline constexpr char kOldTableDamaged[] =
    "Таблица delmo2table.d повреждена: прочитано записей: %1, первая нечитаемая - запись %2 (%3).";
inline constexpr char kDamagedRefused[] =
    "Таблица delmo2table.d повреждена: прочитано записей: %1, первая нечитаемая - запись %2 (%3).\n"
    "Ничего не записано. Перенести можно только читаемые записи (в окне - ответив \"Да\" на вопрос, "
    "в командной строке - с параметром --partial); файл delmo2table.d не изменяется.";
inline constexpr char kPartialCaption[] = "Повреждённая таблица";
inline constexpr char kPartialQuestion[] =
    "Таблица delmo2table.d повреждена: прочитать удалось %1, первая нечитаемая - запись %2 (%3).\n\n"
    "Перенести только читаемые записи? Записи с %2 и дальше перенесены не будут. "
    "Файл delmo2table.d не изменяется.";
inline constexpr char kPartialLeftOut[] =
    "Перенесены только читаемые записи (%1): записи с %2 и дальше из повреждённой таблицы delmo2table.d не перенесены.";
// The log file.
inline constexpr char kLogMessage[] = "Сообщение: %1";
inline constexpr char kLogReplaced[] = "Файл %1 заменён по ответу пользователя.";
inline constexpr char kLogNotReplaced[] = "Файл %1 оставлен прежним по ответу пользователя.";
inline constexpr char kLogPasswordAsked[] = "Запрошен пароль: %1";
inline constexpr char kLogQuestion[] = "Вопрос: %1 Ответ: %2";
inline constexpr char kLogStepStarted[] = "Этап \"%1\" начат.";
inline constexpr char kLogStepEnded[] = "Этап \"%1\" завершён за %2.";
inline constexpr char kLogHeader[] = "delmoconv2xto3x %1: %2";
inline constexpr char kLogFolders[] = "Kavri v2.x: %1\nИзображения: %2\nKavri v3.x: %3";
inline constexpr char kLogOptions[] = "Списки: %1; частичная конвертация повреждённой таблицы: %2";
inline constexpr char kModeConvert[] = "конвертация";
inline constexpr char kModeCheck[] = "проверка без записи";
inline constexpr char kModeVerify[] = "сверка";
inline constexpr char kNoLists[] = "нет";
inline constexpr char kLogFileLine[] = "Журнал: %1";
inline constexpr char kLogFileFailed[] = "Журнал не записан на диск (%1): %2";
inline constexpr char kOpenLogFolder[] = "Открыть папку журнала";
// The log file's record of the choice between a table and its VirtualStore copy.
inline constexpr char kLogTableCopyChosen[] = "Выбран файл таблицы: %s";
inline constexpr char kLogTableCopyNotChosen[] = "Файл таблицы не выбран.";
// The proof after a run.
inline constexpr char kProofClean[] = "Сверка: %1, %2, расхождений нет.";
inline constexpr char kProofCleanWarnings[] = "Сверка: %1, %2, расхождений нет, %3.";
inline constexpr char kProofDifferences[] = "Сверка: %1, %2, %3.";
inline constexpr char kProofDifferencesWarnings[] = "Сверка: %1, %2, %3, %4.";
inline constexpr char kProofRecordCount[] = "в delmo3table.d записей %1, а прочитано из delmo2table.d %2";
inline constexpr char kProofField[] = "поле %1: ожидалось \"%2\", в delmo3table.d \"%3\"";
inline constexpr char kProofFieldCut[] = "поле %1 обрезано до размера поля delmo3table.d";
inline constexpr char kProofPicturePath[] = "поле %1: ожидался путь \"%2\", в delmo3table.d \"%3\"";
inline constexpr char kProofPictureMissing[] = "файла изображения %1 нет: %2";
inline constexpr char kProofPictureDiffers[] = "файл изображения %1 отличается от изображения в delmo2table.d: %2";
inline constexpr char kProofPictureReplaced[] =
    "изображение %1 заменено изображением более поздней записи с тем же RegN: %2";
inline constexpr char kProofPictureNotWritten[] = "изображение %1 не в формате JPEG и не записано, путь сохранён";
inline constexpr char kProofUnreferenced[] = "файл %1 в каталоге изображений не относится ни к одной записи";
inline constexpr char kProofListMissing[] = "список %1 не скопирован в Kavri v3.x";
inline constexpr char kProofListUnreadable[] = "список %1 не прочитан: %2";
inline constexpr char kProofListDiffers[] = "список %1 в Kavri v3.x отличается от исходного";
inline constexpr char kProofStepName[] = "Сверка";
inline constexpr char kProofProgress[] = "Сверка: %1 из %2";
inline constexpr char kCheckStopped[] = "Проверка остановлена. Ничего не записано.";

}  // namespace kavri::texts
