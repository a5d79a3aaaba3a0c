// Tempered stable knock-outs and the regime-switching methods at their
// default sizes: the down-and-out call (barrier 90, spot and strike 100, one
// year) by the four knock-out methods, and the American put, the American
// digital and the knock-out of the regime-switching models on their default
// regime files. Each pricing is checked once after its loop against a wide
// band around the model's price.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench_band.h"
#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/paths.h"
#include "mod/RSKOU1D/RSKOU1D_LIM/rskou1d_lim.h"
#include "mod/RSKOU1D/RSKOU1D_STD/rskou1d_std.h"
#include "mod/RSKOU1D/rskou1d.h"
#include "mod/RSTEMPEREDSTABLE1D/RSTEMPEREDSTABLE1D_STD/rstemperedstable1d_std.h"
#include "mod/RSTEMPEREDSTABLE1D/rstemperedstable1d.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_LIM/temperedstable1d_lim.h"
#include "mod/TEMPEREDSTABLE1D/temperedstable1d.h"
#include "opt/LIM/LIM.h"
#include "opt/STD/STD.h"

namespace {

// The regime-switching methods price the chosen state: their result is
// "Price of chosen state".
void price(benchmark::State &state, Model &mod, PricingMethod &met, Option *opt, double lo,
           double hi, const char *result = "Price") {
  static bool once = false;
  if (!once) {
    InitErrorMsg();
    // The build tree is the install root: bench/ beside data/.
    char root[QUORVEL_MAX_PATH];
    if (get_exec_directory(root, "/proc/self/exe") != nullptr) quorvel_self_set_global_vars(root);
    once = true;
  }
  mod.Init(&mod);
  opt->Init(opt, &mod);
  if (opt == &LIM_CallDownOutEuro) {
    VAR *o = opt->OptionParams;
    o[LIM_LIMIT].Vvalue.V_NUMFUNC_1->Par[LIM_LIMIT_LEVEL].Vvalue.V_DOUBLE = 90;
    o[LIM_REBATE].Vvalue.V_NUMFUNC_1->Par[LIM_REBATE_AMOUNT].Vvalue.V_DOUBLE = 0;
  }
  bench_band_price(state, mod, met, opt, lo, hi, result);
}

// The down-and-out call is about 15.67 (fast Wiener-Hopf refined, the
// Monte Carlo at 400000 paths).
void BM_TS_FD_DownOut(benchmark::State &s) {
  price(s, TEMPEREDSTABLE1D_model, TEMPEREDSTABLE1D_LIM_FD_ImpExpDownOut, &LIM_CallDownOutEuro,
        15.0, 16.0);
}
void BM_TS_FastWH_DownOut(benchmark::State &s) {
  price(s, TEMPEREDSTABLE1D_model, TEMPEREDSTABLE1D_LIM_AP_fastwhdownout, &LIM_CallDownOutEuro,
        15.5, 15.8);
}
void BM_TS_MCWienerHopf_DownOut(benchmark::State &s) {
  price(s, TEMPEREDSTABLE1D_model, TEMPEREDSTABLE1D_LIM_MC_whout_ts, &LIM_CallDownOutEuro, 15.0,
        16.3);
}
void BM_RSKou_Bar(benchmark::State &s) {
  price(s, RSKOU1D_model, RSKOU1D_LIM_AP_fastwhdownout_rskou, &LIM_CallDownOutEuro, 5.0, 20.0,
        "Price of chosen state");
}
void BM_RSKou_AmerPut(benchmark::State &s) {
  price(s, RSKOU1D_model, RSKOU1D_STD_AP_fastwhamer_rskou, &STD_PutAmer, 3.0, 20.0,
        "Price of chosen state");
}
void BM_RSKou_Digital(benchmark::State &s) {
  price(s, RSKOU1D_model, RSKOU1D_STD_AP_fastwhamerdig_rskou, &STD_DigitAmer, 0.0, 100.0,
        "Price of chosen state");
}
void BM_RSTS_AmerPut(benchmark::State &s) {
  price(s, RSTEMPEREDSTABLE1D_model, RSTEMPEREDSTABLE1D_STD_AP_fastwhamer_rstemperedstable,
        &STD_PutAmer, 3.0, 20.0, "Price of chosen state");
}

}  // namespace

BENCHMARK(BM_TS_FD_DownOut)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TS_FastWH_DownOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TS_MCWienerHopf_DownOut)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RSKou_Bar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RSKou_AmerPut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RSKou_Digital)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RSTS_AmerPut)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
