// The transducer module: which transducer is in use and what it can do.
//
// What stands here is what the sonar acquisition needs until the transducer
// table and its menu and view registrations come: the current transducer as
// last enabled, and fixed answers for its range, its low frequency and the
// model's beams.
#pragma once

#include "kernel/l_types.h"

// Makes the transducer current (0: none); nothing changes when it already
// is.
void S_TRANSDUCER_vEnable(U8 u8RequestedTransducer);
// The id last enabled; 0 before the first.
U8 S_TRANSDUCER_u8CurrentTransducer();
// The deepest range pinged, metres: 200.
float S_TRANSDUCER_fMaximumDepthRangeMetres();
// "CSFL" x 1000 Hz (0 while "CSFL" cannot be read).
U32 S_TRANSDUCER_u32LFBeamFrequencyHertz();
// The model's beam mask: beams 0 and 1 (3).
U32 S_TRANSDUCER_u32GetBeamsSupportedByModel();
// TRUE when the selected transducer is the factory default: "SSTS" cannot
// be read, or equals "SSTD" when that can be read, else 1.
BOOLEAN S_TRANSDUCER_bIsDefaultTransducer();
// TRUE when the selected transducer ("SSTS") images sideways: 5, 9, 10, 16,
// 25, 26, 31 or 34; FALSE for any other and when "SSTS" cannot be read.
BOOLEAN S_TRANSDUCER_bIsFlankview();
// TRUE when the selected transducer ("SSTS") images downwards: 15, 17, 18,
// 26, 28, 30, 31, 33 or 35; FALSE for any other and when "SSTS" cannot be
// read.
BOOLEAN S_TRANSDUCER_bIsKeelview();
// The 2-D colour-mode menu of the transducer; it registers nothing yet.
void S_TRANSDUCER_vSet2DSonarColorModeMenu(BOOLEAN bOn);
