// Reference price of the one-factor Hull-White Bermudan swaption, independent
// of the model's trinomial tree: the short rate written as an
// Ornstein-Uhlenbeck factor x (speed a, volatility sigma, x(0) = 0) plus the
// shift fitted to the flat curve, priced by backward induction over the
// exercise dates under the forward measure of the swap's last date T.
// Between two dates x has an exact Gaussian transition (its mean corrected
// for the measure); the conditional expectation of the next date's value,
// held on a grid of each date's factor (a number of standard deviations of
// its law either side), is a Gauss-Legendre rule over the normal of the
// transition with cubic interpolation in the grid. Values are held in units
// of P(t, T), so no discounting is needed between the dates. Grids of
// increasing size show the convergence; a European swaption (the first date
// only) on the same machinery is printed for comparison with the closed form.
//
// Usage: reference_hw1d_bermudan_reference [payer|receiver] [grid points] [rule points]
// With the model's defaults (flat curve 0.03, a 0.1, sigma 0.01) and the
// swaption's (exercise from 2 every 0.5 to 6.5, contract maturity 7, fixed
// rate 0.0578, nominal 1).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/references/gauss_legendre_rule.h"

namespace {

struct HW {
  double y0, a, s;  // flat rate, speed, volatility
  double P0(double t) const { return std::exp(-y0 * t); }
  // Variance of the integral of x over [t, T] seen from t.
  double V(double t, double T) const {
    const double u = T - t;
    return s * s / (a * a) *
           (u + 2 / a * std::exp(-a * u) - 1 / (2 * a) * std::exp(-2 * a * u) - 1.5 / a);
  }
  // P(t, T) in the state x.
  double bond(double t, double T, double x) const {
    const double B = -std::expm1(-a * (T - t)) / a;
    return P0(T) / P0(t) * std::exp(0.5 * (V(t, T) - V(0, T) + V(0, t)) - B * x);
  }
  // The drift the T-forward measure takes off the mean of x over [s0, t].
  double M(double s0, double t, double T) const {
    return s * s / (a * a) * (1 - std::exp(-a * (t - s0))) -
           s * s / (2 * a * a) * (std::exp(-a * (T - t)) - std::exp(-a * (T + t - 2 * s0)));
  }
  double var(double dt) const { return s * s / (2 * a) * -std::expm1(-2 * a * dt); }
};

struct Grid {
  int n = 0;
  double lo = 0, h = 0;
  std::vector<double> v;
  double x(int i) const { return lo + i * h; }
  // Cubic (Catmull-Rom) interpolation, linear beyond the ends.
  double at(double p) const {
    const double pos = (p - lo) / h;
    if (pos <= 0) return v[0] + pos * (v[1] - v[0]);
    if (pos >= n - 1) return v[n - 1] + (pos - (n - 1)) * (v[n - 1] - v[n - 2]);
    int i = static_cast<int>(std::floor(pos));
    if (i < 1 || i > n - 3) {
      const double t = pos - i;
      return v[i] + t * (v[i + 1] - v[i]);
    }
    const double t = pos - i;
    const double w0 = t * ((2 - t) * t - 1) / 2, w1 = (t * t * (3 * t - 5) + 2) / 2;
    const double w2 = t * ((4 - 3 * t) * t + 1) / 2, w3 = t * t * (t - 1) / 2;
    return w0 * v[i - 1] + w1 * v[i] + w2 * v[i + 1] + w3 * v[i + 2];
  }
};

}  // namespace

int main(int argc, char **argv) {
  const bool payer = argc < 2 || std::strcmp(argv[1], "receiver") != 0;
  const int n = argc > 2 ? std::atoi(argv[2]) : 2001;
  const int q = argc > 3 ? std::atoi(argv[3]) : 200;
  const HW m{0.03, 0.1, 0.01};
  const double T0 = 2.0, Tend = 7.0, delta = 0.5, K = 0.0578, width = 9.0;
  std::vector<double> dates;
  for (int i = 0; i < 10; i++) dates.push_back(T0 + i * delta);
  const double T = Tend;

  // A Gauss-Legendre rule on [-9, 9] weighted by the normal density.
  auto rule = [](int points, std::vector<double> &z, std::vector<double> &w) {
    gauss_legendre(points, z, w);
    const double zmax = 9.0;
    for (int k = 0; k < points; k++) {
      z[k] *= zmax;
      w[k] *= zmax * std::exp(-0.5 * z[k] * z[k]) / std::sqrt(2 * M_PI);
    }
  };
  std::vector<double> zi, wi, zf, wf;
  rule(q, zi, wi);
  rule(8 * q, zf, wf);

  // The exercise value at t in units of P(t, T): the swap of the remaining
  // periods against par.
  auto exercise = [&](double t, double x) {
    const int count = static_cast<int>((Tend - t) / delta + 0.2);
    double cb = 0;
    for (int l = 1; l <= count; l++)
      cb += (l == count ? 1 + K * delta : K * delta) * m.bond(t, t + l * delta, x);
    const double v = payer ? 1 - cb : cb - 1;
    return std::fmax(v, 0.0) / m.bond(t, T, x);
  };
  auto grid_at = [&](double t) {
    const double sd = std::sqrt(m.var(t)), mean = -m.M(0, t, T);
    Grid g;
    g.n = n;
    g.lo = mean - width * sd;
    g.h = 2 * width * sd / (n - 1);
    g.v.assign(n, 0.0);
    return g;
  };
  // E^T[next(x(t1)) | x(t0) = x].
  auto expectation = [&](const Grid &next, double t0, double t1, double x,
                         const std::vector<double> &z, const std::vector<double> &w) {
    const double sd = std::sqrt(m.var(t1 - t0));
    const double mean = x * std::exp(-m.a * (t1 - t0)) - m.M(t0, t1, T);
    double sum = 0;
    for (size_t k = 0; k < z.size(); k++) sum += w[k] * next.at(mean + sd * z[k]);
    return sum;
  };

  const int D = static_cast<int>(dates.size());
  for (int bermudan = 0; bermudan < 2; bermudan++) {
    const double last = dates[bermudan ? D - 1 : 0];
    Grid g = grid_at(last);
    for (int i = 0; i < n; i++) g.v[i] = exercise(last, g.x(i));
    if (bermudan)
      for (int k = D - 2; k >= 0; k--) {
        Grid h = grid_at(dates[k]);
        for (int i = 0; i < n; i++)
          h.v[i] = std::fmax(exercise(dates[k], h.x(i)),
                             expectation(g, dates[k], dates[k + 1], h.x(i), zi, wi));
        g = std::move(h);
      }
    const double price = m.P0(T) * expectation(g, 0.0, dates[0], 0.0, zf, wf);
    std::printf("%s %s swaption, grid %d, rule %d: %.10f\n", bermudan ? "Bermudan" : "European",
                payer ? "payer" : "receiver", n, q, price);
  }
  return 0;
}
