// The engine's message table: English texts unless an application installs
// replacements, looked up whole, by prefix, and as patterns before filling in.
#include "platform/MessageTable.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/PlatformMessages.h"

namespace kerba {
namespace {

class MessageTableTest : public ::testing::Test {
 protected:
  // Removing the table after each test, so every test starts from the English texts.
  ~MessageTableTest() override { SetMessageTable({}); }
};

TEST_F(MessageTableTest, EnglishUntilATableIsInstalledAndAgainAfterItIsRemoved) {
  EXPECT_EQ(LoadMessage("Key violation"), "Key violation");
  SetMessageTable({{"Key violation", "Нарушение ключа"}});
  EXPECT_EQ(LoadMessage("Key violation"), "Нарушение ключа");
  // A message without an entry in the installed table stays in English.
  EXPECT_EQ(LoadMessage("Record not found"), "Record not found");
  SetMessageTable({});
  EXPECT_EQ(LoadMessage("Key violation"), "Key violation");
  EXPECT_TRUE(MessageTable().empty());
}

TEST_F(MessageTableTest, PatternsAreReplacedBeforeTheyAreFilledIn) {
  // Each "%s" and "%d" takes the next value as text, and "%%" gives a single "%".
  EXPECT_EQ(FormatMessageText("Field '%s' not found (%d%%)", {"Kol", "5"}), "Field 'Kol' not found (5%)");
  SetMessageTable({{"Field '%s' not found", "Поле '%s' не найдено"}});
  EXPECT_EQ(FormatMessageText("Field '%s' not found", {"Kol"}), "Поле 'Kol' не найдено");
  // A value that holds a pattern's text stays as it is.
  EXPECT_EQ(FormatMessageText("Field '%s' not found", {"%s"}), "Поле '%s' не найдено");
}

TEST_F(MessageTableTest, WholeMessagesAndPrefixesFollowedByMessagesOfTheirOwn) {
  // Two prefix entries ending in ": " and one whole message, combined in the cases below.
  SetMessageTable({{"Error opening table: ", "Ошибка открытия таблицы: "},
                   {"Error: ", "Ошибка: "},
                   {"Buffer structure corruption!", "Структура повреждена!"}});
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"Buffer structure corruption!", "Структура повреждена!"},
      {"Error opening table: Buffer structure corruption!", "Ошибка открытия таблицы: Структура повреждена!"},
      {"Error opening table: something else", "Ошибка открытия таблицы: something else"},
      {"Error: Error opening table: Buffer structure corruption!",
       "Ошибка: Ошибка открытия таблицы: Структура повреждена!"},
      {"TableTo: Buffer structure corruption!", "TableTo: Buffer structure corruption!"},
      {"Error opening table: ", "Ошибка открытия таблицы: "},
  };
  // A known prefix is replaced and the rest is looked up again, so prefixes stack; after an
  // unknown prefix such as "TableTo: " nothing is replaced, and a prefix alone is replaced as a
  // whole message.
  for (const auto& c : cases) EXPECT_EQ(LocalizeMessage(c.message), c.shown) << c.message;
}

TEST_F(MessageTableTest, EngineErrorsAndFileErrorsReachTheUserReplaced) {
  // The system's own words for a missing file (strerror's, or Windows').
  std::string missing;
  try {
    ReadFileImage("/no/such/file.d", 100);
  } catch (const EInOutError& e) {
    // The reason is what follows the path's closing quote and ". ", in the system's own words.
    missing = e.Message.substr(e.Message.find("\". ") + 3);
  }
  ASSERT_FALSE(missing.empty());
  SetMessageTable({{SOperationAborted, "Прервано"},
                   {SCannotOpenFile, "Не удалось открыть файл \"%s\": %s"},
                   {missing, "нет такого файла"}});
  // EAbort's default message and an Exception built from the same English text are both shown from
  // the table.
  EXPECT_EQ(EAbort().Message, "Прервано");
  EXPECT_EQ(Exception("Operation aborted").Message, "Прервано");
  try {
    ReadFileImage("/no/such/file.d", 100);
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    // The "Cannot open file" pattern and the reason are each replaced, then the path is filled in.
    EXPECT_EQ(e.Message, "Не удалось открыть файл \"/no/such/file.d\": нет такого файла");
  }
}

}  // namespace
}  // namespace kerba
