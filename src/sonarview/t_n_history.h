// The sonar history task (task 30, mailbox 31, published as "TSMG"):
// decides which beams the ping task transmits and keeps the sonar picture.
//
// What stands here until the sonar views come: the task registers the
// sonar display settings the ping task reads ("SSTS", "SSSV", "SSSP",
// "SSLD"), publishes its mailbox, fills the ping list at its start and on
// changes of "SSTS", "SSSV" and "SSEN", and then signals SEMA_TNHIST_WAIT;
// display columns are taken from the processing task's accumulators and
// counted, not yet drawn; each column's fish go into the beam's fish
// history.
#pragma once

#include "kernel/l_types.h"
#include "sonar/s_fishid.h"
#include "ui/layer_id.h"

// The task's entry; never returns.
void T_N_HISTORY_vMain(void);

// The lower depth range shown, metres: "SSLD", or 0 while it means
// automatic.
float T_N_HISTORY_fGetLowerRangeForDisplay();

// TRUE when the view and pane show the 2D sonar picture that owns the
// cursor: 21, 30, 32, 33, 38, 39, 61, 62 and 64 in any pane; the left pane
// of 29, 42, 50 and 67; the right pane of 40, 58 and 59. UNKNOWN_VIEW and
// UNKNOWN_SPLIT ask about the current view ("CVEW") and pane ("CVAS").
BOOLEAN T_N_HISTORY_bIsMyCursorView(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit);

// Rebuilds the ping list from the beam selection and the current transducer
// (beam 0 when "SSSV" is 0 or 5, beam 1 unless the transducer is 19 or 20),
// holding RES_PINGLIST across the rebuild.
void T_N_HISTORY_vSelectPingMode();

// Adds u32NumColumns display columns of a beam (0-4) from its return
// accumulator, in the caller's thread: takes RES_TSU, then RES_HISTORY, and
// hands each column over into a stored column of 2,048 samples. 0 adds none.
void T_N_HISTORY_vAddColumns(U32 u32NumColumns, U8 Beam, U8 u8Transducer);

// The fish history of a beam's columns (null for a beam above 4); read it
// holding RES_FISHID.
const FISH_TARGET_HISTORY* T_N_HISTORY_pFishHistory(U8 Beam);

// The columns added for a beam since the start (0 for a beam above 4).
U32 T_N_HISTORY_u32ColumnsAdded(U8 Beam);
