// Sonar co-processor stand-in: where the scratch root holds a regular file
// in the place of the co-processor's device, the driver hands its writes and
// reads to this simulated co-processor instead of the file.
//
// It takes the 247-byte transmit command as the device does and answers
// each read with the receive block of one ping: 4 header bytes (the ping's
// number), the 41-byte sequence it ran, then three channels interleaved
// byte by byte, first the sequence's noise samples, then its echo samples.
// The echoes come from a small model of the water below the boat: a bottom
// at a depth that wanders slowly around the one set, returning a band that
// fades into the ground (longer and weaker over soft ground, short and
// strong over rock), its second echo at twice the range, the water's own
// speckled return with clutter near the surface, a ring-down at the
// transducer, the receiver's noise, and fish the boat passes over: a
// fish's range is the slant range from the boat, nearest when the boat is
// over it, so its echo traces an arch, fading towards the beam's edge.
// A fish's echo rises over three samples to its peak at the fish's range
// and falls as it rose.
// Sound runs at 1463 m/s, so sample k of a 26 us period lies at
// k x 26 x 1463 / 2 000 000 metres.
//
// The file holds the model's settings as lines of a word and a number,
// read again for every ping so that a person or test can change them while
// the unit runs ("#" starts a comment; a missing or bad value keeps its
// default):
//   depth 12   bottom depth in metres (0.5 to 600)
//   drift 1    how far the bottom wanders either side of it, in metres
//   fish 3     fish in the water (0 to 8)
//   transducer 1   0: no transducer connected (noise only, no echo)
//   bottom 1       0: no bottom (no bottom echo and no second echo; the
//                  ring-down, the fish and the noise stay), as over water
//                  too deep for the sonar
//   fishdepth 8    a fish held in the beam at that depth in metres (below
//                  0: none), besides the passing ones
//   hardness 0.5   of the ground, 0 (soft mud) to 1 (rock)
//   fault none     a fault on every read: nobytes, error, txfail, cut,
//                  counts or random (HS_COPROC_FAULT below)
//
// A connected transducer rings strongly through a short listen: a
// sequence of at most 32 samples (the detection's test ping) hears an echo
// well above its noise, at any depth.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <sys/types.h>

// What a read may do wrong.
enum HS_COPROC_FAULT {
  HS_COPROC_FAULT_NONE = 0,
  HS_COPROC_FAULT_NO_BYTES,    // the read returns 0
  HS_COPROC_FAULT_READ_ERROR,  // the read fails (-1, errno EIO)
  HS_COPROC_FAULT_TX_FAIL,     // the echoed sequence reports a failed transmission
  HS_COPROC_FAULT_CUT,         // only the first half of the block arrives
  HS_COPROC_FAULT_COUNTS,      // the echoed counts are rewritten far above the block's
  HS_COPROC_FAULT_RANDOM,      // the whole block is random bytes
};

// Starts the simulated co-processor on the settings file fd: no command
// armed yet, the model's clock starting now.
void HS_COPROC_vAttach(int fd);

// What the device does with a write. A 247-byte command with 1 to 6
// sequences arms them; one with none disarms (no ping runs until the next
// command). Returns 247, or -1 with errno EINVAL for any other size or a
// sequence count above 6 (nothing changes then).
ssize_t HS_COPROC_nWrite(int fd, const void* pvData, size_t nBytes);

// What the device does with a read: runs the next ping of the armed command
// (its sequences in turn) and waits until the echo of its last sample is
// in, (noise + samples) sample periods after the ping could start (at the
// end of the previous ping, or now when the co-processor was idle). Copies
// at most nBytes of the block and returns that count. Returns 0 at once
// when nBytes is 0 or no command is armed (no block of an earlier command
// is ever served again).
ssize_t HS_COPROC_nRead(int fd, void* pvData, size_t nBytes);

// Puts the model's clock at dSeconds from the attach and keeps it there
// until the next call: reads then model the water at that time and return
// at once, without waiting for the echo. Recordings are made so, ping by
// ping, faster than the water runs. The attach returns to the wall clock
// and restarts the noise, so the same steps give the same blocks.
void HS_COPROC_vStepModelClock(double dSeconds);

// The byte count the last read asked for (a test aid).
size_t HS_COPROC_nLastReadRequest();

// Faults for the next reads, one per read in order, ahead of the settings
// file's (a test aid); a new call replaces those not used yet. They stay
// queued across the attach, so a test may queue them before the unit opens
// the device.
void HS_COPROC_vQueueFaults(std::initializer_list<HS_COPROC_FAULT> faults);

// The last 247-byte command written (a test aid): FALSE before the first.
bool HS_COPROC_bLastCommand(unsigned char* pau8Command);

// The bottom's depth in metres under the last ping that ran (a test aid:
// the depth the water had while the unit listened); 0 before the first.
double HS_COPROC_dLastBottomMetres();

// Commands written, and reads that ran a ping (faulty ones included),
// since the attach (test aids).
size_t HS_COPROC_nCommandsWritten();
size_t HS_COPROC_nReadsServed();
