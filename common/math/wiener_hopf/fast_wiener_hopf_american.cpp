// Fast Wiener-Hopf American call and put: the table holds the damped early
// exercise premium (V - g) E over the intrinsic value g, the exercise is the
// floor at 0 between the two factors of each step and the generator applied
// to g enters as a source.
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/math/wiener_hopf/fast_wiener_hopf.h"
#include "common/math/wiener_hopf/wh_packed.h"
#include "common/math/wiener_hopf/wh_reach.h"
#include "common/size_limits.h"

namespace {

int american_at(const WienerHopfInputs &in, double *price, double *delta) {
  const int steps = in.grid.steps;
  const double omega = in.omega, spot = in.spot;
  const double interest = in.interest, dividend = in.dividend, maturity = in.maturity,
               h = in.grid.h, scale = in.grid.scale;
  const double K = in.strike;
  const bool call = in.payoff == WhPayoff::Call;
  if (const int bad = wh_grid_check(h, scale)) {
    *price = *delta = 0.0;
    return bad;
  }
  if (const int off = wh_spot_reach(spot, K, scale, WhReachSide::Both)) {
    *price = *delta = 0.0;
    return off;
  }

  WhStepOperators ops;
  int err = wh_step_operators(in, call, true, &ops);
  // The grid moves with the drift D: over the maturity the spot's point
  // travels D T away from the strike's. The grid is centred half-way
  // between them, and widened so that both keep the reach scale ln 2 to
  // either edge; a drift of a few units a year (the compensator of
  // strongly skewed jumps) otherwise carries the spot to the edge of the
  // grid.
  const double reach = scale * std::log(2.0);
  double offset = err ? 0.0 : h * std::round(ops.D * maturity / (2.0 * h));
  if (!err && ops.M * h - std::fabs(offset) < reach) {
    const double wider = (std::fabs(offset) + reach) / std::log(2.0);
    WienerHopfInputs wide = in;
    wide.grid.scale = wider;
    err = wh_step_operators(wide, call, true, &ops);
    offset = err ? 0.0 : h * std::round(ops.D * maturity / (2.0 * h));
  }
  if (err) {
    *price = *delta = 0.0;
    return err;
  }
  const int M = ops.M, N = 2 * M;
  const double dt = ops.dt, D = ops.D;

  // Grid relative to the strike; sources G (interest on the strike) and H
  // (dividend on the share, scaled by exp(-D tau) in the moving frame);
  // terminal premium (K - S)^+ E for a call, (S - K)^+ E for a put.
  std::vector<double> y(N), E(N), G(N), H(N), W(N, 0.0);
  const double shift = call ? 0.5 : -0.5;
  const double sign = call ? 1.0 : -1.0;
  for (int i = 1; i <= N; ++i) {
    const double yi = (i - M + shift) * h + offset;
    y[i - 1] = yi;
    E[i - 1] = std::exp(-omega * yi);
    G[i - 1] = -sign * interest * dt * K * E[i - 1];
    H[i - 1] = sign * dividend * dt * K * std::exp(yi) * E[i - 1];
    if (call && yi < 0) W[i - 1] = K * (1.0 - std::exp(yi)) * E[i - 1];
    if (!call && yi > 0) W[i - 1] = K * (std::exp(yi) - 1.0) * E[i - 1];
  }

  WhPackedFft fft(N);
  auto apply_to = [&](std::vector<double> &v, const std::vector<double> &op) {
    fft.forward(v.data());
    wh_packed_mul(v.data(), op.data(), N);
    fft.inverse(v.data());
  };
  auto apply = [&](const std::vector<double> &op) { apply_to(W, op); };
  // The sources enter between the two factors of a step, so they are first
  // taken through the first factor: each then sees the full implicit step
  // F2 F1, as in the implicit Euler step W <- phi (W + source). Left out,
  // F1's shift of order sqrt(dt) would stay in every source and the price
  // would converge only as sqrt(dt).
  apply_to(G, ops.F1);
  apply_to(H, ops.F1);
  auto exercise = [&](double tau) {
    const double moved = std::exp(-D * tau);
    for (int i = 0; i < N; ++i) {
      const double w = W[i] - G[i] - H[i] * moved;
      W[i] = w > 0 ? w : 0.0;
    }
  };

  apply(ops.F1);
  double tau = 0.0;
  for (int k = 2; k <= steps; ++k) {
    tau += dt;
    exercise(tau);
    apply(ops.phi);
  }
  tau += dt;
  exercise(tau);
  apply(ops.F2);

  std::vector<double> x(N), V(N);
  for (int i = 0; i < N; ++i) {
    x[i] = y[i] - D * tau;
    const double g = call ? K * std::exp(x[i]) - K : K - K * std::exp(x[i]);
    V[i] = W[i] / E[i] + g;
  }
  wh_interpolate(x, V, K, spot, price, delta);
  return 0;
}

// Exercise at the time steps only: steps past this count are taken
// unchecked (each check prices again on twice the steps).
constexpr long kMaxCheckedSteps = 4096;

}  // namespace

int fastwienerhopfamerican(const WienerHopfInputs &in, double *price, double *delta) {
  if (const int err = american_at(in, price, delta)) return err;
  // The option is exercised at the steps: a count that leaves over 5% of
  // the price to exercising between them is refused with the count,
  // doubled from the one given, that passes the same check. The exercise
  // dates' error falls like 1/M: it is twice |P(2M) - P(M)|.
  if (const int err = wh_steps_check(
          in, kMaxCheckedSteps, 0.5, american_at,
          "(the option is exercised at the steps: exercising between them, estimated against "
          "twice the steps, moves the price by over 5% below that count)",
          price, delta))
    return err;
  return wh_refine_check("Fast Wiener-Hopf", in, american_at, WhRefine::SpaceStep, price, delta);
}
