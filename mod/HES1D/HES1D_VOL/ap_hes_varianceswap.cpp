// Continuously sampled variance swap replicated by a strip of European
// options, each by the Heston closed form: out-of-the-money puts below the
// forward F, calls above it. The fair variance is
//   (2/T) e^(rT) int O(K)/K^2 dK = (2/T) e^(rT)/F int O(F e^k) e^(-k) dk,
// integrated in the log-moneyness k by Simpson's rule on each side of the
// forward, where the strip's integrand has its kink. The strip spans eight
// standard deviations of the log-price (from the expected average
// variance) on each side, and is doubled while the tail beyond its
// outermost option (that option's integrand times one standard deviation)
// still weighs in the sum.
#include <cmath>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HES1D/HES1D_VOL/hes1d_vol.h"

namespace {

// Half-width of the strip in standard deviations, Simpson panels per
// standard deviation, widenings allowed, and the relative weight below
// which the tail beyond a side no longer counts.
constexpr double kDeviations = 8.0;
constexpr int kPanelsPerDeviation = 8;
constexpr int kMaxWidenings = 3;
constexpr double kEdgeWeight = 1e-6;

constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Fair strike for variance swap"),
                  quorvel_result("Price in 10000 variance points")});
constexpr auto kResultHes1dVolFairStrike =
    quorvel_param<double>(kResults, HES1D_VOL_FAIR_STRIKE, "Fair strike for variance swap");
constexpr auto kResultHes1dVolSwapPrice =
    quorvel_param<double>(kResults, HES1D_VOL_SWAP_PRICE, "Price in 10000 variance points");

// One side of the strip: int_0^(dir W) O(F e^k) e^(-k) dk / F (dir = -1 the
// puts, +1 the calls) by Simpson's rule with n (even) panels. edge receives
// the integrand at the far end.
int strip_side(const Hes1dVolInputs &in, double F, int dir, double W, int n, double *sum,
               double *edge) {
  const double h = W / n;
  double s = 0;
  for (int j = 0; j <= n; j++) {
    const double k = dir * j * h, K = F * std::exp(k);
    double price = 0, delta = 0;
    const Hes1dFormulaInputs at{.S = in.S,
                                .K = K,
                                .T = in.T,
                                .r = in.r,
                                .divid = in.q,
                                .v = in.V0,
                                .kappa = in.kappa,
                                .theta = in.theta,
                                .sigma = in.sigma,
                                .rho = in.rho};
    const int err = dir < 0 ? CFPutHeston(at, &price, &delta) : CFCallHeston(at, &price, &delta);
    if (err != 0) return err;
    const double g = price * std::exp(-k) / F;
    s += (j == 0 || j == n ? 1.0 : (j % 2 == 1 ? 4.0 : 2.0)) * g;
    if (j == n) *edge = g;
  }
  *sum = s * h / 3.0;
  return 0;
}

}  // namespace

int CALC_HES1D_VOL_AP_HES_VARIANCESWAP(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dVolInputs in = hes1d_vol_inputs(Opt, Mod);
  const double S0 = in.S, T = in.T;
  if (!(S0 > 0) || !(T > 0)) {
    Fprintf(0, "AP_HES_VARIANCESWAP: the strike strip needs a positive spot\n");
    return UNTREATED_CASE;
  }
  const double mean = hes1d_vol_mean_variance(in.V0, in.kappa, in.theta, T);
  if (!(mean > 0) || !std::isfinite(mean)) {
    Fprintf(0, "AP_HES_VARIANCESWAP: the expected variance is not positive\n");
    return UNTREATED_CASE;
  }
  const double F = S0 * std::exp((in.r - in.q) * T);
  const double sd = std::sqrt(mean * T);
  double total = 0;
  for (int dir : {-1, 1}) {
    double W = kDeviations * sd, side = 0, edge = 0;
    int n = 2 * static_cast<int>(std::ceil(kDeviations * kPanelsPerDeviation / 2.0));
    for (int widen = 0;; widen++) {
      if (int err = strip_side(in, F, dir, W, n, &side, &edge)) return err;
      if (!(std::fabs(edge) * sd > kEdgeWeight * std::fabs(side))) break;
      if (widen == kMaxWidenings) {
        Fprintf(0,
                "AP_HES_VARIANCESWAP: the option strip does not reach the tails of the price "
                "after %d widenings\n",
                kMaxWidenings);
        return COMPUTATION_FAILED;
      }
      W *= 2;
      n *= 2;
    }
    total += side;
  }
  const double fair = 2 / T * total * std::exp(in.r * T) * 10000.0;
  const double price = (fair - in.K() * in.K()) * std::exp(-in.r * T);
  if (int err = hes1d_vol_finite("AP_HES_VARIANCESWAP", {fair, price})) return err;
  kResultHes1dVolFairStrike(met->Res) = fair;
  kResultHes1dVolSwapPrice(met->Res) = price;
  return 0;
}

static constexpr QuorvelAccepts HES1D_VOL_AP_HES_VARIANCESWAP_accepts =
    quorvel_accepts({"VarianceSwap"});

PricingMethod HES1D_VOL_AP_HES_VARIANCESWAP =
    quorvel_method("AP_HES_VARIANCESWAP", quorvel_no_params, CALC_HES1D_VOL_AP_HES_VARIANCESWAP,
                   kResults, quorvel_chk_accepts<HES1D_VOL_AP_HES_VARIANCESWAP_accepts>, CHK_ok,
                   quorvel_method_init<quorvel_no_params>);
