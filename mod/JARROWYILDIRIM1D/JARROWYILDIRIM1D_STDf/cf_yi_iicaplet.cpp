// The inflation-indexed caplet in closed form: a Black formula on the
// convexity-adjusted forward index ratio of the last whole reset period,
// with the variance of the index's log-growth over the period under the
// Gaussian nominal and real rates.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/rates/inflation_market_curves.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/JARROWYILDIRIM1D/JARROWYILDIRIM1D_STDf/jarrowyildirim1d_stdf.h"

namespace {

enum Result { PRICE = 0, NRES };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, PRICE, "Price");
static_assert(kResults.n == NRES);

constexpr char kHelp[] = "CF_JarrowYildirim1d_iiCaplet";

// Variance of ln(I(T_b)/I(T_a)) seen at t0, s = T_a - t0, tau = T_b - T_a.
double log_growth_variance(const VAR *model, double s, double tau) {
  const double an = kJy1dANominal(model), ar = kJy1dAReal(model);
  const double sn = kJy1dSigmaNominal(model), sr = kJy1dSigmaReal(model), sI = kJy1dSigmaCpi(model);
  const double rnr = kJy1dRhoNr(model), rnI = kJy1dRhoNi(model), rrI = kJy1dRhoRi(model);
  const double en = std::exp(-an * tau), er = std::exp(-ar * tau);
  const double gn = -std::expm1(-an * tau), gr = -std::expm1(-ar * tau);
  // The rates' contributions up to the period's start.
  double V2 = sn * sn / (2.0 * an * an * an) * gn * gn * -std::expm1(-2.0 * an * s) +
              sr * sr / (2.0 * ar * ar * ar) * gr * gr * -std::expm1(-2.0 * ar * s) -
              2.0 * rnr * sn * sr / (an * ar * (an + ar)) * gn * gr * -std::expm1(-(an + ar) * s);
  // The index and the rates over the period.
  V2 += sI * sI * tau;
  V2 += sn * sn / (an * an) *
        (tau + 2.0 / an * en - 1.0 / (2.0 * an) * std::exp(-2.0 * an * tau) - 1.5 / an);
  V2 += sr * sr / (ar * ar) *
        (tau + 2.0 / ar * er - 1.0 / (2.0 * ar) * std::exp(-2.0 * ar * tau) - 1.5 / ar);
  V2 -= 2.0 * rnr * sn * sr / (an * ar) *
        (tau - gn / an - gr / ar - std::expm1(-(an + ar) * tau) / (an + ar));
  V2 += 2.0 * rnI * sn * sI / an * (tau - gn / an);
  V2 -= 2.0 * rrI * sr * sI / ar * (tau - gr / ar);
  return V2;
}

}  // namespace

int jy_caplet_price(const VAR *model, double T, double K, double delta, double *price) {
  InflationMarketCurves c;
  if (int err = inflation_market_read(&c, T)) return err;
  const double t0 = kJy1dCurrentDate(model);
  int n = 0;
  if (int err = inflation_reset_count(T - t0, delta, &n)) return err;
  if (n < 1) {
    Fprintf(0,
            "The caplet needs a whole reset period between the current date and the "
            "contract maturity\n");
    return UNTREATED_CASE;
  }
  inflation_market_grid(&c, n, delta);
  // The period of the caplet on the reset grid from 0.
  const double Ta = (n - 1) * delta, Tb = n * delta, tau = Tb - Ta, s = Ta - t0;
  if (s < 0.0) {
    Fprintf(0, "The caplet's period starts before the current date\n");
    return UNTREATED_CASE;
  }
  const double V2 = log_growth_variance(model, s, tau);
  const double D = (c.PNT[n - 1] / c.PNT[n]) * (c.PR[n] / c.PR[n - 1]);
  const double F = D * std::exp(jy_convexity(model, Ta, tau));
  double value;
  if (V2 > 0.0) {
    const double V = std::sqrt(V2), h = std::log(F / (1.0 + K));
    const double d1 = (h + 0.5 * V2) / V, d2 = (h - 0.5 * V2) / V;
    value = c.PNT[n] * (F * cdf_nor(d1) - (1.0 + K) * cdf_nor(d2));
  } else {
    // No variance left (every volatility 0): the intrinsic value.
    value = c.PNT[n] * std::fmax(F - (1.0 + K), 0.0);
  }
  if (int err = quorvel_finite({value})) return err;
  *price = value;
  return QUORVEL_OK;
}

int CALC_JarrowYildirim1D_STDf_CF_YI_IICAPLET(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  return jy_caplet_price(static_cast<const VAR *>(Mod), kStdfContractMaturity(opt),
                         kStdfCapletRate(opt), kStdfResetPeriod(opt), &kResultPrice(met->Res));
}

static constexpr QuorvelAccepts JarrowYildirim1D_STDf_CF_YI_IICAPLET_accepts =
    quorvel_accepts({"InflationIndexedCaplet"});

PricingMethod JarrowYildirim1D_STDf_CF_YI_IICAPLET = quorvel_method(
    "CF_JarrowYildirim1d_iiCap", quorvel_no_params, CALC_JarrowYildirim1D_STDf_CF_YI_IICAPLET,
    kResults, quorvel_chk_accepts<JarrowYildirim1D_STDf_CF_YI_IICAPLET_accepts>, CHK_ok,
    quorvel_method_init_help<quorvel_no_params, kHelp>);
