// Readers of outside data against mangled input: seeded byte flips, truncations, stray
// characters and values of the wrong type. None may crash (run under the asan preset),
// and whatever a reader accepts must survive its own writer unchanged.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "recorded_battle.h"
#include "records/json_writer.h"
#include "records/profiles.h"
#include "records/replay.h"
#include "records/state_hash.h"
#include "records/state_json.h"
#include "records/user_dirs.h"
#include "rules/file_io.h"
#include "rules/utf8.h"
#include "temp_dir.h"

namespace kel {
namespace {

using Rng = std::mt19937_64;

size_t Below(Rng& rng, size_t n) {
  return n == 0 ? 0 : static_cast<size_t>(rng() % n);
}

// Collects every value of a JSON tree, so one can be replaced.
void Nodes(Json& v, std::vector<Json*>& out) {
  out.push_back(&v);
  if (v.is_structured())
    for (auto& e : v) Nodes(e, out);
}

Json OddValue(Rng& rng) {
  switch (Below(rng, 12)) {
    case 0:
      return nullptr;
    case 1:
      return true;
    case 2:
      return "x";
    case 3:
      return -1;
    case 4:
      return INT64_MIN;
    case 5:
      return UINT64_MAX;
    case 6:
      return 1e300;
    case 7:
      return -0.5;
    case 8:
      return Json::array();
    case 9:
      return Json::object();
    case 10: {
      Json deep = Json::array();
      for (int i = 0; i < 40; ++i) deep = Json::array({deep});
      return deep;
    }
    default:
      return std::string("\xC3\xA9\xF0\x9F\x9A\xA2\x01");
  }
}

// One mangled variant of the text; the kind of damage rotates with the round.
std::string Mangle(const std::string& text, Rng& rng, int round) {
  std::string s = text;
  switch (round % 4) {
    case 0:  // byte flips
      for (size_t n = 1 + Below(rng, 8); n > 0 && !s.empty(); --n)
        s[Below(rng, s.size())] = static_cast<char>(rng() & 0xFF);
      break;
    case 1:  // truncation
      s.resize(Below(rng, s.size() + 1));
      break;
    case 2: {  // stray structural characters inserted or deleted
      static const char kChars[] = "{}[],:\"0-9.e\\ ";
      for (size_t n = 1 + Below(rng, 4); n > 0; --n) {
        const size_t at = Below(rng, s.size() + 1);
        if (rng() & 1 || s.empty())
          s.insert(at, 1, kChars[Below(rng, sizeof kChars - 1)]);
        else
          s.erase(std::min(at, s.size() - 1), 1);
      }
      break;
    }
    default: {  // a value of the wrong type somewhere in the tree
      Json j = JsonParse(s);
      if (j.is_discarded()) break;
      std::vector<Json*> nodes;
      Nodes(j, nodes);
      for (size_t n = 1 + Below(rng, 3); n > 0; --n) {
        *nodes[Below(rng, nodes.size())] = OddValue(rng);
        nodes.clear();
        Nodes(j, nodes);
      }
      s = JsonDump(j);
      break;
    }
  }
  return s;
}

void FuzzText(const std::string& seed, int rounds, std::uint64_t rngSeed,
              const std::function<void(const std::string&)>& check) {
  Rng rng(rngSeed);
  for (int i = 0; i < rounds; ++i) {
    const std::string s = Mangle(seed, rng, i);
    SCOPED_TRACE("round " + std::to_string(i));
    check(s);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

const TReplay& SmallBattle() {
  static const TReplay r = testing::RecordBattle(1, 4, 40);
  return r;
}

TEST(Robustness, StateFromJson) {
  const std::string seed = JsonDump(StateToJson(SmallBattle().Frames.back().St));
  int accepted = 0;
  FuzzText(seed, 2000, 101, [&](const std::string& s) {
    TSimState st;
    if (!StateFromJson(JsonParse(s), st)) return;
    ++accepted;
    (void)StateHash(st);
    TSimState back;
    ASSERT_TRUE(StateFromJson(StateToJson(st), back));
    ASSERT_EQ(back, st);
  });
  EXPECT_GT(accepted, 0);
}

TEST(Robustness, ReplayFromJsonAndVerify) {
  const std::string seed = JsonDump(SmallBattle().ToJson());
  int accepted = 0;
  FuzzText(seed, 1200, 202, [&](const std::string& s) {
    TReplay r;
    const bool ok = r.FromJson(JsonParse(s));
    // A replay read in part is still played and described without harm.
    std::string info;
    r.Verify(info);
    (void)r.Summary();
    (void)ReplayShareTitle(r);
    if (!ok) return;
    ++accepted;
    TReplay back;
    ASSERT_TRUE(back.FromJson(r.ToJson()));
    ASSERT_EQ(back, r);
  });
  EXPECT_GT(accepted, 0);
}

TEST(Robustness, UnpackReplayText) {
  const std::string text = JsonDump(SmallBattle().ToJson());
  const std::string packed = PackReplayText(text);
  FuzzText(packed, 1500, 303, [&](const std::string& s) {
    std::string out;
    if (UnpackReplayText(s, out)) {
      ASSERT_FALSE(out.empty());
      ASSERT_LE(out.size(), kMaxUnpackedReplay);
    } else {
      ASSERT_TRUE(out.empty());
    }
  });
  // Whatever UTF-8 text is packed comes back unchanged.
  FuzzText(text, 200, 304, [&](const std::string& s) {
    if (s.empty() || s.rfind(kUtf8Bom, 0) == 0 || !IsValidUtf8(s)) return;
    std::string out;
    ASSERT_TRUE(UnpackReplayText(PackReplayText(s), out));
    ASSERT_EQ(out, s);
  });
}

TEST(Robustness, ProfileLoad) {
  testing::TTempDir dir;
  SetDocumentsDir(dir.Path);
  TProfileManager m;
  m.AddPlayer("Ada Šťastná", 2, 1300, 0, true, 5, false);
  m.RecordGameResult(3, 1400, grWin);
  m.RecordNetResult("Bob", grLoss);
  m.AddPlayer("Bob", 1, 0, false, 0, true);
  m.GetActive()->OnlineToken = "tok";
  ASSERT_TRUE(m.Save());
  const std::string seed = testing::ReadAll(ProfileFilePath());

  FuzzText(seed, 400, 404, [&](const std::string& s) {
    testing::WriteAll(ProfileFilePath(), s);
    TProfileManager a;
    a.Load();
    std::string err;
    ASSERT_TRUE(a.Save(err)) << err;
    // What was kept reads back the same, cleanly.
    TProfileManager b;
    std::string note;
    ASSERT_TRUE(b.Load(note)) << note;
    ASSERT_EQ(b.Count(), a.Count());
    for (int i = 0; i < a.Count(); ++i) ASSERT_EQ(b.GetCopy(i), a.GetCopy(i));
    ASSERT_EQ(b.ActiveId(), a.ActiveId());
  });
  SetDocumentsDir("");
}

}  // namespace
}  // namespace kel
