// The Heston-CIR pricing at the model's and options' defaults (spot 100,
// strike 100, one year, V0 0.1, kappa_v 1.5, theta_v 0.02, sigma_v 0.2,
// r0 = theta_r = 0.04, kappa_r 0.3, sigma_r 0.1, rho_Sr 0.1), called through
// the records as the framework calls them: the expansion's two boundary
// searches (American) or its two European evaluations, and the cosine sum
// of 100 characteristic-function values, closed-form or by Runge-Kutta.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "common/var.h"
#include "mod/HESCIR1D/HESCIR1D_STD/hescir1d_std.h"
#include "opt/STD/STD.h"

namespace {

// Reference values. The expansion at its own one-year values, American
// 8.51742 and European 8.10048 (a short-maturity expansion: at one year it
// is 0.33 above the put, at a quarter year within 3e-3 of the cosine method
// and of a simulation). The cosine put against a simulation of the
// three-factor model (tools/references/hescir_mc_reference.cpp, 200000 antithetic
// pairs of 200 steps): 7.7693 +- 0.0129; the deterministic approximation
// gives 7.77879, the stochastic one 7.73143 (its proxies lose most of the
// spot-rate correlation).
constexpr double kMsAmer = 8.51742, kMsEuro = 8.10048, kMcPut = 7.7693;

// The Grzelak-Oosterlee choice of the rate-variance correlation: 0
// deterministic, 1 stochastic.
constexpr const char *kApproximation = "Approximation method (Rho r V=0)";

void price(benchmark::State &state, Option &opt, PricingMethod &met,
           std::initializer_list<NamedValue> pars, double expected, double tol) {
  Model &model = HESCIR1D_model;
  bench_default_records(model, opt, met);
  set_pars(met, pars);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

void BM_MedvedevScailletPutAmer(benchmark::State &s) {
  price(s, STD_PutAmer, HESCIR1D_STD_AP_MedvedevScaillet, {}, kMsAmer, 1e-4);
}
void BM_MedvedevScailletPutEuro(benchmark::State &s) {
  price(s, STD_PutEuro, HESCIR1D_STD_AP_MedvedevScaillet, {}, kMsEuro, 1e-4);
}
void BM_GrzelakOosterleeDeterministicPut(benchmark::State &s) {
  price(s, STD_PutEuro, HESCIR1D_STD_AP_GrzelakOosterlee, {{kApproximation, 0}}, kMcPut, 0.04);
}
void BM_GrzelakOosterleeStochasticPut(benchmark::State &s) {
  price(s, STD_PutEuro, HESCIR1D_STD_AP_GrzelakOosterlee, {{kApproximation, 1}}, kMcPut, 0.06);
}

}  // namespace

BENCHMARK(BM_MedvedevScailletPutAmer);
BENCHMARK(BM_MedvedevScailletPutEuro);
BENCHMARK(BM_GrzelakOosterleeDeterministicPut);
BENCHMARK(BM_GrzelakOosterleeStochasticPut);
