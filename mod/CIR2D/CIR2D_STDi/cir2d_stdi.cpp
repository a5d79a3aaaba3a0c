// The pricing record Cir2D_STDi: its method table, the date check, and the
// moment expansion of the coupon bond that the swaption approximation uses.
#include "mod/CIR2D/CIR2D_STDi/cir2d_stdi.h"

#include <cmath>
#include <numbers>

#include "common/error_msg.h"
#include "kova/kova_normal.h"
#include "mod/rate_methods/rate_chkmix.h"

int Cir2D_STDi_ChkMix(Option *opt, Model *mod) { return rate_stdi_chkmix(opt, mod, RATE_CHK_ALL); }

PricingMethod *Cir2D_STDi_methods[] = {&Cir2D_STDi_AP_SWAPTION, &Cir2D_STDi_MC_SWAPTION,
                                       &Cir2D_STDi_MC_CIR2D_TEICHMANNBAYER, nullptr};

DynamicTest *Cir2D_STDi_tests[] = {nullptr};

Pricing Cir2D_STDi_pricing = {"Cir2D_STDi", Cir2D_STDi_methods, Cir2D_STDi_tests,
                              Cir2D_STDi_ChkMix};

namespace cir2d {

int swaption_schedule(const Cir2dInputs &m, const StdiInputs &in, Swaption *s) {
  s->m = m;
  s->T0 = in.T;
  int whole = 0;
  if (int err = rate_period_count(in.S - (in.T + in.delta) + 1e-9 * in.delta, in.delta, &whole))
    return err;
  const int n = whole + 1;
  if (n < 1) return 0;
  s->dates.resize(n);
  s->flows.assign(n, in.X * in.delta);
  for (int j = 1; j <= n; j++) s->dates[j - 1] = in.T + j * in.delta;
  s->flows[n - 1] += 1.0;
  return 0;
}

double B_i(const Swaption &s, int i, double tau) { return s.m.f[i].B(tau); }

double B_0(const Swaption &s, double tau) {
  return s.m.f[0].logA(tau) + s.m.f[1].logA(tau) - s.m.shift * tau;
}

namespace {

// The per-factor quantities of the joint moments for a summed B_i value b.
struct FactorMoment {
  double psi, phi;
};
FactorMoment factor_moment(const Cir2dFactor &f, double tau0, double b) {
  const double g = f.gamma(), s2 = f.sigma * f.sigma;
  const double l1 = (g - f.kappa) / s2, l2 = -(f.kappa + g) / s2;
  const double E = std::exp(g * tau0);
  const double psi = (2.0 * (E - 1.0) / s2 + (E * l1 - l2) * b) / ((E - 1.0) * b - (E * l2 - l1));
  const double phi =
      2.0 * f.kappa * f.theta * tau0 / (g - f.kappa) -
      (2.0 * f.kappa * f.theta / s2) * std::log(((b - l2) * E - (b - l1)) * s2 / (2.0 * g));
  return {psi, phi};
}

// L from the sums over the indices of B_1, B_2 and B_0 at T_{i_m} - T0.
double moment_from_sums(const Swaption &s, double b1, double b2, double a, double t, double U) {
  const double tau0 = s.T0 - t, u = U - s.T0;
  const FactorMoment f1 = factor_moment(s.m.f[0], tau0, b1 + B_i(s, 0, u));
  const FactorMoment f2 = factor_moment(s.m.f[1], tau0, b2 + B_i(s, 1, u));
  const double aa = a + B_0(s, u);
  return std::exp(f1.phi + f2.phi + aa - s.m.shift * tau0 - f1.psi * s.m.f[0].x0 -
                  f2.psi * s.m.f[1].x0) /
         s.m.bond(U - t);
}

}  // namespace

double L(const Swaption &s, const int *idx, int k, double t, double U) {
  double b1 = 0.0, b2 = 0.0, a = 0.0;
  for (int q = 0; q < k; q++) {
    const double tau = s.dates[idx[q]] - s.T0;
    b1 += B_i(s, 0, tau);
    b2 += B_i(s, 1, tau);
    a += B_0(s, tau);
  }
  return moment_from_sums(s, b1, b2, a, t, U);
}

// The sum over all ordered index tuples of C_{i_1} ... C_{i_k} L(i_1 .. i_k)
// depends on the tuple only through its multiset: it is taken over the
// nondecreasing tuples, each weighted by the number of its orderings.
Moments coupon_bond_moments(const Swaption &s, double t, double U) {
  const int n = s.n();
  std::vector<double> b1(n), b2(n), a(n);
  for (int j = 0; j < n; j++) {
    const double tau = s.dates[j] - s.T0;
    b1[j] = B_i(s, 0, tau);
    b2[j] = B_i(s, 1, tau);
    a[j] = B_0(s, tau);
  }
  Moments mo{};
  struct Frame {
    double b1, b2, a, flows, orderings;
  };
  // Depth-first over nondecreasing tuples: k the length so far, last the last
  // index, run the number of times it repeats at the end.
  auto visit = [&](auto &self, int k, int last, int run, const Frame &f) -> void {
    for (int j = last; j < n; j++) {
      const int r = j == last ? run + 1 : 1;
      const Frame g{f.b1 + b1[j], f.b2 + b2[j], f.a + a[j], f.flows * s.flows[j],
                    f.orderings * (k + 1) / r};
      mo.m[k] += g.orderings * g.flows * moment_from_sums(s, g.b1, g.b2, g.a, t, U);
      if (k + 1 < 5) self(self, k + 1, j, r, g);
    }
  };
  visit(visit, 0, 0, 0, Frame{0.0, 0.0, 0.0, 1.0, 1.0});
  return mo;
}

double edgeworth_above_one(const Moments &mo, bool full) {
  const double m1 = mo.m[0], m2 = mo.m[1], m3 = mo.m[2], m4 = mo.m[3], m5 = mo.m[4];
  const double v = m2 - m1 * m1;
  const double k3 = m3 - 3.0 * m1 * m2 + 2.0 * m1 * m1 * m1;
  const double k4 =
      m4 - 4.0 * m1 * m3 - 3.0 * m2 * m2 + 12.0 * m1 * m1 * m2 - 6.0 * std::pow(m1, 4);
  const double k5 = m5 - 5.0 * m1 * m4 - 10.0 * m2 * m3 + 20.0 * m1 * m1 * m3 +
                    30.0 * m1 * m2 * m2 - 60.0 * m1 * m1 * m1 * m2 + 24.0 * std::pow(m1, 5);
  const double a3 = k3 / 6.0, a4 = k4 / 24.0, a5 = k5 / 120.0, a6 = a3 * a3 / 2.0, a7 = a3 * a4;
  const double u = 1.0 - m1;
  const double phi = std::exp(-u * u / (2.0 * v)) / std::sqrt(2.0 * std::numbers::pi * v);
  const double I0 = cdf_nor((m1 - 1.0) / std::sqrt(v));
  if (!full) return I0;
  const double v2 = v * v, v3 = v2 * v, v4 = v3 * v, u2 = u * u, u3 = u2 * u, u4 = u3 * u;
  const double I[8] = {I0,
                       v * phi,
                       v * u * phi + v * I0,
                       (2.0 * v2 + v * u2) * phi,
                       (3.0 * v2 * u + v * u3) * phi + 3.0 * v2 * I0,
                       (8.0 * v3 + 4.0 * v2 * u2 + v * u4) * phi,
                       (15.0 * v3 * u + 5.0 * v2 * u3 + v * u4 * u) * phi + 15.0 * v3 * I0,
                       (48.0 * v4 + 24.0 * v3 * u2 + 6.0 * v2 * u4 + v * u4 * u2) * phi};
  const double v5 = v4 * v, v6 = v5 * v, v7 = v6 * v;
  const double c[8] = {1.0 + 3.0 * a4 / v2 - 15.0 * a6 / v3,
                       15.0 * a5 / v3 - 3.0 * a3 / v2 - 105.0 * a7 / v4,
                       45.0 * a6 / v4 - 6.0 * a4 / v3,
                       a3 / v3 - 10.0 * a5 / v4 + 105.0 * a7 / v5,
                       a4 / v4 - 15.0 * a6 / v5,
                       a5 / v5 - 21.0 * a7 / v6,
                       a6 / v6,
                       a7 / v7};
  double sum = 0.0;
  for (int k = 0; k < 8; k++) sum += c[k] * I[k];
  return sum;
}

double coeff(const Swaption &s, double t, double U) {
  return edgeworth_above_one(coupon_bond_moments(s, t, U), true);
}

}  // namespace cir2d
