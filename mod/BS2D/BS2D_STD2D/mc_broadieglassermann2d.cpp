// Stochastic mesh for American options on two assets: at every exercise
// date b mesh points are drawn from the average transition density of the
// previous date's points; mesh values are computed backwards with
// likelihood-ratio weights (the two-dimensional lognormal transition density
// over the average density). The high estimator is read at the start of the
// mesh; the low estimator follows independent paths stopped by the mesh's
// exercise rule. The price is the mean of the two; deltas are forward
// differences of runs from shifted starting points.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mc_regression/bermudan.h"
#include "common/math/utilities/checked_size.h"
#include "common/math/utilities/sample_error.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_rand.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_amer_mc.h"

namespace {

enum Param {
  N_ITERATIONS = 0,
  RANDOM_GENERATOR,
  DELTA_INCREMENT_REL,
  MESH_SIZE,
  NUMBER_OF_EXERCISE_DATES,
  NPAR
};
// Default sizes. The high estimator takes at every date the larger of the
// payoff and a weighted mean of a few hundred effective mesh values, and
// the upward errors add up from date to date: with 200 points and 20 dates
// it was twice the exchange option's value (52.0 against 26.96, the price
// +45 %). 2000 points and 5 dates bring the price within about 1 % and both
// estimators within 3 % of the Bermudan lattice on those dates, in one to
// two seconds with the deltas.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 10000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Delta Increment Rel", QUORVEL_NONNEGTYPE, 0.1),
                  quorvel_int_var("Mesh Size", QUORVEL_INTEGERTYPE, 2000),
                  quorvel_int_var("Number of Exercise Dates (0->Geske Johnson Formulae)",
                                  QUORVEL_INTEGERTYPE, 5)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kDeltaIncrementRel =
    quorvel_param<double>(kParams, DELTA_INCREMENT_REL, "Delta Increment Rel");
constexpr auto kMeshSize = quorvel_param<int>(kParams, MESH_SIZE, "Mesh Size");
constexpr auto kNumberOfExerciseDates = quorvel_param<int>(
    kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates (0->Geske Johnson Formulae)");

// A mesh point: its prices, its whitened log-prices w = L^-1 (ln y + a dt)
// and 1/(y1 y2). The transition density from x to y over dt is then
//   norm exp(-|w(y) - v(x)|^2 / (2 dt)) / (y1 y2),  v(x) = L^-1 ln x,
// norm = det(L^-1) / (2 pi dt).
struct Point {
  double y1, y2, w1, w2, inv_y;
};

struct Density {
  double i11, i21, i22;  // L^-1, lower triangular
  double a1dt, a2dt;     // a_i dt
  double norm, inv_2dt;
  Point point(double y1, double y2) const {
    const double z1 = std::log(y1) + a1dt, z2 = std::log(y2) + a2dt;
    return {y1, y2, i11 * z1, i21 * z1 + i22 * z2, 1.0 / (y1 * y2)};
  }
  // v(x) for a departure point x.
  void from(double x1, double x2, double *v1, double *v2) const {
    const double l1 = std::log(x1), l2 = std::log(x2);
    *v1 = i11 * l1;
    *v2 = i21 * l1 + i22 * l2;
  }
  double operator()(double v1, double v2, const Point &y) const {
    const double u1 = y.w1 - v1, u2 = y.w2 - v2;
    return norm * std::exp(-(u1 * u1 + u2 * u2) * inv_2dt) * y.inv_y;
  }
};

// The stochastic mesh of b points at each date k = 1 .. n - 1 of dt: per
// date and point the point, the excess of its continuation over its
// payoff, its payoff and its inverse mesh density; the densities between
// the points of two consecutive dates, from point m of the earlier date to
// point i of the later one at [m b + i] (each is needed both in the mesh
// density and in the weights).
struct Mesh {
  const Bs2dInputs &in;
  int b, n, gen;
  std::size_t nb;
  Bs2dVolMatrix L;
  double dt, sqdt, disc, a1, a2, inv_b;
  Density f;
  std::vector<Point> mesh;
  std::vector<double> excess, payoff, inv_density, value_next, v1, v2;
  std::vector<double> density;

  std::size_t at(int k, int j) const { return static_cast<std::size_t>(k) * nb + j; }
  // One step of the model from (y1, y2).
  void step(double &y1, double &y2) const {
    const double z1 = kova_rand_normal(gen) * sqdt;
    const double z2 = kova_rand_normal(gen) * sqdt;
    y1 *= std::exp(L.l11 * z1 - a1 * dt);
    y2 *= std::exp(L.l21 * z1 + L.l22 * z2 - a2 * dt);
  }
  // Mesh: date 1 from the start, later dates from a uniformly chosen
  // predecessor of the previous date (a draw from the average density);
  // then the points' payoffs.
  void build(double x1, double x2) {
    for (int j = 0; j < b; j++) {
      double y1 = x1, y2 = x2;
      step(y1, y2);
      mesh[at(1, j)] = f.point(y1, y2);
    }
    for (int k = 2; k < n; k++) {
      for (int j = 0; j < b; j++) {
        // The uniform may be 1: that would pick a point past the last one.
        int p = static_cast<int>(kova_rand_uni(gen) * b);
        if (p > b - 1) p = b - 1;
        double y1 = mesh[at(k - 1, p)].y1, y2 = mesh[at(k - 1, p)].y2;
        step(y1, y2);
        mesh[at(k, j)] = f.point(y1, y2);
      }
    }
    for (int k = 1; k < n; k++)
      for (int j = 0; j < b; j++) payoff[at(k, j)] = in.f(mesh[at(k, j)].y1, mesh[at(k, j)].y2);
  }
  // Backward pass; the excess is 0 at maturity.
  void backward() {
    for (int k = n - 2; k >= 1; k--) {
      for (int m = 0; m < b; m++) f.from(mesh[at(k, m)].y1, mesh[at(k, m)].y2, &v1[m], &v2[m]);
      for (int m = 0; m < b; m++) {
        double *row = &density[static_cast<std::size_t>(m) * nb];
        for (int i = 0; i < b; i++) row[i] = f(v1[m], v2[m], mesh[at(k + 1, i)]);
      }
      for (int i = 0; i < b; i++) {
        double g = 0.0;
        for (int m = 0; m < b; m++) g += density[static_cast<std::size_t>(m) * nb + i];
        g *= inv_b;
        // A point no mesh point can reach (its density underflows) carries
        // no weight.
        inv_density[at(k + 1, i)] = g > 0.0 && std::isfinite(1.0 / g) ? 1.0 / g : 0.0;
        value_next[i] = (payoff[at(k + 1, i)] + excess[at(k + 1, i)]) * inv_density[at(k + 1, i)];
      }
      for (int j = 0; j < b; j++) {
        const double *row = &density[static_cast<std::size_t>(j) * nb];
        double cont = 0.0;
        for (int m = 0; m < b; m++) cont += value_next[m] * row[m];
        cont *= disc * inv_b;
        const double ex = cont - payoff[at(k, j)];
        excess[at(k, j)] = ex > 0.0 ? ex : 0.0;
      }
    }
  }
  // Low estimator over N independent paths stopped at the first date whose
  // mesh continuation does not exceed the payoff (never at date 0 when
  // exercise there is forbidden), else at maturity; c0 is the continuation
  // at the start. The excess of dates 2 on holds the mesh values weighted
  // by the inverse density.
  double low_estimate(long N, double x1, double x2, double c0, int no_start_exercise) const {
    const double r = in.m.r;
    double sum = 0.0;
    for (long i = 0; i < N; i++) {
      double y1 = x1, y2 = x2;
      int k = 0;
      for (; k < n - 1; k++) {
        double cont;
        if (k == 0) {
          cont = c0;
        } else {
          double w1, w2;
          f.from(y1, y2, &w1, &w2);
          cont = 0.0;
          // Mesh points of value 0 add nothing: their density is not needed.
          for (int m = 0; m < b; m++) {
            const double v = excess[at(k + 1, m)];
            if (v != 0.0) cont += v * f(w1, w2, mesh[at(k + 1, m)]);
          }
          cont *= disc * inv_b;
        }
        const bool may_exercise = k > 0 || no_start_exercise == 0;
        if (may_exercise && cont <= in.f(y1, y2)) break;
        step(y1, y2);
      }
      sum += std::exp(-r * k * dt) * in.f(y1, y2);
    }
    return sum / N;
  }
};

}  // namespace

int bs2d_mesh_run(double *price, const Bs2dInputs &in, const Bs2dAmerRun &run, int b,
                  double *low_out, double *high_out) {
  const long N = run.N;
  const int gen = run.gen, n = run.n, no_start_exercise = run.no_start_exercise;
  const double x1 = run.x1, x2 = run.x2;
  *price = 0.0;
  const std::size_t nb = static_cast<std::size_t>(b);
  const Bs2dVolMatrix L = bs2d_vol_matrix(in.m);
  const double r = in.m.r;
  const double dt = in.T / (n - 1);
  const double a1 = 0.5 * L.l11 * L.l11 - r + in.m.q1;
  const double a2 = 0.5 * (L.l21 * L.l21 + L.l22 * L.l22) - r + in.m.q2;
  const double i11 = 1.0 / L.l11, i22 = 1.0 / L.l22, i21 = -L.l21 / (L.l11 * L.l22);
  Mesh ms{in,
          b,
          n,
          gen,
          nb,
          L,
          dt,
          std::sqrt(dt),
          std::exp(-r * dt),
          a1,
          a2,
          1.0 / b,
          Density{i11, i21, i22, a1 * dt, a2 * dt, i11 * i22 / (2.0 * M_PI * dt), 0.5 / dt},
          {},
          {},
          {},
          {},
          {},
          {},
          {},
          {}};
  const int alloc = quorvel_guard([&] {
    quorvel_reserve(quorvel_size_bytes(
        quorvel_size_sum(quorvel_size_product({n + 1LL, b, 9}), quorvel_size_product({b, b})),
        sizeof(double)));
    const std::size_t cells = static_cast<std::size_t>(n) * nb;
    ms.mesh.assign(cells, Point{});
    ms.excess.assign(cells, 0.0);
    ms.payoff.assign(cells, 0.0);
    ms.inv_density.assign(cells, 0.0);
    ms.value_next.assign(nb, 0.0);
    ms.v1.assign(nb, 0.0);
    ms.v2.assign(nb, 0.0);
    if (n > 2) ms.density.assign(nb * nb, 0.0);
    return 0;
  });
  if (alloc != 0) return alloc;
  ms.build(x1, x2);
  ms.backward();

  // High estimator: the date-1 points are drawn from the start itself, so
  // their weights are 1.
  double c0 = 0.0;
  for (int m = 0; m < b; m++) c0 += ms.payoff[ms.at(1, m)] + ms.excess[ms.at(1, m)];
  c0 *= ms.disc * ms.inv_b;
  const double h0 = in.f(x1, x2);
  const double high = (no_start_exercise == 0 && h0 > c0) ? h0 : c0;

  // Mesh value weighted by the inverse density, per point of dates 2 on.
  for (int k = 2; k < n; k++)
    for (int m = 0; m < b; m++)
      ms.excess[ms.at(k, m)] =
          (ms.payoff[ms.at(k, m)] + ms.excess[ms.at(k, m)]) * ms.inv_density[ms.at(k, m)];

  const double low = ms.low_estimate(N, x1, x2, c0, no_start_exercise);
  if (low_out != nullptr) *low_out = low;
  if (high_out != nullptr) *high_out = high;
  *price = 0.5 * (high + low);
  return 0;
}

namespace {

// "Price", "Delta1", "Delta2", and the standard error of the price, from
// ten independent sections of a tenth of the mesh points and of the paths
// each: the spread of the default puts on the minimum and on the basket
// over seven generators was 1.3 times it.
enum Result_ { BG_ERROR_PRICE = BS2D_RES_N, NRES };
constexpr QuorvelVarList kResults =
    quorvel_join(bs2d_price_deltas, quorvel_list({quorvel_result("Error Price")}));
constexpr auto kResultBs2dResPrice = quorvel_param<double>(kResults, BS2D_RES_PRICE, "Price");
constexpr auto kResultBs2dResDelta1 = quorvel_param<double>(kResults, BS2D_RES_DELTA1, "Delta1");
constexpr auto kResultBs2dResDelta2 = quorvel_param<double>(kResults, BS2D_RES_DELTA2, "Delta2");
constexpr auto kResultBgErrorPrice = quorvel_param<double>(kResults, BG_ERROR_PRICE, "Error Price");
static_assert(kResults.n == NRES);

}  // namespace

int CALC_BS2D_STD2D_MC_BroadieGlassermann2D(void *Opt, void *Mod, PricingMethod *met) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  const long N = kNIterations(met->Par);
  const int gen = kRandomGenerator(met->Par);
  const double delta = kDeltaIncrementRel(met->Par);
  const int b = kMeshSize(met->Par);
  const int n_ex = kNumberOfExerciseDates(met->Par);
  const Bs2dModelInputs &m = in.m;
  // Refused: one exercise date (no time step), an empty mesh, a zero spot
  // shift (the deltas divide by 0), inputs for which the transition density
  // does not exist (a volatility 0, perfect correlation, a spot 0), and a
  // quasi-random generator (mesh and paths draw long sequences from one
  // stream).
  const char *name = "MC_BroadieGlassermann2d";
  if (N < 1) return quorvel_refuse_param(name, "N iterations", N, "it must be at least 1");
  if (b < 1) return quorvel_refuse_param(name, "Mesh Size", b, "it must be at least 1");
  if (n_ex < 0 || n_ex == 1)
    return quorvel_refuse_param(name, "Number of Exercise Dates (0->Geske Johnson Formulae)", n_ex,
                                "it must be 0 (Geske-Johnson) or at least 2");
  if (!(delta > 0.0))
    return quorvel_refuse_param(name, "Delta Increment Rel", delta, "it must be positive");
  if (!(m.sigma1 > 0.0) || !(m.sigma2 > 0.0) || !(std::fabs(m.rho) < 1.0) || !(m.S1 > 0.0) ||
      !(m.S2 > 0.0)) {
    Fprintf(0,
            "%s: the spots and the volatilities must be positive and the correlation within "
            "(-1, 1) (the mesh weights are transition densities)\n",
            name);
    return COMPUTATION_FAILED;
  }
  const int init = kova_rand_init(gen, 1, N);
  if (init != 0) return init;
  if (kova_rand_or_quasi(gen) != 0) return quorvel_refuse_quasi_random(name);

  // The extrapolation runs 4, 3 and 2 dates from the base point and 2, 3
  // and 4 from the shifted ones; the sections take a tenth of the paths and
  // of the mesh.
  Bs2dThreeStartResult r;
  const int st = bs2d_three_start(
      name, in, delta, n_ex, true,
      [&](double *out, int n, int z, double x1, double x2, bool section) {
        if (section)
          return bs2d_mesh_run(out, in, {std::max(N / kErrorSections, 1L), gen, n, x1, x2, z},
                               std::max(b / kErrorSections, 1));
        return bs2d_mesh_run(out, in, {N, gen, n, x1, x2, z}, b);
      },
      &r);
  if (st != 0) return st;
  kResultBs2dResPrice(met->Res) = r.price;
  kResultBs2dResDelta1(met->Res) = r.delta1;
  kResultBs2dResDelta2(met->Res) = r.delta2;
  kResultBgErrorPrice(met->Res) = r.error;
  return 0;
}

PricingMethod BS2D_STD2D_MC_BroadieGlassermann2D =
    quorvel_method("MC_BroadieGlassermann2d", kParams, CALC_BS2D_STD2D_MC_BroadieGlassermann2D,
                   kResults, bs2d_american_only, CHK_mc, quorvel_method_init<kParams>);
