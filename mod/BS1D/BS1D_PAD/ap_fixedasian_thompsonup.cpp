// Fixed-strike Asian option, continuous average: Thompson's upper bound, a
// double integral over the time a and the Brownian value at a of the
// expected positive part of a conditionally normal variable.
#include <cmath>
#include <vector>

#include "common/math/functions/gauss_legendre.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

namespace {

constexpr int NODES = 60;

struct Rule {
  std::vector<double> x, w;
  // gauleg fills slots 1 to NODES, so slot 0 stays unused and loops start at 1.
  Rule(double a, double b) : x(NODES + 1), w(NODES + 1) { gauleg(x.data(), w.data(), NODES, a, b); }
};

// What f_upper needs that does not depend on (a, x).
struct UpperSetup {
  double S_x, K, v, mu, c, E, Q;
};

// g must span [0, 1]: its nodes serve here as times, while upper_integral takes the same nodes as
// square roots of times.
UpperSetup setup(double S_x, double K, double beta, double v, const Rule &g) {
  UpperSetup s{S_x, K, v, beta - v * v / 2, K * v, 0, 0};
  // (exp(mu) - 1)/mu, with its limit 1 at mu = 0.
  s.E = S_x * (s.mu == 0 ? 1 : std::expm1(s.mu) / s.mu);
  for (int i = 1; i <= NODES; i++) {
    const double u = g.x[i], Dl = S_x * v * std::exp(s.mu * u) - s.c;
    // Deviation of Dl W_u + c times the integral of W over [0, 1]: variances u and 1/3, covariance
    // u(1 - u/2). upper repeats the formula as Vl, so the two must change together.
    s.Q += g.w[i] * std::sqrt(Dl * Dl * u + 2 * s.c * Dl * u * (1 - u / 2) + s.c * s.c / 3);
  }
  return s;
}

Bs1dPadUpperValue upper(const UpperSetup &s, double a, double x) {
  const double Dl = s.S_x * s.v * std::exp(s.mu * a) - s.c;
  const double Vl = Dl * Dl * a + 2 * s.c * Dl * a * (1 - a / 2) + s.c * s.c / 3;
  // lambda integrates to 1 over [0, 1]: sqrt(Vl)/Q integrates to 1 and the S_x term to E, giving
  // (K - E + E)/K.
  const double lambda = ((s.K - s.E) * std::sqrt(Vl) / s.Q + s.S_x * std::exp(s.mu * a)) / s.K;
  const double m =
      s.c * x * (1 - a / 2) + s.S_x * std::exp(s.mu * a + s.v * x) - s.K * (s.v * x + lambda);
  // Deviation of c times the integral of W given W_a = x. The root's argument is 1/12 at a = 1 and
  // lowest, 1/27, at a = 2/3, so sd stays positive for c > 0.
  const double sd = s.c * std::sqrt(1.0 / 3 - (1 - a / 2) * (1 - a / 2) * a);
  const double second = m * cdf_nor(m / sd);
  return {sd * kova_normal_density(m / sd) + second, second};
}

// U(S_x): the double integral with a = u^2 and the Brownian value y u.
double upper_integral(double S_x, double K, double beta, double v, const Rule &gu, const Rule &gy) {
  const UpperSetup s = setup(S_x, K, beta, v, gu);
  double sum = 0;
  for (int i = 1; i <= NODES; i++) {
    const double u = gu.x[i];
    for (int j = 1; j <= NODES; j++) {
      const double y = gy.x[j];
      // da = 2u du gives the factor 2u; y u has variance u^2 = a, so y keeps the standard normal
      // density.
      sum += gu.w[i] * gy.w[j] * upper(s, u * u, y * u).value * kova_normal_density(y) * 2 * u;
    }
  }
  return sum;
}

// in.payoff is not read: the value is the call's.
int thompson_up(const Bs1dPadInputs &in, const Bs1dPadAsian &eff, double *price, double *delta) {
  const Rule gu(0, 1), gy(-9, 10);
  const double beta = in.b * in.tau, v = in.sigma * std::sqrt(in.tau);
  const double D = std::exp(-in.r * in.tau);
  *price = D * upper_integral(eff.s_eff, eff.k_eff, beta, v, gu, gy);
  // The setup is rebuilt at the bumped spot, since E, Q and thus lambda move with it.
  const double bumped = D * upper_integral(1.001 * eff.s_eff, eff.k_eff, beta, v, gu, gy);
  *delta = (bumped - *price) / (0.001 * eff.s_eff);
  return 0;
}

}  // namespace

Bs1dPadUpperValue f_upper(double S_x, double k_eff, double beta, double v, double a, double x) {
  const Rule g(0, 1);
  return upper(setup(S_x, k_eff, beta, v, g), a, x);
}

Bs1dPadUpperValue f_uppervw(double S_x, double k_eff, double beta, double v, double u, double y) {
  Bs1dPadUpperValue f = f_upper(S_x, k_eff, beta, v, u * u, y * u);
  // Same weight as in upper_integral, applied to value alone.
  f.value *= kova_normal_density(y) * 2 * u;
  return f;
}

int CALC_BS1D_PAD_AP_FixedAsian_ThompsonUp(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_pad_fixed_asian_run(Opt, Mod, met, thompson_up);
}

PricingMethod BS1D_PAD_AP_FixedAsian_ThompsonUp = quorvel_method(
    "AP_FixedAsian_ThompsonUp", quorvel_no_params, CALC_BS1D_PAD_AP_FixedAsian_ThompsonUp,
    quorvel_price_delta, quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
