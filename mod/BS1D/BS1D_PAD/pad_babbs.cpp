#include "mod/BS1D/BS1D_PAD/pad_babbs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "common/compute_guard.h"

namespace {

// The tree in the orientation of the call: U is the move that takes the spot
// away from its extremum and Dn = 1/U the move towards it, WU and WD their
// discounted weights in units of the spot; the put is the mirror image
// (U = d, Dn = u). Ratios extremum/spot are Dn^j on the reflected lattice.
struct Lattice {
  int N, i;
  double U, Dn, WU, WD, y0, rdt;
  bool american;
  NumFunc_2 *payoff;
  double pay(double ratio) const { return payoff->Compute(payoff->Par, 1, ratio); }
};

void value(const Lattice &t, bool at_extremum, double *V_root, double *g) {
  const int N = t.N, i = t.i;
  std::vector<double> cur(N + 2, 0.0), next(N + 2, 0.0), B(N + 1, 0.0);
  // Reflected lattice, over the states that can be reached from the
  // extremum: j = 0..n - i at time n.
  if (i < N) {
    // Exercise values on the reflected lattice, payoff(1, Dn^j).
    std::vector<double> R(N - i + 1);
    for (int j = 0; j <= N - i; j++) R[j] = t.pay(std::pow(t.Dn, j));
    for (int j = 0; j <= N - i; j++) next[j] = R[j];
    B[N] = next[0];
    for (int n = N - 1; n >= i + 1; n--) {
      for (int j = 0; j <= n - i; j++) {
        double v = t.WU * next[j + 1] + t.WD * next[j == 0 ? 0 : j - 1];
        if (t.american) v = std::max(v, R[j]);
        cur[j] = v;
      }
      B[n] = cur[0];
      if (n == 1) break;
      cur.swap(next);
    }
    if (at_extremum) {
      // cur holds time 1 (N >= 2 so the loop reached it).
      *V_root = t.WU * cur[1] + t.WD * cur[0];
      *g = (cur[1] - cur[0]) / (t.Dn - 1);
      return;
    }
  }
  // Exercise values E(k) = payoff(1, y0 U^(k - N)), k = 0..N + i.
  std::vector<double> E(N + i + 1);
  for (int k = 0; k <= N + i; k++) E[k] = t.pay(t.y0 * std::pow(t.U, k - N));
  // Main lattice: node (n, a) after a moves towards the extremum, kept while
  // n - 2a >= -i (at or beyond the level of the extremum).
  auto last = [&](int n) { return std::min(n, (n + i) / 2); };
  std::vector<double> v(N + 1, 0.0);
  for (int a = 0; a <= last(N); a++) v[a] = E[2 * a];
  double v21 = N == 2 ? v[1] : 0;
  for (int n = N - 1; n >= 1; n--) {
    for (int a = 0; a <= last(n); a++) {
      const double W = n - 2 * a == -i ? B[n + 1] : v[a + 1];
      double x = t.WU * v[a] + t.WD * W;
      if (t.american) x = std::max(x, E[N - n + 2 * a]);
      v[a] = x;
    }
    if (n == 2) v21 = v[1];
  }
  if (i >= 1) {
    *V_root = t.WU * v[0] + t.WD * v[1];
    *g = (v[1] - v[0]) / (t.y0 * (t.U - t.Dn));
  } else {
    *V_root = t.WU * v[0] + t.WD * B[1];
    *g = (v[0] - (std::exp(t.rdt) * *V_root + std::exp(-t.rdt) * v21) / 2) / (t.y0 * (t.Dn - 1));
  }
  if (t.american) *V_root = std::max(*V_root, E[N]);
}

}  // namespace

long long pad_babbs_min_steps(const Bs1dPadInputs &in, bool call) {
  double value = 0, delta = 0;
  if (call)
    floating_call_lookback(&value, &delta, in.S, in.running(), in.tau, in.r, in.q, in.sigma);
  else
    floating_put_lookback(&value, &delta, in.S, in.running(), in.tau, in.r, in.q, in.sigma);
  if (!(value > 0) || !std::isfinite(value)) return 2;
  const double per = 0.5826 * in.sigma * in.S / (0.05 * value);
  const double n = std::ceil(in.tau * per * per - 1e-9);
  return n < 2 ? 2 : n > 9e18 ? std::numeric_limits<long long>::max() : static_cast<long long>(n);
}

int pad_babbs_tree(const Bs1dPadInputs &in, bool call, int N, double *price, double *delta) {
  if (N < 2) return STEP_NUMBER_TOO_SMALL;
  const double dt = in.tau / N, sq = in.sigma * std::sqrt(dt);
  const double u = std::exp(sq), d = 1 / u;
  const double p = (std::exp(in.b * dt) - d) / (u - d), disc = std::exp(-in.r * dt);
  if (!(p > 0 && p < 1)) {
    Fprintf(0, "Risk-neutral probability outside (0, 1): more steps or another volatility\n");
    return NEGATIVE_PROBABILITY;
  }
  const double extremum = in.running();
  if (!(extremum > 0)) {
    Fprintf(0, "The running extremum must be positive, untreated case\n");
    return COMPUTATION_FAILED;
  }
  Lattice t;
  t.N = N;
  t.american = in.american != 0;
  t.payoff = in.payoff;
  t.rdt = in.r * dt;
  t.y0 = extremum / in.S;
  const double wu = disc * u * p, wd = disc * d * (1 - p);
  if (call) {
    t.U = u, t.Dn = d, t.WU = wu, t.WD = wd;
  } else {
    t.U = d, t.Dn = u, t.WU = wd, t.WD = wu;
  }
  // Whole steps between the spot and its extremum (in floating point: a tiny
  // extremum gives an infinite count).
  const double j0 = std::floor((call ? std::log(in.S / extremum) : std::log(extremum / in.S)) / sq);
  t.i = static_cast<int>(std::min(static_cast<double>(N), std::max(j0, 0.0)));
  const bool at_extremum = call ? in.S <= extremum : in.S >= extremum;
  return quorvel_guard([&]() -> int {
    quorvel_reserve(quorvel_bytes(7LL * N + 8, sizeof(double)));
    double V = 0, g = 0;
    value(t, at_extremum, &V, &g);
    *price = in.S * V;
    *delta = V - t.y0 * g;
    return quorvel_finite({*price, *delta});
  });
}
