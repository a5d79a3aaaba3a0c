// Kernel stochastic-approximation method for American options. The
// continuation value at every exercise date is learned path after path, by a
// temporal-difference update with a shrinking learning rate, as a sum of
// Gaussian kernels of shrinking bandwidth in a normalised log-price
// coordinate. The kernel sums are kept as truncated expansions on boxes
// (fast Gauss transform): one layer of boxes per bandwidth, each box holding
// p coefficients of exp(-m^2) sum_i c_i m^i around the box centre.
//
// Three start spots S0 (1 - h), S0 and S0 (1 + h) are visited in turn and
// share the learned date values; each has its own start iterate, averaged
// over the last 40% of the iterations. The middle one gives the price, the
// outer ones a centred difference for the delta.
#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "common/error_msg.h"
#include "common/math/utilities/sample_error.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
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
  NPAR
};
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 50000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  quorvel_real_var("Delta Increment Rel", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_int_var("Number of Exercise Dates", QUORVEL_INTEGERTYPE, 10)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kDeltaIncrementRel =
    quorvel_param<double>(kParams, DELTA_INCREMENT_REL, "Delta Increment Rel");
constexpr auto kNumberOfExerciseDates =
    quorvel_param<int>(kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates");

// One bandwidth of a date's value: nbox boxes of width 2h covering
// [0, 2 h nbox), p coefficients per box.
struct ifgt_layer {
  std::vector<double> coef;  // nbox * p, box-major
  int nbox;
  int p;
  int radius;
  double h;
};

// The learned value of one exercise date: its layers in the order they
// were created, with the expansion length and search radius they copy.
struct ifgt_ {
  int p = 5;
  int radius = 1;
  std::vector<ifgt_layer> layers;
  double h0 = 0.0;
};

// Index of the box of width 2h holding z, clamped to [-1, nbox] so that a
// coordinate far outside the boxes (or not a number) converts safely.
int box_of(double z, double h, int nbox) {
  const double b = std::floor(z / (2.0 * h));
  if (!(b >= 0.0)) return -1;  // negative or NaN
  if (b >= nbox) return nbox;
  return static_cast<int>(b);
}

// The learned value at coordinate z: the sum over the layers of the
// expansions of the boxes within radius of the box of z.
double ifgt_eval(const ifgt_ &date, double z) {
  if (!std::isfinite(z)) return 0.0;
  double v = 0.0;
  for (const ifgt_layer &L : date.layers) {
    const int b = box_of(z, L.h, L.nbox);
    const int j0 = b - L.radius > 0 ? b - L.radius : 0;
    const int j1 = b + L.radius + 1 < L.nbox ? b + L.radius + 1 : L.nbox;
    for (int j = j0; j < j1; j++) {
      const double m = z / L.h - (2 * j + 1);
      const double *c = &L.coef[static_cast<std::size_t>(j) * L.p];
      double s = c[L.p - 1];
      for (int i = L.p - 2; i >= 0; i--) s = s * m + c[i];
      v += std::exp(-m * m) * s;
    }
  }
  return v;
}

// The layer of bandwidth h with eps in (h/2, h], appended when missing.
// Bandwidths are h0 times powers of two, h0 being the first eps the date
// saw. Throws std::bad_alloc.
ifgt_layer &layer_for(ifgt_ &date, double eps) {
  for (ifgt_layer &L : date.layers)
    if (eps <= L.h && eps > 0.5 * L.h) return L;
  if (date.layers.empty()) date.h0 = eps;
  double h = date.h0 * std::exp2(std::ceil(std::log2(eps / date.h0)));
  // Guard the rounding of log2 so that eps really lies in (h/2, h] and the
  // next search finds this layer.
  while (eps > h) h *= 2.0;
  while (eps <= 0.5 * h) h *= 0.5;
  ifgt_layer L;
  L.h = h;
  L.nbox = static_cast<int>(std::ceil(0.5 / h));
  L.p = date.p;
  L.radius = date.radius;
  L.coef.assign(static_cast<std::size_t>(L.nbox) * L.p, 0.0);
  date.layers.push_back(std::move(L));
  return date.layers.back();
}

// Adds the kernel delta exp(-((z - y)/h)^2), truncated to p terms, to the
// box of y; nothing when y lies outside the boxes.
void add_kernel(ifgt_layer &L, double y, double delta) {
  if (!std::isfinite(y)) return;
  const int a = box_of(y, L.h, L.nbox);
  if (a < 0 || a >= L.nbox) return;
  const double t = y / L.h - (2 * a + 1);
  double *c = &L.coef[static_cast<std::size_t>(a) * L.p];
  double term = delta * std::exp(-t * t);
  c[0] += term;
  for (int i = 1; i < L.p; i++) {
    term *= 2.0 * t / i;
    c[i] += term;
  }
}

// The defaults live in the record itself (kParams); this method keeps no
// initialised mark of the record's, so an edited value is never reset.
int BS1D_STD_Init(PricingMethod *, Option *) { return 0; }

}  // namespace

int CALC_BS1D_STD_MC_BGRS(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const long N = kNIterations(met->Par);
  const int gen = kRandomGenerator(met->Par);
  const double h_rel = kDeltaIncrementRel(met->Par);
  const int E = kNumberOfExerciseDates(met->Par);
  const double S0 = in.S, T = in.T, r = in.r, q = in.q, sigma = in.sigma;

  // Refused: fewer iterations than start spots, fewer than two exercise
  // dates (no period), more steps than one draw of the Gaussian cache holds,
  // a zero spot shift (infinite delta) or one that makes the lower start
  // spot non-positive, and a spot or volatility for which the normalised
  // log coordinate does not exist.
  const char *name = "MC_BartyRoyStrugarek";
  if (int err = quorvel_count_range_check(name, "N iterations", N, 3, LONG_MAX / 100,
                                          "(at least one path for each of the three start spots)"))
    return err;
  if (int err = quorvel_count_range_check(name, "Number of Exercise Dates", E, 2,
                                          KOVA_GAUSS_CACHE_SIZE + 1LL,
                                          "(the steps between them are drawn at once)"))
    return err;
  if (!(h_rel > 0.0 && h_rel < 1.0))
    return quorvel_refuse_param(name, "Delta Increment Rel", h_rel,
                                "it must lie strictly between 0 and 1");
  if (!(S0 > 0.0) || !(sigma > 0.0)) {
    Fprintf(0,
            "%s: the spot and the volatility must be positive (the method works in the "
            "normalised log-price)\n",
            name);
    return COMPUTATION_FAILED;
  }

  const double dt = T / (E - 1);
  const double disc = std::exp(-r * dt);
  // The dates are 0, dt, ..., T: E - 1 steps. (The quotient T/dt may fall
  // just below E - 1 in floating point; truncating it would drop the
  // maturity date.)
  const int H = E - 1;
  const double nu = r - q - 0.5 * sigma * sigma;
  const double lnS0 = std::log(S0);
  const double mu_z = r - 0.5 * sigma * sigma;

  const int init = kova_rand_init(gen, H, N);
  if (init != 0) return init;
  // The start spots rotate with the iteration count modulo 3, and so does
  // the lowest base-3 digit of the Halton point's second coordinate (the
  // draw of the first date): each start spot would only ever see a third of
  // the law of its first step, a grossly wrong price.
  if (gen == KOVA_RNG_HALTON) {
    Fprintf(0,
            "%s: the Halton sequence's draws follow the rotation of the start spots and "
            "bias the price; choose another RandomGenerator\n",
            name);
    return COMPUTATION_FAILED;
  }
  // The learned values: per date, layers of bandwidth 1, 1/2, ... down to
  // the last learning rate N^-0.3, a layer of bandwidth h holding 0.5 / h
  // boxes of p coefficients; at most N^0.3 + 64 boxes per date in all.
  const long long boxes =
      static_cast<long long>(std::ceil(std::pow(static_cast<double>(N), 0.3))) + 64;
  if (const int e = quorvel_check_budget(quorvel_size_product(
          {H + 1LL, boxes, ifgt_{}.p, static_cast<long long>(sizeof(double))})))
    return e;

  // Normalised coordinate of spot s at date k >= 1.
  auto coord = [&](double s, int k) {
    const double t = k * dt;
    return (std::log(s) - lnS0 - mu_z * t) / (10.0 * sigma * std::sqrt(t)) + 0.5;
  };

  double u[3] = {0.0, 0.0, 0.0}, ubar[3] = {0.0, 0.0, 0.0};
  // The middle start's targets over the averaged iterations, in consecutive
  // batches: the learned values drift slowly, so the targets of nearby
  // iterations share their errors, which the spread of the batches' means
  // carries.
  constexpr int kBatches = 20;
  double batch_sum[kBatches] = {}, batch_n[kBatches] = {};
  const int alloc = quorvel_guard([&] {
    std::vector<ifgt_> dates(H + 1);
    std::vector<double> S(H + 1), X(H + 1);
    const long N60 = 60 * N / 100;
    for (long i = 0; i < N; i++) {
      const int v = static_cast<int>(i % 3);
      const double sv = (v - 1) * h_rel * S0 + S0;
      const double lnsv = std::log(sv);

      // Path by a Brownian bridge from the end point back to date 1.
      const double g0 = kova_rand_gauss(H, 0, 0, gen);
      X[H] = lnsv + nu * H * dt + sigma * std::sqrt(H * dt) * g0;
      for (int j = H - 1; j >= 1; j--) {
        const double gj = kova_rand_gauss(H, 1, j, gen);
        X[j] =
            lnsv + (X[j + 1] - lnsv) * j / (j + 1.0) + sigma * std::sqrt(j * dt / (j + 1.0)) * gj;
      }
      S[0] = sv;
      for (int j = 1; j <= H; j++) S[j] = std::exp(X[j]);

      const double eps = std::pow(static_cast<double>(i + 1), -0.3);
      // Learning rate 1.1 eps, at most 1: a rate above 1 overshoots the
      // target, and in the first sweep (every date still empty) each date
      // learns the next one's overshoot, so the values grew like 1.1^H along
      // the H dates (16425 for a put worth 4.9 at 200 dates) before the
      // shrinking rate could undo it.
      const double gamma = std::fmin(1.0, 1.1 * eps);

      // Temporal-difference sweep from the maturity back to date 1.
      for (int l = H; l >= 2; l--) {
        const double zl = coord(S[l], l), zp = coord(S[l - 1], l - 1);
        const double pl = in.f(S[l]);
        const double Vl = ifgt_eval(dates[l], zl);
        const double Vp = ifgt_eval(dates[l - 1], zp);
        ifgt_layer &L = layer_for(dates[l - 1], eps);
        add_kernel(L, zp, gamma * (disc * std::fmax(pl, Vl) - Vp));
      }

      const double p1 = in.f(S[1]);
      const double V1 = ifgt_eval(dates[1], coord(S[1], 1));
      const double target = disc * std::fmax(p1, V1);
      u[v] += gamma * (target - u[v]);
      if (v == 1 && i >= N60) {
        const int b = static_cast<int>(static_cast<double>(i - N60) / (N - N60) * kBatches);
        batch_sum[b] += target;
        batch_n[b] += 1;
      }

      if (i < N60)
        ubar[v] = u[v];
      else
        ubar[v] += (u[v] - ubar[v]) / static_cast<double>(i / 3 - N60 / 3 + 1);
    }
    return 0;
  });
  if (alloc != 0) return alloc;

  const double price = std::fmax(ubar[1], in.f(S0));
  const double up = std::fmax(ubar[2], in.f(S0 + S0 * h_rel));
  const double down = std::fmax(ubar[0], in.f(S0 - S0 * h_rel));
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = (up - down) / (2.0 * S0 * h_rel);
  // Immediate exercise at the start is sure: no noise.
  SampleMoments batches;
  for (int b = 0; b < kBatches; b++)
    if (batch_n[b] > 0) batches.add(batch_sum[b] / batch_n[b]);
  // The standard error of the price: that of the mean of the start's targets
  // over the averaged iterations, which the averaged iterate follows, by
  // batches of consecutive iterations (the spread of the default put and call
  // spread over seven generators was that error, of the call without
  // dividends a quarter of it).
  kBs1dAmerMcErrorPrice(met->Res) = ubar[1] > in.f(S0) ? batches.error() : 0.0;
  return 0;
}

PricingMethod BS1D_STD_MC_BGRS =
    quorvel_method("MC_BartyRoyStrugarek", kParams, CALC_BS1D_STD_MC_BGRS, bs1d_amer_mc_results,
                   quorvel_chk_accepts<bs1d_std_american_only>, CHK_mc, BS1D_STD_Init);
