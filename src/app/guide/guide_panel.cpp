#include "app/guide/guide_panel.h"

#include <algorithm>
#include <cmath>

#include "rules/format.h"

namespace kel {

bool GuideBoxesOverlap(const TGuideBox& A, const TGuideBox& B) {
  if (A.Empty() || B.Empty()) return false;
  return A.X < B.Right() && B.X < A.Right() && A.Y < B.Bottom() && B.Y < A.Bottom();
}

TGuideStepTexts GuideStepTexts(std::string_view ASetKey, const std::vector<TGuideStep>& ASteps,
                               int AIdx, bool AClickThrough, const TGuideTextFunc& AText) {
  TGuideStepTexts t;
  if (AIdx < 0 || AIdx >= static_cast<int>(ASteps.size())) return t;
  const TGuideStep& step = ASteps[static_cast<size_t>(AIdx)];
  const std::string prefix = GuideTextPrefix(ASetKey, step.Key);
  // A step's own text overrides the shared one only when the table really has it.
  auto own = [&](const char* ASuffix, std::string& AOut) {
    const std::string key = prefix + ASuffix;
    std::string v = AText(key);
    if (v == key) return false;
    AOut = std::move(v);
    return true;
  };
  const int count = static_cast<int>(ASteps.size());
  const bool last = AIdx == count - 1;
  const bool info = step.Mode == gmInfo;

  t.Name = AText("guide.name");
  const TFmtArg args[] = {AIdx + 1, count};
  t.Counter = FmtArgs(AText("guide.step"), args);
  t.Title = AText(prefix + ".title");
  t.Text = AText(prefix + ".text");
  t.Skip = AText("guide.skip");
  t.Next = AText(last ? "guide.done" : "guide.next");
  t.Wait = AText("guide.wait");
  own(".next", t.Next);
  own(".skip", t.Skip);
  std::string hand;
  if (own(".do", hand)) {
    t.Wait = "👉 " + hand;
    t.Hand = hand;
  }

  t.ShowNext = info;
  t.ShowWait = !info;
  t.ShowSkip = info && ASetKey != "battle" && t.Skip != "-";
  t.ShowCounter = info && count >= 2;
  t.DimTakesClicks = info && !AClickThrough;
  return t;
}

TGuideAnchorParts SplitGuideAnchor(std::string_view AAnchor) {
  TGuideAnchorParts p;
  const size_t at = AAnchor.find('@');
  if (at != std::string_view::npos) {
    p.HandHex = std::string(AAnchor.substr(at + 1));
    p.HasHand = true;
    AAnchor = AAnchor.substr(0, at);
  }
  p.Proper = std::string(AAnchor);
  constexpr std::string_view drag = "drag:";
  if (AAnchor.starts_with(drag)) {
    const std::string_view rest = AAnchor.substr(drag.size());
    const size_t gt = rest.find('>');
    if (gt != std::string_view::npos && rest.find('>', gt + 1) == std::string_view::npos) {
      p.Drag = true;
      p.DragFrom = std::string(rest.substr(0, gt));
      p.DragTo = std::string(rest.substr(gt + 1));
    }
  }
  return p;
}

bool GuideSpotRound(std::string_view AProper) {
  return AProper.starts_with("ship:") || AProper.starts_with("hex:");
}

double GuidePanelHeight(double AOverlayW, bool ACheck,
                        const std::function<double(double)>& AMeasure) {
  const double tw = AOverlayW - 112;
  if (tw < 60) return 200;
  double h = (AMeasure ? AMeasure(tw) : 0) + 98;
  if (ACheck) h += 32;
  return std::clamp(h, 124.0, 260.0);
}

bool GuideTopMode(bool AHasSpot, const TGuideBox& ASpot, std::string_view AProper, double AOverlayW,
                  double AOverlayH, double AInset, double APanelH) {
  if (!AHasSpot) return false;
  if (AProper == "ctl:endturn" || AProper == "ctl:nextship") return true;
  const double top = AOverlayH - AInset - APanelH - 8;
  const TGuideBox zone{0, top, AOverlayW, AOverlayH - AInset - top};
  return GuideBoxesOverlap(ASpot, zone);
}

double GuideTopPanelY(double AOverlayW) {
  return AOverlayW < 600 ? 8 : 56;
}

TGuideLayout GuideLayout(const TGuideLayoutIn& AIn) {
  TGuideLayout l;
  const double ph = AIn.PanelH;
  const double p = AIn.W - 54;
  const double t = std::max(8.0, AIn.Top ? GuideTopPanelY(AIn.W) : AIn.H - AIn.Inset - ph);
  l.Panel = {46, t, p, ph};
  l.Medal = {4, AIn.Top ? t : t + ph - 84, 84, 84};
  l.Plate = {l.Medal.X + 8, l.Medal.Y + 70, 68, 22};

  const double e = ph - 44;
  const double n = std::clamp(8.5 * AIn.NextChars + 26, 92.0, 150.0);
  l.Close = {p - 40, 6, 32, 32};
  l.Title = {46, 10, p - 92, 28};
  l.Check = {46, e - 30, p - 58, 26};
  const double f = AIn.Check ? e - 32 : e - 4;
  l.Text = {46, 42, p - 58, f - 42};
  l.Next = {p - 12 - n, e, n, 34};
  l.Skip = {46, e, 100, 34};
  const double s = AIn.Skip ? 152 : 46;
  const double row = p - 12 - n - 6 - s;
  // "10 / 12" needs about 42.
  if (row >= 44 || !AIn.Counter) {
    l.Counter = {s, e, row, 34};
  } else {
    // No room between the buttons (a phone): the counter joins the title row, left of ✕.
    l.Counter = {p - 86, 10, 42, 28};
    l.Title.W = std::max(0.0, l.Title.W - 46);
  }
  l.Wait = {46, e, p - 58, 34};
  return l;
}

std::vector<TGuideBox> GuideDimBands(double AW, double AH, const TGuideBox& ASpot) {
  // Whole pixels: bands meeting on a fractional edge leave a lighter seam across the dim.
  const double l = std::round(ASpot.X - 8), t = std::round(ASpot.Y - 8),
               r = std::round(ASpot.Right() + 8), b = std::round(ASpot.Bottom() + 8);
  auto clip = [&](double x0, double y0, double x1, double y1) {
    x0 = std::clamp(x0, 0.0, AW);
    x1 = std::clamp(x1, 0.0, AW);
    y0 = std::clamp(y0, 0.0, AH);
    y1 = std::clamp(y1, 0.0, AH);
    return TGuideBox{x0, y0, x1 - x0, y1 - y0};
  };
  const TGuideBox all[] = {clip(0, 0, AW, t), clip(0, b, AW, AH), clip(0, t, l, b),
                           clip(r, t, AW, b)};
  std::vector<TGuideBox> bands;
  for (const TGuideBox& x : all)
    if (!x.Empty()) bands.push_back(x);
  return bands;
}

TGuideArrowShape GuideArrowShape(TGuidePt A, TGuidePt B, double ARadius, double APulse) {
  TGuideArrowShape s;
  s.Ring = ARadius * (0.9 + 0.15 * std::sin(APulse));
  const double dx = B.X - A.X, dy = B.Y - A.Y;
  const double d = std::hypot(dx, dy);
  if (d <= 1) return s;
  const double ux = dx / d, uy = dy / d;
  s.Shaft = true;
  s.From = {A.X + s.Ring * ux, A.Y + s.Ring * uy};
  s.End = {B.X - ARadius / 2 * ux, B.Y - ARadius / 2 * uy};
  // The head's strokes spread to either side of the shaft; between small neighbouring
  // hexes it shrinks so the shaft still shows.
  const double px = uy, py = -ux;
  const double len = std::min(14.0, 0.3 * d), spread = 0.6 * len;
  s.Head1 = {s.End.X - len * ux - spread * px, s.End.Y - len * uy - spread * py};
  s.Head2 = {s.End.X - len * ux + spread * px, s.End.Y - len * uy + spread * py};
  return s;
}

TGuideHand GuideHandPlace(const TGuideHandIn& AIn) {
  TGuideHand h;
  const TGuideBox& r = AIn.Target;
  TGuidePt p;
  // Along an arrow with no room below for the box, the hand keeps travelling under the
  // arrow, off the hexes it points at, and goes without its box: the panel's check line
  // says the same, and a box above would cover what the arrow is about.
  // On a phone the box of an await step would cover the hexes round its target, and the
  // panel's line below the text says the same.
  bool noBox = AIn.Repeated && AIn.LayerW < 600;
  if (AIn.Arrow) {
    const double k = std::min(1.0, AIn.HandT);
    p = {AIn.A.X + (AIn.B.X - AIn.A.X) * k, AIn.A.Y + (AIn.B.Y - AIn.A.Y) * k};
    const double limit = AIn.Top ? AIn.LayerH - 4 : AIn.PanelTop - 4;
    // Decided by the arrow's lower end, so the hand does not flip while it travels.
    const double low = std::max(AIn.A.Y, AIn.B.Y);
    h.Above = low + 56 > limit;
    noBox = noBox || (!h.Above && low + 90 > limit);
  } else {
    // A spotlight over much of the board (the whole fleet) is pointed at from its edge: a
    // quarter inside it lands on whatever sits there and the box would cover ships.
    const bool wide = r.H > 0.4 * AIn.LayerH;
    const double upper = AIn.Top ? AIn.PanelBottom + 4 : 60;
    const double inset = wide ? 0 : r.H / 4;
    h.Above = r.Y + inset - (noBox ? 50 : 86) >= upper;
    p = {r.X + r.W / 2, h.Above ? r.Y + inset : r.Bottom() - inset};
  }
  h.P = p;

  double boxTop;
  if (h.Above) {
    h.Glyph = {p.X - 30, p.Y - 50 - AIn.Bob, 60, 44};
    boxTop = h.Glyph.Y - 36;
  } else {
    h.Glyph = {p.X - 30, p.Y + 6 + AIn.Bob, 60, 44};
    boxTop = h.Glyph.Y + 48;
  }
  if (noBox) return h;
  // Along an arrow the box stays put beyond the arrow's end, off the route it shows.
  double centre = p.X;
  if (AIn.Arrow) {
    centre = (AIn.A.X + AIn.B.X) / 2;
    boxTop = h.Above ? std::min(AIn.A.Y, AIn.B.Y) - 86 : std::max(AIn.A.Y, AIn.B.Y) + 54;
  }
  const double w = std::min(AIn.TextW + 28, AIn.LayerW - 24);
  const double left = std::max(12.0, std::min(centre - w / 2, AIn.LayerW - 12 - w));
  h.Box = {left, boxTop, w, 32};
  return h;
}

TGuideBox GuideNudgeBox(double ATextW, double ANextRight, bool ATop, double APanelTop,
                        double APanelBottom) {
  const double w = ATextW + 28;
  const double y = ATop ? APanelBottom + 8 : APanelTop - 40;
  return {ANextRight - w, y, w, 32};
}

}  // namespace kel
