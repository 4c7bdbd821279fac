// The short texts of the display units, one language text table each (sm,
// km, kts_LC … Mid_kpa): generated from the language sources with every
// other text; the unit conversion hands them out through
// H_DATABASE_pcUnitsString.
#pragma once

#include "lang/lang.h"
