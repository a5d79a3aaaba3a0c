// Continuously monitored knock-out options by Monte Carlo with the
// Brownian-bridge crossing probability of every step.
#include "common/math/mc_paths/knock_out_mc.h"

#include <cmath>

KnockOutMc::KnockOutMc(bool up, double L, double R, double r, double S0, double delta_rel)
    : up_(up), logL_(std::log(L)), R_(R), r_(r), S0_(S0), delta_rel_(delta_rel) {}

// Call before the first step of each path: it resets both tracks but keeps the sums of finished
// paths.
void KnockOutMc::start_path() {
  const double x0 = std::log(S0_);
  base_ = Track{};
  shifted_ = Track{};
  // A track that starts beyond the barrier is knocked out at once.
  if (beyond(x0)) base_ = {0, R_};
  if (beyond(x0 + delta_rel_)) shifted_ = {0, R_};
}

void KnockOutMc::advance(Track &tr, double y_prev, double y, double v, double rebate,
                         bool bridge) const {
  if (!(tr.alive > 0)) return;
  // The test is strict: an end exactly on the barrier goes on to the bridge, where p is 1, or
  // stays alive when bridge is false.
  if (beyond(y)) {
    tr.value += tr.alive * rebate;
    tr.alive = 0;
    return;
  }
  if (!bridge || !(v > 0)) return;
  // Both distances change sign together, so one formula serves up and down barriers. Distances 0.1
  // and 0.2 with v 0.04 give p = e^-1, about 0.368, leaving 0.632 of alive.
  const double p = std::exp(-2 * (logL_ - y_prev) * (logL_ - y) / v);
  tr.value += tr.alive * p * rebate;
  tr.alive *= 1 - p;
}

bool KnockOutMc::step(double x_prev, double x, double v, double t, bool bridge) {
  const double rebate = R_ * std::exp(-r_ * t);
  advance(base_, x_prev, x, v, rebate, bridge);
  advance(shifted_, x_prev + delta_rel_, x + delta_rel_, v, rebate, bridge);
  // After false, finish must still be called, or the rebates collected on this path are missing
  // from the means.
  return base_.alive > 0 || shifted_.alive > 0;
}

void KnockOutMc::finish(double payoff_base, double payoff_shifted, double D) {
  const double v = base_.value + base_.alive * payoff_base * D;
  const double vs = shifted_.value + shifted_.alive * payoff_shifted * D;
  const double d = (vs - v) / (S0_ * delta_rel_);
  paths_++;
  sv_ += v;
  sv2_ += v * v;
  sd_ += d;
  sd2_ += d * d;
}

KnockOutMcResults KnockOutMc::results(double z) const {
  const double n = static_cast<double>(paths_);
  KnockOutMcResults out;
  out.price = sv_ / n;
  out.delta = sd_ / n;
  // Rounding can push the variance slightly below zero, hence the clamp before the root. Dividing
  // by n - 1 requires two paths.
  out.err_price = std::sqrt(std::fmax(sv2_ / n - out.price * out.price, 0.0)) / std::sqrt(n - 1.0);
  out.err_delta = std::sqrt(std::fmax(sd2_ / n - out.delta * out.delta, 0.0)) / std::sqrt(n - 1.0);
  out.inf_price = out.price - z * out.err_price;
  out.sup_price = out.price + z * out.err_price;
  out.inf_delta = out.delta - z * out.err_delta;
  out.sup_delta = out.delta + z * out.err_delta;
  return out;
}
