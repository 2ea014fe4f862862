// An application's message table replaces the engine's texts where they reach
// the user: errors of the components, of the store and of the framework, and
// the session's message between two password attempts. KerbaConst lists them.
#include <gtest/gtest.h>

#include <set>

#include "ComponentTestSupport.h"
#include "components/KerbaConst.h"
#include "platform/MessageTable.h"

namespace kerba {
namespace {

using namespace kerba::testing;

class MessageTableTest : public TScriptedUserTest {
 protected:
  void TearDown() override {
    SetMessageTable({});
    TScriptedUserTest::TearDown();
  }
};

TEST_F(MessageTableTest, ReplacementTextsReachTheUser) {
  MakeTableFile(folder / "a.d", 2);
  MakeTableFile(folder / "secret.d", 1, "right");
  WriteBytes(folder / "broken.d", {'n', 'o', 't', ' ', 'a', ' ', 't', 'a', 'b', 'l', 'e'});
  SetMessageTable({{SErrorOpeningTable, "Ошибка открытия таблицы: "},
                   {SBufferCorruption, "Структура буфера повреждена!"},
                   {SInvalidTablePassword, "Неверный пароль"},
                   {SPasswordInvalidTryAgain, "Пароль неверен. Ещё раз"},
                   {dbconsts::SFieldNotFound, "Поле '%s' не найдено"}});

  TKerbaTable broken;
  broken.SetName("TableFrom");
  broken.SetTableName(folder / "broken.d");
  EXPECT_EQ(ErrorOf([&] { broken.Open(); }), "TableFrom: Ошибка открытия таблицы: Структура буфера повреждена!");

  TKerbaTable table;
  table.SetName("TableTo");
  table.SetTableName(folder / "a.d");
  table.Open();
  EXPECT_EQ(ErrorOf([&] { table.FieldByName("Nope"); }), "TableTo: Поле 'Nope' не найдено");

  answers = {"wrong"};  // then the user cancels
  TKerbaTable secret;
  secret.SetTableName(folder / "secret.d");
  EXPECT_EQ(ErrorOf([&] { secret.Open(); }), "Ошибка открытия таблицы: Неверный пароль");
  EXPECT_EQ(messages, std::vector<std::string>{"Пароль неверен. Ещё раз"});

  // Without the table the engine speaks English again.
  SetMessageTable({});
  EXPECT_EQ(ErrorOf([&] { broken.Open(); }), "TableFrom: Error opening table: Buffer structure corruption!");
}

TEST_F(MessageTableTest, KerbaConstListsEveryMessageOnce) {
  std::set<std::string_view> seen;
  for (const char* text : EngineMessages) {
    EXPECT_NE(text, nullptr);
    EXPECT_TRUE(seen.insert(text).second || text == std::string_view(SStreamReadError)) << text;
  }
  for (const char* text : {SErrorOpeningTable, SPasswordInvalidTryAgain, SPasswordCaption, SPasswordPrompt,
                           dbconsts::SFieldNotFound, SBufferCorruption, SCannotWriteFile, SKeyViolation})
    EXPECT_EQ(seen.count(text), 1u) << text;
}

}  // namespace
}  // namespace kerba
