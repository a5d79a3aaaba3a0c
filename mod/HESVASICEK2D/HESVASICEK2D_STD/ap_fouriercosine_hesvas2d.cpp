// European call by the Fourier-cosine expansion of the approximate
// characteristic function of the Heston model with two Gaussian rates: the
// interest rate discounts and drifts the spot, the dividend rate takes it
// away; both are fitted to flat curves at r0 and q0. The range is centred
// on the log-moneyness of the forward plus the first cumulants, ten times
// the spread of the second and fourth cumulants each side; the put is summed and the call follows
// by parity, which the characteristic function satisfies exactly.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/stochastic_vol/heston_hw_riccati.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/HESVASICEK2D/HESVASICEK2D_STD/hesvasicek2d_std.h"

namespace {

// Least half-width of the truncation range, for a nearly deterministic
// log-moneyness.
constexpr double kMinHalfWidth = 0.1;

enum Param { STEPS = 0, NPAR };
enum Result { PRICE = 0, NRES };

constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_int_var("Number of integration steps (power of 2)", QUORVEL_ATLEASTTWOTYPE, 128)});
static_assert(kParams.n == NPAR);
constexpr auto kSteps =
    quorvel_param<int>(kParams, STEPS, "Number of integration steps (power of 2)");
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, PRICE, "Price");
static_assert(kResults.n == NRES);

constexpr char kHelp[] = "ap_fouriercosine_hesvas2d";

bool holds(const KovaVect *v, int n) { return v != nullptr && v->size >= n; }

}  // namespace

int AP_FourierCosin_HesVas2d(NumFunc_1 *payoff, const Hesvas2dVectors &vectors, double S0, double T,
                             int N, double *price) {
  const KovaVect *initial = vectors.initial, *speeds = vectors.speeds, *levels = vectors.levels,
                 *sigmas = vectors.sigmas, *correlations = vectors.correlations;
  if (!holds(initial, 3) || !holds(speeds, 3) || !holds(levels, 1) || !holds(sigmas, 3) ||
      !holds(correlations, HESVASICEK2D_NRHO)) {
    Fprintf(0, "The model's vectors need three entries each and six correlations\n");
    return UNTREATED_CASE;
  }
  const double *ini = initial->array, *sp = speeds->array, *sg = sigmas->array;
  const double *rho = correlations->array;
  const double V0 = ini[HESVASICEK2D_V], r0 = ini[HESVASICEK2D_R], q0 = ini[HESVASICEK2D_Q];
  HestonHwRiccatiParams m;
  m.V0 = V0;
  m.kappa = sp[HESVASICEK2D_V];
  m.theta = levels->array[HESVASICEK2D_V];
  m.gamma = sg[HESVASICEK2D_V];
  m.lambda_d = sp[HESVASICEK2D_R];
  m.eta_d = sg[HESVASICEK2D_R];
  m.lambda_f = sp[HESVASICEK2D_Q];
  m.eta_f = sg[HESVASICEK2D_Q];
  m.rho12 = rho[HESVASICEK2D_RHO_SV];
  m.rho13 = rho[HESVASICEK2D_RHO_SR];
  m.rho14 = rho[HESVASICEK2D_RHO_SQ];
  m.rho23 = rho[HESVASICEK2D_RHO_VR];
  m.rho24 = rho[HESVASICEK2D_RHO_VQ];
  m.rho34 = rho[HESVASICEK2D_RHO_RQ];
  m.T = T;
  // The kit divides by the three speeds and by gamma.
  if (m.kappa == 0.0 || m.gamma == 0.0 || m.lambda_d == 0.0 || m.lambda_f == 0.0) {
    Fprintf(0, "The speeds of mean reversion and the volatility of the variance must not be 0\n");
    return UNTREATED_CASE;
  }
  if (N < 2) {
    Fprintf(0, "The number of integration steps must be at least 2\n");
    return UNTREATED_CASE;
  }
  const SqrtVarianceCurve E = heston_sqrt_variance_curve(V0, m.kappa, m.theta, m.gamma);
  if (int err = heston_hw_curve_check("AP_FOURIERCOSINE_HESVAS2D", " theta : V r divid", m, E))
    return err;

  const double K = kStdPayoffStrike(payoff->Par);
  const double Pd = std::exp(-r0 * T), Pf = std::exp(-q0 * T);
  m.phase = (r0 - q0) * T + std::log(S0 / K);
  double a = 0.0, b = 0.0;
  heston_hw_cosine_range(m, E, kMinHalfWidth, &a, &b);
  if (int err = heston_hw_cosine_terms_check("AP_FOURIERCOSINE_HESVAS2D",
                                             "Number of integration steps (power of 2)", m, E, a,
                                             b, N))
    return err;
  const double value = Pd * heston_hw_cosine_put(m, E, K, a, b, N) + S0 * Pf - K * Pd;
  if (int err = quorvel_finite({value})) return err;
  *price = value;
  return QUORVEL_OK;
}

int CALC_HESVASICEK2D_STD_AP_FOURIERCOSINE_HESVAS2D(void *Opt, void *Mod, PricingMethod *met) {
  if (const int err = quorvel_power_of_two_check(met->Name, kSteps.name, kSteps(met->Par)))
    return err;
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  return AP_FourierCosin_HesVas2d(
      kStdPayoff(opt),
      {kHesvasicek2dInitial(mod), kHesvasicek2dSpeeds(mod), kHesvasicek2dLevels(mod),
       kHesvasicek2dSigmas(mod), kHesvasicek2dCorrelations(mod)},
      kHesvasicek2dSpot(mod), kStdMaturity(opt) - kHesvasicek2dCurrentDate(mod), kSteps(met->Par),
      &kResultPrice(met->Res));
}

namespace {

static constexpr QuorvelAccepts HESVASICEK2D_STD_AP_FOURIERCOSINE_HESVAS2D_accepts =
    quorvel_accepts({"CallEuro"});

}  // namespace

PricingMethod HESVASICEK2D_STD_AP_FOURIERCOSINE_HESVAS2D = quorvel_method(
    "AP_FOURIERCOSINE_HESVAS2D", kParams, CALC_HESVASICEK2D_STD_AP_FOURIERCOSINE_HESVAS2D, kResults,
    quorvel_chk_accepts<HESVASICEK2D_STD_AP_FOURIERCOSINE_HESVAS2D_accepts>, CHK_ok,
    quorvel_method_init_help<kParams, kHelp>);
