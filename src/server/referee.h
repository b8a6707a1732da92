// The service's referee: each running game's battle, played through a battle session with
// both seats remote, exactly as a peer plays it. The stored game is the truth; the referee
// rebuilds a battle from it whenever its copy is missing or behind (another process moved
// the game, or this one restarted).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rules/types.h"

namespace kel {

struct TRefAction {
  int Turn = 0;
  std::string Data;  // the action's JSON text
};

// What the referee needs of a stored game to build its battle.
struct TRefGame {
  std::int64_t Id = 0;
  std::string SetupJson;
  std::string GuestSideJson;
  int Turn = 1;  // the half-turn now being played
  std::int64_t LastSeq = 0;
};

// The owner a side commands (side 1 hosts and commands the setup's "hside").
Byte OwnerOfSide(const std::string& ASetupJson, int ASide);
// Whether a setup names a built-in mission; the referee refuses anything else.
bool SetupIsPlayable(const std::string& ASetupJson);

class TReferee {
 public:
  TReferee();
  ~TReferee();
  // Checks one action of AOwner in half-turn ATurn against the battle and applies it;
  // empty when legal, else the rules' refusal. ALoad gives the stored actions when the
  // battle must be rebuilt.
  std::string Act(const TRefGame& AGame, const std::vector<TRefAction>& AStored, Byte AOwner,
                  const std::string& AData, std::int64_t ASeq);
  // The state hash before the half-turn ends, then the end itself (EndTurn of the session,
  // which checks the end-of-turn victory first).
  std::int64_t HashNow(const TRefGame& AGame, const std::vector<TRefAction>& AStored);
  void EndHalfTurn(const TRefGame& AGame, const std::vector<TRefAction>& AStored);
  // The winning owner the rules see, 0 while the battle goes on.
  Byte Winner(const TRefGame& AGame, const std::vector<TRefAction>& AStored);
  // Whether a rebuild needs the stored actions (the copy is missing or behind).
  bool NeedsHistory(const TRefGame& AGame);
  void Forget(std::int64_t AGameId);
  size_t Count();

 private:
  struct TBattle;
  TBattle& Battle(const TRefGame& AGame, const std::vector<TRefAction>& AStored);
  std::mutex FLock;
  std::map<std::int64_t, std::unique_ptr<TBattle>> FBattles;
};

}  // namespace kel
