// The rotating transducer's motor positions.
#include <gtest/gtest.h>

#include <climits>

#include "core/h_database.h"
#include "core/h_ppi_motor.h"
#include "support/db_support.h"

namespace test_ppi_motor {

namespace {

class PpiMotor : public ::testing::Test {
 protected:
  void SetUp() override { DB_SUPPORT_vSetUp(); }
};

// Steps from a start position and direction, any size and sign: the result
// always lies in 0 .. 1599 and is the true remainder of the sum.
TEST_F(PpiMotor, StepLandsOnTheTrueRemainder) {
  struct Case {
    const char* zWhat;
    S32 s32Start;  // -1: the set-up's own start (1200, clockwise)
    BOOLEAN bClockwise;
    S32 s32Steps;
    S32 s32Expected;
  } const aCases[] = {
      {"first step sets up at 1200 first", -1, TRUE, 500, 100},
      {"counter-clockwise past zero", 100, FALSE, 300, 1400},
      {"exactly one turn", 0, TRUE, 1600, 0},
      {"several turns clockwise", 1200, TRUE, 3300, 1300},
      {"several turns counter-clockwise", 100, FALSE, 5000, 1500},
      {"negative step clockwise", 1200, TRUE, -1700, 1100},
      {"negative step counter-clockwise", 10, FALSE, -1595, 5},
      {"largest step", 1599, TRUE, INT_MAX, (1599 + 2147483647LL) % 1600},
      {"smallest step counter-clockwise", 0, FALSE, INT_MIN, 2147483648LL % 1600},
      {"smallest step clockwise", 0, TRUE, INT_MIN, 1600 - 2147483648LL % 1600},
  };
  for (const Case& c : aCases) {
    SCOPED_TRACE(c.zWhat);
    if (c.s32Start >= 0) {
      H_PPI_MOTOR_vSetSweepArea(c.s32Start, 0);
      H_PPI_MOTOR_vTurningDirection(c.bClockwise);
    } else {
      H_PPI_MOTOR_vReturnFullSweep();
    }
    BOOLEAN bClockwise = 7;
    EXPECT_EQ(H_PPI_MOTOR_s32Step(c.s32Steps, &bClockwise), c.s32Expected);
    EXPECT_EQ(bClockwise, c.bClockwise);
    EXPECT_EQ(H_PPI_MOTOR_sState().s32Position, c.s32Expected);
  }
}

TEST_F(PpiMotor, FirstStepAfterStartSetsUpFromTheSettings) {
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SSPS"), 4, P_NORMAL);
  EXPECT_FALSE(H_PPI_MOTOR_sState().bInitialized);
  BOOLEAN bClockwise = FALSE;
  EXPECT_EQ(H_PPI_MOTOR_s32Step(10, &bClockwise), 1210);
  EXPECT_TRUE(bClockwise);
  const H_PPI_MOTOR_STATE s = H_PPI_MOTOR_sState();
  EXPECT_TRUE(s.bInitialized);
  EXPECT_EQ(s.u32StepFactor, 4u);
}

TEST_F(PpiMotor, StoppedMotorKeepsItsPositionAndLeavesTheDirectionAlone) {
  H_PPI_MOTOR_vSetSweepArea(300, 100);
  H_PPI_MOTOR_vStartSweeping(FALSE);
  BOOLEAN bClockwise = 7;
  EXPECT_EQ(H_PPI_MOTOR_s32Step(50, &bClockwise), 300);
  EXPECT_EQ(bClockwise, 7);
  EXPECT_FALSE(H_PPI_MOTOR_sState().bInitialized);
  // Stepping again, the first step sets the motor up at the side position.
  H_PPI_MOTOR_vStartSweeping(TRUE);
  EXPECT_EQ(H_PPI_MOTOR_s32Step(50, &bClockwise), 1250);
  EXPECT_TRUE(bClockwise);
}

// The sector is kept but does not hold the motor inside it; reversing and
// returning to full turns change what they say.
TEST_F(PpiMotor, SweepSectorIsStoredNotApplied) {
  H_PPI_MOTOR_vInitialize();
  H_PPI_MOTOR_vSetSweepArea(400, 200);
  H_PPI_MOTOR_STATE s = H_PPI_MOTOR_sState();
  EXPECT_TRUE(s.bSweepAreaOn);
  EXPECT_EQ(s.s32SweepAreaStart, 400);
  EXPECT_EQ(s.s32SweepAreaRange, 200);
  EXPECT_FALSE(H_PPI_MOTOR_bIsTurningClockwise());
  EXPECT_EQ(H_PPI_MOTOR_s32Step(1000, nullptr), 1000);  // well outside 400 .. 600

  H_PPI_MOTOR_vSweepAreaStart();
  EXPECT_TRUE(H_PPI_MOTOR_bIsTurningClockwise());
  H_PPI_MOTOR_vSweepAreaStart();
  EXPECT_FALSE(H_PPI_MOTOR_bIsTurningClockwise());

  H_PPI_MOTOR_vSetPositionAndLimit(5, 5);
  EXPECT_EQ(H_PPI_MOTOR_sState().s32Position, 1000);

  H_PPI_MOTOR_vReturnFullSweep();
  s = H_PPI_MOTOR_sState();
  EXPECT_FALSE(s.bSweepAreaOn);
  EXPECT_EQ(s.s32SweepAreaStart, -1800);
  EXPECT_EQ(s.s32SweepAreaRange, 0);
  EXPECT_EQ(s.s32SweepStep, 0);
  EXPECT_EQ(s.u32RotationCount, 0u);
  EXPECT_EQ(s.s32Position, 1200);
  EXPECT_TRUE(s.bClockwise);

  H_PPI_MOTOR_vTurningDirection(FALSE);
  H_PPI_MOTOR_s32Step(7, nullptr);
  H_PPI_MOTOR_vMoveToSidePosition();
  EXPECT_EQ(H_PPI_MOTOR_sState().s32Position, 1200);
  EXPECT_TRUE(H_PPI_MOTOR_bIsTurningClockwise());
}

}  // namespace

}  // namespace test_ppi_motor
