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
// Build and run from the repository root after a Release build:
//   g++ -O2 -std=c++20 -I. -Ilibkova/include tools/references/dynamic_cdo_references.cpp \
//     -Lbuild/release/lib -lquorvel -lkova -Wl,-rpath,$PWD/build/release/lib -o /tmp/dyn_refs
//   /tmp/dyn_refs
#include <algorithm>
#include <cmath>
#include <cstdio>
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
    for (int k = 0; k <= kNames; k++)
      qx[k] = lambda[k] * ((k < kNames ? tl[k + 1] : 0.0) - tl[k]);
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
    const double price = B > 0.03 ? 10000.0 * leg / premium
                                  : 10000.0 * ((leg + accrued) / (B - A) - 0.05 * annuity);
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

}  // namespace

int main() {
  herbertsson();
  eberlein_frey_vhammerstein();
  return 0;
}
