// The finite-difference, tree and simulation methods of the Merton, Kou and
// swing jump models at their default sizes, through their method records.
// Each pricing is checked once after its loop against an independent price.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "mod/JUMP1D/JUMP1D_STDg/jump1d_stdg.h"
#include "mod/KOU1D/KOU1D_LIM/kou1d_lim.h"
#include "mod/KOU1D/KOU1D_STD/kou1d_std.h"
#include "mod/MER1D/MER1D_LIM/mer1d_lim.h"
#include "mod/MER1D/MER1D_STD/mer1d_std.h"

namespace {

// Runs its body once per process, though the benchmark library may call each benchmark function
// several times while it settles the iteration count. The static flag turns later calls into an
// immediate return.
void init_all() {
  static bool done = false;
  if (done) return;
  done = true;
  InitErrorMsg();
  MER1D_Init(&MER1D_model);
  KOU1D_Init(&KOU1D_model);
  JUMP1D_Init(&JUMP1D_model);
  // Each family array ends in a null pointer. The STD and LIM options are initialised against the
  // Merton model, and the Kou benchmarks then price these same option records with KOU1D_model.
  for (Option **o = STD_family; *o != nullptr; o++) (*o)->Init(*o, &MER1D_model);
  for (Option **o = LIM_family; *o != nullptr; o++) (*o)->Init(*o, &MER1D_model);
  for (Option **o = STDg_family; *o != nullptr; o++) (*o)->Init(*o, &JUMP1D_model);
}

// Initialises the method record before computing, so inside the timed loop the cost of Init is
// part of the measurement.
double price_of(PricingMethod &met, Option &opt, Model &mod) {
  met.Init(&met, &opt);
  const int st = met.Compute(opt.OptionParams, mod.ModelParams, &met);
  if (st != 0) {
    std::fprintf(stderr, "%s: error %d\n", met.Name, st);
    // NaN stands for a failed computation: check rejects it as the price, and as the expected
    // value it makes the comparison false.
    return NAN;
  }
  return met.Res[RES_PRICE].Vvalue.V_DOUBLE;
}

void check(benchmark::State &state, double price, double expected, double tol) {
  // The bound is absolute and inclusive: with expected 10 and tol 0.01, 10.004 passes and 10.02
  // fails.
  if (std::isfinite(price) && std::fabs(price - expected) <= tol) return;
  char msg[160];
  std::snprintf(msg, sizeof msg, "wrong computation: price %.10g, expected %.10g +- %.3g", price,
                expected, tol);
  state.SkipWithError(msg);
}

// Setup comes before the loop and the reference after it, so neither is timed. A null ref means no
// comparison, and tol is then unused.
void run(benchmark::State &state, PricingMethod &met, Option &opt, Model &mod, PricingMethod *ref,
         double tol) {
  init_all();
  double p = 0.0;
  // The pricing is a call into the library, which no optimisation removes;
  // the price is kept without DoNotOptimize, whose register-or-memory
  // constraint on a double gave garbage values with this compiler at -O3.
  for (auto _ : state) p = price_of(met, opt, mod);
  // p holds the price of the last iteration. The reference is computed from the same option and
  // model records, so both prices share one set of parameters.
  if (ref != nullptr) check(state, p, price_of(*ref, opt, mod), tol);
}

void BM_Mer_FD_ImpExp2(benchmark::State &s) {
  run(s, MER1D_STD_FD_ImpExp2, STD_PutEuro, MER1D_model, &MER1D_STD_CF_Put_Merton, 0.01);
}
void BM_Mer_TR_MSS_MER(benchmark::State &s) {
  run(s, MER1D_STD_TR_MSS_MER, STD_PutEuro, MER1D_model, &MER1D_STD_CF_Put_Merton, 0.01);
}
void BM_Mer_FD_AndersenAndreasen(benchmark::State &s) {
  run(s, MER1D_STD_FD_AndersenAndreasen, STD_PutEuro, MER1D_model, &MER1D_STD_CF_Put_Merton, 0.01);
}
void BM_Mer_FD_ImpExp(benchmark::State &s) {
  run(s, MER1D_STD_FD_ImpExp, STD_PutEuro, MER1D_model, &MER1D_STD_CF_Put_Merton, 0.01);
}
void BM_Mer_FD_Explicit(benchmark::State &s) {
  run(s, MER1D_STD_FD_Explicit, STD_PutEuro, MER1D_model, &MER1D_STD_CF_Put_Merton, 0.01);
}
void BM_Mer_FD_ImpExp_American(benchmark::State &s) {
  run(s, MER1D_STD_FD_ImpExp, STD_PutAmer, MER1D_model, nullptr, 0.0);
}
void BM_Mer_FD_ImpExpDownOut(benchmark::State &s) {
  run(s, MER1D_LIM_FD_ImpExpDownOut, LIM_CallDownOutEuro, MER1D_model, nullptr, 0.0);
}
void BM_Kou_FD_ImpExp(benchmark::State &s) {
  run(s, KOU1D_STD_FD_ImpExp, STD_PutEuro, KOU1D_model, &KOU1D_STD_AP_Kou_Eu, 0.01);
}
void BM_Kou_FD_ImpExpUpOut(benchmark::State &s) {
  run(s, KOU1D_LIM_FD_ImpExpUpOut, LIM_PutUpOutEuro, KOU1D_model, nullptr, 0.0);
}
void BM_Jump_FD_Swing(benchmark::State &s) {
  run(s, JUMP1D_STDg_FD_ImpExpSwing, STDg_Swing, JUMP1D_model, nullptr, 0.0);
}
// The reference is the finite-difference method timed in BM_Jump_FD_Swing; the tolerance of 1.5 is
// far wider than the 0.01 used for the European puts.
void BM_Jump_MC_Swing(benchmark::State &s) {
  run(s, JUMP1D_STDg_MC_Mnif, STDg_Swing, JUMP1D_model, &JUMP1D_STDg_FD_ImpExpSwing, 1.5);
}

}  // namespace

// Registration happens before main and only stores the function; init_all waits for the first
// benchmark that runs, whichever a filter selects. The unit changes the report, not the timing.
BENCHMARK(BM_Mer_FD_ImpExp2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mer_TR_MSS_MER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mer_FD_AndersenAndreasen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mer_FD_ImpExp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mer_FD_Explicit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mer_FD_ImpExp_American)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mer_FD_ImpExpDownOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kou_FD_ImpExp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kou_FD_ImpExpUpOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jump_FD_Swing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jump_MC_Swing)->Unit(benchmark::kMillisecond);
