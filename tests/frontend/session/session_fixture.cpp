/*
 * Builds a small pricing catalogue whose results can be checked by hand, and the fixture that
 * resets it around each test. The asset leads to the model, the STD family and one pricing, whose
 * methods carry the Init, Compute and option-check callbacks. Init callbacks write names and
 * defaults under the record's init flag; Compute callbacks then read the model's VAR array and
 * write Price and Delta into the method's own Res. These records are globals, so state outlives a
 * test unless SetUp and TearDown clear it.
 */
#include "tests/frontend/session/session_fixture.h"

#include <cstdio>
#include <cstring>

#include "common/batch_lines.h"

namespace stest {

namespace {

// The extra slot holds an empty VAR that marks the end of the parameters.
VAR ModelParams[TESTMOD_NVAR + 1];
int TestModel_Init(Model *m) {
  // While init stays 1, a repeated call leaves values changed by a test alone instead of restoring
  // the defaults.
  if (m->init == 1) return 0;
  m->init = 1;
  m->nvar = TESTMOD_NVAR;
  ModelParams[TESTMOD_SPOT] =
      VAR{"Spot", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr};
  ModelParams[TESTMOD_SPOT].Vvalue.V_DOUBLE = 100;
  ModelParams[TESTMOD_VOLATILITY] =
      VAR{"Volatility", QUORVEL_POSITIVETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr};
  ModelParams[TESTMOD_VOLATILITY].Vvalue.V_DOUBLE = 0.2;
  ModelParams[TESTMOD_INTEREST] =
      VAR{"Annual Interest Rate", QUORVEL_REALTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr};
  ModelParams[TESTMOD_INTEREST].Vvalue.V_DOUBLE = 10;
  ModelParams[TESTMOD_NVAR] = VAR{};
  return 0;
}

VAR *mp(void *params) { return static_cast<VAR *>(params); }

void two_results(PricingMethod *met) {
  met->Res[TM_PRICE] = VAR{"Price", QUORVEL_REALTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr};
  met->Res[TM_DELTA] = VAR{"Delta", QUORVEL_REALTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr};
  met->Res[TM_NRES] = VAR{};
}

int formula_init(PricingMethod *met, Option *) {
  if (met->init == 1) return 0;
  met->init = 1;
  met->Par[TM_FORMULA_NPAR] = VAR{};  // no parameter
  two_results(met);
  return 0;
}
// With the defaults, Price is 100 * 0.2 = 20 and Delta is 0.2. TM_American shares this function,
// so its runs raise formula_calls too.
int formula_compute(void *, void *model, PricingMethod *met) {
  formula_calls++;
  met->Res[TM_PRICE].Vvalue.V_DOUBLE =
      mp(model)[TESTMOD_SPOT].Vvalue.V_DOUBLE * mp(model)[TESTMOD_VOLATILITY].Vvalue.V_DOUBLE;
  met->Res[TM_DELTA].Vvalue.V_DOUBLE = mp(model)[TESTMOD_VOLATILITY].Vvalue.V_DOUBLE;
  return 0;
}

int steps_init(PricingMethod *met, Option *) {
  if (met->init == 1) return 0;
  met->init = 1;
  met->Par[TM_STEP_NUMBER] =
      VAR{"StepNumber", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr};
  met->Par[TM_STEP_NUMBER].Vvalue.V_INT = 100;
  met->Par[TM_STEPS_NPAR] = VAR{};
  two_results(met);
  return 0;
}
// Price is proportional to StepNumber, so iterating over it gives distinct results: at spot 100,
// 100 steps give 100 and 50 steps give 50.
int steps_compute(void *, void *model, PricingMethod *met) {
  met->Res[TM_PRICE].Vvalue.V_DOUBLE =
      mp(model)[TESTMOD_SPOT].Vvalue.V_DOUBLE * met->Par[TM_STEP_NUMBER].Vvalue.V_INT / 100.0;
  met->Res[TM_DELTA].Vvalue.V_DOUBLE = 1;
  return 0;
}
// Leaves Res untouched; the non-zero return is the only sign of the error.
int failing_compute(void *, void *, PricingMethod *) { return 5; }

int exercise(Option *o) { return o->OptionParams[STD_EXERCISE].Vvalue.V_INT; }
// Option checks return 0 to accept and 1 to refuse.
int euro_only(Option *o, Model *) { return exercise(o) == 0 ? 0 : 1; }
int amer_only(Option *o, Model *) { return exercise(o) == 1 ? 0 : 1; }
int mix_ok(Option *, Model *) { return 0; }

// TearDown walks this table up to its null, so a method must be listed here to be released after
// each test.
PricingMethod *methods[] = {&TM_Formula, &TM_Steps, &TM_Failing, &TM_American, nullptr};
DynamicTest *no_tests[] = {nullptr};
Model *models[] = {&TESTMOD_model, nullptr};
Family families[] = {STD_family, nullptr};
Pricing *pricings[] = {&TESTMOD_STD_pricing, nullptr};

}  // namespace

int formula_calls = 0;
Model TESTMOD_model = {"TESTMOD",      "TestModel", ModelParams, QUORVEL_MODEL_GEN_OPS,
                       TestModel_Init, 0,           0,           nullptr};
PricingMethod TM_Formula = {"TM_Formula", {}, formula_compute, {}, euro_only, CHK_ok,
                            formula_init, 0,  nullptr};
PricingMethod TM_Steps = {"TM_Steps", {}, steps_compute, {}, euro_only, CHK_tree,
                          steps_init, 0,  nullptr};
PricingMethod TM_Failing = {"TM_Failing", {}, failing_compute, {}, euro_only, CHK_ok,
                            formula_init, 0,  nullptr};
PricingMethod TM_American = {"TM_American", {}, formula_compute, {}, amer_only, CHK_ok,
                             formula_init,  0,  nullptr};
Pricing TESTMOD_STD_pricing = {"TESTMOD_STD", methods, no_tests, mix_ok};
QuorvelAsset test_asset = {"test_asset", models, families, pricings, 'e'};

void Session::SetUp() {
  // Each test starts with no batch lines and no parameter names recorded.
  quorvel_batch_lines_reset();
  InitErrorMsg();
  InitVar();
  ResetPlanning(&plan);
  plan.ActionType = 'p';
  formula_calls = 0;
  snprintf(QUORVEL_OUT, QUORVEL_MAX_PATH, "%s/quorvel.out", dir.str().c_str());
  snprintf(QUORVEL_LOG, QUORVEL_MAX_PATH, "%s/quorvel.log", dir.str().c_str());
  snprintf(SESSION_LOG, QUORVEL_MAX_PATH, "%s/session.log", dir.str().c_str());
}

void Session::TearDown() {
  // The stream must be nulled once closed, because results() and the next TearDown use any
  // non-null stream.
  if (out_stream != nullptr) fclose(out_stream);
  out_stream = nullptr;
  // Parameters planned by a test get their own values back.
  ResetPlanning(&plan);
  free_quorvel_model(&TESTMOD_model);
  for (Option **o = STD_family; *o != nullptr; o++) free_quorvel_option(*o);
  for (PricingMethod **m = methods; *m != nullptr; m++) free_quorvel_method(*m);
  ExitVar();
}

// ASSERT_EQ returns from this helper only, so after a failure the calling test still runs on.
void Session::open_results() { ASSERT_EQ(OutputFile(&out_stream), 0); }

// Flushing first makes buffered output visible to the separate read of the file.
std::string Session::results() {
  if (out_stream != nullptr) fflush(out_stream);
  return qtest::read_file(QUORVEL_OUT);
}

}  // namespace stest
