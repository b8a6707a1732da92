// The codex's figures against the catalog and the rules: every ship type and terrain kind,
// the rule pages, and a changed ship table showing through.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QSvgRenderer>
#include <string>
#include <vector>

#include "app/codex/codex_frame.h"
#include "app/codex/codex_pages.h"
#include "rules/catalog.h"
#include "rules/lang.h"

namespace kel {
namespace {

const TCodexItem& Page(const std::vector<TCodexItem>& AItems, const std::string& AKey) {
  for (const TCodexItem& it : AItems)
    if (it.Key == AKey) return it;
  static const TCodexItem kNone;
  ADD_FAILURE() << "no page " << AKey;
  return kNone;
}

using TRows = std::vector<std::vector<std::string>>;

struct TShipCase {
  int Type;
  std::string Stats;  // first line: HP, AP, range, salvo
  TRows Damage;       // zone, then open sea / shallows / fort island
  std::string Extra;  // a further line the page must show; empty: none
  int Dead;           // hexes too close to hit
  int Zoned;          // hexes the guns reach
};

TEST(CodexPages, ShipFiguresFollowTheCatalog) {
  SetCurrentLanguage(0);
  ResetShipTable();
  const std::vector<TShipCase> cases = {
      {0,
       "HP 22 · AP 5 · dostřel 1–2 · salva 7",
       {{"Z5 · střed boku", "10", "8", "9"}, {"Z3 · střední pásmo", "8", "6", "7"}},
       "",
       0,
       10},
      // Range 1: every hex it reaches is the middle of a flank.
      {1, "HP 14 · AP 6 · dostřel 1 · salva 8", {{"Z5 · střed boku", "8", "6", "7"}}, "", 0, 4},
      {2,
       "HP 38 · AP 3 · dostřel 1–2 · salva 11",
       {{"Z5 · střed boku", "11", "8", "9"}, {"Z3 · střední pásmo", "9", "7", "7"}},
       "Oprava trupu: +4 HP na začátku každého tahu",
       0,
       10},
      {3,
       "HP 16 · AP 3 · dostřel 2–4 · salva 8",
       {{"Všemi směry", "8", "6", "7"}},
       "Zápalné sudy: 8 HP každé nepřátelské lodi na 7 hexech, pak 2 tahy nabíjení",
       6,
       54},
      {4,
       "HP 28 · AP 3 · dostřel — · salva 0",
       {},
       "Oprava trupu: +3 HP na začátku každého tahu",
       0,
       0},
  };
  const std::vector<TCodexItem> items = BuildCodexItems();
  for (const TShipCase& c : cases) {
    SCOPED_TRACE(c.Type);
    const TCodexItem& it = Page(items, "ship." + std::to_string(c.Type));
    EXPECT_EQ(it.Name, GetUnitType(c.Type).NameCZ);
    EXPECT_EQ(it.Stats.substr(0, it.Stats.find('\n')), c.Stats);
    EXPECT_EQ(it.Table.Rows, c.Damage);
    if (!c.Extra.empty()) {
      EXPECT_NE(it.Stats.find(c.Extra), std::string::npos) << it.Stats;
    }
    int dead = 0, zoned = 0;
    for (const TCodexHex& h : it.MapHexes) {
      dead += h.Dead ? 1 : 0;
      zoned += h.Zone > 0 ? 1 : 0;
    }
    EXPECT_EQ(dead, c.Dead);
    EXPECT_EQ(zoned, c.Zoned);
    EXPECT_EQ(CodexShipItem(items, c.Type), &it - items.data());
  }
  // The sloop's keel: every passable terrain costs one step.
  EXPECT_NE(Page(items, "ship.1").Stats.find("Mělčina/Útes 1 AP · Pevnost/Ostrov 1 AP"),
            std::string::npos);
  EXPECT_NE(Page(items, "ship.2").Stats.find("Mělčina/Útes 2 AP"), std::string::npos);
}

struct TTerrainCase {
  int Terrain;
  std::string Stats;
  TRows Rows;  // ship, AP to enter, her strongest salvo at a ship standing there
};

TEST(CodexPages, TerrainFiguresFollowTheCatalog) {
  SetCurrentLanguage(0);
  ResetShipTable();
  const std::vector<TTerrainCase> cases = {
      {0,
       "Plavba 1 AP · obrana +0 %",
       {{"Fregata", "1", "10"},
        {"Šalupa", "1", "8"},
        {"Řadová galeona", "1", "11"},
        {"Bombarda", "1", "8"},
        {"Obchodní konvoj", "1", "—"}}},
      {1,
       "Plavba 2 AP · obrana +25 %",
       {{"Fregata", "2", "8"},
        {"Šalupa", "1", "6"},
        {"Řadová galeona", "2", "8"},
        {"Bombarda", "2", "6"},
        {"Obchodní konvoj", "2", "—"}}},
      {2,
       "Plavba 2 AP · obrana +15 %",
       {{"Fregata", "2", "9"},
        {"Šalupa", "1", "7"},
        {"Řadová galeona", "2", "9"},
        {"Bombarda", "2", "7"},
        {"Obchodní konvoj", "2", "—"}}},
      {3, "Neprůjezdné — sem žádná loď nevpluje", {}},
  };
  const std::vector<TCodexItem> items = BuildCodexItems();
  for (const TTerrainCase& c : cases) {
    SCOPED_TRACE(c.Terrain);
    const TCodexItem& it = Page(items, "terr." + std::to_string(c.Terrain));
    EXPECT_EQ(it.Name, GetTerrainType(c.Terrain).NameCZ);
    EXPECT_EQ(it.Stats, c.Stats);
    EXPECT_EQ(it.Table.Rows, c.Rows);
  }
}

// Nothing on the pages is typed twice: a changed ship table changes them.
TEST(CodexPages, AChangedShipTableShowsThrough) {
  SetCurrentLanguage(0);
  ResetShipTable();
  ASSERT_EQ(LoadShipsCsv("id;nazev_cz;name_en;max_hp;move;min_range;max_range;damage;body\n"
                         "ship_frigate;Těžká fregata;;30;4;1;3;9;15\n"),
            1);
  const std::vector<TCodexItem> items = BuildCodexItems();
  ResetShipTable();
  const TCodexItem& it = Page(items, "ship.0");
  EXPECT_EQ(it.Name, "Těžká fregata");
  EXPECT_EQ(it.Stats.substr(0, it.Stats.find('\n')), "HP 30 · AP 4 · dostřel 1–3 · salva 9");
  // 9 × 1.5 = 13.5 rounds to 14; at range 3 the edge of the arc comes into reach.
  ASSERT_EQ(it.Table.Rows.size(), 3u);
  EXPECT_EQ(it.Table.Rows[0], (std::vector<std::string>{"Z5 · střed boku", "14", "10", "11"}));
  EXPECT_EQ(it.Table.Rows[2][0], "Z1 · krajní úhel");
  EXPECT_EQ(Page(items, "terr.0").Table.Rows[0],
            (std::vector<std::string>{"Těžká fregata", "1", "14"}));
}

TEST(CodexPages, RulePagesWorkTheirFiguresOut) {
  SetCurrentLanguage(0);
  ResetShipTable();
  EXPECT_EQ(CodexZoneEfficiency(5), 100);
  EXPECT_EQ(CodexZoneEfficiency(3), 80);
  EXPECT_EQ(CodexZoneEfficiency(1), 55);
  EXPECT_EQ(CodexZoneEfficiency(0), 40);
  EXPECT_EQ(CodexWindPeriod(), 4);
  const std::vector<TCodexItem> items = BuildCodexItems();

  const TCodexItem& zones = Page(items, "rule.zones");
  EXPECT_EQ(zones.Stats, "Z5 100 % · Z3 80 % · Z1 55 % · příď 40 % · záď nestřílí");
  EXPECT_EQ(zones.Table.Rows[2],
            (std::vector<std::string>{"Z1 · krajní úhel", "55 %", "—", "—", "—", "8"}));

  // A frigate with 5 AP: a salvo costs 1 and halves the rest; turning or a hex of sailing
  // first costs 1 more.
  const TCodexItem& salvo = Page(items, "rule.salvo");
  EXPECT_EQ(salvo.Stats, "Salva stojí 1 AP · příklad: Fregata s 5 AP");
  EXPECT_EQ(salvo.Table.Rows, (TRows{{"Salva z místa", "5", "2"},
                                     {"Otočení a salva", "5", "1"},
                                     {"Plavba o hex a salva", "5", "1"}}));

  EXPECT_EQ(Page(items, "rule.wind").Stats,
            "Stáčí se o jeden směr po směru hodinových ručiček každá 4 kola · nová bitva začíná "
            "větrem ↖ SZ");

  // Level 5 on a frigate: AP 5→6, salvo 7→9, HP 22→24; the sloop is faster from level 1.
  const TCodexItem& captain = Page(items, "rule.captain");
  EXPECT_EQ(captain.Stats, "Nová úroveň každé 3 výhry proti počítači · nejvýš úroveň 5");
  ASSERT_EQ(captain.Table.Rows.size(), 6u);
  EXPECT_EQ(captain.Table.Rows[0][2], "AP 5 · salva 7 · HP 22");
  EXPECT_EQ(captain.Table.Rows[1][3], "AP 7 · salva 8 · HP 14");
  EXPECT_EQ(captain.Table.Rows[5][2], "AP 6 · salva 9 · HP 24");
}

TEST(CodexPages, EveryDiagramIsAPicture) {
  SetCurrentLanguage(0);
  ResetShipTable();
  for (const TCodexItem& it : BuildCodexItems()) {
    // A key where a text belongs: the language table lacks it.
    EXPECT_FALSE(it.Name.empty() || it.Name.find(it.Key) != std::string::npos) << it.Name;
    EXPECT_FALSE(it.Info.empty() || it.Info.starts_with("codex.")) << it.Key;
    if (it.Diagram.empty()) continue;
    QSvgRenderer svg(QByteArray::fromStdString(it.Diagram));
    EXPECT_TRUE(svg.isValid()) << it.Key;
  }
}

TEST(CodexPages, BattleLineShowsABonusOnlyWhenThereIsOne) {
  SetCurrentLanguage(0);
  ResetShipTable();
  TUnit u;
  u.TypeId = 0;
  u.HP = 15;
  u.MaxHP = 22;
  u.MaxMove = 5;
  u.Damage = 7;
  EXPECT_EQ(CodexUnitText(u), "Tato loď v bitvě: HP 15/22 · AP 5 · salva 7");
  u.MaxHP = 24;
  EXPECT_EQ(CodexUnitText(u),
            "Tato loď v bitvě: HP 15/24 · AP 5 · salva 7\n(typ: HP 22 · AP 5 · salva 7 — rozdíl = "
            "bonus kapitána / úrovně AI)");
}

TEST(CodexPages, TableTextIsEscaped) {
  TCodexTable t;
  t.Head = {"<b>Loď</b>"};
  t.Rows = {{"a & b"}};
  const QString html = CodexTableHtml(t);
  EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;Loď&lt;/b&gt;")));
  EXPECT_TRUE(html.contains(QStringLiteral("a &amp; b")));
  EXPECT_TRUE(CodexTableHtml({}).isEmpty());
}

}  // namespace
}  // namespace kel
