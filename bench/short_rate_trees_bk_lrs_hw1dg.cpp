// The generalized Hull-White closed forms and trees (each calibrated afresh
// to the first caplet file), the Black-Karasinski trees and the
// Li-Ritchken-Sankarasubramanian trees at the models' and options' defaults,
// each method called through its record as the framework calls it. Checked
// once after the loop: the generalized Hull-White trees against its closed
// forms, the Black-Karasinski bond against the flat curve and its options
// against 1600-step trees, the LRS bond against the flat curve and its
// options against 800-step trees.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "common/paths.h"
#include "mod/BLACKKARASINSKI1D/BLACKKARASINSKI1D_STDi/blackkarasinski1d_stdi.h"
#include "mod/HULLWHITE1DGENERALIZED/HULLWHITE1DGENERALIZED_STDi/hw1dg_stdi.h"
#include "mod/LRSHJM1D/LRSHJM1D_STDi/lrshjm1d_stdi.h"
#include "opt/STDi/STDi.h"

namespace {

// Generalized Hull-White closed forms at the defaults (caplet file 1, flat
// 5%, a = 0.1) and the Bermudan tree's own value; the Black-Karasinski
// American put (1600 steps) and floor (160 steps a period); the LRS call
// (800 steps) and floor (80 steps a period).
constexpr double HW1DG_CAP = 0.00602426902403, HW1DG_PAYER = 0.00819334202249,
                 HW1DG_ZBCALL = 0.141477068667, HW1DG_BERMUDAN = 0.0140623471839;
constexpr double BK1D_AMPUT = 0.121199216929, BK1D_FLOOR = 0.103726687312;
constexpr double LRS1D_ZBCALL = 0.14147705788, LRS1D_FLOOR = 0.10460956226;

void price(benchmark::State &state, Model &model, PricingMethod &met, Option &opt, double expected,
           double tol) {
  std::snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

Model &kHw = HullWhite1DGeneralized_model;
Model &kBk = BlackKarasinski1D_model;
Model &kLrs = LRSHJM1D_model;

void BM_HW1DGCapClosedForm(benchmark::State &s) {
  price(s, kHw, HullWhite1DGeneralized_STDi_CF_CapHW1dG, STDi_Cap, HW1DG_CAP, 1e-9);
}
void BM_HW1DGPayerSwaptionClosedForm(benchmark::State &s) {
  price(s, kHw, HullWhite1DGeneralized_STDi_CF_PayerSwaptionHW1dG, STDi_PayerSwaption, HW1DG_PAYER,
        1e-9);
}
// 200 steps, against the closed form.
void BM_HW1DGTreeZBCall(benchmark::State &s) {
  price(s, kHw, HullWhite1DGeneralized_STDi_TR_ZBOHW1DG, STDi_ZeroCouponCallBondEuro, HW1DG_ZBCALL,
        1e-4);
}
// 20 steps a period, against the closed form (1%).
void BM_HW1DGTreeCap(benchmark::State &s) {
  price(s, kHw, HullWhite1DGeneralized_STDi_TR_CapFloorHW1dG, STDi_Cap, HW1DG_CAP,
        0.01 * HW1DG_CAP);
}
// 50 steps a period.
void BM_HW1DGTreeBermudanPayer(benchmark::State &s) {
  price(s, kHw, HullWhite1DGeneralized_STDi_TR_BermudianSwaptionHW1DG, STDi_PayerBermudanSwaption,
        HW1DG_BERMUDAN, 1e-6);
}
// 50 steps.
void BM_BK1DTreeZCBond(benchmark::State &s) {
  price(s, kBk, BlackKarasinski1D_STDi_TR_ZCBondBK1D, STDi_ZeroCouponBond, std::exp(-0.05), 1e-9);
}
// 200 steps, against 1600.
void BM_BK1DTreeZBPutAmer(benchmark::State &s) {
  price(s, kBk, BlackKarasinski1D_STDi_TR_ZBOBK1D, STDi_ZeroCouponPutBondAmer, BK1D_AMPUT,
        0.01 * BK1D_AMPUT);
}
void BM_BK1DTreeCap(benchmark::State &s) {
  price(s, kBk, BlackKarasinski1D_STDi_TR_CapFloorBK1D, STDi_Floor, BK1D_FLOOR, 0.01 * BK1D_FLOOR);
}
// 100 steps.
void BM_LRS1DTreeZCBond(benchmark::State &s) {
  price(s, kLrs, LRSHJM1D_STDi_TR_ZCBondLRS1D, STDi_ZeroCouponBond, std::exp(-0.05), 1e-4);
}
// 200 steps, against 800.
void BM_LRS1DTreeZBCall(benchmark::State &s) {
  price(s, kLrs, LRSHJM1D_STDi_TR_ZBOLRS1D, STDi_ZeroCouponCallBondEuro, LRS1D_ZBCALL,
        0.01 * LRS1D_ZBCALL);
}
void BM_LRS1DTreeFloor(benchmark::State &s) {
  price(s, kLrs, LRSHJM1D_STDi_TR_CapFloorLRS1D, STDi_Floor, LRS1D_FLOOR, 0.01 * LRS1D_FLOOR);
}

}  // namespace

BENCHMARK(BM_HW1DGCapClosedForm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HW1DGPayerSwaptionClosedForm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HW1DGTreeZBCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HW1DGTreeCap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HW1DGTreeBermudanPayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BK1DTreeZCBond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BK1DTreeZBPutAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BK1DTreeCap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LRS1DTreeZCBond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LRS1DTreeZBCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LRS1DTreeFloor)->Unit(benchmark::kMillisecond);
