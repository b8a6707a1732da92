/*
 * Loads picture resources once per name, PNG by its signature and SVG otherwise, rasterises them
 * per device-pixel size and 60° heading sector into one process-wide cache, and draws ships, tiles
 * and effects from it. GetBitmap is the hub: it returns a cached raster, or builds one by
 * recolouring the base picture's raster for a tint key or by rendering the decoded document, then
 * evicts the least recently used rasters when over budget. GetShipTinted only registers a tint
 * key; the recolouring happens lazily in GetBitmap. The drawing functions size rasters from the
 * painter's device scale, so unturned pictures blit without resampling.
 */
#include "app/board/assets.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "rules/resources.h"
#include "rules/rounding.h"

namespace kel {

namespace {

// Rasterised pictures are dropped, least recently used first, beyond this many bytes; a
// long zoom session at many sizes must not grow without end.
constexpr qint64 kRasterBudget = 96ll << 20;
// No picture is rasterised larger than this (device pixels).
constexpr int kMaxPixels = 2048;

// Only one picture source is set: Svg for vector art, or Png. Natural is the picture's own size.
struct TDoc {
  std::unique_ptr<QSvgRenderer> Svg;
  QImage Png;
  QSize Natural;
};

// Names the untinted resource and the sail colour. The tinted raster is derived from that base
// raster at the same size and sector.
struct TTint {
  QString Base;
  TColor Sail = 0;
};

// LastUse holds the cache clock at the last hit or insert; the smallest value is evicted first.
struct TRaster {
  QImage Img;
  quint64 LastUse = 0;
};

// Name, and pixel size * 8 + heading sector (0 for pictures drawn unturned).
using TRasterKey = std::pair<QString, int>;

// Documents are held by shared_ptr, and LoadDoc hands out raw pointers into them. Bytes is the sum
// of the cached rasters' sizes. Decodes and Recolours count work done.
struct TCache {
  QHash<QString, std::shared_ptr<TDoc>> Docs;
  QHash<QString, TTint> Tints;
  QHash<TRasterKey, TRaster> Rasters;
  qint64 Bytes = 0;
  quint64 Clock = 0;
  int Decodes = 0;
  int Recolours = 0;
};

// A function-local static, built on first use and shared by every caller in the process.
TCache& Cache() {
  static TCache cache;
  return cache;
}

// Returns nullptr for a missing, empty or undecodable resource. Failures are not cached, so every
// later call looks the resource up again.
const TDoc* LoadDoc(const QString& AName) {
  TCache& c = Cache();
  if (auto it = c.Docs.constFind(AName); it != c.Docs.constEnd()) return it->get();
  const std::optional<std::string_view> bytes = FindResource(AName.toStdString());
  if (!bytes || bytes->empty()) return nullptr;
  const QByteArray data =
      QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
  auto doc = std::make_shared<TDoc>();
  if (data.startsWith("\x89PNG")) {
    doc->Png = QImage::fromData(data, "PNG");
    if (doc->Png.isNull()) return nullptr;
    doc->Natural = doc->Png.size();
  } else {
    doc->Svg = std::make_unique<QSvgRenderer>(data);
    if (!doc->Svg->isValid()) return nullptr;
    doc->Natural = doc->Svg->defaultSize();
    // An SVG without a default size is treated as 256 × 256.
    if (doc->Natural.isEmpty()) doc->Natural = QSize(256, 256);
  }
  ++c.Decodes;
  c.Docs.insert(AName, doc);
  return doc.get();
}

// The picture in a square of APixels, turned to a heading sector: the vector art is
// drawn turned (sharper and cheaper than turning a raster at every paint). A turned
// square needs room for its corners: 1.366 times the side.
QImage Rasterise(const TDoc& ADoc, int APixels, int ASector) {
  bool mirror;
  int rot;
  TKelAssetManager::SectorTransform(ASector, mirror, rot);
  // 1.366 is cos 60° + sin 60°, the width a square needs once turned by 60°. Example: 100 px
  // becomes a 137 px canvas.
  const int side = rot == 0 ? APixels : static_cast<int>(std::ceil(APixels * 1.3660254));
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Drawing about the canvas centre makes the rotation and mirror pivot there.
  p.translate(side / 2.0, side / 2.0);
  if (rot != 0) p.rotate(rot);
  if (mirror) p.scale(-1, 1);
  const QRectF box(-APixels / 2.0, -APixels / 2.0, APixels, APixels);
  if (ADoc.Svg)
    ADoc.Svg->render(&p, box);
  else
    p.drawImage(box, ADoc.Png);
  return img;
}

// Does nothing until the budget is exceeded. It then drops the oldest rasters until at most half
// the budget (48 MiB) is left, so eviction runs rarely rather than on every insert.
void Evict(TCache& c) {
  if (c.Bytes <= kRasterBudget) return;
  std::vector<std::pair<quint64, TRasterKey>> order;
  order.reserve(static_cast<size_t>(c.Rasters.size()));
  for (auto it = c.Rasters.cbegin(); it != c.Rasters.cend(); ++it)
    order.emplace_back(it->LastUse, it.key());
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [use, key] : order) {
    if (c.Bytes <= kRasterBudget / 2) break;
    auto it = c.Rasters.find(key);
    c.Bytes -= it->Img.sizeInBytes();
    c.Rasters.erase(it);
  }
}

// Points times device scale, rounded and clamped to 1..2048. Example: 48 points at scale 2 gives
// 96 px.
int PixelsFor(double ASize, double ADpr) {
  return std::clamp(static_cast<int>(std::lround(ASize * ADpr)), 1, kMaxPixels);
}

// Draws the picture centred at ACenter, ASize points wide. Unturned pictures are put on
// whole device pixels, so they blit at their own size without resampling.
void DrawCentred(QPainter& ACanvas, QImage AImg, QPointF ACenter, double ADpr, bool ATransformed) {
  // With the device pixel ratio set, the image draws width / dpr points wide.
  AImg.setDevicePixelRatio(ADpr);
  const QTransform& t = ACanvas.deviceTransform();
  // For a painter that only translates and scales, the top-left corner is mapped to device space,
  // rounded to whole pixels, and mapped back.
  if (!ATransformed && t.type() <= QTransform::TxScale) {
    const double half = AImg.width() / ADpr / 2;
    QPointF d = t.map(QPointF(ACenter.x() - half, ACenter.y() - half));
    d = QPointF(std::round(d.x()), std::round(d.y()));
    ACanvas.drawImage(t.inverted().map(d), AImg);
  } else {
    // Drawn at its own size (it was rasterised for it): only the turn resamples it.
    const double half = AImg.width() / ADpr / 2;
    ACanvas.drawImage(QPointF(ACenter.x() - half, ACenter.y() - half), AImg);
  }
}

}  // namespace

// The length of the transform's x-axis vector, so a rotated painter still reports its scale. The
// result is clamped to 0.25..8.
double DeviceScale(const QPainter& ACanvas) {
  const QTransform& t = ACanvas.deviceTransform();
  const double s = std::sqrt(t.m11() * t.m11() + t.m12() * t.m12());
  return std::clamp(s, 0.25, 8.0);
}

// Sector 0 is the picture unturned.
QImage TKelAssetManager::GetBitmap(const QString& AResName, int APixels) {
  return GetBitmap(AResName, APixels, 0);
}

QImage TKelAssetManager::GetBitmap(const QString& AResName, int APixels, int ASector) {
  // Invalid input returns a null image. Sizes above 2048 share one key with 2048.
  if (AResName.isEmpty() || APixels < 1 || ASector < 0 || ASector > 5) return {};
  TCache& c = Cache();
  const int px = std::min(APixels, kMaxPixels);
  // Pixels × 8 + sector never collides because sectors are below 8. Example: 96 px at sector 2 is
  // 770.
  const TRasterKey key{AResName, px * 8 + ASector};
  if (auto it = c.Rasters.find(key); it != c.Rasters.end()) {
    it->LastUse = ++c.Clock;
    return it->Img;
  }
  QImage img;
  if (auto t = c.Tints.constFind(AResName); t != c.Tints.constEnd()) {
    const TTint tint = *t;
    // The base raster comes through the cache at the same size and sector, so a tint holds both
    // the base raster and its own.
    const QImage base = GetBitmap(tint.Base, px, ASector);
    if (base.isNull()) return {};
    img = RecolourSails(base, tint.Sail);
    ++c.Recolours;
  } else {
    const TDoc* doc = LoadDoc(AResName);
    if (!doc) return {};
    img = Rasterise(*doc, px, ASector);
  }
  // A failed raster or recolour is not cached.
  if (img.isNull()) return {};
  c.Bytes += img.sizeInBytes();
  c.Rasters.insert(key, TRaster{img, ++c.Clock});
  Evict(c);
  return img;
}

// Sized to the larger side of the document's natural size; for a tint key that means the base
// document.
QImage TKelAssetManager::GetBitmap(const QString& AResName) {
  if (AResName.isEmpty()) return {};
  QString base = AResName;
  if (auto t = Cache().Tints.constFind(AResName); t != Cache().Tints.constEnd()) base = t->Base;
  const TDoc* doc = LoadDoc(base);
  if (!doc) return {};
  return GetBitmap(AResName, std::max(doc->Natural.width(), doc->Natural.height()));
}

bool TKelAssetManager::HasResource(const QString& AResName) {
  if (AResName.isEmpty()) return false;
  // Tint keys count as present without loading anything. Any other name is decoded and cached just
  // to check it.
  if (Cache().Tints.contains(AResName)) return true;
  return LoadDoc(AResName) != nullptr;
}

QString TKelAssetManager::ShipPictureName(int APictureNumber) {
  static const QString kNames[10] = {
      QStringLiteral("SHIP_01_GUN_SLOOP"),      QStringLiteral("SHIP_02_PRIVATEER_CORVETTE"),
      QStringLiteral("SHIP_03_WAR_FRIGATE"),    QStringLiteral("SHIP_04_SHIP_OF_THE_LINE"),
      QStringLiteral("SHIP_05_HEAVY_GALLEON"),  QStringLiteral("SHIP_06_GRAND_CARRACK"),
      QStringLiteral("SHIP_07_ROYAL_FLAGSHIP"), QStringLiteral("SHIP_08_STEAM_IRONCLAD"),
      QStringLiteral("SHIP_09_SCOUT_CUTTER"),   QStringLiteral("SHIP_10_EXPLOSIVE_FIRESHIP")};
  // Numbers outside 1..10 fall back to picture 1.
  const int n = APictureNumber >= 1 && APictureNumber <= 10 ? APictureNumber : 1;
  return kNames[n - 1];
}

// Types 0..4 are mapped explicitly. From 5 on, type n uses picture n + 1, for example type 7 uses
// picture 8. Negative types and types above 9 end at picture 1 through ShipPictureName. The
// faction is ignored.
QString TKelAssetManager::GetShipResName(int AShipType, int /*AFaction*/) {
  int n;
  switch (AShipType) {
    case 0:
      n = 3;
      break;
    case 1:
      n = 1;
      break;
    case 2:
      n = 5;
      break;
    case 3:
      n = 2;
      break;
    case 4:
      n = 6;
      break;
    default:
      n = AShipType + 1;
      break;
  }
  return ShipPictureName(n);
}

QString TKelAssetManager::GetShipTinted(const QString& ARes, TColor ASail) {
  // Sail 0 means no tint, and the name comes back unchanged. Otherwise the key is the name, '#'
  // and the colour as 8 upper-case hex digits. If the base cannot load, no tint is registered and
  // the base name is returned.
  if (ASail == 0 || ARes.isEmpty()) return ARes;
  const QString key =
      ARes + QLatin1Char('#') + QStringLiteral("%1").arg(ASail, 8, 16, QLatin1Char('0')).toUpper();
  TCache& c = Cache();
  if (c.Tints.contains(key)) return key;
  if (!LoadDoc(ARes)) return ARes;
  c.Tints.insert(key, TTint{ARes, ASail});
  return key;
}

QString TKelAssetManager::GetTileResName(int ATerrainId) {
  static const QString kTiles[4] = {QStringLiteral("DEEP_WATER_1"), QStringLiteral("SHALLOWS_1"),
                                    QStringLiteral("DOCK_1"), QStringLiteral("ISLAND_ROCKY")};
  // Terrain outside 0..3 uses tile 0.
  return kTiles[ATerrainId >= 0 && ATerrainId <= 3 ? ATerrainId : 0];
}

// Normalises to [0, 360); the fmod of a tiny negative angle plus 360 can land exactly on 360, so
// that case is reset to 0. Half-even rounding picks the sector: 30° is 0.5, giving 0; 90° is 1.5,
// giving 2; 330° is 5.5, giving 6 % 6, which is 0.
int TKelAssetManager::HeadingSector(double AAngleDeg) {
  double a = std::fmod(AAngleDeg, 360.0);
  if (a < 0) a += 360.0;
  if (a >= 360.0) a = 0;
  return RoundHalfEven(a / 60.0) % 6;
}

// Six sectors from rotations of 0 or ±60° combined with a horizontal mirror; sector 3 is the
// mirror alone. Any other value, 0 included, leaves the picture as it is.
void TKelAssetManager::SectorTransform(int ASector, bool& AMirror, int& ARotation) {
  switch (ASector) {
    case 1:
      AMirror = false, ARotation = 60;
      break;
    case 5:
      AMirror = false, ARotation = -60;
      break;
    case 3:
      AMirror = true, ARotation = 0;
      break;
    case 2:
      AMirror = true, ARotation = -60;
      break;
    case 4:
      AMirror = true, ARotation = 60;
      break;
    default:
      AMirror = false, ARotation = 0;
      break;
  }
}

// Only near-opaque (alpha above 249), light (every channel above 150) and near-grey (spread under
// 50) pixels are treated as sail cloth; alpha is kept. Brightness h preserves the shading.
// Example: cloth (230,230,230) with sail (200,40,40) gives h ≈ 0.902 and k ≈ 1.081, so the result
// is (216,43,43). A dark sail with the same cloth gives (52,52,55).
std::uint32_t TKelAssetManager::RecolourSailPixel(std::uint32_t APixel, TColor ASail) {
  const std::uint32_t a = APixel >> 24;
  const int r = static_cast<int>((APixel >> 16) & 0xFF);
  const int g = static_cast<int>((APixel >> 8) & 0xFF);
  const int b = static_cast<int>(APixel & 0xFF);
  if (a <= 249) return APixel;
  const int mn = std::min({r, g, b});
  const int mx = std::max({r, g, b});
  if (mn <= 150 || mx - mn >= 50) return APixel;
  const double h = (r + g + b) / 765.0;
  const int sr = static_cast<int>((ASail >> 16) & 0xFF);
  const int sg = static_cast<int>((ASail >> 8) & 0xFF);
  const int sb = static_cast<int>(ASail & 0xFF);
  int nr, ng, nb;
  if (sr + sg + sb < 120) {
    // A dark sail colour: a dark slate that keeps the cloth's shading.
    nr = ng = RoundHalfEven(42.0 * h + 14.0);
    nb = nr + 3;
  } else {
    const double k = 0.7 * h + 0.45;
    nr = std::min(255, RoundHalfEven(sr * k));
    ng = std::min(255, RoundHalfEven(sg * k));
    nb = std::min(255, RoundHalfEven(sb * k));
  }
  return (a << 24) | (static_cast<std::uint32_t>(nr) << 16) |
         (static_cast<std::uint32_t>(ng) << 8) | static_cast<std::uint32_t>(nb);
}

QImage TKelAssetManager::RecolourSails(const QImage& AImage, TColor ASail) {
  // Converted to straight alpha so the per-pixel test sees true channel values, then back to
  // premultiplied for drawing.
  QImage img = AImage.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) line[x] = RecolourSailPixel(line[x], ASail);
  }
  return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace {

// Draws the raster centred, with the canvas opacity scaled by AAlpha for the call only.
void DrawFaded(QPainter& ACanvas, const QImage& AImg, QPointF ACenter, double ADpr, double AAlpha) {
  // At full alpha the painter's opacity is left untouched.
  if (AAlpha >= 1.0) {
    DrawCentred(ACanvas, AImg, ACenter, ADpr, false);
    return;
  }
  const double old = ACanvas.opacity();
  ACanvas.setOpacity(old * std::max(0.0, AAlpha));
  DrawCentred(ACanvas, AImg, ACenter, ADpr, false);
  ACanvas.setOpacity(old);
}

}  // namespace

// The raster is chosen by heading sector, so a ship is drawn at the nearest multiple of 60°.
void TKelAssetManager::DrawShipFmx(QPainter& ACanvas, const QString& AShipRes, QPointF ACenter,
                                   double ASize, double AFacingAngleDeg, double AAlpha) {
  const double dpr = DeviceScale(ACanvas);
  // Served already turned to its heading, so it is copied, not resampled.
  const QImage img = GetBitmap(AShipRes, PixelsFor(ASize, dpr), HeadingSector(AFacingAngleDeg));
  if (img.isNull() || img.width() == 0) return;
  DrawFaded(ACanvas, img, ACenter, dpr, AAlpha);
}

void TKelAssetManager::DrawTileFmx(QPainter& ACanvas, const QString& ATileRes, QPointF ACenter,
                                   double ARadius, double AAlpha) {
  const double dpr = DeviceScale(ACanvas);
  const QImage img = GetBitmap(ATileRes, PixelsFor(2 * ARadius, dpr));
  if (img.isNull() || img.width() == 0) return;
  DrawFaded(ACanvas, img, ACenter, dpr, AAlpha);
}

void TKelAssetManager::DrawFxFmx(QPainter& ACanvas, const QString& ARes, QPointF ACenter,
                                 double ASize, double AAngleDeg, double AAlpha) {
  // Effects that are nearly invisible, or 1 point or smaller, are skipped. The angle is arbitrary
  // here, so the drawing takes the resampling path.
  if (AAlpha <= 0.01 || ASize <= 1) return;
  const double dpr = DeviceScale(ACanvas);
  const QImage img = GetBitmap(ARes, PixelsFor(ASize, dpr));
  if (img.isNull() || img.width() == 0) return;
  ACanvas.save();
  ACanvas.setRenderHint(QPainter::SmoothPixmapTransform);
  ACanvas.setOpacity(ACanvas.opacity() * std::min(1.0, AAlpha));
  ACanvas.translate(ACenter);
  ACanvas.rotate(AAngleDeg);
  DrawCentred(ACanvas, img, QPointF(0, 0), dpr, true);
  ACanvas.restore();
}

// Counters are reset so DecodeCount and RecolourCount count from this call; the clock keeps
// running.
void TKelAssetManager::ClearCache() {
  TCache& c = Cache();
  c.Docs.clear();
  c.Tints.clear();
  c.Rasters.clear();
  c.Bytes = 0;
  c.Decodes = 0;
  c.Recolours = 0;
}

int TKelAssetManager::DocumentCount() {
  return static_cast<int>(Cache().Docs.size());
}

int TKelAssetManager::RasterCount() {
  return static_cast<int>(Cache().Rasters.size());
}

bool TKelAssetManager::HasTintKey(const QString& AKey) {
  return Cache().Tints.contains(AKey);
}

int TKelAssetManager::DecodeCount() {
  return Cache().Decodes;
}

int TKelAssetManager::RecolourCount() {
  return Cache().Recolours;
}

QString ResourceOr(const QString& AName, const QString& AFallback) {
  // Checks only that the resource exists, without decoding it.
  if (!AName.isEmpty() && FindResource(AName.toStdString())) return AName;
  return AFallback;
}

QString AvatarResName(int AIndex) {
  // Indexes 0..7 map to FACE_SAILOR_01..08 and 8..15 to FACE_PIRATE_01..08; any other index is
  // treated as 0. A missing picture falls back to FACE_SAILOR_01.
  const int i = AIndex >= 0 && AIndex <= 15 ? AIndex : 0;
  const QString name = i < 8 ? QStringLiteral("FACE_SAILOR_%1").arg(i + 1, 2, 10, QLatin1Char('0'))
                             : QStringLiteral("FACE_PIRATE_%1").arg(i - 7, 2, 10, QLatin1Char('0'));
  return ResourceOr(name, QStringLiteral("FACE_SAILOR_01"));
}

}  // namespace kel
