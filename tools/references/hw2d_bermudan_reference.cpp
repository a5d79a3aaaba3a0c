// Reference price of the two-factor Hull-White Bermudan swaption, independent
// of the model's trees: the model written as the sum of two correlated
// Ornstein-Uhlenbeck factors x (speed a) and y (speed b) plus a shift fitted
// to the flat curve, priced by backward induction over the exercise dates
// under the forward measure of the swap's last date T. Between two dates the
// factors have an exact Gaussian transition (drift corrected for the
// measure); the conditional expectation of the next date's value, held on a
// tensor grid of each date's factors (nine standard deviations of their law
// either side), is a product Gauss-Legendre rule over the two independent
// normals of the transition with cubic interpolation in the grid. Grids of
// increasing size show the convergence; a European swaption on the same
// machinery is printed for comparison with the closed form.
//
// Usage: reference_hw2d_bermudan_reference [payer|receiver] [grid points] [rule points]
// With the model's defaults (r flat 0.03, a 1, sigma 0.01, b 0.1, eta
// 0.0145, rho 0.6) and the swaption's (exercise from 2 every 0.5 to 6.5,
// contract maturity 7, fixed rate 0.0578).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/references/gauss_legendre_rule.h"

namespace {

struct G2 {
  double y0, a, s, b, e, rho;  // flat rate; x: speed a, vol s; y: speed b, vol e

  double P0(double t) const { return std::exp(-y0 * t); }
  double V(double t, double T) const {
    const double u = T - t;
    const double va = s * s / (a * a) *
                      (u + 2 / a * std::exp(-a * u) - 1 / (2 * a) * std::exp(-2 * a * u) - 1.5 / a);
    const double vb = e * e / (b * b) *
                      (u + 2 / b * std::exp(-b * u) - 1 / (2 * b) * std::exp(-2 * b * u) - 1.5 / b);
    const double vab =
        2 * rho * s * e / (a * b) *
        (u + std::expm1(-a * u) / a + std::expm1(-b * u) / b - std::expm1(-(a + b) * u) / (a + b));
    return va + vb + vab;
  }
  // P(t, T) in the state (x, y).
  double bond(double t, double T, double x, double y) const {
    const double Ba = -std::expm1(-a * (T - t)) / a, Bb = -std::expm1(-b * (T - t)) / b;
    return P0(T) / P0(t) * std::exp(0.5 * (V(t, T) - V(0, T) + V(0, t)) - Ba * x - Bb * y);
  }
  // Deterministic part of the T-forward conditional means over [s0, t].
  double Mx(double s0, double t, double T) const {
    return (s * s / (a * a) + rho * s * e / (a * b)) * (1 - std::exp(-a * (t - s0))) -
           s * s / (2 * a * a) * (std::exp(-a * (T - t)) - std::exp(-a * (T + t - 2 * s0))) -
           rho * s * e / (b * (a + b)) *
               (std::exp(-b * (T - t)) - std::exp(-b * T - a * t + (a + b) * s0));
  }
  double My(double s0, double t, double T) const {
    return (e * e / (b * b) + rho * s * e / (a * b)) * (1 - std::exp(-b * (t - s0))) -
           e * e / (2 * b * b) * (std::exp(-b * (T - t)) - std::exp(-b * (T + t - 2 * s0))) -
           rho * s * e / (a * (a + b)) *
               (std::exp(-a * (T - t)) - std::exp(-a * T - b * t + (a + b) * s0));
  }
  void cov(double dt, double *vx, double *vy, double *cxy) const {
    *vx = s * s / (2 * a) * -std::expm1(-2 * a * dt);
    *vy = e * e / (2 * b) * -std::expm1(-2 * b * dt);
    *cxy = rho * s * e / (a + b) * -std::expm1(-(a + b) * dt);
  }
};

// Values on an n x n grid over [lo, hi] in each factor, row-major in x.
struct Grid {
  int n = 0;
  double xlo = 0, xh = 0, ylo = 0, yh = 0;
  std::vector<double> v;
  double x(int i) const { return xlo + i * xh; }
  double y(int j) const { return ylo + j * yh; }
  // Cubic (Catmull-Rom) interpolation, linear extrapolation beyond the ends.
  double at(double px, double py) const {
    auto weights = [&](double pos, int *base, double w[4]) {
      int i = static_cast<int>(std::floor(pos));
      i = i < 1 ? 1 : (i > n - 3 ? n - 3 : i);
      const double t = pos - i;
      if (t < 0 || t > 1) {  // beyond the grid: linear in the end cell
        const int k = t < 0 ? 0 : n - 2;
        const double u = pos - k;
        *base = k - 1;
        w[0] = 0;
        w[1] = 1 - u;
        w[2] = u;
        w[3] = 0;
        if (*base < 0) {
          *base = 0;
          w[0] = w[1];
          w[1] = w[2];
          w[2] = 0;
        }
        return;
      }
      *base = i - 1;
      w[0] = t * ((2 - t) * t - 1) / 2;
      w[1] = (t * t * (3 * t - 5) + 2) / 2;
      w[2] = t * ((4 - 3 * t) * t + 1) / 2;
      w[3] = t * t * (t - 1) / 2;
    };
    int bi, bj;
    double wi[4], wj[4];
    weights((px - xlo) / xh, &bi, wi);
    weights((py - ylo) / yh, &bj, wj);
    double sum = 0;
    for (int p = 0; p < 4; p++) {
      if (wi[p] == 0) continue;
      double row = 0;
      for (int q = 0; q < 4; q++)
        if (wj[q] != 0) row += wj[q] * v[(bi + p) * n + bj + q];
      sum += wi[p] * row;
    }
    return sum;
  }
};

}  // namespace

int main(int argc, char **argv) {
  const bool payer = argc < 2 || std::strcmp(argv[1], "receiver") != 0;
  const int n = argc > 2 ? std::atoi(argv[2]) : 201;
  const int q = argc > 3 ? std::atoi(argv[3]) : 48;
  // The model's two factors from r = theta-fitted + x + y: y = u / (a - b).
  const double r0 = 0.03, a = 1.0, sigma = 0.01, b = 0.1, eta = 0.0145, rho = 0.6;
  const double s4 = eta / (a - b);
  const double s3 = std::sqrt(sigma * sigma + s4 * s4 - 2 * rho * sigma * s4);
  const double rho34 = (rho * sigma - s4) / s3;
  const G2 m{r0, a, s3, b, s4, rho34};
  const double T0 = 2.0, Tend = 7.0, delta = 0.5, K = 0.0578, width = 9.0;
  std::vector<double> dates;
  for (int i = 0; i <= 8; i++) dates.push_back(T0 + i * delta);
  dates.push_back(Tend - delta);
  const double T = Tend;

  // Gauss-Legendre rules on [-8, 8] weighted by the normal density: q
  // points between exercise dates, eight times as many for the one step
  // from today, which carries the kink of the exercise value whole.
  struct Rule {
    std::vector<double> z, w;
  };
  auto rule = [](int points) {
    Rule r;
    gauss_legendre(points, r.z, r.w);
    const double zmax = 8.0;
    for (int k = 0; k < points; k++) {
      r.z[k] *= zmax;
      r.w[k] *= zmax * std::exp(-0.5 * r.z[k] * r.z[k]) / std::sqrt(2 * M_PI);
    }
    return r;
  };
  const Rule inner = rule(q), first = rule(8 * q);

  // The exercise value at date t in units of P(t, T).
  auto exercise = [&](double t, double x, double y) {
    const int count = static_cast<int>((Tend - t) / delta + 0.2);
    double cb = 0;
    for (int l = 1; l <= count; l++)
      cb += (l == count ? 1 + K * delta : K * delta) * m.bond(t, t + l * delta, x, y);
    const double v = payer ? 1 - cb : cb - 1;
    return std::fmax(v, 0.0) / m.bond(t, T, x, y);
  };
  // The T-forward law of the factors at t seen from 0.
  auto grid_at = [&](double t) {
    double vx, vy, cxy;
    m.cov(t, &vx, &vy, &cxy);
    Grid g;
    g.n = n;
    const double mx = -m.Mx(0, t, T), my = -m.My(0, t, T);
    g.xlo = mx - width * std::sqrt(vx);
    g.xh = 2 * width * std::sqrt(vx) / (n - 1);
    g.ylo = my - width * std::sqrt(vy);
    g.yh = 2 * width * std::sqrt(vy) / (n - 1);
    g.v.assign(static_cast<size_t>(n) * n, 0.0);
    return g;
  };
  // E^T[next(x(t1), y(t1)) | x(t0) = x, y(t0) = y].
  auto expectation = [&](const Grid &next, double t0, double t1, double x, double y,
                         const Rule &r) {
    const std::vector<double> &z = r.z, &w = r.w;
    const int q = static_cast<int>(z.size());
    double vx, vy, cxy;
    m.cov(t1 - t0, &vx, &vy, &cxy);
    const double sx = std::sqrt(vx), c = cxy / sx, sy = std::sqrt(std::fmax(vy - c * c, 0.0));
    const double mx = x * std::exp(-a * (t1 - t0)) - m.Mx(t0, t1, T);
    const double my = y * std::exp(-b * (t1 - t0)) - m.My(t0, t1, T);
    double sum = 0;
    for (int i = 0; i < q; i++)
      for (int j = 0; j < q; j++)
        sum += w[i] * w[j] * next.at(mx + sx * z[i], my + c * z[i] + sy * z[j]);
    return sum;
  };

  const int D = static_cast<int>(dates.size());
  // Bermudan: backward over the exercise dates; European: the first date.
  for (int bermudan = 0; bermudan < 2; bermudan++) {
    Grid g = grid_at(dates[bermudan ? D - 1 : 0]);
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++)
        g.v[i * n + j] = exercise(bermudan ? dates[D - 1] : dates[0], g.x(i), g.y(j));
    if (bermudan)
      for (int k = D - 2; k >= 0; k--) {
        Grid h = grid_at(dates[k]);
        for (int i = 0; i < n; i++)
          for (int j = 0; j < n; j++)
            h.v[i * n + j] =
                std::fmax(exercise(dates[k], h.x(i), h.y(j)),
                          expectation(g, dates[k], dates[k + 1], h.x(i), h.y(j), inner));
        g = std::move(h);
      }
    // From today (x = y = 0) to the first date.
    const double price = m.P0(T) * expectation(g, 0.0, dates[0], 0.0, 0.0, first);
    std::printf("%s %s swaption, grid %d x %d, rule %d x %d: %.9f\n",
                bermudan ? "Bermudan" : "European", payer ? "payer" : "receiver", n, n, q, q,
                price);
  }
  return 0;
}
