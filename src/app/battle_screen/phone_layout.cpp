#include "app/battle_screen/phone_layout.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kel {

namespace {

constexpr double kGap = 6;

bool Covers(const QRectF& ARect, const std::vector<QPointF>& AAvoid, double ARadius) {
  for (const QPointF& p : AAvoid) {
    // Distance from the disc's centre to the nearest point of the rectangle.
    const double dx = std::max({ARect.left() - p.x(), 0.0, p.x() - ARect.right()});
    const double dy = std::max({ARect.top() - p.y(), 0.0, p.y() - ARect.bottom()});
    if (dx * dx + dy * dy < ARadius * ARadius) return true;
  }
  return false;
}

// The first of the places (open ones first unless folded) that covers nothing and does
// not overlap ATaken; else folded at the first place.
template <size_t N>
TCardSpot Choose(const std::array<QRectF, N>& AOpen, const std::array<QRectF, N>& AFoldedAt,
                 bool AFolded, const QRectF& ATaken, const std::vector<QPointF>& AAvoid,
                 double ARadius) {
  for (const bool folded : {false, true}) {
    if (AFolded && !folded) continue;
    for (const QRectF& r : folded ? AFoldedAt : AOpen)
      if (!Covers(r, AAvoid, ARadius) && !r.intersects(ATaken)) return {r, folded};
  }
  return {AFoldedAt[0], true};
}

// Byte length of the UTF-8 text without its last character.
size_t DropLastChar(const std::string& AText) {
  size_t n = AText.size();
  while (n > 0 && (static_cast<unsigned char>(AText[n - 1]) & 0xC0) == 0x80) --n;
  return n > 0 ? n - 1 : 0;
}

}  // namespace

bool CardsStartFolded(double AWindowW, double AWindowH) {
  return AWindowH > 1.3 * AWindowW || AWindowW < 520;
}

TCardSpots PlaceCards(QSizeF ABoard, TCardSize AShip, bool AShipFolded, TCardSize AReport,
                      bool AReportFolded, const std::vector<QPointF>& AAvoid, double ARadius) {
  const double bw = ABoard.width(), bh = ABoard.height();
  TCardSpots s;
  // Top left, then top right.
  const auto top = [&](double h) {
    return std::array<QRectF, 2>{QRectF(kGap, kGap, AShip.W, h),
                                 QRectF(std::max(kGap, bw - kGap - AShip.W), kGap, AShip.W, h)};
  };
  s.Ship = Choose(top(AShip.H), top(AShip.FoldedH), AShipFolded, QRectF(), AAvoid, ARadius);

  // Bottom left, bottom right, then at the top under the ship card.
  const auto bottom = [&](double h) {
    return std::array<QRectF, 3>{
        QRectF(kGap, bh - kGap - h, AReport.W, h),
        QRectF(std::max(kGap, bw - kGap - AReport.W), bh - kGap - h, AReport.W, h),
        QRectF(kGap, s.Ship.Rect.bottom() + kGap, AReport.W, h)};
  };
  s.Report = Choose(bottom(AReport.H), bottom(AReport.FoldedH), AReportFolded, s.Ship.Rect, AAvoid,
                    ARadius);
  return s;
}

std::vector<THexCoord> CardAvoidHexes(const TBattleScreenState& AB) {
  std::vector<THexCoord> out;
  const auto& units = AB.FState.Units;
  auto ship = [&](int AIndex) {
    if (AIndex >= 0 && AIndex < static_cast<int>(units.size()) &&
        units[static_cast<size_t>(AIndex)].Alive)
      out.push_back(units[static_cast<size_t>(AIndex)].Pos);
  };
  if (AB.FSelected < 0) {
    ship(AB.FInspectedUnitIdx);
    return out;
  }
  ship(AB.FSelected);
  for (const int t : AB.FTargets) ship(t);
  ship(AB.FLockedTargetIdx);
  if (!AB.FPlannedPath.empty()) out.push_back(AB.FPlannedPath.back());
  return out;
}

TFittedLine FitBannerLine(const std::string& ALine, double AWidth, double ASize, double AMinSize,
                          const std::function<double(const std::string&, double)>& AMeasure) {
  static const std::string kPrefix = "Kapitán ";
  std::vector<std::string> tries{ALine};
  if (ALine.size() > kPrefix.size() && ALine.compare(0, kPrefix.size(), kPrefix) == 0)
    tries.push_back(ALine.substr(kPrefix.size()));
  const double least = std::min(ASize, AMinSize);
  for (const std::string& t : tries)
    for (double size = ASize; size >= least - 1e-9; size -= 0.5)
      if (AMeasure(t, size) <= AWidth) return {t, size};
  // Cut at the smallest size; a bounded name, so trying each length is cheap.
  std::string t = tries.back();
  while (!t.empty() && AMeasure(t + "…", least) > AWidth) t.resize(DropLastChar(t));
  return {t + "…", least};
}

}  // namespace kel
