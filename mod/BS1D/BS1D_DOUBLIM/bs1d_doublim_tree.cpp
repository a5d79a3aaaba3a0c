// Ritchken's trinomial tree between two limits.
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim_tree.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim_fd.h"
#include "mod/BS1D/BS1D_STD/bs1d_tree.h"
#include "mod/BS1D/bs1d_barrier_fd.h"

namespace {

bool is_probability(double p) { return p >= 0 && p <= 1; }

// American vanilla value at `level` with the remaining times l dt,
// l = 0..N, on the trinomial lattice of log step dx centred on the level
// (the lattice does not depend on time, so its centre after l steps back
// is the value with l steps to go).
std::vector<double> american_vanilla(const Bs1dDoublimInputs &in, double level, double dx, int N,
                                     double pu, double pm, double pd) {
  std::vector<double> pay(2 * N + 1), V(2 * N + 1), out(N + 1);
  for (int k = -N; k <= N; k++)
    pay[k + N] = in.payoff->Compute(in.payoff->Par, level * std::exp(k * dx));
  V = pay;
  out[0] = pay[N];
  for (int l = 1; l <= N; l++) {
    const int reach = N - l;  // levels still reachable from the centre
    double below = V[N - reach - 1];
    for (int k = -reach; k <= reach; k++) {
      const double here = V[k + N];
      V[k + N] = std::max(pu * V[k + N + 1] + pm * here + pd * below, pay[k + N]);
      below = here;
    }
    out[l] = V[N];
  }
  return out;
}

}  // namespace

int bs1d_doublim_ritchken(const Bs1dDoublimInputs &in, int N, double lambda_par, bool knock_in,
                          double *price, double *delta) {
  if (N < 2) return STEP_NUMBER_TOO_SMALL;
  const double S = in.S, sigma = in.sigma, T = in.T;
  const double L = in.lower->Compute(in.lower->Par, 0), U = in.upper->Compute(in.upper->Par, 0);
  const double R = in.rebate->Compute(in.rebate->Par, 0);
  if (!(sigma > 0 && T > 0 && S > 0 && L > 0) || !std::isfinite(S * U * sigma * T)) {
    Fprintf(0,
            "The double-barrier tree needs a positive, finite spot (%g), lower limit (%g), upper "
            "limit (%g), volatility (%g) and maturity (%g)\n",
            S, L, U, sigma, T);
    return COMPUTATION_FAILED;
  }
  if (S < L || S > U) {
    Fprintf(0, "The spot %g lies outside the limits [%g, %g]: no double-barrier tree\n", S, L, U);
    return COMPUTATION_FAILED;
  }
  const double dt = T / N, sq = sigma * std::sqrt(dt);
  const double eta = std::log(U / S) / sq;
  if (!(eta >= 2)) return STEP_NUMBER_TOO_SMALL;  // fewer than two steps below U
  int n_u;
  double lambda;
  if (eta < N + 1.0) {
    n_u = static_cast<int>(std::floor(eta));
    lambda = eta / n_u;
  } else {
    n_u = N;
    lambda = lambda_par;
  }
  const double dx = sigma * lambda * std::sqrt(dt), u = std::exp(dx);
  const double down = std::floor(std::log(S / L) / dx);
  if (!(down >= 1)) return STEP_NUMBER_TOO_SMALL;  // no step above L
  int n_d;
  double gamma;
  if (down > N) {
    n_d = N;
    gamma = 1;
  } else {
    n_d = static_cast<int>(down);
    gamma = std::log(S / L) / dx - n_d + 1;
  }
  const int J = n_d - 1 + n_u, root = n_d - 1;
  const double l2 = 1 / (lambda * lambda);
  const double a = (in.r - in.q - sigma * sigma / 2) * std::sqrt(dt) / (sigma * lambda);
  const double pu = l2 / 2 + a / 2, pm = 1 - l2, pd = 1 - pu - pm;
  const double pu0 = (a * gamma + l2) / (1 + gamma), pd0 = (l2 - a) / (gamma * (1 + gamma));
  const double pm0 = 1 - pu0 - pd0;
  for (double p : {pu, pm, pd, pu0, pm0, pd0})
    if (!is_probability(p)) return NEGATIVE_PROBABILITY;
  const double disc = std::exp(-in.r * dt);
  const double Pu = pu * disc, Pm = pm * disc, Pd = pd * disc;
  const double Pu0 = pu0 * disc, Pm0 = pm0 * disc, Pd0 = pd0 * disc;
  const bool american = in.american != 0;
  const bool activated = knock_in && american;
  if (const int e = bs1d_tree_budget(2LL * N + 1, activated ? 7 : 3)) return e;
  return quorvel_guard([&]() -> int {
    std::vector<double> pay(J + 1), V(J + 1), W(J + 1), amv_lo, amv_up;
    for (int j = 0; j <= J; j++)
      pay[j] = in.payoff->Compute(in.payoff->Par, S * std::exp((j - root) * dx));
    if (activated) {
      amv_lo = american_vanilla(in, L, dx, N, Pu, Pm, Pd);
      amv_up = american_vanilla(in, U, dx, N, Pu, Pm, Pd);
    }
    // Value on a limit with l steps to go; an American knock-out is
    // exercised just before a limit is reached, so it holds the larger of
    // the rebate and the payoff there.
    const double out_lo = bs1d_knock_out_limit_value(in.payoff, american, L, R);
    const double out_up = bs1d_knock_out_limit_value(in.payoff, american, U, R);
    auto limit_value = [&](bool upper, int l) {
      if (!knock_in) return upper ? out_up : out_lo;
      if (activated) return upper ? amv_up[l] : amv_lo[l];
      return bs1d_doublim_vanilla(in, upper ? U : L, l * dt);
    };
    const double pay_U = in.payoff->Compute(in.payoff->Par, U);
    for (int j = 0; j < J; j++) V[j] = knock_in ? R : pay[j];
    if (knock_in)
      V[J] = n_u < N ? pay_U : R;
    else
      V[J] = n_u < N ? out_up : pay_U;
    const bool exercise = american && !knock_in;
    // One step back to time index k (l = N - k steps to go): nodes
    // reachable from the root only.
    auto step = [&](int k) {
      const int l = N - k;
      const int lo = std::max(0, root - k), hi = std::min(J - 1, root + k);
      for (int j = lo; j <= hi; j++) {
        double v;
        if (j == 0)  // stretched down move onto the lower limit, one step later
          v = Pm0 * V[0] + Pu0 * V[1] + Pd0 * limit_value(false, l - 1);
        else
          v = Pd * V[j - 1] + Pm * V[j] + Pu * V[j + 1];
        W[j] = exercise ? std::max(v, pay[j]) : v;
      }
      for (int j = lo; j <= hi; j++) V[j] = W[j];
      if (knock_in && n_u < N) V[J] = limit_value(true, l);
    };
    for (int k = N - 1; k >= 1; k--) step(k);
    double value, dlt;
    if (root >= 1) {
      const double Vd = V[root - 1], Vm = V[root], Vu = V[root + 1];
      value = Pd * Vd + Pm * Vm + Pu * Vu;
      dlt = (Vu - Vd) / (S * u - S / u);
    } else {
      // The root is the lowest row: its down move reaches the lower limit.
      const double Vl = limit_value(false, N - 1);
      value = Pm0 * V[0] + Pu0 * V[1] + Pd0 * Vl;
      dlt = (V[1] - Vl) / (S * u - L);
    }
    if (exercise) value = std::max(value, pay[root]);
    if (const int e = quorvel_finite({value, dlt})) return e;
    *price = value;
    *delta = dlt;
    return 0;
  });
}
