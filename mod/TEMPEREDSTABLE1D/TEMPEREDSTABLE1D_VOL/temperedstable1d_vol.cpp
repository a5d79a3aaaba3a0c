// The pricing record TEMPEREDSTABLE1D_VOL: its mixing check, its method
// table and what its methods share.
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_VOL/temperedstable1d_vol.h"

#include <cmath>

#include "common/compute_guard.h"
#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_specfun.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/temperedstable1d_std.h"

// Checks dates and inputs for the realised variance products and supplies the formulas their
// methods share. ts1d_vol_inputs has to succeed first, since the later functions take gammas,
// powers and logarithms without testing their ranges again. ts1d_daily_law then builds a law whose
// drift is fixed by its own exponent. For replication, ts1d_strip gives the strikes,
// ts1d_strip_option values an option at one of them, and ts1d_varswap_results turns the weighted
// sum into the two results.
int TEMPEREDSTABLE1D_VOL_ChkMix(Option *opt, Model *mod) {
  const double now = kTs1dCurrentDate(mod->ModelParams);
  const double maturity = kVolMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

// Compares function addresses, so a payoff other than Call counts as not a call. The payoff
// pointer must have been set by ts1d_vol_inputs.
bool Ts1dVolInputs::is_call() const { return payoff->Compute == Call; }

int ts1d_vol_inputs(void *Opt, void *Mod, bool index_one_allowed, const char *method,
                    Ts1dVolInputs *out) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  // The output is filled as the checks proceed, so after an error it is only partly set and must
  // not be used.
  out->m = ts1d_model_inputs(Mod);
  const Ts1dModelInputs &m = out->m;
  // Infinite temperings or intensities would pass the range test below, so finiteness is tested
  // first. The date t0 is left out because it enters through T, which has its own check.
  for (double v : {m.S, m.r, m.d, m.alpha_plus, m.alpha_minus, m.lambda_plus, m.lambda_minus,
                   m.c_plus, m.c_minus})
    if (!std::isfinite(v)) {
      Fprintf(2, "%s: non-finite model parameter\n", method);
      return COMPUTATION_FAILED;
    }
  // LambdaPlus > 1 keeps the base lambda_plus - 1 positive in psi(1), from which the drift is
  // computed.
  if (!(m.alpha_plus > 0.0 && m.alpha_plus < 2.0 && m.alpha_minus > 0.0 && m.alpha_minus < 2.0) ||
      !(m.lambda_plus > 1.0) || !(m.lambda_minus > 0.0) || !(m.c_plus >= 0.0) ||
      !(m.c_minus >= 0.0) || !(m.S > 0.0)) {
    Fprintf(2,
            "%s: the model needs AlphaPlus and AlphaMinus in (0, 2), LambdaPlus > 1, "
            "LambdaMinus > 0, non-negative CPlus and Cminus and a positive Spot\n",
            method);
    return COMPUTATION_FAILED;
  }
  if (!index_one_allowed && (m.alpha_plus == 1.0 || m.alpha_minus == 1.0)) {
    Fprintf(2, "%s: AlphaPlus and AlphaMinus must differ from 1\n", method);
    return COMPUTATION_FAILED;
  }
  out->T = kVolMaturity(opt) - m.t0;
  // A time to maturity that is not positive, or infinite, is refused.
  if (date_past_maturity(0.0, out->T) || date_past_maturity(out->T, HUGE_VAL))
    return COMPUTATION_FAILED;  // reason printed by the callee
  out->payoff = kVolPayoff(opt);
  out->K = kVolPayoffStrike(out->payoff->Par);
  if (!std::isfinite(out->K)) {
    Fprintf(2, "%s: the strike must be finite\n", method);
    return COMPUTATION_FAILED;
  }
  return 0;
}

// With both indices 0.5, both intensities 1 and temperings 6 and 4, the sides give 0.8862/14.697 =
// 0.0603 and 0.8862/8 = 0.1108, so v = 0.1711, a volatility of about 41.4 points.
double ts1d_variance_rate(const Ts1dModelInputs &m) {
  return m.c_plus * kova_tgamma(2.0 - m.alpha_plus) / std::pow(m.lambda_plus, 2.0 - m.alpha_plus) +
         m.c_minus * kova_tgamma(2.0 - m.alpha_minus) /
             std::pow(m.lambda_minus, 2.0 - m.alpha_minus);
}

namespace {

using cplx = std::complex<double>;

// kappa(zeta) of one side for the argument x = lambda - zeta (positive
// side) or lambda + zeta (negative side): g (x^alpha - lambda^alpha), or
// c (x ln x - lambda ln lambda) at an index of 1.
cplx side_exponent(double alpha, double lambda, double c, double g, cplx x) {
  // This exact test must match the one in ts1d_daily_law, which stores g = 0 at an index of 1; the
  // power form would then lose this side's jumps. Both forms vanish at x = lambda, so psi(0) = 0.
  if (alpha == 1.0) return c * (x * std::log(x) - lambda * std::log(lambda));
  return g * (std::pow(x, alpha) - std::pow(lambda, alpha));
}

}  // namespace

Ts1dDailyLaw ts1d_daily_law(const Ts1dModelInputs &m) {
  Ts1dDailyLaw law;
  law.alpha_plus = m.alpha_plus;
  law.alpha_minus = m.alpha_minus;
  law.lambda_plus = m.lambda_plus;
  law.lambda_minus = m.lambda_minus;
  law.c_plus = m.c_plus;
  law.c_minus = m.c_minus;
  // Gamma has a pole at -1, so g gets a harmless 0 that side_exponent does not read.
  law.g_plus = m.alpha_plus == 1.0 ? 0.0 : m.c_plus * kova_tgamma(-m.alpha_plus);
  law.g_minus = m.alpha_minus == 1.0 ? 0.0 : m.c_minus * kova_tgamma(-m.alpha_minus);
  // psi reads mu, so it must be 0 while the jump part is evaluated at 1; the other fields must be
  // set by then too.
  law.mu = 0.0;
  // psi(1) = r - q: mu = r - q - kappa+(1) - kappa-(1).
  law.mu = m.r - m.d - law.psi(1.0).real();
  return law;
}

cplx Ts1dDailyLaw::psi(cplx zeta) const {
  return mu * zeta + side_exponent(alpha_plus, lambda_plus, c_plus, g_plus, lambda_plus - zeta) +
         side_exponent(alpha_minus, lambda_minus, c_minus, g_minus, lambda_minus + zeta);
}

// Differentiating g (lambda - zeta)^alpha at 0 gives -alpha Gamma(-alpha) = Gamma(1 - alpha),
// which is why c appears here instead of g. The minus side has the opposite sign.
double Ts1dDailyLaw::mean() const {
  // mu + kappa+'(0) + kappa-'(0).
  const double up = alpha_plus == 1.0 ? -c_plus * (std::log(lambda_plus) + 1.0)
                                      : c_plus * kova_tgamma(1.0 - alpha_plus) *
                                            std::pow(lambda_plus, alpha_plus - 1.0);
  const double down = alpha_minus == 1.0 ? c_minus * (std::log(lambda_minus) + 1.0)
                                         : -c_minus * kova_tgamma(1.0 - alpha_minus) *
                                               std::pow(lambda_minus, alpha_minus - 1.0);
  return mu + up + down;
}

double Ts1dDailyLaw::variance() const {
  // Gamma(2 - alpha) lambda^(alpha - 2) is 1/lambda at alpha = 1 too.
  return c_plus * kova_tgamma(2.0 - alpha_plus) * std::pow(lambda_plus, alpha_plus - 2.0) +
         c_minus * kova_tgamma(2.0 - alpha_minus) * std::pow(lambda_minus, alpha_minus - 2.0);
}

// For S0 = 100 the strikes are 5, 10, ..., 300 and first_call is 19. With the shift, K[19] becomes
// 105 and the last strike 305, leaving a gap of two steps after 95; first_call stays 19.
Ts1dStrip ts1d_strip(double S0, bool shift_at_spot) {
  Ts1dStrip s;
  s.first_call = kStripPoints;
  for (int i = 0; i < kStripPoints; i++) {
    // S0 (1 + i)/20 is S0 itself at i = 19, exactly.
    s.K[i] = S0 * (1 + i) / 20.0;
    // kStripPoints doubles as the mark for not found yet, so later strikes do not overwrite the
    // first match.
    if (s.first_call == kStripPoints && s.K[i] >= S0) s.first_call = i;
  }
  if (shift_at_spot && s.first_call < kStripPoints && s.K[s.first_call] == S0)
    for (int i = s.first_call; i < kStripPoints; i++) s.K[i] += S0 / 20.0;
  return s;
}

// Growth at r over T cancels the factor D in the spot, so the forward is S0, where the strip
// changes from puts to calls.
int ts1d_strip_option(const Ts1dVolInputs &in, int is_call, double K, double *value) {
  const Ts1dModelInputs &m = in.m;
  const double D = std::exp(-m.r * in.T);
  if (iac_kobol_europut(is_call, value, m, 0.0, in.T, K, m.S * D, 1e-8) != 0) {
    Fprintf(2, "The European option of the replication strip did not settle\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

// sigma carries the discounting of its option prices, so the fair strike divides by D while the
// price keeps it. With T = 1, D = 0.95, sigma = 0.019 and K = 18, variance is 0.038, the fair
// strike 20 and the price 380 - 307.8 = 72.2.
int ts1d_varswap_results(const Ts1dVolInputs &in, double sigma, PricingMethod *met) {
  const double T = in.T, D = std::exp(-in.m.r * T);
  const double variance = 2.0 / T * sigma;
  // A sum that is not positive gives a fair strike of 0 instead of a failed root; the price still
  // uses the raw value.
  const double fair = variance > 0.0 ? 100.0 * std::sqrt(variance / D) : 0.0;
  const double price = 10000.0 * variance - D * in.K * in.K;
  kTs1dVsFairStrike(met->Res) = fair;
  kTs1dVsPrice(met->Res) = price;
  return quorvel_finite({fair, price});
}

// Menu order.
PricingMethod *TEMPEREDSTABLE1D_VOL_methods[] = {
    &TEMPEREDSTABLE1D_VOL_AP_KELLERRESSEL,        &TEMPEREDSTABLE1D_VOL_AP_TSL_FFT,
    &TEMPEREDSTABLE1D_VOL_AP_CGMY_REALVAR,        &TEMPEREDSTABLE1D_VOL_CF_CGMY_VARIANCESWAP,
    &TEMPEREDSTABLE1D_VOL_AP_REPL1_VARIANCESWAP,  &TEMPEREDSTABLE1D_VOL_AP_REPL2_VARIANCESWAP,
    &TEMPEREDSTABLE1D_VOL_AP_CGMY_VOLATILITYSWAP, nullptr};

DynamicTest *TEMPEREDSTABLE1D_VOL_tests[] = {nullptr};

Pricing TEMPEREDSTABLE1D_VOL_pricing = {"TEMPEREDSTABLE1D_VOL", TEMPEREDSTABLE1D_VOL_methods,
                                        TEMPEREDSTABLE1D_VOL_tests, TEMPEREDSTABLE1D_VOL_ChkMix};
