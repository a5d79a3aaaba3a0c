// CDO tranche prices under the contagion chain. The tranche loss is a
// payoff of the number of defaults; its expectation at each coupon date and
// its discounted default leg come from the chain (common/math/credit). A
// tranche whose upper point is above 3% is quoted as a running spread; the
// equity tranche below it as an upfront, in basis points of the tranche
// notional, that goes with 500 bp running.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/math/cdo/cdo_tranches.h"
#include "common/math/credit/contagion_chain.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/DYNAMIC/DYNAMIC_STDNDc/dynamic_stdndc.h"
#include "opt/STDNDc/STDNDc.h"

namespace {

// "Price(bp)" holds two kinds of quote: the unit of each entry is in the
// second result, 1 for an upfront (basis points of the tranche notional,
// paid with the fixed running spread of 500 bp; it is negative when that
// spread overpays the protection) and 0 for a running spread in basis
// points. The entries of one vector are therefore neither of one sign nor
// ordered by seniority across the two kinds.
enum Result { RES_PRICES = 0, RES_QUOTE = 1, NRES };
constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_storage_var("Price(bp)", QUORVEL_VECTORTYPE, QUORVEL_ITERABLE),
     quorvel_storage_var("Quote(1 upfront bp with 500 bp running, 0 running spread bp)",
                         QUORVEL_VECTORTYPE, QUORVEL_ITERABLE)});
constexpr auto kResultPrices = quorvel_param<KovaVect *>(kResults, RES_PRICES, "Price(bp)");
constexpr auto kResultQuote = quorvel_param<KovaVect *>(
    kResults, RES_QUOTE, "Quote(1 upfront bp with 500 bp running, 0 running spread bp)");
static_assert(kResults.n == NRES);

// Tranches up to this upper point are quoted as an upfront with the
// running spread kEquityRunning.
constexpr double kEquityUpper = 0.03;
constexpr double kEquityRunning = 0.05;

// The loss of the tranche [A, B] with k defaults out of n, recovery R.
std::vector<double> tranche_loss(int n, double R, double A, double B) {
  const double lower = std::trunc(A * n / (1.0 - R)) + 1.0;
  const double upper = std::trunc(B * n / (1.0 - R)) + 1.0;
  std::vector<double> tl(n + 1);
  for (int k = 0; k <= n; k++)
    tl[k] = k < lower ? 0.0 : (k < upper ? k * (1.0 - R) / n - A : B - A);
  return tl;
}

}  // namespace

int CALC_DYNAMIC_STDNDc_Herbertsson(void *Opt, void *Mod, PricingMethod *met) {
  DynamicCdoInputs in{};
  if (int err = DYNAMIC_STDNDc_cdo_inputs("Herbertsson", Opt, Mod, 1e6, &in)) return err;
  const double T = in.T, r = in.r, R = in.R;
  const KovaVect *points = in.points;
  const int n = in.n, d = in.d, m = in.m;
  if (int err = cdo_tranche_prices_resize(&kResultPrices(met->Res), m)) return err;
  if (int err = cdo_tranche_prices_resize(&kResultQuote(met->Res), m)) return err;
  KovaVect *prices = kResultPrices(met->Res);
  KovaVect *quotes = kResultQuote(met->Res);
  return quorvel_guard([&]() -> int {
    if (int err = contagion_check_budget(n)) return err;
    const std::vector<double> lambda = contagion_intensities(n, R, kContagionIncrements);
    const double delta = T / d;
    std::vector<double> times(d), discount(d);
    for (int i = 0; i < d; i++) {
      times[i] = (i + 1) * delta;
      discount[i] = std::exp(-r * times[i]);
    }
    std::vector<std::vector<double>> laws, losses(m);
    if (int err = contagion_laws(lambda, times, &laws)) return err;
    for (int j = 0; j < m; j++)
      losses[j] = tranche_loss(n, R, points->array[j], points->array[j + 1]);
    std::vector<double> legs;
    if (int err = contagion_default_legs(lambda, r, T, losses, &legs)) return err;
    for (int j = 0; j < m; j++) {
      const double A = points->array[j], B = points->array[j + 1];
      double premium = 0.0, accrued = 0.0, annuity = 0.0;
      for (int i = 0; i < d; i++) {
        double expected = 0.0;
        for (int k = 0; k <= n; k++) expected += laws[i][k] * losses[j][k];
        premium += delta * discount[i] * ((B - A) - expected);
        accrued += kEquityRunning * delta * discount[i] * expected;
        annuity += delta * discount[i];
      }
      const bool upfront = !(B > kEquityUpper);
      quotes->array[j] = upfront ? 1.0 : 0.0;
      prices->array[j] = upfront
                             ? 10000.0 * ((legs[j] + accrued) / (B - A) - kEquityRunning * annuity)
                             : 10000.0 * legs[j] / premium;
    }
    for (int j = 0; j < m; j++)
      if (int err = quorvel_finite({prices->array[j]})) return err;
    return QUORVEL_OK;
  });
}

int CHK_OPT_DYNAMIC_STDNDc_Herbertsson(Option *opt, Model *) {
  return DYNAMIC_STDNDc_homogeneous_cdo(opt);
}

PricingMethod DYNAMIC_STDNDc_Herbertsson =
    quorvel_method("Herbertsson", quorvel_no_params, CALC_DYNAMIC_STDNDc_Herbertsson, kResults,
                   CHK_OPT_DYNAMIC_STDNDc_Herbertsson, CHK_ok, DYNAMIC_STDNDc_Init);
