// Variance swap by a strip of European options: out-of-the-money puts and
// calls on 60 strikes from a twentieth of the spot to 3 times the spot, each
// weighted by its strike interval over the squared strike, so that
// (2/T) times the strip approximates the expected variance rate.
#include <cmath>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_VOL/temperedstable1d_vol.h"

namespace {

constexpr char kHelp[] = "ap_cgmy_varswap_repl1";

}  // namespace

int CALC_TEMPEREDSTABLE1D_VOL_AP_REPL1_VARIANCESWAP(void *Opt, void *Mod, PricingMethod *met) {
  Ts1dVolInputs in;
  if (int err = ts1d_vol_inputs(Opt, Mod, false, "AP_CGMY_VARSWAP_REPL1", &in)) return err;
  if (!(in.m.alpha_plus < 1.0 && in.m.alpha_minus < 1.0)) {
    Fprintf(2, "AP_CGMY_VARSWAP_REPL1: AlphaPlus and AlphaMinus must be below 1\n");
    return COMPUTATION_FAILED;
  }
  const Ts1dStrip s = ts1d_strip(in.m.S, false);
  double sigma = 0.0, value = 0.0;
  for (int i = s.first_call - 1; i >= 0; i--) {
    if (int err = ts1d_strip_option(in, 0, s.K[i], &value)) return err;
    sigma += (s.K[i + 1] - s.K[i]) / (s.K[i] * s.K[i]) * value;
  }
  for (int i = s.first_call; i < kStripPoints; i++) {
    if (int err = ts1d_strip_option(in, 1, s.K[i], &value)) return err;
    sigma += (s.K[i] - s.K[i - 1]) / (s.K[i] * s.K[i]) * value;
  }
  return ts1d_varswap_results(in, sigma, met);
}

static constexpr QuorvelAccepts TEMPEREDSTABLE1D_VOL_AP_REPL1_VARIANCESWAP_accepts =
    quorvel_accepts({"VarianceSwap"});

PricingMethod TEMPEREDSTABLE1D_VOL_AP_REPL1_VARIANCESWAP = quorvel_method(
    "AP_CGMY_VARSWAP_REPL1", quorvel_no_params, CALC_TEMPEREDSTABLE1D_VOL_AP_REPL1_VARIANCESWAP,
    kTs1dVarSwapResults, quorvel_chk_accepts<TEMPEREDSTABLE1D_VOL_AP_REPL1_VARIANCESWAP_accepts>,
    CHK_ok, quorvel_method_init_help<quorvel_no_params, kHelp>);
