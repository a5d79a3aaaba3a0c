// Kernel stochastic approximation for American options on two assets. The
// continuation value at every exercise date is a function on the unit square
// of normalised log-prices, learned path after path as a growing sum of
// Gaussian kernels: every path adds, at every date, one kernel whose weight
// is a Robbins-Monro step towards the discounted value found at the next
// date. The kernel sums are held by a fast Gauss transform: kernels are
// gathered per bandwidth into grids of cells, each cell holding the
// coefficients of a truncated Taylor expansion around its centre.
//
// Five starting points (the spots and the spots with one of them shifted
// down or up) take turns and share the learned date values; each has its own
// scalar estimate of the value at date 0, averaged over the last 40 % of the
// iterations. The first gives the price, the others central differences for
// the deltas. The price's standard error is that of the mean of the first
// point's targets over the averaged iterations, which its averaged estimate
// follows, by batches of consecutive iterations (the spread of the default
// puts on the minimum and the basket and of the call on the maximum over
// seven generators was 1.1 to 1.7 times it: the learned values' own error
// is only partly in it).
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/utilities/sample_error.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_amer_mc.h"

namespace {

enum Param {
  N_ITERATIONS = 0,
  RANDOM_GENERATOR,
  DELTA_INCREMENT_REL,
  NUMBER_OF_EXERCISE_DATES,
  NPAR
};
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 50000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  quorvel_real_var("Delta Increment Rel", QUORVEL_NONNEGTYPE, 0.1),
                  quorvel_int_var("Number of Exercise Dates", QUORVEL_INTEGERTYPE, 10)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kDeltaIncrementRel =
    quorvel_param<double>(kParams, DELTA_INCREMENT_REL, "Delta Increment Rel");
constexpr auto kNumberOfExerciseDates =
    quorvel_param<int>(kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates");

// "Price", "Delta1", "Delta2", and the standard error of the price.
enum Result_ { BGRS_ERROR_PRICE = BS2D_RES_N, NRES };
constexpr QuorvelVarList kResults =
    quorvel_join(bs2d_price_deltas, quorvel_list({quorvel_result("Error Price")}));
constexpr auto kResultBs2dResPrice = quorvel_param<double>(kResults, BS2D_RES_PRICE, "Price");
constexpr auto kResultBs2dResDelta1 = quorvel_param<double>(kResults, BS2D_RES_DELTA1, "Delta1");
constexpr auto kResultBs2dResDelta2 = quorvel_param<double>(kResults, BS2D_RES_DELTA2, "Delta2");
constexpr auto kResultBgrsErrorPrice =
    quorvel_param<double>(kResults, BGRS_ERROR_PRICE, "Error Price");
static_assert(kResults.n == NRES);

// Monomials of total degree below 5 in two variables, in graded order:
// exponents (a, b).
constexpr int kOrder = 5;
constexpr int kTerms = 15;
constexpr int kExpA[kTerms] = {0, 1, 0, 2, 1, 0, 3, 2, 1, 0, 4, 3, 2, 1, 0};
constexpr int kExpB[kTerms] = {0, 0, 1, 0, 1, 2, 0, 1, 2, 3, 0, 1, 2, 3, 4};

// Monomial values u^a v^b in graded order.
void monomials(double u, double v, double *mono) {
  int k = 0;
  double ua[kOrder], vb[kOrder];
  ua[0] = vb[0] = 1.0;
  for (int i = 1; i < kOrder; i++) {
    ua[i] = ua[i - 1] * u;
    vb[i] = vb[i - 1] * v;
  }
  for (int d = 0; d < kOrder; d++)
    for (int b = 0; b <= d; b++) mono[k++] = ua[d - b] * vb[b];
}

// Index of the cell of width 2h holding z, clamped to [-1, n_c] so that a
// coordinate far outside the cells (or not a number) converts safely.
int cell_of(double z, double h, int n_c) {
  const double c = std::floor(z / (2.0 * h));
  if (!(c >= 0.0)) return -1;
  if (c >= n_c) return n_c;
  return static_cast<int>(c);
}

// The node of bandwidth h with eps in (h/2, h], appended when missing;
// bandwidths are h0 times powers of two, h0 being the first eps the date saw.
// Throws std::bad_alloc.
Bs2dIfgtNode &node_for(Bs2dIfgt &F, double eps) {
  for (Bs2dIfgtNode &nd : F.nodes)
    if (eps <= nd.h && eps > 0.5 * nd.h) return nd;
  if (F.nodes.empty()) F.h0 = eps;
  double h = F.h0 * std::exp2(std::ceil(std::log2(eps / F.h0)));
  // Guard the rounding of log2 so that eps really lies in (h/2, h] and the
  // next search finds this node.
  while (eps > h) h *= 2.0;
  while (eps <= 0.5 * h) h *= 0.5;
  Bs2dIfgtNode nd;
  nd.h = h;
  nd.n_c = static_cast<int>(std::ceil(0.5 / h));
  nd.radius = F.radius;
  nd.coef.assign(static_cast<std::size_t>(nd.n_c) * nd.n_c * kTerms, 0.0);
  F.nodes.push_back(std::move(nd));
  return F.nodes.back();
}

}  // namespace

// The kernel sum at y: per node, the expansions of the cells within the
// radius of the cell of y.
double bs2d_ifgt_eval(const Bs2dIfgt &F, const double *y) {
  if (!std::isfinite(y[0]) || !std::isfinite(y[1])) return 0.0;
  double value = 0.0, mono[kTerms];
  for (const Bs2dIfgtNode &nd : F.nodes) {
    const int i0 = cell_of(y[0], nd.h, nd.n_c), j0 = cell_of(y[1], nd.h, nd.n_c);
    const int ia = i0 - nd.radius > 0 ? i0 - nd.radius : 0;
    const int ib = i0 + nd.radius + 1 < nd.n_c ? i0 + nd.radius + 1 : nd.n_c;
    const int ja = j0 - nd.radius > 0 ? j0 - nd.radius : 0;
    const int jb = j0 + nd.radius + 1 < nd.n_c ? j0 + nd.radius + 1 : nd.n_c;
    for (int i = ia; i < ib; i++) {
      const double u = y[0] / nd.h - (2 * i + 1);
      for (int j = ja; j < jb; j++) {
        const double v = y[1] / nd.h - (2 * j + 1);
        const double *c = &nd.coef[(static_cast<std::size_t>(i) * nd.n_c + j) * kTerms];
        monomials(u, v, mono);
        double s = 0.0;
        for (int a = 0; a < kTerms; a++) s += c[a] * mono[a];
        value += std::exp(-(u * u + v * v)) * s;
      }
    }
  }
  return value;
}

// Adds the kernel W exp(-|y - x|^2 / h^2), truncated to the monomials of
// degree below 5, to the cell of x; a centre outside the unit square (or
// outside the cells) adds nothing, though its node is kept.
void bs2d_ifgt_add_kernel(Bs2dIfgt &F, const double *x, double eps, double W) {
  Bs2dIfgtNode &nd = node_for(F, eps);
  if (!(x[0] >= 0.0 && x[0] <= 1.0 && x[1] >= 0.0 && x[1] <= 1.0)) return;
  const int ci = cell_of(x[0], nd.h, nd.n_c), cj = cell_of(x[1], nd.h, nd.n_c);
  if (ci < 0 || ci >= nd.n_c || cj < 0 || cj >= nd.n_c) return;
  const double w1 = (x[0] - (2 * ci + 1) * nd.h) / nd.h;
  const double w2 = (x[1] - (2 * cj + 1) * nd.h) / nd.h;
  double *c = &nd.coef[(static_cast<std::size_t>(ci) * nd.n_c + cj) * kTerms];
  // Term (a, b): W exp(-|w|^2) (2 w1)^a (2 w2)^b / (a! b!).
  double pa[kOrder], pb[kOrder];
  pa[0] = pb[0] = 1.0;
  for (int i = 1; i < kOrder; i++) {
    pa[i] = pa[i - 1] * 2.0 * w1 / i;
    pb[i] = pb[i - 1] * 2.0 * w2 / i;
  }
  const double scale = W * std::exp(-(w1 * w1 + w2 * w2));
  for (int a = 0; a < kTerms; a++) c[a] += scale * pa[kExpA[a]] * pb[kExpB[a]];
}

int CALC_BS2D_STD2D_MC_BGRS2D(void *Opt, void *Mod, PricingMethod *met) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  const Bs2dModelInputs &m = in.m;
  const long N = kNIterations(met->Par);
  const int gen = kRandomGenerator(met->Par);
  const double delta = kDeltaIncrementRel(met->Par);
  const int n = kNumberOfExerciseDates(met->Par);
  const double S1 = m.S1, S2 = m.S2;

  // Refused: no exercise date, fewer iterations than starting points, a
  // zero spot shift (the deltas divide by 0) or one that makes a starting
  // point non-positive, more normals per path than one draw of the Gaussian
  // cache holds, and spots or volatilities for which the normalised
  // coordinates do not exist.
  const char *name = "MC_BartyRoyStrugarek2d";
  if (int err = quorvel_count_range_check(name, "Number of Exercise Dates", n, 1,
                                          KOVA_GAUSS_CACHE_SIZE / 2 + 1,
                                          "(the two normals of each step are drawn at once)"))
    return err;
  if (int err = quorvel_count_range_check(name, "N iterations", N, 5, 1000000000L,
                                          "(at least one path for each of the five start points)"))
    return err;
  if (!(delta > 0.0 && delta < 1.0))
    return quorvel_refuse_param(name, "Delta Increment Rel", delta,
                                "it must lie strictly between 0 and 1");
  if (!(S1 > 0.0) || !(S2 > 0.0) || !(m.sigma1 > 0.0) || !(m.sigma2 > 0.0)) {
    Fprintf(0,
            "%s: the spots and the volatilities must be positive (the method works in the "
            "normalised log-prices)\n",
            name);
    return COMPUTATION_FAILED;
  }
  const double start[5][2] = {{S1, S2},
                              {S1 * (1.0 - delta), S2},
                              {S1 * (1.0 + delta), S2},
                              {S1, S2 * (1.0 - delta)},
                              {S1, S2 * (1.0 + delta)}};
  double A[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
  // The first point's targets over the averaged iterations, in consecutive
  // batches: the learned values drift slowly, so the targets of nearby
  // iterations share their errors, which the spread of the batches' means
  // carries.
  constexpr int kBatches = 20;
  double batch_sum[kBatches] = {}, batch_n[kBatches] = {};

  // One date only: nothing to learn, the price is the payoff now.
  if (n > 1) {
    const double dt = in.T / (n - 1);
    const double disc = std::exp(-m.r * dt);
    // The dates are 0, dt, ..., T: n - 1 periods (the quotient T/dt may fall
    // just below n - 1 in floating point; truncating it would drop the
    // maturity).
    const int H = n - 1;
    const int dim = 2 * H;
    const Bs2dVolMatrix L = bs2d_vol_matrix(m);
    const double mu[2] = {m.r - m.q1 - 0.5 * m.sigma1 * m.sigma1,
                          m.r - m.q2 - 0.5 * m.sigma2 * m.sigma2};
    const double lnS[2] = {std::log(S1), std::log(S2)};
    const double sig[2] = {m.sigma1, m.sigma2};

    const int init = kova_rand_init(gen, dim, N);
    if (init != 0) return init;
    // The starting points rotate with the iteration count modulo 5, and so
    // does the lowest base-5 digit of the Halton point's third coordinate
    // (a draw of the first date): each starting point would only ever see a
    // fifth of the law of its first step, a grossly wrong price.
    if (gen == KOVA_RNG_HALTON) {
      Fprintf(0,
              "%s: the Halton sequence's draws follow the rotation of the start points and "
              "bias the price; choose another RandomGenerator\n",
              name);
      return COMPUTATION_FAILED;
    }
    // Per date, nodes of bandwidth 1, 1/2, ... down to the last bandwidth
    // N^-0.2, a node of bandwidth h holding (0.5/h)^2 cells of 15
    // coefficients: at most about 4 N^0.4 + 64 cells per date in all.
    const long long cells =
        4 * static_cast<long long>(std::ceil(std::pow(static_cast<double>(N), 0.4))) + 64;
    if (const int e = quorvel_check_budget(
            quorvel_size_product({H + 1LL, cells, kTerms, static_cast<long long>(sizeof(double))})))
      return e;

    // Normalised coordinates of the prices (x1, x2) at date k >= 1.
    auto coord = [&](const double *x, int k, double *y) {
      const double t = k * dt;
      for (int l = 0; l < 2; l++)
        y[l] = (std::log(x[l]) - lnS[l] - mu[l] * t) / (10.0 * sig[l] * std::sqrt(t)) + 0.5;
    };

    const int alloc = quorvel_guard([&] {
      std::vector<Bs2dIfgt> F(H + 1);
      std::vector<double> X(2 * (H + 1)), Y(2 * (H + 1));
      double E[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
      const long I0 = 60 * N / 100;
      for (long i = 0; i < N; i++) {
        const int s = static_cast<int>(i % 5);
        const double ls1 = std::log(start[s][0]), ls2 = std::log(start[s][1]);

        // Log-path by a Brownian bridge from the end point back to date 1.
        double g0 = kova_rand_gauss(dim, 0, 0, gen);
        double g1 = kova_rand_gauss(dim, 1, 1, gen);
        const double sqT = std::sqrt(H * dt);
        X[2 * H] = ls1 + mu[0] * H * dt + sqT * L.l11 * g0;
        X[2 * H + 1] = ls2 + mu[1] * H * dt + sqT * (L.l21 * g0 + L.l22 * g1);
        for (int k = H - 1; k >= 1; k--) {
          g0 = kova_rand_gauss(dim, 1, 2 * k, gen);
          g1 = kova_rand_gauss(dim, 1, 2 * k + 1, gen);
          const double w = static_cast<double>(k) / (k + 1);
          const double sd = std::sqrt(dt * w);
          X[2 * k] = ls1 + (X[2 * (k + 1)] - ls1) * w + sd * L.l11 * g0;
          X[2 * k + 1] = ls2 + (X[2 * (k + 1) + 1] - ls2) * w + sd * (L.l21 * g0 + L.l22 * g1);
        }
        for (int k = 1; k <= H; k++) {
          X[2 * k] = std::exp(X[2 * k]);
          X[2 * k + 1] = std::exp(X[2 * k + 1]);
          coord(&X[2 * k], k, &Y[2 * k]);
        }

        const double eps = std::pow(static_cast<double>(i + 1), -0.2);
        // Learning rate 1.1 (i + 1)^-0.3, at most 1: a rate above 1
        // overshoots the target, and in the first sweep (every date still
        // empty) each date learns the next one's overshoot, so the values grew
        // like 1.1^H along the H dates (43.5 for an exchange option worth 27
        // at 100 dates).
        const double gamma = std::fmin(1.0, 1.1 / std::pow(static_cast<double>(i + 1), 0.3));
        // Temporal-difference sweep from the maturity back to date 1.
        for (int k = H; k >= 2; k--) {
          const double Vk =
              std::fmax(in.f(X[2 * k], X[2 * k + 1]), bs2d_ifgt_eval(F[k], &Y[2 * k]));
          const double u = bs2d_ifgt_eval(F[k - 1], &Y[2 * (k - 1)]);
          bs2d_ifgt_add_kernel(F[k - 1], &Y[2 * (k - 1)], eps, gamma * (disc * Vk - u));
        }
        const double V1 = std::fmax(in.f(X[2], X[3]), bs2d_ifgt_eval(F[1], &Y[2]));
        E[s] += gamma * (disc * V1 - E[s]);
        if (s == 0 && i >= I0) {
          const int b = static_cast<int>(static_cast<double>(i - I0) / (N - I0) * kBatches);
          batch_sum[b] += disc * V1;
          batch_n[b] += 1;
        }

        if (i >= I0)
          A[s] += (E[s] - A[s]) / static_cast<double>(i / 5 - I0 / 5 + 1);
        else
          A[s] = E[s];
      }
      return 0;
    });
    if (alloc != 0) return alloc;
  }

  double V[5];
  for (int s = 0; s < 5; s++) V[s] = std::fmax(A[s], in.f(start[s][0], start[s][1]));
  const double d1 = (V[2] - V[1]) / (2.0 * delta * S1);
  const double d2 = (V[4] - V[3]) / (2.0 * delta * S2);
  if (quorvel_finite({V[0], d1, d2}) != 0) {
    Fprintf(0, "%s: the paths overflow from these spots; no price\n", name);
    return COMPUTATION_FAILED;
  }
  kResultBs2dResPrice(met->Res) = V[0];
  kResultBs2dResDelta1(met->Res) = d1;
  kResultBs2dResDelta2(met->Res) = d2;
  // Immediate exercise at the start is sure: no noise.
  SampleMoments batches;
  for (int b = 0; b < kBatches; b++)
    if (batch_n[b] > 0) batches.add(batch_sum[b] / batch_n[b]);
  kResultBgrsErrorPrice(met->Res) = A[0] > in.f(start[0][0], start[0][1]) ? batches.error() : 0.0;
  return 0;
}

PricingMethod BS2D_STD2D_MC_BGRS2D =
    quorvel_method("MC_BartyRoyStrugarek2d", kParams, CALC_BS2D_STD2D_MC_BGRS2D, kResults,
                   bs2d_american_only, CHK_mc, quorvel_method_init<kParams>);
