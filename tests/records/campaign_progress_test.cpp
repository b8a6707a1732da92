#include <gtest/gtest.h>

#include "records/campaign_progress.h"

namespace kel {
namespace {

TEST(CampaignProgress, ReadsEntries) {
  struct TCase {
    const char* Text;
    const char* Id;
    int Map;
    int Stars;
  };
  const TCase cases[] = {
      {"c1#0=3;c1#1=1;", "c1", 0, 3},
      {"c1#0=3;c1#1=1;", "c1", 1, 1},
      {"c1#0=3;c1#1=1;", "c1", 2, 0},  // no entry
      {"c1#0=3;c1#1=1;", "c2", 0, 0},  // other campaign
      {"xc1#0=3;", "c1", 0, 0},        // an id that only ends like ours
      {"c1#10=2;", "c1", 1, 0},        // map 10 is not map 1
      {"c1#10=2;", "c1", 10, 2},
      {"c1#0=x;", "c1", 0, 0},  // not a digit
      {"c1#0=", "c1", 0, 0},    // cut short
      {"", "c1", 0, 0},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(CampStarsRead(c.Text, c.Id, c.Map), c.Stars) << c.Text << " " << c.Id << " " << c.Map;
}

TEST(CampaignProgress, WritesOnlyBetterResults) {
  struct TCase {
    const char* Before;
    int Map;
    int Stars;
    bool Changed;
    const char* After;
  };
  const TCase cases[] = {
      // A better result moves the entry to the end.
      {"c1#0=3;c1#1=1;", 1, 2, true, "c1#0=3;c1#1=2;"},
      {"c1#1=1;c1#0=3;", 1, 2, true, "c1#0=3;c1#1=2;"},
      // Equal or worse changes nothing.
      {"c1#0=3;c1#1=1;", 0, 2, false, "c1#0=3;c1#1=1;"},
      {"c1#0=3;c1#1=1;", 1, 1, false, "c1#0=3;c1#1=1;"},
      {"c1#0=3;", 1, 0, false, "c1#0=3;"},
      // New entries are appended; stars above 3 count as 3.
      {"", 0, 1, true, "c1#0=1;"},
      {"c2#0=1;", 0, 9, true, "c2#0=1;c1#0=3;"},
      // Only our entry goes, not a longer map number that starts the same.
      {"c1#10=3;c1#1=1;", 1, 3, true, "c1#10=3;c1#1=3;"},
      // A last entry without its ";" is replaced whole.
      {"c2#0=1;c1#1=1", 1, 2, true, "c2#0=1;c1#1=2;"},
  };
  for (const TCase& c : cases) {
    std::string text = c.Before;
    EXPECT_EQ(CampStarsWrite(text, "c1", c.Map, c.Stars), c.Changed) << c.Before;
    EXPECT_EQ(text, c.After) << c.Before;
  }
}

TEST(CampaignProgress, StarsNeededToUnlock) {
  struct TCase {
    int Count;
    int Map;
    int Needed;
  };
  const TCase cases[] = {
      {4, 0, 0}, {4, 1, 1}, {4, 2, 1}, {4, 3, 2},  // the last of a longer campaign needs 2
      {2, 0, 0}, {2, 1, 1},                        // a two-map campaign needs 1
      {1, 0, 0}, {3, 2, 2},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(CampStarsNeededFor(c.Count, c.Map), c.Needed) << c.Count << " maps, map " << c.Map;
}

TEST(CampaignProgress, StarsOfAWin) {
  struct TCase {
    int Alive;
    int All;
    int Stars;
  };
  const TCase cases[] = {
      {10, 10, 3}, {7, 10, 2}, {6, 10, 1}, {9, 10, 2}, {1, 1, 3}, {2, 3, 1}, {3, 4, 2}, {0, 0, 1},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(WinStars(c.Alive, c.All), c.Stars) << c.Alive << "/" << c.All;
}

TEST(CampaignProgress, StarString) {
  EXPECT_EQ(StarString(0), "☆☆☆");
  EXPECT_EQ(StarString(2), "★★☆");
  EXPECT_EQ(StarString(3), "★★★");
  EXPECT_EQ(StarString(7), "★★★");
}

}  // namespace
}  // namespace kel
