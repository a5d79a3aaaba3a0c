// A test-only model, pricing and asset class for the session tests, and a
// fixture that sets up the tables and a temporary results file.
#ifndef QUORVEL_TESTS_FRONTEND_SESSION_SESSION_FIXTURE_H
#define QUORVEL_TESTS_FRONTEND_SESSION_SESSION_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "common/quorvel.h"
#include "frontend/session.h"
#include "opt/STD/STD.h"
#include "tests/common/test_util.h"

namespace stest {

// Model "TESTMOD": Spot 100, Volatility 0.2, Annual Interest Rate 10, at
// these positions.
enum TestModelParam { TESTMOD_SPOT, TESTMOD_VOLATILITY, TESTMOD_INTEREST, TESTMOD_NVAR };
extern Model TESTMOD_model;
// The parameters of TM_Formula (none) and TM_Steps, and the results of
// every method.
enum TestMethodParam { TM_FORMULA_NPAR = 0, TM_STEP_NUMBER = 0, TM_STEPS_NPAR = 1 };
enum TestMethodResult { TM_PRICE, TM_DELTA, TM_NRES };
// Methods of the pricing TESTMOD_STD:
//   TM_Formula (no parameters): Price = Spot * Volatility, Delta = Volatility;
//   TM_Steps (StepNumber 100): Price = Spot * StepNumber / 100;
//   TM_Failing (no parameters): Compute returns error 5;
//   TM_American: accepts American options only.
extern PricingMethod TM_Formula, TM_Steps, TM_Failing, TM_American;
extern Pricing TESTMOD_STD_pricing;
extern QuorvelAsset test_asset;
// Number of Compute calls of TM_Formula since the last reset.
extern int formula_calls;

struct Session : ::testing::Test {
  qtest::TempDir dir;
  Planning plan{};
  void SetUp() override;
  void TearDown() override;
  // Opens the results file in the temporary directory.
  void open_results();
  std::string results();
};

}  // namespace stest

#endif
