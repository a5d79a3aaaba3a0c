// The commodity pricers and the credit value at risk at the defaults of
// their models, options and methods, each called through its record as the
// framework calls it: the two-factor swaption approximation, the
// stochastic-variance futures call (122 characteristic-function integrations
// of 1000 Runge-Kutta steps) and the static Merton value at risk (N = 1024,
// 100 borrowers). Checked once after the loop against the references of the
// accuracy table.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/SCHWARTZ/SCHWARTZ_STDi/schwartz_stdi.h"
#include "mod/SCHWARTZTROLLE/SCHWARTZTROLLE_STDg/schwartztrolle_stdg.h"
#include "mod/STATIC_MERTON/STATIC_MERTON_STDr/static_merton_stdr.h"
#include "opt/STDg/STDg.h"
#include "opt/STDi/STDi.h"
#include "opt/STDr/STDr.h"

namespace {

constexpr double SCHWARTZ_PAYER = 9.422, ST_CALL = 0.7743492, SM_VAR = 0.1927719;

void BM_SchwartzPayerSwaption(benchmark::State &state) {
  bench_default_records(SCHWARTZ_model, STDi_PayerSwaption, SCHWARTZ_STDi_AP_SCHWARTZ);
  const int status =
      bench_compute(state, SCHWARTZ_model, STDi_PayerSwaption, SCHWARTZ_STDi_AP_SCHWARTZ);
  bench_check_price(state, status, res_value<double>(SCHWARTZ_STDi_AP_SCHWARTZ, "Price"),
                    SCHWARTZ_PAYER, 1e-3);
}

void BM_SchwartzTrolleCallFuture(benchmark::State &state) {
  PricingMethod &met = SCHWARTZTROLLE_STDg_AP_SCHWARTZTROLLE;
  bench_default_records(SCHWARTZTROLLE_model, STDg_CallFuture, met);
  const int status = bench_compute(state, SCHWARTZTROLLE_model, STDg_CallFuture, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), ST_CALL, 1e-4);
}

void BM_StaticMertonCreditVaR(benchmark::State &state) {
  PricingMethod &met = STATIC_MERTON_STDr_AP_MASDEMONTORTIZ;
  bench_default_records(STATIC_MERTON_model, STDr_CreditVaRisk, met);
  const int status = bench_compute(state, STATIC_MERTON_model, STDr_CreditVaRisk, met);
  bench_check_price(state, status, res_value<double>(met, "Value At Risk"), SM_VAR, 2e-3);
}

}  // namespace

BENCHMARK(BM_SchwartzPayerSwaption)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SchwartzTrolleCallFuture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaticMertonCreditVaR)->Unit(benchmark::kMillisecond);
