// Random quantization method for American options: the first w simulated
// paths give, at every date, w quantizer points on the spot axis; further
// paths, projected on their nearest points, estimate the transition
// probabilities between the cells of consecutive dates. Dynamic programming
// on this tree gives a high estimate; the exercise rule it induces, applied
// to N paths with the cells' payoffs, gives a low estimate. The price is
// their mean; its standard error is that of the low estimate's mean over
// its paths (the two estimates move together from one draw to another).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include "common/error_msg.h"
#include "common/math/mc_regression/bermudan.h"
#include "common/math/utilities/sample_error.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"

namespace {

// Parameter positions.
enum Param {
  N_ITERATIONS = 0,
  RANDOM_GENERATOR,
  DELTA_INCREMENT_REL,
  NUMBER_OF_EXERCISE_DATES,
  TESSELATION_SIZE,
  NPAR
};
// 200 exercise dates by default: the call spread, exercised when the spot
// first reaches the cap, is exercised late when the paths cross the cap
// between dates, a loss that falls like 1/sqrt(dates): 6.9% low on 20
// dates, 4.3% on 50, 2.9% on 100, 1.8% on 200. The cost grows with paths
// times dates; 25000 paths keep a price with its delta within about 3
// seconds, with a standard error of 0.4% of the spread and 0.8% of the put.
// 300 cells per date keep the quantization's upward bias on the put within
// its noise on many dates (150 cells leave it 2% high on 100 dates).
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 25000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Delta Increment Rel", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_int_var("Number of Exercise Dates (0->Geske Johnson Formulae",
                                  QUORVEL_INTEGERTYPE, 200),
                  quorvel_int_var("Tesselation Size", QUORVEL_INTEGERTYPE, 300)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kDeltaIncrementRel =
    quorvel_param<double>(kParams, DELTA_INCREMENT_REL, "Delta Increment Rel");
constexpr auto kNumberOfExerciseDates = quorvel_param<int>(
    kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates (0->Geske Johnson Formulae");
constexpr auto kTesselationSize = quorvel_param<int>(kParams, TESSELATION_SIZE, "Tesselation Size");

// Working storage of one run, released on every exit. Per-date arrays are
// stored date by date (index j w + a).
struct Workspace {
  std::vector<double> q;      // quantizer point of cell a at date j
  std::vector<double> pay;    // payoff of that point
  std::vector<double> trans;  // (j, a, b): count, then probability, from cell a at j - 1 to b at j
  std::vector<double> weights;  // visits of cell a at date j
  std::vector<double> value;    // time value of cell a at date j
  std::vector<double> path;     // one path
  std::vector<int> path_int;    // its cells
  std::vector<double> sorted;   // the points of date j in ascending order
  std::vector<int> order;       // their cell indices
  std::vector<char> finite;     // whether every point of date j is finite

  // Returns 0 or MEMORY_ALLOCATION_FAILURE (sizes that do not fit included).
  int allocate(int w, int M) {
    const std::size_t ww = static_cast<std::size_t>(w), m = static_cast<std::size_t>(M);
    std::size_t n_cells, n_sq, n_trans;
    if (!quorvel_mul_size(ww, m, &n_cells) || !quorvel_mul_size(ww, ww, &n_sq) ||
        !quorvel_mul_size(n_sq, m, &n_trans))
      return MEMORY_ALLOCATION_FAILURE;
    const int alloc = quorvel_guard([&] {
      quorvel_reserve(quorvel_size_bytes(quorvel_size_sum(n_trans, quorvel_size_bytes(n_cells, 7)),
                                         sizeof(double)));
      q.assign(n_cells, 0.0);
      pay.assign(n_cells, 0.0);
      trans.assign(n_trans, 0.0);
      weights.assign(n_cells, 0.0);
      value.assign(n_cells, 0.0);
      path.assign(m, 0.0);
      path_int.assign(m, 0);
      sorted.assign(n_cells, 0.0);
      order.assign(n_cells, 0);
      finite.assign(m, 0);
      return 0;
    });
    if (alloc != 0) return alloc;
    return 0;
  }
};

// Index of the point of pts[0..w-1] nearest to s (smallest squared
// distance; on equal distances the lowest index).
int nearest(const double *pts, int w, double s) {
  int best = 0;
  double d_best = (s - pts[0]) * (s - pts[0]);
  for (int i = 1; i < w; i++) {
    const double d = (s - pts[i]) * (s - pts[i]);
    if (d < d_best) {
      d_best = d;
      best = i;
    }
  }
  return best;
}

// The same choice as nearest() among the points v[0..w-1] sorted in
// ascending order (equal points by index), idx holding their indices, for a
// finite s. On each side of where s would be inserted the distances grow
// away from s, so only the points next to it are visited, and every point
// tied at the smallest distance, so that the lowest index wins.
int nearest_sorted(const double *v, const int *idx, int w, double s) {
  const int at = static_cast<int>(std::lower_bound(v, v + w, s) - v);
  double d_best = std::numeric_limits<double>::infinity();
  int best = INT_MAX;
  auto visit = [&](int k) {
    const double d = (s - v[k]) * (s - v[k]);
    if (d > d_best) return false;
    if (d < d_best || idx[k] < best) {
      d_best = d;
      best = idx[k];
    }
    return true;
  };
  for (int k = at; k < w && visit(k); k++) {
  }
  for (int k = at - 1; k >= 0 && visit(k); k--) {
  }
  return best;
}

// One Bermudan price with M exercise dates 0, dt, ..., T (dt = T/(M-1)) at
// spot s0 on a tree of w quantizer points per date; exercise at date 0 only
// when no_start_exercise is 0. Needs 1 <= w < N and M >= 2. Returns 0 or
// MEMORY_ALLOCATION_FAILURE.
// The sample's sizes: paths, quantizer points per date, the generator.
struct RaqSample {
  long N;
  int w, gen;
};

int RaQ(double *price, double *error, const Bs1dInputs &in, const RaqSample &sample, int M,
        double s0, int no_start_exercise) {
  const long N = sample.N;
  const int w = sample.w, gen = sample.gen;
  *price = 0.0;
  *error = 0.0;
  Workspace ws;
  const int st = ws.allocate(w, M);
  if (st != 0) return st;

  const std::size_t ww = static_cast<std::size_t>(w);
  const double dt = in.T / (M - 1);
  const double sqdt = std::sqrt(dt);
  const double disc = std::exp(-in.r * dt);
  const double aux_bs = 0.5 * in.sigma * in.sigma - in.r + in.q;
  const double drift = aux_bs * dt;
  auto step = [&](double s) {
    const double aux_stock = in.sigma * sqdt * kova_rand_normal(gen);
    return s * std::exp(aux_stock - drift);
  };
  double *q = ws.q.data(), *pay = ws.pay.data(), *trans = ws.trans.data();
  double *weights = ws.weights.data(), *value = ws.value.data(), *path = ws.path.data();
  int *cells = ws.path_int.data();
  auto at = [&](int j, int a) { return static_cast<std::size_t>(j) * ww + a; };
  auto trans_row = [&](int j, int a) { return trans + at(j, a) * ww; };

  // Quantizer: the first w paths, one after the other.
  for (int i = 0; i < w; i++) {
    q[at(0, i)] = s0;
    for (int j = 1; j < M; j++) q[at(j, i)] = step(q[at(j - 1, i)]);
  }
  for (std::size_t k = 0; k < ws.q.size(); k++) pay[k] = in.f(q[k]);

  // Each date's points sorted once for the nearest-point searches of all
  // paths; a date with a point that is not finite (overflowed spots) cannot
  // be ordered and is searched point by point.
  double *sorted = ws.sorted.data();
  int *order = ws.order.data();
  for (int j = 1; j < M; j++) {
    const double *pts = q + at(j, 0);
    ws.finite[j] = std::all_of(pts, pts + w, [](double x) { return std::isfinite(x); });
    if (!ws.finite[j]) continue;
    int *o = order + at(j, 0);
    for (int a = 0; a < w; a++) o[a] = a;
    std::sort(o, o + w,
              [pts](int a, int b) { return pts[a] < pts[b] || (pts[a] == pts[b] && a < b); });
    for (int a = 0; a < w; a++) sorted[at(j, a)] = pts[o[a]];
  }
  auto cell_of = [&](int j, double s) {
    if (ws.finite[j] && std::isfinite(s))
      return nearest_sorted(sorted + at(j, 0), order + at(j, 0), w, s);
    return nearest(q + at(j, 0), w, s);
  };

  // A new path and its cells (cell 0 at the start).
  auto simulate = [&]() {
    path[0] = s0;
    cells[0] = 0;
    for (int j = 1; j < M; j++) {
      path[j] = step(path[j - 1]);
      cells[j] = cell_of(j, path[j]);
    }
  };

  // Transitions estimated on N - w further paths.
  const long n_new = N - w;
  for (long n = 0; n < n_new; n++) {
    simulate();
    for (int j = 1; j < M; j++) {
      weights[at(j, cells[j])] += 1.0;
      trans_row(j, cells[j - 1])[cells[j]] += 1.0;
    }
  }
  weights[at(0, 0)] = static_cast<double>(n_new);
  for (int j = 0; j < M - 1; j++)
    for (int a = 0; a < w; a++) {
      const double wa = weights[at(j, a)];
      if (wa <= 0.0) continue;
      double *row = trans_row(j + 1, a);
      for (int b = 0; b < w; b++) row[b] /= wa;
    }

  // Time values on the tree; none at the last date.
  auto continuation = [&](int j, int a) {
    const double *row = trans_row(j + 1, a);
    double sum = 0.0;
    for (int b = 0; b < w; b++) sum += (pay[at(j + 1, b)] + value[at(j + 1, b)]) * row[b];
    return disc * sum;
  };
  for (int j = M - 2; j >= 1; j--)
    for (int a = 0; a < w; a++) {
      const double tv = continuation(j, a) - pay[at(j, a)];
      value[at(j, a)] = tv > 0.0 ? tv : 0.0;
    }

  // High estimate at the start.
  const double p0 = in.f(s0);
  double U = continuation(0, 0);
  if (no_start_exercise == 0 && p0 > U) U = p0;
  for (int a = 0; a < w; a++) value[at(0, a)] = U - p0;

  // Low estimate: the tree's exercise rule (first date with no time value)
  // on the quantizer paths and on N - w new paths, paid the cell's payoff.
  std::vector<double> disc_j;
  const int alloc = quorvel_guard([&] {
    disc_j.resize(static_cast<std::size_t>(M));
    return 0;
  });
  if (alloc != 0) return alloc;
  for (int j = 0; j < M; j++) disc_j[j] = std::exp(-in.r * j * dt);
  // The time value is 0 at the last date, so the search always stops there.
  auto exercised = [&](int j, int a) { return (value[at(j, a)] + pay[at(j, a)]) * disc_j[j]; };
  double L = 0.0, L2 = 0.0;
  for (int i = 0; i < w; i++) {
    int j = 0;
    while (j < M - 1 && value[at(j, i)] > 0.0) j++;
    const double x = exercised(j, i);
    L += x;
    L2 += x * x;
  }
  for (long n = 0; n < n_new; n++) {
    simulate();
    int j = 0;
    while (j < M - 1 && value[at(j, cells[j])] > 0.0) j++;
    const double x = exercised(j, cells[j]);
    L += x;
    L2 += x * x;
  }
  *price = 0.5 * (U + L / N);
  *error = sample_mean_error(L, L2, static_cast<double>(N));
  return 0;
}

// Price at spot s0: Bermudan with M dates, or the Geske-Johnson combination
// of the runs with 2, 3 and 4 dates (in this order) when M is 0.
int raq_price(double *out, double *error, const Bs1dInputs &in, const RaqSample &sample, int M,
              double s0) {
  return bermudan_or_geske_johnson(out, error, M, false,
                                   [&](double *p, double *e, int m, int no_start_exercise) {
                                     return RaQ(p, e, in, sample, m, s0, no_start_exercise);
                                   });
}

}  // namespace

int CALC_BS1D_STD_MC_RandomQuantization(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const long N = kNIterations(met->Par);
  const int gen = kRandomGenerator(met->Par);
  const double h = kDeltaIncrementRel(met->Par);
  const int M = kNumberOfExerciseDates(met->Par);
  const int w = kTesselationSize(met->Par);
  // Sizes that would divide by zero, allocate a negative size or give an
  // infinite delta are refused; so is a tesselation of at least N points,
  // which leaves no path to estimate the transitions, and a quasi-random
  // generator (each path draws one normal per date).
  const char *name = "MC_RandomQuantization";
  if (N < 1) return quorvel_refuse_param(name, "N iterations", N, "it must be at least 1");
  if (w < 1 || w >= N)
    return quorvel_refuse_param(name, "Tesselation Size", w,
                                "it must be at least 1 and below \"N iterations\"");
  if (const int e = bs1d_amer_mc_refuse_dates(name, M, h)) return e;
  int st = kova_rand_init(gen, 1, N);
  if (st != 0) return st;
  if (kova_rand_or_quasi(gen) != 0) return quorvel_refuse_quasi_random(name);

  double price = 0.0, bumped = 0.0, error = 0.0, bumped_error = 0.0;
  st = raq_price(&price, &error, in, {N, w, gen}, M, in.S);
  if (st != 0) return st;
  // The bumped run uses the same random numbers (common random numbers).
  st = kova_rand_init(gen, 1, N);
  if (st != 0) return st;
  st = raq_price(&bumped, &bumped_error, in, {N, w, gen}, M, in.S * (1.0 + h));
  if (st != 0) return st;
  const double delta = (bumped - price) / (in.S * h);
  // Spots that overflow along the paths give no usable price.
  if (!std::isfinite(price) || !std::isfinite(delta)) {
    Fprintf(0, "%s: the paths overflow from this spot; no price\n", name);
    return COMPUTATION_FAILED;
  }
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  kBs1dAmerMcErrorPrice(met->Res) = error;
  return 0;
}

PricingMethod BS1D_STD_MC_RandomQuantization = quorvel_method(
    "MC_RandomQuantization", kParams, CALC_BS1D_STD_MC_RandomQuantization, bs1d_amer_mc_results,
    quorvel_chk_accepts<bs1d_std_american_only>, CHK_mc, quorvel_method_init<kParams>);
