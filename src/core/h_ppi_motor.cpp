// The rotating transducer's stepper motor positions.
#include "core/h_ppi_motor.h"

#include <atomic>

#include "core/h_database.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"

namespace {

constexpr FOURCHARID ID_SSPA = H_DBIDS_Id("SSPA");  // sweep range
constexpr FOURCHARID ID_SSPS = H_DBIDS_Id("SSPS");  // step setting
// Marks "no sector"; H_PPI_MOTOR_vReturnFullSweep puts this value back.
constexpr S32 NO_SWEEP_START = -1800;

// Under RES_PPI_MOTOR.
S32 s_s32CurrentPPIPosition = 0;
BOOLEAN s_bInitialized = FALSE;
U32 s_u32StepFactor = 0;
BOOLEAN s_bSweepAreaOn = FALSE;
S32 s_s32SweepAreaStart = NO_SWEEP_START;
S32 s_s32SweepAreaRange = 0;
S32 s_s32SweepStep = 0;
U32 s_u32CurrentRotationCount = 0;

// Set without the lock by callers in other threads: one word each.
std::atomic<BOOLEAN> s_bRotatingClockwise{FALSE};
// Starts TRUE, so stepping works before H_PPI_MOTOR_vStartSweeping is ever called.
std::atomic<BOOLEAN> s_bIsSweeping{TRUE};

// Under RES_PPI_MOTOR.
void s_vInitialize() {
  U32 u32Range = 0;
  H_DATABASE_bFetchU32(ID_SSPA, &u32Range, nullptr, nullptr);  // read, not kept
  // Starts from the current factor; the fetch's result is ignored, and whatever u32Step holds
  // afterwards becomes the factor.
  U32 u32Step = s_u32StepFactor;
  H_DATABASE_bFetchU32(ID_SSPS, &u32Step, nullptr, nullptr);
  s_u32StepFactor = u32Step;
  s_bRotatingClockwise.store(TRUE);
  s_s32CurrentPPIPosition = H_PPI_MOTOR_SIDE_POSITION;
  s_bInitialized = TRUE;
}

}  // namespace

void H_PPI_MOTOR_vInitialize(void) {
  L_MUTEX_Guard lock(RES_PPI_MOTOR);
  s_vInitialize();
}

S32 H_PPI_MOTOR_s32Step(S32 s32Steps, BOOLEAN* pbClockwise) {
  L_MUTEX_Guard lock(RES_PPI_MOTOR);
  // While stepping is off, nothing is set up and *pbClockwise is left untouched.
  if (!s_bIsSweeping.load()) return s_s32CurrentPPIPosition;
  // The first step sets up lazily under the lock already held, so it starts from 1200 turning
  // clockwise.
  if (!s_bInitialized) s_vInitialize();
  const bool bClockwise = s_bRotatingClockwise.load() != FALSE;
  // A true modulo in 64 bits: any step count, either way, lands in 0 .. 1599.
  const S64 s64Sum =
      static_cast<S64>(s_s32CurrentPPIPosition) + (bClockwise ? s32Steps : -static_cast<S64>(s32Steps));
  // Example: at 100 turning counter-clockwise by 250, the sum is -150 and C++ % gives -150; adding
  // 1600 yields 1450.
  S64 s64Position = s64Sum % H_PPI_MOTOR_STEPS_PER_TURN;
  if (s64Position < 0) s64Position += H_PPI_MOTOR_STEPS_PER_TURN;
  s_s32CurrentPPIPosition = static_cast<S32>(s64Position);
  if (pbClockwise != nullptr) *pbClockwise = bClockwise ? TRUE : FALSE;
  return s_s32CurrentPPIPosition;
}

void H_PPI_MOTOR_vSetSweepArea(const S32 s32StartSweep, const S32 s32SweepRange) {
  L_MUTEX_Guard lock(RES_PPI_MOTOR);
  s_s32SweepAreaStart = s32StartSweep;
  s_s32SweepAreaRange = s32SweepRange;
  // The position jumps straight to the sector start with no range check, so a start outside 0 ..
  // 1599 is kept as given until the next step wraps it.
  s_s32CurrentPPIPosition = s32StartSweep;
  s_bRotatingClockwise.store(FALSE);
  s_bSweepAreaOn = TRUE;
}

void H_PPI_MOTOR_vSweepAreaStart(void) {
  L_MUTEX_Guard lock(RES_PPI_MOTOR);
  s_bRotatingClockwise.store(s_bRotatingClockwise.load() ? FALSE : TRUE);
}

void H_PPI_MOTOR_vReturnFullSweep(void) {
  L_MUTEX_Guard lock(RES_PPI_MOTOR);
  s_bSweepAreaOn = FALSE;
  s_s32SweepAreaStart = NO_SWEEP_START;
  s_s32SweepAreaRange = 0;
  s_s32SweepStep = 0;
  s_u32CurrentRotationCount = 0;
  // Calls the unlocked set-up because RES_PPI_MOTOR is already held here; the step factor is read
  // again and the position returns to 1200, clockwise.
  s_vInitialize();
}

// Goes through the locking entry point, so it must not be called with RES_PPI_MOTOR held.
void H_PPI_MOTOR_vMoveToSidePosition(void) { H_PPI_MOTOR_vInitialize(); }

// Writes without RES_PPI_MOTOR, so this can interleave with a locked reversal or step.
void H_PPI_MOTOR_vTurningDirection(BOOLEAN bClockwise) {
  s_bRotatingClockwise.store(bClockwise ? TRUE : FALSE);
}

BOOLEAN H_PPI_MOTOR_bIsTurningClockwise(void) { return s_bRotatingClockwise.load(); }

void H_PPI_MOTOR_vStartSweeping(BOOLEAN bStatus) { s_bIsSweeping.store(bStatus ? TRUE : FALSE); }

void H_PPI_MOTOR_vSetPositionAndLimit(const S32 /*s32RightEdge*/, const S32 /*s32Range*/) {}

H_PPI_MOTOR_STATE H_PPI_MOTOR_sState(void) {
  L_MUTEX_Guard lock(RES_PPI_MOTOR);
  // The locked fields form one consistent snapshot; the two atomics may still change under it
  // through the lock-free setters.
  H_PPI_MOTOR_STATE s{};
  s.s32Position = s_s32CurrentPPIPosition;
  s.bClockwise = s_bRotatingClockwise.load();
  s.bSweeping = s_bIsSweeping.load();
  s.bInitialized = s_bInitialized;
  s.u32StepFactor = s_u32StepFactor;
  s.bSweepAreaOn = s_bSweepAreaOn;
  s.s32SweepAreaStart = s_s32SweepAreaStart;
  s.s32SweepAreaRange = s_s32SweepAreaRange;
  s.s32SweepStep = s_s32SweepStep;
  s.u32RotationCount = s_u32CurrentRotationCount;
  return s;
}
