// The map editor in the window as a player uses it: building a map, saving it under names
// typed by the player, the map list, the clipboard, and playing the map.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <filesystem>

#include "app/screens/news_frame.h"
#include "app/screens/result_frame.h"
#include "app/shell/main_window.h"
#include "app/shell/widgets.h"
#include "app/tools/editor_frame.h"
#include "app_fixture.h"
#include "rules/file_io.h"
#include "rules/map_v2.h"
#include "rules/missions.h"
#include "rules/user_maps.h"

namespace kel::testing {
namespace {

namespace fs = std::filesystem;

// Fixture with the map editor already open from menu tile 8 on a fresh window. Folder is the maps
// folder under the documents folder, where every save in these tests should land.
class Editor : public TWindowTest {
 protected:
  // Any message left open by start-up is closed first, so the menu tile press reaches the menu.
  void SetUp() override {
    TWindowTest::SetUp();
    W->Msg()->CloseOverlay();
    W->OnMenuTile(8);
    ASSERT_NE(W->Editor(), nullptr);
    Ed = W->Editor();
    Folder = Docs + "/KeelhaulMaps";
  }

  // Finds an editor button by its name and clicks it, then pumps events so whatever the click
  // opens or changes has happened before the next check.
  void Press(const char* AName) {
    TFlatButton* b = Ed->Button(QString::fromUtf8(AName));
    ASSERT_NE(b, nullptr) << AName;
    b->click();
    Pump();
  }

  // Presses a button until the brush label reads ALabel.
  void BrushTo(const char* AButton, const std::string& ALabel) {
    // The cap of 20 presses means a label that never comes up ends in a failed assertion instead
    // of an endless loop.
    for (int i = 0; i < 20 && BrushLabel(Ed->Editor()) != ALabel; ++i) Press(AButton);
    ASSERT_EQ(BrushLabel(Ed->Editor()), ALabel);
  }

  // A map against the Pirates: a Royal frigate and convoy in the west, two Pirate sloops
  // in the east, shallows and a rock cluster between them.
  void BuildMap() {
    // The ship brush cycles through types; two presses reach the frigate, which is placed at 3,9.
    Press("ship");  // sloop
    Press("ship");  // frigate
    Ed->ClickHex({3, 9});
    BrushTo("ship", "Loď: Obchodní konvoj · Královští");
    Ed->ClickHex({2, 11});
    BrushTo("ship", "Loď: Šalupa · Královští");
    // "side" switches the brush to the Pirates, and three rotations give facing 3, which the first
    // test checks on Units[2], the first Pirate sloop placed.
    Press("side");
    Press("rotate");
    Press("rotate");
    Press("rotate");
    Ed->ClickHex({15, 8});
    Ed->ClickHex({16, 11});
    // Two terrain presses select shallows; one click and two drags paint the three hexes 9,9 to
    // 9,11.
    Press("terrain");
    Press("terrain");  // shallows
    Ed->ClickHex({9, 9});
    Ed->DragHex({9, 10});
    Ed->DragHex({9, 11});
    Press("cluster");
    Ed->ClickHex({10, 4});
  }

  // Answers the open name question.
  void Answer(const std::string& AName) {
    // Save and share both open a name question with a text field; this fills it in, confirms, and
    // pumps so the answer is handled before the caller checks anything.
    ASSERT_TRUE(W->Msg()->InputMode());
    W->Msg()->InputField()->setText(QString::fromStdString(AName));
    W->Msg()->PressYes();
    Pump();
  }

  // Names are sorted so comparisons with an expected list do not depend on directory order. A
  // missing folder gives an empty list, which is how "nothing written" is checked.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    if (fs::exists(Folder))
      for (const auto& e : fs::directory_iterator(Folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TfrmEditor* Ed = nullptr;
  std::string Folder;
};

TEST_F(Editor, ABuiltMapIsSavedReadsBackCleanAndIsPlayedAgainstTheComputer) {
  BuildMap();
  EXPECT_EQ(Ed->Editor().State.Units.size(), 4u);
  // The level starts at 2 and wraps after 5, so four presses go 3, 4, 5, 1.
  for (int i = 0; i < 4; ++i) Press("level");  // 3, 4, 5, then round to 1
  EXPECT_EQ(Ed->Editor().Meta.AILevel, 1);

  Press("save");
  Answer("Útesová zátoka");
  const std::string path = Folder + "/Útesová zátoka.json";
  ASSERT_TRUE(fs::exists(path)) << W->Msg()->BodyText().toStdString();
  EXPECT_EQ(W->Msg()->TitleText(), QString("💾 Mapa uložena"));

  // Read as `map check` reads it: no error, no warning.
  const TMapFileRead r = ReadMapText(ReadFileBytes(path).value_or(""));
  // Messages.front() sits in the failure message, which gtest evaluates only when the expectation
  // fails, so it is never read from an empty list.
  ASSERT_TRUE(r.Ok);
  EXPECT_TRUE(r.Messages.empty()) << r.Messages.front();
  ASSERT_EQ(r.Campaign.Maps.size(), 1u);
  EXPECT_EQ(r.Campaign.Maps[0].NameCZ, "Útesová zátoka");
  EXPECT_EQ(r.Campaign.Maps[0].AILevel, 1);

  W->Msg()->CloseOverlay();
  // The drawn state is copied before play, so the battle can be compared with it unit by unit.
  const TSimState built = Ed->Editor().State;
  Press("play");
  // Waits for battle mode (1) instead of assuming that play switches the window at once.
  ASSERT_TRUE(PumpUntil([&] { return W->UIMode() == 1; }));
  const TBattleScreenState& b = W->Battle();
  EXPECT_TRUE(b.FCustomActive);
  EXPECT_EQ(b.FAILevel, 1);
  EXPECT_TRUE(b.FRecordResult);
  // A custom battle takes the map's name with the prefix "Vlastní: ".
  EXPECT_EQ(b.FCustomMission.NameCZ, "Vlastní: Útesová zátoka");
  EXPECT_EQ(b.FState.Terrain, built.Terrain);
  ASSERT_EQ(b.FState.Units.size(), built.Units.size());
  for (size_t i = 0; i < built.Units.size(); ++i) {
    EXPECT_EQ(b.FState.Units[i].Pos, built.Units[i].Pos);
    EXPECT_EQ(b.FState.Units[i].Owner, built.Units[i].Owner);
    EXPECT_EQ(b.FState.Units[i].TypeId, built.Units[i].TypeId);
    EXPECT_EQ(b.FState.Units[i].Facing, built.Units[i].Facing);
  }
  EXPECT_EQ(b.FState.Units[2].Facing, 3);  // the Pirates were turned west
  EXPECT_EQ(W->Session().State().Units.size(), built.Units.size());
}

// A map drawn from an empty sea is won against the computer of level 1: the frigate sails
// onto the goal the player set beside it.
TEST_F(Editor, ADrawnMapIsWonAgainstLevelOne) {
  // The goal is the frigate's neighbour in direction 0, so a single move reaches it.
  const THexCoord ship{5, 5};
  const THexCoord goal = ship.StepInDir(0);
  Press("ship");
  Press("ship");  // frigate
  Ed->ClickHex(ship);
  BrushTo("ship", "Loď: Šalupa · Královští");
  Press("side");
  Ed->ClickHex({15, 15});
  // The objective button cycles kinds; at most five presses are tried before the reach-hex kind is
  // required.
  for (int i = 0; i < 5 && Ed->Editor().State.Objective.Kind != vkReachHex; ++i) Press("objective");
  ASSERT_EQ(Ed->Editor().State.Objective.Kind, vkReachHex);
  Press("target");
  Ed->ClickHex(goal);
  ASSERT_EQ(Ed->Editor().State.Objective.TargetHex, goal);
  for (int i = 0; i < 5 && Ed->Editor().Meta.AILevel != 1; ++i) Press("level");
  ASSERT_EQ(Ed->Editor().Meta.AILevel, 1);

  Press("play");
  ASSERT_TRUE(PumpUntil([&] { return W->UIMode() == 1; }));
  W->Msg()->CloseOverlay();
  TBattleScreenState& b = W->Battle();
  InstantActions(b);
  ASSERT_EQ(b.FState.Units[0].Pos, ship);
  // The first click selects the frigate, the second on the goal plans the move and the third on
  // the same hex carries it out.
  W->BoardClick(ship, Qt::LeftButton);
  W->BoardClick(goal, Qt::LeftButton);  // plans
  W->BoardClick(goal, Qt::LeftButton);  // sails
  ASSERT_TRUE(PumpUntil([&] { return b.FState.Units[0].Pos == goal; }));
  // The goal counts when it is reached or at the turn's end, as the map says.
  if (W->CurrentPage() != pgResult) {
    W->btnEndTurnClick();
    if (W->Msg()->IsQuestion()) W->Msg()->PressYes();
  }
  // Plain notes are closed as they appear while questions are left alone, until the result page
  // shows. The 20 s limit leaves room for the computer's turn.
  ASSERT_TRUE(PumpUntil(
      [&] {
        if (W->Msg()->isVisible() && !W->Msg()->IsQuestion()) W->Msg()->CloseOverlay();
        return W->CurrentPage() == pgResult;
      },
      20000));
  EXPECT_TRUE(W->Result()->TitleText().contains(QStringLiteral("VÍTĚZSTVÍ")))
      << W->Result()->TitleText().toStdString();
}

// Names typed by the player become file names only through the maps folder's rule.
TEST_F(Editor, TypedNamesBecomeSafeFileNamesOrAreRefused) {
  // A built map is needed, because a map with errors would be refused whatever its name.
  BuildMap();
  struct Case {
    const char* typed;
    // Only whether this is null matters: the expected name of an accepted case is taken from
    // MapFileName at 826.
    const char* file;  // null: refused, nothing written
  } cases[] = {
      {"Bitva u Rocky", "Bitva u Rocky.json"},
      {"../../utek", "utek.json"},
      {"Mapa: nová?", "Mapa nová.json"},
      {"a\x01\x1b"
       "b",
       "ab.json"},
      {"CON", nullptr},
      {"lpt1.mapa", nullptr},
      {" . . ", nullptr},
      {"", nullptr},
  };
  // A 200-character name is expected to be refused like the null cases: the save prompt comes back
  // and no file is written.
  const std::string longName(200, 'x');
  std::vector<std::string> want;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    W->Msg()->CloseOverlay();
    Press("save");
    Answer(c.typed);
    if (c.file) {
      EXPECT_EQ(W->Msg()->TitleText(), QString("💾 Mapa uložena"));
      // The expected file comes from the same rule the folder uses, so the list at 837 checks that
      // saving went through that rule and wrote nothing else.
      want.push_back(*MapFileName(c.typed));
    } else {
      // A refused name shows a note under the save prompt's title, not a further question.
      EXPECT_EQ(W->Msg()->TitleText(), QString("💾 Uložit mapu"));
      EXPECT_FALSE(W->Msg()->IsQuestion());
    }
  }
  W->Msg()->CloseOverlay();
  Press("save");
  Answer(longName);
  EXPECT_EQ(W->Msg()->TitleText(), QString("💾 Uložit mapu"));
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Files(), want);
  // Nothing landed beside the folder.
  for (const auto& e : fs::directory_iterator(Docs))
    EXPECT_TRUE(e.path().filename() == "KeelhaulMaps" || e.path().filename() == "kel_players.json")
        << e.path();
}

// Saving under the map's own name rewrites without asking; a different map under an existing name
// must be confirmed.
TEST_F(Editor, SavingNeverOverwritesAnotherMapSilently) {
  BuildMap();
  Press("save");
  Answer("Zátoka");
  const std::string path = Folder + "/Zátoka.json";
  const std::string first = ReadFileBytes(path).value_or("");
  ASSERT_FALSE(first.empty());

  // The same map saved again under its own name: no question.
  Ed->ClickHex({12, 12});
  W->Msg()->CloseOverlay();
  Press("save");
  Answer("Zátoka");
  EXPECT_FALSE(W->Msg()->IsQuestion());
  const std::string second = ReadFileBytes(path).value_or("");
  EXPECT_NE(second, first);

  // Saved, nothing is lost by starting over; a new map under that name asks, "Ne" keeps the
  // file, "Přepsat" writes it.
  W->Msg()->CloseOverlay();
  // Right after a save, starting a new map discards nothing, so no question comes.
  Press("new");
  EXPECT_FALSE(W->Msg()->IsQuestion());
  EXPECT_TRUE(Ed->Editor().State.Units.empty());
  BuildMap();
  // The wind change makes this rebuilt map differ from the saved one, so the overwrite at 879
  // shows in the file.
  Press("wind");
  Press("save");
  Answer("Zátoka");
  ASSERT_TRUE(W->Msg()->IsQuestion());
  EXPECT_TRUE(W->Msg()->BodyText().contains("už ve složce map je"));
  W->Msg()->PressNo();
  Pump();
  // "Ne" leaves the file exactly as the second save wrote it.
  EXPECT_EQ(ReadFileBytes(path).value_or(""), second);
  Press("save");
  Answer("Zátoka");
  ASSERT_TRUE(W->Msg()->IsQuestion());
  W->Msg()->PressYes();
  Pump();
  const std::string third = ReadFileBytes(path).value_or("");
  EXPECT_NE(third, second);
  // After "Přepsat" the file holds exactly the text the editor produces for this map and name.
  EXPECT_EQ(third, EditorMapText(Ed->Editor(), "Zátoka"));
}

TEST_F(Editor, AMapWithErrorsIsNeitherSavedNorPlayed) {
  Press("ship");
  // A single Royal sloop at 3,3, then three terrain presses for rock, painted under it at 892.
  Ed->ClickHex({3, 3});  // one Royal sloop, no Pirates: fine for the reader...
  Press("terrain");
  Press("terrain");
  Press("terrain");  // ...until rock is painted under it
  Ed->ClickHex({3, 3});
  Press("save");
  Answer("Chybná");
  // The error names the hex where the unit stands on impassable terrain, and no file is written.
  EXPECT_TRUE(W->Msg()->BodyText().contains("stojí na neprůjezdném hexu [3,3]"))
      << W->Msg()->BodyText().toStdString();
  EXPECT_TRUE(Files().empty());
  W->Msg()->CloseOverlay();
  Press("play");
  Pump();
  // Play is refused too: the window stays out of battle mode and on the editor.
  EXPECT_EQ(W->UIMode(), 0);
  EXPECT_EQ(W->CurrentScreen(), Ed);
  EXPECT_TRUE(W->Msg()->BodyText().contains("stojí na neprůjezdném hexu"));
}

TEST_F(Editor, ShareAndPasteCarryTheMapThroughTheClipboard) {
  BuildMap();
  Press("share");
  Answer("Sdílená zátoka");
  const QString shared = QGuiApplication::clipboard()->text();
  // The shared text carries the format tag keelwright/2.
  EXPECT_TRUE(shared.contains("keelwright/2"));
  EXPECT_TRUE(W->Msg()->BodyText().startsWith("Mapa „Sdílená zátoka“ je ve schránce"));
  const TSimState built = Ed->Editor().State;
  W->Msg()->CloseOverlay();

  // Sharing writes no file, so starting a new map asks first; "yes" discards the map.
  Press("new");
  W->Msg()->PressYes();
  Pump();
  EXPECT_TRUE(Ed->Editor().State.Units.empty());
  // Pasting loads the shared map into the editor and also writes it into the maps folder under its
  // name.
  Press("paste");
  EXPECT_EQ(W->Msg()->TitleText(), QString("📋 Mapa v2"));
  EXPECT_EQ(Files(), std::vector<std::string>{"Sdílená zátoka.json"});
  EXPECT_EQ(Ed->Editor().State.Terrain, built.Terrain);
  EXPECT_EQ(Ed->Editor().State.Units.size(), built.Units.size());

  // Pasted again: the file is there, so the player is asked.
  W->Msg()->CloseOverlay();
  // A second paste finds the file already there and asks; "Ne" leaves it as it is.
  Press("paste");
  ASSERT_TRUE(W->Msg()->IsQuestion());
  W->Msg()->PressNo();
  Pump();

  // Each bad clipboard text gets a note with the title given, and the folder still holds only the
  // first file. A null body means only the title is checked.
  struct Case {
    const char* what;
    QString text;
    const char* title;
    const char* body;
  } cases[] = {
      {"empty clipboard", "  \n", "📋 Vložit mapu", "Schránka je prázdná"},
      {"no maps", "Ahoj, tady je mapa: {\"format\": \"keelwright/2\", \"maps\": 3} Hotovo.",
       "📋 Mapa v2 — chyby", "CHYBA chybí maps"},
      {"not a map at all", "[1, 2]", "📋 Mapa v2 — chyby", "Soubor mapy je poškozený."},
      {"a device name as the campaign id",
       QString::fromStdString(EditorMapText(Ed->Editor(), "NUL")), "📋 Vložit mapu", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    W->Msg()->CloseOverlay();
    QGuiApplication::clipboard()->setText(c.text);
    Press("paste");
    EXPECT_EQ(W->Msg()->TitleText(), QString::fromUtf8(c.title));
    if (c.body) {
      EXPECT_TRUE(W->Msg()->BodyText().contains(QString::fromUtf8(c.body)));
    }
    EXPECT_EQ(Files(), std::vector<std::string>{"Sdílená zátoka.json"});
  }
}

// Two maps are written straight through the library: a valid one built from mission 2 and one
// holding nothing but the format key.
TEST_F(Editor, TheMapListLoadsUserMapsCampaignMapsAndMissions) {
  ASSERT_TRUE(SaveMapText(UserMapsFolder(Docs), "Moje",
                          EditorMapText(EditorFromMap([] {
                                          TMapV2 m;
                                          m.Mission = GetMission(2);
                                          return m;
                                        }()),
                                        "Moje"),
                          false)
                  .Result == msSaved);
  ASSERT_EQ(
      SaveMapText(UserMapsFolder(Docs), "Rozbitá", "{\"format\": \"keelwright/2\"}", false).Result,
      msSaved);
  Press("load");
  TKelListView* list = W->EditorList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(W->CurrentScreen(), list);
  // The two files plus at least the six built-in missions.
  ASSERT_GE(list->RowCount(), 8);  // two files and at least the six missions

  // A broken file says why and loads nothing.
  list->RowClick(1);
  Pump();
  EXPECT_EQ(W->Msg()->TitleText(), QString("📂 Mapa v2 — chyby"));
  EXPECT_EQ(W->CurrentScreen(), list);
  W->Msg()->CloseOverlay();

  list->RowClick(0);
  Pump();
  EXPECT_EQ(W->CurrentScreen(), Ed);
  EXPECT_EQ(Ed->MapName(), QString("Moje"));
  EXPECT_EQ(Ed->Editor().State.Terrain, CreateBattleState(GetMission(2)).Terrain);

  // The last row is the sixth mission; saving it proposes a copy.
  Press("load");
  // The last row is mission 5. Its proposed name is "Kopie " plus the mission name, so saving it
  // does not reuse the mission's own name.
  list->RowClick(list->RowCount() - 1);
  Pump();
  EXPECT_EQ(Ed->MapName().toStdString(), "Kopie " + MissionName(GetMission(5)));
  // Back from the editor returns to the menu.
  EXPECT_TRUE(W->HandleBackKey(false));
  EXPECT_EQ(W->CurrentPage(), pgMenu);
}

TEST_F(Editor, ASuspendedRatedBattleIsGivenUpBeforeTheEditorOpens) {
  W->ShowMenu();
  W->NewGame(1, 3);
  W->Battle().FRecordResult = true;
  W->Battle().FBattleSuspended = true;
  W->ShowMenu();
  // The active captain's losses before the editor is opened.
  const int losses = W->Profiles().GetActive()->Losses;

  W->OnMenuTile(8);
  // A suspended rated battle makes the editor ask first; "No" stays on the menu with the battle
  // still suspended.
  ASSERT_TRUE(W->Msg()->IsQuestion());
  W->Msg()->PressNo();
  Pump();
  EXPECT_EQ(W->CurrentPage(), pgMenu);
  EXPECT_TRUE(W->Battle().FBattleSuspended);

  W->OnMenuTile(8);
  ASSERT_TRUE(W->Msg()->IsQuestion());
  // "Yes" gives the battle up, which is counted as one loss for the active captain, and the editor
  // opens.
  W->Msg()->PressYes();
  Pump();
  EXPECT_EQ(W->CurrentScreen(), Ed);
  EXPECT_FALSE(W->Battle().FBattleSuspended);
  EXPECT_EQ(W->Profiles().GetActive()->Losses, losses + 1);

  // In a networked game the editor stays shut.
  W->ShowMenu();
  // With the network flag set the editor is refused with a note. The flag is cleared afterwards.
  W->Battle().FNetGame = true;
  W->OnMenuTile(8);
  EXPECT_EQ(W->CurrentPage(), pgMenu);
  EXPECT_EQ(W->Msg()->BodyText(), QString("V síťové hře není editor mapy dostupný."));
  W->Battle().FNetGame = false;
}

// Each case pairs a key code with the text the key types, which may differ from the digit on the
// key, and the brush pattern that should follow. Delete with no text gives pattern 0.
TEST_F(Editor, KeysPickBrushesAndEscapeLeaves) {
  struct Case {
    int key;
    const char* text;
    int pattern;
  } cases[] = {{Qt::Key_1, "1", 1},
               {Qt::Key_Plus, "+", 2},
               {Qt::Key_2, "ě", 4},
               {Qt::Key_3, "š", 10},
               {Qt::Key_Delete, "", 0}};
  for (const Case& c : cases) {
    EXPECT_TRUE(Ed->EditorKey(c.key, QString::fromUtf8(c.text))) << c.text;
    EXPECT_EQ(Ed->Editor().Pattern, c.pattern) << c.text;
  }
  // R turns the facing to 1; Q is not an editor key, so it is reported as not handled.
  EXPECT_TRUE(Ed->EditorKey(Qt::Key_R, "r"));
  EXPECT_EQ(Ed->Editor().Facing, 1);
  EXPECT_FALSE(Ed->EditorKey(Qt::Key_Q, "q"));
  EXPECT_TRUE(W->HandleBackKey(false));
  EXPECT_EQ(W->CurrentPage(), pgMenu);
}

}  // namespace
}  // namespace kel::testing
