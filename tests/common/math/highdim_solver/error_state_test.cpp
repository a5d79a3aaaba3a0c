// Error state, its description and the residual test of the sparse solvers.
#include "tests/common/math/highdim_solver/sparse_test_util.h"

namespace {

using ErrorStateTest = SparseTest;

TEST_F(ErrorStateTest, DescriptionNamesProcedureAndObjects) {
  EXPECT_EQ(LASResult(), 0);
  EXPECT_EQ(ErrDescr(), "");

  LASError(4, "V_GetCmp", "x", nullptr, nullptr);
  EXPECT_EQ(LASResult(), 4);
  EXPECT_EQ(ErrDescr(), "in V_GetCmp for x:\nIndices are out of range.\n");

  LASError(3, "Asgn_VV", "x", "r", nullptr);
  EXPECT_EQ(ErrDescr(), "in Asgn_VV for x, r:\nObjects have incompatible dimensions.\n");

  // Empty names and their separators are left out; names of an earlier error
  // do not survive.
  LASError(5, "Q_SortEl", "", nullptr, "A");
  EXPECT_EQ(ErrDescr(),
            "in Q_SortEl for A:\nSome elements are stored in lower triangular part of a symmetric "
            "matrix.\n");
  LASError(12, "BiCGIter", nullptr, nullptr, nullptr);
  EXPECT_EQ(ErrDescr(), "in BiCGIter:\nIterative solver fails.\n");

  // A break keeps the names of the error before it.
  LASBreak();
  EXPECT_EQ(ErrDescr(), "in BiCGIter:\nTermination by an user break.\n");
  LASReset();
  LASBreak();
  EXPECT_EQ(ErrDescr(), "\nTermination by an user break.\n");
}

TEST_F(ErrorStateTest, ResidualTestIsStrict) {
  EXPECT_EQ(RTCResult(3, 0.5e-8, 1.0, CGIterId), 1);
  EXPECT_EQ(RTCResult(4, 1e-8, 1.0, CGIterId), 0);
  EXPECT_EQ(GetLastNoIter(), 4);
  EXPECT_DOUBLE_EQ(GetLastAccuracy(), 1e-8);

  // Zero right-hand side: accuracy 1, stop only on a negligible residual.
  EXPECT_EQ(RTCResult(5, 1e-3, 0.0, CGIterId), 0);
  EXPECT_EQ(GetLastAccuracy(), 1.0);
  EXPECT_EQ(RTCResult(6, 1e-17, 0.0, CGIterId), 1);

  // With an error recorded the test stops at once and records nothing.
  LASError(12, "CGSIter", "Rho", nullptr, nullptr);
  EXPECT_EQ(RTCResult(9, 1.0, 1.0, CGSIterId), 1);
  EXPECT_EQ(GetLastNoIter(), 6);
}

struct HookLog {
  static std::vector<int> ids;
  static void Hook(int iter, double res, double bnorm, int id) {
    (void)iter;
    (void)res;
    (void)bnorm;
    ids.push_back(id);
  }
};
std::vector<int> HookLog::ids;

TEST_F(ErrorStateTest, HookSeesEveryTestStoppingOrNot) {
  HookLog::ids.clear();
  SetRTCAuxProc(HookLog::Hook);
  RTCResult(0, 1.0, 1.0, GMRESIterId);
  RTCResult(1, 0.0, 1.0, BiCGSTABIterId);
  SetRTCAuxProc(nullptr);
  RTCResult(2, 0.0, 1.0, CGIterId);
  EXPECT_EQ(HookLog::ids, (std::vector<int>{GMRESIterId, BiCGSTABIterId}));
}

TEST_F(ErrorStateTest, ResetLetsLaterSolvesRun) {
  // A failed solve must not disable every later one once the caller resets.
  Vector x;
  V_Constr(&x, "x", 2, Persistent, 1);
  V_GetCmp(&x, 3);
  EXPECT_EQ(LASResult(), LASRangeErr);
  V_SetCmp(&x, 1, 7.0);  // ignored while the error stands
  EXPECT_EQ(V_GetDim(&x), 0u);
  EXPECT_STREQ(V_GetName(&x), "");
  LASReset();
  V_SetCmp(&x, 1, 7.0);
  EXPECT_EQ(V_GetCmp(&x, 1), 7.0);
  EXPECT_EQ(LASResult(), 0);
  V_Destr(&x);
}

}  // namespace
