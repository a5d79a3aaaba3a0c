// Shared pieces of the Ornstein-Uhlenbeck volatility models.
#include "common/math/stochastic_vol/ou_stochastic_vol.h"

#include <cmath>
#include <cstring>

#include "common/compute_guard.h"
#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/payoff.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "opt/STD/STD.h"

// Turns the parameter arrays of a European option and of a volatility model into one OuSvInputs,
// screens those inputs, and prices the option to first order in the vol of vol. The inputs read
// here go through ou_sv_refuse first, because ou_sv_alos_price divides by the square root of T and
// takes the logarithm of S0/K without testing either. The pricing also needs a mean variance and a
// lambda, which its caller supplies. Nothing is kept between calls.
OuSvInputs ou_sv_inputs(void *Opt, void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const NumFunc_1 *payoff = opt[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  OuSvInputs in;
  in.S0 = mod[OUSV_SPOT].Vvalue.V_DOUBLE;
  in.K = payoff->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  in.T = opt[STD_MATURITY].Vvalue.V_DOUBLE - mod[OUSV_CURRENT_DATE].Vvalue.V_DOUBLE;
  // Annual percentages become continuous rates: 10 gives ln(1.1) = 0.0953. A rate of -100 gives
  // minus infinity and a lower one NaN, which the isfinite tests of ou_sv_refuse catch.
  in.r = std::log(1.0 + mod[OUSV_INTEREST].Vvalue.V_DOUBLE / 100.0);
  in.q = std::log(1.0 + mod[OUSV_DIVIDEND].Vvalue.V_DOUBLE / 100.0);
  in.V0 = mod[OUSV_V0].Vvalue.V_DOUBLE;
  in.kappa = mod[OUSV_MEAN_REVERSION].Vvalue.V_DOUBLE;
  in.theta = mod[OUSV_LONG_RUN].Vvalue.V_DOUBLE;
  in.nu = mod[OUSV_VOL_OF_VOL].Vvalue.V_DOUBLE;
  in.rho = mod[OUSV_RHO].Vvalue.V_DOUBLE;
  // Every payoff function other than Call counts as a put here, so other payoffs must be screened
  // out beforehand.
  in.put = payoff->Compute != Call;
  return in;
}

// Compares the same two dates whose difference is T in ou_sv_inputs, so a pair that passes leaves
// T positive.
int ou_sv_chk_mix(Option *opt, Model *mod) {
  const double now = mod->ModelParams[OUSV_CURRENT_DATE].Vvalue.V_DOUBLE;
  const double maturity = opt->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE;
  // An equal date, or a NaN on either side, is refused too.
  return date_past_maturity(now, maturity, DATE_BEFORE_MATURITY, 2);
}

int ou_sv_european_call_put(Option *opt) {
  return (std::strcmp(opt->Name, "CallEuro") == 0 || std::strcmp(opt->Name, "PutEuro") == 0) ? 0
                                                                                             : 1;
}

int ou_sv_refuse(const OuSvInputs &in) {
  // Tested first, so a zero vol of vol gets this message whatever the other inputs are. A NaN
  // passes here and is caught by the isfinite tests at the end.
  if (in.nu == 0.0) {
    Fprintf(0, "BLACK-SHOLES MODEL\n\n\n");
    return COMPUTATION_FAILED;
  }
  // Written as a negated comparison, like the tests below, so that a NaN is refused as well.
  if (!(in.T > 0.0)) {
    Fprintf(0, "The time to maturity must be positive\n");
    return COMPUTATION_FAILED;
  }
  if (!(in.kappa > 0.0)) {
    Fprintf(0, "\"Mean Reversion\" must be positive\n");
    return COMPUTATION_FAILED;
  }
  if (!(in.S0 > 0.0) || !(in.K > 0.0)) {
    Fprintf(0, "The spot and the strike must be positive\n");
    return COMPUTATION_FAILED;
  }
  if (!(std::fabs(in.rho) <= 1.0)) {
    Fprintf(0, "\"Rho\" must lie in [-1, 1]\n");
    return COMPUTATION_FAILED;
  }
  if (!std::isfinite(in.nu) || !std::isfinite(in.V0) || !std::isfinite(in.theta) ||
      !std::isfinite(in.r) || !std::isfinite(in.q)) {
    Fprintf(0, "The model parameters must be finite\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

int ou_sv_alos_price(const OuSvInputs &in, double sigma2_bar, double lambda, double *price,
                     double *delta) {
  if (!(sigma2_bar > 0.0)) {
    Fprintf(0, "The mean variance of the model is not positive for these inputs\n");
    return COMPUTATION_FAILED;
  }
  const double sbar = std::sqrt(sigma2_bar);
  double p0 = 0.0, d0 = 0.0;
  if (in.put)
    kova_cf_put_bs(in.S0, in.K, in.T, in.r, in.q, sbar, &p0, &d0);
  else
    kova_cf_call_bs(in.S0, in.K, in.T, in.r, in.q, sbar, &p0, &d0);
  const double a = sbar * std::sqrt(in.T);
  const double d1 = (std::log(in.S0 / in.K) + (in.r - in.q + 0.5 * sigma2_bar) * in.T) / a;
  // With rho = 0 this factor vanishes and the result is the plain Black-Scholes price and delta.
  const double k = in.rho * in.nu * lambda;
  const double w = std::exp(-in.q * in.T) * kova_normal_density(d1) / a;
  // For S0 = K = 100, T = 1, zero rates and sigma2_bar = 0.04: a = 0.2, d1 = 0.1, w = 1.985 and u
  // = 0.5, so the correction is about 99.2 k.
  const double u = 1.0 - d1 / a;
  // The correction, first order in the vol of vol, is the same for the call
  // and the put: it holds while it stays within the Black-Scholes price of
  // the side out of the money, the smaller leading term (a vol of vol five
  // times the volatility level priced the put at -0.0104 for 0.0105).
  const double correction = k * in.S0 * w * u;
  // Call minus put by parity, which gives the other side's price without a second formula call.
  // With a gap of 10 and a call at 12, the put is 2 and lead is 2.
  const double forward_gap = in.S0 * std::exp(-in.q * in.T) - in.K * std::exp(-in.r * in.T);
  const double lead = std::fmin(p0, in.put ? p0 + forward_gap : p0 - forward_gap);
  if (!(std::fabs(correction) <= lead)) {
    Fprintf(0,
            "The decomposition's correction (%g) exceeds the Black-Scholes price of the option out "
            "of the money (%g) at the mean volatility %g: the first order in the vol of vol (%g) "
            "does not hold for these inputs\n",
            correction, lead, sbar, in.nu);
    return COMPUTATION_FAILED;
  }
  *price = p0 + correction;
  *delta = d0 + k * w * (u * u - 1.0 / (a * a));
  return quorvel_finite({*price, *delta});
}

int ou_sv_check(int user, Planning *p, Model *m) {
  // Zero is within the first two bounds, yet ou_sv_refuse turns away a zero mean reversion or vol
  // of vol at pricing time.
  static constexpr DomainBound kBounds[] = {domain_not_negative(OUSV_MEAN_REVERSION),
                                            domain_not_negative(OUSV_VOL_OF_VOL),
                                            domain_correlation(OUSV_RHO)};
  return chk_model_domain(user, p, m, {kBounds});
}
