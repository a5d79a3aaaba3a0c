// Double-barrier and discretely monitored barrier grid, lattice and Monte
// Carlo methods at their default sizes: one pricing through the method
// record, checked once after the loop against a closed form or the
// continuity correction (within the defaults' discretisation error).
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"
#include "mod/BS1D/BS1D_LIMDISC/bs1d_limdisc.h"
#include "mod/BS1D/bs1d.h"

namespace {

// Reference value of a method on an option: its price after one run.
double reference(PricingMethod &m, Option &o) {
  m.Init(&m, &o);
  m.Compute(o.OptionParams, BS1D_model.ModelParams, &m);
  return m.Res[RES_PRICE].Vvalue.V_DOUBLE;
}

void run(benchmark::State &state, PricingMethod &m, Option &o, PricingMethod &ref, double tol) {
  BS1D_Init(&BS1D_model);
  o.Init(&o, &BS1D_model);
  const double expected = reference(ref, o);
  m.Init(&m, &o);
  int status = 0;
  for (auto _ : state) status = m.Compute(o.OptionParams, BS1D_model.ModelParams, &m);
  bench_check_price(state, status, m.Res[RES_PRICE].Vvalue.V_DOUBLE, expected, tol);
}

// Double knock-out call (limits 90 and 110), 101 x 100 grid, elimination.
void BM_DoublimFdGaussOut(benchmark::State &state) {
  run(state, BS1D_DOUBLIM_FD_Gauss_Out, DOUBLIM_DoubleCallOutEuro,
      BS1D_DOUBLIM_CF_CallOut_KunitomoIkeda, 2e-2);
}
BENCHMARK(BM_DoublimFdGaussOut);

// American double knock-out call, 101 x 100 grid, projected over-relaxation
// (against Cryer's algorithm on the same grid size).
void BM_DoublimFdPsorOut(benchmark::State &state) {
  run(state, BS1D_DOUBLIM_FD_Psor_Out, DOUBLIM_DoubleCallOutAmer, BS1D_DOUBLIM_FD_Cryer_Out, 5e-2);
}
BENCHMARK(BM_DoublimFdPsorOut);

// American double knock-in put, 100 x 100 grid, Cryer's algorithm with the
// American vanilla on both limits (against over-relaxation).
void BM_DoublimFdCryerIn(benchmark::State &state) {
  run(state, BS1D_DOUBLIM_FD_Cryer_In, DOUBLIM_DoublePutInAmer, BS1D_DOUBLIM_FD_Psor_In, 5e-2);
}
BENCHMARK(BM_DoublimFdCryerIn);

// Double knock-out call, 100 steps.
void BM_DoublimTrRitchkenOut(benchmark::State &state) {
  run(state, BS1D_DOUBLIM_TR_Ritchken_Out, DOUBLIM_DoubleCallOutEuro,
      BS1D_DOUBLIM_CF_CallOut_KunitomoIkeda, 2e-2);
}
BENCHMARK(BM_DoublimTrRitchkenOut);

// Two-step double knock-out put (limits 70/130, then 75/125), 1600 steps
// per period: between the one-period puts with the narrower and the wider
// limits.
double one_period_put(double L, double U) {
  Option &o = DOUBLIM_DoublePutOutEuro;
  o.Init(&o, &BS1D_model);
  o.OptionParams[DOUBLIM_LOWER_LIMIT]
      .Vvalue.V_NUMFUNC_1->Par[DOUBLIM_LOWER_LIMIT_LEVEL]
      .Vvalue.V_DOUBLE = L;
  o.OptionParams[DOUBLIM_UPPER_LIMIT]
      .Vvalue.V_NUMFUNC_1->Par[DOUBLIM_UPPER_LIMIT_LEVEL]
      .Vvalue.V_DOUBLE = U;
  o.OptionParams[DOUBLIM_MATURITY].Vvalue.V_DOUBLE = 0.5;
  return reference(BS1D_DOUBLIM_CF_PutOut_KunitomoIkeda, o);
}

void BM_DoublimTrAgz(benchmark::State &state) {
  BS1D_Init(&BS1D_model);
  const double narrow = one_period_put(75, 125), wide = one_period_put(70, 130);
  Option &o = DOUBLIM_TwoDoubleStepPutOutEuro;
  o.Init(&o, &BS1D_model);
  PricingMethod &m = BS1D_DOUBLIM_TR_AGZ;
  m.Init(&m, &o);
  int status = 0;
  for (auto _ : state) status = m.Compute(o.OptionParams, BS1D_model.ModelParams, &m);
  bench_check_price(state, status, m.Res[RES_PRICE].Vvalue.V_DOUBLE, (narrow + wide) / 2,
                    (wide - narrow) / 2);
}
BENCHMARK(BM_DoublimTrAgz);

// Discretely monitored down-and-out call (100 dates): the tree with 2,500
// steps, the finite elements with 1,000 nodes and 2,000 steps, 10,000
// conditioned paths (within 3 standard errors), each against the
// continuity correction.
void BM_LimdiscTrCheuckVorst(benchmark::State &state) {
  run(state, BS1D_LIMDISC_TR_CK, LIMDISC_CallDownOutDiscEuro, BS1D_LIMDISC_AP_BroadieGlassermanKou,
      1e-2);
}
BENCHMARK(BM_LimdiscTrCheuckVorst);

void BM_LimdiscFdLimDisc(benchmark::State &state) {
  run(state, BS1D_LIMDISC_FD_LimDisc, LIMDISC_CallDownOutDiscEuro,
      BS1D_LIMDISC_AP_BroadieGlassermanKou, 1e-1);
}
BENCHMARK(BM_LimdiscFdLimDisc);

void BM_LimdiscMcVarianceReduction(benchmark::State &state) {
  run(state, BS1D_LIMDISC_MC_VarianceReduction, LIMDISC_CallDownOutDiscEuro,
      BS1D_LIMDISC_AP_BroadieGlassermanKou, 0.5);
}
BENCHMARK(BM_LimdiscMcVarianceReduction);

}  // namespace
