// keelwright-cli replay: recordings made by one run verify in another; tampering shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli_run.h"
#include "records/json_writer.h"
#include "records/replay.h"

namespace kel {
namespace {

using clitest::Cli;
using clitest::Quote;
using clitest::TempPath;

// Reads the whole file as bytes. A missing file gives an empty string, because the failed stream
// yields an empty iterator range.
std::string ReadAll(const std::string& APath) {
  std::ifstream f(APath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A battle recorded by `play --replay`, made once for the whole suite.
const std::string& Recorded() {
  // The battle is played only on the first call, and every test reuses the file, so no test may
  // change it: the tampering test writes a copy. A failed EXPECT here is reported in whichever
  // test called first.
  static const std::string path = [] {
    const std::string p = TempPath("rec_battle.json");
    const clitest::TRun r = Cli("play 1 7 --replay " + Quote(p));
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Out.find("Záznam bitvy uložen"), std::string::npos) << r.Out;
    return p;
  }();
  return path;
}

TEST(CliReplay, RecordedBattleVerifies) {
  const clitest::TRun v = Cli("replay verify " + Quote(Recorded()));
  EXPECT_EQ(v.Code, 0) << v.Out << v.Err;
  EXPECT_NE(v.Out.find(Recorded() + ": přehrání sedí ("), std::string::npos) << v.Out;

  // The file is an ordinary replay for the library as well.
  TReplay r;
  // The same file loads through the library, and the verdict text of TReplay::Verify appears in
  // the CLI's output.
  ASSERT_TRUE(r.LoadFromFile(Recorded()));
  EXPECT_EQ(r.Mode, "aivsai");
  EXPECT_GT(r.ActionCount(), 0);
  std::string info;
  EXPECT_TRUE(r.Verify(info));
  EXPECT_NE(v.Out.find(info), std::string::npos);
}

TEST(CliReplay, TamperedRecordingIsAMismatch) {
  // The JSON text starts after the first three bytes of the file, as the unpack check below also
  // assumes.
  Json j = JsonParse(ReadAll(Recorded()).substr(3));
  ASSERT_TRUE(j.is_object());
  // Adds one to the value at index 10 of the first action in the second frame. The CLI reports
  // this as half-turn 2, action 1, counting from 1.
  Json& hash = j["frames"][1]["a"][0][10];
  hash = hash.get<std::int64_t>() + 1;
  const std::string tampered = TempPath("rec_tampered.json");
  std::ofstream(tampered, std::ios::binary) << JsonDump(j);

  // With several files, one mismatch makes the exit code 1. Each file still gets its own line, and
  // the untouched recording still passes.
  const clitest::TRun v = Cli("replay verify " + Quote(Recorded()) + " " + Quote(tampered));
  EXPECT_EQ(v.Code, 1) << v.Out << v.Err;
  EXPECT_NE(v.Out.find(tampered + ": rozpor v 1 akcích (první: půltah 2, akce 1)"),
            std::string::npos)
      << v.Out;
  EXPECT_NE(v.Out.find(Recorded() + ": přehrání sedí"), std::string::npos) << v.Out;
}

TEST(CliReplay, UnreadableFilesExit2) {
  const std::string garbage = TempPath("rec_garbage.json");
  std::ofstream(garbage) << "\x01\x02 not a replay";
  struct {
    std::string Args;
    int Code;
  } cases[] = {
      {"replay verify " + Quote(garbage), 2},
      {"replay verify " + Quote(TempPath("rec_missing.json")), 2},
      {"replay verify " + Quote(Recorded()) + " " + Quote(garbage), 2},
      {"replay verify", 2},
      {"replay show " + Quote(garbage), 2},
      {"replay pack " + Quote(garbage), 2},
      {"replay frobnicate", 2},
      {"replay", 2},
      {"play 1 7 --replay", 2},
  };
  // Every case exits with 2: unreadable or missing files, even one listed after a good recording,
  // a missing or unknown subcommand, and --replay with no path.
  for (const auto& c : cases) {
    const clitest::TRun r = Cli(c.Args);
    EXPECT_EQ(r.Code, c.Code) << c.Args << "\n" << r.Out << r.Err;
  }
  // The refusal names the file and goes only to stderr.
  const clitest::TRun r = Cli("replay verify " + Quote(garbage));
  EXPECT_NE(r.Err.find(garbage + ": záznam nejde načíst"), std::string::npos) << r.Err;
  EXPECT_TRUE(r.Out.empty()) << r.Out;
}

// A recording that cannot be written is said so, and leaves no file behind: not an empty
// path, and not a write past the file-size limit (which would kill the process by SIGXFSZ).
TEST(CliReplay, UnwritableRecordingIsRefusedAndLeavesNothing) {
  namespace fs = std::filesystem;
  const fs::path dir = TempPath("rec_limit");
  fs::remove_all(dir);
  fs::create_directories(dir);
  struct {
    std::string Env, Args, Says;
  } const cases[] = {
      {"", "play 1 7 --replay ''", "--replay potřebuje cestu"},
      {"", "battle --map 0 --royal 1 --pirates 1 --replay ''", "--replay potřebuje cestu"},
      {"ulimit -f 1;", "play 1 7 --replay " + Quote((dir / "rec.json").string()),
       "soubor by překročil povolenou velikost"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args);
    const clitest::TRun r = clitest::CliWithEnv(c.Env, c.Args);
    EXPECT_EQ(r.Code, 2);
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
  }
  // Neither the empty path nor the capped write left a file in the folder.
  EXPECT_TRUE(fs::is_empty(dir));
  fs::remove_all(dir);
}

TEST(CliReplay, ShowListsHalfTurnsAndActions) {
  TReplay r;
  ASSERT_TRUE(r.LoadFromFile(Recorded()));
  const clitest::TRun s = Cli("replay show " + Quote(Recorded()));
  ASSERT_EQ(s.Code, 0) << s.Err;
  EXPECT_EQ(s.Out.substr(0, s.Out.find('\n')), r.Summary());
  EXPECT_NE(s.Out.find("Půltah 1: kolo 1, na tahu Královští ("), std::string::npos) << s.Out;
  size_t lines = 0, frames = 0;
  // Each action is printed as a line starting with two spaces, and each half-turn with "Půltah ".
  // The counts must match the library's action count and number of frames.
  for (size_t p = s.Out.find("\n  "); p != std::string::npos; p = s.Out.find("\n  ", p + 1))
    ++lines;
  for (size_t p = s.Out.find("Půltah "); p != std::string::npos; p = s.Out.find("Půltah ", p + 1))
    ++frames;
  EXPECT_EQ(lines, static_cast<size_t>(r.ActionCount()));
  EXPECT_EQ(frames, r.Frames.size());
}

TEST(CliReplay, PackThenUnpackGivesTheReplayBack) {
  const clitest::TRun p = Cli("replay pack " + Quote(Recorded()));
  ASSERT_EQ(p.Code, 0) << p.Err;
  // The packed text is a single line: its first CR or LF is its last character.
  EXPECT_EQ(p.Out.find_first_of("\r\n"), p.Out.size() - 1) << "one line";
  // The second argument is stdin, so pack's output is fed straight back to unpack. The result must
  // be the recording's JSON text plus a newline.
  const clitest::TRun u = Cli("replay unpack", p.Out);
  ASSERT_EQ(u.Code, 0) << u.Err;
  EXPECT_EQ(u.Out, ReadAll(Recorded()).substr(3) + "\n");

  // Text that is not pack output is refused, and nothing is printed on stdout.
  const clitest::TRun bad = Cli("replay unpack", "bm90IHBhY2tlZA==");
  EXPECT_EQ(bad.Code, 2);
  EXPECT_TRUE(bad.Out.empty());
  // Packed text of something that is no replay is refused too.
  const clitest::TRun other = Cli("replay unpack", PackReplayText("{\"hello\":1}"));
  EXPECT_EQ(other.Code, 2);
}

}  // namespace
}  // namespace kel
