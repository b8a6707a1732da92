// The battle setup in its three modes: single battles against the computer (the map list
// by size, the mission card with its preview, the opponent tiles), hotseat (the second
// player's card) and the local-network game. The frame only reports the player's pick;
// the window starts the battle.
#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "rules/map_v2.h"
#include "rules/types.h"

class QLabel;

namespace kel {

class TFlatButton;
class TGfxHelper;
class TPicTile;
class TPictureBox;

// One entry of the map list: a built-in mission (MissionId 0..5) or a map carried inside
// the entry (MissionId -1, with its starting headings).
struct TSetupMapEntry {
  std::string Name;
  int SizeClass = 2;  // 0 small, 1 medium, 2 large
  int MissionId = -1;
  TMissionDef Mission;
  std::vector<Byte> Facings;
};

// The six built-in missions (large), then every free-play map of the campaigns in order.
std::vector<TSetupMapEntry> BuildSetupMapList(const std::vector<TCampaignV2>& ACampaigns);

// What the mission card says the mission asks for.
std::string ObjectiveText(const TObjective& AObjective);

// The map as a small picture: terrain, ships (green Royal, red Pirates) and a gold ring
// on the target hex. ASize is the width (at least 64).
QImage RenderMapPicture(const TMissionDef& AMission, int ASize,
                        const std::vector<Byte>& AFacings = {});

// Where the blocks of the setup body go (W x H, gap 8). Empty rectangles are hidden.
struct TSetupLayoutIn {
  double W = 0;
  double H = 0;
  int Mode = 0;  // 0 maps, 1 hotseat, 2 local network
  bool SizeRow = false;
  bool MissionCard = true;
  bool Steppers = false;
  bool Bonus = false;
  int PickCount = 0;  // visible pick tiles
};
struct TSetupLayout {
  bool Valid = false;
  QRectF Captain, Player2, SizeRow, Mission, Picks, Steppers, Bonus, Info;
  // The pick tiles inside Picks (relative to it), in visible order.
  std::vector<QRectF> Tiles;
};
TSetupLayout SetupLayout(const TSetupLayoutIn& AIn);
// N tiles in rows of three, each row centred, inside an area Wa x Ha; none below 20.
std::vector<QRectF> PickTileRects(double Wa, double Ha, int N);

class TfrmBattleSetup : public QWidget {
 public:
  explicit TfrmBattleSetup(QWidget* AParent = nullptr);

  // The pictures of the eight pick tiles in the order of the picks 1..5, 9, 7, 8.
  void Init(TGfxHelper* AGfx, const std::vector<QString>& AFaceRes, bool ADebug);
  void ShowMaps(int AMissionId, int ALevel);
  void ShowHotseat(int AMissionId);
  void ShowWifi(int AMissionId);
  void SetCaptain(const QString& AAvatarRes, const QString& AName, const QString& AInfo);
  void SetPlayer2(const QString& AAvatarRes, const QString& AName, const QString& AInfo,
                  bool AChosen);
  void SetCustomMap(const QString& AName, const TMissionDef& AMission);
  void SetMapList(std::vector<TSetupMapEntry> AList);
  // A line added under every pick's info text (empty for none).
  void SetInfoNote(const QString& ANote);
  // Hides the full-window preview; true when it was shown.
  bool CloseOverlay();

  // What a press does, for the buttons and the tests.
  void SelectMission(int AMissionId);
  void SelectMapEntry(int AIndex);
  void SizeClick(int ASizeClass);
  void StepClick(int AStep);  // the mission card's ‹ (-1) and › (+1)
  void PickClick(int APick);  // a pick tile
  void SelectPick(int APick);
  void StartClick();
  void BonusClick();
  void LevelStep(bool ARoyal, int AStep);  // the computer-versus-computer steppers
  void PreviewClick();

  int MissionId() const { return FMissionId; }
  const QString& CustomMapName() const { return FCustomName; }
  const TMissionDef& CustomMission() const { return FCustomMission; }
  int RoyalLevel() const { return FRoyalLevel; }
  int PirateLevel() const { return FPirateLevel; }
  bool Bonuses() const { return FDebug && FBonuses; }
  int Mode() const { return FMode; }
  int Selected() const { return FSelected; }
  int Entry() const { return FEntry; }
  int SizeClass() const { return FSize; }
  bool Player2Chosen() const { return FP2Chosen; }
  const std::vector<TSetupMapEntry>& MapList() const { return FMapList; }
  QString Title() const;
  QString MissionText() const;
  QString InfoTitle() const;
  QString InfoText() const;
  QString StartCaption() const;
  QString StepperText(bool ARoyal) const;
  bool PickVisible(int APick) const;
  bool SizeRowShown() const;
  bool MissionCardShown() const;
  bool Player2CardShown() const;
  bool SteppersShown() const;
  bool OverlayShown() const;
  const TSetupLayout& Layout() const { return FLayout; }
  // The preview picture on the card (size 360).
  const QImage& Preview() const { return FPreviewImg; }

  std::function<void(int)> OnStart;
  std::function<void()> OnBack;
  std::function<void()> OnPickP2;
  std::function<void(const TMissionDef&, const std::vector<Byte>&)> OnPickMap;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  bool eventFilter(QObject* AObj, QEvent* AEvent) override;

 private:
  void SetMissionText(const QString& AHead);
  void RedrawPreview();
  void ColourSizeButtons();
  void RefreshBonus();
  void RefreshStart();
  void RefreshSteppers();
  void DoLayout();
  int TileIndexOf(int APick) const;
  // The mission the preview and the objective text stand for.
  TMissionDef ShownMission() const;

  TGfxHelper* FGfx = nullptr;
  std::vector<QString> FFaceRes;
  bool FDebug = false;
  std::array<TPicTile*, 8> FTiles{};
  std::array<int, 8> FLevels{{1, 2, 3, 4, 5, 9, 7, 8}};
  int FTileCount = 8;
  std::array<bool, 8> FTileShown{};
  int FSelected = 0;
  int FMissionId = 0;
  QString FCustomName;
  TMissionDef FCustomMission;
  std::vector<Byte> FCustomFacings;
  int FRoyalLevel = 3;
  int FPirateLevel = 3;
  int FMode = 0;
  bool FP2Chosen = false;
  bool FBonuses = false;
  std::vector<TSetupMapEntry> FMapList;
  int FSize = 2;
  int FEntry = -1;
  QString FNote;
  TSetupLayout FLayout;
  QImage FPreviewImg;

  QLabel* FTitle;
  TFlatButton* FBack;
  QWidget* FBody;
  QWidget* FCapCard;
  TPictureBox* FCapPic;
  QLabel* FCapName;
  QLabel* FCapInfo;
  TFlatButton* FP2Card;
  TPictureBox* FP2Pic;
  QLabel* FP2Name;
  QLabel* FP2Info;
  QWidget* FSizeRow;
  std::array<TFlatButton*, 3> FSizeBtn{};
  QWidget* FMissionCard;
  QLabel* FMissionText;
  TFlatButton* FPrev;
  TFlatButton* FNext;
  QWidget* FPreview;
  QWidget* FPickArea;
  QWidget* FSteppers;
  std::array<QLabel*, 2> FStepText{};
  TFlatButton* FBonus;
  QWidget* FInfoCard;
  QLabel* FInfoTitle;
  QLabel* FInfoText;
  TFlatButton* FStart;
  QWidget* FBigView;
};

}  // namespace kel
