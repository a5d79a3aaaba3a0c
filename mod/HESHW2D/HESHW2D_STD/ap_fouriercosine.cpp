// European call and put by the Fourier-cosine expansion of the density of
// y = ln(S_T/K) under the Heston model with two Hull-White rates, on the
// approximate (linearised) characteristic function of the Riccati kit. The
// put is summed; the call follows by put-call parity, which the
// characteristic function satisfies exactly (phi(-i) is the mean of S_T/K),
// since the call's cosine coefficients grow like e^b and need far more terms
// on the same range.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/stochastic_vol/heston_hw_riccati.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/HESHW2D/HESHW2D_STD/heshw2d_std.h"

namespace {

enum CosineParam { COS_TERMS = 0, COS_NPAR = 1 };
enum CosineResult { COS_PRICE = 0 };

constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_int_var("Number of integration steps (power of 2)", QUORVEL_ATLEASTTWOTYPE, 128)});
static_assert(kParams.n == COS_NPAR);
constexpr auto kCosTerms =
    quorvel_param<int>(kParams, COS_TERMS, "Number of integration steps (power of 2)");
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kCosPrice = quorvel_param<double>(kResults, COS_PRICE, "Price");

// Least half-width of the truncation range, for a nearly deterministic
// log-moneyness.
constexpr double kMinHalfWidth = 0.1;

const char kMethod[] = "AP_FourierCosine";

int untreated(const char *why) {
  Fprintf(2, "%s: %s\n", kMethod, why);
  return UNTREATED_CASE;
}

constexpr char kHelp[] = "ap_fouriercosine_heshw2d";

bool positive(double x) { return x > 0.0 && std::isfinite(x); }

}  // namespace

int AP_FourierCosin_HesHw2d(int is_call, NumFunc_1 *payoff, const Heshw2dMethodInputs &m, int N,
                            double *price) {
  const int rd_choice = m.rd_choice, rf_choice = m.rf_choice;
  const char *rd_path = m.rd_path;
  const char *rf_path = m.rf_path;
  const double S0 = m.S0, T = m.T, V0 = m.V0, y_d = m.y_d, y_f = m.y_f, theta = m.theta;
  const KovaVect *speeds = m.speeds;
  const KovaVect *sigmas = m.sigmas;
  const KovaVect *correlations = m.correlations;
  Heshw2dFactors f;
  if (int err = heshw2d_read_factors(kMethod, speeds, sigmas, correlations, &f)) return err;
  if (N < 2) {
    Fprintf(2, "%s: the number of terms must be at least 2\n", kMethod);
    return STEP_NUMBER_TOO_SMALL;
  }
  const double K = kStdPayoffStrike(payoff->Par);
  HestonHwRiccatiParams p;
  p.V0 = V0;
  p.kappa = f.kappa_V;
  p.theta = theta;
  p.gamma = f.sigma_V;
  p.lambda_d = f.kappa_d;
  p.eta_d = f.sigma_d;
  p.lambda_f = f.kappa_f;
  p.eta_f = f.sigma_f;
  p.rho12 = f.rho_SV;
  p.rho13 = f.rho_Sd;
  p.rho14 = f.rho_Sf;
  p.T = T;
  if (!positive(S0) || !positive(K)) return untreated("the spot and the strike must be positive");
  if (!positive(p.kappa) || !positive(p.gamma) || !positive(p.lambda_d) || !positive(p.lambda_f))
    return untreated("the speeds and the volatility of variance must be positive");
  if (!(V0 >= 0.0) || !std::isfinite(V0) || !std::isfinite(theta) || !std::isfinite(p.eta_d) ||
      !std::isfinite(p.eta_f) || !positive(T))
    return untreated("the model values must be finite, v0 not negative");
  double Pd = 0.0, Pf = 0.0;
  if (int err = heshw2d_zero_coupon(kMethod, rd_choice, y_d, rd_path, T, &Pd)) return err;
  if (int err = heshw2d_zero_coupon(kMethod, rf_choice, y_f, rf_path, T, &Pf)) return err;
  const SqrtVarianceCurve E = heston_sqrt_variance_curve(V0, p.kappa, theta, p.gamma);
  if (!E.valid) return untreated("the approximation of E[sqrt(V)] has no solution");
  if (int err = heston_hw_curve_check(kMethod, "Long-Run Variance theta", p, E)) return err;
  // The foreign rate moves without a drift term from the spot's correlation
  // (the model's dynamics under the domestic measure, whose shift is fitted
  // to the foreign curve there): the mean of ln S_T under the domestic
  // T-forward measure then lies below ln(S0 Pf/Pd) by
  // rho_Sf eta_f int (1 - exp(-lambda_f (T - s)))/lambda_f E[sqrt(V_s)] ds.
  const double shift =
      -p.rho14 * p.eta_f * sqrt_variance_rate_integral(E, p.lambda_f, T) / p.lambda_f;
  p.phase = std::log(S0 * Pf / (K * Pd)) + shift;
  // Centred on the log-moneyness of the forward with the leading variance
  // and rate corrections to the mean of y, as wide as its spread asks.
  double a = 0.0, b = 0.0;
  heston_hw_cosine_range(p, E, kMinHalfWidth, &a, &b);
  if (int err = heston_hw_cosine_terms_check(kMethod, "Number of integration steps (power of 2)", p,
                                             E, a, b, N))
    return err;
  const double put = Pd * heston_hw_cosine_put(p, E, K, a, b, N);
  const double value = is_call ? put + S0 * Pf * std::exp(shift) - K * Pd : put;
  if (int err = quorvel_finite({value})) return err;
  *price = value;
  return QUORVEL_OK;
}

int CALC_HESHW2D_STD_AP_FOURIERCOSINE_HESHW2D(void *Opt, void *Mod, PricingMethod *met) {
  if (const int err = quorvel_power_of_two_check(met->Name, kCosTerms.name, kCosTerms(met->Par)))
    return err;
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const Heshw2dModelInputs in = heshw2d_model_inputs(mod);
  NumFunc_1 *payoff = kStdPayoff(opt);
  return AP_FourierCosin_HesHw2d(
      payoff->Compute == Call, payoff,
      heshw2d_method_inputs(mod, in, kStdMaturity(opt) - in.t0),
      kCosTerms(met->Par), &kCosPrice(met->Res));
}

namespace {}  // namespace

PricingMethod HESHW2D_STD_AP_FOURIERCOSINE_HESHW2D = quorvel_method(
    "AP_FourierCosine", kParams, CALC_HESHW2D_STD_AP_FOURIERCOSINE_HESHW2D,
    kResults, quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
    quorvel_method_init_help<kParams, kHelp>);
