// Volatility swap: E[sqrt(V_T)] is sqrt(V0), V0 = E[V_T], less the
// expected value of the convex g(x) = (V0 + x)/(2 sqrt(V0)) - sqrt(x),
// replicated piecewise linearly by options on realised variance struck on
// a grid from V0/40 to 4 V0 in steps of V0/40 (in 10000 times the total
// variance), so that the strip covers the law of V_T on both sides of its
// mean whatever the maturity; the options come from the inversion of the Laplace transform of V_T
// with 4096 points, shift 10 and step 0.25, evaluated once for the strip.
// The fair strike 100 E[sqrt(V_T/T)] is in annual volatility points.
#include <cmath>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_VOL/temperedstable1d_vol.h"

namespace {

enum VolSwapResult { RES_VOLSWAP_FAIR_STRIKE = 0, RES_VOLSWAP_PRICE = 1 };

constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_result("Fair strike value in annual volatility points"), quorvel_result("Price")});
constexpr auto kResultVolswapFairStrike = quorvel_param<double>(
    kResults, RES_VOLSWAP_FAIR_STRIKE, "Fair strike value in annual volatility points");
constexpr auto kResultVolswapPrice = quorvel_param<double>(kResults, RES_VOLSWAP_PRICE, "Price");

constexpr int kGrid = 160;
constexpr double kGridStep = 1.0 / 40.0;  // in units of V0
constexpr double kShift = 10.0, kStep = 0.25;
constexpr int kLogPoints = 12;

}  // namespace

int CALC_TEMPEREDSTABLE1D_VOL_AP_CGMY_VOLATILITYSWAP(void *Opt, void *Mod, PricingMethod *met) {
  Ts1dVolInputs in;
  if (int err = ts1d_vol_inputs(Opt, Mod, false, "AP_CGMY_VOLATILITYSWAP", &in)) return err;
  return quorvel_guard([&] {
    const double T = in.T, D = std::exp(-in.m.r * T);
    const double vT = ts1d_variance_rate(in.m) * T;
    const double V0 = 10000.0 * vT;
    // Without jumps the variance is 0 surely.
    if (!(V0 > 0.0)) {
      kResultVolswapFairStrike(met->Res) = 0.0;
      kResultVolswapPrice(met->Res) = -D * in.K;
      return quorvel_finite({D * in.K});
    }
    auto g = [V0](double x) { return (V0 + x) / (2.0 * std::sqrt(V0)) - std::sqrt(x); };
    std::vector<double> K(kGrid);
    int first_call = kGrid;
    for (int i = 0; i < kGrid; i++) {
      K[i] = V0 * (i + 1) * kGridStep;
      if (first_call == kGrid && K[i] > V0) first_call = i;
    }
    // Weights and strikes of the strip: a put or a call struck at the
    // previous point carries the change of slope of g there, the slope of a
    // segment being its rise over its own width.
    std::vector<double> strikes, weights;
    std::vector<int> calls;
    double used = 0.0, xp = V0;
    for (int i = first_call - 1; i >= 0; i--) {
      if (!(K[i] < xp)) continue;  // a grid point at V0 itself
      const double w = (g(K[i]) - g(xp)) / (xp - K[i]) - used;
      strikes.push_back(xp / 10000.0);
      weights.push_back(w);
      calls.push_back(0);
      used += w;
      xp = K[i];
    }
    used = 0.0;
    xp = V0;
    for (int i = first_call; i < kGrid; i++) {
      const double w = (g(K[i]) - g(xp)) / (K[i] - xp) - used;
      strikes.push_back(xp / 10000.0);
      weights.push_back(w);
      calls.push_back(1);
      used += w;
      xp = K[i];
    }
    std::vector<double> puts;
    if (int err = ts1d_realvar_puts(in.m, T, kShift, kStep, kLogPoints, strikes, &puts)) return err;
    // sigma = E[g(10000 V_T)], undiscounted, from the options' values.
    double sigma = 0.0;
    for (std::size_t s = 0; s < strikes.size(); s++) {
      double value = puts[s] + (calls[s] ? vT - strikes[s] : 0.0);
      if (!(value > 0.0)) value = 0.0;
      sigma += 10000.0 * value * weights[s];
    }
    // sqrt(V0) - sigma is 100 E[sqrt(V_T)]: over sqrt(T) in annual points.
    const double fair = (std::sqrt(V0) - sigma) / std::sqrt(T);
    const double price = D * (fair - in.K);
    kResultVolswapFairStrike(met->Res) = fair;
    kResultVolswapPrice(met->Res) = price;
    return quorvel_finite({fair, price});
  });
}

static constexpr QuorvelAccepts TEMPEREDSTABLE1D_VOL_AP_CGMY_VOLATILITYSWAP_accepts =
    quorvel_accepts({"VolatilitySwap"});

PricingMethod TEMPEREDSTABLE1D_VOL_AP_CGMY_VOLATILITYSWAP = quorvel_method(
    "AP_CGMY_VOLATILITYSWAP", quorvel_no_params, CALC_TEMPEREDSTABLE1D_VOL_AP_CGMY_VOLATILITYSWAP,
    kResults, quorvel_chk_accepts<TEMPEREDSTABLE1D_VOL_AP_CGMY_VOLATILITYSWAP_accepts>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
