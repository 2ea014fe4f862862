// Every text the converter shows or logs, in one place.
//
// The converter's own texts are UTF-8 here; the engine's texts (error messages,
// field values) are code page 1251 and are converted where they meet these.
#pragma once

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
inline constexpr char kTargetNotEmpty[] = "Конечный файл delmo3table.d не должен содержать записей.";
inline constexpr char kWorkDone[] = "Работа завершена.";

// Log lines.
inline constexpr char kCatalogueCopied[] = "Каталог скопирован.";

// Folder-browse dialog titles.
inline constexpr char kBrowseDefaultTitle[] = "Выберите каталог";
inline constexpr char kBrowseFromTitle[] = "Выберите каталог программы Kavri v2.x.";
inline constexpr char kBrowseImgTitle[] = "Выберите каталог для сохранения изображений";
inline constexpr char kBrowseToTitle[] = "Выберите каталог программы Kavri v3.x.";

// Replacing an existing list file.
inline constexpr char kReplaceCaption[] = "Подтверждение замены файла";
inline constexpr char kReplaceQuestion[] = "Папка уже содержит файл \"%1\".\nЗаменить существующий файл?";
inline constexpr char kListNotReplaced[] = "Файл \"%1\" уже существует и не заменён.";
inline constexpr char kListNotCopied[] = "Список \"%1\" не скопирован: %2";

// The password prompt of a protected table.
inline constexpr char kPasswordCaption[] = "Login password";
inline constexpr char kPasswordPrompt[] = "Enter password:";

}  // namespace kavri::texts
