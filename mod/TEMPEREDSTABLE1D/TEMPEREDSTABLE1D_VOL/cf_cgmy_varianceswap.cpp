// Variance swap in closed form: the fair strike is the variance rate v of
// the log-price, 100 sqrt(v) in annual volatility points, whatever the
// maturity; the price is (10000 v - K^2) e^(-rT).
#include <cmath>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_VOL/temperedstable1d_vol.h"

namespace {

// Prices the swap with a single evaluation of the variance rate, with no grid or integral. The
// entry point has ts1d_vol_inputs read and check the records, takes v from ts1d_variance_rate,
// then writes both results through the slots bound here. With v = 0.04, K = 18 and r = 0 the fair
// strike is 20 and the price 400 - 324 = 76.
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Fair strike in annual volatility points"),
                  quorvel_result("Price in 10000 variance points")});
constexpr auto kResultTsVsFairStrike =
    quorvel_param<double>(kResults, TS_VS_FAIR_STRIKE, "Fair strike in annual volatility points");
constexpr auto kResultTsVsPrice =
    quorvel_param<double>(kResults, TS_VS_PRICE, "Price in 10000 variance points");

}  // namespace

int CALC_TEMPEREDSTABLE1D_VOL_CF_CGMY_VARIANCESWAP(void *Opt, void *Mod, PricingMethod *met) {
  Ts1dVolInputs in;
  // An index of 1 is accepted here because the variance rate uses Gamma(2 - alpha), which is
  // finite there.
  if (int err = ts1d_vol_inputs(Opt, Mod, true, "CF_CGMY_VARIANCESWAP", &in)) return err;
  const double v = ts1d_variance_rate(in.m);
  const double fair = 100.0 * std::sqrt(v);
  const double price = (10000.0 * v - in.K * in.K) * std::exp(-in.m.r * in.T);
  kResultTsVsFairStrike(met->Res) = fair;
  kResultTsVsPrice(met->Res) = price;
  // Both results are already stored when finiteness is tested, so an error return does not leave
  // the old values in place.
  return quorvel_finite({fair, price});
}

static constexpr QuorvelAccepts TEMPEREDSTABLE1D_VOL_CF_CGMY_VARIANCESWAP_accepts =
    quorvel_accepts({"VarianceSwap"});

PricingMethod TEMPEREDSTABLE1D_VOL_CF_CGMY_VARIANCESWAP = quorvel_method(
    "CF_CGMY_VARIANCESWAP", quorvel_no_params, CALC_TEMPEREDSTABLE1D_VOL_CF_CGMY_VARIANCESWAP,
    kResults, quorvel_chk_accepts<TEMPEREDSTABLE1D_VOL_CF_CGMY_VARIANCESWAP_accepts>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
