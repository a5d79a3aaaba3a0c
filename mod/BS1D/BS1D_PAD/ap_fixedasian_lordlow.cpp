// Fixed-strike Asian option, continuous average: Lord's lower bound. The
// price is bounded below by D E[(E[A | X] - k)+] for a Gaussian variable X:
// the logarithm of the geometric average (key 1), or the first-order
// expansion of the average in the Brownian motion (key 2). The bound is a
// time integral of E[S_t; X > gamma] minus k P(X > gamma), gamma the level
// at which E[A | X = gamma] equals k.
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/math/functions/gauss_legendre.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

QuorvelEnumMember ComputationMethodLow_members[] = {
    {"Geometric mean", 1, 0, {}},
    {"Approximation", 2, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum ComputationMethodLow = {sizeof(QuorvelEnumMember), ComputationMethodLow_members,
                                    "ComputationMethodLow"};

namespace {

enum LordLowParam { CONDITIONING_METHOD = 0 };
enum LordLowKey { GEOMETRIC_MEAN = 1, APPROXIMATION = 2 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("Conditioning Method", &ComputationMethodLow, GEOMETRIC_MEAN)});
constexpr auto kConditioningMethod =
    quorvel_param<int>(kParams, CONDITIONING_METHOD, "Conditioning Method");

// expm1(x)/x, 1 at x = 0.
double growth(double x) { return x == 0 ? 1 : std::expm1(x) / x; }

// (1 - exp(x) + x exp(x))/x^2, 1/2 at x = 0: the series below |x| = 0.1,
// where the closed form cancels.
double first_moment_ratio(double x) {
  if (std::fabs(x) >= 0.1) return (x * std::exp(x) - std::expm1(x)) / (x * x);
  double sum = 0, term = 0.5;  // x^(n-2)/n!
  for (int n = 2; n < 22; n++) {
    sum += (n - 1) * term;
    term *= x / (n + 1);
  }
  return sum;
}

// (2 exp(x) - 1/2 + exp(2 x)(x - 3/2))/x^3, 1/3 at x = 0, likewise.
double variance_ratio(double x) {
  if (std::fabs(x) >= 0.1)
    return (2 * std::exp(x) - 0.5 + std::exp(2 * x) * (x - 1.5)) / (x * x * x);
  double sum = 0, term = 1.0 / 6, p = 8;  // term = x^(n-3)/n!, p = 2^n
  for (int n = 3; n < 25; n++) {
    sum += (2 - 1.5 * p + n * p / 2) * term;
    term *= x / (n + 1);
    p *= 2;
  }
  return sum;
}

// One pricing problem: the spot value S_x, the time rule on [0, tau] and
// the law of the conditioning variable.
// Time nodes a year of the bound's rule: five for the geometric mean, four
// for the arithmetic one.
int nodes_per_year(int key) { return key == GEOMETRIC_MEAN ? 5 : 4; }

struct Lower {
  int key;
  double S_x, K, tau, r, q, sigma, b, mu;
  std::vector<double> t, w;
  // Key 2: mean and variance of L.
  double E_L = 0, V_L = 0;

  Lower(int key_, double S_x_, const Bs1dPadInputs &in, double k_eff)
      : key(key_),
        S_x(S_x_),
        K(k_eff),
        tau(in.tau),
        r(in.r),
        q(in.q),
        sigma(in.sigma),
        b(in.b),
        mu(in.b - in.sigma * in.sigma / 2) {
    // Five (four) nodes a year, and never fewer than a year's: below 0.2
    // (0.25) years the yearly count alone gives no node at all.
    const int per_year = nodes_per_year(key);
    const int n = std::max(per_year, static_cast<int>(per_year * tau));
    t.assign(n + 1, 0);
    w.assign(n + 1, 0);
    gauleg(t.data(), w.data(), n, 0, tau);
    const double x = mu * tau, a = S_x * sigma / tau;
    E_L = S_x * growth(x);
    V_L = a * a * tau * tau * tau * variance_ratio(x);
  }

  // sigma^2 (S_x/tau) times the integral over [0, tau] of exp(mu u) min(t, u).
  double C(double u) const {
    return sigma * sigma * S_x / tau *
           (u * u * first_moment_ratio(mu * u) +
            u * std::exp(mu * u) * (tau - u) * growth(mu * (tau - u)));
  }

  // E[S_t | X = gamma]/tau.
  double G(double u, double gamma) const {
    if (key == GEOMETRIC_MEAN) {
      const double s2 = sigma * sigma;
      return S_x / tau *
             std::exp(
                 (gamma - mu * tau / 2 - std::log(S_x)) *
                     (3 * u / tau - 1.5 * u * u / (tau * tau)) +
                 mu * u +
                 (u * s2 - 3 * (tau - u / 2) * (tau - u / 2) * u * u * s2 / (tau * tau * tau)) / 2);
    }
    const double c = C(u);
    return S_x / tau *
           std::exp((sigma * sigma * u - c * c / V_L) / 2 + (gamma - E_L) * c / V_L + mu * u);
  }

  // E[S_t; X > gamma]/tau.
  double C2(double u, double gamma) const {
    if (key == GEOMETRIC_MEAN)
      return S_x / tau * std::exp(b * u) *
             cdf_nor(std::sqrt(3 / tau) * ((mu * tau / 2 + std::log(S_x) - gamma) / sigma +
                                           u * sigma - u * u * sigma / (2 * tau)));
    return S_x / tau * std::exp(b * u) * cdf_nor((C(u) - gamma + E_L) / std::sqrt(V_L));
  }

  // P(X > gamma).
  double above(double gamma) const {
    if (key == GEOMETRIC_MEAN)
      return cdf_nor((std::log(S_x) + mu * tau / 2 - gamma) * std::sqrt(3 / tau) / sigma);
    return cdf_nor((E_L - gamma) / std::sqrt(V_L));
  }

  template <class F>
  double integral(F f) const {
    double sum = 0;
    for (size_t i = 1; i < t.size(); i++) sum += w[i] * f(t[i]);
    return sum;
  }

  // E[A | X = x] - k, increasing in x.
  double excess(double x) const {
    return integral([&](double u) { return G(u, x); }) - K;
  }

  // The level gamma: the bracket [-1000, 1000], widened while it holds no
  // sign change (up to |x| = 1e15, beyond which the bound of that end is
  // the limit: the forward value or 0), then bisection to 1e-8.
  double level() const {
    double lo = -1000, hi = 1000;
    while (excess(lo) > 0 && lo > -1e15) lo *= 2;
    if (excess(lo) > 0) return lo;
    while (excess(hi) < 0 && hi < 1e15) hi *= 2;
    if (excess(hi) < 0) return hi;
    // 2e15 shrinks below 1e-8 in 78 halvings.
    for (int i = 0; i < 100 && hi - lo > 1e-8; i++) {
      const double mid = (lo + hi) / 2;
      if (excess(mid) < 0)
        lo = mid;
      else
        hi = mid;
    }
    return (lo + hi) / 2;
  }

  double price(double gamma) const {
    return std::exp(-r * tau) *
           (integral([&](double u) { return C2(u, gamma); }) - K * above(gamma));
  }
};

int lord_low(int key, const Bs1dPadInputs &in, const Bs1dPadAsian &eff, double *price,
             double *delta) {
  if (!(in.sigma > 0)) {
    Fprintf(0, "Volatility should be strictly positive, untreated case\n");
    return UNTREATED_CASE;
  }
  if (const int c = bs1d_pad_lord_nodes_check("AP_FixedAsian_LordLow", nodes_per_year(key), in.tau))
    return c;
  const Lower at(key, eff.s_eff, in, eff.k_eff);
  const double gamma = at.level();
  *price = at.price(gamma);
  // The level stays the one found at s_eff: the bound is stationary in it.
  const Lower bumped(key, 1.001 * eff.s_eff, in, eff.k_eff);
  *delta = (bumped.price(gamma) - *price) / (0.001 * eff.s_eff);
  return 0;
}

}  // namespace

int CALC_BS1D_PAD_AP_FixedAsian_LordLow(void *Opt, void *Mod, PricingMethod *met) {
  const int key = kConditioningMethod(met->Par) == GEOMETRIC_MEAN ? GEOMETRIC_MEAN : APPROXIMATION;
  return bs1d_pad_fixed_asian_run(
      Opt, Mod, met, [key](const Bs1dPadInputs &in, const Bs1dPadAsian &eff, double *p, double *d) {
        return lord_low(key, in, eff, p, d);
      });
}

PricingMethod BS1D_PAD_AP_FixedAsian_LordLow = quorvel_method(
    "AP_FixedAsian_LordLow", kParams, CALC_BS1D_PAD_AP_FixedAsian_LordLow, quorvel_price_delta,
    quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok, quorvel_method_init<kParams>);
