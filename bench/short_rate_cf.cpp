// Closed forms of the Vasicek and squared-Gaussian short-rate models at the
// options' defaults, each method called through its record as the framework
// calls it. The price is checked once against the high-precision reference
// after the loop.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/SG1D/SG1D_STDi/sg1d_stdi.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_stdi.h"
#include "opt/STDi/STDi.h"

namespace {

void price(benchmark::State &state, Model &model, PricingMethod &met, Option &opt, double expected,
           double tol) {
  InitErrorMsg();
  model.init = 0;
  model.Init(&model);
  opt.init = 0;
  opt.Init(&opt, &model);
  met.Init(&met, &opt);
  int status = 0;
  for (auto _ : state) {
    status = met.Compute(opt.OptionParams, model.ModelParams, &met);
    benchmark::ClobberMemory();
  }
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

void BM_VasicekZBCall(benchmark::State &s) {
  price(s, Vasicek1D_model, Vasicek1D_STDi_CF_ZCCallBondEuro, STDi_ZeroCouponCallBondEuro,
        0.2555173670530806, 1e-12);
}
void BM_VasicekCap(benchmark::State &s) {
  price(s, Vasicek1D_model, Vasicek1D_STDi_CF_Cap, STDi_Cap, 0.1663649827063484, 1e-12);
}
void BM_VasicekPayerSwaption(benchmark::State &s) {
  price(s, Vasicek1D_model, Vasicek1D_STDi_CF_PayerSwaption, STDi_PayerSwaption,
        0.06058926027224547, 1e-10);
}
void BM_SG1DZCBond(benchmark::State &s) {
  price(s, SG1D_model, SG1D_STDi_CF_ZCBondSG1D, STDi_ZeroCouponBond, 0.9512294246312617, 1e-12);
}
void BM_SG1DZBCall(benchmark::State &s) {
  price(s, SG1D_model, SG1D_STDi_CF_ZCCallBondEuroSG1D, STDi_ZeroCouponCallBondEuro,
        0.1414803497872191, 1e-10);
}
// Cap and payer swaption: checked by their parities in the unit tests; here
// against the values they give (0.016739..., 0.014233...).
void BM_SG1DCap(benchmark::State &s) {
  price(s, SG1D_model, SG1D_STDi_CF_CapSG1D, STDi_Cap, 0.016739, 1e-6);
}
void BM_SG1DPayerSwaption(benchmark::State &s) {
  price(s, SG1D_model, SG1D_STDi_CF_PayerSwaptionSG1D, STDi_PayerSwaption, 0.014233, 1e-6);
}

}  // namespace

BENCHMARK(BM_VasicekZBCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VasicekCap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VasicekPayerSwaption)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SG1DZCBond)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SG1DZBCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SG1DCap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SG1DPayerSwaption)->Unit(benchmark::kMicrosecond);
