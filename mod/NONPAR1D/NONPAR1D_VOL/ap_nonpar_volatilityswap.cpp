// Volatility swap by the Bessel-weighted strip of out-of-the-money options
// around the at-the-money straddle, the options priced from their implied
// volatilities.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/functions/special_functions.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "mod/NONPAR1D/NONPAR1D_VOL/nonpar1d_vol.h"

namespace {

// Values the swap as a portfolio of discounted options. The CALC function hands ap_nonpar_volswap
// to nonpar_vol_swap_price, which checks the inputs, reads the quotes and calls it back. The
// formula splits the strikes at S0, sums weighted puts below it and calls from it upwards, then
// adds the straddle. It relies on the positive T and strictly ascending strikes that the shared
// path enforces first.
enum VolSwapResult { VOLS_FAIR = 0, VOLS_PRICE = 1 };

constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_result("Fair strike, in annual volatility points"), quorvel_result("Price")});
constexpr auto kResultVolsFair =
    quorvel_param<double>(kResults, VOLS_FAIR, "Fair strike, in annual volatility points");
constexpr auto kResultVolsPrice = quorvel_param<double>(kResults, VOLS_PRICE, "Price");

constexpr char kHelp[] = "ap_nonparam_volatilityswap";

constexpr double kSqrtHalfPi = 1.2533141373155001;

}  // namespace

double bessi0(double x) {
  const double ax = std::fabs(x);
  // Both branches are even in x, and y is 1 in each at |x| = 3.75. The strip passes half the log
  // strike ratio, so K/S0 from about 1/1808 to 1808 stays in this one.
  if (ax < 3.75) {
    const double y = (x / 3.75) * (x / 3.75);
    return 1.0 + y * (3.5156229 +
                      y * (3.0899424 +
                           y * (1.2067492 + y * (0.2659732 + y * (0.360768e-1 + y * 0.45813e-2)))));
  }
  const double y = 3.75 / ax;
  return (std::exp(ax) / std::sqrt(ax)) *
         (0.39894228 +
          y * (0.1328592e-1 +
               y * (0.225319e-2 +
                    y * (-0.157565e-2 +
                         y * (0.916281e-2 +
                              y * (-0.2057706e-1 +
                                   y * (0.2635537e-1 + y * (-0.1647633e-1 + y * 0.392377e-2))))))));
}

int ap_nonpar_volswap(const std::vector<NonparQuote> &q, double S0, double Kvol, double T, double r,
                      double *fair, double *price) {
  const int n = static_cast<int>(q.size());
  const int m = nonpar_split_index(q, S0);
  // The at-the-money volatility interpolates between the strikes on both
  // sides of the spot.
  if (n < 2 || m < 1 || !(q[m - 1].K < S0) || !(q[m].K >= S0)) {
    Fprintf(2, "AP_NONPAR_VOLATILITYSWAP_CARRLEE needs strikes on both sides of the spot\n");
    return UNTREATED_CASE;
  }
  // Pricing from S0 * D at rate r makes S0 the forward.
  const double D = std::exp(-r * T), spot = S0 * D;
  const double c = 0.5 * std::sqrt(M_PI / (2.0 * S0));
  double sum = 0.0, value = 0.0, delta = 0.0;
  for (int j = m - 1; j >= 0; j--) {
    const double K = q[j].K, u = 0.5 * std::log(K / S0);
    kova_cf_put_bs(spot, K, T, r, 0.0, q[j].a / 100.0, &value, &delta);
    // Here u < 0 and I1 is negative, so puts get a positive weight. Each takes the gap to the next
    // strike up, which exists because m < n.
    sum += c * std::pow(K, -1.5) * (q[j + 1].K - K) * (bessi0(u) - bessi1(u)) * value;
  }
  for (int j = m; j < n; j++) {
    const double K = q[j].K, u = 0.5 * std::log(K / S0);
    kova_cf_call_bs(spot, K, T, r, 0.0, q[j].a / 100.0, &value, &delta);
    // For u >= 0, I0 exceeds I1, so calls are subtracted. Each takes the gap to the strike below,
    // hence m >= 1.
    sum += c * std::pow(K, -1.5) * (K - q[j - 1].K) * (bessi1(u) - bessi0(u)) * value;
  }
  // With 20 at strike 100, 19 at 105 and S0 = 102: 20 - 2 * 1 / 5 = 19.6, so 0.196.
  const double atm =
      (q[m - 1].a + (S0 - q[m - 1].K) * (q[m].a - q[m - 1].a) / (q[m].K - q[m - 1].K)) / 100.0;
  kova_cf_call_bs(spot, S0, T, r, 0.0, atm, &value, &delta);
  // At the forward, call and put are worth the same, so twice the call is the straddle. A is still
  // discounted: A / D is the fair strike, and the price equals D * (fair - Kvol).
  const double A = 100.0 / std::sqrt(T) * (sum + 2.0 * value * kSqrtHalfPi / S0);
  *fair = A / D;
  *price = A - D * Kvol;
  return quorvel_finite({*fair, *price});
}

// This open message is not NONPAR_COULD_NOT_OPEN, so a failed open prints no system error text.
int CALC_NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP(void *Opt, void *Mod, PricingMethod *met) {
  return nonpar_vol_swap_price(Opt, Mod, "AP_NONPAR_VOLATILITYSWAP_CARRLEE", "Cannot open file %s",
                               ap_nonpar_volswap, &kResultVolsFair(met->Res),
                               &kResultVolsPrice(met->Res));
}

static constexpr QuorvelAccepts NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP_accepts =
    quorvel_accepts({"VolatilitySwap"});

PricingMethod NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP =
    quorvel_method("AP_NONPAR_VOLATILITYSWAP_CARRLEE", quorvel_no_params,
                   CALC_NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP, kResults,
                   quorvel_chk_accepts<NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP_accepts>, CHK_ok,
                   quorvel_method_init_help<quorvel_no_params, kHelp>);
