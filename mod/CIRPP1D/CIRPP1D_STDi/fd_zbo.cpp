// European or American option on a zero-coupon bond by finite differences
// in the CIR factor: the bond solved back from its maturity, the option's
// payoff of the bond at the option maturity (a time of the grid), rolled
// back with early exercise for the American options (today
// against the bond's closed-form price).
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_fd.h"

namespace {

// The factor grid of the bond options spans [0, 2]; the bond is 0 above it.
constexpr double kFactorBound = 2.0;
// Space steps per factor span over which the bond falls by e (a coarser
// grid leaves the option over 5% off).
constexpr double kStepsPerScale = 4.0;

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");

}  // namespace

int CALC_CirPP1D_STDi_FD_GaussZBO(void *Opt, void *Mod, PricingMethod *met) {
  const CirPP1dInputs m = cirpp1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const bool american = kStdiExercise(Opt) != 0;
  const int M = kCirpp1dFdSpaceSteps(met->Par);
  const int N = kCirpp1dFdTimeSteps(met->Par);
  if (int err = cirpp1d_fd_steps_check(met, M, N)) return err;
  const double Theta = kCirpp1dFdTheta(met->Par);
  double &price = kResultPrice(met->Res);
  // The grid of [0, 2] resolves the option when its step is at most a
  // quarter of the factor span 1 / B(S - t) over which the bond falls by e,
  // and at most the factor's standard deviation at the option maturity
  // (from its start 0: theta sigma^2 (1 - e^(-k T))^2 / (2 k)).
  const double scale = 1.0 / cirpp1d_B(m, in.S - m.t);
  const double tm = in.T - m.t, grow = -std::expm1(-m.k * tm);
  const double sd = std::sqrt(m.theta * m.sigma * m.sigma * grow * grow / (2.0 * m.k));
  if (std::isfinite(scale) && scale > 0.0 && std::isfinite(sd) && sd > 0.0) {
    const long long by_bond = quorvel_grid_min_intervals(kFactorBound, scale, kStepsPerScale, 2);
    const long long by_law = quorvel_grid_min_intervals(kFactorBound, sd, 1.0, 2);
    const bool law = by_law > by_bond;
    if (int err = quorvel_grid_count_check(
            met->Name, met->Par[CIRPP1D_FD_SPACE_STEPS].Vname, M, law ? by_law : by_bond,
            100000000L, law ? 1.0 : kStepsPerScale,
            law ? "the factor's standard deviation at the option maturity"
                : "the factor span 1 / B(S - t) over which the bond falls by e",
            law ? sd : scale))
      return err;
  }
  return quorvel_guard([&]() -> int {
    CirPP1dCurve curve;
    if (int err = cirpp1d_curve(Mod, in.S, &curve)) return err;
    const ZCMarketData *zc = &curve.zc;
    CirPP1dFdGrid g;
    // The option's maturity and the current date are grid times.
    if (int err =
            g.build(m, M, N, in.S, kFactorBound, Theta, true, american ? N + 5 : 3, {in.T, m.t}))
      return err;
    const double x0 = cirpp1d_fd_start(m);
    const int nT = g.index_at_most(in.T), nt = g.index_at_most(m.t);
    // The bond's rows from its maturity back to the option's (all of them
    // when the option may be exercised early).
    std::vector<double> bond(static_cast<size_t>(american ? nT + 1 : 1) * M);
    std::vector<double> W(M, 1.0);
    for (int n = g.N; n > nT; n--) g.step(W.data(), n);
    auto row = [&](int n) { return bond.data() + static_cast<size_t>(american ? n : 0) * M; };
    std::copy(W.begin(), W.end(), row(nT));
    if (american)
      for (int n = nT; n > 0; n--) {
        g.step(W.data(), n);
        std::copy(W.begin(), W.end(), row(n - 1));
      }
    StdiPayoff payoff(Opt, in.K);
    const double tT = g.time(nT);
    // The exercise value at row n in the units of the option's W: the payoff
    // of the bond exp(-int_{t_n}^S phi) W_bond, times exp(int_{t_n}^{t_nT} phi).
    auto exercise = [&](int n, double *E) {
      const double tn = g.time(n);
      const double bond_factor = std::exp(-cirpp1d_fd_shift_integral(zc, m, x0, tn, in.S));
      const double option_factor = std::exp(cirpp1d_fd_shift_integral(zc, m, x0, tn, tT));
      const double *b = row(n);
      for (int j = 0; j < M; j++) E[j] = option_factor * payoff(bond_factor * b[j]);
    };
    std::vector<double> E(M);
    exercise(nT, W.data());
    for (int n = nT; n > nt; n--) {
      g.step(W.data(), n);
      if (american) {
        exercise(n - 1, E.data());
        for (int j = 0; j < M; j++) W[j] = std::max(W[j], E[j]);
      }
    }
    double w = 0.0;
    if (int err = g.value_at(W.data(), cirpp1d_fd_factor(zc, m), &w)) return err;
    price = std::exp(-cirpp1d_fd_shift_integral(zc, m, x0, g.time(nt), tT)) * w;
    // Exercised today the option is worth the payoff of the bond's price
    // now, which the grid knows only up to its discretisation.
    if (american) price = std::max(price, payoff(zcbond(zc, m, m.r, m.t, in.S)));
    return quorvel_finite({price});
  });
}

static constexpr QuorvelAccepts CirPP1D_STDi_FD_GaussZBO_accepts =
    quorvel_accepts({"ZeroCouponCallBondEuro", "ZeroCouponCallBondAmer", "ZeroCouponPutBondEuro",
                     "ZeroCouponPutBondAmer"});

PricingMethod CirPP1D_STDi_FD_GaussZBO =
    quorvel_method("FD_Cirpp1d_ZBO", CIRPP1D_FD_PARAMS, CALC_CirPP1D_STDi_FD_GaussZBO, kResults,
                   quorvel_chk_accepts<CirPP1D_STDi_FD_GaussZBO_accepts>, CHK_ok,
                   quorvel_method_init<CIRPP1D_FD_PARAMS>);
