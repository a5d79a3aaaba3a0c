#include "mod/BS1D/BS1D_STD/bs1d_tree.h"
#include "common/record_init.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

#include "common/error_msg.h"
#include "common/math/lattice/payoff_nodes.h"
#include "common/size_limits.h"

namespace {

std::unique_ptr<double[]> work(std::size_t n) {
  return std::unique_ptr<double[]>(new (std::nothrow) double[n]);
}

// Exercise values of the price levels S u^k, k = -L..L, stored by parity so
// that the nodes of one step read them contiguously: even[j] is level
// 2j - L, odd[j] level 2j + 1 - L.
struct Levels {
  std::unique_ptr<double[]> even, odd;
  bool fill(const Bs1dInputs &in, double u, int L) {
    even = work(static_cast<std::size_t>(L) + 1);
    odd = work(static_cast<std::size_t>(L) + 1);
    if (!even || !odd) return false;
    const double inv = 1.0 / u;
    // Level -L upward, alternating between the two arrays.
    double s = in.S * std::pow(inv, L);
    for (int k = 0; k <= 2 * L; k++) {
      const double ex = in.f(s);
      if (k % 2 == 0)
        even[k / 2] = ex;
      else
        odd[k / 2] = ex;
      s *= u;
    }
    return true;
  }
  // Levels 2i + shift - L for i = 0, 1, ...
  const double *row(int shift) const {
    return (shift % 2 == 0 ? even.get() : odd.get()) + shift / 2;
  }
};

// What the lattice needs to know of the payoff besides its values at the
// nodes: whether it jumps (the maturity row then holds cell averages) and
// the exercise cap of an American payoff.
struct NodeRules {
  bool jump = false, capped = false;
  PayoffCap cap{};
  NodeRules(const Bs1dInputs &in) {
    jump = payoff_has_jump(in.payoff);
    capped = in.american != 0 && payoff_exercise_cap(in.payoff, in.r, &cap);
  }
};

// Maturity row of spots s0 ratio^i, i = 0..n, when the payoff jumps: each
// node holds the payoff averaged over its cell, which reaches midway (in
// the log-spot) to its neighbours.
void jump_row(const Bs1dInputs &in, double *v, int n, double s0, double ratio) {
  const double half = std::sqrt(ratio);
  double s = s0;
  for (int i = 0; i <= n; i++, s *= ratio)
    v[i] = payoff_cell_value(in.payoff, s, s / half, s * half);
}

// The exercise cap at the root (spot S, price p), whose time level has no
// other node: the line starts from its lowest child (spot s1, value v1).
double cap_root(double S, double p, double s1, double v1, double reach, const PayoffCap &cap) {
  if (!(S < cap.level && S * reach >= cap.level && s1 < S)) return p;
  return payoff_cap_line(s1, v1, S, cap);
}

}  // namespace

int bs1d_tree_any_option(Option *, Model *) { return 0; }

int bs1d_tree_steps_check(const PricingMethod *met) {
  return quorvel_count_range_check(
      met->Name, "StepNumber", kBs1dTreeStepNumber(met->Par), BS1D_TREE_MIN_STEPS, INT_MAX - 1,
      "(fewer leave the tree's odd-even oscillation at the strike over 5% of the price)");
}

Bs1dTreeRun bs1d_tree_run(void *Opt, void *Mod, PricingMethod *met) {
  Bs1dTreeRun run;
  run.in = bs1d_inputs(Opt, Mod);
  run.N = kBs1dTreeStepNumber(met->Par);
  run.h = run.in.T / run.N;
  run.price = &kResPrice(met->Res);
  run.delta = &kResDelta(met->Res);
  return run;
}

int bs1d_binomial_tree(const Bs1dInputs &in, int N, double U, double D, double pu, double pd,
                       bool log_levels, double *price, double *delta) {
  const double B = std::exp(-in.r * in.T / N);
  const double bu = B * pu, bd = B * pd;
  if (const int e = bs1d_tree_budget(N + 1LL, 3)) return e;
  auto V = work(static_cast<std::size_t>(N) + 1);
  if (!V) return MEMORY_ALLOCATION_FAILURE;
  double *v = V.get();
  const bool amer = in.american != 0;
  const NodeRules rules(in);
  const double ratio = U / D;
  // Lowest spot of step n.
  auto low = [&](int n) { return in.S * std::pow(D, n); };
  auto cap = [&](int n) {
    if (rules.capped) payoff_cap_row(v, n, low(n), ratio, U, rules.cap);
  };
  if (log_levels) {
    Levels lv;
    if (!lv.fill(in, U, N)) return MEMORY_ALLOCATION_FAILURE;
    // Node i of step n sits on level 2i - n.
    const double *ex = lv.row(0);
    if (rules.jump)
      jump_row(in, v, N, low(N), ratio);
    else
      for (int i = 0; i <= N; i++) v[i] = ex[i];
    for (int n = N - 1; n >= 1; n--) {
      if (amer) {
        const double *e = lv.row(N - n);
        for (int i = 0; i <= n; i++) v[i] = std::max(bu * v[i + 1] + bd * v[i], e[i]);
        cap(n);
      } else {
        for (int i = 0; i <= n; i++) v[i] = bu * v[i + 1] + bd * v[i];
      }
    }
  } else {
    if (rules.jump) {
      jump_row(in, v, N, low(N), ratio);
    } else {
      double s = low(N);
      for (int i = 0; i <= N; i++, s *= ratio) v[i] = in.f(s);
    }
    for (int n = N - 1; n >= 1; n--) {
      if (amer) {
        double sn = low(n);
        for (int i = 0; i <= n; i++, sn *= ratio)
          v[i] = std::max(bu * v[i + 1] + bd * v[i], in.f(sn));
        cap(n);
      } else {
        for (int i = 0; i <= n; i++) v[i] = bu * v[i + 1] + bd * v[i];
      }
    }
  }
  *delta = (v[1] - v[0]) / (in.S * U - in.S * D);
  double p = bu * v[1] + bd * v[0];
  if (amer) {
    p = std::max(p, in.f(in.S));
    if (rules.capped) p = cap_root(in.S, p, in.S * D, v[0], U, rules.cap);
  }
  *price = p;
  return 0;
}

int bs1d_trinomial_tree(const Bs1dInputs &in, int N, const Bs1dTrinomialMoves &moves,
                        bool log_levels, double *price, double *delta) {
  const double m = moves.m, u = moves.u, pu = moves.pu, pm = moves.pm, pd = moves.pd;
  const double B = std::exp(-in.r * in.T / N);
  const double bu = B * pu, bm = B * pm, bd = B * pd;
  if (const int e = bs1d_tree_budget(2LL * N + 1, 2)) return e;
  auto V = work(2 * static_cast<std::size_t>(N) + 1);
  if (!V) return MEMORY_ALLOCATION_FAILURE;
  double *v = V.get();
  const bool amer = in.american != 0;
  const NodeRules rules(in);
  // Lowest spot of step n.
  auto low = [&](int n) { return in.S * std::pow(m, n) * std::pow(1.0 / u, n); };
  std::unique_ptr<double[]> ex;
  if (log_levels) {
    // Level k = j - n of node j of step n, stored at k + N.
    ex = work(2 * static_cast<std::size_t>(N) + 1);
    if (!ex) return MEMORY_ALLOCATION_FAILURE;
    double s = in.S * std::pow(1.0 / u, N);
    for (int k = 0; k <= 2 * N; k++, s *= u) ex[k] = in.f(s);
    for (int j = 0; j <= 2 * N; j++) v[j] = ex[j];
  } else {
    double s = low(N);
    for (int j = 0; j <= 2 * N; j++, s *= u) v[j] = in.f(s);
  }
  if (rules.jump) jump_row(in, v, 2 * N, low(N), u);
  for (int n = N - 1; n >= 1; n--) {
    if (!amer) {
      for (int j = 0; j <= 2 * n; j++) v[j] = bu * v[j + 2] + bm * v[j + 1] + bd * v[j];
    } else if (log_levels) {
      const double *e = ex.get() + (N - n);
      for (int j = 0; j <= 2 * n; j++)
        v[j] = std::max(bu * v[j + 2] + bm * v[j + 1] + bd * v[j], e[j]);
    } else {
      double s = low(n);
      for (int j = 0; j <= 2 * n; j++, s *= u)
        v[j] = std::max(bu * v[j + 2] + bm * v[j + 1] + bd * v[j], in.f(s));
    }
    if (amer && rules.capped) payoff_cap_row(v, 2 * n, low(n), u, m * u, rules.cap);
  }
  *delta = (v[2] - v[0]) / (in.S * m * u - in.S * m / u);
  double p = bu * v[2] + bm * v[1] + bd * v[0];
  if (amer) {
    p = std::max(p, in.f(in.S));
    if (rules.capped) p = cap_root(in.S, p, in.S * m / u, v[0], m * u, rules.cap);
  }
  *price = p;
  return 0;
}

int bs1d_extended_crr_tree(const Bs1dInputs &in, int N, double u, double pu, double *price,
                           double *delta) {
  const double B = std::exp(-in.r * in.T / N);
  const double bu = B * pu, bd = B * (1.0 - pu);
  if (const int e = bs1d_tree_budget(N + 3LL, 3)) return e;
  auto V = work(static_cast<std::size_t>(N) + 3);
  Levels lv;
  if (!V || !lv.fill(in, u, N + 2)) return MEMORY_ALLOCATION_FAILURE;
  double *v = V.get();
  const bool amer = in.american != 0;
  const NodeRules rules(in);
  // Lowest spot of step n, level -n - 2.
  auto low = [&](int n) { return in.S * std::pow(1.0 / u, n + 2); };
  // Node i of step n (0..n+2) sits on level 2i - n - 2.
  const double *ex = lv.row(0);
  if (rules.jump)
    jump_row(in, v, N + 2, low(N), u * u);
  else
    for (int i = 0; i <= N + 2; i++) v[i] = ex[i];
  for (int n = N - 1; n >= 0; n--) {
    if (amer) {
      const double *e = lv.row(N - n);
      for (int i = 0; i <= n + 2; i++) v[i] = std::max(bu * v[i + 1] + bd * v[i], e[i]);
      if (rules.capped) payoff_cap_row(v, n + 2, low(n), u * u, u, rules.cap);
    } else {
      for (int i = 0; i <= n + 2; i++) v[i] = bu * v[i + 1] + bd * v[i];
    }
  }
  // The middle node of the first row is the spot up to the rounding of its
  // level's powers: an American is worth at least its payoff at the spot
  // itself (a digital struck at the spot pays at once).
  *price = amer ? std::max(v[1], in.f(in.S)) : v[1];
  *delta = (v[2] - v[0]) / (in.S * u * u - in.S / (u * u));
  return 0;
}

int bs1d_hedge_first_pass(const Bs1dInputs &in, int N, bool node_delta, Bs1dHedgeLattice &L) {
  L.N = N;
  L.h = in.T / N;
  L.u = std::exp(in.sigma * std::sqrt(L.h));
  L.d = 1.0 / L.u;
  L.pu = (std::exp((in.r - in.q) * L.h) - L.d) / (L.u - L.d);
  L.pd = 1.0 - L.pu;
  const std::size_t cells = (static_cast<std::size_t>(N) + 1) * (static_cast<std::size_t>(N) + 1);
  std::vector<double> H, J, K;
  const int alloc = quorvel_guard([&] {
    quorvel_reserve(quorvel_size_product(
        {N + 1LL, N + 1LL, node_delta ? 5 : 4, static_cast<long long>(sizeof(double))}));
    L.A.assign(cells, 0.0);
    L.B.assign(cells, 0.0);
    L.C.assign(cells, 0.0);
    L.D.assign(cells, 0.0);
    if (node_delta) L.E.assign(cells, 0.0);
    L.G.assign(static_cast<std::size_t>(N) + 1, 0.0);
    H.assign(static_cast<std::size_t>(N) + 1, 0.0);
    J.assign(static_cast<std::size_t>(N) + 1, 0.0);
    K.assign(static_cast<std::size_t>(N) + 1, 0.0);
    return 0;
  });
  if (alloc != 0) return alloc;
  const double disc = std::exp(-in.r * in.T);
  const double ratio = L.u / L.d;
  double s = in.S * std::pow(L.d, N);
  // A payoff that jumps is averaged over the cells of the maturity nodes.
  const bool jump = payoff_has_jump(in.payoff);
  for (int i = 0; i <= N; i++, s *= ratio) {
    const double a = s * disc,
                 b = (jump ? payoff_cell_value(in.payoff, s, s * L.d, s * L.u) : in.f(s)) * disc;
    L.at(L.A, N, i) = a;
    L.at(L.B, N, i) = b;
    H[i] = a * a;
    J[i] = b * b;
    K[i] = a * b;
  }
  const double pu = L.pu, pd = L.pd, grow = std::exp(in.r * L.h);
  for (int n = N - 1; n >= 0; n--) {
    for (int i = 0; i <= n; i++) {
      const double a = pd * L.at(L.A, n + 1, i) + pu * L.at(L.A, n + 1, i + 1);
      const double b = pd * L.at(L.B, n + 1, i) + pu * L.at(L.B, n + 1, i + 1);
      L.at(L.A, n, i) = a;
      L.at(L.B, n, i) = b;
      H[i] = pd * H[i] + pu * H[i + 1];
      J[i] = pd * J[i] + pu * J[i + 1];
      K[i] = pd * K[i] + pu * K[i + 1];
      const double va = H[i] - a * a, vb = J[i] - b * b, cab = K[i] - a * b;
      if (node_delta) {
        const double e = (L.at(L.B, n + 1, i + 1) - L.at(L.B, n + 1, i)) * grow / ((L.u - L.d) * a);
        L.at(L.E, n, i) = e;
        L.at(L.D, n, i) = vb - 2.0 * e * cab + e * e * va;
      } else {
        L.at(L.D, n, i) = vb - cab * cab / va;
        if (n == 0) L.delta_star = cab / va;
      }
    }
  }
  return 0;
}
