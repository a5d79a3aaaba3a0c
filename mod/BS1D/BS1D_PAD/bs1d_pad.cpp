// The pricing record BS1D_PAD: its method table in menu order, the
// compatibility check, the Asian guards and the analytic fallback.
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/date_check.h"
#include "common/dynamic_tests.h"
#include "common/error_msg.h"

// Registers the pricing's methods, tests and compatibility check, and holds the helpers its Asian
// methods share. A fixed-strike method first passes the guards, which either refuse the inputs,
// finish the job with the closed-form fallback, or hand back effective quantities to compute with.
// The call it then produces is tested against its bounds before parity turns it into a put, since
// those bounds hold for the call only. The growth factor of the average feeds both the bounds and
// the parity, so the two agree. The remaining checks refuse maturities or volatilities beyond what
// a given method resolves.
int BS1D_PAD_ChkMix(Option *opt, Model *mod) {
  const Bs1dPadInputs in = bs1d_pad_inputs(opt->OptionParams, mod->ModelParams);
  int failures = 0;
  failures += date_past_maturity(in.t, in.T, DATE_NOT_AT_MATURITY);
  if (in.kind == BS1D_PAD_MINIMUM && in.running() > in.S) {
    Fprintf(2, "Minimum greater than spot!\n");
    failures++;
  }
  if (in.kind == BS1D_PAD_MAXIMUM && in.S > in.running()) {
    Fprintf(2, "Maximum lower than spot!\n");
    failures++;
  }
  return failures;
}

// With a non-positive effective strike the payoff is linear in the average, so no volatility
// enters. Any payoff other than the fixed-strike put is priced as the call.
int BS1D_PAD_Analytic_KemnaVorst_lib(NumFunc_2 *payoff, double *price, double *delta, double s_eff,
                                     double k_eff, double g, double tau, double r, double q) {
  if (payoff->Compute == Put_OverSpot2) {
    *price = 0;
    *delta = 0;
    return 0;
  }
  const double discount = std::exp(-r * tau);
  // Equal rates give a growth of 1 and are handled apart because the general formula would divide
  // 0 by 0. The factor 1 - g in both deltas comes from s_eff = (1 - g) S.
  if (r - q == 0) {
    *price = (s_eff - k_eff) * discount;
    *delta = (1 - g) * discount;
    return 0;
  }
  const double x = (r - q) * tau;
  const double growth = (std::exp(x) - 1) / x;
  *price = (s_eff * growth - k_eff) * discount;
  *delta = (1 - g) * growth * discount;
  return 0;
}

double bs1d_pad_average_growth(double r, double q, double tau) {
  if (r == q) return 1;
  const double beta = (r - q) * tau;
  return std::expm1(beta) / beta;
}

// Works in place: price and delta must already hold the call's values, and a second application
// would subtract the forward again.
void bs1d_pad_asian_put_by_parity(double *price, double *delta, double s_eff, double k_eff,
                                  double tau, double r, double q) {
  const double D = std::exp(-r * tau), F = bs1d_pad_average_growth(r, q, tau);
  *price += k_eff * D - s_eff * D * F;
  *delta -= D * F;
}

// A current date equal to the window's start passes, which gives an elapsed fraction of 0.
int bs1d_pad_window_started(const Bs1dPadInputs &in) {
  if (in.t < in.starting_date()) {
    Fprintf(0, "T_0 < t_0, untreated case\n\n\n");
    return 1;
  }
  return 0;
}

int bs1d_pad_fixed_asian_guards(const Bs1dPadInputs &in, Bs1dPadMethodKind kind, double *price,
                                double *delta, Bs1dPadAsian *eff) {
  // Must come first: with T0 <= t < T the fraction g below stays in [0, 1), so s_eff keeps the
  // sign of the spot.
  if (bs1d_pad_window_started(in) != 0) return 1;  // reason printed by the callee
  const double T0 = in.starting_date();
  eff->g = (in.t - T0) / (in.T - T0);
  // The part of the average already fixed is moved into the strike. With g = 0.25, K = 100, a
  // running average of 120 and S = 110, k_eff is 100 - 30 = 70 and s_eff is 82.5.
  eff->k_eff = in.K() - eff->g * in.running();
  eff->s_eff = (1 - eff->g) * in.S;
  if (eff->k_eff > 0) return BS1D_PAD_COMPUTE;
  // Reached when g times the running average is at least K, for example g = 0.5, K = 100 and an
  // average of 250, where k_eff = -25. The fallback returns 0, not BS1D_PAD_COMPUTE, so the caller
  // stops with the results already written.
  Fprintf(0, kind == BS1D_PAD_MONTE_CARLO ? "FORMULE ANALYTIQUE\n\n\n" : "ANALYTIC FORMULA\n\n\n");
  return BS1D_PAD_Analytic_KemnaVorst_lib(in.payoff, price, delta, eff->s_eff, eff->k_eff, eff->g,
                                          in.tau, in.r, in.q);
}

// Menu order.
PricingMethod *BS1D_PAD_methods[] = {&BS1D_PAD_MC_FloatingAsian_Standard,
                                     &BS1D_PAD_CF_Fixed_CallLookBack,
                                     &BS1D_PAD_CF_Fixed_PutLookBack,
                                     &BS1D_PAD_CF_Floating_CallLookBack,
                                     &BS1D_PAD_CF_Floating_PutLookBack,
                                     &BS1D_PAD_AP_FixedAsian_Laplace,
                                     &BS1D_PAD_AP_FixedAsian_LaplaceFourier,
                                     &BS1D_PAD_AP_FixedAsian_Levy,
                                     &BS1D_PAD_AP_FixedAsian_TurnbullWakeman,
                                     &BS1D_PAD_AP_FixedAsian_Stratified_Lognormal,
                                     &BS1D_PAD_AP_FixedAsian_MilevskyPosner,
                                     &BS1D_PAD_AP_FixedAsian_ThompsonLow,
                                     &BS1D_PAD_AP_FixedAsian_ThompsonUp,
                                     &BS1D_PAD_AP_FixedAsian_LordLow,
                                     &BS1D_PAD_AP_FixedAsian_LordUp,
                                     &BS1D_PAD_AP_FixedAsian_FusaiTagliani,
                                     &BS1D_PAD_AP_FixedAsian_FusaiMeucci,
                                     &BS1D_PAD_AP_FixedAsian_Zhang,
                                     &BS1D_PAD_AP_FloatingAsian_Zhang,
                                     &BS1D_PAD_AP_FixedAsian_CarmonaDurlemann,
                                     &BS1D_PAD_FD_FixedAsian_RodgerShi,
                                     &BS1D_PAD_FD_FixedAsian_RodgerShi2,
                                     &BS1D_PAD_FD_ExplicitLookback,
                                     &BS1D_PAD_MC_FixedAsian_KemnaVorst,
                                     &BS1D_PAD_MC_FixedAsian_Glassermann,
                                     &BS1D_PAD_MC_FixedAsian_Stratification,
                                     &BS1D_PAD_MC_FixedAsian_StratificationAdaptive,
                                     &BS1D_PAD_MC_FixedAsian_RobbinsMonro,
                                     &BS1D_PAD_MC_FixedAsian_Exact,
                                     &BS1D_PAD_MC_LookBackMax_Andersen,
                                     &BS1D_PAD_MC_LookBackMin_Andersen,
                                     &BS1D_PAD_TR_Babbs_Call,
                                     &BS1D_PAD_TR_Babbs_Put,
                                     &BS1D_PAD_TR_Asian_FSG,
                                     &BS1D_PAD_TR_Asian_SingularPointsSup,
                                     &BS1D_PAD_MC_MovingAverage_BernhartTankovWarin,
                                     &BS1D_PAD_FD_FixedAsian_BenHameurBretonLecuyer,
                                     nullptr};

int bs1d_pad_continuous_call_check(const char *method, double c, const Bs1dPadAsian &eff,
                                   const Bs1dPadInputs &in) {
  const double D = std::exp(-in.r * in.tau);
  const double average = D * eff.s_eff * bs1d_pad_average_growth(in.r, in.q, in.tau);
  const double least = std::max(0.0, average - D * eff.k_eff);
  const double slack = 1e-4 * average;
  // With r = q = 0, s_eff = 100 and k_eff = 90, calls from 9.99 to 100.01 pass. A NaN call fails
  // both comparisons and is refused, while a non-finite average gives no usable bounds and skips
  // the test.
  if (!std::isfinite(average) || (c >= least - slack && c <= average + slack)) return 0;
  Fprintf(0,
          "%s: the call on the average it computes, %g, lies outside [%g, %g], the discounted "
          "excess of the expected average over the strike and the discounted expected average: "
          "the method loses its accuracy at these inputs (a long maturity or a large "
          "volatility); price with another method of the pricing\n",
          method != nullptr ? method : "The method", c, least, average);
  return COMPUTATION_FAILED;
}

int bs1d_pad_lord_nodes_check(const char *method, int per_year, double tau) {
  // Exactly the maximum is accepted: at 100 nodes a year the limit is 300 years.
  if (per_year * tau <= kBs1dPadLordMaxNodes) return 0;
  Fprintf(0,
          "%s: the bound integrates over the residual period with %d time nodes a year, and "
          "more than %d nodes would take over a minute: it takes a residual maturity up to %g "
          "years (here %g)\n",
          method, per_year, kBs1dPadLordMaxNodes,
          static_cast<double>(kBs1dPadLordMaxNodes) / per_year, tau);
  return COMPUTATION_FAILED;
}

int bs1d_pad_spread_check(const char *method, const char *what, double max_spread,
                          const Bs1dPadInputs &in) {
  const double spread = in.sigma * std::sqrt(in.tau);
  // The message inverts sigma sqrt(tau) = max_spread for tau: with sigma = 0.5 and a limit of 0.8
  // it reports 0.64 / 0.25 = 2.56 years.
  if (!(spread > max_spread)) return 0;
  Fprintf(0,
          "%s: %s resolves a spread sigma sqrt(T - t) up to %g (here %g): at this volatility it "
          "takes a residual maturity up to %g years\n",
          method, what, max_spread, spread, max_spread * max_spread / (in.sigma * in.sigma));
  return COMPUTATION_FAILED;
}

// The header declares this array without a size, so the closing nullptr marks its end, as in the
// method table.
DynamicTest *BS1D_PAD_tests[] = {&BS1D_PAD_test, nullptr};

Pricing BS1D_PAD_pricing = {"BS1D_PAD", BS1D_PAD_methods, BS1D_PAD_tests, BS1D_PAD_ChkMix};
