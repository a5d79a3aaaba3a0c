// Reference tranche prices of the dynamic credit model's CDO at its default
// parameters (125 names, recovery 0.4, rate 0.04, five years, quarterly
// coupons, tranches 0-3-6-10-100%), by the forward equation of each
// method's chain solved with classical Runge-Kutta: independent of the
// matrix exponential (contagion chain) and of the adaptive integration
// (spread-anchored contagion) the methods use.
//  - Herbertsson: the contagion chain of the model's intensities; the equity
//    tranche as an upfront in bp with 500 bp running, the others as running
//    spreads; the default leg by Simpson's rule on the derivative of the law.
//  - EberleinFreyVHammerstein: the chain whose rate with i defaults at u is
//    (n - i)(l0 + (l1 / l2)(e^(l2 x) - 1)), x the excess of defaults over
//    the index-implied count (at most 0.37 of the pool), at the method's
//    default parameters; the legs on the coupon dates.
//  - RogersDiGraziano: the exact law of (environment, defaults) of the
//    Markov-environment model at the method's default environment (the
//    test tests/mod/DYNAMIC holds the same construction for the first three
//    tranches): given the horizon t the defaults are Poisson with mean
//    c H, c = n times the integral over u in [0, 1] of pi e^(M(u) t) 1
//    (Simpson, 200 cells; M(u) = Q with q_ii - lambda_i u on the diagonal
//    and q_ij e^(-w_ij u) off it, its exponential by scaling and squaring),
//    a state change from i to j adding a Poisson(c w_ij) number of defaults
//    and state i adding defaults at rate c lambda_i; the discounted law of
//    (state, count) by classical Runge-Kutta on its forward equation (2000
//    steps, independent of the method's transform inversion), the puts
//    E[e^(-rt) (x - l N)^+] at the attachment points on 40 cells of [0, T],
//    the default leg 1 - f(T) - r int f (Simpson) and the premium leg on the
//    coupon dates, f the discounted outstanding fraction of the tranche.
//  - Hedging_FreyBackhaus and Hedging_CousinFermanianLaurent: the hedge
//    ratios at the option's defaults, each described above its function.
// Build and run from the repository root after a Release build:
//   g++ -O2 -std=c++20 -I. -Ilibkova/include tools/references/dynamic_cdo_references.cpp \
//     -Lbuild/release/lib -lquorvel -lkova -Wl,-rpath,$PWD/build/release/lib -o /tmp/dyn_refs
//   /tmp/dyn_refs [method]
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/math/credit/contagion_chain.h"
#include "tools/references/gauss_legendre_rule.h"

namespace {

using Vec = std::vector<double>;

const int kNames = 125, kDates = 20;
const double kR = 0.4, kRate = 0.04, kT = 5.0;
const double kPoints[] = {0.0, 0.03, 0.06, 0.1, 1.0};

// One Runge-Kutta step of the pure-birth chain whose rate out of state k at
// time u is rate(u, k).
template <class Rate>
void rk4_step(Vec &p, double u, double dt, Rate rate) {
  const int size = static_cast<int>(p.size());
  auto deriv = [&](double t, const Vec &q) {
    Vec d(size, 0.0);
    for (int k = 0; k + 1 < size; k++) {
      const double flow = rate(t, k) * q[k];
      d[k] -= flow;
      d[k + 1] += flow;
    }
    return d;
  };
  const Vec k1 = deriv(u, p);
  Vec q(size);
  for (int k = 0; k < size; k++) q[k] = p[k] + 0.5 * dt * k1[k];
  const Vec k2 = deriv(u + 0.5 * dt, q);
  for (int k = 0; k < size; k++) q[k] = p[k] + 0.5 * dt * k2[k];
  const Vec k3 = deriv(u + 0.5 * dt, q);
  for (int k = 0; k < size; k++) q[k] = p[k] + dt * k3[k];
  const Vec k4 = deriv(u + dt, q);
  for (int k = 0; k < size; k++) p[k] += dt / 6.0 * (k1[k] + 2 * k2[k] + 2 * k3[k] + k4[k]);
}

double dot(const Vec &a, const Vec &b) {
  double s = 0.0;
  for (size_t i = 0; i < a.size(); i++) s += a[i] * b[i];
  return s;
}

// The loss of the tranche [A, B] with k defaults.
Vec tranche_loss(double A, double B) {
  Vec tl(kNames + 1);
  for (int k = 0; k <= kNames; k++)
    tl[k] = std::min(std::max(k * (1.0 - kR) / kNames - A, 0.0), B - A);
  return tl;
}

void herbertsson() {
  const Vec lambda = contagion_intensities(kNames, kR, kContagionIncrements);
  auto rate = [&](double, int k) { return lambda[k]; };
  const int steps = 4000;  // 200 a coupon period
  const double dt = kT / steps;
  std::vector<Vec> laws;
  Vec p(kNames + 1, 0.0);
  p[0] = 1.0;
  laws.push_back(p);
  for (int s = 0; s < steps; s++) {
    rk4_step(p, s * dt, dt, rate);
    laws.push_back(p);
  }
  std::printf("Herbertsson:");
  for (int j = 0; j < 4; j++) {
    const double A = kPoints[j], B = kPoints[j + 1];
    const Vec tl = tranche_loss(A, B);
    // Default leg: the integral of e^(-rt) d E[loss(N_t)], Simpson's rule on
    // p'(t) loss = p Q loss.
    Vec qx(kNames + 1, 0.0);
    for (int k = 0; k <= kNames; k++) qx[k] = lambda[k] * ((k < kNames ? tl[k + 1] : 0.0) - tl[k]);
    double leg = 0.0;
    for (int i = 0; i <= steps; i++)
      leg += (i == 0 || i == steps ? 1.0 : (i % 2 ? 4.0 : 2.0)) * std::exp(-kRate * i * dt) *
             dot(laws[i], qx);
    leg *= dt / 3.0;
    double premium = 0.0, accrued = 0.0, annuity = 0.0;
    const double delta = kT / kDates;
    for (int i = 1; i <= kDates; i++) {
      const double disc = delta * std::exp(-kRate * i * delta);
      const double el = dot(laws[i * steps / kDates], tl);
      premium += disc * ((B - A) - el);
      accrued += 0.05 * disc * el;
      annuity += disc;
    }
    const double price =
        B > 0.03 ? 10000.0 * leg / premium : 10000.0 * ((leg + accrued) / (B - A) - 0.05 * annuity);
    std::printf(" %.9g", price);
  }
  std::printf("\n");
}

void eberlein_frey_vhammerstein() {
  const double l0 = 0.004668, l1 = 0.1921, l2 = 20.73, s = 0.0039;
  auto rate = [&](double u, int i) {
    const double expected = kNames * (1.0 - std::exp(-u * s / (1.0 - kR)));
    const double x = std::min(std::max(i - expected, 0.0) / kNames, 0.37);
    return (kNames - i) * (l0 + (l1 / l2) * (std::exp(l2 * x) - 1.0));
  };
  const double delta = kT / kDates;
  const int per_period = 800;
  std::vector<Vec> laws;
  Vec p(kNames + 1, 0.0);
  p[0] = 1.0;
  laws.push_back(p);
  for (int i = 0; i < kDates; i++) {
    const double h = delta / per_period;
    for (int k = 0; k < per_period; k++) rk4_step(p, i * delta + k * h, h, rate);
    laws.push_back(p);
  }
  std::printf("EberleinFreyVHammerstein:");
  for (int j = 0; j < 4; j++) {
    const double A = kPoints[j], B = kPoints[j + 1];
    const Vec tl = tranche_loss(A, B);
    double P = 0.0, D = 0.0;
    for (int i = 0; i < kDates; i++) {
      const double v0 = dot(laws[i], tl), v1 = dot(laws[i + 1], tl);
      const double disc = std::exp(-kRate * (i + 1) * delta);
      P += delta * disc * ((B - A) - v0);
      D += disc * (v1 - v0);
    }
    std::printf(" %.9g", 10000.0 * D / P);
  }
  std::printf("\n");
}

// ---- The Markov-environment model (Rogers-Di Graziano).

constexpr double kQ[4][4] = {{-0.0069, 0.0, 0.0004, 0.0065},
                             {0.0179, -0.018, 0.0001, 0.0},
                             {0.0, 0.0, -0.4291, 0.4291},
                             {0.0, 1.2835, 0.0014, -1.2849}};
constexpr double kLambda[4] = {0.0545, 0.0134, 0.0, 0.0007};
constexpr double kW[4][4] = {{0.0, 9.3981, 0.1277, 14.8746},
                             {0.0, 0.0, 10.0362, 19.6856},
                             {9.1688, 7.5897, 0.0, 0.0},
                             {6.4959, 0.0009, 0.7407, 0.0}};
constexpr double kPi[4] = {0.0019, 0.0, 0.9981, 0.0};

using Mat4 = std::array<std::array<double, 4>, 4>;

Mat4 product(const Mat4 &a, const Mat4 &b) {
  Mat4 c{};
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < 4; k++)
      for (int j = 0; j < 4; j++) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// e^A by scaling and squaring with a Taylor series of 20 terms.
Mat4 exponential(Mat4 a) {
  double norm = 0;
  for (const auto &row : a)
    for (double x : row) norm = std::max(norm, std::fabs(x));
  int squarings = 0;
  while (norm > 0.05) {
    norm /= 2;
    squarings++;
  }
  for (auto &row : a)
    for (double &x : row) x = std::ldexp(x, -squarings);
  Mat4 e{}, term{};
  for (int i = 0; i < 4; i++) e[i][i] = term[i][i] = 1;
  for (int k = 1; k <= 20; k++) {
    term = product(term, a);
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++) term[i][j] /= k;
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++) e[i][j] += term[i][j];
  }
  for (int s = 0; s < squarings; s++) e = product(e, e);
  return e;
}

// pi e^(M(u) t) 1.
double environment(double u, double t) {
  Mat4 a{};
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      a[i][j] = t * (i == j ? kQ[i][i] - kLambda[i] * u : kQ[i][j] * std::exp(-kW[i][j] * u));
  const Mat4 e = exponential(a);
  double v = 0;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) v += kPi[i] * e[i][j];
  return v;
}

// E[e^(-rt) (x - l N_t)^+] for each x of xs.
Vec environment_puts(const Vec &xs, double t, double l, double r) {
  const int cells = 200;
  double I = 0;
  for (int k = 0; k <= cells; k++)
    I += (k == 0 || k == cells ? 1.0 : (k % 2 ? 4.0 : 2.0)) * environment(double(k) / cells, t);
  I /= 3.0 * cells;
  const double c = kNames * I;
  double xmax = 0;
  for (double x : xs) xmax = std::max(xmax, x);
  // Counts above K pay nothing at any attachment point.
  const int K = static_cast<int>(xmax / l) + 1, size = 4 * (K + 1);
  auto at = [&](int i, int N) { return i * (K + 1) + N; };
  std::vector<Vec> poisson(16);
  double out[4];
  for (int i = 0; i < 4; i++) {
    out[i] = c * kLambda[i] + r;
    for (int j = 0; j < 4; j++) {
      if (j == i || kQ[i][j] == 0.0) continue;
      out[i] += kQ[i][j];
      Vec &pm = poisson[4 * i + j];
      const double mean = c * kW[i][j];
      double v = std::exp(-mean);
      for (int m = 0; m <= K; m++) {
        pm.push_back(v);
        v *= mean / (m + 1);
      }
    }
  }
  // p' = p G on [0, t], p(0) the initial law of the environment at N = 0.
  auto deriv = [&](const Vec &p) {
    Vec d(size, 0.0);
    for (int i = 0; i < 4; i++)
      for (int N = 0; N <= K; N++) {
        const double x = p[at(i, N)];
        if (x == 0) continue;
        d[at(i, N)] -= out[i] * x;
        if (N < K) d[at(i, N + 1)] += c * kLambda[i] * x;
        for (int j = 0; j < 4; j++) {
          const Vec &pm = poisson[4 * i + j];
          if (pm.empty()) continue;
          for (int m = 0; N + m <= K; m++) d[at(j, N + m)] += kQ[i][j] * pm[m] * x;
        }
      }
    return d;
  };
  Vec p(size, 0.0);
  for (int i = 0; i < 4; i++) p[at(i, 0)] = kPi[i];
  const int steps = 2000;
  const double h = t / steps;
  for (int s = 0; s < steps && t > 0; s++) {
    const Vec k1 = deriv(p);
    Vec q(size);
    for (int k = 0; k < size; k++) q[k] = p[k] + 0.5 * h * k1[k];
    const Vec k2 = deriv(q);
    for (int k = 0; k < size; k++) q[k] = p[k] + 0.5 * h * k2[k];
    const Vec k3 = deriv(q);
    for (int k = 0; k < size; k++) q[k] = p[k] + h * k3[k];
    const Vec k4 = deriv(q);
    for (int k = 0; k < size; k++) p[k] += h / 6.0 * (k1[k] + 2 * k2[k] + 2 * k3[k] + k4[k]);
  }
  Vec values;
  for (double x : xs) {
    double v = 0;
    for (int i = 0; i < 4; i++)
      for (int N = 0; N <= K; N++) v += p[at(i, N)] * std::max(x - l * N, 0.0);
    values.push_back(v);
  }
  return values;
}

void rogers_di_graziano() {
  const double l = (1.0 - kR) / kNames;
  const Vec points(std::begin(kPoints), std::end(kPoints));
  const int cells = 40;
  std::vector<Vec> values;
  for (int k = 0; k <= cells; k++)
    values.push_back(environment_puts(points, kT * k / cells, l, kRate));
  std::printf("RogersDiGraziano:");
  for (int j = 0; j < 4; j++) {
    const double A = points[j], B = points[j + 1];
    auto frac = [&](int k) { return (values[k][j + 1] - values[k][j]) / (B - A); };
    double J = 0, P = 0;
    for (int k = 0; k <= cells; k++)
      J += (k == 0 || k == cells ? 1.0 : (k % 2 ? 4.0 : 2.0)) * frac(k);
    J *= kT / (3.0 * cells);
    const int step = cells / kDates * 1;  // the coupon dates on the grid
    for (int k = step; k <= cells; k += step) P += frac(k) * kT / kDates;
    const double D = 1.0 - frac(cells) - kRate * J;
    std::printf(" %.9g", 1e4 * D / P);
  }
  std::printf("\n");
}

// ---- The contagion hedge (Frey-Backhaus) at the option's defaults: seen at
// t0 = 1 after k0 = 5 defaults. The laws of the pure-birth chain with rate
// (n - k) h(u, k), h = base + (scale/steepness)(e^(steepness max(k - E(u), 0)
// / n) - 1), E(u) the count the anchor spread implies, started at (0, 0),
// (t0, k0) and (t0, k0 + 1), on 1024 steps a quarter (the intensity reaches
// e^22 times its base where many more names have defaulted than the anchor
// implies, so each step is the Richardson extrapolation of implicit Euler
// steps, second order and L-stable; 256 steps agree to 2e-4); the
// legs from the laws directly: the default legs as integrals
// of the discounted rate of expected loss, the premium accrued at default
// as the integral of the accrual time against it (Simpson's rule), the
// coupons on the outstanding notional at the quarterly dates. The hedge
// ratio of a tranche is the jump of its value at the next default over the
// jump of the index's, as the method defines them.

struct Law {
  double ts = 0;
  int l = 0;
  std::vector<Vec> p;  // p[m][k - l] at ts + m h
};

constexpr double kFbBase = 0.005 * 0.8591, kFbAnchor = 0.0026, kFbScale = 0.18803,
                 kFbSteepness = 22.125;
constexpr int kFbPerQuarter = 1024;
constexpr double kFbH = 0.25 / kFbPerQuarter;

double fb_intensity(double u, int k) {
  const double expected = kNames * (1.0 - std::exp(-kFbAnchor * u / (1.0 - kR)));
  return kFbBase + (kFbScale / kFbSteepness) *
                       (std::exp(kFbSteepness * std::max(k - expected, 0.0) / kNames) - 1.0);
}

Law fb_law(double ts, int l, double T) {
  Law law;
  law.ts = ts;
  law.l = l;
  const int steps = static_cast<int>(std::lround((T - ts) / kFbH));
  Vec p(kNames - l + 1, 0.0);
  p[0] = 1.0;
  law.p.push_back(p);
  const int size = static_cast<int>(p.size());
  // One implicit Euler step of the pure-birth chain over dt with the rates
  // at its end: a forward substitution.
  auto implicit = [&](const Vec &q, double u1, double dt) {
    Vec out(size);
    double inflow = 0;
    for (int a = 0; a < size; a++) {
      const double rate = a + 1 < size ? (kNames - l - a) * fb_intensity(u1, l + a) : 0.0;
      out[a] = (q[a] + dt * inflow) / (1.0 + dt * rate);
      inflow = rate * out[a];
    }
    return out;
  };
  for (int m = 0; m < steps; m++) {
    const double u = ts + m * kFbH;
    const Vec whole = implicit(p, u + kFbH, kFbH);
    const Vec halves = implicit(implicit(p, u + kFbH / 2, kFbH / 2), u + kFbH, kFbH / 2);
    for (int a = 0; a < size; a++) p[a] = 2 * halves[a] - whole[a];
    law.p.push_back(p);
  }
  return law;
}

double simpson(const Vec &v) {
  const int n = static_cast<int>(v.size()) - 1;  // even
  double s = v[0] + v[n];
  for (int m = 1; m < n; m++) s += (m % 2 ? 4.0 : 2.0) * v[m];
  return s * kFbH / 3.0;
}

double tranche_loss_k(int k, double A, double B) {
  const double loss = k * (1.0 - kR);
  return std::max(loss - kNames * A, 0.0) - std::max(loss - kNames * B, 0.0);
}

// The accrual time since the last quarterly date at step m (ts a quarterly
// date).
double accrual(int m) { return (m % kFbPerQuarter) * kFbH; }

struct Legs2 {
  double dl, pl;
};

Legs2 fb_tranche(const Law &L, double A, double B) {
  const int M = static_cast<int>(L.p.size());
  Vec dl(M), acc(M);
  for (int m = 0; m < M; m++) {
    const double u = L.ts + m * kFbH, disc = std::exp(-kRate * (u - L.ts));
    double flow = 0;  // the rate of expected tranche loss
    for (size_t a = 0; a + 1 < L.p[m].size(); a++) {
      const int k = L.l + static_cast<int>(a);
      flow += (kNames - k) * fb_intensity(u, k) * L.p[m][a] *
              (tranche_loss_k(k + 1, A, B) - tranche_loss_k(k, A, B));
    }
    dl[m] = disc * flow;
    acc[m] = disc * accrual(m) * flow;
  }
  double pl = A <= 0.001 ? 0.05 * kNames * (B - A) : 0.0;
  for (int m = kFbPerQuarter; m < M; m += kFbPerQuarter) {
    double el = 0;
    for (size_t a = 0; a < L.p[m].size(); a++)
      el += tranche_loss_k(L.l + static_cast<int>(a), A, B) * L.p[m][a];
    pl += 0.25 * std::exp(-kRate * m * kFbH) * (kNames * (B - A) - el);
  }
  return {simpson(dl), pl + simpson(acc)};
}

// The index per name: a credit default swap on one name of the pool.
Legs2 fb_index(const Law &L) {
  const int M = static_cast<int>(L.p.size());
  Vec f(M), dl(M), acc(M);
  for (int m = 0; m < M; m++) {
    const double u = L.ts + m * kFbH, disc = std::exp(-kRate * (u - L.ts));
    double d = 0;
    for (size_t a = 0; a < L.p[m].size(); a++) {
      const int k = L.l + static_cast<int>(a);
      d += (kNames - k) * fb_intensity(u, k) * L.p[m][a];
    }
    f[m] = d / kNames;
    dl[m] = (1.0 - kR) * disc * f[m];
    acc[m] = disc * accrual(m) * f[m];
  }
  double pl = simpson(acc);
  for (int m = kFbPerQuarter; m < M; m += kFbPerQuarter) {
    const Vec part(f.begin(), f.begin() + m + 1);
    pl += 0.25 * std::exp(-kRate * m * kFbH) * (1.0 - simpson(part));
  }
  return {simpson(dl), pl};
}

void frey_backhaus_hedge() {
  const double t0 = 1.0;
  const int k0 = 5;
  const Law P00 = fb_law(0.0, 0, kT), P0 = fb_law(t0, k0, kT), P1 = fb_law(t0, k0 + 1, kT);
  const Legs2 i00 = fb_index(P00), i0 = fb_index(P0), i1 = fb_index(P1);
  const double s0 = i00.dl / i00.pl;
  const double V0 = i0.dl - s0 * i0.pl, V1 = i1.dl - s0 * i1.pl;
  // t0 is a coupon date: nothing accrued.
  const double index_jump = (kNames - k0 - 1) * (V1 - V0) - V0 + (1.0 - kR);
  std::printf("Hedging_FreyBackhaus:");
  for (int j = 0; j < 4; j++) {
    const double A = kPoints[j], B = kPoints[j + 1];
    const Legs2 t00 = fb_tranche(P00, A, B);
    double s = t00.dl / t00.pl;
    if (A == 0.0) s += 0.05;
    const double Bc = A == 0.0 ? 0.03 : B;
    const Legs2 t0l = fb_tranche(P0, A, Bc), t1l = fb_tranche(P1, A, Bc);
    const double W0 = s * t0l.pl - t0l.dl, W1 = s * t1l.pl - t1l.dl;
    std::printf(
        " %.9g",
        -1e4 * (W1 - W0 - (tranche_loss_k(k0 + 1, A, B) - tranche_loss_k(k0, A, B))) / index_jump);
  }
  std::printf("\n");
}

// ---- The copula-calibrated hedge (Cousin-Fermanian-Laurent) at the
// option's defaults: Rho 0.3, each name's default probability by maturity
// 1 - e^(-0.002 T / (1 - R)), seen on the day trunc(365 t0) = 365 after
// k0 = 5 defaults.
//  - The law of the number of defaults at T: P(k) = E[C(n, k) q(y)^k
//    (1 - q(y))^(n-k)], q(y) = Phi((c - sqrt(rho) y) / sqrt(1 - rho)), c =
//    Phi^(-1)(p) by bisection on erfc, by composite 16-point Gauss-Legendre
//    over the factor y on [-12, 12] (the binomial law in logarithms, 1 - q
//    from erfc of the opposite argument), independent of the method's
//    adaptive integration over the conditional default probability.
//  - The pure-birth chain's intensities: lambda_k for k = 0 .. 35 such that
//    the chain started at 0 puts P(k) on k at T, each by bisection on the
//    law at T by uniformization (a Poisson mixture of the powers of
//    I + Q / L, all terms positive), instead of the method's closed-form
//    sums of exponentials and Newton steps; past 35 the method's linear
//    extrapolation floored at 0; with all n names down nothing more
//    happens.
//  - The legs in continuous time from the laws of the chain started at
//    (0, 0), (tau0, 5) and (tau0, 6), tau0 = 366 / 365 the time of the
//    lattice row the method reads, carried between the nodes by
//    uniformization (exact but for the Poisson tail); the default legs and
//    the premium accrued at default as integrals of the discounted rate of
//    expected loss by Gauss-Legendre panels between the quarterly dates
//    (where the accrual restarts); the coupon of every quarterly date on
//    the notional outstanding there. Spreads and hedge ratio as the method defines them:
//    the first tranche at 500 bp, the others and the index at par from
//    (0, 0); the jump of the tranche's value at the next default plus its
//    loss less the accrual theta = tau0 - 1 on it, over the index's.
// Printed first: the ratios as the factor panels and the nodes of the legs
// grow, and the method's lattice redone with finer steps (below).

constexpr double kCflRho = 0.3, kCflSpread = 0.002, kCflT0 = 1.0, kCflDay = 1.0 / 365.0;
constexpr int kCflK0 = 5, kCflCalibrated = 35, kCflFreq = 4;

double normal_cdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

Vec cfl_copula_law(int panels) {
  const double p = 1.0 - std::exp(-kCflSpread * kT / (1.0 - kR));
  double lo = -40, hi = 40;
  for (int i = 0; i < 200; i++) (normal_cdf(0.5 * (lo + hi)) < p ? lo : hi) = 0.5 * (lo + hi);
  const double c = 0.5 * (lo + hi), a = std::sqrt(kCflRho), b = std::sqrt(1.0 - kCflRho);
  Vec x, w, law(kNames + 1, 0.0);
  gauss_legendre(16, x, w);
  const double L = 12.0, width = 2 * L / panels;
  for (int j = 0; j < panels; j++)
    for (int g = 0; g < 16; g++) {
      const double y = -L + width * (j + 0.5 * (x[g] + 1.0));
      const double weight = 0.5 * width * w[g] * std::exp(-0.5 * y * y) / std::sqrt(2 * M_PI);
      const double z = (c - a * y) / b;
      const double lq = std::log(normal_cdf(z)),
                   l1q = std::log(0.5 * std::erfc(z / std::sqrt(2.0)));
      for (int k = 0; k <= kNames; k++)
        law[k] += weight * std::exp(std::lgamma(kNames + 1.0) - std::lgamma(k + 1.0) -
                                    std::lgamma(kNames - k + 1.0) + k * lq + (kNames - k) * l1q);
    }
  return law;
}

// Poisson(mean) probabilities of 0 .. until the rest is below 1e-18.
Vec poisson_weights(double mean) {
  Vec pw;
  double v = std::exp(-mean);
  for (int m = 0;; m++) {
    pw.push_back(v);
    v *= mean / (m + 1);
    if (m > mean && v < 1e-19) break;
  }
  return pw;
}

// The intensities lambda_0 .. lambda_n (lambda_n = 0).
Vec cfl_intensities(const Vec &pi) {
  for (double rate = 2.0;; rate *= 2) {
    const Vec pw = poisson_weights(rate * kT);
    const int M = static_cast<int>(pw.size());
    Vec lambda(kNames + 1, 0.0);
    // prev[m] = (e_0 P^m)[k - 1].
    Vec prev(M, 0.0), cur(M);
    prev[0] = 1.0;
    bool fits = true;
    for (int k = 0; k <= kCflCalibrated && fits; k++) {
      auto law_at_T = [&](double l) {
        double mass = 0;
        cur[0] = k == 0 ? 1.0 : 0.0;
        for (int m = 1; m < M; m++)
          cur[m] =
              cur[m - 1] * (1.0 - l / rate) + (k == 0 ? 0.0 : prev[m - 1] * lambda[k - 1] / rate);
        for (int m = 0; m < M; m++) mass += pw[m] * cur[m];
        return mass;
      };
      double lo = 0.0, hi = rate;
      if (law_at_T(hi) > pi[k]) {
        fits = false;
        break;
      }
      for (int it = 0; it < 200 && hi - lo > 1e-16 * hi; it++) {
        const double mid = 0.5 * (lo + hi);
        (law_at_T(mid) > pi[k] ? lo : hi) = mid;
      }
      lambda[k] = 0.5 * (lo + hi);
      law_at_T(lambda[k]);
      prev = cur;
    }
    if (!fits) continue;
    for (int k = kCflCalibrated + 1; k < kNames; k++)
      lambda[k] = std::max(2.0 * lambda[k - 1] - lambda[k - 2], 0.0);
    lambda[kNames] = 0.0;
    return lambda;
  }
}

// The chain's law at t + h from that at t (states k0 .. n of p).
struct Uniformized {
  const Vec &lambda;
  double rate;
  void advance(Vec &p, int k0, double h) const {
    if (h <= 0) return;
    const Vec pw = poisson_weights(rate * h);
    Vec term = p, next(p.size());
    for (double &x : p) x = 0;
    for (size_t m = 0; m < pw.size(); m++) {
      for (size_t a = 0; a < p.size(); a++) p[a] += pw[m] * term[a];
      for (size_t a = 0; a < p.size(); a++) {
        const int k = k0 + static_cast<int>(a);
        next[a] =
            term[a] * (1.0 - lambda[k] / rate) + (a > 0 ? term[a - 1] * lambda[k - 1] / rate : 0.0);
      }
      term.swap(next);
    }
  }
};

struct CflLegs {
  Vec dl, pl;  // per tranche, then the index last
};

// The legs of the four tranches and of the index seen at (ts, ks) with
// nodes Gauss-Legendre points in each of panels panels a quarter.
CflLegs cfl_legs(const Uniformized &chain, double ts, int ks, int nodes, int panels) {
  Vec x, w;
  gauss_legendre(nodes, x, w);
  const double quarter = 1.0 / kCflFreq;
  const int J = 5;
  CflLegs legs{Vec(J, 0.0), Vec(J, 0.0)};
  Vec notional[J];
  for (int j = 0; j < J; j++) {
    notional[j].resize(kNames + 2, 0.0);
    for (int k = 0; k <= kNames; k++) {
      if (j < 4) {
        const double loss = k * (1.0 - kR) / kNames, A = kPoints[j], B = kPoints[j + 1];
        notional[j][k] = loss < A ? B - A : (loss >= B ? 0.0 : B - loss);
      } else {
        notional[j][k] = 1.0 - double(k) / kNames;
      }
    }
  }
  Vec p(kNames - ks + 1, 0.0);
  p[0] = 1.0;
  double now = ts;
  for (int q = 0; q < kCflFreq * 5; q++) {
    const double g0 = q * quarter, g1 = (q + 1) * quarter;
    if (g1 <= ts) continue;
    const double a0 = std::max(g0, ts), width = (g1 - a0) / panels;
    for (int c = 0; c < panels; c++)
      for (int g = 0; g < nodes; g++) {
        // The rule's nodes run from +1 down: walk them upwards.
        const double u = a0 + width * (c + 0.5 * (1.0 - x[g]));
        chain.advance(p, ks, u - now);
        now = u;
        const double weight = 0.5 * width * w[g] * std::exp(-kRate * (u - ts));
        for (size_t a = 0; a + 1 < p.size(); a++) {
          const int k = ks + static_cast<int>(a);
          const double flow = weight * p[a] * chain.lambda[k];
          for (int j = 0; j < J; j++) {
            const double lost = j < 4 ? notional[j][k] - notional[j][k + 1] : 1.0 / kNames;
            legs.dl[j] += flow * (j < 4 ? lost : (1.0 - kR) / kNames);
            legs.pl[j] += flow * (u - g0) * lost;
          }
        }
      }
    chain.advance(p, ks, g1 - now);
    now = g1;
    for (size_t a = 0; a < p.size(); a++)
      for (int j = 0; j < J; j++)
        legs.pl[j] += quarter * std::exp(-kRate * (g1 - ts)) * p[a] * notional[j][ks + a];
  }
  return legs;
}

Vec cfl_hedge(const Vec &lambda, int nodes, int panels) {
  const double rate = *std::max_element(lambda.begin(), lambda.end());
  const Uniformized chain{lambda, rate};
  const int i0 = static_cast<int>(std::trunc(kCflT0 * 365.0));
  const double tau0 = (i0 + 1) * kCflDay;
  const double theta = tau0 - std::floor(tau0 * kCflFreq) / kCflFreq;
  const CflLegs l00 = cfl_legs(chain, 0.0, 0, nodes, panels);
  const CflLegs l0 = cfl_legs(chain, tau0, kCflK0, nodes, panels);
  const CflLegs l1 = cfl_legs(chain, tau0, kCflK0 + 1, nodes, panels);
  const double sI = l00.dl[4] / l00.pl[4];
  const double index_jump = (l1.dl[4] - sI * l1.pl[4]) - (l0.dl[4] - sI * l0.pl[4]) +
                            (1.0 - kR) / kNames - sI * theta / kNames;
  Vec hedge;
  for (int j = 0; j < 4; j++) {
    const double A = kPoints[j], B = kPoints[j + 1];
    const double s = j == 0 ? 0.05 : l00.dl[j] / l00.pl[j];
    auto N = [&](int k) {
      const double loss = k * (1.0 - kR) / kNames;
      return loss < A ? B - A : (loss >= B ? 0.0 : B - loss);
    };
    const double jump = (l1.dl[j] - s * l1.pl[j]) - (l0.dl[j] - s * l0.pl[j]) +
                        (1.0 - s * theta) * (N(kCflK0) - N(kCflK0 + 1));
    hedge.push_back(1e4 * jump / index_jump);
  }
  return hedge;
}

// The method's own daily lattice (backward induction, at most one default a
// step, paid at the step's end) on the intensities above with m steps a day,
// a step's coupon paid at its end when the step holds a quarterly date: at
// m = 1 it is the method; as m grows it tends to the continuous-time
// values.
Vec cfl_lattice(const Vec &lambda, int m) {
  const double dt = kCflDay / m, theta = 1.0 / 365.0;
  const int D = 1825 * m, row = 366 * m;
  Vec e(kNames + 1);
  for (int k = 0; k <= kNames; k++) e[k] = std::exp(-lambda[k] * dt);
  const double disc = std::exp(-kRate * dt);
  double dl00[5], pl00[5], dl5[5], pl5[5], dl6[5], pl6[5];
  for (int j = 0; j < 5; j++) {
    Vec N(kNames + 2, 0.0);
    for (int k = 0; k <= kNames; k++)
      N[k] = j < 4 ? kPoints[j + 1] - kPoints[j] -
                         tranche_loss_k(k, kPoints[j], kPoints[j + 1]) / kNames
                   : 1.0 - double(k) / kNames;
    Vec V(kNames + 1, 0.0), P(kNames + 1, 0.0), Vn(kNames + 1), Pn(kNames + 1);
    for (int i = D - 1; i >= 0; i--) {
      if (i + 1 == row) {
        dl5[j] = V[kCflK0], pl5[j] = P[kCflK0], dl6[j] = V[kCflK0 + 1], pl6[j] = P[kCflK0 + 1];
      }
      const bool pay =
          std::floor((i + 1) * dt * kCflFreq + 1e-9) > std::floor(i * dt * kCflFreq + 1e-9);
      const double tau = (i + 1) * dt, g = std::floor(tau * kCflFreq - 1e-9) / kCflFreq;
      std::fill(Vn.begin(), Vn.end(), 0.0);
      std::fill(Pn.begin(), Pn.end(), 0.0);
      for (int k = 0; k <= std::min(kNames - 1, i); k++) {
        const double lost = j < 4 ? N[k] - N[k + 1] : 1.0 / kNames;
        const double paid = j < 4 ? lost : (1.0 - kR) / kNames;
        Vn[k] = disc * (e[k] * V[k] + (1 - e[k]) * (paid + V[k + 1]));
        Pn[k] = disc * (e[k] * P[k] + (1 - e[k]) * ((pay ? 0.0 : (tau - g) * lost) + P[k + 1]) +
                        (pay ? 0.25 * N[k] : 0.0));
      }
      V.swap(Vn);
      P.swap(Pn);
    }
    dl00[j] = V[0], pl00[j] = P[0];
  }
  const double sI = dl00[4] / pl00[4];
  const double index_jump =
      (dl6[4] - sI * pl6[4]) - (dl5[4] - sI * pl5[4]) + (1.0 - kR) / kNames - sI * theta / kNames;
  Vec hedge;
  for (int j = 0; j < 4; j++) {
    const double s = j == 0 ? 0.05 : dl00[j] / pl00[j];
    const double lost = (tranche_loss_k(kCflK0 + 1, kPoints[j], kPoints[j + 1]) -
                         tranche_loss_k(kCflK0, kPoints[j], kPoints[j + 1])) /
                        kNames;
    hedge.push_back(1e4 * ((dl6[j] - s * pl6[j]) - (dl5[j] - s * pl5[j]) + (1 - s * theta) * lost) /
                    index_jump);
  }
  return hedge;
}

void cousin_fermanian_laurent_hedge() {
  auto print = [](const char *label, const Vec &h) {
    std::printf("%s %.10g %.10g %.10g %.10g\n", label, h[0], h[1], h[2], h[3]);
  };
  // Convergence in the factor quadrature, then in the nodes of the legs.
  char label[128];
  for (int panels : {8, 16, 32}) {
    const Vec pi = cfl_copula_law(panels);
    double sum = 0;
    for (double v : pi) sum += v;
    const Vec lambda = cfl_intensities(pi);
    std::printf("  factor panels %d: P(0) %.15g, P(35) %.15g, 1 - sum %.2g, lambda_35 %.15g\n",
                panels, pi[0], pi[35], 1 - sum, lambda[35]);
    std::snprintf(label, sizeof label, "    hedge ratios:");
    print(label, cfl_hedge(lambda, 8, 2));
  }
  const Vec lambda = cfl_intensities(cfl_copula_law(32));
  std::printf("  intensities:");
  for (int k = 0; k <= 40; k += 5) std::printf(" [%d] %.6g", k, lambda[k]);
  std::printf(" ... [124] %.6g\n", lambda[124]);
  for (int nodes : {2, 4, 8, 16}) {
    std::snprintf(label, sizeof label, "  %d Gauss-Legendre nodes x 2 panels a quarter:", nodes);
    print(label, cfl_hedge(lambda, nodes, 2));
  }
  for (int m : {1, 2, 4, 8, 16}) {
    std::snprintf(label, sizeof label, "  the method's lattice, %d steps a day:", m);
    print(label, cfl_lattice(lambda, m));
  }
  const Vec h = cfl_hedge(lambda, 16, 4);
  std::printf("Hedging_CousinFermanianLaurent: %.9g %.9g %.9g %.9g\n", h[0], h[1], h[2], h[3]);
}

}  // namespace

// With an argument only that method's values: Herbertsson,
// EberleinFreyVHammerstein, RogersDiGraziano, Hedging_FreyBackhaus or
// Hedging_CousinFermanianLaurent.
int main(int argc, char **argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  if (only.empty() || only == "Herbertsson") herbertsson();
  if (only.empty() || only == "EberleinFreyVHammerstein") eberlein_frey_vhammerstein();
  if (only.empty() || only == "RogersDiGraziano") rogers_di_graziano();
  if (only.empty() || only == "Hedging_FreyBackhaus") frey_backhaus_hedge();
  if (only.empty() || only == "Hedging_CousinFermanianLaurent") cousin_fermanian_laurent_hedge();
  return 0;
}
