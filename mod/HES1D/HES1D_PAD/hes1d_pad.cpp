// The pricing record HES1D_PAD: its method table in menu order and the
// compatibility check.
#include "mod/HES1D/HES1D_PAD/hes1d_pad.h"

#include <cstring>

#include "common/date_check.h"
#include "common/error_msg.h"

int HES1D_PAD_ChkMix(Option *opt, Model *mod) {
  const Hes1dPadInputs in = hes1d_pad_inputs(opt->OptionParams, mod->ModelParams);
  int failures = 0;
  // in.T is already the time left from the current date, so the date compared with it is 0.
  failures += date_past_maturity(0.0, in.T);
  // Equality passes here and below, so a running extreme equal to the spot is accepted.
  if (in.kind == HES1D_PAD_MINIMUM && in.running() > in.S) {
    Fprintf(2, "Minimum greater than spot!\n");
    failures++;
  }
  if (in.kind == HES1D_PAD_MAXIMUM && in.S > in.running()) {
    Fprintf(2, "Maximum lower than spot!\n");
    failures++;
  }
  return failures;
}

// The payoff on alpha A + (1 - alpha) B, with B the average still to come, becomes one on (1 -
// alpha) B. With T0 = 0, t = 0.25, T = 0.75, spot 100, strike 100 and A = 110, alpha is 0.25, S is
// 75 and K is 72.5. A high A can make K zero or negative.
int hes1d_pad_season(const Hes1dPadInputs &in, Hes1dPadSeason *out) {
  const double T0 = in.starting_date();
  if (T0 > in.t) {
    Fprintf(0, "T_0 < t_0, untreated case\n\n\n");
    return COMPUTATION_FAILED;
  }
  // in.T > 0 (the mixing check), so the period is not empty.
  out->alpha = (in.t - T0) / (in.t + in.T - T0);
  out->S = (1 - out->alpha) * in.S;
  out->K = in.K() - out->alpha * in.running();
  return 0;
}

Hes1dPadMeanAverage hes1d_pad_discounted_average(double S0, double r, double q, double T) {
  const double Q = std::exp(-q * T);
  double c = 1.0;
  // Equal rates would give 0/0, and expm1 keeps the digits of a small x; x = 0.05 gives c =
  // 0.9754.
  if (r != q) {
    const double x = (r - q) * T;
    c = -std::expm1(-x) / x;
  }
  return {S0 * Q * c, Q * c};
}

// Menu order.
PricingMethod *HES1D_PAD_methods[] = {&HES1D_PAD_MC_AsianKNN_Heston,
                                      &HES1D_PAD_MC_AsianFunctionalQuantization_Heston,
                                      &HES1D_PAD_MC_AsianAlfonsi_Heston,
                                      &HES1D_PAD_MC_AsianKusuoka_Heston,
                                      &HES1D_PAD_MC_AsianKusuokaEuler_Heston,
                                      &HES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_hes1d,
                                      &HES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_hes1d,
                                      &HES1D_PAD_AP_FJM_ASIAN_HESTON,
                                      nullptr};

DynamicTest *HES1D_PAD_tests[] = {nullptr};

Pricing HES1D_PAD_pricing = {"HES1D_PAD", HES1D_PAD_methods, HES1D_PAD_tests, HES1D_PAD_ChkMix};
