/*
 * Tests turning user-given map names into file names, creating the maps folder inside a documents
 * folder, saving map text without silent overwrites, listing the map files in that folder, and
 * importing pasted map text. The fixture gives each test its own scratch documents folder under
 * the test temp directory and removes it before and after the test. Saves are checked by reading
 * the file back with ReadFileBytes. Listing and import are checked through the reader's Ok flag,
 * its messages and the names it reports.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "rules/file_io.h"
#include "rules/map_v2.h"
#include "rules/missions.h"
#include "rules/user_maps.h"

namespace kel {
namespace {

namespace fs = std::filesystem;

// A fresh documents folder per test.
class UserMaps : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep concurrent runs of the binary, and different
    // tests, from sharing a folder.
    Docs = fs::path(::testing::TempDir()) /
           ("kel_docs_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left behind by an earlier run that stopped before TearDown.
    fs::remove_all(Docs);
    fs::create_directories(Docs);
  }
  void TearDown() override { fs::remove_all(Docs); }
  // A failed read yields "?", so it fails the comparison with the expected text instead of
  // throwing.
  static std::string Slurp(const fs::path& p) { return ReadFileBytes(p.string()).value_or("?"); }
  fs::path Docs;
};

// The cases cover path separators, names made only of dots or spaces, control and bidirectional
// characters, invalid UTF-8, reserved device names and the length limit. Device names are refused
// in any letter case and with an extension ("CON", "con.txt", "Lpt1"), while "CONSOLE" is kept.
TEST(MapFileName, HostileNames) {
  struct Case {
    std::string name;
    std::optional<std::string> file;
  } cases[] = {
      {"Bay", "Bay.json"},
      {"Zátoka č. 1", "Zátoka č. 1.json"},
      {"  spaced  ", "spaced.json"},
      {"a/b\\c:d*e?f\"g<h>i|j", "abcdefghij.json"},
      {"../../etc/passwd", "etcpasswd.json"},
      {"/", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"..", std::nullopt},
      {"...", std::nullopt},
      {"   ", std::nullopt},
      {" . . ", std::nullopt},
      {"\t\n", std::nullopt},
      {".hidden", "hidden.json"},
      {"name.", "name.json"},
      {"name\x01\x1f\x7f", "name.json"},
      {std::string("nul\0byte", 8), "nulbyte.json"},
      {"\xC2\x85x", "x.json"},                    // U+0085, a control character
      {"evil\u202Egnp.exe", "evilgnp.exe.json"},  // right-to-left override
      {"\xff\xfe", std::nullopt},                 // not UTF-8
      {"CON", std::nullopt},
      {"con.txt", std::nullopt},
      {"Lpt1", std::nullopt},
      {"CONSOLE", "CONSOLE.json"},
      {std::string(120, 'a'), std::string(120, 'a') + ".json"},
      {std::string(121, 'a'), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = MapFileName(c.name);
    EXPECT_EQ(got, c.file) << "name: " << c.name;
    if (!got) continue;
    // Every accepted result must be a single path component with no byte below 0x20.
    EXPECT_EQ(fs::path(*got).filename().string(), *got) << "one path component";
    for (char ch : *got) EXPECT_GE(static_cast<unsigned char>(ch), 0x20u) << *got;
  }
  std::string longCzech;
  // 61 two-byte characters give 122 bytes. Next to the 120/121 'a' cases, this shows the limit is
  // counted in bytes, not characters.
  for (int i = 0; i < 61; ++i) longCzech += "č";  // 122 bytes
  EXPECT_EQ(MapFileName(longCzech), std::nullopt);
}

TEST_F(UserMaps, FolderIsCreatedInTheDocuments) {
  const std::string folder = UserMapsFolder(Docs.string());
  // The call creates the folder as well as returning its path.
  EXPECT_EQ(folder, (Docs / "KeelhaulMaps").string());
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(UserMaps, SavingNeverOverwritesSilently) {
  const std::string folder = UserMapsFolder(Docs.string());
  const TMapSave a = SaveMapText(folder, "Zátoka", "první", false);
  ASSERT_EQ(a.Result, msSaved) << a.Message;
  EXPECT_EQ(a.Path, folder + "/Zátoka.json");
  EXPECT_EQ(Slurp(a.Path), "první");

  // Without overwrite, the second save reports msExists with the same path and a message, and the
  // first text stays on disk.
  const TMapSave b = SaveMapText(folder, "Zátoka", "druhá", false);
  EXPECT_EQ(b.Result, msExists);
  EXPECT_EQ(b.Path, a.Path);
  EXPECT_NE(b.Message.find("už existuje"), std::string::npos);
  EXPECT_EQ(Slurp(a.Path), "první");

  // With overwrite set, the same name replaces the content.
  const TMapSave c = SaveMapText(folder, "Zátoka", "druhá", true);
  EXPECT_EQ(c.Result, msSaved);
  EXPECT_EQ(Slurp(a.Path), "druhá");

  // A dangling link is an existing name too: nothing is written through it.
  fs::create_symlink(Docs / "elsewhere.json", fs::path(folder) / "Odkaz.json");
  EXPECT_EQ(SaveMapText(folder, "Odkaz", "x", false).Result, msExists);
  EXPECT_FALSE(fs::exists(Docs / "elsewhere.json"));

  // A directory under the target name makes even an overwriting save fail, with a message for the
  // user.
  fs::create_directory(fs::path(folder) / "Složka.json");
  const TMapSave d = SaveMapText(folder, "Složka", "x", true);
  EXPECT_EQ(d.Result, msFailed);
  EXPECT_FALSE(d.Message.empty());
}

TEST_F(UserMaps, BadNameWritesNothing) {
  const std::string folder = UserMapsFolder(Docs.string());
  // "../.." loses its separators and is left as dots only, like "..." in the name table, so it is
  // refused before any file is touched.
  const TMapSave s = SaveMapText(folder, "../..", "x", true);
  EXPECT_EQ(s.Result, msBadName);
  EXPECT_NE(s.Message.find("nejde použít"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(folder));
  // The only entry left in the documents folder is the maps folder itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(Docs), fs::directory_iterator()), 1);
}

TEST_F(UserMaps, ListReadsEveryKindOfFile) {
  const std::string folder = UserMapsFolder(Docs.string());
  auto put = [&](const std::string& name, const std::string& text) {
    std::ofstream(fs::path(folder) / name) << text;
  };
  // Five entries are made: a campaign file, an older-format file, a cut-off file with an
  // upper-case extension, a .txt file and a directory ending in .json.
  put("b.json", StateToCampaignJson(CreateBattleState(GetMission(1)), "Fjord"));
  put("a.json", R"({"base": 2, "name": "Stará", "units": [[0, 1, 3, 3, 0], [1, 2, 9, 9, 3]]})");
  put("c.JSON", "{\"format\": \"keelwright/2\", \"maps\": [");
  put("notes.txt", "{}");
  fs::create_directory(fs::path(folder) / "d.json");

  const std::vector<TUserMapFile> list = ListUserMaps(folder);
  // The .txt file and the directory are left out, and ".JSON" counts. The entries come sorted by
  // name, with the extension stripped.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].Name, "a");
  EXPECT_FALSE(list[0].Read.IsCampaign);
  EXPECT_TRUE(list[0].Read.Ok);
  ASSERT_EQ(list[0].Read.Campaign.Maps.size(), 1u);
  // An older-format map gets the "Vlastní: " prefix. Its facings come from the fifth number of
  // each unit.
  EXPECT_EQ(list[0].Read.Campaign.Maps[0].NameCZ, "Vlastní: Stará");
  EXPECT_EQ(list[0].Read.Campaign.Maps[0].Facings, (std::vector<Byte>{0, 3}));
  EXPECT_EQ(list[1].Name, "b");
  EXPECT_TRUE(list[1].Read.IsCampaign);
  EXPECT_TRUE(list[1].Read.Ok);
  EXPECT_EQ(list[1].Read.Campaign.Maps[0].NameCZ, "Fjord");
  EXPECT_EQ(list[2].Name, "c");
  // An unreadable file is still listed, with Ok false and the reader's messages, so the user can
  // see why it failed.
  EXPECT_FALSE(list[2].Read.Ok);
  EXPECT_FALSE(list[2].Read.Messages.empty());

  // A folder that does not exist gives an empty list rather than an error.
  EXPECT_TRUE(ListUserMaps((Docs / "missing").string()).empty());
}

// Pasted text: what is written and under which name, or refused with the reader's message.
TEST(ImportMapText, NamesAndRefusals) {
  // The variants start from one valid campaign text: one has a bare "format" key, one has an empty
  // id, and the older format is given as its own text.
  const std::string good = StateToCampaignJson(CreateBattleState(GetMission(1)), "Fjord");
  std::string unquoted = good;
  unquoted.replace(unquoted.find("\"format\""), 8, "format");
  std::string noId = good;
  const std::string id = "\"id\": \"Fjord\"";
  noId.replace(noId.find(id), id.size(), "\"id\": \"\"");
  const std::string legacy =
      R"({"base": 2, "name": "Stará", "units": [[0, 1, 3, 3, 0], [1, 2, 9, 9, 3]]})";
  struct TCase {
    const char* what;
    std::string text;
    bool ok;
    std::string name;
  } cases[] = {
      {"campaign text", good, true, "Fjord"},
      {"bare key is repaired", unquoted, true, "Fjord"},
      {"no id: the name", noId, true, "Fjord"},
      {"older format", legacy, true, "Vlastní: Stará"},
      {"cut off", good.substr(0, good.size() / 2), false, ""},
      {"not a map", "nazdar", false, ""},
      {"over the limit", std::string((16u << 20) + 1, ' '), false, ""},
  };
  // A refused text yields nothing to write, and its last message starts with "CHYBA". The
  // over-limit case is 16 MiB plus one byte of spaces.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TMapImport r = ImportMapText(c.text);
    EXPECT_EQ(r.Read.Ok, c.ok);
    if (!c.ok) {
      EXPECT_TRUE(r.Text.empty());
      ASSERT_FALSE(r.Read.Messages.empty());
      EXPECT_TRUE(r.Read.Messages.back().starts_with("CHYBA"));
      continue;
    }
    // The name comes from the id. With an empty id the map's own name "Fjord" is used.
    EXPECT_EQ(r.Name, c.name);
    // What is written reads back as it was read.
    EXPECT_TRUE(ReadMapText(r.Text).Ok);
  }
}

}  // namespace
}  // namespace kel
