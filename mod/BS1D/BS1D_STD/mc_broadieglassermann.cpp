// Stochastic mesh method for American options: at every exercise date b
// mesh nodes are drawn from the average transition density of the previous
// date's nodes; mesh values are computed backwards with likelihood-ratio
// weights (transition density over average density). The high estimator is
// read at the start of the mesh; the low estimator follows independent paths
// stopped by the mesh's exercise rule. The price is the mean of the two.
// The likelihood-ratio weights compound over the dates, so the mesh value
// is heavy-tailed: with the 10 default dates and 200 nodes the default put
// and call moved by 4% and 11% (one standard deviation) from one generator
// to another; 1600 nodes by default bring that to 1% and 2.6% in under 2
// s, the put then near its Bermudan value (4.80 for 4.81). The standard
// error comes from ten independent sections of a tenth of the nodes and of
// the paths each: the spread of the default put and call over seven
// generators was 0.5 and 0.8 times it.
#include <algorithm>
#include <cmath>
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
#include "kova/kova_bs.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"

namespace {

// Parameter positions.
enum Param {
  N_ITERATIONS = 0,
  RANDOM_GENERATOR,
  DELTA_INCREMENT_REL,
  MESH_SIZE,
  NUMBER_OF_EXERCISE_DATES,
  NPAR
};
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 10000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Delta Increment Rel", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_int_var("Mesh Size", QUORVEL_INTEGERTYPE, 1600),
                  quorvel_int_var("Number of Exercise Dates (0->Geske Johnson Formulae",
                                  QUORVEL_INTEGERTYPE, 10)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kDeltaIncrementRel =
    quorvel_param<double>(kParams, DELTA_INCREMENT_REL, "Delta Increment Rel");
constexpr auto kMeshSize = quorvel_param<int>(kParams, MESH_SIZE, "Mesh Size");
constexpr auto kNumberOfExerciseDates = quorvel_param<int>(
    kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates (0->Geske Johnson Formulae");

// Working storage of one mesh run (b nodes by M dates, column 0 unused:
// date 0 is the spot itself), released on every exit.
struct Mesh {
  int b = 0, M = 0;
  std::vector<double> X, lnX, V, Dinv, val;
  double &x(int k, int j) { return X[static_cast<size_t>(k) * M + j]; }
  double &lx(int k, int j) { return lnX[static_cast<size_t>(k) * M + j]; }
  double &v(int k, int j) { return V[static_cast<size_t>(k) * M + j]; }
  // Mesh value (payoff + V) of node k of date j, for the low estimator.
  double &value(int k, int j) { return val[static_cast<size_t>(k) * M + j]; }
  // Inverse average density of node k of date j.
  double &dinv(int k, int j) { return Dinv[static_cast<size_t>(k) * M + j]; }
};

// One-step lognormal transition density from x to y, given ln x and ln y:
// norm / (sigma y) exp(-z^2 / (2 dt)), z = (ln(y/x) + a dt) / sigma.
struct Density {
  double inv_sigma, norm, a_dt, inv_2dt;
  double operator()(double lnx, double lny, double y) const {
    const double z = (lny - lnx + a_dt) * inv_sigma;
    return norm * inv_sigma * std::exp(-z * z * inv_2dt) / y;
  }
};

// The European price of the payoff at spot s with tau years left (its
// payoff at tau <= 0) where it has a closed form (has_european_value):
// call, put, call spread. Its discounted value along a path is a
// martingale, and it is a lower bound of the value of holding the American
// option at s.
bool has_european_value(const Bs1dInputs &in) {
  const auto f = in.payoff->Compute;
  return f == Call || f == Put || f == CallSpread;
}
double european_value(const Bs1dInputs &in, double s, double tau) {
  const auto f = in.payoff->Compute;
  if (!has_european_value(in)) return 0.0;
  if (!(tau > 0.0) || !(in.sigma > 0.0)) {
    // Without time or volatility: the payoff of the forward, discounted.
    const double t = tau > 0.0 ? tau : 0.0;
    const double fwd = s * std::exp((in.r - in.q) * t);
    return std::exp(-in.r * t) * in.f(fwd);
  }
  const double K = in.K(), r = in.r, q = in.q, sigma = in.sigma;
  if (f == Call) return kova_bs_call(s, K, tau, r, q, sigma);
  if (f == Put) return kova_bs_put(s, K, tau, r, q, sigma);
  return kova_bs_call(s, K, tau, r, q, sigma) - kova_bs_call(s, in.K2(), tau, r, q, sigma);
}

// One Bermudan price with M exercise dates 0, dt, ..., T (dt = T/(M-1)),
// b mesh nodes per date and N low-estimator paths, at spot s0; exercise at
// date 0 is allowed only when no_start_exercise is 0. Returns 0 or
// MEMORY_ALLOCATION_FAILURE.
int BrGl(double *price, long N, const Bs1dInputs &in, int b, int gen, int M, double s0,
         int no_start_exercise) {
  *price = 0.0;
  Mesh m;
  m.b = b;
  m.M = M;
  std::vector<double> cv;  // payoff + value of the next date's nodes
  const int alloc = quorvel_guard([&] {
    quorvel_reserve(quorvel_size_product({b, M, 5, static_cast<long long>(sizeof(double))}));
    const size_t cells = static_cast<size_t>(b) * static_cast<size_t>(M);
    m.X.assign(cells, 0.0);
    m.lnX.assign(cells, 0.0);
    m.V.assign(cells, 0.0);
    m.Dinv.assign(cells, 0.0);
    m.val.assign(cells, 0.0);
    cv.assign(b, 0.0);
    return 0;
  });
  if (alloc != 0) return alloc;

  const double sigma = in.sigma, r = in.r;
  const double dt = in.T / (M - 1);
  const double disc = std::exp(-r * dt);
  const double a = 0.5 * sigma * sigma - r + in.q;
  const double sdt = sigma * std::sqrt(dt);
  const Density f{1.0 / sigma, 1.0 / std::sqrt(2.0 * M_PI * dt), a * dt, 0.5 / dt};
  auto step = [&](double s) { return s * std::exp(sdt * kova_rand_normal(gen) - a * dt); };
  const double inv_b = 1.0 / b;

  // Mesh: date 1 from the spot, later dates from a uniformly chosen parent
  // of the previous date (a draw from the average transition density).
  for (int k = 0; k < b; k++) {
    m.x(k, 1) = step(s0);
    m.lx(k, 1) = std::log(m.x(k, 1));
  }
  for (int j = 2; j < M; j++) {
    for (int k = 0; k < b; k++) {
      // The uniform lies in (0, 1]: u = 1 would pick the node past the last.
      int p = static_cast<int>(kova_rand_uni(gen) * b);
      if (p > b - 1) p = b - 1;
      m.x(k, j) = step(m.x(p, j - 1));
      m.lx(k, j) = std::log(m.x(k, j));
    }
  }

  // Backward induction; V holds the mesh value minus the payoff (0 at
  // maturity).
  for (int j = M - 2; j >= 1; j--) {
    for (int l = 0; l < b; l++) {
      double avg = 0.0;
      for (int k = 0; k < b; k++) avg += f(m.lx(k, j), m.lx(l, j + 1), m.x(l, j + 1));
      m.dinv(l, j + 1) = b / avg;
      cv[l] = in.f(m.x(l, j + 1)) + m.v(l, j + 1);
    }
    for (int k = 0; k < b; k++) {
      double c = 0.0;
      for (int l = 0; l < b; l++)
        c += cv[l] * f(m.lx(k, j), m.lx(l, j + 1), m.x(l, j + 1)) * m.dinv(l, j + 1);
      c *= disc * inv_b;
      const double ex = c - in.f(m.x(k, j));
      m.v(k, j) = ex > 0.0 ? ex : 0.0;
    }
  }

  // High estimator: the date-1 nodes are drawn from the spot (weights 1).
  double c0 = 0.0;
  for (int l = 0; l < b; l++) c0 += in.f(m.x(l, 1)) + m.v(l, 1);
  c0 *= disc * inv_b;
  const double p0 = in.f(s0);
  double high = c0;
  if (no_start_exercise == 0 && p0 > high) high = p0;

  for (int j = 1; j < M; j++)
    for (int l = 0; l < b; l++) m.value(l, j) = in.f(m.x(l, j)) + m.v(l, j);

  // Continuation estimate at spot s of date n (1 <= n <= M - 2), weighted by
  // the likelihood ratios against the average density of date n + 1.
  auto continuation = [&](int n, double s) {
    const double ls = std::log(s);
    double c = 0.0;
    for (int l = 0; l < b; l++)
      c += m.value(l, n + 1) * f(ls, m.lx(l, n + 1), m.x(l, n + 1)) * m.dinv(l, n + 1);
    return c * disc * inv_b;
  };

  // Low estimator: independent paths, exercised at the first date where the
  // mesh continuation does not exceed the payoff, else at maturity. Where
  // the payoff has a European closed form, a path is not exercised where
  // the payoff is below it (the European price is a lower bound of the
  // continuation: the mesh's error otherwise stopped calls without
  // dividends early, 2.8% below their European price), and that price at
  // each path's stopping date is the control variate of the mean.
  const bool has_european = has_european_value(in);
  const double z0 = european_value(in, s0, in.T);
  double sy = 0.0, sz = 0.0, szz = 0.0, syz = 0.0;
  for (long i = 0; i < N; i++) {
    double s = s0;
    int n = 0;
    for (;;) {
      if (n == M - 1) break;
      const double c = n == 0 ? c0 : continuation(n, s);
      const bool may_exercise = n > 0 || no_start_exercise == 0;
      const double pay = in.f(s);
      if (may_exercise && c - pay <= 0.0 &&
          !(has_european && pay < european_value(in, s, in.T - n * dt)))
        break;
      s = step(s);
      n++;
    }
    const double disc_n = std::exp(-r * n * dt);
    const double y = disc_n * in.f(s);
    const double z = has_european ? disc_n * european_value(in, s, in.T - n * dt) : 0.0;
    sy += y;
    sz += z;
    szz += z * z;
    syz += y * z;
  }
  const double my = sy / N, mz = sz / N, vz = szz / N - mz * mz, cyz = syz / N - my * mz;
  // A control without spread (every path stopped today) corrects nothing;
  // the bound keeps rounding out of the ratio.
  const bool corrects = has_european && vz > 1e-10 * (szz / N + 1e-300);
  const double low = corrects ? my - cyz / vz * (mz - z0) : my;
  *price = 0.5 * (high + low);
  return 0;
}

// Price at spot s0: Bermudan with M dates, or the Geske-Johnson combination
// when M is 0.
int bg_price(double *out, long N, const Bs1dInputs &in, int b, int gen, int M, double s0) {
  return bermudan_or_geske_johnson(out, M, true, [&](double *p, int m, int no_start_exercise) {
    return BrGl(p, N, in, b, gen, m, s0, no_start_exercise);
  });
}

}  // namespace

int CALC_BS1D_STD_MC_BroadieGlassermann(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const long N = kNIterations(met->Par);
  const int gen = kRandomGenerator(met->Par);
  const double h = kDeltaIncrementRel(met->Par);
  const int b = kMeshSize(met->Par);
  const int M = kNumberOfExerciseDates(met->Par);
  // Refused: sizes that divide by zero or allocate nothing, a zero spot
  // shift (infinite delta), inputs for which the lognormal density does not
  // exist (no volatility, no spot, no time), and a quasi-random generator
  // (mesh and paths draw long sequences from one one-dimensional stream).
  const char *name = "MC_BroadieGlassermann";
  if (N < 1) return quorvel_refuse_param(name, "N iterations", N, "it must be at least 1");
  if (b < 1) return quorvel_refuse_param(name, "Mesh Size", b, "it must be at least 1");
  if (const int e = bs1d_amer_mc_refuse_dates(name, M, h)) return e;
  if (!(in.sigma > 0.0) || !(in.S > 0.0) || !(in.T > 0.0)) {
    Fprintf(0,
            "%s: the spot, the volatility and the time to maturity must be positive (the "
            "mesh weights are lognormal densities)\n",
            name);
    return COMPUTATION_FAILED;
  }
  int st = kova_rand_init(gen, 1, N);
  if (st != 0) return st;
  if (kova_rand_or_quasi(gen) != 0) return quorvel_refuse_quasi_random(name);

  double price = 0.0, bumped = 0.0;
  st = bg_price(&price, N, in, b, gen, M, in.S);
  if (st != 0) return st;
  // The bumped run uses the same random numbers.
  st = kova_rand_init(gen, 1, N);
  if (st != 0) return st;
  st = bg_price(&bumped, N, in, b, gen, M, in.S * (1.0 + h));
  if (st != 0) return st;
  // Sections drawn after the bumped run.
  double error = 0.0;
  st = sectioned_error(&error, [&](double *p) {
    return bg_price(p, std::max(N / kErrorSections, 1L), in, std::max(b / kErrorSections, 1), gen,
                    M, in.S);
  });
  if (st != 0) return st;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = (bumped - price) / (in.S * h);
  kBs1dAmerMcErrorPrice(met->Res) = error;
  return 0;
}

PricingMethod BS1D_STD_MC_BroadieGlassermann = quorvel_method(
    "MC_BroadieGlassermann", kParams, CALC_BS1D_STD_MC_BroadieGlassermann, bs1d_amer_mc_results,
    quorvel_chk_accepts<bs1d_std_american_only>, CHK_mc, quorvel_method_init<kParams>);
