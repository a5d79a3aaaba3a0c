// Single-barrier lattices: Ritchken trinomial trees, the Derman-Kani
// binomial tree and the Rogers-Stapleton random-time walk.
#include "mod/BS1D/BS1D_LIM/bs1d_lim_tree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_STD/bs1d_tree.h"
#include "mod/BS1D/bs1d_barrier_fd.h"

double bs1d_lim_vanilla(const Bs1dLimInputs &in, double spot, double time) {
  if (time <= 0) return in.payoff->Compute(in.payoff->Par, spot);
  double price = 0, delta = 0;
  if (in.payoff->Compute == Call)
    kova_cf_call_bs(spot, in.K, time, in.r, in.q, in.sigma, &price, &delta);
  else if (in.payoff->Compute == Put)
    kova_cf_put_bs(spot, in.K, time, in.r, in.q, in.sigma, &price, &delta);
  return price;
}

Bs1dLimTrinomial bs1d_lim_ritchken_probabilities(double lambda, double nu, double sigma,
                                                 double dt) {
  Bs1dLimTrinomial p;
  p.pu = nu * std::sqrt(dt) / (2 * lambda * sigma) + 1 / (2 * lambda * lambda);
  p.pm = 1 - 1 / (lambda * lambda);
  p.pd = 1 - p.pu - p.pm;
  return p;
}

namespace {

// The lattices work in log-spot steps of sigma sqrt(dt) up to the limit:
// 0, or COMPUTATION_FAILED after the line naming the values that are not
// positive.
int lattice_inputs_check(const Bs1dLimInputs &in) {
  if (in.sigma > 0 && in.tau > 0 && in.S > 0 && in.L > 0) return 0;
  Fprintf(0,
          "The barrier lattice needs a positive spot (%g), volatility (%g), time to maturity "
          "(%g) and limit (%g)\n",
          in.S, in.sigma, in.tau, in.L);
  return COMPUTATION_FAILED;
}

bool is_probability(double p) { return p >= 0 && p <= 1; }

// Ritchken lattice written for a limit below the spot: level k has the
// spot S e^(dir k lambda sigma sqrt(dt)), dir -1 mirroring an up limit.
int ritchken(const Bs1dLimInputs &in, int N, double lambda_far, bool up, bool knock_in,
             double *price, double *delta) {
  if (N < 2) return STEP_NUMBER_TOO_SMALL;
  if (const int e = lattice_inputs_check(in)) return e;
  const double dt = in.tau / N, sq = in.sigma * std::sqrt(dt);
  const double x = (up ? std::log(in.L / in.S) : std::log(in.S / in.L)) / sq;
  // Less than one unstretched step from the limit: no row of nodes fits.
  if (!(x >= 1)) return STEP_NUMBER_TOO_SMALL;
  int n;
  double lambda;
  if (x > N) {
    n = N;
    lambda = lambda_far;
  } else {
    n = static_cast<int>(std::floor(x));
    lambda = x / n;
  }
  const double nu = in.r - in.q - in.sigma * in.sigma / 2;
  Bs1dLimTrinomial p = bs1d_lim_ritchken_probabilities(lambda, nu, in.sigma, dt);
  if (up) std::swap(p.pu, p.pd);  // towards the limit is up
  if (!is_probability(p.pu) || !is_probability(p.pm) || !is_probability(p.pd))
    return NEGATIVE_PROBABILITY;
  const double disc = std::exp(-in.r * dt);
  const double pu = p.pu * disc, pm = p.pm * disc, pd = p.pd * disc;
  const double dir = up ? -1.0 : 1.0;
  const double u = std::exp(lambda * sq);
  const bool american = in.american != 0;
  const bool activated = knock_in && american;  // American vanilla lattice needed
  if (const int e = bs1d_tree_budget(2LL * N + 1, activated ? 3 : 2)) return e;
  return quorvel_guard([&]() -> int {
    // Index k + N for the levels k = -N..N.
    std::vector<double> pay(2 * N + 1), V(2 * N + 1), A;
    for (int k = -N; k <= N; k++)
      pay[k + N] = in.payoff->Compute(in.payoff->Par, in.S * std::exp(dir * k * lambda * sq));
    auto at = [N](std::vector<double> &v, int k) -> double & { return v[k + N]; };
    // An American knock-out is exercised just before the limit is reached:
    // its limit row holds the larger of the rebate and the payoff there.
    const double out_value = bs1d_knock_out_limit_value(in.payoff, american, in.L, in.R);
    for (int k = -n + 1; k <= N; k++) at(V, k) = knock_in ? in.R : at(pay, k);
    at(V, -n) = knock_in ? bs1d_lim_vanilla(in, in.L, 0) : out_value;
    if (activated) A = pay;
    // Rolls the levels lo..hi of a layer back in place.
    auto roll = [&](std::vector<double> &v, int lo, int hi, bool exercise) {
      double below = at(v, lo - 1);
      for (int k = lo; k <= hi; k++) {
        const double here = at(v, k);
        double value = pu * at(v, k + 1) + pm * here + pd * below;
        if (exercise) value = std::max(value, at(pay, k));
        below = here;
        at(v, k) = value;
      }
    };
    for (int i = N - 1; i >= 1; i--) {
      if (activated) roll(A, -i, i, true);
      const bool limit_in_layer = i >= n;
      roll(V, limit_in_layer ? -n + 1 : -i, i, american && !knock_in);
      if (limit_in_layer) {
        if (!knock_in)
          at(V, -n) = out_value;
        else
          at(V, -n) = american ? at(A, -n) : bs1d_lim_vanilla(in, in.L, (N - i) * dt);
      }
    }
    double value = pu * at(V, 1) + pm * at(V, 0) + pd * at(V, -1);
    if (american && !knock_in) value = std::max(value, at(pay, 0));
    *price = value;
    *delta = dir * (at(V, 1) - at(V, -1)) / (in.S * u - in.S / u);
    return 0;
  });
}

}  // namespace

int bs1d_lim_ritchken(const Bs1dLimInputs &in, int N, double lambda_far, bool up, bool knock_in,
                      double *price, double *delta) {
  return ritchken(in, N, lambda_far, up, knock_in, price, delta);
}

int bs1d_lim_derman_kani(const Bs1dLimInputs &in, int N, double *price, double *delta) {
  if (N < 2) return STEP_NUMBER_TOO_SMALL;
  if (!(in.sigma > 0 && in.tau > 0 && in.S > 0 && in.L > 0 && in.S >= in.L)) {
    Fprintf(0,
            "The Derman-Kani tree needs a positive volatility (%g), time to maturity (%g) and "
            "limit (%g), and the spot (%g) at or above the limit\n",
            in.sigma, in.tau, in.L, in.S);
    return COMPUTATION_FAILED;
  }
  const double dt = in.tau / N, sq = in.sigma * std::sqrt(dt);
  const double u = std::exp(sq), d = 1 / u, disc = std::exp(-in.r * dt);
  const double p = (std::exp((in.r - in.q) * dt) - d) / (u - d);
  if (!(p > 0 && p < 1)) return NEGATIVE_PROBABILITY;
  const double pu = p * disc, pd = (1 - p) * disc;
  const double steps = std::floor(std::log(in.S / in.L) / sq);
  const int m = steps >= N ? N : static_cast<int>(steps);
  const double A = in.S * std::pow(d, m), B = in.S * std::pow(d, m + 1);
  const double alpha = (in.L - B) / (A - B);
  const bool american = in.american != 0;
  // Value on the limit: the rebate, or for an American option the larger of
  // the rebate and the payoff there (exercised just before the limit).
  const double out_value = bs1d_knock_out_limit_value(in.payoff, american, in.L, in.R);
  if (const int e = bs1d_tree_budget(3LL * N + 3, 1)) return e;
  return quorvel_guard([&]() -> int {
    // P[k]: payoff at level N - k; node j of the layer at time step i has
    // level i - 2j; V[j] holds the layer's values.
    std::vector<double> P(N + m + 1), V(N + 2);
    for (int k = 0; k <= N + m; k++)
      P[k] = in.payoff->Compute(in.payoff->Par, in.S * std::pow(u, N) * std::pow(d, k));
    const int top = m + (N - m) / 2;
    for (int k = 0; k <= top; k++) V[k] = P[2 * k];
    V[top + 1] = out_value;
    double W = 0;  // value at the spot level two steps after the valuation date
    auto roll_node = [&](int j, int st) {
      V[j] = pu * V[j] + pd * V[j + 1];
      if (american) V[j] = std::max(P[st + 2 * j], V[j]);
    };
    const int limit_layers = m >= 1 ? N - m : N - m - 1;
    for (int st = 1; st <= N - 1; st++) {
      const int i = N - st;  // time step of the layer
      if (i == 1) W = V[1];  // layer 2 (or maturity when N = 2)
      if (st <= limit_layers) {
        // Live nodes are those at or above level -m, that is j <= (i + m)/2.
        const int live = (i + m) / 2;
        for (int j = 0; j <= live; j++) roll_node(j, st);
        if (i - 2 * live == -m)
          V[live] = (1 - alpha) * V[live] + alpha * out_value;  // the node A
        else
          V[live + 1] = out_value;  // the slot at level B
      } else {
        for (int j = 0; j <= i; j++) roll_node(j, st);
      }
    }
    const double root = pd * V[1] + pu * V[0];
    if (m >= 1) {
      *price = american ? std::max(P[N], root) : root;
      *delta = (V[0] - V[1]) / (in.S * u - in.S * d);
    } else {
      double value = (1 - alpha) * root + alpha * out_value;
      if (american) value = std::max(P[N], value);
      *price = value;
      *delta = (V[0] - (std::exp(in.r * dt) * value + disc * W) / 2) / (in.S * u - in.S);
    }
    return 0;
  });
}

Bs1dLimExitTime bs1d_lim_exit_time(double h, double nu, double sigma) {
  // With x = nu h / sigma^2 and t = tanh(x), the cumulants of the exit time
  // in units of h^2/sigma^2 are t/x, t/x^3 - (1 - t^2)/x^2 and 3t/x^5 -
  // 3(1 - t^2)/x^4 - 2t(1 - t^2)/x^3; near x = 0 their series avoid the
  // cancellation.
  const double s2 = sigma * sigma, unit = h * h / s2;
  const double x = nu * h / s2, ax = std::fabs(x), x2 = x * x;
  double k1, k2, k3;
  if (ax < 0.05) {
    k1 = 1 - x2 / 3 + 2 * x2 * x2 / 15 - 17 * x2 * x2 * x2 / 315;
    k2 = 2.0 / 3 - 8 * x2 / 15 + 34 * x2 * x2 / 105 - 496 * x2 * x2 * x2 / 2835 +
         2764 * x2 * x2 * x2 * x2 / 31185;
    k3 = 16.0 / 15 - 136 * x2 / 105 + 992 * x2 * x2 / 945 - 22112 * x2 * x2 * x2 / 31185 +
         174752 * x2 * x2 * x2 * x2 / 405405;
  } else {
    const double t = std::tanh(ax), s = 1 - t * t;
    k1 = t / ax;
    k2 = t / (ax * x2) - s / x2;
    k3 = 3 * t / (x2 * x2 * ax) - 3 * s / (x2 * x2) - 2 * t * s / (x2 * ax);
  }
  Bs1dLimExitTime e;
  e.p = 1 / (1 + std::exp(-2 * x));
  e.mean = unit * k1;
  e.sd = unit * std::sqrt(k2);
  e.skewness = k3 / (k2 * std::sqrt(k2));
  return e;
}

namespace {

// Walk lengths beyond this many moves are refused (the work grows as the
// cube of the length).
constexpr double RS_MAX_MOVES = 5000;

// What every walk length shares: the space step h, the limit's side, the
// number n of whole steps from the spot to the limit, the chance a of
// reaching the next level from the one next to the limit, and the chance p
// of an up move.
struct RsWalkShape {
  double h;
  bool up;
  int n;
  double a, p;
};

// Value and delta of the walk with j moves.
void rs_walk(const Bs1dLimInputs &in, const RsWalkShape &w, int j, std::vector<double> &V,
             double *price, double *delta) {
  const double h = w.h, a = w.a, p = w.p;
  const bool up = w.up;
  const int n = w.n;
  // Node i of move k (i = 0..k) is at the level (2i - k) steps up from the
  // spot; in mirrored terms (dir -1 for an up limit) the limit side is down.
  const double dir = up ? -1.0 : 1.0;
  const double disc = std::exp(-in.r * in.tau / j);
  const double pu = up ? 1 - p : p;  // probability of a move away from the limit
  // Live levels are >= -n (mirrored); the node at -n is x0.
  for (int i = 0; i <= j; i++) {
    const int lev = 2 * i - j;
    V[i] = lev >= -n ? in.payoff->Compute(in.payoff->Par, in.S * std::exp(dir * lev * h)) : 0.0;
  }
  double V11 = 0, V10 = 0;
  for (int k = j - 1; k >= 0; k--) {
    if (k == 0) {
      V10 = V[0];
      V11 = V[1];
    }
    for (int i = 0; i <= k; i++) {
      const int lev = 2 * i - k;
      if (lev < -n) continue;
      if (lev == -n)
        V[i] = disc * (a * V[i + 1] + (1 - a) * in.R);
      else
        V[i] = disc * (pu * V[i + 1] + (1 - pu) * V[i]);
    }
  }
  *price = V[0];
  // Mirrored values one move after the start: V11 away from the limit,
  // V10 towards it.
  const double away = V11, towards = V10;
  if (n >= 1) {
    const double vp = up ? towards : away, vm = up ? away : towards;
    *delta = (vp - vm) / (in.S * (std::exp(h) - std::exp(-h)));
  } else if (!up) {
    *delta = (away - *price) / (in.S * (std::exp(h) - 1));
  } else {
    *delta = (*price - away) / (in.S * (1 - std::exp(-h)));
  }
}

}  // namespace

int bs1d_lim_rogers_stapleton(const Bs1dLimInputs &in, double h, bool up, double *price,
                              double *delta) {
  if (const int e = lattice_inputs_check(in)) return e;
  if (!(h > 0) || !std::isfinite(h)) {
    Fprintf(0, "Space Step must be positive\n");
    return COMPUTATION_FAILED;
  }
  const double nu = in.r - in.q - in.sigma * in.sigma / 2;
  const Bs1dLimExitTime e = bs1d_lim_exit_time(h, nu, in.sigma);
  // The walk needs about tau/E moves; the weights must reach the stopping
  // level, which fails when a single move outlasts the maturity.
  const double moves = in.tau / e.mean;
  if (moves > RS_MAX_MOVES) {
    Fprintf(0, "Space Step too small: about %.0f moves to maturity (at most %.0f)\n", moves,
            RS_MAX_MOVES);
    return COMPUTATION_FAILED;
  }
  if (cdf_nor((in.tau - e.mean) / e.sd) < 0.99999) {
    Fprintf(0, "Space Step too large for the time to maturity\n");
    return COMPUTATION_FAILED;
  }
  const double dist = (up ? std::log(in.L / in.S) : std::log(in.S / in.L)) / h;
  if (!(dist >= 0)) {
    Fprintf(0, "Rogers-Stapleton walk: the spot %g is already beyond the limit %g\n", in.S, in.L);
    return COMPUTATION_FAILED;
  }
  const double nf = std::floor(dist);
  const int n = nf > 2 * RS_MAX_MOVES ? static_cast<int>(2 * RS_MAX_MOVES) : static_cast<int>(nf);
  // Chance, from the grid level x0 next to the limit, of reaching the next
  // level x1 before the limit: ratio of scale-function differences, with
  // s(x) = x^(-2M); in log distances from the limit (d0 to x0, d0 + h to x1).
  double a = 0;
  if (dist != nf) {
    const double M = nu / (in.sigma * in.sigma);
    const double d0 = (dist - nf) * h;
    const double c = up ? 2 * M : -2 * M;  // scale exponent along the distance
    a = std::fabs(c) < 1e-300 ? d0 / (d0 + h) : std::expm1(c * d0) / std::expm1(c * (d0 + h));
  }
  // Skewness correction of the weights (up-and-out walk).
  const double c3 = up ? e.skewness : 0.0;
  auto g = [](double x, double k) {
    return std::exp(-x * x / 2) * (1 - x * x) / std::sqrt(72 * M_PI * k);
  };
  auto A = [&](double j) { return (in.tau - j * e.mean) / (std::sqrt(j) * e.sd); };
  const long cap = static_cast<long>(4 * moves) + 1000;
  if (const int err = bs1d_tree_budget(cap + 2, 1)) return err;
  return quorvel_guard([&]() -> int {
    std::vector<double> V;
    double sum_p = 0, sum_d = 0, cumulated = 0;
    long j = 1;
    for (; j <= cap; j++) {
      double w = cdf_nor(A(j)) - cdf_nor(A(j + 1));
      if (c3 != 0) w += c3 * (g(A(j), j) - g(A(j + 1), j + 1));
      if (w >= 5e-6) {
        V.assign(j + 1, 0.0);
        double pj = 0, dj = 0;
        rs_walk(in, {h, up, n, a, e.p}, static_cast<int>(j), V, &pj, &dj);
        sum_p += w * pj;
        sum_d += w * dj;
      }
      cumulated += w;
      if (cumulated >= 0.99999) break;
    }
    if (j > cap) {
      Fprintf(0, "Rogers-Stapleton walk: weights did not reach 0.99999 within %ld lengths\n", cap);
      return COMPUTATION_FAILED;
    }
    *price = sum_p;
    *delta = sum_d;
    return 0;
  });
}
