// Volatility swap by integration over the normalised strike: the implied
// variance of each quote as a function of its Black-Scholes d2, interpolated
// by a piecewise cubic over the monotone run of quotes around the money and
// integrated exactly against the normal density.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/NONPAR1D/NONPAR1D_VOL/nonpar1d_vol.h"

namespace {

enum VolSwapResult { VOLS_FAIR = 0, VOLS_PRICE = 1 };

constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_result("Fair strike, in annual volatility points"), quorvel_result("Price")});
constexpr auto kResultVolsFair =
    quorvel_param<double>(kResults, VOLS_FAIR, "Fair strike, in annual volatility points");
constexpr auto kResultVolsPrice = quorvel_param<double>(kResults, VOLS_PRICE, "Price");

constexpr char kHelp[] = "ap_nonparam_volatilityswap1";

}  // namespace

int ap_nonpar_volswap1(const std::vector<NonparQuote> &q, double S0, double Kvol, double T,
                       double r, double *fair, double *price) {
  const int n = static_cast<int>(q.size());
  int pivot = 0;
  for (int i = 0; i + 1 < n; i++)
    if (q[i].K <= S0 && S0 < q[i + 1].K) pivot = i;
  const double sT = std::sqrt(T);
  std::vector<double> d(n), y(n);
  for (int i = 0; i < n; i++) {
    double s = q[i].a / 100.0;
    if (s == 0.0) s = 1e-10;
    d[i] = -0.5 * s * sT - (std::log(q[i].K / S0) - r * T) / (s * sT);
    y[i] = s * s;
  }
  std::vector<double> xn, yn;
  if (int err = nonpar_normal_strike_run(d, y, std::vector<bool>(n, true), pivot, &xn, &yn))
    return err;
  double I = 0.0;
  if (int err = nonpar_normal_strike_integral(xn, yn, &I)) return err;
  if (!(I >= 0.0)) {
    Fprintf(2, "AP_NONPAR_VOLATILITYSWAP_FUKASAWA: the interpolated variance integrates to %g\n",
            I);
    return UNTREATED_CASE;
  }
  *fair = 100.0 * std::sqrt(I);
  // A swap struck at its fair strike is worth nothing: the payoff at T is
  // discounted as a whole.
  *price = std::exp(-r * T) * (*fair - Kvol);
  return quorvel_finite({*fair, *price});
}

int CALC_NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP1(void *Opt, void *Mod, PricingMethod *met) {
  return nonpar_vol_swap_price(Opt, Mod, "AP_NONPAR_VOLATILITYSWAP_FUKASAWA", NONPAR_COULD_NOT_OPEN,
                               ap_nonpar_volswap1, &kResultVolsFair(met->Res),
                               &kResultVolsPrice(met->Res));
}

static constexpr QuorvelAccepts NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP1_accepts =
    quorvel_accepts({"VolatilitySwap"});

PricingMethod NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP1 =
    quorvel_method("AP_NONPAR_VOLATILITYSWAP_FUKASAWA", quorvel_no_params,
                   CALC_NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP1, kResults,
                   quorvel_chk_accepts<NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP1_accepts>, CHK_ok,
                   quorvel_method_init_help<quorvel_no_params, kHelp>);
