/*
 * Tests the ship colour look: dimming a colour, the built-in and four-player presets, which
 * colours a side gets through its slot, palette names, the JSON form and partial loading, and
 * saving and loading the look file. The look in use is shared global state reached through
 * CurrentShipLook(), which SideLook(side), SaveLook and LoadLook read or write. The ShipLookFile
 * fixture points the look file into a temporary folder and resets the current look before and
 * after each of its tests, so they leave no state behind.
 */
#include <gtest/gtest.h>

#include "records/json_writer.h"
#include "records/ship_look.h"
#include "rules/file_io.h"
#include "temp_dir.h"

namespace kel {
namespace {

using testing::ReadAll;
using testing::TTempDir;
using testing::WriteAll;

// The cases show that alpha always becomes EE and each channel is multiplied by 0.35 and rounded;
// for example, 0x34 = 52 gives 18.2, which is 0x12.
TEST(ShipLook, DimColor) {
  struct {
    TColor In, Out;
  } cases[] = {
      {0xFF34E8A8, 0xEE12513B},
      {0xFFFF3B3B, 0xEE591515},
      {0xFFFFFFFF, 0xEE595959},
      {0x00000000, 0xEE000000},
      // 10, 30 and 70 give 3.5, 10.5 and 24.5: ties go to the even neighbour.
      {0x120A1E46, 0xEE040A18},
  };
  // Streaming std::hex makes a failure print the input colour in hex.
  for (const auto& c : cases) EXPECT_EQ(DimColor(c.In), c.Out) << std::hex << c.In;
}

TEST(ShipLook, BuiltInLookAndFourPlayerPreset) {
  const TShipLook k = BuiltInShipLook();
  // In each preset, fill is DimColor of the sail, or of the ring when the sail is 0, as sides 0
  // and 1 show.
  EXPECT_EQ(k.Sides[0], (TShipColors{0, 0xFF34E8A8, 0xEE12513B, 0xFF34E8A8}));
  EXPECT_EQ(k.Sides[1], (TShipColors{0, 0xFFFF3B3B, 0xEE591515, 0xFFFF3B3B}));
  EXPECT_EQ(k.Sides[2], (TShipColors{0xFF286EE6, 0xFF38BDF8, DimColor(0xFF286EE6), 0xFF38BDF8}));
  EXPECT_EQ(k.Sides[3], (TShipColors{0xFFF5821E, 0xFFFFD166, DimColor(0xFFF5821E), 0xFFFFD166}));
  EXPECT_EQ(k.CanMove, 0xFFFFFFFFu);
  EXPECT_EQ(k.Shade, 56);
  EXPECT_EQ(k.RoyalSlot, 1);
  EXPECT_EQ(k.PirateSlot, 2);
  // Outside the fixture, the shared current look is expected to start as the built-in one.
  EXPECT_EQ(CurrentShipLook(), k);

  const TShipLook f = FourPlayerShipLook();
  const TColor c[4] = {0xFFFFFFFF, 0xFFF472B6, 0xFFF5C828, 0xFF34E8A8};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(f.Sides[i], (TShipColors{c[i], c[i], DimColor(c[i]), c[i]})) << i;
  EXPECT_EQ(f.CanMove, 0xFF38BDF8u);
  EXPECT_EQ(f.Shade, 56);
}

// Side 1 takes its colours through RoyalSlot and side 2 through PirateSlot; any other side gets
// one fixed neutral set.
TEST(ShipLook, SideLookThroughSlots) {
  TShipLook k = BuiltInShipLook();
  EXPECT_EQ(SideLook(k, 1).Ring, 0xFF34E8A8u);
  EXPECT_EQ(SideLook(k, 2).Ring, 0xFFFF3B3Bu);
  k.RoyalSlot = 9;  // outside 1..4 counts as slot 1
  EXPECT_EQ(SideLook(k, 1), k.Sides[0]);
  k.PirateSlot = 4;
  EXPECT_EQ(SideLook(k, 2), k.Sides[3]);
  k.PirateSlot = 0;
  EXPECT_EQ(SideLook(k, 2), k.Sides[0]);
  const TShipColors neutral{0, 0xFF94A3B8, 0xEE1E293B, 0xFF94A3B8};
  for (int side : {0, 3, -1, 255}) EXPECT_EQ(SideLook(k, side), neutral) << side;
}

// A colour with no palette match gives index -1 and "vlastní" followed by its eight hex digits. A
// dimmed colour is matched against the dimmed palette entries, so EE595959 (DimColor of white)
// gives index 1.
TEST(ShipLook, PaletteNames) {
  struct {
    TColor C;
    bool Dimmed;
    int Index;
    const char* Name;
  } cases[] = {
      {0xFF38BDF8, false, 10, "světle modrá"},
      {0xEE12513B, true, 12, "mátová"},
      {0xFF123456, false, -1, "vlastní FF123456"},
      {0x00000000, false, 0, "původní"},
      {0x00000000, true, -1, "vlastní 00000000"},  // index 0 is not matched dimmed
      {0xEE000000, true, -1, "vlastní EE000000"},
      {0xEE595959, true, 1, "bílá"},
      {0xFF1C1C20, false, 15, "černá"},
      {0xFF34E8A8, true, -1, "vlastní FF34E8A8"},
      {0x0000000A, false, -1, "vlastní 0000000A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PaletteIndex(c.C, c.Dimmed), c.Index) << std::hex << c.C;
    EXPECT_EQ(ColorName(c.C, c.Dimmed), c.Name) << std::hex << c.C;
  }
  EXPECT_EQ(ShipPalette().size(), 16u);
}

// The key order and the uppercase eight-digit hex strings fix the exact text that is written.
TEST(ShipLook, JsonRoundTripAndFormat) {
  const TShipLook f = FourPlayerShipLook();
  const std::string text = LookToJson(f);
  const Json j = JsonParse(text);
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"royal", "pirate", "canmove", "shade", "sides"}));
  EXPECT_EQ(j["canmove"], "FF38BDF8");
  // EE552840 is DimColor(FFF472B6): 0xF4 = 244 times 0.35 gives 85.4, which is 0x55.
  EXPECT_EQ(JsonDump(j["sides"][1]), R"({"sail":"FFF472B6","ring":"FFF472B6","fill":")" +
                                         std::string("EE552840") + R"(","done":"FFF472B6"})");
  TShipLook k = BuiltInShipLook();
  // Starting from the built-in look shows that loading overwrites every field that differs.
  EXPECT_TRUE(LookFromJson(text, k));
  EXPECT_EQ(k, f);
}

// Bad values keep the old ones; text that is no JSON object changes nothing at all.
TEST(ShipLook, FromJsonKeepsTheOldLookOnBadInput) {
  // A value that is out of range or of the wrong type is skipped, yet the call still returns true:
  // royal 7, shade 300, nine hex digits, a non-object side and a fifth side are all ignored. Only
  // text that is not a JSON object returns false.
  const TShipLook old = BuiltInShipLook();
  struct {
    const char* Text;
    bool Ok;
    void (*Check)(const TShipLook& k, const TShipLook& old);
  } cases[] = {
      {R"({"royal":7})", true, [](const TShipLook& k, const TShipLook& o) { EXPECT_EQ(k, o); }},
      {R"({"royal":3,"pirate":0})", true,
       [](const TShipLook& k, const TShipLook& o) {
         EXPECT_EQ(k.RoyalSlot, 3);
         EXPECT_EQ(k.PirateSlot, o.PirateSlot);
       }},
      {R"({"shade":300,"canmove":"XYZ"})", true,
       [](const TShipLook& k, const TShipLook& o) { EXPECT_EQ(k, o); }},
      {R"({"shade":0,"canmove":"ff00ff00"})", true,
       [](const TShipLook& k, const TShipLook&) {
         EXPECT_EQ(k.Shade, 0);
         EXPECT_EQ(k.CanMove, 0xFF00FF00u);
       }},
      {R"({"canmove":"123456789"})", true,
       [](const TShipLook& k, const TShipLook& o) { EXPECT_EQ(k.CanMove, o.CanMove); }},
      {R"({"sides":[7,{"ring":"FF000001","fill":12}]})", true,
       [](const TShipLook& k, const TShipLook& o) {
         EXPECT_EQ(k.Sides[0], o.Sides[0]);
         EXPECT_EQ(k.Sides[1].Ring, 0xFF000001u);
         EXPECT_EQ(k.Sides[1].Fill, o.Sides[1].Fill);
       }},
      {R"({"sides":[{},{},{},{},{"ring":"1"}]})", true,
       [](const TShipLook& k, const TShipLook& o) { EXPECT_EQ(k, o); }},
      {"[1,2]", false, [](const TShipLook& k, const TShipLook& o) { EXPECT_EQ(k, o); }},
      {"{\"royal\":2", false, [](const TShipLook& k, const TShipLook& o) { EXPECT_EQ(k, o); }},
      {"", false, [](const TShipLook& k, const TShipLook& o) { EXPECT_EQ(k, o); }},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh copy, so one case's changes cannot leak into the next.
    TShipLook k = old;
    EXPECT_EQ(LookFromJson(c.Text, k), c.Ok) << c.Text;
    c.Check(k, old);
  }
}

class ShipLookFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The path is set before anything is saved or loaded, so the test never touches the real look
    // file.
    SetShipLookPath(Dir.File("lode_barvy.json"));
    CurrentShipLook() = BuiltInShipLook();
  }
  void TearDown() override {
    // Clearing the path keeps later tests from using a folder that TTempDir removes.
    SetShipLookPath("");
    CurrentShipLook() = BuiltInShipLook();
  }
  TTempDir Dir;
};

TEST_F(ShipLookFile, SaveAndLoad) {
  const std::string path = Dir.File("lode_barvy.json");
  std::string msg;
  // With no file yet, LoadLook fails and reports the path followed by " — soubor není".
  EXPECT_FALSE(LoadLook(msg));
  EXPECT_EQ(msg, path + " — soubor není");

  CurrentShipLook() = FourPlayerShipLook();
  ASSERT_TRUE(SaveLook(msg)) << msg;
  EXPECT_EQ(msg, path);
  // The saved file starts with a UTF-8 byte order mark.
  EXPECT_EQ(ReadAll(path).substr(0, 3), kUtf8Bom);
  CurrentShipLook() = BuiltInShipLook();
  ASSERT_TRUE(LoadLook(msg)) << msg;
  EXPECT_EQ(msg, path);
  EXPECT_EQ(CurrentShipLook(), FourPlayerShipLook());
  // SideLook with only a side reads the global look that LoadLook just replaced.
  EXPECT_EQ(SideLook(1).Ring, 0xFFFFFFFFu);

  // Unparseable content makes the load fail and leaves the current look as it was.
  WriteAll(path, "nonsense");
  EXPECT_FALSE(LoadLook(msg));
  EXPECT_EQ(msg, path + " — vadný obsah");
  EXPECT_EQ(CurrentShipLook(), FourPlayerShipLook());
}

TEST_F(ShipLookFile, SaveOntoAFolderReportsTheReason) {
  // A folder standing at the file's path makes the write fail. The message must be the path, " —
  // ", and a non-empty reason, and the folder must survive.
  std::filesystem::create_directories(Dir.File("lode_barvy.json/x"));
  std::string msg;
  EXPECT_FALSE(SaveLook(msg));
  EXPECT_EQ(msg.rfind(Dir.File("lode_barvy.json") + " — ", 0), 0u) << msg;
  EXPECT_GT(msg.size(), Dir.File("lode_barvy.json").size() + 5);
  EXPECT_FALSE(LoadLook(msg));
  EXPECT_TRUE(std::filesystem::is_directory(Dir.File("lode_barvy.json/x")));
}

}  // namespace
}  // namespace kel
