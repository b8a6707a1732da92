// The guide's texts against its tours: every step speaks in both languages, fits the panel,
// names what its spotlight shows, and offers the hand and the buttons it needs.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/guide/guide_steps.h"
#include "app/screens/menu_frame.h"
#include "rules/lang.h"

namespace kel {
namespace {

struct Tour {
  const char* set;
  std::vector<TGuideStep> steps;
};

std::vector<Tour> AllTours() {
  std::vector<TGuideStep> ask;
  for (const char* k : {"settings", "training", "gate", "later"})
    ask.push_back(QuestionSteps(k)[0]);
  return {{"welcome", WelcomeTourSteps()},
          {"settings", SettingsTourSteps()},
          {"battle", BattleLessonSteps()},
          {"ships", ShipLessonSteps()},
          {"ask", ask}};
}

struct Language {
  const char* name;
  TLangTable table;
};

std::vector<Language> Tables() {
  return {{"cz", LoadLanguageFile("LANG_CZ")}, {"en", LoadLanguageFile("LANG_EN")}};
}

// Characters as the panel shows them, not bytes.
size_t Length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string Text(const TLangTable& t, const std::string& key) {
  auto it = t.find(key);
  return it == t.end() ? std::string() : it->second;
}

// The hexes a step's anchor shows: "hex:", both ends of "drag:" and the hand's "@" hex.
std::set<std::string> AnchorHexes(const std::string& anchor) {
  std::set<std::string> r;
  static const std::regex hex(R"((?:hex:|drag:|>|@)(\d+),(\d+))");
  for (std::sregex_iterator it(anchor.begin(), anchor.end(), hex), end; it != end; ++it)
    r.insert("[" + (*it)[1].str() + "," + (*it)[2].str() + "]");
  return r;
}

std::set<std::string> NamedHexes(const std::string& text) {
  std::set<std::string> r;
  static const std::regex hex(R"(\[\d+,\d+\])");
  for (std::sregex_iterator it(text.begin(), text.end(), hex), end; it != end; ++it)
    r.insert(it->str());
  return r;
}

// The panel cuts a title with an ellipsis past ~32 characters and, on a phone, a text past
// ~230; the hand's instruction box and the buttons have fixed widths.
TEST(GuideTexts, EveryStepSpeaksInBothLanguagesAndFitsThePanel) {
  for (const Language& lang : Tables()) {
    ASSERT_FALSE(lang.table.empty()) << lang.name;
    for (const Tour& tour : AllTours())
      for (const TGuideStep& step : tour.steps) {
        const std::string p = GuideTextPrefix(tour.set, step.Key);
        SCOPED_TRACE(std::string(lang.name) + " " + p);
        const std::string title = Text(lang.table, p + ".title");
        const std::string text = Text(lang.table, p + ".text");
        EXPECT_FALSE(title.empty());
        EXPECT_FALSE(text.empty());
        EXPECT_LE(Length(title), 32u) << title;
        EXPECT_LE(Length(text), 230u) << text;
        if (const std::string d = Text(lang.table, p + ".do"); !d.empty()) {
          EXPECT_LE(Length(d), 28u) << d;
        }
        if (const std::string n = Text(lang.table, p + ".next"); !n.empty()) {
          EXPECT_LE(Length(n), 15u) << n;
        }
        if (const std::string s = Text(lang.table, p + ".skip"); !s.empty()) {
          EXPECT_LE(Length(s), 12u) << s;
        }
      }
    for (const char* k : {"guide.next", "guide.done", "guide.close.yes"})
      EXPECT_LE(Length(Text(lang.table, k)), 15u) << lang.name << " " << k;
    for (const char* k : {"guide.skip", "guide.close.no"})
      EXPECT_LE(Length(Text(lang.table, k)), 12u) << lang.name << " " << k;
  }
}

// Await steps have no Next button, so the hand's instruction is all the player is told to
// do; an info step points a hand only where it has something to point at.
TEST(GuideTexts, HandsPointWhereTheyShould) {
  for (const Language& lang : Tables())
    for (const Tour& tour : AllTours())
      for (const TGuideStep& step : tour.steps) {
        const std::string p = GuideTextPrefix(tour.set, step.Key);
        SCOPED_TRACE(std::string(lang.name) + " " + p);
        const bool hand = !Text(lang.table, p + ".do").empty();
        if (step.Mode == gmAwait) {
          EXPECT_TRUE(hand);
        } else if (hand) {
          EXPECT_TRUE(!step.Anchor.empty() && step.Anchor != "none") << step.Anchor;
        }
      }
}

// Each question has a caption to accept and one to decline; the note after a declined
// training only informs, so its Skip button is hidden.
TEST(GuideTexts, QuestionsOfferTheirAnswers) {
  for (const Language& lang : Tables()) {
    for (const char* k : {"settings", "training", "gate"}) {
      const std::string p = GuideTextPrefix("ask", k);
      SCOPED_TRACE(std::string(lang.name) + " " + p);
      const std::string yes = Text(lang.table, p + ".next"), no = Text(lang.table, p + ".skip");
      EXPECT_FALSE(yes.empty());
      EXPECT_FALSE(no.empty());
      EXPECT_NE(no, "-");
      EXPECT_NE(yes, no);
    }
    EXPECT_FALSE(Text(lang.table, "guide.ask.later.next").empty()) << lang.name;
    EXPECT_EQ(Text(lang.table, "guide.ask.later.skip"), "-") << lang.name;
  }
}

// A lesson step that shows hexes names them as the status line writes them, and names no
// other hex, so the player finds the spot the text talks about.
TEST(GuideTexts, LessonTextsNameTheHexesTheyShow) {
  for (const Language& lang : Tables())
    for (const Tour& tour : AllTours())
      for (const TGuideStep& step : tour.steps) {
        const std::string p = GuideTextPrefix(tour.set, step.Key);
        SCOPED_TRACE(std::string(lang.name) + " " + p + " " + step.Anchor);
        const std::set<std::string> shown = AnchorHexes(step.Anchor);
        const std::string text = Text(lang.table, p + ".text");
        const std::set<std::string> named = NamedHexes(text + " " + Text(lang.table, p + ".do"));
        for (const std::string& h : named) EXPECT_TRUE(shown.contains(h)) << h << ": " << text;
        if (step.Anchor.starts_with("hex:") || step.Anchor.starts_with("drag:")) {
          for (const std::string& h : shown) EXPECT_TRUE(named.contains(h)) << h << ": " << text;
        }
      }
}

// The menu tour names each tile by its caption and the settings tour each row by its label
// (up to a bracketed note), so the words on the panel match the words in the spotlight.
TEST(GuideTexts, ToursNameTilesAndRowsAsTheyAppear) {
  const TLangTable cz = LoadLanguageFile("LANG_CZ");
  for (const TGuideStep& step : WelcomeTourSteps()) {
    if (!step.Anchor.starts_with("tile:")) continue;
    const std::string caption = MenuTileCaption(std::stoi(step.Anchor.substr(5))).toStdString();
    const std::string p = GuideTextPrefix("welcome", step.Key);
    EXPECT_FALSE(caption.empty()) << step.Anchor;
    EXPECT_NE((Text(cz, p + ".title") + " " + Text(cz, p + ".text")).find(caption),
              std::string::npos)
        << p << " should name the tile " << caption;
  }
  for (const Language& lang : Tables())
    for (const TGuideStep& step : SettingsTourSteps()) {
      const std::string row = step.Anchor.substr(4);
      const std::vector<std::string> labels =
          row == "tabs" ? std::vector<std::string>{"settings.page.game", "settings.page.more"}
                        : std::vector<std::string>{"settings." + row};
      const std::string p = GuideTextPrefix("settings", step.Key);
      const std::string said = Text(lang.table, p + ".title") + " " + Text(lang.table, p + ".text");
      for (const std::string& key : labels) {
        std::string label = Text(lang.table, key);
        label = label.substr(0, label.find(" ("));
        EXPECT_FALSE(label.empty()) << key;
        EXPECT_NE(said.find(label), std::string::npos)
            << lang.name << " " << p << " should name the row " << label;
      }
    }
}

}  // namespace
}  // namespace kel
