// The captain screens and the settings for --screenshots.
#include <QLineEdit>
#include <functional>

#include "app/screens/captain_frame.h"
#include "app/screens/captains_frame.h"
#include "app/screens/settings_frame.h"
#include "app/shell/main_window.h"

namespace kel {

void RenderCaptainScreens(TFormMain& w, const std::function<void(const char*)>& ASave) {
  w.ShowCaptainScreen(cmEdit);
  ASave("captain_edit");

  // A new captain whose code is out of range: its box is outlined red.
  w.ShowCaptainScreen(cmNew);
  TfrmCaptain* c = w.CaptainFrame();
  c->NameEdit()->setText(QStringLiteral("Drake"));
  c->CodeEdit()->setText(QStringLiteral("100"));
  c->PickAvatar(10);
  c->FlagNextClick();
  c->BtnCreateClick();
  ASave("captain_new_bad_code");
  c->AvatarClick();
  ASave("captain_picker");
  c->PickerBackClick();

  w.ShowSettings();
  w.SettingsFrame()->SetPage(0);
  ASave("settings_game");
  w.SetCropUnlocked(true);
  w.ShowSettings();
  w.SettingsFrame()->SetPage(1);
  ASave("settings_more");

  // Captains in memory only, so the next window starts as before.
  const std::string active = w.Profiles().ActiveId();
  w.Profiles().AddPlayer("Anne Bonny", 12, 0, false, 7, false);
  w.Profiles().AddPlayer("Drake", 3, 0, false, 2, false);
  w.Profiles().SetActive(active);
  w.ShowCaptainList();
  ASave("captains_list");
  w.ShowMenu();
}

}  // namespace kel
