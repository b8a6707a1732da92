/*
 * Runs the battle setup screen, where the player picks a mission or free-play map, an opponent
 * level, a WiFi role or a second hotseat player, and then starts. The constructor builds every
 * card once. ShowMaps, ShowHotseat and ShowWifi set FMode to 0, 1 or 2 and decide which cards and
 * pick tiles show. The selection handlers rewrite texts and the map preview and end in DoLayout,
 * which turns the visible flags into rectangles through the pure SetupLayout and PickTileRects and
 * places the widgets. FCustomName being non-empty marks that a free-play map, not a built-in
 * mission, is the one shown and played.
 */
#include "app/screens/setup_frame.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ai/profiles.h"
#include "app/board/assets.h"
#include "app/screens/pic_tile.h"
#include "app/shell/widgets.h"
#include "rules/format.h"
#include "rules/missions.h"

namespace kel {

namespace {

// Spacing between cards and between pick tiles; the layout code adds it after each placed block.
constexpr double kGap = 8;

// Converts a UTF-8 std::string to QString, used for the texts that come from the rules and AI
// code.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// A picture drawn as large as fits, keeping its shape; a press calls OnClick.
class TImageView : public QWidget {
 public:
  explicit TImageView(QWidget* AParent) : QWidget(AParent) { setCursor(Qt::PointingHandCursor); }
  void SetImage(const QImage& AImage) {
    FImage = AImage;
    update();
  }
  std::function<void()> OnClick;

 protected:
  // Scales the image size into the widget keeping its aspect ratio, then centres it; a 360 x 309
  // image in a 107 x 100 widget is drawn about 116 x 100, offset about -4.5 horizontally. A null
  // image draws nothing.
  void paintEvent(QPaintEvent*) override {
    if (FImage.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF s = FImage.size();
    s.scale(size(), Qt::KeepAspectRatio);
    p.drawImage(QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s), FImage);
  }
  // Only a release inside the widget counts, so dragging off before letting go cancels the press.
  void mouseReleaseEvent(QMouseEvent* AEvent) override {
    if (rect().contains(AEvent->position().toPoint()) && OnClick) OnClick();
  }

 private:
  QImage FImage;
};

// The full-window preview: the map large over a dark veil, a caption, a press closes it.
class TBigMapView : public QWidget {
 public:
  explicit TBigMapView(QWidget* AParent) : QWidget(AParent) {}
  void SetImage(const QImage& AImage) {
    FImage = AImage;
    update();
  }

 protected:
  // The caption box is the bottom 56 points above a 8-point margin; the map fits above it with
  // 12-point margins. In an 800 x 600 window the box top is 536, so the map fits into 776 x 516.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), QColor::fromRgba(0xE0000000));
    const QString caption = QStringLiteral(
        "Klikni = zavřít · zelená = Královští · červená = Piráti · zlatý kruh = cíl");
    p.setFont(SizedFont(14, true));
    const QRectF capBox(12, height() - 64, width() - 24, 56);
    if (!FImage.isNull()) {
      QSizeF s = FImage.size();
      s.scale(QSizeF(width() - 24, capBox.top() - 20), Qt::KeepAspectRatio);
      p.drawImage(
          QRectF(QPointF((width() - s.width()) / 2, 12 + (capBox.top() - 20 - s.height()) / 2), s),
          FImage);
    }
    // The caption on a band of its own, so nothing of the setup shows through it.
    p.fillRect(QRectF(0, capBox.top() - 6, width(), height() - capBox.top() + 6), Qt::black);
    p.setPen(Col(0xFFFFD166));
    p.drawText(capBox, Qt::AlignCenter | Qt::TextWordWrap, caption);
  }
  // Any release hides the overlay; it is kept, not destroyed, and reused by PreviewClick.
  void mouseReleaseEvent(QMouseEvent*) override { hide(); }

 private:
  QImage FImage;
};

// Narrow 30-point arrow button shared by the mission card and the level steppers.
TFlatButton* NavButton(const QString& ACaption, QWidget* AParent) {
  auto* b = new TFlatButton(ACaption, AParent);
  b->SetColors(0xFF1E3A5F, 0xFF38BDF8, 0xFFFFFFFF);
  b->SetFontSize(18, true);
  b->setFixedWidth(30);
  return b;
}

// Size class 0 is S, 1 is M, any other value L.
const char* SizeLetter(int ASizeClass) {
  return ASizeClass == 0 ? "S" : (ASizeClass == 1 ? "M" : "L");
}

}  // namespace

// Built-in missions come first, each marked size class 2 and carrying its own index as MissionId;
// then only free-play campaign maps follow, with MissionId -1 meaning the entry carries its own
// mission and facings. StepClick cycles through this order within a size class.
std::vector<TSetupMapEntry> BuildSetupMapList(const std::vector<TCampaignV2>& ACampaigns) {
  std::vector<TSetupMapEntry> list;
  for (int i = 0; i < BuiltInMissionCount; ++i) {
    TSetupMapEntry e;
    e.Name = MissionName(GetMission(i));
    e.SizeClass = 2;
    e.MissionId = i;
    list.push_back(std::move(e));
  }
  for (const TCampaignV2& c : ACampaigns)
    for (const TMapV2& m : c.Maps) {
      if (!m.FreePlay) continue;
      TSetupMapEntry e;
      e.Name = m.NameCZ;
      e.SizeClass = std::clamp(m.SizeClass, 0, 2);
      e.MissionId = -1;
      e.Mission = m.Mission;
      e.Facings = m.Facings;
      list.push_back(std::move(e));
    }
  return list;
}

// Hold objectives use TurnLimit as the rounds to hold in a row and GameTurnLimit as the overall
// limit; a kind outside the switch gets the generic sentence.
std::string ObjectiveText(const TObjective& AObjective) {
  const TObjective& o = AObjective;
  switch (o.Kind) {
    case vkDestroyAll:
      return "Znič nepřátelskou flotilu";
    case vkReachHex:
      return Fmt("Dopluj do cíle (%d,%d), limit %d tahů", o.TargetHex.Q, o.TargetHex.R,
                 o.TurnLimit);
    case vkHoldHex:
      return Fmt("Drž pozici (%d,%d) %d kol v řadě, limit %d tahů", o.TargetHex.Q, o.TargetHex.R,
                 o.TurnLimit, o.GameTurnLimit());
    case vkProtectUnit:
      return Fmt("Ochraň chráněnou loď %d kol", o.TurnLimit);
    case vkSurviveTurns:
      return Fmt("Přežij %d kol — utíkej, nemusíš nikoho potopit", o.TurnLimit);
  }
  return "Splň cíl mise";
}

// The width is at least 64; hex radius a is chosen so 20.5 hex widths span it and the height is
// 30.5·a. For 360: a ≈ 10.14, hex width ≈ 17.56, height lround(309.2) = 309.
QImage RenderMapPicture(const TMissionDef& AMission, int ASize, const std::vector<Byte>& AFacings) {
  const double s = std::max(ASize, 64);
  const double a = s / (std::sqrt(3.0) * 20.5);
  const double w = std::sqrt(3.0) * a;
  QImage img(static_cast<int>(s), static_cast<int>(std::lround(30.5 * a)),
             QImage::Format_ARGB32_Premultiplied);
  img.fill(QColor::fromRgba(0xFF0E1E2E));
  // Empty facings build the built-in mission's state; otherwise the map's own headings are
  // applied.
  const TSimState st =
      AFacings.empty() ? CreateBattleState(AMission) : CreateMapBattleState(AMission, AFacings);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Pointy-top offset grid: odd rows shift half a hex width right, rows are 1.5·a apart and the
  // first row's centre sits at a.
  auto centre = [&](const THexCoord& h) {
    return QPointF(w * (h.Q + 0.5) + ((h.R & 1) ? w / 2 : 0), a * (1.5 * h.R + 1));
  };
  QPolygonF hex;
  // Six corners starting straight up (-90°), radius a, around the origin; translated to each
  // centre below.
  for (int k = 0; k < 6; ++k) {
    const double ang = (60.0 * k - 90.0) * M_PI / 180.0;
    hex << QPointF(a * std::cos(ang), a * std::sin(ang));
  }
  for (int r = 0; r < BoardSize; ++r)
    for (int q = 0; q < BoardSize; ++q) {
      const THexCoord h{q, r};
      const int terr = st.Terrain[static_cast<size_t>(HexIndex(h))];
      const QPointF c = centre(h);
      const QString tile = TKelAssetManager::GetTileResName(terr);
      // A tile picture is used when the asset exists, drawn at 1.05·a; otherwise the hex is filled
      // flat.
      if (TKelAssetManager::HasResource(tile)) {
        TKelAssetManager::DrawTileFmx(p, tile, c, 1.05 * a, 1.0);
        continue;
      }
      // Terrain codes 1, 2 and 3 have their own colours; any other code gets the last one.
      const TColor fill =
          terr == 1 ? 0xFF3A9EAA : (terr == 2 ? 0xFF9E7146 : (terr == 3 ? 0xFF2B2E3D : 0xFF14385C));
      p.setPen(Qt::NoPen);
      p.setBrush(Col(fill));
      p.drawPolygon(hex.translated(c));
    }
  const TObjective& o = st.Objective;
  // Only objectives with a target hex get the gold ring; the pen never goes thinner than 1.5.
  if (o.Kind == vkReachHex || o.Kind == vkHoldHex) {
    p.setPen(QPen(Col(0xFFFFD166), std::max(1.5, 0.3 * a)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre(o.TargetHex), 1.1 * a, 1.1 * a);
  }
  // Sunk units are skipped; owner 1 is drawn green and any other owner red, matching the overlay's
  // caption.
  for (const TUnit& u : st.Units) {
    if (!u.Alive) continue;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Col(u.Owner == 1 ? 0xFF22C55E : 0xFFEF4444));
    p.drawEllipse(centre(u.Pos), 0.7 * a, 0.7 * a);
  }
  return img;
}

// Up to three square tiles per row, rows = ceil(N/3); the side is the floor of the smaller of the
// width share (two gaps taken off) and the height share, and under 20 nothing is returned. Each
// row is centred on its own count. Wa 300, Ha 200, N 5: t = min(94.67, 96) → 94, top 2, row 0 left
// 1, row 1 left 52.
std::vector<QRectF> PickTileRects(double Wa, double Ha, int N) {
  std::vector<QRectF> out;
  if (N <= 0) return out;
  const int rows = (N + 2) / 3;
  const double t = std::floor(std::min((Wa - 16) / 3, (Ha - kGap * (rows - 1)) / rows));
  if (t < 20) return out;
  const double top = (Ha - (rows * t + kGap * (rows - 1))) / 2;
  for (int k = 0; k < N; ++k) {
    const int row = k / 3;
    const int g = std::min(3, N - 3 * row);
    const double left = (Wa - (g * t + kGap * (g - 1))) / 2;
    out.emplace_back(left + (k % 3) * (t + kGap), top + row * (t + kGap), t, t);
  }
  return out;
}

// Pure layout of the body: under 50 either way the result stays invalid. Landscape needs width
// above height and at least 560, giving two columns of (W-8)/2 with the right one starting at rx;
// W 800 gives cw 396 and rx 404.
TSetupLayout SetupLayout(const TSetupLayoutIn& AIn) {
  TSetupLayout L;
  const double W = AIn.W, H = AIn.H;
  if (W < 50 || H < 50) return L;
  L.Valid = true;
  const bool land = W > H && W >= 560;
  const double cw = land ? (W - kGap) / 2 : W;
  const double rx = land ? (W - kGap) / 2 + kGap : 0;
  // Hotseat: fixed stack of captain and player-2 cards 84 apart; Picks and Tiles stay empty.
  if (AIn.Mode == 1) {
    L.Captain = QRectF(0, 0, cw, 76);
    L.Player2 = QRectF(0, 84, cw, 76);
    if (land) {
      if (AIn.Bonus) L.Bonus = QRectF(0, 168, cw, 44);
      L.Mission = QRectF(rx, 0, cw, 104);
      // The info card takes the rest of the right column, never less than 40 high.
      L.Info = QRectF(rx, 112, cw, std::max(40.0, H - 112));
    } else {
      L.Mission = QRectF(0, 168, W, 104);
      double y = 280;
      if (AIn.Bonus) {
        L.Bonus = QRectF(0, 280, W, 44);
        y = 332;
      }
      L.Info = QRectF(0, y, W, std::max(40.0, H - y));
    }
    return L;
  }
  double y = 0;
  L.Captain = QRectF(0, y, cw, 76);
  y += 76 + kGap;
  if (AIn.SizeRow) {
    L.SizeRow = QRectF(0, y, cw, 52);
    y += 52 + kGap;
  }
  if (AIn.MissionCard) {
    L.Mission = QRectF(0, y, cw, 104);
    y += 104 + kGap;
  }
  // Both reserved heights include the gap that follows the block, or are 0 when the block is
  // hidden.
  const double stepH = AIn.Steppers ? 92 + kGap : 0;
  const double bonusH = AIn.Bonus ? 44 + kGap : 0;
  const int rows = std::max(1, (AIn.PickCount + 2) / 3);
  if (!land) {
    // Portrait: room for picks after reserving the info card (84 plus gap), steppers and bonus. W
    // 360, H 640 with the mission card: y = 196, left = 352, 5 picks make 2 rows, side =
    // min(114.67, 172), areaH ≈ 237.3; areaH never goes below 0.
    const double left = H - y - (84 + kGap) - stepH - bonusH;
    const double side = std::min((W - 16) / 3, (left - kGap * (rows - 1)) / rows);
    const double areaH = std::max(0.0, rows * side + kGap * (rows - 1));
    L.Picks = QRectF(0, y, W, areaH);
    y += areaH + kGap;
    if (AIn.Steppers) {
      L.Steppers = QRectF(0, y, W, 92);
      y += 92 + kGap;
    }
    if (AIn.Bonus) {
      L.Bonus = QRectF(0, y, W, 44);
      y += 44 + kGap;
    }
    L.Info = QRectF(0, y, W, std::max(40.0, H - y));
  } else {
    // Landscape: info fills the left column below the cards (at least 84), picks take the right
    // column above steppers and bonus.
    L.Info = QRectF(0, y, cw, std::max(84.0, H - y));
    const double areaH = std::max(0.0, H - stepH - bonusH);
    L.Picks = QRectF(rx, 0, cw, areaH);
    // A gap is added only when something is stacked below the picks.
    double ry = areaH + (stepH + bonusH > 0 ? kGap : 0);
    if (AIn.Steppers) {
      L.Steppers = QRectF(rx, ry, cw, 92);
      ry += 92 + kGap;
    }
    if (AIn.Bonus) L.Bonus = QRectF(rx, ry, cw, 44);
  }
  // Tiles are laid out in the pick area's own size, so their rectangles are relative to FPickArea.
  L.Tiles = PickTileRects(L.Picks.width(), L.Picks.height(), AIn.PickCount);
  return L;
}

// Header and footer use Qt layouts; FBody's children have none and are positioned only by
// DoLayout.
TfrmBattleSetup::TfrmBattleSetup(QWidget* AParent) : QWidget(AParent) {
  auto* header = new QWidget(this);
  header->setFixedHeight(56);
  auto* hrow = new QHBoxLayout(header);
  hrow->setContentsMargins(12, 8, 12, 8);
  hrow->setSpacing(12);
  FBack = new TFlatButton(QStringLiteral("‹ Zpět"), header);
  FBack->SetColors(0xFF1E3A5F, 0xFF38BDF8, 0xFFFFFFFF);
  FBack->SetFontSize(15, true);
  FBack->setFixedWidth(110);
  FTitle = new QLabel(header);
  FTitle->setFont(SizedFont(20, true));
  FTitle->setStyleSheet(QStringLiteral("color: #FFD166;"));
  hrow->addWidget(FBack);
  hrow->addWidget(FTitle, 1);
  connect(FBack, &QAbstractButton::clicked, this, [this] {
    if (OnBack) OnBack();
  });

  FBody = new QWidget(this);
  // The filter reruns DoLayout every time FBody is resized.
  FBody->installEventFilter(this);

  // Captain's card.
  FCapCard = new TCardPanel(FBody);
  {
    auto* row = new QHBoxLayout(FCapCard);
    row->setContentsMargins(10, 8, 10, 8);
    FCapPic = new TPictureBox(FCapCard);
    FCapPic->SetRound(true);
    FCapPic->setFixedSize(58, 58);
    FCapPic->SetPicture(QStringLiteral("FACE_SAILOR_01"));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    FCapName = WrapLabel(FCapCard, 15, true, 0xFFFFFFFF);
    FCapInfo = WrapLabel(FCapCard, 12, false, 0xFF94A3B8);
    texts->addWidget(FCapName);
    texts->addWidget(FCapInfo, 1);
    row->addWidget(FCapPic);
    row->addLayout(texts, 1);
  }

  // Second player's card (hotseat): a press chooses the player.
  FP2Card = new TFlatButton(QString(), FBody);
  FP2Card->SetColors(0xFF13233A, 0xFFFFD166, 0xFFFFFFFF);
  FP2Card->SetRadius(12);
  {
    auto* row = new QHBoxLayout(FP2Card);
    row->setContentsMargins(10, 8, 10, 8);
    FP2Pic = new TPictureBox(FP2Card);
    FP2Pic->SetRound(true);
    FP2Pic->setFixedSize(58, 58);
    // Lets presses on the picture reach the card button underneath.
    FP2Pic->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    FP2Name = WrapLabel(FP2Card, 15, true, 0xFFFFFFFF);
    FP2Info = WrapLabel(FP2Card, 12, false, 0xFF94A3B8);
    texts->addWidget(FP2Name);
    texts->addWidget(FP2Info, 1);
    row->addWidget(FP2Pic);
    row->addLayout(texts, 1);
  }
  connect(FP2Card, &QAbstractButton::clicked, this, [this] {
    if (OnPickP2) OnPickP2();
  });

  // Size row.
  FSizeRow = new QWidget(FBody);
  {
    auto* row = new QHBoxLayout(FSizeRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const QString texts[3] = {QStringLiteral("S\n10 × 10"), QStringLiteral("M\n15 × 15"),
                              QStringLiteral("L\n20 × 20")};
    for (int i = 0; i < 3; ++i) {
      FSizeBtn[static_cast<size_t>(i)] = new TFlatButton(texts[i], FSizeRow);
      FSizeBtn[static_cast<size_t>(i)]->SetFontSize(13, true);
      row->addWidget(FSizeBtn[static_cast<size_t>(i)], 1);
      // Button index is the size class 0..2.
      connect(FSizeBtn[static_cast<size_t>(i)], &QAbstractButton::clicked, this,
              [this, i] { SizeClick(i); });
    }
  }

  // Mission card: ‹ text preview ›.
  FMissionCard = new TCardPanel(FBody);
  {
    auto* row = new QHBoxLayout(FMissionCard);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    FPrev = NavButton(QStringLiteral("‹"), FMissionCard);
    FNext = NavButton(QStringLiteral("›"), FMissionCard);
    FMissionText = WrapLabel(FMissionCard, 12, false, 0xFFFFFFFF);
    auto* preview = new TImageView(FMissionCard);
    preview->setFixedWidth(107);
    preview->OnClick = [this] { PreviewClick(); };
    FPreview = preview;
    row->addWidget(FPrev);
    row->addWidget(FMissionText, 1);
    row->addWidget(FPreview);
    row->addWidget(FNext);
    connect(FPrev, &QAbstractButton::clicked, this, [this] { StepClick(-1); });
    connect(FNext, &QAbstractButton::clicked, this, [this] { StepClick(1); });
  }

  // Pick tiles.
  FPickArea = new QWidget(FBody);
  // Tile i gets pick code FLevels[i]; the code, not the index, is captured for the click.
  for (size_t i = 0; i < FTiles.size(); ++i) {
    auto* t = new TPicTile(FPickArea);
    t->SetLightOnPress(false);
    t->SetPadding(6, 4);
    t->SetCaptionFont(12, 20);
    const int pick = FLevels[i];
    // PickClick treats a press on the already selected tile as start.
    connect(t, &QAbstractButton::clicked, this, [this, pick] { PickClick(pick); });
    FTiles[i] = t;
  }

  // Computer-versus-computer steppers.
  FSteppers = new TCardPanel(FBody);
  {
    auto* grid = new QGridLayout(FSteppers);
    grid->setContentsMargins(10, 6, 10, 6);
    grid->setSpacing(6);
    for (int i = 0; i < 2; ++i) {
      const bool royal = i == 0;
      auto* name = WrapLabel(FSteppers, 13, true, 0xFFFFD166);
      name->setText(royal ? QStringLiteral("Královští") : QStringLiteral("Piráti"));
      auto* down = NavButton(QStringLiteral("‹"), FSteppers);
      auto* up = NavButton(QStringLiteral("›"), FSteppers);
      FStepText[static_cast<size_t>(i)] = WrapLabel(FSteppers, 13, false, 0xFFFFFFFF);
      FStepText[static_cast<size_t>(i)]->setAlignment(Qt::AlignCenter);
      grid->addWidget(name, i, 0);
      grid->addWidget(down, i, 1);
      grid->addWidget(FStepText[static_cast<size_t>(i)], i, 2);
      grid->addWidget(up, i, 3);
      // Stepper row 0 is the royal fleet, row 1 the pirates.
      connect(down, &QAbstractButton::clicked, this, [this, royal] { LevelStep(royal, -1); });
      connect(up, &QAbstractButton::clicked, this, [this, royal] { LevelStep(royal, 1); });
    }
    grid->setColumnStretch(2, 1);
  }

  FBonus = new TFlatButton(QString(), FBody);
  FBonus->SetFontSize(13, true);
  connect(FBonus, &QAbstractButton::clicked, this, [this] { BonusClick(); });

  FInfoCard = new TCardPanel(FBody);
  {
    auto* col = new QVBoxLayout(FInfoCard);
    col->setContentsMargins(12, 8, 12, 8);
    col->setSpacing(4);
    FInfoTitle = WrapLabel(FInfoCard, 15, true, 0xFFFFD166);
    FInfoText = WrapLabel(FInfoCard, 13, false, 0xFFCBD5E1);
    FInfoText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    col->addWidget(FInfoTitle);
    col->addWidget(FInfoText, 1);
  }

  auto* footer = new QWidget(this);
  auto* frow = new QHBoxLayout(footer);
  frow->setContentsMargins(12, 6, 12, 12);
  FStart = new TFlatButton(QString(), footer);
  FStart->SetColors(0xFFB45309, 0xFFFFD166, 0xFFFFFFFF);
  FStart->SetBorderWidth(2);
  FStart->SetFontSize(17, true);
  FStart->SetRadius(12);
  FStart->setFixedHeight(50);
  frow->addWidget(FStart);
  connect(FStart, &QAbstractButton::clicked, this, [this] { StartClick(); });

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(header);
  auto* bodyWrap = new QHBoxLayout;
  bodyWrap->setContentsMargins(12, 4, 12, 0);
  bodyWrap->addWidget(FBody);
  col->addLayout(bodyWrap, 1);
  col->addWidget(footer);

  // The overlay is a child of the whole screen, not FBody, so it can cover header and footer too.
  auto* big = new TBigMapView(this);
  big->hide();
  FBigView = big;

  // Start with optional cards hidden; the Show methods decide what appears.
  for (QWidget* w : {static_cast<QWidget*>(FP2Card), FSizeRow, FSteppers,
                     static_cast<QWidget*>(FBonus), FBigView})
    w->hide();
}

// Resets both AI levels to 3, the size class to L and clears the map entry. Captions follow the
// pick code: 1..5 level names, 9 AI vs AI, 7 host, any other code join; tiles past the end of
// AFaceRes get an empty picture.
void TfrmBattleSetup::Init(TGfxHelper* AGfx, const std::vector<QString>& AFaceRes, bool ADebug) {
  FGfx = AGfx;
  FFaceRes = AFaceRes;
  FDebug = ADebug;
  FRoyalLevel = 3;
  FPirateLevel = 3;
  FSize = 2;
  FEntry = -1;
  for (QWidget* w : {static_cast<QWidget*>(FP2Card), FSizeRow, FSteppers,
                     static_cast<QWidget*>(FBonus), FBigView})
    w->hide();
  for (size_t i = 0; i < FTiles.size(); ++i) {
    const int pick = FLevels[i];
    FTiles[i]->SetPicture(i < FFaceRes.size() ? FFaceRes[i] : QString());
    QString caption;
    if (pick >= 1 && pick <= 5)
      caption = QStringLiteral("%1 · %2").arg(pick).arg(Q(LevelShortName(GetLevelProfile(pick))));
    else if (pick == 9)
      caption = QStringLiteral("AI vs AI");
    else if (pick == 7)
      caption = QStringLiteral("Hostovat");
    else
      caption = QStringLiteral("Připojit");
    FTiles[i]->SetCaption(caption);
  }
  ColourSizeButtons();
  RefreshSteppers();
  RefreshBonus();
}

QString TfrmBattleSetup::Title() const {
  return FTitle->text();
}
QString TfrmBattleSetup::MissionText() const {
  return FMissionText->text();
}
QString TfrmBattleSetup::InfoTitle() const {
  return FInfoTitle->text();
}
QString TfrmBattleSetup::InfoText() const {
  return FInfoText->text();
}
QString TfrmBattleSetup::StartCaption() const {
  return FStart->text();
}
QString TfrmBattleSetup::StepperText(bool ARoyal) const {
  return FStepText[ARoyal ? 0 : 1]->text();
}
bool TfrmBattleSetup::SizeRowShown() const {
  return !FSizeRow->isHidden();
}
bool TfrmBattleSetup::MissionCardShown() const {
  return !FMissionCard->isHidden();
}
bool TfrmBattleSetup::Player2CardShown() const {
  return !FP2Card->isHidden();
}
bool TfrmBattleSetup::SteppersShown() const {
  return !FSteppers->isHidden();
}
bool TfrmBattleSetup::OverlayShown() const {
  return !FBigView->isHidden();
}

// Linear search; -1 when no tile carries that pick code.
int TfrmBattleSetup::TileIndexOf(int APick) const {
  for (size_t i = 0; i < FLevels.size(); ++i)
    if (FLevels[i] == APick) return static_cast<int>(i);
  return -1;
}

// Reports the shown flag, not the geometry: DoLayout can still hide a flagged tile when there is
// no room.
bool TfrmBattleSetup::PickVisible(int APick) const {
  const int i = TileIndexOf(APick);
  return i >= 0 && !FPickArea->isHidden() && FTileShown[static_cast<size_t>(i)];
}

// Maps mode offers levels 1..5, plus AI vs AI only in debug. Size resets to L because built-in
// missions are class 2; FEntry stays -1 when no list entry has the mission id, leaving
// SelectMission's text. A level outside 1..5 falls back to 1, and SelectPick lays out last.
void TfrmBattleSetup::ShowMaps(int AMissionId, int ALevel) {
  FMode = 0;
  FTitle->setText(QStringLiteral("Mapy"));
  FPickArea->show();
  FMissionCard->show();
  FP2Card->hide();
  FBonus->hide();
  for (size_t i = 0; i < FTiles.size(); ++i) {
    const int pick = FLevels[i];
    FTileShown[i] = (pick >= 1 && pick <= 5) || (pick == 9 && FDebug);
  }
  SelectMission(AMissionId);
  FSizeRow->setVisible(!FMapList.empty());
  FSize = 2;
  FEntry = -1;
  for (size_t i = 0; i < FMapList.size(); ++i)
    if (FMapList[i].MissionId == FMissionId) {
      FEntry = static_cast<int>(i);
      break;
    }
  ColourSizeButtons();
  if (FEntry >= 0) SelectMapEntry(FEntry);
  SelectPick(ALevel >= 1 && ALevel <= 5 ? ALevel : 1);
}

// No pick tiles here; SelectPick is not called, so this method refreshes and lays out itself. The
// bonus switch shows only in debug.
void TfrmBattleSetup::ShowHotseat(int AMissionId) {
  FMode = 1;
  FSizeRow->hide();
  FPickArea->hide();
  FSteppers->hide();
  FTitle->setText(QStringLiteral("Hotseat"));
  SelectMission(AMissionId);
  FMissionCard->show();
  FP2Card->show();
  FBonus->setVisible(FDebug);
  FInfoTitle->setText(QStringLiteral("Hotseat — dva hráči"));
  FInfoText->setText(QStringLiteral(
      "Královští (hráč 1) proti Pirátům (hráč 2) na jednom zařízení. Po každém tahu předej "
      "zařízení soupeři."));
  RefreshBonus();
  RefreshStart();
  DoLayout();
}

// Only the host and join tiles; a previous 7 or 8 is kept, otherwise host. SelectPick then decides
// whether the mission card and bonus show.
void TfrmBattleSetup::ShowWifi(int AMissionId) {
  FMode = 2;
  FSizeRow->hide();
  FP2Card->hide();
  FSteppers->hide();
  FTitle->setText(QStringLiteral("WiFi"));
  FPickArea->show();
  for (size_t i = 0; i < FTiles.size(); ++i) FTileShown[i] = FLevels[i] == 7 || FLevels[i] == 8;
  SelectMission(AMissionId);
  RefreshBonus();
  SelectPick(FSelected == 7 || FSelected == 8 ? FSelected : 7);
}

// An empty avatar keeps the picture already shown.
void TfrmBattleSetup::SetCaptain(const QString& AAvatarRes, const QString& AName,
                                 const QString& AInfo) {
  if (!AAvatarRes.isEmpty()) FCapPic->SetPicture(AAvatarRes);
  FCapName->setText(AName);
  FCapInfo->setText(AInfo);
}

// The border turns blue once a player is chosen and gold while not, and the start caption follows.
void TfrmBattleSetup::SetPlayer2(const QString& AAvatarRes, const QString& AName,
                                 const QString& AInfo, bool AChosen) {
  if (!AAvatarRes.isEmpty()) FP2Pic->SetPicture(AAvatarRes);
  FP2Name->setText(AName);
  FP2Info->setText(AInfo);
  FP2Chosen = AChosen;
  FP2Card->SetColors(0xFF13233A, AChosen ? 0xFF38BDF8 : 0xFFFFD166, 0xFFFFFFFF);
  RefreshStart();
}

// A non-empty FCustomName marks the custom map, so an empty name is replaced to keep the mark.
// FCustomFacings must be set before, as RedrawPreview reads them.
void TfrmBattleSetup::SetCustomMap(const QString& AName, const TMissionDef& AMission) {
  FCustomMission = AMission;
  FCustomName = AName.isEmpty() ? QStringLiteral("bez názvu") : AName;
  FMissionText->setText(QStringLiteral("Vlastní mapa: ") + FCustomName +
                        QStringLiteral("\ncíl dle mise %1").arg(FMissionId + 1));
  RedrawPreview();
}

// Takes effect at the next ShowMaps; nothing is redrawn here.
void TfrmBattleSetup::SetMapList(std::vector<TSetupMapEntry> AList) {
  FMapList = std::move(AList);
}

// The note is appended by SelectPick, so it shows from the next selection on.
void TfrmBattleSetup::SetInfoNote(const QString& ANote) {
  FNote = ANote;
}

// Returns whether an open overlay was closed, false when none was shown.
bool TfrmBattleSetup::CloseOverlay() {
  if (FBigView->isHidden()) return false;
  FBigView->hide();
  return true;
}

TMissionDef TfrmBattleSetup::ShownMission() const {
  return FCustomName.isEmpty() ? GetMission(FMissionId) : FCustomMission;
}

// Wraps any id into 0..count-1 in both directions; with a count of 10, -1 gives ((-1 % 10) + 10) %
// 10 = 9. Clears the custom map so the built-in one is shown.
void TfrmBattleSetup::SelectMission(int AMissionId) {
  FMissionId = ((AMissionId % BuiltInMissionCount) + BuiltInMissionCount) % BuiltInMissionCount;
  FCustomName.clear();
  FCustomFacings.clear();
  const TMissionDef m = GetMission(FMissionId);
  FMissionText->setText(QStringLiteral("Mise %1 / %2 · %3\n%4")
                            .arg(FMissionId + 1)
                            .arg(BuiltInMissionCount)
                            .arg(Q(MissionName(m)), Q(ObjectiveText(m.Objective))));
  RedrawPreview();
}

// Out-of-range indices are ignored. A free-play entry notifies OnPickMap first, then shows as a
// custom map; a built-in one goes through SelectMission.
void TfrmBattleSetup::SelectMapEntry(int AIndex) {
  if (AIndex < 0 || AIndex >= static_cast<int>(FMapList.size())) return;
  FEntry = AIndex;
  const TSetupMapEntry& e = FMapList[static_cast<size_t>(AIndex)];
  if (e.MissionId < 0) {
    if (OnPickMap) OnPickMap(e.Mission, e.Facings);
    FCustomFacings = e.Facings;  // the preview shows the map's own headings
    SetCustomMap(Q(e.Name), e.Mission);
  } else {
    SelectMission(e.MissionId);
  }
  // pos is 1-based among entries of the same size class; the third M map of five reads "M · 3 / 5
  // · name".
  int pos = 0, count = 0;
  for (size_t i = 0; i < FMapList.size(); ++i) {
    if (FMapList[i].SizeClass != e.SizeClass) continue;
    ++count;
    if (static_cast<int>(i) == AIndex) pos = count;
  }
  FMissionText->setText(QStringLiteral("%1 · %2 / %3 · %4\n%5")
                            .arg(QLatin1String(SizeLetter(e.SizeClass)))
                            .arg(pos)
                            .arg(count)
                            .arg(Q(e.Name), Q(ObjectiveText(ShownMission().Objective))));
}

// Selects the first entry of the chosen class; FEntry is untouched when the class has none.
void TfrmBattleSetup::SizeClick(int ASizeClass) {
  FSize = std::clamp(ASizeClass, 0, 2);
  ColourSizeButtons();
  for (size_t i = 0; i < FMapList.size(); ++i)
    if (FMapList[i].SizeClass == FSize) {
      SelectMapEntry(static_cast<int>(i));
      return;
    }
  // The previous selection stays the one that would be played.
  FMissionText->setText(QStringLiteral("Žádná mapa této velikosti"));
}

// In maps mode with the size row, steps cyclically among entries of the current class; n 4, p 0,
// step -1 gives index 3. If FEntry is not among them the first is taken. Otherwise the mission id
// steps and SelectMission wraps it.
void TfrmBattleSetup::StepClick(int AStep) {
  if (FMode == 0 && !FSizeRow->isHidden()) {
    std::vector<int> ofClass;
    for (size_t i = 0; i < FMapList.size(); ++i)
      if (FMapList[i].SizeClass == FSize) ofClass.push_back(static_cast<int>(i));
    if (ofClass.empty()) return;
    const auto it = std::find(ofClass.begin(), ofClass.end(), FEntry);
    const int n = static_cast<int>(ofClass.size());
    if (it == ofClass.end()) {
      SelectMapEntry(ofClass.front());
      return;
    }
    const int p = static_cast<int>(it - ofClass.begin());
    SelectMapEntry(ofClass[static_cast<size_t>(((p + AStep) % n + n) % n)]);
    return;
  }
  SelectMission(FMissionId + AStep);
}

// A second press on the selected tile starts the battle.
void TfrmBattleSetup::PickClick(int APick) {
  if (APick == FSelected) {
    StartClick();
    return;
  }
  SelectPick(APick);
}

// The selected tile gets a 3-wide gold outline, the others a 1-wide blue one. Codes outside 1..5,
// 7, 8, 9 leave title and text empty. Steppers show only for AI vs AI in maps mode; in WiFi mode
// the mission card and debug bonus show only when hosting.
void TfrmBattleSetup::SelectPick(int APick) {
  FSelected = APick;
  for (size_t i = 0; i < FTiles.size(); ++i) {
    const bool sel = FLevels[i] == APick;
    FTiles[i]->SetOutline(sel ? 0xFFFFD166 : 0xFF38BDF8, sel ? 3 : 1);
  }
  QString title, text;
  if (APick == 7) {
    title = QStringLiteral("Hostovat bitvu");
    text = QStringLiteral(
        "Založíš bitvu na své WiFi / hotspotu a vybereš misi. Soupeř zvolí Připojit. Hraješ za "
        "Královskou flotilu.");
  } else if (APick == 8) {
    title = QStringLiteral("Připojit se");
    text = QStringLiteral(
        "Najdeš hostitele ve stejné WiFi. Misi vybírá hostitel, uvidíš ji při startu. Hraješ za "
        "Piráty.");
  } else if (APick == 9) {
    title = QStringLiteral("AI vs AI (DEBUG)");
    text = QStringLiteral(
        "Obě flotily hraje AI (úrovně ‹ › výše). Převzít flotilu = dohraješ za Královské.");
  } else if (APick >= 1 && APick <= 5) {
    const TAILevelProfile prof = GetLevelProfile(APick);
    title = QStringLiteral("%1 (ELO %2)").arg(Q(LevelShortName(prof))).arg(prof.AIElo);
    text = Q(LevelDescription(prof));
  }
  if (!FNote.isEmpty()) text += QStringLiteral("\n\n") + FNote;
  FInfoTitle->setText(title);
  FInfoText->setText(text);
  FSteppers->setVisible(FMode == 0 && APick == 9);
  if (FMode == 2) {
    FMissionCard->setVisible(APick == 7);
    FBonus->setVisible(APick == 7 && FDebug);
  }
  RefreshSteppers();
  RefreshStart();
  DoLayout();
}

// Hotseat starts with pick 6 once player 2 is chosen, otherwise asks for player 2. Other modes
// need a selection above 0.
void TfrmBattleSetup::StartClick() {
  if (FMode == 1) {
    if (FP2Chosen) {
      if (OnStart) OnStart(6);
    } else if (OnPickP2) {
      OnPickP2();
    }
    return;
  }
  if (FSelected > 0 && OnStart) OnStart(FSelected);
}

void TfrmBattleSetup::BonusClick() {
  FBonuses = !FBonuses;
  RefreshBonus();
}

// Wraps within 1..5: 5 up gives ((4+1) % 5 + 5) % 5 + 1 = 1, 1 down gives 5.
void TfrmBattleSetup::LevelStep(bool ARoyal, int AStep) {
  int& lvl = ARoyal ? FRoyalLevel : FPirateLevel;
  lvl = ((lvl - 1 + AStep) % 5 + 5) % 5 + 1;
  RefreshSteppers();
}

// Rendered afresh at width 1000 on every opening, sized to the whole screen and raised above its
// siblings.
void TfrmBattleSetup::PreviewClick() {
  auto* big = static_cast<TBigMapView*>(FBigView);
  big->SetImage(RenderMapPicture(ShownMission(), 1000,
                                 FCustomName.isEmpty() ? std::vector<Byte>{} : FCustomFacings));
  big->setGeometry(rect());
  big->show();
  big->raise();
}

// Rendered at width 360 and scaled down by TImageView; facings apply only to a custom map.
void TfrmBattleSetup::RedrawPreview() {
  FPreviewImg = RenderMapPicture(ShownMission(), 360,
                                 FCustomName.isEmpty() ? std::vector<Byte>{} : FCustomFacings);
  static_cast<TImageView*>(FPreview)->SetImage(FPreviewImg);
}

// The selected size class gets amber colours, the others the default blue.
void TfrmBattleSetup::ColourSizeButtons() {
  for (int i = 0; i < 3; ++i) {
    TFlatButton* b = FSizeBtn[static_cast<size_t>(i)];
    if (i == FSize)
      b->SetColors(0xFFB45309, 0xFFF59E0B, 0xFFFFFFFF);
    else
      b->SetColors(0xFF1E3A5F, 0xFF38BDF8, 0xFFFFFFFF);
  }
}

void TfrmBattleSetup::RefreshBonus() {
  if (FBonuses) {
    FBonus->setText(QStringLiteral("Bonusy kapitánů: ANO (DEBUG)"));
    FBonus->SetColors(0xFF13233A, 0xFFFFD166, 0xFFFFFFFF);
  } else {
    FBonus->setText(QStringLiteral("Bonusy kapitánů: NE (DEBUG)"));
    FBonus->SetColors(0xFF13233A, 0xFF38BDF8, 0xFFFFFFFF);
  }
}

// Hotseat captions depend on player 2; elsewhere host and join have their own, and every other
// pick sails.
void TfrmBattleSetup::RefreshStart() {
  QString c;
  if (FMode == 1)
    c = FP2Chosen ? QStringLiteral("⚓ Vyplout do bitvy") : QStringLiteral("👥 Vyber hráče 2");
  else if (FSelected == 7)
    c = QStringLiteral("📡 Hostovat bitvu");
  else if (FSelected == 8)
    c = QStringLiteral("🔎 Hledat hru");
  else
    c = QStringLiteral("⚓ Vyplout do bitvy");
  FStart->setText(c);
}

// Texts follow the current levels; index 0 is the royal fleet.
void TfrmBattleSetup::RefreshSteppers() {
  for (int i = 0; i < 2; ++i) {
    const TAILevelProfile prof = GetLevelProfile(i == 0 ? FRoyalLevel : FPirateLevel);
    FStepText[static_cast<size_t>(i)]->setText(
        QStringLiteral("%1 (ELO %2)").arg(Q(LevelShortName(prof))).arg(prof.AIElo));
  }
}

// Feeds the current visibility into SetupLayout; hotseat counts no picks. An invalid result leaves
// every widget where it was.
void TfrmBattleSetup::DoLayout() {
  TSetupLayoutIn in;
  in.W = FBody->width();
  in.H = FBody->height();
  in.Mode = FMode;
  in.SizeRow = !FSizeRow->isHidden();
  in.MissionCard = !FMissionCard->isHidden();
  in.Steppers = !FSteppers->isHidden();
  in.Bonus = !FBonus->isHidden();
  in.PickCount =
      FMode == 1 ? 0 : static_cast<int>(std::count(FTileShown.begin(), FTileShown.end(), true));
  const TSetupLayout L = SetupLayout(in);
  if (!L.Valid) return;
  FLayout = L;
  auto place = [](QWidget* w, const QRectF& r) {
    // Empty rectangles are skipped, so a hidden card keeps its old geometry.
    if (!r.isEmpty()) w->setGeometry(r.toRect());
  };
  place(FCapCard, L.Captain);
  place(FP2Card, L.Player2);
  place(FSizeRow, L.SizeRow);
  place(FMissionCard, L.Mission);
  place(FSteppers, L.Steppers);
  place(FBonus, L.Bonus);
  place(FInfoCard, L.Info);
  // The pick area hides when the layout left it no height.
  FPickArea->setVisible(FMode != 1 && !L.Picks.isEmpty());
  place(FPickArea, L.Picks);
  size_t k = 0;
  for (size_t i = 0; i < FTiles.size(); ++i) {
    // Shown tiles take the layout slots in order; those beyond the slots, such as all of them when
    // PickTileRects found no room, are hidden.
    if (!FTileShown[i] || k >= L.Tiles.size()) {
      FTiles[i]->hide();
      continue;
    }
    FTiles[i]->setGeometry(L.Tiles[k++].toRect());
    FTiles[i]->show();
  }
  // Keeps an open overlay covering the whole screen.
  if (!FBigView->isHidden()) FBigView->setGeometry(rect());
}

// Only the overlay follows the screen here; the body's cards follow through the event filter.
void TfrmBattleSetup::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  if (!FBigView->isHidden()) FBigView->setGeometry(rect());
}

// Nothing is swallowed; the event always continues to the base handler.
bool TfrmBattleSetup::eventFilter(QObject* AObj, QEvent* AEvent) {
  if (AObj == FBody && AEvent->type() == QEvent::Resize) DoLayout();
  return QWidget::eventFilter(AObj, AEvent);
}

void TfrmBattleSetup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Col(0xFF0B1320));
}

}  // namespace kel
