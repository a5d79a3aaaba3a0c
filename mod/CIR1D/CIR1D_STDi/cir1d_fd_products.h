// The four products the CIR finite-difference methods price, written once
// for both schemes. A scheme provides:
//   int nodes() const                       number of value nodes
//   void back(std::vector<double> &V)       one time step back, in place
//   int value_at(const double *V, double r0, double *out) const
//   int exercise_lo, exercise_hi            nodes tested for early exercise
//   int coupon_hi                           last node a coupon is added to
// Levels count time steps from the current date: level k is t0 + k dt.
#ifndef QUORVEL_MOD_CIR1D_CIR1D_STDI_CIR1D_FD_PRODUCTS_H
#define QUORVEL_MOD_CIR1D_CIR1D_STDI_CIR1D_FD_PRODUCTS_H

#include <algorithm>
#include <cmath>
#include <vector>

#include "mod/CIR1D/CIR1D_STDi/cir1d_stdi.h"

namespace cir1d_fd {

// Zero-coupon bond over steps levels: 1 at the last level, rolled back.
template <class Scheme>
int zcbond(const Scheme &s, long steps, double r0, double *price) {
  std::vector<double> V(s.nodes(), 1.0);
  for (long k = steps; k > 0; k--) s.back(V);
  return s.value_at(V.data(), r0, price);
}

// Bond option: the bond lattice over steps levels, the option's payoff at
// level kT, rolled back with early exercise against the bond of each level
// when american.
template <class Scheme>
int bond_option(const Scheme &s, long steps, long kT, bool american, StdiPayoff &payoff, double r0,
                double *price) {
  kT = std::clamp(kT, 0L, steps);
  const int nn = s.nodes();
  std::vector<double> bond(nn, 1.0);
  for (long k = steps; k > kT; k--) s.back(bond);
  // The bond of every level from kT down to 0, for the exercise test.
  std::vector<std::vector<double>> kept;
  if (american) {
    kept.resize(kT + 1);
    kept[kT] = bond;
    for (long k = kT; k > 0; k--) {
      s.back(bond);
      kept[k - 1] = bond;
    }
  }
  const std::vector<double> &at_kT = american ? kept[kT] : bond;
  std::vector<double> V(nn);
  for (int i = 0; i < nn; i++) V[i] = payoff(at_kT[i]);
  for (long k = kT; k > 0; k--) {
    s.back(V);
    if (american)
      for (int i = s.exercise_lo; i <= s.exercise_hi; i++)
        V[i] = std::max(V[i], payoff(kept[k - 1][i]));
  }
  return s.value_at(V.data(), r0, price);
}

// Cap (puts on bonds) or floor (calls): each caplet as (1 + R delta) options
// struck at 1 / (1 + R delta) on the bond paying at its payment level.
// per_period steps per reset period; levels = per_period x whole periods to
// the contract maturity; caplets the number of caplets.
template <class Scheme>
int capfloor(const Scheme &s, long per_period, long levels, long caplets, double factor,
             StdiPayoff &payoff, double r0, double *sum) {
  *sum = 0.0;
  const int nn = s.nodes();
  std::vector<double> V(nn);
  for (long l = caplets; l >= 1; l--) {
    const long p = levels - per_period * (caplets - l);
    const long reset = p - per_period;
    if (reset < 0) continue;
    std::fill(V.begin(), V.end(), 1.0);
    for (long k = p; k > reset; k--) s.back(V);
    for (int i = 0; i < nn; i++) V[i] = payoff(V[i]);
    for (long k = reset; k > 0; k--) s.back(V);
    double value = 0.0;
    if (int err = s.value_at(V.data(), r0, &value)) return err;
    *sum += value * factor;
  }
  return 0;
}

// Swaption: the coupon bond (coupon c each period after the option date,
// 1 + c at the contract maturity) rolled back to the option level kT, the
// option's payoff struck at 1 there, rolled back without early exercise.
// Coupons are paid at the levels whose dates lie within 1e-10 of
// T + j delta, j = 1 .. coupons, with T, delta and the strike X of the
// option's inputs in, and c = X delta.
template <class Scheme>
int swaption(const Scheme &s, long levels, long kT, double t0, double dt, const StdiInputs &in,
             long coupons, StdiPayoff &payoff, double r0, double *price) {
  const double T = in.T, delta = in.delta, c = in.X * in.delta;
  const int nn = s.nodes();
  std::vector<double> V(nn, 1.0 + c);
  for (long l = levels; l > kT; l--) {
    s.back(V);
    const double date = t0 + (l - 1) * dt;
    if (l - 1 == 0) continue;
    for (long j = 1; j <= coupons; j++)
      if (std::fabs(date - (T + j * delta)) <= 1e-10)
        for (int i = 0; i <= s.coupon_hi; i++) V[i] += c;
  }
  for (int i = 0; i < nn; i++) V[i] = payoff(V[i]);
  for (long k = kT; k > 0; k--) s.back(V);
  return s.value_at(V.data(), r0, price);
}

// The explicit lattice as a scheme: two buffers swapped at each step; every
// node is tested for exercise and receives the coupons.
struct Explicit {
  const Cir1dLattice &lat;
  mutable std::vector<double> tmp;
  int exercise_lo = 0, exercise_hi, coupon_hi;
  explicit Explicit(const Cir1dLattice &l)
      : lat(l), tmp(l.n + 1), exercise_hi(l.n), coupon_hi(l.n) {}
  int nodes() const { return lat.n + 1; }
  void back(std::vector<double> &V) const {
    lat.step(V.data(), tmp.data());
    V.swap(tmp);
  }
  int value_at(const double *V, double r0, double *out) const { return lat.value_at(V, r0, out); }
};

// The theta-scheme as a scheme: node M (r = 2) keeps its terminal value and
// is neither exercised nor paid coupons, nor is node 0 exercised.
struct Theta {
  const Cir1dThetaGrid &grid;
  int exercise_lo = 1, exercise_hi, coupon_hi;
  explicit Theta(const Cir1dThetaGrid &g) : grid(g), exercise_hi(g.M - 1), coupon_hi(g.M - 1) {}
  int nodes() const { return grid.M + 1; }
  void back(std::vector<double> &V) const { grid.step(V.data()); }
  int value_at(const double *V, double r0, double *out) const { return grid.value_at(V, r0, out); }
};

}  // namespace cir1d_fd

#endif
