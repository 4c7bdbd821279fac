// The names of the 30 waypoint symbols, one language text table each, in the
// order of their codes 0xFDD0 + n. Korean and Chinese have names of their
// own; every other language shows the table's name with a leading slash.
#pragma once

#include "lang/lang.h"

extern LANGUAGE_TEXT_TABLE Wypt_Airport;
extern LANGUAGE_TEXT_TABLE Wypt_Anchor;
extern LANGUAGE_TEXT_TABLE Wypt_Base_Marine_Culture;
extern LANGUAGE_TEXT_TABLE Wypt_Beverage;
extern LANGUAGE_TEXT_TABLE Wypt_Boat_Ramp;
extern LANGUAGE_TEXT_TABLE Wypt_Buoy;
extern LANGUAGE_TEXT_TABLE Wypt_Camp;
extern LANGUAGE_TEXT_TABLE Wypt_Circle;
extern LANGUAGE_TEXT_TABLE Wypt_Danger;
extern LANGUAGE_TEXT_TABLE Wypt_Diamond;
extern LANGUAGE_TEXT_TABLE Wypt_Drilling_Platform;
extern LANGUAGE_TEXT_TABLE Wypt_Duck;
extern LANGUAGE_TEXT_TABLE Wypt_Fish;
extern LANGUAGE_TEXT_TABLE Wypt_Flag;
extern LANGUAGE_TEXT_TABLE Wypt_Gas;
extern LANGUAGE_TEXT_TABLE Wypt_Home;
extern LANGUAGE_TEXT_TABLE Wypt_Hydrologic_Station;
extern LANGUAGE_TEXT_TABLE Wypt_Medical;
extern LANGUAGE_TEXT_TABLE Wypt_Moor;
extern LANGUAGE_TEXT_TABLE Wypt_Pattern;
extern LANGUAGE_TEXT_TABLE Wypt_Phone;
extern LANGUAGE_TEXT_TABLE Wypt_Pier;
extern LANGUAGE_TEXT_TABLE Wypt_Restaurant;
extern LANGUAGE_TEXT_TABLE Wypt_Rocks;
extern LANGUAGE_TEXT_TABLE Wypt_Shower;
extern LANGUAGE_TEXT_TABLE Wypt_Slip;
extern LANGUAGE_TEXT_TABLE Wypt_Timber;
extern LANGUAGE_TEXT_TABLE Wypt_Water;
extern LANGUAGE_TEXT_TABLE Wypt_Weeds;
extern LANGUAGE_TEXT_TABLE Wypt_Wreck;
