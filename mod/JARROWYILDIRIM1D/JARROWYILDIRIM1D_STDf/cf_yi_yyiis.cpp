// The year-on-year inflation-indexed swap in closed form: each period's
// index ratio is valued from the real and nominal curves with the model's
// convexity exponent.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/rates/inflation_market_curves.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/JARROWYILDIRIM1D/JARROWYILDIRIM1D_STDf/jarrowyildirim1d_stdf.h"

namespace {

// Values the swap as an inflation leg less a fixed leg, both summed in one pass over the reset
// periods. The CALC entry unpacks the contract terms from the option record and hands
// jy_yyiis_price the Price slot to write. The curves are read for T first, then set on the reset
// grid that the loop indexes. An error at any step returns before the slot is written.
enum Result { PRICE = 0, NRES };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, PRICE, "Price");
static_assert(kResults.n == NRES);

}  // namespace

int jy_yyiis_price(const VAR *model, double K, double T, double N, double phi_F, double delta,
                   double phi_L, double *price) {
  InflationMarketCurves c;
  if (int err = inflation_market_read(&c, T)) return err;
  const double t0 = kJy1dCurrentDate(model);
  int n = 0;
  // Only whole periods count: with T - t0 = 2.7 and delta = 1, n is 2 and the last 0.7 adds
  // nothing to either leg.
  if (int err = inflation_reset_count(T - t0, delta, &n)) return err;
  inflation_market_grid(&c, n, delta);
  double leg = 0.0, fixed = 0.0;
  for (int i = 1; i <= n; i++) {
    // The first period starts at 0, so when t0 is also 0 its exponent is 0 and the curves alone
    // give its ratio.
    const double Tprev = (i - 1) * delta, tau = i * delta - Tprev;
    leg +=
        phi_F * c.PNT[i - 1] * (c.PR[i] / c.PR[i - 1]) * std::exp(jy_convexity(model, Tprev, tau));
    // phi_F appears here because an inflation payment is phi_F (ratio - 1), and the -1 is
    // discounted together with the strike. With both fractions 1 and K = 0.02, a period
    // contributes 1.02 PNT[i].
    fixed += (phi_L * K + phi_F) * c.PNT[i];
  }
  const double value = N * leg - N * fixed;
  if (int err = quorvel_finite({value})) return err;
  *price = value;
  return QUORVEL_OK;
}

int CALC_JarrowYildirim1D_STDf_CF_YI_YYIIS(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const double K = kStdfPayoffStrike(kStdfPayoff(opt)->Par);
  return jy_yyiis_price(static_cast<const VAR *>(Mod), K, kStdfContractMaturity(opt),
                        kStdfNominalValue(opt), kStdfFixedLegYearFraction(opt),
                        kStdfResetPeriod(opt), kStdfFloatingLegYearFraction(opt),
                        &kResultPrice(met->Res));
}

static constexpr QuorvelAccepts JarrowYildirim1D_STDf_CF_YI_YYIIS_accepts =
    quorvel_accepts({"YearOnYearInflationIndexedSwap"});

PricingMethod JarrowYildirim1D_STDf_CF_YI_YYIIS = quorvel_method(
    "CF_JarrowYildirim1d_YYIIS", quorvel_no_params, CALC_JarrowYildirim1D_STDf_CF_YI_YYIIS,
    kResults, quorvel_chk_accepts<JarrowYildirim1D_STDf_CF_YI_YYIIS_accepts>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
