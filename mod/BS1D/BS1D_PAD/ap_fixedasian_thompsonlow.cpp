// Fixed-strike Asian option, continuous average: Thompson's lower bound,
// conditioning on Z, the time integral of the Brownian motion over [0, 1].
#include <cmath>
#include <vector>

#include "common/math/functions/gauss_legendre.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

namespace {

constexpr int NODES = 60;
constexpr double SD_Z = 0.5773502691896258;  // standard deviation of Z

struct Rule {
  std::vector<double> u, w;
  Rule() : u(NODES + 1), w(NODES + 1) { gauleg(u.data(), w.data(), NODES, 0, 1); }
};

// S_x J(x) - k_eff: S_x J(x) is the expected normalised average given Z = x.
double excess(const Rule &g, double x, double S_x, double k_eff, double beta, double v) {
  double J = 0;
  for (int i = 1; i <= NODES; i++) {
    const double u = g.u[i], a = 1 - u / 2;
    J += g.w[i] * std::exp((beta - v * v / 2) * u + (v * v / 2) * u * (1 - 3 * u * a * a) +
                           3 * v * u * a * x);
  }
  return S_x * J - k_eff;
}

// The level gamma where the conditional mean of the average crosses k_eff.
// The conditional mean increases with x, so a root exists; the bracket
// [-10, 10] is widened until it holds a sign change (a strike deep in or out
// of the money), up to |x| = 1e6. Past that the excess keeps one sign and the
// bound of that end is returned, which gives the right limit of the bound
// (the forward price or 0).
double root(const Rule &g, double S_x, double k_eff, double beta, double v) {
  auto f = [&](double x) { return excess(g, x, S_x, k_eff, beta, v); };
  double lo = -10, hi = 10;
  while (f(lo) > 0 && lo > -1e6) lo *= 2;
  if (f(lo) > 0) return lo;
  while (f(hi) < 0 && hi < 1e6) hi *= 2;
  if (f(hi) < 0) return hi;
  double start = lo, step = hi - lo;
  // A step below 1e-8 is reached after log2((hi - lo)/1e-8) halvings: 31 on
  // [-10, 10], at most 48 on the widest bracket.
  for (int n = 0; n < 60; n++) {
    step /= 2;
    const double mid = start + step, fm = f(mid);
    if (fm <= 0) start = mid;
    if (std::fabs(step) < 1e-8 || fm == 0) return start;
  }
  return start;
}

double integrand(double u, double S_x, double beta, double v, double gamma) {
  return S_x * std::exp(beta * u) * cdf_nor(((1 - u / 2) * v * u - gamma) / SD_Z);
}

double lower_bound(const Rule &g, double S_x, double k_eff, double beta, double v, double D) {
  const double gamma = root(g, S_x, k_eff, beta, v);
  double sum = 0;
  for (int i = 1; i <= NODES; i++) sum += g.w[i] * integrand(g.u[i], S_x, beta, v, gamma);
  return D * (sum - k_eff * cdf_nor(-gamma / SD_Z));
}

int thompson_low(const Bs1dPadInputs &in, const Bs1dPadAsian &eff, double *price, double *delta) {
  const Rule g;
  const double beta = in.b * in.tau, v = in.sigma * std::sqrt(in.tau);
  const double D = std::exp(-in.r * in.tau);
  *price = lower_bound(g, eff.s_eff, eff.k_eff, beta, v, D);
  const double bumped = lower_bound(g, 1.001 * eff.s_eff, eff.k_eff, beta, v, D);
  *delta = (bumped - *price) / (0.001 * eff.s_eff);
  return 0;
}

}  // namespace

double intlowerbound(double u, double S_x, double k_eff, double beta, double v) {
  const Rule g;
  return integrand(u, S_x, beta, v, root(g, S_x, k_eff, beta, v));
}

int CALC_BS1D_PAD_AP_FixedAsian_ThompsonLow(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_pad_fixed_asian_run(Opt, Mod, met, thompson_low);
}

PricingMethod BS1D_PAD_AP_FixedAsian_ThompsonLow = quorvel_method(
    "AP_FixedAsian_ThompsonLow", quorvel_no_params, CALC_BS1D_PAD_AP_FixedAsian_ThompsonLow,
    quorvel_price_delta, quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
