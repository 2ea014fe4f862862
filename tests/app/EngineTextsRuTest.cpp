// The converter's Russian texts of the engine's messages: every message that
// KerbaConst lists has one, keeping its placeholders, and the system's reasons
// for failed file operations read Russian too.
#include "EngineTextsRu.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "ImageExport.h"
#include "JpegSamples.h"
#include "ProgressText.h"
#include "components/KerbaConst.h"
#include "platform/Cp1251.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"

namespace kavri::test {
namespace {

// The placeholders of a pattern, in order ("%s", "%d").
std::string Placeholders(const std::string& text) {
  // Joins every "%s" and "%d" in order, so two patterns compare equal only with the same
  // placeholders in the same order: "File %s: %d" gives "%s%d", and "%x" is ignored.
  std::string found;
  // Testing i + 1 < size keeps text[i + 1] in range and runs no pass at all for empty text.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '%' && (text[i + 1] == 's' || text[i + 1] == 'd')) found += text.substr(i, 2);
  }
  return found;
}

TEST(EngineTextsRu, EveryEngineMessageHasARussianTextWithItsPlaceholders) {
  const kerba::TMessageTable table = RussianEngineTexts();
  for (const char* english : kerba::EngineMessages) {
    SCOPED_TRACE(english);
    const auto it = table.find(english);
    ASSERT_NE(it, table.end());
    // Equal placeholders let the Russian pattern be filled with the same arguments as the English
    // one.
    EXPECT_EQ(Placeholders(it->second), Placeholders(english));
    // A Russian text copied unchanged from the English one fails here.
    EXPECT_NE(it->second, english);
    // A prefix stays a prefix.
    EXPECT_EQ(it->second.size() >= 2 && it->second.substr(it->second.size() - 2) == ": ",
              std::string(english).size() >= 2 && std::string(english).substr(std::string(english).size() - 2) == ": ");
  }
}

TEST(EngineTextsRu, InstalledTheyReachTheUserAsTheEngineRaisesAndShowsThem) {
  // Installs the Russian texts for the engine; the end of this test sets an empty table so they do
  // not carry over into other tests.
  InstallRussianEngineTexts();
  try {
    // The folder does not exist, so opening fails with EInOutError.
    kerba::ReadFileImage("/no/such/folder/delmo2table.d", 100);
    ADD_FAILURE() << "no error";
  } catch (const kerba::EInOutError& e) {
    // The reason in Russian: strerror's translated here; Windows words it in
    // the user's own language itself.
    const std::string start = "Не удалось открыть файл \"/no/such/folder/delmo2table.d\". ";
    // The message is code page 1251; it is converted to UTF-8, and rfind(start, 0) == 0 checks
    // that start is its prefix.
    EXPECT_EQ(kerba::Cp1251ToUtf8(e.Message).rfind(start, 0), 0u) << kerba::Cp1251ToUtf8(e.Message);
    if (kerba::PathDelimiter() == '/') {
      EXPECT_EQ(kerba::Cp1251ToUtf8(e.Message), start + "Нет такого файла или каталога");
    }
  }
  // LoadMessage is given strerror's own text for ENOSPC and returns the translated reason.
  EXPECT_EQ(kerba::Cp1251ToUtf8(std::string(kerba::LoadMessage(std::strerror(ENOSPC)))), "На диске не осталось места");
  // A message joined from the prefix "…: " and another pattern is translated part by part.
  EXPECT_EQ(kerba::Cp1251ToUtf8(kerba::LocalizeMessage(std::string(kerba::SErrorOpeningTable) + kerba::SBufferCorruption)),
            "Ошибка открытия таблицы: Структура файла повреждена!");
  const std::string jpeg = MakeJpeg(8, 8, false);
  try {
    // The registration number ".." makes the name invalid, so the error comes from the name and
    // not from the bytes.
    ExportImage(ImageFileName("/img", "..", 1), reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    ADD_FAILURE() << "no error";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(kerba::Cp1251ToUtf8(e.Message), "Не удалось создать файл \"/img" + std::string(1, kerba::PathDelimiter()) +
                                                  "..-1.jpg\". Недопустимое имя файла");
  }
  kerba::SetMessageTable({});
}

TEST(SizeText, BytesToGigabytesRoundedUp) {
  // Below 1024 bytes, sizes show in bytes; KB and MB round up, so 1025 gives "2 КБ"; GB keeps one
  // decimal with a comma, so 16 GB + 1 byte gives "16,1 ГБ".
  const struct {
    uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 Б"},         {1023, "1023 Б"},      {1024, "1 КБ"},           {1025, "2 КБ"},
      {1 << 20, "1 МБ"},  {(1 << 20) + 1, "2 МБ"}, {uint64_t{10} << 30, "10,0 ГБ"}, {(uint64_t{16} << 30) + 1, "16,1 ГБ"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
  // 512 of 1600 MB is 32%, and the total is shown in MB.
  EXPECT_EQ(ProgressText(TProgressStage::psReadOld, 512 << 20, 1600 << 20), "Чтение delmo2table.d: 32% из 1600 МБ");
  EXPECT_EQ(ProgressText(TProgressStage::psParseNew, 3, 40), "Чтение записей delmo3table.d: 3 из 40");
  // 1 byte of 4 MB shows 0%, so percentages are not rounded up the way sizes are.
  EXPECT_EQ(ProgressText(TProgressStage::psDecipherOld, 1, 4 << 20), "Расшифровка delmo2table.d: 0% из 4 МБ");
  EXPECT_EQ(ProgressText(TProgressStage::psDecipherNew, 3 << 20, 3 << 20), "Расшифровка delmo3table.d: 100% из 3 МБ");
}

}  // namespace
}  // namespace kavri::test
