// The names of the 30 waypoint symbols, one language text table each
// (Wypt_Airport … Wypt_Wreck), in the order of their codes 0xFDD0 + n:
// generated from the language sources with every other text. Korean and
// Chinese have names of their own; every other language shows the table's
// name with a leading slash.
#pragma once

#include "lang/lang.h"
