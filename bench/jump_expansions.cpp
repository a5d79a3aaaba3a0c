// Gap risk (Merton, NIG), the CEV and Bates expansions, the Bates
// volatility products and the polynomial-control Monte Carlo, each through
// its method record at the model's, option's and method's defaults.
#include <benchmark/benchmark.h>

#include "common/error_msg.h"
#include "mod/CEV1D/CEV1D_STD/cev1d_std.h"
#include "mod/MER1D/MER1D_STDa/mer1d_stda.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"
#include "mod/MERHES1D/MERHES1D_VOL/merhes1d_vol.h"
#include "mod/NIG1D/NIG1D_STDa/nig1d_stda.h"
#include "opt/STD/STD.h"
#include "opt/STDa/STDa.h"
#include "opt/VOL/VOL.h"

namespace {

// Runs one method on the records it is given and times Compute alone, since the setup sits before
// the loop. Failure is judged by the returned status; no price is compared with a reference value,
// so a wrong number would go unnoticed here.
void price(benchmark::State &state, Model &mod, Option &opt, PricingMethod &met) {
  InitErrorMsg();
  // The records are globals shared between benchmarks (five use MERHES1D_model), so each init flag
  // is cleared before its Init call. The order matters: the option's Init takes the model and the
  // method's Init takes the option.
  mod.init = 0;
  mod.Init(&mod);
  opt.init = 0;
  opt.Init(&opt, &mod);
  met.init = 0;
  met.Init(&met, &opt);
  for (auto _ : state) {
    // Compute takes the option's parameters before the model's, the reverse of this helper's own
    // argument order.
    const int status = met.Compute(opt.OptionParams, mod.ModelParams, &met);
    if (status != 0) state.SkipWithError("the method refused its defaults");
    // Nothing here reads the results, so this barrier makes the compiler treat writes to memory as
    // observable.
    benchmark::ClobberMemory();
  }
}

}  // namespace

static void BM_GapMerton(benchmark::State &s) {
  price(s, MER1D_model, STDa_Gap, MER1D_STDa_AP_GAP_MERTON);
}
static void BM_GapNig(benchmark::State &s) {
  price(s, NIG1D_model, STDa_Gap, NIG1D_STDa_AP_GAP_NIG);
}
static void BM_CevExpansion(benchmark::State &s) {
  price(s, CEV1D_model, STD_CallEuro, CEV1D_STD_AP_BGM_Cev);
}
static void BM_AlosBates(benchmark::State &s) {
  price(s, MERHES1D_model, STD_CallEuro, MERHES1D_STD_AP_Alos_Bates);
}
static void BM_BatesVarianceSwap(benchmark::State &s) {
  price(s, MERHES1D_model, VOL_VarianceSwap, MERHES1D_VOL_CF_MERHES_VARIANCESWAP);
}
static void BM_BatesVolatilitySwap(benchmark::State &s) {
  price(s, MERHES1D_model, VOL_VolatilitySwap, MERHES1D_VOL_AP_MERHES_VOLATILITYSWAP);
}
static void BM_BatesRealVarPut(benchmark::State &s) {
  price(s, MERHES1D_model, VOL_PutRealVarEuro, MERHES1D_VOL_AP_MERHES_REALVAR);
}
// Same model and option as BM_AlosBates, so the two timings compare simulation with expansion.
static void BM_BatesPolynomialMc(benchmark::State &s) {
  price(s, MERHES1D_model, STD_CallEuro, MERHES1D_STD_MC_Polynomial);
}

BENCHMARK(BM_GapMerton)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GapNig)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CevExpansion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlosBates)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatesVarianceSwap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatesVolatilitySwap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatesRealVarPut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatesPolynomialMc)->Unit(benchmark::kMillisecond);
