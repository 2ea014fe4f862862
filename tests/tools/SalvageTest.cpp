// kerbatool salvage on real damaged table files: what is kept, what is
// reported, the password of a protected table, and the damaged file never
// written over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "ToolTestSupport.h"
#include "platform/FsPath.h"

namespace kerba::tool {
namespace {

// The exact standard-error text of a refused password, compared whole in the tests below.
const char* const kWrongPassword = "kerbatool: Error opening table: Invalid password. Table cannot be open\n";

// Splits text on '\n', giving one element per line without its newline. Characters after the last
// newline are dropped, so an empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t pos = 0, end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1)
    lines.push_back(text.substr(pos, end - pos));
  return lines;
}

// Returns the first count lines; count must not exceed the size of lines.
std::vector<std::string> FirstLines(const std::vector<std::string>& lines, size_t count) {
  return std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count));
}

class SalvageTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    WriteFile("schema.json", R"([{"name": "Id", "kind": "AutoInc"}, {"name": "Название", "kind": "String"},
                                 {"name": "Kol", "kind": "Integer"}, {"name": "Фото", "kind": "BLOB"}])");
    // Five records, two of them with a BLOB photo and one with only Kol. The tests check through
    // the dump that a table made from them holds all five.
    WriteFile("records.jsonl",
              "{\"Название\": \"Ваза\", \"Kol\": 1, \"Фото\": {\"base64\": \"/9j/4AAQSkZJRg==\"}}\n"
              "{\"Название\": \"Чаша\", \"Kol\": 2}\n"
              "{\"Название\": \"Кубок\", \"Kol\": 3, \"Фото\": {\"base64\": \"AAECAwQF\"}}\n"
              "{\"Kol\": 4}\n"
              "{\"Название\": \"Блюдо с очень длинным названием\", \"Kol\": 5}\n");
  }

  // Creates name from the fixture's records (protected when a password is
  // given) and returns its dump.
  std::vector<std::string> MakeTable(const std::string& name, const std::string& password = "") {
    std::vector<std::string> args = {"create", Path(name), "--schema", Path("schema.json"), "--records",
                                     Path("records.jsonl")};
    if (!password.empty()) args.insert(args.end(), {"--password", password});
    // A failed create is recorded, but the dump is still taken. The table then does not open, and
    // the result is the single "(does not open)" line.
    EXPECT_EQ(Run(args).Status, 0);
    return DumpOf(name, password);
  }
  // The records of a table opened with that password alone; none when it
  // does not open.
  std::vector<std::string> DumpOf(const std::string& name, const std::string& password = "") {
    std::vector<std::string> args = {"dump", Path(name)};
    if (!password.empty()) args.insert(args.end(), {"--password", password});
    // RunAlone keeps a password set in Env, or one answered at a prompt, from opening the table,
    // so only the password argument counts.
    const TRunResult r = RunAlone(args);
    // The marker line makes a table that will not open compare unequal to any expected list of
    // records, an empty one included.
    return r.Status == 0 ? Lines(r.Out) : std::vector<std::string>{"(does not open)"};
  }
  // Writes name as the first size bytes of from.
  void Cut(const std::string& from, const std::string& name, size_t size) {
    // Copies the first size bytes; a size beyond the file's length copies the whole file.
    WriteFile(name, ReadFile(from).substr(0, size));
  }

  static void ExpectNotShown(const TRunResult& r) {
    // Neither the UTF-8 bytes nor the code page 1251 bytes of the password may appear on either
    // output stream.
    for (const std::string& p : {kPasswordUtf8, kPasswordCp1251}) {
      EXPECT_EQ(r.Out.find(p), std::string::npos);
      EXPECT_EQ(r.Err.find(p), std::string::npos);
    }
  }
};

TEST_F(SalvageTest, ATableCutShortInItsLastRecordKeepsTheOthers) {
  const std::vector<std::string> records = MakeTable("t.d");
  ASSERT_EQ(records.size(), 5u);
  // Dropping only the final byte leaves the fifth record incomplete, so 4 of the 5 declared
  // records are kept.
  Cut("t.d", "cut.d", ReadFile("t.d").size() - 1);
  const std::string damaged = ReadFile("cut.d");

  const TRunResult r = Run({"salvage", Path("cut.d"), Path("out.d")});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "Reading " + Path("cut.d") + " stopped early: Unexpected end of buffer\n" +
                       "Records kept: 4 of 5 declared\nSalvaged table written to " + Path("out.d") + ".\n");
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(DumpOf("out.d"), FirstLines(records, 4));
  // Salvage must leave the damaged input exactly as it was, byte for byte.
  EXPECT_EQ(ReadFile("cut.d"), damaged);

  // The new table is a whole one: it reads without partial mode, its header
  // declares what it holds, and the tool's other commands take it as it is.
  const TRunResult info = Run({"info", Path("out.d")});
  EXPECT_EQ(info.Status, 0) << info.Err;
  EXPECT_NE(info.Out.find("Records:     4\n"), std::string::npos) << info.Out;
  // Salvaging the salvaged table finds no damage and keeps all 4 records, which shows its header
  // count was written to match what it holds.
  EXPECT_EQ(Run({"salvage", Path("out.d"), Path("again.d")}).Out,
            "Reading " + Path("out.d") + " went to its end: no damage found.\nRecords kept: 4 of 4 declared\n" +
                "Salvaged table written to " + Path("again.d") + ".\n");
}

TEST_F(SalvageTest, ACutAnywhereInTheRecordsKeepsEveryRecordBeforeIt) {
  const std::vector<std::string> records = MakeTable("t.d");
  const std::string image = ReadFile("t.d");
  int32_t descriptionLength = 0;
  // In the header layout that MakeImage also builds, bytes 13 to 16 hold the length of the
  // field-description section, which starts at byte 17. recordsStart is therefore the first byte
  // after the descriptions.
  std::memcpy(&descriptionLength, image.data() + 13, sizeof descriptionLength);
  const size_t recordsStart = 17 + static_cast<size_t>(descriptionLength);
  size_t previous = 0;
  // Every cut from there up to one byte short of the whole file is tried. out.d is removed each
  // time, so salvage never meets an existing output.
  for (size_t size = recordsStart; size < image.size(); ++size) {
    SCOPED_TRACE("cut at " + std::to_string(size) + " of " + std::to_string(image.size()));
    Cut("t.d", "cut.d", size);
    std::filesystem::remove(Path("out.d"));
    const TRunResult r = Run({"salvage", Path("cut.d"), Path("out.d")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const size_t at = r.Out.find("Records kept: ");
    ASSERT_NE(at, std::string::npos) << r.Out;
    // 14 is the length of "Records kept: ", so the number right after that text is parsed.
    const size_t kept = std::stoul(r.Out.substr(at + 14));
    EXPECT_NE(r.Out.find("Records kept: " + std::to_string(kept) + " of 5 declared\n"), std::string::npos);
    // A cut between two records finds fewer records than declared; any other
    // ends inside a record.
    const std::string countMessage =
        "Number of records read (" + std::to_string(kept) + ") does not match declared record count (5)";
    EXPECT_TRUE(r.Out.find("stopped early: Unexpected end of buffer\n") != std::string::npos ||
                r.Out.find("stopped early: " + countMessage + "\n") != std::string::npos)
        << r.Out;
    // A longer prefix must never keep fewer records, and no cut may keep all five.
    EXPECT_GE(kept, previous);
    ASSERT_LE(kept, 4u);
    EXPECT_EQ(DumpOf("out.d"), FirstLines(records, kept));
    previous = kept;
  }
  // The last cut, one byte short of the file, ends inside the fifth record and keeps the other
  // four.
  EXPECT_EQ(previous, 4u);
}

TEST_F(SalvageTest, AProtectedTableIsSalvagedUnderTheSamePassword) {
  const std::vector<std::string> records = MakeTable("p.d", kPasswordUtf8);
  ASSERT_EQ(records.size(), 5u);
  // Half the file plus 40 bytes lands somewhere in the records, so fewer than 5 survive, as
  // checked below.
  Cut("p.d", "cut.d", ReadFile("p.d").size() / 2 + 40);

  TRunResult r = Run({"salvage", Path("cut.d"), Path("out.d"), "--password", kPasswordUtf8});
  ASSERT_EQ(r.Status, 0) << r.Err;
  ExpectNotShown(r);
  EXPECT_NE(r.Out.find("stopped early: Unexpected end of buffer\n"), std::string::npos) << r.Out;
  // The report names the source table whose password now protects the output.
  EXPECT_NE(r.Out.find(", protected by the same password as " + Path("cut.d") + ".\n"), std::string::npos) << r.Out;
  const std::vector<std::string> kept = DumpOf("out.d", kPasswordUtf8);
  ASSERT_LT(kept.size(), 5u);
  EXPECT_EQ(kept, FirstLines(records, kept.size()));
  const TRunResult locked = Run({"dump", Path("out.d")});
  // Opened with no password at all, the salvaged table is refused, which shows it was written
  // protected.
  EXPECT_EQ(locked.Err, kWrongPassword);

  // The password typed at the prompt, after a wrong one; the reason reading
  // stopped is the report's, not a message of its own.
  Terminal = true;
  Answers = {"неверный", kPasswordUtf8};
  r = Run({"salvage", Path("cut.d"), Path("out.d"), "--force"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  // Only the retry message reaches standard error.
  EXPECT_EQ(r.Err, "Password is invalid. Try again\n");
  EXPECT_EQ(PromptTexts[0], "Password for " + Path("cut.d") + ": ");
  // The password given at the prompt salvages the same records as the one given as an argument.
  EXPECT_EQ(DumpOf("out.d", kPasswordUtf8), kept);

  // A wrong password salvages nothing.
  Terminal = false;
  // With Terminal false there is no prompt, so the wrong argument is final: status 1, and no
  // output file is made.
  r = Run({"salvage", Path("cut.d"), Path("none.d"), "--password", "x"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, kWrongPassword);
  EXPECT_FALSE(Exists("none.d"));
}

TEST_F(SalvageTest, AnUnprotectedTableStaysUnprotectedWhateverPasswordIsAround) {
  MakeTable("t.d");
  Cut("t.d", "cut.d", ReadFile("t.d").size() - 3);
  // A password in the environment would apply to a protected table; here it must not make the
  // unprotected output protected.
  Env["KERBATOOL_PASSWORD"] = kPasswordUtf8;
  const TRunResult r = Run({"salvage", Path("cut.d"), Path("out.d")});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out.find("protected"), std::string::npos) << r.Out;
  // Byte 4 is the image type, 'S' for an unprotected table, as info reports it.
  EXPECT_EQ(ReadFile("out.d").at(4), 'S');
  // Cutting three bytes from the end still falls within the fifth record, so 4 records remain.
  EXPECT_EQ(DumpOf("out.d").size(), 4u);
}

TEST_F(SalvageTest, NeverWritesOverTheDamagedFile) {
  MakeTable("t.d");
  Cut("t.d", "cut.d", ReadFile("t.d").size() - 1);
  const std::string damaged = ReadFile("cut.d");
  // sub exists so that sub/../cut.d resolves to cut.d.
  std::filesystem::create_directory(Path("sub"));
  // Windows asks a privilege for symbolic links: without one that case is left out.
  std::error_code noLink;
  // The error code absorbs a failed link; noLink then marks the symbolic-link case to be skipped.
  std::filesystem::create_symlink(FsPath(Path("cut.d")), FsPath(Path("link.d")), noLink);
  std::filesystem::create_hard_link(FsPath(Path("cut.d")), FsPath(Path("hard.d")));
  struct TCase {
    const char* Name;
    std::string File;
    std::string Out;
  };
  // Each case pairs the damaged table with an output that reaches the same file by another route.
  // The last case names the input CUT.D while writing to cut.d.
  const TCase cases[] = {
      {"the same path", Path("cut.d"), Path("cut.d")},
      {"another path to it", Path("cut.d"), Path("sub/../cut.d")},
      {"a symbolic link to it", Path("cut.d"), Path("link.d")},
      {"a hard link to it", Path("cut.d"), Path("hard.d")},
      {"its name in other letter case", Path("CUT.D"), Path("cut.d")},
  };
  for (const TCase& c : cases) {
    if (noLink && c.Out == Path("link.d")) continue;
    // --force must not change the refusal: permission to replace an existing output never extends
    // to the input.
    for (const bool force : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (force ? ", forced" : ""));
      std::vector<std::string> args = {"salvage", c.File, c.Out};
      if (force) args.push_back("--force");
      const TRunResult r = Run(args);
      EXPECT_EQ(r.Status, 1);
      EXPECT_EQ(r.Out, "");
      // The refusal quotes the output path as it was given.
      EXPECT_EQ(r.Err, "kerbatool: '" + c.Out + "' is the table being salvaged; the salvaged records go to another file\n");
      EXPECT_EQ(ReadFile("cut.d"), damaged);
      // The symbolic link must still be a link, not replaced by a regular file.
      EXPECT_TRUE(noLink || std::filesystem::is_symlink(FsPath(Path("link.d"))));
    }
  }
}

TEST_F(SalvageTest, AnExistingOutIsReplacedOnlyWhenForced) {
  MakeTable("t.d");
  Cut("t.d", "cut.d", ReadFile("t.d").size() - 1);
  // An output that already exists, whose contents must survive a refused salvage.
  WriteFile("out.d", "old contents");
  TRunResult r = Run({"salvage", Path("cut.d"), Path("out.d")});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "kerbatool: '" + Path("out.d") + "' exists; use --force to replace it\n");
  EXPECT_EQ(ReadFile("out.d"), "old contents");

  r = Run({"salvage", Path("cut.d"), Path("out.d"), "--force"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  // With --force it is replaced by the salvaged table of 4 records.
  EXPECT_EQ(DumpOf("out.d").size(), 4u);
}

TEST_F(SalvageTest, ReportsWhyReadingStopped) {
  const std::string kol = "XXX.\xCA\xEE\xEB i";  // "Кол" in code page 1251
  // A length byte of 4 followed by a four-byte 5: one Integer record holding 5, which dumps as Кол
  // 5.
  const std::string record5 = "\x04" + Bytes<int32_t>(5);
  struct TCase {
    const char* Name;
    std::string Image;
    int Status;
    std::string Report;  // standard output, or standard error on failure
    std::vector<std::string> Kept;
  };
  // Each case is a hand-built image, the status salvage must return, text its report must contain,
  // and the records its output must dump.
  const TCase cases[] = {
      {"a length byte too large in the middle",
       MakeImage('S', 3, {kol}, record5 + "\x05" + Bytes<int32_t>(6) + "x" + "\x04" + Bytes<int32_t>(7)), 0,
       "stopped early: Field 'Кол' has wrong length 5 in record 2\nRecords kept: 1 of 3 declared\n",
       {"{\"Кол\": 5}"}},
      {"a whole table", MakeImage('S', 1, {kol}, record5), 0,
       "went to its end: no damage found.\nRecords kept: 1 of 1 declared\n", {"{\"Кол\": 5}"}},
      {"cut inside the field descriptions", MakeImage('S', 1, {kol}, record5).substr(0, 20), 1,
       "kerbatool: nothing to salvage in '" + Path("bad.d") +
           "': reading stopped before the first field description (Buffer structure corruption!)\n",
       {}},
      {"an error image", std::string("\x11\0\0\0E", 5) + "disk is full", 1,
       "kerbatool: Error opening table: disk is full\n", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile("bad.d", c.Image);
    // Removed each time so that a failing case can be checked to leave no output file.
    std::filesystem::remove(Path("out.d"));
    const TRunResult r = Run({"salvage", Path("bad.d"), Path("out.d")});
    EXPECT_EQ(r.Status, c.Status);
    if (c.Status == 0) {
      EXPECT_NE(r.Out.find(c.Report), std::string::npos) << r.Out;
      EXPECT_EQ(DumpOf("out.d"), c.Kept);
    } else {
      EXPECT_EQ(r.Err, c.Report);
      EXPECT_FALSE(Exists("out.d"));
    }
    // No case may alter the input file.
    EXPECT_EQ(ReadFile("bad.d"), c.Image);
  }
}

}  // namespace
}  // namespace kerba::tool
