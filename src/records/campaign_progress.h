// Campaign progress of a captain: the stars won on each map, kept as the text
// "Id#map=stars;" per entry in the profile's CampStars, and the rules that unlock maps.
// Pure functions on values; the screen saves the profile after a change.
#pragma once

#include <string>
#include <string_view>

namespace kel {

// Stars 0..3 of the map (index from 0) of the campaign with AId; 0 when there is no entry
// or its value is not a digit.
int CampStarsRead(std::string_view AText, std::string_view ACampId, int AMap);
// Stores the stars when they beat the stored value: the old entry goes, the new one is
// appended at the end. False (AText unchanged) otherwise.
bool CampStarsWrite(std::string& AText, std::string_view ACampId, int AMap, int AStars);

// Stars the previous map must hold to open map AMap of a campaign of AMapCount maps: none
// for the first map, 2 for the last map of a campaign longer than two maps, else 1.
int CampStarsNeededFor(int AMapCount, int AMap);

// Stars of a won battle from the winning side's ships: 3 when all survived, 1 when fewer
// than 70 % did (or the side had none), else 2.
int WinStars(int AAlive, int AAll);

// "★" for each star and "☆" for the rest up to 3.
std::string StarString(int AStars);

}  // namespace kel
