/*
 * Tests the command-line front end. ParseCliOptions turns arguments into TCliOptions,
 * AbsoluteFolder resolves folders, the usage text is checked, and TCliHost sends log lines to one
 * stream and messages, notices and progress to the other. The host tests hand it temporary files
 * through Capture and compare exactly what each stream received, byte for byte. The host's
 * constructor takes the output stream, the error stream, the replace-lists flag and an optional
 * password, then optionally a terminal flag and an interrupt check.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "CliHost.h"
#include "CliOptions.h"
#include "platform/Files.h"
#include "platform/FsPath.h"

namespace kavri::test {
namespace {

bool Parse(std::vector<const char*> args, TCliOptions& options, std::string& error) {
  // ParseCliOptions reads argc and argv as main gets them, so the program name goes in as argv[0]
  // and is not parsed as an option.
  args.insert(args.begin(), "delmoconv2xto3x-cli");
  return ParseCliOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(CliOptions, ReadsFoldersListsPasswordAndFlags) {
  TCliOptions options;
  std::string error;
  // Both the "--name value" and "--name=value" forms are used. The value "kol,from" sets two of
  // the three list flags and leaves forma off.
  ASSERT_TRUE(Parse({"--from", "/a", "--images=/Картинки", "--to", "/c", "--lists", "kol,from", "--password",
                     "секрет", "--replace-lists"},
                    options, error))
      << error;
  EXPECT_EQ(options.Inputs.PathFrom, "/a");
  EXPECT_EQ(options.Inputs.PathImg, "/Картинки");
  EXPECT_EQ(options.Inputs.PathTo, "/c");
  EXPECT_TRUE(options.Inputs.ListFrom);
  EXPECT_FALSE(options.Inputs.ListForma);
  EXPECT_TRUE(options.Inputs.ListKol);
  EXPECT_EQ(options.Password, "секрет");
  EXPECT_TRUE(options.ReplaceLists);
  EXPECT_FALSE(options.Help);
}

TEST(CliOptions, MissingFoldersAreLeftToTheRunsOwnChecks) {
  TCliOptions options;
  std::string error;
  // An empty "--lists=" value selects no list and is not an error. Missing folders also pass the
  // parser.
  ASSERT_TRUE(Parse({"--lists="}, options, error)) << error;
  EXPECT_TRUE(options.Inputs.PathFrom.empty());
  EXPECT_FALSE(options.Inputs.ListFrom || options.Inputs.ListForma || options.Inputs.ListKol);
  EXPECT_FALSE(options.Password.has_value());
  // The same options object is reused after a successful parse, and Help is set.
  ASSERT_TRUE(Parse({"--help"}, options, error));
  EXPECT_TRUE(options.Help);
  // The last of a repeated option counts; an empty password is a password.
  TCliOptions repeated;
  ASSERT_TRUE(Parse({"--to", "/first", "--to=/second", "--password="}, repeated, error)) << error;
  EXPECT_EQ(repeated.Inputs.PathTo, "/second");
  EXPECT_EQ(repeated.Password, "");
}

TEST(CliOptions, RelativeImageFolderBecomesAbsolute) {
  const std::string cwd = kerba::Utf8Path(std::filesystem::current_path());
  const std::string pictures = cwd + kerba::PathDelimiter() + "pictures";
  // The expected path is built from the current directory and the platform delimiter, so the test
  // holds on both path styles.
  EXPECT_EQ(AbsoluteFolder("pictures"), pictures);
  // Dot segments are resolved and the trailing delimiter is dropped.
  EXPECT_EQ(AbsoluteFolder("./a/../pictures/"), pictures);
  EXPECT_EQ(AbsoluteFolder(pictures), pictures);
  // An empty folder stays empty rather than becoming the current directory.
  EXPECT_EQ(AbsoluteFolder(""), "");
}

TEST(CliOptions, RefusesWhatItDoesNotKnow) {
  const struct {
    std::vector<const char*> args;
    const char* error;
  } cases[] = {
      {{"--form", "/a"}, "неизвестный параметр --form"},
      {{"/a"}, "неизвестный параметр /a"},
      {{"--from"}, "параметру --from нужно значение"},
      {{"--lists", "from,colour"}, "неизвестный список \"colour\" (допустимы from, forma, kol)"},
  };
  // Each refusal carries an exact Russian message. A bare "/a" counts as an unknown parameter, so
  // positional arguments are never accepted.
  for (const auto& c : cases) {
    TCliOptions options;
    std::string error;
    EXPECT_FALSE(Parse(c.args, options, error));
    EXPECT_EQ(error, c.error);
  }
}

// Reads back what a FILE* received.
class Capture {
 public:
  Capture() : file_(std::tmpfile()) {}
  ~Capture() { std::fclose(file_); }
  std::FILE* File() { return file_; }
  // Flushes and rewinds first, so each call reads everything written so far from the start.
  std::string Text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  std::FILE* file_;
};

TEST(CliHost, LogToStandardOutputMessagesToStandardError) {
  Capture out, err;
  TCliHost host(out.File(), err.File(), false, std::nullopt);
  host.AppendLog("Каталог скопирован.");
  // An empty log line still ends with a newline, giving the blank line in the expected output.
  host.AppendLog("");
  host.ShowMessage(TMessageKind::mkError, "Не указан каталог программы Kavri v2.x.");
  EXPECT_EQ(out.Text(), "Каталог скопирован.\n\n");
  EXPECT_EQ(err.Text(), "Не указан каталог программы Kavri v2.x.\n");
}

TEST(CliHost, ReplacesListsOnlyWhenTold) {
  Capture out, err;
  TCliHost keep(out.File(), err.File(), false, std::nullopt);
  // Without replace-lists the answer is no, and the refusal is written to standard error.
  EXPECT_FALSE(keep.AskReplaceFile("/new/spiski/kol.txt"));
  EXPECT_EQ(err.Text(), "Файл \"/new/spiski/kol.txt\" уже существует и не заменён.\n");
  TCliHost replace(out.File(), err.File(), true, std::nullopt);
  EXPECT_TRUE(replace.AskReplaceFile("/new/spiski/kol.txt"));
}

TEST(CliHost, GivesTheCommandLinePasswordOnce) {
  Capture out, err;
  TCliHost host(out.File(), err.File(), false, std::string("pw"));
  std::string password;
  EXPECT_TRUE(host.AskPassword("t", password));
  EXPECT_EQ(password, "pw");
  // There is no second try: the run's "Try again" becomes "wrong".
  host.ShowMessage(TMessageKind::mkPasswordInvalid, "Неверный пароль таблицы t. Попробуйте ещё раз.");
  // A wrong one is not offered again, and standard input is no terminal here.
  EXPECT_FALSE(host.AskPassword("t", password));
  // Only this line reached standard error. The first AskPassword printed nothing, and the
  // mkPasswordInvalid message was turned into this text rather than shown.
  EXPECT_EQ(err.Text(), "Пароль, указанный в --password, неверен.\n");
}

TEST(CliHost, CtrlCStopsTheRunAtItsNextStepOrPrompt) {
  Capture out, err;
  bool interrupted = false;
  // The fifth argument says standard error is not a terminal. The sixth is polled to decide
  // whether Ctrl-C was pressed.
  TCliHost host(out.File(), err.File(), false, std::nullopt, false, [&] { return interrupted; });
  EXPECT_TRUE(host.Progress(TProgressStage::psReadOld, 1, 2));
  interrupted = true;
  // Progress returns false once the interrupt check is true, so the run stops at its next step.
  EXPECT_FALSE(host.Progress(TProgressStage::psReadOld, 2, 2));
  std::string password;
  EXPECT_THROW(host.AskPassword("Введите пароль:", password), ERunStopped);
}

TEST(CliUsage, IsRussianAndTellsTheExitStatuses) {
  const std::string usage = CliUsage();
  // rfind with position 0 returning 0 means the usage starts with CliUsageLine.
  EXPECT_EQ(usage.rfind(CliUsageLine(), 0), 0u);
  for (const char* part : {"Использование: delmoconv2xto3x-cli --from КАТАЛОГ --images КАТАЛОГ --to КАТАЛОГ",
                           "--replace-lists", "--password ПАРОЛЬ", "Ctrl-C", "130"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  EXPECT_EQ(usage.find("Usage"), std::string::npos);
}

TEST(CliHost, ProgressIsOneUpdatingLineOnATerminalOnly) {
  using S = TProgressStage;
  Capture out, err;
  TCliHost quiet(out.File(), err.File(), false, std::nullopt, false);
  EXPECT_TRUE(quiet.Progress(S::psCopy, 1, 2));
  quiet.EndProgress();
  // Off a terminal, progress and its end write nothing at all.
  EXPECT_EQ(err.Text(), "");

  TCliHost terminal(out.File(), err.File(), false, std::nullopt, true);
  // 40 MiB of 100 MiB gives 40%, shown against "100 МБ", and 8 of the 20 bar cells are filled.
  // Each line begins with "\r" and ends with "\033[K", which clears the rest of the line, and
  // EndProgress leaves just a cleared line.
  EXPECT_TRUE(terminal.Progress(S::psReadOld, 40 << 20, 100 << 20));
  EXPECT_TRUE(terminal.Progress(S::psCopy, 0, 4));
  EXPECT_TRUE(terminal.Progress(S::psCopy, 4, 4));
  terminal.AppendLog("Каталог скопирован.");
  terminal.EndProgress();
  EXPECT_EQ(err.Text(), "\rЧтение delmo2table.d: 40% из 100 МБ [########            ]\033[K"
                        "\rСкопировано записей: 0 из 4 [                    ]\033[K"
                        "\rСкопировано записей: 4 из 4 [####################]\033[K"
                        "\r\033[K");
  // The log line comes after the progress line was cleared.
  EXPECT_EQ(out.Text(), "Каталог скопирован.\n");
}

}  // namespace
}  // namespace kavri::test
