// The one-factor CIR++ methods at the options' defaults (flat 5%, k = 0.15,
// theta = 0.05, sigma = 0.1) and the two-factor CIR++ CDS spread on the
// shipped market data, each method called through its record as the
// framework calls it. Every price is checked once after the loop: the
// closed forms against the values they give, the finite differences and the
// trees against the closed forms (within the gaps their grids leave).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "common/paths.h"
#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_stdi.h"
#include "mod/CIRPP2D/CIRPP2D_STDc/cirpp2d_stdc.h"
#include "opt/STDc/STDc.h"
#include "opt/STDi/STDi.h"

namespace {

// Checks the method's result labelled result.
void price(benchmark::State &state, Model &model, PricingMethod &met, Option &opt, double expected,
           double tol, const char *result = "Price") {
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, result), expected, tol);
}

void cirpp1d(benchmark::State &s, PricingMethod &met, Option &opt, double expected, double tol) {
  price(s, CirPP1D_model, met, opt, expected, tol);
}

constexpr double kCap = 0.008749, kPayer = 0.003968, kZBCall = 0.141477;

void BM_CirPP1DZBCall(benchmark::State &s) {
  cirpp1d(s, CirPP1D_STDi_CF_ZCCallBondEuro, STDi_ZeroCouponCallBondEuro, kZBCall, 1e-6);
}
void BM_CirPP1DCap(benchmark::State &s) { cirpp1d(s, CirPP1D_STDi_CF_Cap, STDi_Cap, kCap, 1e-6); }
void BM_CirPP1DPayerSwaption(benchmark::State &s) {
  cirpp1d(s, CirPP1D_STDi_CF_PayerSwaption, STDi_PayerSwaption, kPayer, 1e-6);
}
// 3000 factor nodes, 300 time steps.
void BM_CirPP1DFdZBCall(benchmark::State &s) {
  cirpp1d(s, CirPP1D_STDi_FD_GaussZBO, STDi_ZeroCouponCallBondEuro, kZBCall, 1e-3);
}
void BM_CirPP1DFdZBPutAmer(benchmark::State &s) {
  cirpp1d(s, CirPP1D_STDi_FD_GaussZBO, STDi_ZeroCouponPutBondAmer, 0.121, 1e-3);
}
void BM_CirPP1DFdZCBond(benchmark::State &s) {
  cirpp1d(s, CirPP1D_STDi_FD_GaussCIRppZCBond, STDi_ZeroCouponBond, 0.951229, 1e-4);
}
// 40 steps a period on a grid through every reset and payment date: the 13
// caplets 0.53% above the closed form (the value the tree gives); the
// swaption within 5% of its closed form.
void BM_CirPP1DTreeCap(benchmark::State &s) {
  cirpp1d(s, CirPP1D_STDi_TR_CAPFLOOR, STDi_Cap, 0.0087949, 1e-6);
}
void BM_CirPP1DTreePayerSwaption(benchmark::State &s) {
  cirpp1d(s, CirPP1D_STDi_TR_SwaptionCIRpp1D, STDi_PayerSwaption, kPayer, 0.05 * kPayer);
}
void BM_CirPP2DGaussianMappingCDS(benchmark::State &s) {
  snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
  price(s, CirPP2D_model, CirPP2D_STDc_CF_GAUSSMAPPING_CDS, STDc_CreditDefaultSwap, 0.013146, 1e-6,
        "CDS Spread");
}

}  // namespace

BENCHMARK(BM_CirPP1DZBCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CirPP1DCap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CirPP1DPayerSwaption)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CirPP1DFdZBCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CirPP1DFdZBPutAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CirPP1DFdZCBond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CirPP1DTreeCap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CirPP1DTreePayerSwaption)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CirPP2DGaussianMappingCDS)->Unit(benchmark::kMillisecond);
