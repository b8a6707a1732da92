// The replay list: selection (select all twice toggles back), row texts, and packing the
// selected replays into one zip where a file that is gone is left out and named.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/replay/replay_list.h"
#include "app/replay/replay_list_page.h"
#include "app/replay/replay_viewer.h"
#include "app/shell/log_page.h"
#include "app/shell/message_frame.h"
#include "app_fixture.h"
#include "rules/file_io.h"
#include "rules/missions.h"

namespace kel {
namespace {

// Name → bytes of every entry of a zip file.
std::map<std::string, std::string> ZipEntries(const std::string& APath) {
  std::map<std::string, std::string> out;
  int err = 0;
  // On a failed open zip_open returns null and the map comes back empty, so a missing or broken
  // zip shows up in the callers' entry-count checks.
  zip_t* z = zip_open(APath.c_str(), ZIP_RDONLY, &err);
  if (!z) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    // st.size is the uncompressed size, so the buffer holds exactly what zip_fread reads back.
    std::string bytes(static_cast<size_t>(st.size), '\0');
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    // Every entry must be deflated rather than stored; the name after << tells which entry broke
    // the rule.
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE) << st.name;
    // Keys are the names stored in the zip, so the callers' lookups by bare file name require
    // entries without folder parts.
    out[st.name] = bytes;
  }
  zip_close(z);
  return out;
}

TEST(ReplayPick, SelectionToggles) {
  struct Case {
    const char* Name;
    std::vector<int> Presses;  // row index, or -1 for "☑ Vše"
    std::vector<bool> Sel;
  };
  const Case cases[] = {
      {"nothing pressed", {}, {false, false, false}},
      {"one row", {1}, {false, true, false}},
      {"one row twice", {1, 1}, {false, false, false}},
      {"select all", {-1}, {true, true, true}},
      {"select all twice clears every row", {-1, -1}, {false, false, false}},
      {"all after one row selects all", {0, -1}, {true, true, true}},
      {"a row off after all, then all again", {-1, 2, -1}, {true, true, true}},
      {"rows outside the list change nothing", {3, -2}, {false, false, false}},
  };
  for (const Case& c : cases) {
    TReplayPick p;
    p.Load({"a", "b", "c"});
    // A press of -1 goes to ToggleAll and any other value to Toggle, so the last case needs Toggle
    // to ignore 3 and -2, which fall outside the three loaded rows.
    for (int i : c.Presses) i == -1 ? p.ToggleAll() : p.Toggle(i);
    std::vector<bool> sel;
    std::vector<std::string> files;
    for (int i = 0; i < 3; ++i) sel.push_back(p.Selected(i));
    EXPECT_EQ(sel, c.Sel) << c.Name;
    int n = 0;
    // The expected count comes from the expected flags, e.g. {true, false, true} gives 2; Count
    // and SelectedFiles must both agree with it.
    for (bool s : c.Sel) n += s;
    EXPECT_EQ(p.Count(), n) << c.Name;
    EXPECT_EQ(p.SelectedFiles().size(), static_cast<size_t>(n)) << c.Name;
  }
  // An empty list: select all leaves nothing selected; new files clear the selection.
  TReplayPick p;
  // Select all on an empty list has nothing to select, so the count stays 0.
  p.ToggleAll();
  EXPECT_EQ(p.Count(), 0);
  p.Load({"a"});
  p.ToggleAll();
  // Loading a new list after select all must start with nothing selected.
  p.Load({"a", "b"});
  EXPECT_EQ(p.Count(), 0);
}

class ReplayPack : public testing::TAppTest {
 protected:
  std::string Write(const std::string& AName, const std::string& ABytes) {
    const std::string path = Docs + "/" + AName;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned; binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << ABytes;
    return path;
  }
};

TEST_F(ReplayPack, SelectedFilesGoIntoOneZip) {
  // A long run of one byte and a short text with a non-ASCII character must both come back from
  // the zip byte for byte.
  const std::string a = Write("bitva_20260301_140509.json", std::string(5000, 'a'));
  const std::string b = Write("bitva_20260302_101010.json", "{\"v\":\"ž\"}");
  const std::string gone = Docs + "/bitva_20260303_000000.json";
  // The test never creates the out folder, yet packing into it must succeed.
  const std::string zip = Docs + "/out/bitvy_20260303_1200.zip";
  // The vanished file sits between the two real ones; Missing holds its full path while the text
  // names only the file.
  const TReplayPack p = PackReplays({a, gone, b}, zip);
  ASSERT_TRUE(p.Ok) << p.Error;
  EXPECT_EQ(p.Packed, 2);
  EXPECT_EQ(p.Missing, std::vector<std::string>{gone});
  const auto entries = ZipEntries(zip);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries.at("bitva_20260301_140509.json"), std::string(5000, 'a'));
  EXPECT_EQ(entries.at("bitva_20260302_101010.json"), "{\"v\":\"ž\"}");
  // The 3 is the number selected, so the text reads 2 packed and 1 of 3 left out.
  const std::string text = ReplayPackText(p, 3, zip);
  EXPECT_EQ(text, "2 bitev uloženo:\n" + zip +
                      "\n\nVynecháno 1 z 3 (soubor už neexistuje):\nbitva_20260303_000000.json");
}

TEST_F(ReplayPack, NothingLeftToPackWritesNothing) {
  const std::string zip = Docs + "/bitvy.zip";
  // A path that is a folder counts as missing just like one that does not exist.
  const TReplayPack p = PackReplays({Docs + "/neni.json", Docs}, zip);
  EXPECT_FALSE(p.Ok);
  EXPECT_EQ(p.Missing.size(), 2u);
  // With nothing packed, no zip file may be left behind.
  EXPECT_FALSE(std::filesystem::exists(zip));
  EXPECT_EQ(ReplayPackText(p, 2, zip), "Nejde poslat: žádný z vybraných záznamů už neexistuje");
}

TEST_F(ReplayPack, ZipNamesOfOneMinuteDoNotOverwrite) {
  const TLocalDateTime when{2026, 12, 14, 9, 5, 33};
  const std::string first = ReplayZipPath(Docs, when);
  EXPECT_EQ(first, Docs + "/bitvy_20261214_0905.zip");
  // An existing zip with the same minute's name makes the next name take the _2 suffix; seconds
  // never appear in the name.
  Write("bitvy_20261214_0905.zip", "x");
  EXPECT_EQ(ReplayZipPath(Docs, when), Docs + "/bitvy_20261214_0905_2.zip");
}

TEST_F(ReplayPack, RowTextIsTheSummaryOrTheFileName) {
  TReplay r;
  r.MissionName = "Zátoka";
  r.Royal = "Jana";
  r.Pirate = "Brouk (AI)";
  r.Title = "VÍTĚZSTVÍ\nnavíc";
  r.Created = {2026, 3, 1, 14, 5, 9};
  const std::string good = Docs + "/bitva_20260301_140509.json";
  ASSERT_TRUE(r.SaveToFile(good));
  // The newline in the title becomes a space, and the record has no actions, hence 0 tahů.
  EXPECT_EQ(ReplayRowText(good),
            "Zátoka · 1. 3. 14:05 · Jana × Brouk (AI) · VÍTĚZSTVÍ navíc · 0 tahů");
  // Content that does not read as a replay falls back to the bare file name.
  const std::string bad = Write("bitva_20260302_000000.json", "nic");
  EXPECT_EQ(ReplayRowText(bad), "bitva_20260302_000000.json");
  EXPECT_EQ(ReplayRowLabel(true, "x"), "☑ x");
  EXPECT_EQ(ReplayRowLabel(false, "x"), "☐ x");
}

// The list as a player reaches it: Deník › ▶ Záznamy, rows newest first, select all twice,
// a zip of the selected ones in the documents folder with a vanished file left out and
// said so, a replay played from its row and the way back to the list.
TEST_F(ReplayPack, TheListFromTheLogPage) {
  SetReplayDir(Docs + "/replays");
  TReplay r;
  r.MissionName = "Zátoka";
  r.Royal = "Jana";
  r.Pirate = "Brouk (AI)";
  r.Title = "VÍTĚZSTVÍ";
  TMissionDef m;
  m.Placements = {{0, 1, {3, 3}}, {0, 2, {10, 10}}};
  TSimState st = CreateBattleState(m);
  st.ActivePlayer = 1;
  TGameAction wait;
  wait.Kind = akWait;
  wait.UnitIndex = 0;
  wait.MoveTo = st.Units[0].Pos;
  wait.NewFacing = st.Units[0].Facing;
  r.AddAction(st, wait);
  const std::string older = ReplayDir() + "/bitva_20260301_140509.json";
  const std::string newer = ReplayDir() + "/bitva_20260302_101010.json";
  r.Created = {2026, 3, 1, 14, 5, 9};
  ASSERT_TRUE(r.SaveToFile(older));
  r.Created = {2026, 3, 2, 10, 10, 10};
  ASSERT_TRUE(r.SaveToFile(newer));
  // File names sort this broken record first, so the rows are broken, newer, older.
  const std::string broken = Write("replays/bitva_20260303_000000.json", "nic");

  auto w = std::make_unique<TFormMain>();
  w->resize(800, 600);
  w->show();
  testing::Pump();
  w->OnMenuTile(13);
  w->LogPage()->OnReplayList();
  TfrmReplays* page = w->Viewer()->List();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(w->CurrentScreen(), page);
  ASSERT_EQ(page->RowCount(), 3);
  EXPECT_EQ(page->RowText(0), QStringLiteral("☐ bitva_20260303_000000.json"));
  EXPECT_TRUE(page->RowText(1).startsWith(QStringLiteral("☐ Zátoka · 2. 3. 10:10")));
  EXPECT_TRUE(page->RowText(2).startsWith(QStringLiteral("☐ Zátoka · 1. 3. 14:05")));

  page->AllClick();
  EXPECT_EQ(page->SendCaption(), QStringLiteral("📤 Poslat vybrané (3)"));
  EXPECT_TRUE(page->RowText(1).startsWith(QStringLiteral("☑ ")));
  page->AllClick();
  EXPECT_EQ(page->Pick().Count(), 0);
  EXPECT_TRUE(page->RowText(1).startsWith(QStringLiteral("☐ ")));
  // Sending with nothing selected shows a hint instead of writing a zip.
  page->SendClick();
  EXPECT_EQ(w->Msg()->BodyText(), QStringLiteral("Zaškrtni aspoň jednu bitvu (klik na řádek)."));

  page->RowClick(0);
  page->RowClick(2);
  EXPECT_EQ(page->SendCaption(), QStringLiteral("📤 Poslat vybrané (2)"));
  // The broken file disappears between selection and sending, so only the older replay is packed
  // and the broken one is named as left out.
  std::filesystem::remove(broken);
  page->SendClick();
  const QString text = w->Msg()->BodyText();
  EXPECT_TRUE(text.startsWith(QStringLiteral("1 bitev uloženo:\n") + QString::fromStdString(Docs) +
                              QStringLiteral("/bitvy_")))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral("bitva_20260303_000000.json")));
  // The iteration does not descend into folders, so the replays folder's JSON files stay out and
  // only zips in the documents folder are counted.
  std::vector<std::string> zips;
  for (const auto& e : std::filesystem::directory_iterator(Docs))
    if (e.path().extension() == ".zip") zips.push_back(e.path().string());
  ASSERT_EQ(zips.size(), 1u);
  const auto entries = ZipEntries(zips[0]);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.begin()->first, "bitva_20260301_140509.json");

  page->PlayClick(1);
  // Playback starts only after events are pumped, hence the wait.
  ASSERT_TRUE(testing::PumpUntil([&] { return w->ReplayWatching(); }));
  // A replay opened from the list stops back to the list, as the next lines check.
  EXPECT_TRUE(w->Viewer()->FromList());
  EXPECT_EQ(w->CurrentPage(), pgGame);
  w->Viewer()->BarClick(rbStop);
  EXPECT_EQ(w->CurrentScreen(), page);
  // Zavřít leads back to the log.
  page->CloseClick();
  EXPECT_EQ(w->CurrentPage(), pgLog);
  w.reset();
  SetReplayDir("");
}

}  // namespace
}  // namespace kel
