// Pictures by name: the name tables, the six headings, the sail recolouring and the cache.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdint>

#include "app/board/assets.h"

namespace kel {
namespace {

// Each angle is reduced modulo 360 and rounded to the nearest multiple of 60, with halves going to
// the even sector: 90/60 = 1.5 gives 2, 330/60 = 5.5 gives 6, which wraps to 0, and -420/60 = -7
// wraps to 5.
TEST(Assets, HeadingSectors) {
  const struct {
    double Angle;
    int Sector;
  } cases[] = {
      {0, 0},   {29.9, 0}, {30, 0},  // ties go to the even sector
      {31, 1},  {60, 1},   {90, 2},    {150, 2}, {170, 3}, {210, 4},  {270, 4},
      {300, 5}, {330, 0},  {359.9, 0}, {-60, 5}, {780, 1}, {-420, 5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TKelAssetManager::HeadingSector(c.Angle), c.Sector) << c.Angle;
}

TEST(Assets, SectorsTurnAtMostSixtyDegreesAndMirrorTheWestwardOnes) {
  const struct {
    int Sector;
    bool Mirror;
    int Rotation;
  } cases[] = {{0, false, 0}, {1, false, 60}, {2, true, -60},
               {3, true, 0},  {4, true, 60},  {5, false, -60}};
  for (const auto& c : cases) {
    // Mirror starts as the opposite of the expected value and the rotation as 999, so a
    // SectorTransform that left either output unwritten would fail.
    bool mirror = !c.Mirror;
    int rot = 999;
    TKelAssetManager::SectorTransform(c.Sector, mirror, rot);
    EXPECT_EQ(mirror, c.Mirror) << c.Sector;
    EXPECT_EQ(rot, c.Rotation) << c.Sector;
  }
}

// The alpha, red, green and blue bytes are packed as 0xAARRGGBB. Example: white cloth under the
// sail 0xFF06D6A0 is scaled by 1.15, so 6 gives 7, 214 gives 246 and 160 gives 184, which is
// 0xFF07F6B8. Pixels that fail the spread, minimum or alpha bounds come back unchanged.
TEST(Assets, SailRecolouringOnSamplePixels) {
  const struct {
    std::uint32_t Pixel;
    TColor Sail;
    std::uint32_t Want;
    const char* Why;
  } cases[] = {
      {0xFFFFFFFF, 0xFF000000, 0xFF38383B, "black sail: dark slate 56, 56, 59"},
      {0xFFFFFFFF, 0xFF06D6A0, 0xFF07F6B8, "white cloth, k = 1.15"},
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, "channels cap at 255"},
      {0xFFC8C8C8, 0xFFFF3B3B, 0xFFFF3B3B, "grey cloth, k just under 1"},
      {0xFFE4DED2, 0xFF282828, 0xFF2A2A2A, "channel sum 120 is not dark"},
      {0xFFE4DED2, 0xFF280028, 0xFF323235, "channel sum 80 is dark"},
      {0xFFC9F9C8, 0xFF34E8A8, 0xFF36F2B0, "spread 49 is cloth"},
      {0xFFC9FAC8, 0xFF34E8A8, 0xFFC9FAC8, "spread 50 is not"},
      {0xFF97B0B0, 0xFF34E8A8, 0xFF2FD399, "min 151 is cloth"},
      {0xFF96B0B0, 0xFF34E8A8, 0xFF96B0B0, "min 150 is not"},
      {0xFAFFFFFF, 0xFF34E8A8, 0xFA3CFFC1, "alpha 250 is opaque enough, and kept"},
      {0xF9FFFFFF, 0xFF34E8A8, 0xF9FFFFFF, "alpha 249 is an edge: kept"},
      {0xFF7A4A2A, 0xFF34E8A8, 0xFF7A4A2A, "wood is kept"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TKelAssetManager::RecolourSailPixel(c.Pixel, c.Sail), c.Want)
        << std::hex << c.Pixel << " " << c.Sail << ": " << c.Why;
}

TEST(Assets, NamesOfShipsTilesAndPortraits) {
  const struct {
    int Type;
    const char* Name;
  } ships[] = {{0, "SHIP_03_WAR_FRIGATE"},        {1, "SHIP_01_GUN_SLOOP"},
               {2, "SHIP_05_HEAVY_GALLEON"},      {3, "SHIP_02_PRIVATEER_CORVETTE"},
               {4, "SHIP_06_GRAND_CARRACK"},      {6, "SHIP_07_ROYAL_FLAGSHIP"},
               {9, "SHIP_10_EXPLOSIVE_FIRESHIP"}, {10, "SHIP_01_GUN_SLOOP"},
               {57, "SHIP_01_GUN_SLOOP"},         {-5, "SHIP_01_GUN_SLOOP"}};
  // The name depends only on the type, for each of the three factions. Types 10, 57 and -5 all
  // fall back to the sloop.
  for (const auto& s : ships)
    for (int faction : {0, 1, 2})
      EXPECT_EQ(TKelAssetManager::GetShipResName(s.Type, faction), QString(s.Name)) << s.Type;

  const char* tiles[] = {"DEEP_WATER_1", "SHALLOWS_1", "DOCK_1", "ISLAND_ROCKY"};
  for (int t = 0; t < 4; ++t) EXPECT_EQ(TKelAssetManager::GetTileResName(t), QString(tiles[t]));
  // Tile indices past 3 or below 0 fall back to the deep-water tile.
  EXPECT_EQ(TKelAssetManager::GetTileResName(7), QString("DEEP_WATER_1"));
  EXPECT_EQ(TKelAssetManager::GetTileResName(-1), QString("DEEP_WATER_1"));

  const struct {
    int Index;
    const char* Name;
  } faces[] = {{0, "FACE_SAILOR_01"},  {7, "FACE_SAILOR_08"},  {8, "FACE_PIRATE_01"},
               {15, "FACE_PIRATE_08"}, {16, "FACE_SAILOR_01"}, {-1, "FACE_SAILOR_01"}};
  // Indices 0..7 are sailors and 8..15 are pirates. Both 16 and -1 fall back to the first sailor
  // rather than wrapping.
  for (const auto& f : faces) EXPECT_EQ(AvatarResName(f.Index), QString(f.Name)) << f.Index;

  // ResourceOr returns the name when such a picture exists and the fallback when the name is
  // unknown or empty.
  EXPECT_EQ(ResourceOr("INFO", "X"), QString("INFO"));
  EXPECT_EQ(ResourceOr("NO_SUCH_PICTURE", "X"), QString("X"));
  EXPECT_EQ(ResourceOr("", "X"), QString("X"));
}

TEST(Assets, EveryNamedBoardPictureLoads) {
  // Every ship picture number from 1 to 10 and every tile and effect name must resolve to a loaded
  // resource.
  for (int n = 1; n <= 10; ++n)
    EXPECT_TRUE(TKelAssetManager::HasResource(TKelAssetManager::ShipPictureName(n))) << n;
  for (int t = 0; t < 4; ++t)
    EXPECT_TRUE(TKelAssetManager::HasResource(TKelAssetManager::GetTileResName(t))) << t;
  for (const char* fx : {"FX_MUZZLE", "FX_SMOKE", "FX_EXPLOSION", "FX_HIT"})
    EXPECT_TRUE(TKelAssetManager::HasResource(fx)) << fx;
  // The size argument gives a square image of that many pixels on each side.
  const QImage img = TKelAssetManager::GetBitmap("SHIP_03_WAR_FRIGATE", 80);
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.size(), QSize(80, 80));
}

// Pixels of the picture close to a colour (each channel within ATol).
int CountNear(const QImage& AImg, TColor AColor, int ATol) {
  // Converting to ARGB32 makes pixel() return unpremultiplied channels, so the tolerance applies
  // to the visible colour. Only pixels with alpha above 250 count, which leaves out soft edges.
  const QImage img = AImg.convertToFormat(QImage::Format_ARGB32);
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      if (qAlpha(p) > 250 && std::abs(qRed(p) - static_cast<int>((AColor >> 16) & 0xFF)) <= ATol &&
          std::abs(qGreen(p) - static_cast<int>((AColor >> 8) & 0xFF)) <= ATol &&
          std::abs(qBlue(p) - static_cast<int>(AColor & 0xFF)) <= ATol)
        ++n;
    }
  return n;
}

TEST(Assets, TintedShipsAreRecolouredOncePerColourAndSize) {
  // Clearing the cache first makes the decode and recolour counters start from this test alone.
  TKelAssetManager::ClearCache();
  const QString base = "SHIP_03_WAR_FRIGATE";
  // The tint key is the base name, a '#', and the colour as eight upper-case hex digits. A second
  // request for the same colour returns that key without decoding the picture again.
  const QString key = TKelAssetManager::GetShipTinted(base, 0xFF34E8A8);
  EXPECT_EQ(key, QString("SHIP_03_WAR_FRIGATE#FF34E8A8"));
  EXPECT_EQ(TKelAssetManager::GetShipTinted(base, 0xFF34E8A8), key);
  EXPECT_EQ(TKelAssetManager::DecodeCount(), 1);

  // Two requests for the same key and size recolour the picture only once. Both reuse the single
  // decode made for the key.
  const QImage a = TKelAssetManager::GetBitmap(key, 96);
  const QImage b = TKelAssetManager::GetBitmap(key, 96);
  EXPECT_EQ(TKelAssetManager::RecolourCount(), 1);
  EXPECT_EQ(TKelAssetManager::DecodeCount(), 1);
  EXPECT_EQ(a, b);

  // The cloth carries the colour; the plain picture has none of it.
  const QImage plain = TKelAssetManager::GetBitmap(base, 96);
  EXPECT_GT(CountNear(a, 0xFF3AF5B5, 24), 150);
  EXPECT_EQ(CountNear(plain, 0xFF3AF5B5, 24), 0);

  // Colour 0, an empty name or a missing picture: the name itself, nothing cached.
  EXPECT_EQ(TKelAssetManager::GetShipTinted(base, 0), base);
  EXPECT_FALSE(TKelAssetManager::HasTintKey(base + "#00000000"));
  EXPECT_EQ(TKelAssetManager::GetShipTinted("", 0xFF34E8A8), QString());
  // The document count taken before a request for a missing ship must be unchanged after it, so a
  // failed lookup adds no document.
  const int docs = TKelAssetManager::DocumentCount();
  EXPECT_EQ(TKelAssetManager::GetShipTinted("NO_SUCH_SHIP", 0xFF34E8A8), QString("NO_SUCH_SHIP"));
  EXPECT_FALSE(TKelAssetManager::HasTintKey("NO_SUCH_SHIP#FF34E8A8"));
  EXPECT_TRUE(TKelAssetManager::GetBitmap("NO_SUCH_SHIP", 64).isNull());
  EXPECT_EQ(TKelAssetManager::DocumentCount(), docs);
  EXPECT_TRUE(TKelAssetManager::GetBitmap("", 64).isNull());
  // A size of zero gives a null image even for a picture that exists.
  EXPECT_TRUE(TKelAssetManager::GetBitmap(base, 0).isNull());
}

QImage Canvas() {
  // The canvas starts fully transparent, so Blank can treat any nonzero alpha as drawn.
  QImage img(240, 240, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

bool Blank(const QImage& AImg) {
  for (int y = 0; y < AImg.height(); ++y)
    for (int x = 0; x < AImg.width(); ++x)
      if (qAlpha(AImg.pixel(x, y)) != 0) return false;
  return true;
}

TEST(Assets, EffectsBelowTheThresholdsDrawNothing) {
  const struct {
    double Size, Alpha;
    bool Drawn;
  } cases[] = {{100, 0.005, false}, {1, 1.0, false}, {100, 0.02, true}, {100, 1.5, true}};
  for (const auto& c : cases) {
    QImage img = Canvas();
    {
      // The painter lives in its own block, so painting has ended before the image is read.
      QPainter p(&img);
      TKelAssetManager::DrawFxFmx(p, "FX_EXPLOSION", QPointF(120, 120), c.Size, 30, c.Alpha);
    }
    EXPECT_EQ(!Blank(img), c.Drawn) << c.Size << " " << c.Alpha;
  }
  // An opacity above 1 is drawn as 1.
  QImage one = Canvas(), more = Canvas();
  {
    QPainter p(&one), q(&more);
    TKelAssetManager::DrawFxFmx(p, "FX_EXPLOSION", QPointF(120, 120), 100, 0, 1.0);
    // Opacities of 1 and 7 must give identical images, because anything above 1 is drawn as 1.
    TKelAssetManager::DrawFxFmx(q, "FX_EXPLOSION", QPointF(120, 120), 100, 0, 7.0);
  }
  EXPECT_EQ(one, more);
}

TEST(Assets, AMissingPictureDrawsNothing) {
  QImage img = Canvas();
  {
    QPainter p(&img);
    // None of the three draw calls may paint anything when its name has no picture.
    TKelAssetManager::DrawShipFmx(p, "NO_SUCH_SHIP", QPointF(120, 120), 200, 0, 1);
    TKelAssetManager::DrawTileFmx(p, "NO_SUCH_TILE", QPointF(120, 120), 100, 1);
    TKelAssetManager::DrawFxFmx(p, "NO_SUCH_FX", QPointF(120, 120), 100, 0, 1);
  }
  EXPECT_TRUE(Blank(img));
}

TEST(Assets, AShipSailingWestIsMirroredNotUpsideDown) {
  auto draw = [](double AAngle) {
    QImage img = Canvas();
    QPainter p(&img);
    TKelAssetManager::DrawShipFmx(p, "SHIP_03_WAR_FRIGATE", QPointF(120, 120), 200, AAngle, 1);
    return img;
  };
  const QImage east = draw(0);
  ASSERT_FALSE(Blank(east));
  // The angles 170 and 205 round to sector 3, as does 180. Sector 3 is mirrored with no rotation,
  // so each must match the east picture flipped left to right.
  for (double west : {180.0, 170.0, 205.0}) {
    const QImage w = draw(west);
    const QImage mirrored = east.mirrored(true, false);
    int differ = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 240; ++x) {
        const QRgb a = w.pixel(x, y), b = mirrored.pixel(x, y);
        // Only alpha and red are compared, with a tolerance of 40. Fewer than 240 of the 57,600
        // pixels may differ.
        if (std::abs(qAlpha(a) - qAlpha(b)) > 40 || std::abs(qRed(a) - qRed(b)) > 40) ++differ;
      }
    EXPECT_LT(differ, 240) << west;  // a few edge pixels may differ by resampling
  }
  // Turned, not mirrored: the SE heading differs from the mirror image.
  const QImage se = draw(60);
  EXPECT_NE(se, east);
}

}  // namespace
}  // namespace kel
