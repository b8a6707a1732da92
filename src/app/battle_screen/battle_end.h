// The end of a battle on the screen: the decisions come from the battle session's
// game-over rules (battle/game_over.h); the window (battle_end.cpp) shows them.
#pragma once

#include "battle/game_over.h"
