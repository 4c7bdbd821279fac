// The processing task (task 11, mailbox 9, published as "TSNR"): turns every
// ping the ping task mails into display data and live values. Per ping it
// filters the raw samples and applies the time-varied gain, asks the bottom
// finder for the depth and publishes the beam's depth entry and the best
// depth, scans for fish, folds the display samples into the beam's return
// accumulator, puts the descriptor back into Q_PING and has the sonar
// history add display columns. The sonar views take the accumulated data
// out through the hand-over below.
#pragma once

#include <atomic>

#include "kernel/l_types.h"
#include "platform/beam.h"
#include "sonar/s_fishid.h"
#include "sonar/t_n_ping.h"

struct TSU_STORE_COLUMN;

// The speed of sound in water, metres per second; every conversion between
// echo time and depth uses it. 1463, or 1500 while "SSWA" is non-zero (set
// by the sonar history).
extern std::atomic<U32> g_u32SpeedOfSoundInWater;

constexpr U32 T_N_PROCESS_BEAMS = 5;

// The task's entry; never returns.
void T_N_PROCESS_vMain(void);

// --- return accumulators and the display hand-over --------------------------
// Each beam's accumulator gathers the sample-wise maximum of its pings since
// the display last took the data, and keeps the newest ping alone for the
// real-time displays. Each call takes the beam's accumulator lock for its
// whole run; a beam above 4 has none.

enum ACCUMULATOR_STATUS : U32 {
  ACCUMULATOR_HAD_NO_DATA = 0,
  ACCUMULATOR_HAD_NEW_DATA = 1,
  ACCUMULATOR_HAD_NO_NEW_DATA = 2,
};

// Hands the beam's accumulated samples to the display and flips its double
// buffer. When no ping came since the last call: with bForceResample the
// last data is handed over again (NEW_DATA), else NO_NEW_DATA when there is
// last data, NO_DATA when not, and nothing is resampled. Handing over fills
// the store column (sample factor ceil(samples / u32TSUDataLength), never
// past u32TSUDataLength; a capacity of 0 stores no sample), the display
// destination from the stored column, the zoom destination from the raw
// accumulated samples, and copies the fish list; every pointer but
// pbNoiseTooHigh may be null. In every case the beam's fish list is emptied.
ACCUMULATOR_STATUS T_N_PROCESS_eGetDataForDisplay(
    BEAM Beam, TSU_STORE_COLUMN* pTsuStore, U8* pu8DisplayDestination, U32 u32InputOffset,
    U32 u32InputSamplesToUse, U8* pu8ZoomDestination, U32 u32ZoomInputOffset, U32 u32ZoomInputSamplesToUse,
    FISH_TARGET_LIST* pFishTargetList, U32 u32SizeOfDisplayDestination, U32 u32SizeOfZoomDestination,
    BOOLEAN bForceResample, BOOLEAN* pbNoiseTooHigh);

// Resamples the beam's newest ping into a real-time display column; nothing
// for a null destination.
void T_N_PROCESS_vGetRtsDataForDisplay(BEAM Beam, U8* pu8DisplayDestination, U32 u32InputOffset,
                                       U32 u32InputSamplesToUse, U32 u32SizeOfDestination);

// Empties all five accumulators (counts, marks, position, depths, fish, time
// stamp); the newest ping and the buffer in use stay.
void T_N_PROCESS_vClearAllAccumulators();

// The beam's smoothed bottom index (0 for a beam above 4).
U32 T_N_PROCESS_u32GetSmoothedDepthInSamples(BEAM Beam);

// --- best depth ----------------------------------------------------------------
// One best depth from the beams' depth entries ("IDE2" 200 kHz, "IDE8" low
// frequency, "IDE4" KW, "IDES" short transmit), with counters that decide
// which beam is trusted lately. The processing task and the view task both
// advance the counters; a lock of their own serialises them.

// The best depth of the beams' depth entries, metres (0: none).
float fSelectBestDepth();
// The three-beam choice (200 kHz, low frequency, short transmit; 0 for
// none), advancing the counters.
float T_N_PROCESS_fSelectBestDepthInMeters(float f200depth, float fLFdepth, float fShortTxDepth);
// The same choice for two bottoms given as indexes of 26 µs samples; the
// index of the chosen one. Called by the sonar views.
U32 T_N_PROCESS_u32SelectBestDepthInSamples(U32 u32DepthSamples200, U32 u32DepthSamplesLF);
// The 200 kHz / KW rule on its own; nothing in the unit calls it.
float T_N_PROCESS_fSelectBestDepthInMetersKWModels(float f200depth, float f455depth);
// Publishes a best depth as "IDEP" (6 s time-out, none in playback) at most
// every 251 ms and checks the depth alarm; a depth of 0 publishes nothing.
void T_N_PROCESS_vUpdateDepthInDatabase(float fDepthInMetres);

// --- operations nothing in the unit calls ---------------------------------------

// TRUE when a ping of this beam adds display columns: beam 0-4 with
// transmit cycles.
BOOLEAN bCheckAddColumns(BEAM Beam, U8 u8TransmitCycles, U8 u8Transducer);
// Keeps a damped noise value per beam and sets its noise-too-high flag at
// the beam's threshold + 25, clearing it at the threshold or below.
void T_N_PROCESS_vUpdateNoiseTooHighFlags(BEAM Beam, U8 u8NoiseMeasure);
// Keeps the last five noise levels of beams 0 and 1 and switches the energy
// criterion on after six pings whose average noise of beam 1 is above 50, off
// after six without.
void vAddToNoiseHistory(PING_DESCRIPTOR* pReturn);

// --- the task's own steps, open to tests ------------------------------------------
// They run in the processing task's thread and share its statics: call them
// only while the task does not run.

// Registers the task's settings (at priority 2 when bForceFactoryDefaults)
// and asks for their current values.
void T_N_PROCESS_vRegisterDatabaseItems(BOOLEAN bForceFactoryDefaults);
// A settings notice as the task applies it (the notice is not disposed of).
void T_N_PROCESS_vHandleNewData(const struct MESSAGE_NEW_DATA* pNotice);
// One ping through the pipeline up to and including its return to Q_PING
// and the display columns.
void T_N_PROCESS_vProcessPing(PING_DESCRIPTOR* pPing);
// The noise-too-high flag of a beam (FALSE above 4).
BOOLEAN T_N_PROCESS_bNoiseTooHigh(BEAM Beam);
