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

}  // namespace

// With an argument only that method's values: Herbertsson,
// EberleinFreyVHammerstein, RogersDiGraziano or Hedging_FreyBackhaus.
int main(int argc, char **argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  if (only.empty() || only == "Herbertsson") herbertsson();
  if (only.empty() || only == "EberleinFreyVHammerstein") eberlein_frey_vhammerstein();
  if (only.empty() || only == "RogersDiGraziano") rogers_di_graziano();
  if (only.empty() || only == "Hedging_FreyBackhaus") frey_backhaus_hedge();
  return 0;
}
