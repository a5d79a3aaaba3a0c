// European call and put by the Fourier-cosine expansion of the discounted
// characteristic function phi(u) = E[exp(-int_0^T r ds) exp(i u ln(S_T/K))]
// on a range of the log-price set by the first two cumulants of the Heston
// log-price. phi is the product of the Heston part, the Gaussian part of
// the Vasicek rate and a spot-rate covariance term in which E[sqrt(V_s)] is
// replaced by the deterministic proxy beta1 + beta2 exp(-beta3 s); it is
// exact when rho_Sr sigma_r = 0. The rate-variance correlation is taken as 0.
#include <cmath>
#include <complex>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/fourier/cosine_call_put.h"
#include "common/math/stochastic_vol/heston_hw_riccati.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HESVASICEK1D/HESVASICEK1D_STD/hesvasicek1d_std.h"

namespace {

using cplx = std::complex<double>;

constexpr double kHalfWidth = 10.0;
// 2^22 terms price in a few seconds.
constexpr long long kMostTerms = 1LL << 22;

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

struct Inputs {
  double kappa, theta, gamma, V0, a, b, sigma_r, r0, rho_SV, rho_Sr, q, T, x;
};

// (2 x - 3 + 4 exp(-x) - exp(-2 x))/x^3 at x = a T, times T^3: the variance
// of int_0^T r ds is sigma_r^2/(2 a^3) times the bracket. Near 0 its series
// replaces the cancelling sum.
double rate_variance_bracket(double a, double T) {
  const double x = a * T;
  if (std::fabs(x) < 1e-2) {
    const double x2 = x * x;
    return T * T * T *
           (2.0 / 3.0 - x / 2.0 + 7.0 * x2 / 30.0 - x2 * x / 12.0 + 31.0 * x2 * x2 / 1260.0);
  }
  return (2.0 * x - 3.0 + 4.0 * std::exp(-x) - std::exp(-2.0 * x)) / (a * a * a);
}

// phi(u) for real u.
cplx chf(double u, const Inputs &m, const SqrtVarianceCurve &E) {
  const cplx i(0.0, 1.0), iu(0.0, u);
  const double T = m.T, g2 = m.gamma * m.gamma;
  // Heston part.
  const cplx beta = m.kappa - i * m.rho_SV * m.gamma * u;
  const cplx D = std::sqrt(beta * beta + g2 * (u * u + iu));
  const cplx G = D != 0.0 ? (beta - D) / (beta + D) : cplx(0.0);
  const cplx X = std::exp(-D * T);
  const cplx A = (T / g2) * (beta - D) - (2.0 / g2) * std::log((1.0 - G * X) / (1.0 - G));
  const cplx C = (1.0 - X) / (g2 * (1.0 - G * X)) * (beta - D);
  // Rate part: mean, variance and spot-rate covariance of int_0^T r ds.
  const double B = m.a == 0.0 ? T : -std::expm1(-m.a * T) / m.a;
  const cplx M = m.b * (iu - 1.0) * (T - B);
  cplx W(0.0);
  if (m.sigma_r != 0.0)
    W = -(m.sigma_r * m.sigma_r / 4.0) * rate_variance_bracket(m.a, T) * (i + u) * (i + u);
  cplx R(0.0);
  if (m.rho_Sr * m.sigma_r != 0.0)
    R = -(m.rho_Sr * m.sigma_r / m.a) * sqrt_variance_rate_integral(E, m.a, T) * (iu + u * u);
  const cplx ln_phi = M + m.kappa * m.theta * A + W + R - m.q * T * iu + m.V0 * C +
                      m.r0 * B * (iu - 1.0) + iu * m.x;
  return std::exp(ln_phi);
}

constexpr char kHelp[] = "ap_fouriercosine_hesvas";

}  // namespace

int AP_FourierCosine_HesVas(int is_call, NumFunc_1 *payoff, const HesVasInputs &p, int N,
                            double *price) {
  const double S0 = p.S0, T = p.T, q = p.q, r0 = p.r0, a = p.a, b = p.b, sigma_r = p.sigma_r,
               V0 = p.V0, kappa = p.kappa, theta = p.theta, gamma = p.gamma, rho_Sr = p.rho_Sr,
               rho_SV = p.rho_SV;
  // The cumulants divide by kappa, the Heston part by gamma, the rate part
  // by a when the rate moves.
  if (kappa == 0.0 || gamma == 0.0) {
    Fprintf(0,
            "\"Speed of Mean Reversion Variance\" and \"Volatility of Variance\" must not be 0\n");
    return UNTREATED_CASE;
  }
  if (a == 0.0 && sigma_r != 0.0) {
    Fprintf(0,
            "\"Interest Rate Speed of Mean Reversion\" must not be 0 with a non-zero \"Interest "
            "Rate Volatility\"\n");
    return UNTREATED_CASE;
  }
  const double K = kStdPayoffStrike(payoff->Par);
  const Inputs m{kappa, theta, gamma,           V0, a, b, sigma_r, r0, rho_SV, rho_Sr,
                 q,     T,     std::log(S0 / K)};
  const SqrtVarianceCurve E = heston_sqrt_variance_curve(V0, kappa, theta, gamma);
  // The covariance term needs the curve's long-run value sqrt(theta -
  // gamma^2/(8 kappa)).
  if (E.below_limit && rho_Sr * sigma_r != 0.0) {
    Fprintf(0,
            "\"Long-Run Variance\" must be at least gamma^2/(8 kappa) when the rate is "
            "correlated with the spot\n");
    return COMPUTATION_FAILED;
  }

  const double e = std::exp(-kappa * T);
  const double c1 = r0 * T + (1.0 - e) * (theta - V0) / (2.0 * kappa) - theta * T / 2.0;
  const double c2 = hes1d_cosine_c2(T, V0, kappa, theta, gamma, rho_SV);
  const double w = kHalfWidth * std::sqrt(std::fabs(c2));
  const double lo = m.x + c1 - w, hi = m.x + c1 + w;
  // The terms must reach the frequencies where the transform has decayed;
  // each term costs one evaluation of phi, which bounds the count.
  const long long least = cosine_least_terms(
      lo, hi, [&](double u) { return std::abs(chf(u, m, E)); }, kMostTerms);
  if (const int err =
          cosine_terms_check("AP_FOURIERCOSINE_HESVAS", "Number of integration steps (power of 2)",
                             N, least, kMostTerms))
    return err;

  // chi_k(c, d) and psi_k(c, d) on [lo, hi].
  const auto chi = [&](double om, double c, double d) {
    const double ad = om * (d - lo), ac = om * (c - lo);
    return (std::exp(d) * (std::cos(ad) + om * std::sin(ad)) -
            std::exp(c) * (std::cos(ac) + om * std::sin(ac))) /
           (1.0 + om * om);
  };
  const auto psi = [&](double om, double c, double d) {
    return om == 0.0 ? d - c : (std::sin(om * (d - lo)) - std::sin(om * (c - lo))) / om;
  };
  // The payoff's support within [lo, hi]: y > 0 for the call, y < 0 for the
  // put. A strike far from the forward puts 0 outside the range: then the
  // option is all exercised (the whole range) or never (no term).
  const double c_call = std::fmax(lo, 0.0), d_put = std::fmin(hi, 0.0);
  const auto coefficient = [&](double om) {
    if (is_call) return hi > c_call ? chi(om, c_call, hi) - psi(om, c_call, hi) : 0.0;
    return d_put > lo ? psi(om, lo, d_put) - chi(om, lo, d_put) : 0.0;
  };

  double sum = 0.5 * chf(0.0, m, E).real() * coefficient(0.0);
  const double step = M_PI / (hi - lo);
  for (int k = 1; k < N; k++) {
    const double om = k * step;
    const cplx z = chf(om, m, E) * std::exp(cplx(0.0, -om * lo));
    sum += z.real() * coefficient(om);
  }
  const double value = 2.0 * K / (hi - lo) * sum;
  if (int err = quorvel_finite({value})) return err;
  *price = value;
  return QUORVEL_OK;
}

int CALC_HESVASICEK1D_STD_AP_FOURIERCOSINE_HESVAS(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  NumFunc_1 *payoff = kStdPayoff(opt);
  const HesVasInputs p{.S0 = kHesvasicek1dSpot(mod),
                       .T = kStdMaturity(opt) - kHesvasicek1dCurrentDate(mod),
                       .q = kHesvasicek1dDividend(mod),
                       .r0 = kHesvasicek1dCurrentRate(mod),
                       .a = kHesvasicek1dRateSpeed(mod),
                       .b = kHesvasicek1dRateMean(mod),
                       .sigma_r = kHesvasicek1dRateVolatility(mod),
                       .V0 = kHesvasicek1dCurrentVariance(mod),
                       .kappa = kHesvasicek1dVarianceSpeed(mod),
                       .theta = kHesvasicek1dVarianceMean(mod),
                       .gamma = kHesvasicek1dVolOfVariance(mod),
                       .rho_Sr = kHesvasicek1dRhoSr(mod),
                       .rho_SV = kHesvasicek1dRhoSv(mod)};
  return AP_FourierCosine_HesVas(payoff->Compute == Call, payoff, p, kSteps(met->Par),
                                 &kResultPrice(met->Res));
}

namespace {}  // namespace

PricingMethod HESVASICEK1D_STD_AP_FOURIERCOSINE_HESVAS = quorvel_method(
    "AP_FOURIERCOSINE_HESVAS", kParams, CALC_HESVASICEK1D_STD_AP_FOURIERCOSINE_HESVAS, kResults,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init_help<kParams, kHelp>);
