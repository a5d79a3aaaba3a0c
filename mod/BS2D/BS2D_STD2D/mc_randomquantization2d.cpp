// Random quantization for American options on two assets: the first w
// simulated paths give, at every date, the w points of the quantization
// grid; further paths, projected on the nearest grid point of every date,
// estimate the transition probabilities between grid points; a backward
// dynamic programme on the grid gives the exercise rule, and the price is
// the mean over all paths of the discounted payoff at each path's stopping
// date, with a European control variate. The continuation is never taken
// below a closed-form European lower bound, so that calls without
// dividends are not exercised early by the grid's error.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mc_regression/bermudan.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "kova/kova_rand.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_amer_mc.h"

namespace {

enum Param {
  N_ITERATIONS = 0,
  RANDOM_GENERATOR,
  DELTA_INCREMENT_REL,
  NUMBER_OF_EXERCISE_DATES,
  TESSELATION_SIZE,
  NPAR
};
// Default sizes: 250 grid points per date, whose transitions are counted
// from under 10,000 paths, and 10 dates, in under a second. The calls
// without dividends and the exchange option are then within 0.3 % of their
// European prices; the puts are the value of the grid's exercise policy on
// 10 dates, 2 % to 4 % below their American prices (more paths, points and
// dates gain little: 100,000 paths on 500 points and 20 dates lift the
// basket put from 3.83 to 3.88 in 8 s).
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 10000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Delta Increment Rel", QUORVEL_NONNEGTYPE, 0.1),
                  quorvel_int_var("Number of Exercise Dates (0->Geske Johnson Formulae)",
                                  QUORVEL_INTEGERTYPE, 10),
                  quorvel_int_var("Tesselation Size", QUORVEL_INTEGERTYPE, 250)});
static_assert(kParams.n == NPAR);

// Working arrays of one run, released on every exit; per-date arrays are
// stored date by date.
struct Workspace {
  std::vector<double> q;        // (k, p): grid point p of date k, two coordinates
  std::vector<double> hq;       // (k, p): payoff at grid point p of date k
  std::vector<double> trans;    // (k, i, j): count, then probability, of i at k - 1 to j at k
  std::vector<double> weights;  // (k, i): paths projected on grid point i of date k
  std::vector<double> price;    // (k, i): excess of the grid point's value over its payoff
  std::vector<double> cont;     // (k, i): continuation value of grid point i of date k
  std::vector<double> path;     // one path, two coordinates per date
  std::vector<int> cell;        // its grid points
};

// The model step of the two-asset simulations: lower-triangular volatility
// matrix L, drift constants a_i = (L_i1^2 + L_i2^2)/2 - r + q_i.
struct Step {
  double l11, l21, l22, a1, a2, dt, sqdt;
};

// n points from x0 by the model step, two normals per step (asset 1 first).
void ForwardPath(double *path, int n, const double *x0, const Step &s, int gen) {
  path[0] = x0[0];
  path[1] = x0[1];
  for (int k = 1; k < n; k++) {
    const double z1 = kova_rand_normal(gen) * s.sqdt, z2 = kova_rand_normal(gen) * s.sqdt;
    path[2 * k] = path[2 * k - 2] * std::exp(s.l11 * z1 - s.a1 * s.dt);
    path[2 * k + 1] = path[2 * k - 1] * std::exp(s.l21 * z1 + s.l22 * z2 - s.a2 * s.dt);
  }
}

// Black-Scholes call or put with tau years left; the discounted intrinsic
// value of the forward without volatility or time.
double call_put(bool call, double x, double K, double tau, double r, double q, double sigma) {
  if (!(tau > 0.0 && sigma > 0.0)) {
    const double fwd = x * std::exp(-q * tau), dK = K * std::exp(-r * tau);
    return std::fmax(call ? fwd - dK : dK - fwd, 0.0);
  }
  return kova_bs_call_put(call ? 1 : 0, x, K, tau, r, q, sigma);
}

// The European call or put of strike K on the geometric mean sqrt(x1 x2), a
// log-normal asset of variance (s1^2 + 2 rho s1 s2 + s2^2)/4 and dividend
// rate the mean of q_i + s_i^2/2 less half that variance.
double geometric_call_put(const Bs2dModelInputs &m, bool call, double x1, double x2, double K,
                          double tau) {
  const double var = std::fmax(
      0.25 * (m.sigma1 * m.sigma1 + 2 * m.rho * m.sigma1 * m.sigma2 + m.sigma2 * m.sigma2), 0.0);
  const double q =
      0.5 * (m.q1 + m.q2 + 0.5 * (m.sigma1 * m.sigma1 + m.sigma2 * m.sigma2)) - 0.5 * var;
  return call_put(call, std::sqrt(x1 * x2), K, tau, m.r, q, std::sqrt(var));
}

// Closed-form European prices of the payoffs of the family at (x1, x2)
// with tau > 0 years left: a lower bound of the value of holding the
// American option, and a control variate whose discounted value along the
// paths is a martingale.
struct Bs2dEuropeanBounds {
  enum Kind { OTHER, CALL_BASKET, PUT_BASKET, CALL_MAX, PUT_MIN, BEST_OF, EXCHANGE };
  Kind kind = OTHER;
  Bs2dModelInputs m{};
  double K1 = 0.0, K2 = 0.0;

  explicit Bs2dEuropeanBounds(const Bs2dInputs &in) : m(in.m) {
    const auto f = in.payoff->Compute;
    K1 = in.K();
    if (f == CallBasket_2d)
      kind = CALL_BASKET;
    else if (f == PutBasket_2d)
      kind = PUT_BASKET;
    else if (f == CallMax)
      kind = CALL_MAX;
    else if (f == PutMin)
      kind = PUT_MIN;
    else if (f == Exchange)
      kind = EXCHANGE;
    else if (f == BestOf) {
      kind = BEST_OF;
      K2 = in.payoff->Par[STD2D_PAYOFF_STRIKE2].Vvalue.V_DOUBLE;
    }
  }
  double exchange(double x1, double x2, double tau) const {
    double p = 0.0, d1 = 0.0, d2 = 0.0;
    ExchangeAn(&p, &d1, &d2, x1, x2, K1, tau, m.q1, m.q2, m.sigma1, m.sigma2, m.rho);
    return p;
  }
  // A lower bound of the continuation: the European price of the payoff
  // or a closed form below it (the option on the basket's forward, the
  // geometric call below the basket call, each asset's own option for the
  // maximum, the minimum and the best-of); 0 where none is known.
  double floor(double x1, double x2, double tau) const {
    const double r = m.r;
    switch (kind) {
      case CALL_BASKET:
      case PUT_BASKET: {
        const double fwd = 0.5 * (x1 * std::exp(-m.q1 * tau) + x2 * std::exp(-m.q2 * tau));
        const double dK = K1 * std::exp(-r * tau);
        if (kind == PUT_BASKET) return std::fmax(dK - fwd, 0.0);
        return std::fmax(std::fmax(fwd - dK, 0.0), geometric_call_put(m, true, x1, x2, K1, tau));
      }
      case CALL_MAX:
      case PUT_MIN: {
        const bool call = kind == CALL_MAX;
        return std::fmax(call_put(call, x1, K1, tau, r, m.q1, m.sigma1),
                         call_put(call, x2, K1, tau, r, m.q2, m.sigma2));
      }
      case BEST_OF:
        return std::fmax(call_put(true, x1, K1, tau, r, m.q1, m.sigma1),
                         call_put(true, x2, K2, tau, r, m.q2, m.sigma2));
      case EXCHANGE:
        return exchange(x1, x2, tau);
      default:
        return 0.0;
    }
  }
  // The control: the geometric call or put of the baskets, the sum of the
  // assets' own options for the maximum, the minimum and the best-of, the
  // exchange option itself.
  bool active() const { return kind != OTHER; }
  double control(double x1, double x2, double tau) const {
    const double r = m.r;
    switch (kind) {
      case CALL_BASKET:
      case PUT_BASKET:
        return geometric_call_put(m, kind == CALL_BASKET, x1, x2, K1, tau);
      case CALL_MAX:
      case PUT_MIN: {
        const bool call = kind == CALL_MAX;
        return call_put(call, x1, K1, tau, r, m.q1, m.sigma1) +
               call_put(call, x2, K1, tau, r, m.q2, m.sigma2);
      }
      case BEST_OF:
        return call_put(true, x1, K1, tau, r, m.q1, m.sigma1) +
               call_put(true, x2, K2, tau, r, m.q2, m.sigma2);
      case EXCHANGE:
        return exchange(x1, x2, tau);
      default:
        return 0.0;
    }
  }
};

// The random quantization grid of w points at each of n dates: the points
// Q (two prices each), their payoffs hq, the estimated transitions between
// the points of successive dates, the points' weights, the premiums over
// exercise (price) and the continuations.
struct RaqGrid {
  Workspace &ws;
  size_t W;
  int n;
  double *Q(size_t p, int k) { return &ws.q[2 * (k * W + p)]; }
  double &hq(int k, size_t p) { return ws.hq[k * W + p]; }
  double &trans(int k, size_t i, size_t j) { return ws.trans[(k * W + i) * W + j]; }
  double &weights(int k, size_t i) { return ws.weights[k * W + i]; }
  double &price(int k, size_t i) { return ws.price[k * W + i]; }
  double &cont(int k, size_t i) { return ws.cont[k * W + i]; }

  // Nearest grid point of date k (first index on ties).
  size_t nearest(const double *y, int k) {
    size_t best = 0;
    double best_d = INFINITY;
    const double *g = Q(0, k);
    for (size_t p = 0; p < W; p++, g += 2) {
      const double e1 = y[0] - g[0], e2 = y[1] - g[1];
      const double dist = e1 * e1 + e2 * e2;
      if (dist < best_d) {
        best_d = dist;
        best = p;
      }
    }
    return best;
  }
  // The discounted (factor d) expectation from point i of date k over the
  // next date's payoffs and premiums.
  double continuation(int k, size_t i, double d) {
    double c = 0.0;
    for (size_t j = 0; j < W; j++) {
      const double t = trans(k + 1, i, j);
      if (t != 0.0) c += (hq(k + 1, j) + price(k + 1, j)) * t;
    }
    return d * c;
  }
};

// The grid: every point of grid path p is the grid point p of its date;
// then the transitions counted over the projected paths and normalised by
// the points' weights.
void build_grid(RaqGrid &g, const Bs2dInputs &in, const Step &s, const double *x0, int gen,
                long projected, double *path) {
  const int n = g.n;
  const size_t W = g.W;
  for (size_t p = 0; p < W; p++) {
    ForwardPath(path, n, x0, s, gen);
    for (int k = 0; k < n; k++) {
      g.Q(p, k)[0] = path[2 * k];
      g.Q(p, k)[1] = path[2 * k + 1];
      g.hq(k, p) = in.f(path[2 * k], path[2 * k + 1]);
    }
  }
  for (long j = 0; j < projected; j++) {
    ForwardPath(path, n, x0, s, gen);
    size_t prev = 0;
    for (int k = 1; k < n; k++) {
      const size_t c = g.nearest(path + 2 * k, k);
      g.weights(k, c) += 1;
      g.trans(k, prev, c) += 1;
      prev = c;
    }
  }
  g.weights(0, 0) = static_cast<double>(projected);
  for (int k = 0; k <= n - 2; k++)
    for (size_t i = 0; i < W; i++) {
      const double wt = g.weights(k, i);
      if (wt > 0)
        for (size_t j = 0; j < W; j++) g.trans(k + 1, i, j) /= wt;
    }
}

// The exercise rule's sums over the paths: the discounted payment y at the
// stopping date and the discounted European control z there.
struct StoppedSums {
  double sy = 0.0, sz = 0.0, szz = 0.0, syz = 0.0;
};

// One path (its prices in path, its grid points in cell) stopped at the
// first date whose payoff at the path's own prices is positive, at least
// the continuation of the path's grid point and at least the European lower
// bound; at the last date otherwise. Adds its payment and control.
void add_stopped_path(RaqGrid &g, const Bs2dInputs &in, const Bs2dEuropeanBounds &eu, const Step &s,
                      const double *path, const int *cell, StoppedSums &st) {
  const int n = g.n;
  int k = 1;
  for (; k < n - 1; k++) {
    const double *y = path + 2 * k;
    const double h = in.f(y[0], y[1]);
    if (h > 0.0 && h >= g.cont(k, cell[k]) && h >= eu.floor(y[0], y[1], in.T - k * s.dt)) break;
  }
  const double disc_k = std::exp(-in.m.r * k * s.dt);
  const double *y = path + 2 * k;
  const double yv = disc_k * in.f(y[0], y[1]);
  const double zv = disc_k * eu.control(y[0], y[1], in.T - k * s.dt);
  st.sy += yv;
  st.sz += zv;
  st.szz += zv * zv;
  st.syz += yv * zv;
}

// One Bermudan price with n dates 0, dt, ..., T (dt = T/(n - 1)) from x0
// with a grid of w points per date; exercise at date 0 only when
// no_start_exercise is 0. Returns 0 or MEMORY_ALLOCATION_FAILURE.
int RaQ(double *result, long N, const Bs2dInputs &in, int w, int gen, int n, const double *x0,
        int no_start_exercise) {
  *result = 0.0;
  const Bs2dModelInputs &m = in.m;
  const size_t W = static_cast<size_t>(w), Nd = static_cast<size_t>(n);
  Workspace ws;
  const int alloc = quorvel_guard([&] {
    quorvel_reserve(quorvel_size_product({n, w, w + 7LL, 8}));
    ws.q.resize(2 * W * Nd);
    ws.hq.resize(W * Nd);
    ws.trans.resize(W * W * Nd);
    ws.weights.resize(W * Nd);
    ws.price.resize(W * Nd);
    ws.cont.resize(W * Nd);
    ws.path.resize(2 * Nd);
    ws.cell.resize(Nd);
    return 0;
  });
  if (alloc != 0) return alloc;
  Step s;
  s.l11 = m.sigma1;
  s.l21 = m.rho * m.sigma2;
  s.l22 = m.sigma2 * std::sqrt(std::fmax(1 - m.rho * m.rho, 0.0));
  s.a1 = 0.5 * s.l11 * s.l11 - m.r + m.q1;
  s.a2 = 0.5 * (s.l21 * s.l21 + s.l22 * s.l22) - m.r + m.q2;
  s.dt = in.T / (n - 1);
  s.sqdt = std::sqrt(s.dt);
  const double d = std::exp(-m.r * s.dt);
  double *path = ws.path.data();
  int *cell = ws.cell.data();
  RaqGrid g{ws, W, n};
  const long projected = N - w;
  build_grid(g, in, s, x0, gen, projected, path);

  // Backward dynamic programme on the grid. The continuation of a grid
  // point is at least the European lower bound at its prices; a point is
  // exercised only where its payoff is positive and not below it.
  const Bs2dEuropeanBounds eu(in);
  for (int k = n - 2; k >= 1; k--)
    for (size_t i = 0; i < W; i++) {
      const double *q = g.Q(i, k);
      const double c = std::fmax(g.continuation(k, i, d), eu.floor(q[0], q[1], in.T - k * s.dt));
      g.cont(k, i) = c;
      g.price(k, i) = g.hq(k, i) > 0.0 ? std::fmax(c - g.hq(k, i), 0.0) : c;
    }
  const double h0 = in.f(x0[0], x0[1]);
  const double V0 = std::fmax(g.continuation(0, 0, d), eu.floor(x0[0], x0[1], in.T));
  if (no_start_exercise == 0 && h0 > 0.0 && V0 <= h0) {
    *result = h0;
    return 0;
  }
  // The exercise rule followed by every path (add_stopped_path): each path
  // pays its own discounted payoff there, so the price is the value of an
  // exercise policy, a lower bound of the Bermudan price but for the
  // sampling error, and carries no error of the grid in what it pays (the
  // grid value of the stopping point left calls without dividends 1.6 %
  // below their European price). The discounted European control
  // (Bs2dEuropeanBounds::control) at each path's stopping date has the mean
  // of today's control and corrects the mean payment.
  StoppedSums st;
  for (size_t p = 0; p < W; p++) {
    for (int k = 1; k < n; k++) {
      cell[k] = static_cast<int>(p);
      path[2 * k] = g.Q(p, k)[0];
      path[2 * k + 1] = g.Q(p, k)[1];
    }
    add_stopped_path(g, in, eu, s, path, cell, st);
  }
  for (long j = 0; j < projected; j++) {
    ForwardPath(path, n, x0, s, gen);
    for (int k = 1; k < n; k++) cell[k] = static_cast<int>(g.nearest(path + 2 * k, k));
    add_stopped_path(g, in, eu, s, path, cell, st);
  }
  *result = eu.active() ? bs2d_controlled_mean(st.sy, st.sz, st.szz, st.syz, N,
                                               eu.control(x0[0], x0[1], in.T))
                        : st.sy / static_cast<double>(N);
  return 0;
}

}  // namespace

int CALC_BS2D_STD2D_MC_RandomQuantization2D(void *Opt, void *Mod, PricingMethod *met) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  const long N = met->Par[N_ITERATIONS].Vvalue.V_LONG;
  const int gen = met->Par[RANDOM_GENERATOR].Vvalue.V_INT;
  const double delta = met->Par[DELTA_INCREMENT_REL].Vvalue.V_DOUBLE;
  const int n = met->Par[NUMBER_OF_EXERCISE_DATES].Vvalue.V_INT;
  const int w = met->Par[TESSELATION_SIZE].Vvalue.V_INT;
  // One date gives no time step, an empty grid no projection, a grid of
  // more paths than there are in all no mean over N paths, and a zero
  // increment an infinite delta.
  if (n < 0 || n == 1 || w < 1 || N < w || !(delta > 0)) {
    Fprintf(2,
            "Needs 0 or at least 2 exercise dates, a tesselation size between 1 and the number of "
            "paths and a positive delta increment\n");
    return COMPUTATION_FAILED;
  }
  const int init = kova_rand_init(gen, 1, N);
  if (init != 0) return init;
  if (kova_rand_or_quasi(gen) != 0) return COMPUTATION_FAILED;
  const Bs2dModelInputs &m = in.m;
  auto run = [&](double *out, double s1, double s2) {
    const double x0[2] = {s1, s2};
    return bermudan_or_geske_johnson(out, n, false, [&](double *p, int dates, int z) {
      return RaQ(p, N, in, w, gen, dates, x0, z);
    });
  };
  return bs2d_bumped_deltas(met, m, delta, run);
}

PricingMethod BS2D_STD2D_MC_RandomQuantization2D =
    quorvel_method("MC_RandomQuantization2d", kParams, CALC_BS2D_STD2D_MC_RandomQuantization2D,
                   bs2d_price_deltas, bs2d_american_only, CHK_mc, quorvel_method_init<kParams>);
