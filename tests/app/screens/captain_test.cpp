// Captains: the name, code and portrait rules, creating, editing, switching and deleting
// captains through the screens, the first run, a suspended rated battle when the captain
// changes, and a profile file the disk refuses to write.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QLineEdit>
#include <filesystem>

#include "ai/profiles.h"
#include "app/screens/captain_frame.h"
#include "app/screens/captains_frame.h"
#include "app/screens/setup_frame.h"
#include "app/shell/main_window.h"
#include "app/shell/widgets.h"
#include "app_fixture.h"
#include "rules/file_io.h"

namespace kel {
namespace {

using testing::Pump;

TEST(CaptainRules, NameCodeAndPortraitChecks) {
  struct TCase {
    const char* Name;
    const char* Code;
    int Avatar;
    bool NameOk, CodeOk, AvatarOk;
  };
  const TCase cases[] = {
      {"Drake", "05", 3, true, true, true},   {"   ", "05", 3, false, true, true},  // blanks only
      {"", "05", 3, false, true, true},                                             //
      {"Drake", "0", 3, true, false, true},    // below the range
      {"Drake", "100", 3, true, false, true},  // above it
      {"Drake", "99", 0, true, true, true},    //
      {"Drake", " 7 ", 0, true, true, true},   // trimmed
      {"Drake", "x1", 0, true, false, true},   // not a number
      {"Drake", "", 0, true, false, true},     //
      {"Drake", "05", -1, true, true, false},  // no portrait
  };
  for (const TCase& c : cases) {
    const TCaptainCheck r = CheckCaptain(QString::fromUtf8(c.Name), c.Code, c.Avatar);
    EXPECT_EQ(r.NameOk, c.NameOk) << c.Name << " / " << c.Code;
    EXPECT_EQ(r.CodeOk, c.CodeOk) << c.Name << " / " << c.Code;
    EXPECT_EQ(r.AvatarOk, c.AvatarOk) << c.Name << " / " << c.Code;
    EXPECT_EQ(r.Ok(), c.NameOk && c.CodeOk && c.AvatarOk);
  }
  // Another captain's name, as it would be stored, is taken; the check says why in words.
  const QStringList taken = {QStringLiteral("Drake"), QStringLiteral("Černovousý J")};
  const std::pair<const char*, bool> names[] = {
      {"Drake", false}, {" drake ", false}, {"Černovousý Jack", false}, {"Drakeová", true}};
  for (const auto& [name, free] : names)
    EXPECT_EQ(CheckCaptain(QString::fromUtf8(name), "05", 0, taken).NameFree, free) << name;
  EXPECT_EQ(CheckCaptain("", "05", 0, {QString()}).Problems(),
            QStringLiteral("Jméno nesmí být prázdné."));
  EXPECT_EQ(CheckCaptain("Drake", "100", -1, taken).Problems(),
            QStringLiteral("Toto jméno už má jiný kapitán — zvol jiné.\n"
                           "Kód musí být číslo od 1 do 99.\n"
                           "Vyber portrét — klikni na „?“."));
  EXPECT_TRUE(CheckCaptain("Anna", "5", 1, taken).Problems().isEmpty());

  EXPECT_EQ(CaptainNameOf(QStringLiteral("  Černovousý Jack  ")), QStringLiteral("Černovousý J"));
  EXPECT_EQ(CaptainNameOf(QStringLiteral(" Anna ")), QStringLiteral("Anna"));
  EXPECT_EQ(CaptainCodeOf(QStringLiteral(" 42 ")), 42);
  EXPECT_EQ(CaptainCodeOf(QStringLiteral("4 2")), 0);
}

TEST(CaptainRules, FreeCodeIsTheSmallestUnused) {
  std::vector<int> all;
  for (int i = 1; i <= 99; ++i) all.push_back(i);
  const std::pair<std::vector<int>, int> cases[] = {
      {{}, 1}, {{0}, 1}, {{1, 2, 4}, 3}, {{2, 3}, 1}, {all, 1}};
  for (const auto& [used, want] : cases) EXPECT_EQ(FreeCaptainCode(used), want);
}

class Captains : public testing::TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    W = Make();
  }
  void TearDown() override {
    W.reset();
    TAppTest::TearDown();
  }
  static std::unique_ptr<TFormMain> Make() {
    auto w = std::make_unique<TFormMain>();
    w->resize(800, 600);
    w->show();
    Pump();
    return w;
  }
  TfrmCaptain& Cap() { return *W->CaptainFrame(); }
  TfrmCaptains& List() { return *W->CaptainsFrame(); }
  // Fills the new-captain screen and presses "Založit profil".
  void Create(const QString& AName, const QString& ACode, int AAvatar) {
    Cap().NameEdit()->setText(AName);
    Cap().CodeEdit()->setText(ACode);
    if (AAvatar >= 0) {
      Cap().AvatarClick();
      Cap().PickAvatar(AAvatar);
    }
    Cap().BtnCreateClick();
    Pump();
  }
  static bool Red(const TBorderBox* ABox) {
    return ABox->BorderColor() == 0xFFEF4444 && ABox->BorderWidth() == 3;
  }
  static TProfileManager FromDisk() {
    TProfileManager m;
    m.Load();
    return m;
  }
  int IndexOfName(const std::string& AName) {
    for (int i = 0; i < W->Profiles().Count(); ++i)
      if (W->Profiles().GetCopy(i).Name == AName) return i;
    return -1;
  }

  std::unique_ptr<TFormMain> W;
};

TEST_F(Captains, BadFieldsTurnRedAndKeepTheScreenOpen) {
  W->OnMenuTile(2);
  ASSERT_TRUE(Cap().isVisible());
  EXPECT_EQ(Cap().Mode(), cmNew);
  EXPECT_EQ(Cap().TitleText(), QStringLiteral("Nový kapitán"));
  EXPECT_EQ(Cap().CodeEdit()->text(), QStringLiteral("01"));  // the seeded captain has code 0

  Create(QStringLiteral("   "), QStringLiteral("100"), -1);
  EXPECT_TRUE(Cap().isVisible());
  EXPECT_TRUE(Red(Cap().NameBox()));
  EXPECT_TRUE(Red(Cap().CodeBox()));
  EXPECT_TRUE(Red(Cap().AvatarBox()));
  EXPECT_EQ(W->Profiles().Count(), 1);

  // Only the name still fails: the others get their normal outline back.
  Create(QString(), QStringLiteral("0 7"), 5);
  EXPECT_TRUE(Red(Cap().NameBox()));
  EXPECT_TRUE(Red(Cap().CodeBox()));
  EXPECT_FALSE(Red(Cap().AvatarBox()));
  Create(QStringLiteral("Anna"), QStringLiteral("0"), 5);
  EXPECT_FALSE(Red(Cap().NameBox()));
  EXPECT_TRUE(Red(Cap().CodeBox()));
  EXPECT_EQ(Cap().ProblemText(), QStringLiteral("Kód musí být číslo od 1 do 99."));
  EXPECT_EQ(W->Profiles().Count(), 1);
  // The seeded captain's name is taken.
  Create(QStringLiteral(" kapitán"), QStringLiteral("7"), 5);
  EXPECT_TRUE(Red(Cap().NameBox()));
  EXPECT_TRUE(Cap().ProblemText().contains(QStringLiteral("už má jiný kapitán")));
  EXPECT_EQ(W->Profiles().Count(), 1);

  // Back in new mode gives up without a captain.
  W->HandleBackKey(false);
  EXPECT_FALSE(Cap().isVisible());
  EXPECT_EQ(W->Profiles().Count(), 1);
}

TEST_F(Captains, ANewCaptainIsStoredActiveAndListed) {
  W->OnMenuTile(2);
  Cap().FlagNextClick();
  Cap().FlagNextClick();
  EXPECT_EQ(Cap().FlagName(), QStringLiteral("Mátová"));
  Create(QStringLiteral("Bartoloměj Roberts"), QStringLiteral("7"), 9);
  EXPECT_FALSE(Cap().isVisible());
  EXPECT_EQ(W->CurrentPage(), pgMenu);

  ASSERT_EQ(W->Profiles().Count(), 2);
  const TPlayerProfile* p = W->Profiles().GetActive();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Name, "Bartoloměj R");  // cut to 12
  EXPECT_EQ(p->NetId, 7);
  EXPECT_EQ(p->AvatarIdx, 9);
  EXPECT_EQ(p->PrefFlag, 2);
  EXPECT_EQ(p->Elo, 1200);
  // On disk too.
  TProfileManager disk = FromDisk();
  EXPECT_EQ(disk.Count(), 2);
  EXPECT_EQ(disk.CurrentName(), "Bartoloměj R");

  // The list shows both, the new one marked active, with delete boxes.
  W->OnMenuTile(3);
  ASSERT_TRUE(List().isVisible());
  ASSERT_EQ(List().RowCount(), 2);
  EXPECT_EQ(List().TitleText(), QStringLiteral("Změnit profil"));
  EXPECT_EQ(List().RowName(1), QStringLiteral("✓ Bartoloměj R"));
  EXPECT_EQ(List().RowName(0), QStringLiteral("Kapitán"));
  EXPECT_NE(List().DeleteBox(0), nullptr);

  // Picking the first makes it active again.
  List().Row(0)->click();
  Pump();
  EXPECT_EQ(W->Profiles().CurrentName(), "Kapitán");
  EXPECT_EQ(W->CurrentPage(), pgMenu);
  EXPECT_EQ(FromDisk().CurrentName(), "Kapitán");
}

TEST_F(Captains, EditingKeepsTheCaptainAndItsRecord) {
  TPlayerProfile* p = W->Profiles().GetActive();
  p->Wins = 7;
  p->NetWins = 2;
  p->NetId = 0;  // outside 1..99: a free code is offered
  W->OnMenuTile(1);
  ASSERT_TRUE(Cap().isVisible());
  EXPECT_EQ(Cap().Mode(), cmEdit);
  EXPECT_EQ(Cap().BackText(), QStringLiteral("‹ Menu"));
  EXPECT_FALSE(Cap().CreateVisible());
  EXPECT_TRUE(Cap().StatsVisible());
  EXPECT_TRUE(Cap().StatsText().startsWith(
      QStringLiteral("AI: 7 výher / 0 proher\nSíť: 2 výher / 0 proher\nBonus: ")));
  EXPECT_EQ(Cap().CodeEdit()->text(), QStringLiteral("01"));

  // A bad name keeps the screen open on back; a good one is stored.
  Cap().NameEdit()->setText(QStringLiteral("  "));
  W->HandleBackKey(false);
  EXPECT_TRUE(Cap().isVisible());
  EXPECT_TRUE(Red(Cap().NameBox()));
  Cap().NameEdit()->setText(QStringLiteral("Anne Bonny"));
  W->HandleBackKey(false);
  EXPECT_FALSE(Cap().isVisible());
  ASSERT_EQ(W->Profiles().Count(), 1);
  EXPECT_EQ(W->Profiles().GetActive()->Name, "Anne Bonny");
  EXPECT_EQ(W->Profiles().GetActive()->NetId, 1);
  EXPECT_EQ(W->Profiles().GetActive()->Wins, 7);
}

TEST_F(Captains, DeletingNeedsTwoPressesAndNeverTheLastCaptain) {
  W->Profiles().AddPlayer("Druhý", 1, 0, false, 2, false);
  W->Profiles().AddPlayer("Třetí", 2, 0, false, 3, false);
  W->ShowCaptainList();
  ASSERT_EQ(List().RowCount(), 3);

  // One press arms the box, another box disarms it, a row press disarms too.
  List().DeleteBox(1)->click();
  EXPECT_EQ(List().ArmedRow(), 1);
  EXPECT_EQ(List().DeleteBox(1)->text(), QStringLiteral("Smazat?"));
  List().DeleteBox(0)->click();
  EXPECT_EQ(List().ArmedRow(), 0);
  EXPECT_EQ(List().DeleteBox(1)->text(), QStringLiteral("🗑"));
  EXPECT_EQ(W->Profiles().Count(), 3);

  // Deleting the active captain makes the first remaining one active.
  List().DeleteBox(2)->click();
  List().DeleteBox(2)->click();
  Pump();
  EXPECT_EQ(W->Profiles().Count(), 2);
  EXPECT_EQ(W->Profiles().CurrentName(), "Kapitán");
  EXPECT_EQ(FromDisk().Count(), 2);
  ASSERT_EQ(List().RowCount(), 2);

  List().DeleteBox(1)->click();
  List().DeleteBox(1)->click();
  Pump();
  EXPECT_EQ(W->Profiles().Count(), 1);
  EXPECT_EQ(List().RowCount(), 1);
  EXPECT_EQ(List().DeleteBox(0), nullptr);  // the last captain stays
  W->OnCaptainsDelete(W->Profiles().ActiveId());
  EXPECT_EQ(W->Profiles().Count(), 1);
}

TEST_F(Captains, TheFirstRunAsksForTheCaptainAndOnlyCreateLeaves) {
  W.reset();
  std::filesystem::remove(CaptainFile());
  W = Make();
  ASSERT_TRUE(W->FirstRun());
  ASSERT_TRUE(Cap().isVisible());
  EXPECT_EQ(Cap().Mode(), cmFirstRun);
  EXPECT_FALSE(Cap().BackVisible());
  EXPECT_TRUE(W->HandleBackKey(true));  // swallowed, nothing happens
  EXPECT_TRUE(Cap().isVisible());

  Create(QStringLiteral("Morgan"), QStringLiteral("12"), 4);
  EXPECT_FALSE(Cap().isVisible());
  EXPECT_FALSE(W->FirstRun());
  ASSERT_EQ(W->Profiles().Count(), 1);  // the made captain took the name
  EXPECT_EQ(W->Profiles().CurrentName(), "Morgan");
  EXPECT_EQ(FromDisk().CurrentName(), "Morgan");
}

// A rated battle left to the menu is given up, and counted, for the captain who played it.
TEST_F(Captains, SwitchingWithASuspendedRatedBattleAsksAndCreditsTheRightCaptain) {
  W->Profiles().AddPlayer("Druhý", 1, 0, false, 2, false);
  W->Profiles().SelectPlayer(0);
  const std::string first = W->Profiles().ActiveId();
  const std::string second = W->Profiles().GetCopy(1).Id;
  W->NewGame(1, 3);
  W->Battle().FRecordResult = true;
  W->Battle().FBattleSuspended = true;
  W->ShowMenu();

  // "Ne": nothing changes.
  W->CaptainPicked(second);
  ASSERT_TRUE(W->Msg()->IsQuestion());
  W->Msg()->PressNo();
  Pump();
  EXPECT_EQ(W->Profiles().ActiveId(), first);
  EXPECT_TRUE(W->Battle().FBattleSuspended);

  // "Ano": the loss goes to the first captain, then the second takes over.
  W->CaptainPicked(second);
  ASSERT_TRUE(W->Msg()->IsQuestion());
  W->Msg()->PressYes();
  Pump();
  EXPECT_EQ(W->Profiles().ActiveId(), second);
  EXPECT_FALSE(W->Battle().FBattleSuspended);
  TPlayerProfile a, b;
  ASSERT_TRUE(W->Profiles().FindById(first, a));
  ASSERT_TRUE(W->Profiles().FindById(second, b));
  EXPECT_EQ(a.Losses, 1);
  EXPECT_EQ(a.Elo, TProfileManager::CalcNewElo(1200, GetLevelProfile(3).AIElo, 0, 32));
  EXPECT_EQ(b.Losses, 0);
  EXPECT_EQ(b.Elo, 1200);

  // An unrated suspended battle is no reason to ask.
  W->Battle().FBattleSuspended = true;
  W->Battle().FRecordResult = false;
  W->CaptainPicked(first);
  EXPECT_FALSE(W->Msg()->IsQuestion());
  EXPECT_EQ(W->Profiles().ActiveId(), first);
}

TEST_F(Captains, DeletingTheActiveCaptainWithASuspendedRatedBattleAsksFirst) {
  W->Profiles().AddPlayer("Druhý", 1, 0, false, 2, false);
  const std::string active = W->Profiles().ActiveId();
  W->Battle().FRecordResult = true;
  W->Battle().FBattleSuspended = true;
  W->OnCaptainsDelete(active);
  ASSERT_TRUE(W->Msg()->IsQuestion());
  W->Msg()->PressNo();
  Pump();
  EXPECT_EQ(W->Profiles().Count(), 2);
  EXPECT_TRUE(W->Battle().FBattleSuspended);
}

// The documents folder refuses writes: the player is told, memory and the old file keep
// everything, and the next save that works writes it all.
TEST_F(Captains, AFailedSaveIsShownAndLosesNothing) {
  const std::string before = ReadFileBytes(CaptainFile()).value_or("");
  ASSERT_FALSE(before.empty());
  std::filesystem::permissions(
      Docs, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (::access(Docs.c_str(), W_OK) == 0) {
    // Root ignores permissions: block the folder with a file in its way instead.
    std::filesystem::permissions(Docs, std::filesystem::perms::owner_all);
    SetDocumentsDir(CaptainFile() + "/sub");
  }
  W->OnMenuTile(2);
  Create(QStringLiteral("Kidd"), QStringLiteral("05"), 2);

  ASSERT_TRUE(W->Msg()->IsOpen());
  EXPECT_EQ(W->Msg()->TitleText(), QStringLiteral("⚠ Profil neuložen"));
  EXPECT_TRUE(
      W->Msg()->BodyText().startsWith(QStringLiteral("Profil kapitána se nepodařilo uložit:")));
  EXPECT_EQ(W->Msg()->SecsLeft(), 0);  // stays until read
  bool logged = false;
  for (const std::string& l : W->Log().Lines())
    logged = logged || l.find("Kapitáni: profil nelze uložit: ") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_EQ(W->Profiles().Count(), 2);
  EXPECT_EQ(W->Profiles().CurrentName(), "Kidd");
  EXPECT_EQ(ReadFileBytes(CaptainFile()).value_or(""), before);

  // The folder writable again: the next change saves both captains.
  std::filesystem::permissions(Docs, std::filesystem::perms::owner_all);
  SetDocumentsDir(Docs);
  W->Msg()->CloseOverlay();
  W->ShowSettings();
  W->SettingsBack();
  EXPECT_FALSE(W->Msg()->IsOpen());
  TProfileManager disk = FromDisk();
  EXPECT_EQ(disk.Count(), 2);
  EXPECT_EQ(disk.CurrentName(), "Kidd");
}

TEST_F(Captains, TheSecondHotseatPlayerIsPickedOrCreatedWithoutChangingTheFirst) {
  const std::string p1 = W->Profiles().ActiveId();
  // One captain only: the new-captain screen with the second player's title.
  W->ChooseSecondCaptain();
  ASSERT_TRUE(Cap().isVisible());
  EXPECT_EQ(Cap().TitleText(), QStringLiteral("Hráč 2 — nový kapitán"));
  Create(QStringLiteral("Pirát"), QStringLiteral("02"), 8);
  EXPECT_EQ(W->Profiles().Count(), 2);
  EXPECT_EQ(W->Profiles().ActiveId(), p1);
  EXPECT_EQ(W->Battle().FP2Name, "Pirát");
  EXPECT_FALSE(W->SelectingP2());
  EXPECT_TRUE(W->Setup()->isVisible());  // the hotseat setup goes on

  // With two captains the list: the first player shown but not pickable.
  W->ChooseSecondCaptain();
  ASSERT_TRUE(List().isVisible());
  EXPECT_EQ(List().TitleText(), QStringLiteral("Hráč 2 — Piráti"));
  EXPECT_NE(List().NewCard(), nullptr);
  EXPECT_EQ(List().DeleteBox(0), nullptr);
  List().Row(0)->click();  // player 1
  Pump();
  EXPECT_TRUE(List().isVisible());
  List().Row(1)->click();
  Pump();
  EXPECT_EQ(W->Battle().FP2Id, W->Profiles().GetCopy(1).Id);
  EXPECT_EQ(W->Profiles().ActiveId(), p1);
  EXPECT_TRUE(W->Setup()->isVisible());
}

}  // namespace
}  // namespace kel
