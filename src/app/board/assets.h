// Pictures by name: the process-wide cache of the embedded art, the ship and terrain
// names, the recolouring of sails into a side's colour and the three drawing operations of
// the board (ship, tile, effect).
//
// Our art is vector (SVG). A picture is rasterised at the size it is drawn, in device
// pixels, and cached per name and pixel size; the recoloured copy of a ship is cached per
// key, colour and size. Names, keys ("NAME#AARRGGBB") and the rule that a picture that
// cannot be loaded is never cached stay as the board expects them.
#pragma once

#include <QImage>
#include <QPointF>
#include <QString>
#include <cstdint>

#include "records/ship_look.h"

class QPainter;

namespace kel {

class TKelAssetManager {
 public:
  // The picture rasterised to a square of APixels device pixels (cached); null for an
  // empty name, a picture that cannot be found or decoded, or APixels < 1.
  static QImage GetBitmap(const QString& AResName, int APixels);
  // The same turned to a heading sector (0..5, see SectorTransform); turned pictures are
  // larger (1.366 times) to hold the turned square's corners.
  static QImage GetBitmap(const QString& AResName, int APixels, int ASector);
  // The picture at its own size (an SVG's document size); null as above.
  static QImage GetBitmap(const QString& AResName);
  // A picture of that name can be loaded (its document is then cached).
  static bool HasResource(const QString& AResName);

  // Ship picture by type (1..10 by the type table); the faction does not change it.
  static QString GetShipResName(int AShipType, int AFaction);
  static QString ShipPictureName(int APictureNumber);
  // The name under which ARes with its sails recoloured to ASail is served; ARes itself
  // when ASail is 0, ARes is empty or the picture is missing.
  static QString GetShipTinted(const QString& ARes, TColor ASail);
  static QString GetTileResName(int ATerrainId);

  // A ship in a square of side ASize at ACenter, snapped to the six headings.
  static void DrawShipFmx(QPainter& ACanvas, const QString& AShipRes, QPointF ACenter, double ASize,
                          double AFacingAngleDeg, double AAlpha);
  // The whole tile stretched into the square of half-side ARadius, unrotated.
  static void DrawTileFmx(QPainter& ACanvas, const QString& ATileRes, QPointF ACenter,
                          double ARadius, double AAlpha);
  // An effect picture turned by AAngleDeg, in a square of side ASize.
  static void DrawFxFmx(QPainter& ACanvas, const QString& ARes, QPointF ACenter, double ASize,
                        double AAngleDeg, double AAlpha);

  // Heading sector 0..5 of a drawing angle (clockwise from east, ties to even).
  static int HeadingSector(double AAngleDeg);
  // How a sector is drawn: mirrored left to right first, then turned by ARotation degrees
  // (clockwise on screen).
  static void SectorTransform(int ASector, bool& AMirror, int& ARotation);
  // One pixel (non-premultiplied ARGB) of a ship recoloured for the sail colour ASail:
  // light, nearly grey opaque pixels (the sail cloth) take the colour, shaded.
  static std::uint32_t RecolourSailPixel(std::uint32_t APixel, TColor ASail);
  // The whole picture recoloured pixel by pixel.
  static QImage RecolourSails(const QImage& AImage, TColor ASail);

  // Drops every cached picture (tests; a change of the art folder).
  static void ClearCache();
  // Cached documents, tint keys and rasterised pictures (tests check the cache works).
  static int DocumentCount();
  static int RasterCount();
  static bool HasTintKey(const QString& AKey);
  // How often a document was decoded and a picture recoloured since the last ClearCache.
  static int DecodeCount();
  static int RecolourCount();
};

// Device pixels per point of the painter as it stands (screen ratio and any scaling), so
// pictures are rasterised for the pixels they will really cover.
double DeviceScale(const QPainter& ACanvas);

// The name when a resource of that name exists, else AFallback; nothing is decoded.
QString ResourceOr(const QString& AName, const QString& AFallback);
// A captain's portrait: 0..7 "FACE_SAILOR_0n", 8..15 "FACE_PIRATE_0n"; outside 0..15 as 0;
// a missing picture gives "FACE_SAILOR_01".
QString AvatarResName(int AIndex);

}  // namespace kel
