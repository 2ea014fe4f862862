/*
 * Tests CopyLists, which copies the ticked list files from.txt, forma.txt and kol.txt from the old
 * installation's spiski folder into the new one's. The fixture creates old/spiski and an empty new
 * folder under a temp dir. RecordingHost keeps the log lines, the messages and the replace
 * questions, and answers each question with replaceAnswer. Every ticked list adds an empty line
 * and then one line about itself, always in the order from, forma, kol.
 */
#include "ListCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "RecordingHost.h"
#include "TestFiles.h"
#include "platform/Cp1251.h"
#include "platform/Exceptions.h"
#include "platform/FsPath.h"

namespace kavri::test {
namespace {

using Lines = std::vector<std::string>;

class ListCopyTest : public ::testing::Test {
 protected:
  ListCopyTest() {
    inputs.PathFrom = dir / "old";
    inputs.PathTo = dir / "new";
    // Only the old side gets spiski, so the new side's folder has to be made by CopyLists.
    std::filesystem::create_directories(inputs.PathFrom + "/spiski");
    std::filesystem::create_directories(inputs.PathTo);
  }
  // The three flags, in the same order as the lists: from, forma, kol.
  void Tick(bool from, bool forma, bool kol) {
    inputs.ListFrom = from;
    inputs.ListForma = forma;
    inputs.ListKol = kol;
  }

  TempDir dir;
  TConversionInputs inputs;
  RecordingHost host;
};

TEST_F(ListCopyTest, CopiesTickedListsAndLogsMissingOnes) {
  WriteFile(inputs.PathFrom + "/spiski/kol.txt", "Живопись\r\nГрафика\r\n");
  WriteFile(inputs.PathFrom + "/spiski/forma.txt", "not ticked");
  // forma.txt exists but is not ticked, so it stays uncopied; from is ticked but missing, which
  // gives the "отсутствует" line.
  Tick(true, false, true);
  CopyLists(inputs, host);
  EXPECT_EQ(host.log, (Lines{"", "Файл from.txt со списком \"Источник поступления\" отсутствует.", "",
                             "Список \"Коллекция\" скопирован."}));
  EXPECT_EQ(ReadFile(inputs.PathTo + "/spiski/kol.txt"), "Живопись\r\nГрафика\r\n");
  EXPECT_FALSE(Exists(inputs.PathTo + "/spiski/forma.txt"));
  // A missing list is only logged; nothing reaches the host as a message.
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(ListCopyTest, AllThreeListsInOrder) {
  // Each file holds its own name, so a mixed-up copy would show in the content check.
  for (const char* name : {"from.txt", "forma.txt", "kol.txt"}) WriteFile(inputs.PathFrom + "/spiski/" + name, name);
  Tick(true, true, true);
  CopyLists(inputs, host);
  EXPECT_EQ(host.log, (Lines{"", "Список \"Источник поступления\" скопирован.", "",
                             "Список \"Форма поступления\" скопирован.", "", "Список \"Коллекция\" скопирован."}));
  for (const char* name : {"from.txt", "forma.txt", "kol.txt"})
    EXPECT_EQ(ReadFile(inputs.PathTo + "/spiski/" + name), name);
}

TEST_F(ListCopyTest, NothingTickedStillMakesTheListFolder) {
  WriteFile(inputs.PathFrom + "/spiski/from.txt", "x");
  CopyLists(inputs, host);
  EXPECT_TRUE(std::filesystem::is_directory(inputs.PathTo + "/spiski"));
  EXPECT_TRUE(std::filesystem::is_empty(inputs.PathTo + "/spiski"));
  EXPECT_TRUE(host.log.empty());
}

TEST_F(ListCopyTest, AsksBeforeReplacingAnExistingList) {
  WriteFile(inputs.PathFrom + "/spiski/from.txt", "new list");
  WriteFile(inputs.PathTo + "/spiski/from.txt", "old list");
  Tick(true, false, false);

  host.replaceAnswer = false;
  CopyLists(inputs, host);
  // The question names the existing target in the system's own path form.
  EXPECT_EQ(host.replaceQuestions, Lines{Native(inputs.PathTo + "/spiski/from.txt")});
  EXPECT_EQ(ReadFile(inputs.PathTo + "/spiski/from.txt"), "old list");
  // The user's own choice to keep the old file: the log says so, not "copied".
  EXPECT_EQ(host.log, (Lines{"", "Список \"Источник поступления\" не скопирован: файл from.txt уже есть и "
                                 "оставлен прежним."}));

  host.replaceAnswer = true;
  // A second run asks again; this time the answer is yes, so the file is replaced.
  CopyLists(inputs, host);
  EXPECT_EQ(host.replaceQuestions.size(), 2u);
  EXPECT_EQ(ReadFile(inputs.PathTo + "/spiski/from.txt"), "new list");
}

TEST_F(ListCopyTest, FindsFoldersAndFilesWhateverTheirLetterCase) {
  std::filesystem::remove_all(inputs.PathFrom + "/spiski");
  // The old side's folder and file exist only in upper or mixed case.
  WriteFile(inputs.PathFrom + "/SPISKI/From.TXT", "from windows");
  WriteFile(inputs.PathTo + "/Spiski/FROM.TXT", "older");
  Tick(true, false, false);
  CopyLists(inputs, host);
  // The existing folder and file are used, not a second one beside them
  // (which a file system that ignores letter case would not make anyway).
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kerba::FsPath(inputs.PathTo)))
    names.push_back(kerba::Utf8Path(entry.path().filename()));
  EXPECT_EQ(std::count(names.begin(), names.end(), "Spiski"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "spiski"), 0);
  EXPECT_EQ(ReadFile(inputs.PathTo + "/Spiski/FROM.TXT"), "from windows");
  // The existing FROM.TXT counts as present, so exactly one replace question is asked.
  EXPECT_EQ(host.replaceQuestions.size(), 1u);
  EXPECT_EQ(host.log.back(), "Список \"Источник поступления\" скопирован.");
}

TEST_F(ListCopyTest, ListFolderThatCannotBeMadeStopsWithAnInputOutputError) {
  // A plain file at the spiski path keeps the folder from being made.
  WriteFile(inputs.PathTo + "/spiski", "a file where the folder should be");
  Tick(true, false, false);
  try {
    CopyLists(inputs, host);
    ADD_FAILURE() << "no error";
  } catch (const kerba::EInOutError& e) {
    // The error names the folder it could not make.
    EXPECT_NE(e.Message.find(kerba::Utf8ToCp1251(Native(inputs.PathTo + "/spiski"))), std::string::npos) << e.Message;
  }
  // The error is raised before any log line is written.
  EXPECT_TRUE(host.log.empty());
}

TEST_F(ListCopyTest, FailedCopyIsReportedNotLoggedAsCopied) {
  WriteFile(inputs.PathFrom + "/spiski/kol.txt", "list");
  // A folder in the way of the target file makes the copy fail.
  std::filesystem::create_directories(inputs.PathTo + "/spiski/kol.txt");
  Tick(false, false, true);
  host.replaceAnswer = true;
  // FileExists is false for a folder, so the copy is tried without a question.
  CopyLists(inputs, host);
  // The failed copy is reported as exactly one error message.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].kind, TMessageKind::mkError);
  // It names the list, its file and the folder it was to be copied to.
  EXPECT_EQ(host.messages[0].text.rfind("Список \"Коллекция\" не скопирован (файл " +
                                            Native(inputs.PathFrom + "/spiski/kol.txt") + ", каталог " +
                                            Native(inputs.PathTo + "/spiski") + "): ",
                                        0),
            0u)
      << host.messages[0].text;
  // The same text also goes into the log after its empty line.
  EXPECT_EQ(host.log, (Lines{"", host.messages[0].text}));
}

}  // namespace
}  // namespace kavri::test
