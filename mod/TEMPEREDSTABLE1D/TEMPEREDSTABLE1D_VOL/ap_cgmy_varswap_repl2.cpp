// Variance swap by a strip of European options that replicates
// f(x) = (x - S0)/S0 - ln(x/S0) piecewise linearly on the strikes from
// a twentieth of the spot to 3.05 times the spot (the strike at the spot moves a step
// up): E[f(S_T)] (2/T) approximates the expected variance rate.
#include <cmath>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_VOL/temperedstable1d_vol.h"

namespace {

constexpr char kHelp[] = "ap_cgmy_varswap_repl2";

}  // namespace

int CALC_TEMPEREDSTABLE1D_VOL_AP_REPL2_VARIANCESWAP(void *Opt, void *Mod, PricingMethod *met) {
  Ts1dVolInputs in;
  if (int err = ts1d_vol_inputs(Opt, Mod, false, "AP_CGMY_VARSWAP_REP2", &in)) return err;
  if (!(in.m.alpha_plus < 1.0 && in.m.alpha_minus < 1.0)) {
    Fprintf(2, "AP_CGMY_VARSWAP_REP2: AlphaPlus and AlphaMinus must be below 1\n");
    return COMPUTATION_FAILED;
  }
  const double S0 = in.m.S;
  const Ts1dStrip s = ts1d_strip(S0, true);
  auto f = [S0](double x) { return (x - S0) / S0 - std::log(x / S0); };
  double sigma = 0.0, value = 0.0;
  // Each option struck at the previous point carries the change of slope
  // there; the slope of a segment is its rise over its own width.
  double used = 0.0, xp = S0;
  for (int i = s.first_call - 1; i >= 0; i--) {
    const double w = (f(s.K[i]) - f(xp)) / (xp - s.K[i]) - used;
    if (int err = ts1d_strip_option(in, 0, xp, &value)) return err;
    sigma += w * value;
    used += w;
    xp = s.K[i];
  }
  used = 0.0;
  xp = S0;
  for (int i = s.first_call; i < kStripPoints; i++) {
    const double w = (f(s.K[i]) - f(xp)) / (s.K[i] - xp) - used;
    if (int err = ts1d_strip_option(in, 1, xp, &value)) return err;
    sigma += w * value;
    used += w;
    xp = s.K[i];
  }
  return ts1d_varswap_results(in, sigma, met);
}

static constexpr QuorvelAccepts TEMPEREDSTABLE1D_VOL_AP_REPL2_VARIANCESWAP_accepts =
    quorvel_accepts({"VarianceSwap"});

PricingMethod TEMPEREDSTABLE1D_VOL_AP_REPL2_VARIANCESWAP = quorvel_method(
    "AP_CGMY_VARSWAP_REP2", quorvel_no_params, CALC_TEMPEREDSTABLE1D_VOL_AP_REPL2_VARIANCESWAP,
    kTs1dVarSwapResults, quorvel_chk_accepts<TEMPEREDSTABLE1D_VOL_AP_REPL2_VARIANCESWAP_accepts>,
    CHK_ok, quorvel_method_init_help<quorvel_no_params, kHelp>);
