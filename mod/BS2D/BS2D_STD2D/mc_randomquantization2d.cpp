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
#include "common/math/utilities/sample_error.h"
#include "common/param_binder.h"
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
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kDeltaIncrementRel =
    quorvel_param<double>(kParams, DELTA_INCREMENT_REL, "Delta Increment Rel");
constexpr auto kNumberOfExerciseDates = quorvel_param<int>(
    kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates (0->Geske Johnson Formulae)");
constexpr auto kTesselationSize = quorvel_param<int>(kParams, TESSELATION_SIZE, "Tesselation Size");

// "Price", "Delta1", "Delta2", and the standard error of the price.
enum Result_ { RAQ_ERROR_PRICE = BS2D_RES_N, NRES };
constexpr QuorvelVarList kResults =
    quorvel_join(bs2d_price_deltas, quorvel_list({quorvel_result("Error Price")}));
constexpr auto kResultRaqErrorPrice =
    quorvel_param<double>(kResults, RAQ_ERROR_PRICE, "Error Price");
static_assert(kResults.n == NRES);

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

// One Bermudan price with n dates 0, dt, ..., T (dt = T/(n - 1)) from x0
// with a grid of w points per date; exercise at date 0 only when
// no_start_exercise is 0. Returns 0 or MEMORY_ALLOCATION_FAILURE.
int RaQ(double *result, double *error, long N, const Bs2dInputs &in, int w, int gen, int n,
        const double *x0, int no_start_exercise) {
  *result = 0.0;
  *error = 0.0;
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
  auto Q = [&](size_t p, int k) { return &ws.q[2 * (k * W + p)]; };
  auto hq = [&](int k, size_t p) -> double & { return ws.hq[k * W + p]; };
  auto trans = [&](int k, size_t i, size_t j) -> double & { return ws.trans[(k * W + i) * W + j]; };
  auto weights = [&](int k, size_t i) -> double & { return ws.weights[k * W + i]; };
  auto price = [&](int k, size_t i) -> double & { return ws.price[k * W + i]; };
  double *path = ws.path.data();
  int *cell = ws.cell.data();

  // The grid: every point of grid path p is the grid point p of its date.
  for (size_t p = 0; p < W; p++) {
    ForwardPath(path, n, x0, s, gen);
    for (int k = 0; k < n; k++) {
      Q(p, k)[0] = path[2 * k];
      Q(p, k)[1] = path[2 * k + 1];
      hq(k, p) = in.f(path[2 * k], path[2 * k + 1]);
    }
  }
  // Nearest grid point of date k (first index on ties).
  auto nearest = [&](const double *y, int k) {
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
  };
  const long projected = N - w;
  for (long j = 0; j < projected; j++) {
    ForwardPath(path, n, x0, s, gen);
    size_t prev = 0;
    for (int k = 1; k < n; k++) {
      const size_t c = nearest(path + 2 * k, k);
      weights(k, c) += 1;
      trans(k, prev, c) += 1;
      prev = c;
    }
  }
  weights(0, 0) = static_cast<double>(projected);
  for (int k = 0; k <= n - 2; k++)
    for (size_t i = 0; i < W; i++) {
      const double wt = weights(k, i);
      if (wt > 0)
        for (size_t j = 0; j < W; j++) trans(k + 1, i, j) /= wt;
    }
  // Backward dynamic programme on the grid. The continuation of a grid
  // point is at least the European lower bound at its prices; a point is
  // exercised only where its payoff is positive and not below it.
  const Bs2dEuropeanBounds eu(in);
  auto continuation = [&](int k, size_t i) {
    double c = 0.0;
    for (size_t j = 0; j < W; j++) {
      const double t = trans(k + 1, i, j);
      if (t != 0.0) c += (hq(k + 1, j) + price(k + 1, j)) * t;
    }
    return d * c;
  };
  auto cont = [&](int k, size_t i) -> double & { return ws.cont[k * W + i]; };
  for (int k = n - 2; k >= 1; k--)
    for (size_t i = 0; i < W; i++) {
      const double *g = Q(i, k);
      const double c = std::fmax(continuation(k, i), eu.floor(g[0], g[1], in.T - k * s.dt));
      cont(k, i) = c;
      price(k, i) = hq(k, i) > 0.0 ? std::fmax(c - hq(k, i), 0.0) : c;
    }
  const double h0 = in.f(x0[0], x0[1]);
  const double V0 = std::fmax(continuation(0, 0), eu.floor(x0[0], x0[1], in.T));
  if (no_start_exercise == 0 && h0 > 0.0 && V0 <= h0) {
    *result = h0;
    return 0;
  }
  // The exercise rule followed by every path: stop at the first date whose
  // payoff at the path's own prices is positive, at least the continuation
  // of the path's grid point and at least the European lower bound; at the
  // last date otherwise. Each path pays its own discounted payoff there, so
  // the price is the value of an exercise policy, a lower bound of the
  // Bermudan price but for the sampling error, and carries no error of the
  // grid in what it pays (the grid value of the stopping point left calls
  // without dividends 1.6 % below their European price). The discounted
  // European control (Bs2dEuropeanBounds::control) at each path's stopping
  // date has the mean of today's control and corrects the mean payment.
  double sy = 0.0, syy = 0.0, sz = 0.0, szz = 0.0, syz = 0.0;
  auto add_stopped_path = [&]() {
    int k = 1;
    for (; k < n - 1; k++) {
      const double *y = path + 2 * k;
      const double h = in.f(y[0], y[1]);
      if (h > 0.0 && h >= cont(k, cell[k]) && h >= eu.floor(y[0], y[1], in.T - k * s.dt)) break;
    }
    const double disc_k = std::exp(-m.r * k * s.dt);
    const double *y = path + 2 * k;
    const double yv = disc_k * in.f(y[0], y[1]);
    const double zv = disc_k * eu.control(y[0], y[1], in.T - k * s.dt);
    sy += yv;
    syy += yv * yv;
    sz += zv;
    szz += zv * zv;
    syz += yv * zv;
  };
  for (size_t p = 0; p < W; p++) {
    for (int k = 1; k < n; k++) {
      cell[k] = static_cast<int>(p);
      path[2 * k] = Q(p, k)[0];
      path[2 * k + 1] = Q(p, k)[1];
    }
    add_stopped_path();
  }
  for (long j = 0; j < projected; j++) {
    ForwardPath(path, n, x0, s, gen);
    for (int k = 1; k < n; k++) cell[k] = static_cast<int>(nearest(path + 2 * k, k));
    add_stopped_path();
  }
  *result = eu.active() ? bs2d_controlled_mean(sy, sz, szz, syz, N, eu.control(x0[0], x0[1], in.T))
                        : sy / static_cast<double>(N);
  // The standard error of the paths' payments under the grid's rule, less
  // what the control explains where it corrects the mean.
  const double paths = static_cast<double>(N), mz = sz / paths, vz = szz / paths - mz * mz;
  const bool corrected =
      eu.active() && std::isfinite(mz) && std::isfinite(syz) && vz > 1e-14 * (szz / paths + 1e-300);
  *error = control_variate_error(sy, sz, syy, syz, szz, paths, corrected);
  return 0;
}

}  // namespace

int CALC_BS2D_STD2D_MC_RandomQuantization2D(void *Opt, void *Mod, PricingMethod *met) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  const long N = kNIterations(met->Par);
  const int gen = kRandomGenerator(met->Par);
  const double delta = kDeltaIncrementRel(met->Par);
  const int n = kNumberOfExerciseDates(met->Par);
  const int w = kTesselationSize(met->Par);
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
  if (kova_rand_or_quasi(gen) != 0) {
    Fprintf(0, "MC_RandomQuantization2d: \"RandomGenerator\" is %d, a quasi-random generator; the "
               "paths take a pseudo-random one\n", gen);
    return COMPUTATION_FAILED;
  }
  const Bs2dModelInputs &m = in.m;
  // The standard error of the first run, the price at the spots.
  double error = -1;
  auto run = [&](double *out, double s1, double s2) {
    const double x0[2] = {s1, s2};
    double e = 0.0;
    const int st =
        bermudan_or_geske_johnson(out, &e, n, false, [&](double *p, double *pe, int dates, int z) {
          return RaQ(p, pe, N, in, w, gen, dates, x0, z);
        });
    if (error < 0) error = e;
    return st;
  };
  if (const int st = bs2d_bumped_deltas(met, m, delta, run)) return st;
  kResultRaqErrorPrice(met->Res) = error;
  return 0;
}

PricingMethod BS2D_STD2D_MC_RandomQuantization2D =
    quorvel_method("MC_RandomQuantization2d", kParams, CALC_BS2D_STD2D_MC_RandomQuantization2D,
                   kResults, bs2d_american_only, CHK_mc, quorvel_method_init<kParams>);
