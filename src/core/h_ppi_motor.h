// The rotating transducer's stepper motor: where it points, counted in motor
// steps around one revolution, which way it turns, and an optional sweep
// sector. The module only computes positions; it drives no device.
#pragma once

#include "kernel/l_types.h"

// Steps in one revolution; positions run 0 .. 1599.
constexpr S32 H_PPI_MOTOR_STEPS_PER_TURN = 1600;
// The position the motor is put at by the set-up (the side position).
constexpr S32 H_PPI_MOTOR_SIDE_POSITION = 1200;

// Reads the sweep range "SSPA" (not kept) and the step setting "SSPS" (kept
// as the step factor); turns clockwise from the side position. Any thread.
void H_PPI_MOTOR_vInitialize(void);
// Moves s32Steps steps in the turning direction (set up first if needed)
// and returns the new position, 0 .. 1599, for any number of steps; stores
// the direction in *pbClockwise. While the motor is not stepping, returns
// the current position and leaves *pbClockwise alone.
S32 H_PPI_MOTOR_s32Step(S32 s32Steps, BOOLEAN* pbClockwise);
// Puts a sweep sector in force: the position moves to its start and the
// motor turns counter-clockwise. The sector is kept, not applied to the
// stepping.
void H_PPI_MOTOR_vSetSweepArea(const S32 s32StartSweep, const S32 s32SweepRange);
// Reverses the turning direction (an end of the sector was reached).
void H_PPI_MOTOR_vSweepAreaStart(void);
// Back to full turns: the sector is cleared, then the set-up runs again.
void H_PPI_MOTOR_vReturnFullSweep(void);
// The set-up again, which puts the motor at the side position.
void H_PPI_MOTOR_vMoveToSidePosition(void);
// Sets and reads the turning direction.
void H_PPI_MOTOR_vTurningDirection(BOOLEAN bClockwise);
BOOLEAN H_PPI_MOTOR_bIsTurningClockwise(void);
// Switches the stepping on or off.
void H_PPI_MOTOR_vStartSweeping(BOOLEAN bStatus);
// Kept for callers of the full interface; does nothing.
void H_PPI_MOTOR_vSetPositionAndLimit(const S32 s32RightEdge, const S32 s32Range);

// What the module holds, for tests and diagnostics.
struct H_PPI_MOTOR_STATE {
  S32 s32Position;        // current position
  BOOLEAN bClockwise;     // turning direction
  BOOLEAN bSweeping;      // stepping on
  BOOLEAN bInitialized;   // set-up done
  U32 u32StepFactor;      // copy of "SSPS"
  BOOLEAN bSweepAreaOn;   // a sector is in force
  S32 s32SweepAreaStart;  // its start
  S32 s32SweepAreaRange;  // its width
  S32 s32SweepStep;       // sweep step
  U32 u32RotationCount;   // revolutions counted
};
H_PPI_MOTOR_STATE H_PPI_MOTOR_sState(void);
