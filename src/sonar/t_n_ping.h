// The ping task (task 12, mailbox 8, published as "TPNG"): owns the ping
// descriptors and their sample buffers, the ping list and the settings that
// shape a ping. Per free descriptor it takes the next listed beam, aims the
// ping (depth to ping and to listen), writes the 247-byte transmit command
// to the sonar co-processor, takes the receive block apart into the
// descriptor and mails it to the processing task, which puts the descriptor
// back into the free queue Q_PING when it is done.
#pragma once

#include <span>

#include "core/u_convert.h"  // UNIT_TYPE
#include "kernel/l_types.h"
#include "kernel/message.h"
#include "platform/beam.h"
#include "sonar/s_fishid.h"

constexpr U32 T_N_PING_DESCRIPTORS = 18;
constexpr U32 T_N_PING_MAX_SAMPLES = 33000;  // a descriptor's sample buffer
constexpr U32 T_N_PING_LIST_SIZE = 10;

// Position of a ping, from the live entries "ILAT" and "ILON".
struct SONAR_PING_LOCATION {
  BOOLEAN bPositionValid;  // both entries valid
  S32 s32LongitudeMM;      // mercator
  S32 s32LatitudeMM;       // mercator
};

// One ping.
struct PING_DESCRIPTOR {
  BEAM Beam;                           // beam of the ping; 255 none
  U8 u8AdcChannel;                     // receive channel
  U8 u8TransmitCycles;                 // cycles of the first transmit pulse
  U8 u8TransmitPower;                  // 1 for every received ping
  U32 u32NumberOfSamples;              // samples in pu8RawSonarData, at most 33,000
  U8* pu8RawSonarData;                 // 33,000-byte raw sample buffer
  U8* pu8TvgdData;                     // 33,000-byte buffer of gain-corrected samples
  BOOLEAN bSimulated;                  // simulated ping
  U32 u32SamplePeriodMicroSeconds;     // 26 for received pings
  U16 u16MilliSecondsBetweenPings;     // 0 at start
  U16 u16MilliSecondsBeforeNextPing;   // 0 at start
  FISH_TARGET_LIST SimulatedFishList;  // fish of a synthesised ping
  SONAR_PING_LOCATION Location;        // where the ping was taken
  float fDepthMetres;                  // bottom depth (processing)
  float fDepthOffsetFeet;              // depth offset
  U8 u8NoiseLevel;                     // mean of the noise samples
  U8 u8PeakNoiseLevel;                 // largest noise sample
  U8 u8Transducer;                     // selected transducer ("SSTS")
  U32 u32TransmitFrequencyHertz;       // transmit frequency
  U32 u32TimeStampMilliSeconds;        // free-running clock when prepared
  U8 u8BandwidthControl;               // bandwidth code
  U32 u32PingIndex;                    // ping index
  BOOLEAN bReversePing;                // reversed ping
  U32 u32PPIPositionInfo;              // rotating-display position
};

// The mail of one ping to the processing task (M_PROCESS); the receiver
// disposes of it and returns the descriptor to Q_PING.
struct PING_MESSAGE {
  GENERIC_MESSAGE Header;              // Cmd = CMD_ID_SONAR_PROCESS_PING
  PING_DESCRIPTOR* pReturnDescriptor;  // the filled descriptor
};

// The task's entry; never returns (after a shutdown it only disposes of
// mail).
void T_N_PING_vMain(void);

// Appends Beam to the ping list: TRUE; FALSE (nothing changes) when the list
// holds 10 beams. Takes RES_PINGLIST (recursive: the sonar history holds it
// around a whole rebuild). bFromNetwork is not used.
BOOLEAN T_N_PING_bAddBeamToPingList(BEAM Beam, BOOLEAN bFromNetwork);

// Under RES_PINGLIST: every used position 255, size 0. The walk goes on
// from the stored index, or from the head once that lies past the new size.
void T_N_PING_vClearPingList(BOOLEAN bFromNetwork);

// Copies the ping list (at most u32Room beams, transmit order) under
// RES_PINGLIST and returns its length.
U32 T_N_PING_u32CopyPingList(BEAM* pBeams, U32 u32Room);

// TRUE when a lower depth range (metres) means automatic: in feet below 2,
// in metres or fathoms below 1; FALSE in any other unit. A pure function.
BOOLEAN T_N_PING_bAutoDepthRange(float fLowerDepthSetting, UNIT_TYPE DepthUnits);

// Records the display task's standby request (TRUE entering, FALSE leaving).
// Pinging does not follow it: it is governed by "SSEN" and the system state.
// A one-byte store, callable from any thread.
void T_N_PING_vSonarStandbyMode(BOOLEAN bOn);

// Puts the characters of a zero-ended string into Q_TRANSMIT_UART1 one by
// one, waiting for room. Nothing in the unit calls it.
void T_N_PING_vSendString(U8* pu8String);

// Empty; nothing calls them.
void T_N_PING_vSetSideBeamRange(float fSideBeamRange);
void T_N_PING_vRecordPlayback();

// --- the task's own steps, open to tests ----------------------------------------
// They run in the ping task's thread and share its statics: call them only
// while the task does not run.

// Depth to ping (returned) and to listen (*pfDepthToListen), in metres, from
// the live depth "IDEP", the lower display depth "CSLD", the settings and the
// shared sonar state; the listening factor steps on by one per call.
float fLocalFindDepthToPing(float* pfDepthToListen);
// Ice mode: limits both depths to the displayed range + 2 m.
void T_N_PING_vModifyPingDepth(float* fDepthToPing, float* fDepthToListen);
// The receive bandwidth code (1, 2 or 3) of a beam.
U8 u8FetchBandwidth(BEAM beam);
// Samples to ask for a listening depth: ((d x 2,000,000 / c) + 13) / 26, at
// most what a descriptor holds; 0 for a depth that is not a positive number.
U32 T_N_PING_u32SamplesForDepth(float fListenMetres);
// Fills the descriptor from an echoed sequence: the beam from the first
// pulse's frequency against "CSF2", the receive bits and the transducer;
// for a beam other than 255 also period, frequency, samples (at most
// 33,000), cycles, power 1 and transducer.
void vConvertSideScanTxSequenceToPingDescriptor(const struct TX_SEQUENCE* pSeq, PING_DESCRIPTOR* pPing);
// Takes a receive block (the bytes read) apart into the descriptor: TRUE
// for a ping (beam, period, frequency, cycles, the samples of channel 0 the
// block holds, noise levels of the noise bytes it holds); FALSE when it
// holds none (too short for its sequence, beam 255, no echo sample within
// the bytes read). Records the echoed failure byte.
BOOLEAN T_N_PING_bTakeReceiveBlock(std::span<const U8> block, PING_DESCRIPTOR* pPing);
// Settings as the registration leaves them, and a settings notice as the
// mailbox drain applies it (the notice is not disposed of).
void T_N_PING_vRegisterDatabaseItems(BOOLEAN bForceFactoryDefaults);
void T_N_PING_vHandleNewData(const struct MESSAGE_NEW_DATA* pNotice);
