// Sonar co-processor and analogue inputs: moves the transmit command and the
// receive block between the sonar code and the co-processor's device
// "/dev/sonar0", and publishes the three analogue inputs ("/dev/ainput0"
// supply voltage, "/dev/ainput1" water temperature, "/dev/ainput2"
// transducer temperature) in the settings database at most every 500 ms.
//
// The layout of the command and the block belongs to the sonar code; this
// module reads only the counts that fix the size of the next receive block.
#pragma once

#include "kernel/l_types.h"

enum COPROC_DATA_DIRECTION : S32 {
  SEND_TO_COPROC = 1,
  RECEIVE_FROM_COPROC = 2,
};

// Size of the transmit command, and of the shared transfer buffer (the
// largest receive block the buffer holds).
constexpr U32 H_COPROC_COMMAND_SIZE = 247;
constexpr U32 H_COPROC_TRANSFER_BUFFER_SIZE = 99251;

// What fixes a receive block's size: the command holds up to 6 sequences
// of 41 bytes (sequence n at 41 x n) and their count at byte 246; each
// sequence its echo-sample and noise-sample counts, little-endian 16-bit,
// at bytes 33 and 35. A block is 45 bytes (4 of header, the sequence run)
// followed by three channels of noise, then echo samples.
constexpr U32 H_COPROC_SEQUENCE_SIZE = 41;
constexpr U32 H_COPROC_MAX_SEQUENCES = 6;
constexpr U32 H_COPROC_COUNT_OFFSET = 246;
constexpr U32 H_COPROC_SAMPLES_OFFSET = 33;
constexpr U32 H_COPROC_NOISE_SAMPLES_OFFSET = 35;
constexpr U32 H_COPROC_BLOCK_DATA_OFFSET = 45;
constexpr U32 H_COPROC_CHANNELS = 3;

// The shared transfer buffer of H_COPROC_TRANSFER_BUFFER_SIZE bytes: the
// sonar code builds the command in it and reads the receive block into it.
// Null until the first H_COPROC_vInitialize; then kept for the whole run.
extern U8* gpu8NonCachedDataBlock;

// Allocates the transfer buffer once and opens the devices not open yet
// (the co-processor read-write, the analogue inputs read-only). Each
// analogue input that stays closed traces "H_COPROC_vInitialize(): Could
// not open adc input dev files, disabling adc input" and switches the
// analogue readings off for the rest of the run. Serialised by
// RES_COPROC_INIT; safe to call again.
void H_COPROC_vInitialize();

// SEND_TO_COPROC: writes the 247-byte command at pau8Data in one call and
// returns that call's result; a command with 1 to 6 sequences first sets
// the size of the next receive block to 45 + 3 x (largest sample count of
// its sequences + largest noise-sample count of any command sent so far),
// at most the transfer buffer's size. A command with more than 6 sequences
// is not sent (-1, nothing changes); one with none is sent without
// changing the receive size.
// RECEIVE_FROM_COPROC: reads up to the receive size into pau8Data in one
// call (the caller's buffer must hold the transfer buffer's size) and
// returns the read's result; more than 8 bytes also refresh the analogue
// readings. Blocks until the co-processor has the ping's echo.
// u32TransferSize is not used. -1 with the device closed or for another
// direction.
S32 H_COPROC_s32Transfer(U8* pau8Data, const U32 u32TransferSize, COPROC_DATA_DIRECTION eDirection);

// The analogue inputs whose readings the driver hands on.
enum H_COPROC_ADC_INPUT {
  H_COPROC_ADC_SUPPLY,      // supply voltage ("AD05")
  H_COPROC_ADC_TRANSDUCER,  // transducer temperature ("AD02")
  H_COPROC_ADC_WATER,       // water temperature ("AD00")
};
// Takes one input's reading: the raw 16-bit value x 16.
typedef void (*H_COPROC_ADC_SINK)(H_COPROC_ADC_INPUT eInput, U32 u32Reading);
// The driver sits below the settings: the settings database hands here, at
// program start, the writer of the readings' entries. Without one the
// readings are taken and nothing is written.
void H_COPROC_vSetAdcSink(H_COPROC_ADC_SINK pSink);

// Refreshes "AD05" (supply), "AD02" (transducer temperature) and "AD00"
// (water temperature), in this order, each the raw 16-bit reading x 16,
// D_UNKNOWN at P_NORMAL with a time-out of 4000 s (through the sink); at
// most once per 500 ms, never with the readings switched off ("no_adc" or a
// device that could not be opened). An input whose read fails keeps its
// last good reading; one that has never been read is not written.
void H_COPROC_vReadAdcInputs();

// Milliseconds until H_COPROC_vReadAdcInputs next takes a reading: 0 when
// one is due now (none taken yet, or 500 ms have passed), UINT32_MAX while
// the readings are switched off. Lets a caller that only polls for the
// readings sleep until then.
U32 H_COPROC_u32MilliSecondsToAdcReading();

// TRUE when "/dev/sonar0" is open.
BOOLEAN H_COPROC_bCoprocessorReady();

// Do nothing.
void H_COPROC_vSimulate(const BOOLEAN bSimulate);
void H_COPROC_vRefresh();
