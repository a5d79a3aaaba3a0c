// American (Bermudan) options on several independent assets by backward
// dynamic programming over simulated paths, with continuation values from
// the Malliavin-calculus representation of conditional expectations: the
// continuation value at a path's own state is the ratio of a weighted sum of
// the next date's cash flows to a weighted sum of weights, each weight the
// transition density of the Brownian bridge seen from that state. The
// denominator's mean and variance are known in closed form, and a mixing
// coefficient chooses how many paths feed the numerator or the denominator.
// The Brownian values are simulated backward with the bridge, so only two
// dates are held. Every date costs O(N^2 d).
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/utilities/checked_size.h"
#include "common/memory_budget.h"
#include "common/param_binder.h"
#include "common/size_limits.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "kova/kova_vector.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"

namespace {

enum Param { N_ITERATIONS = 0, RANDOM_GENERATOR, NUMBER_OF_EXERCISE_DATES, NPAR };
// Default sizes. The continuation value at a path is a kernel estimate whose
// bandwidth is the bridge's spread over one period, so with d assets only
// about N (dt/t)^(d/2) paths carry weight; and the exercise policy is chosen
// on these noisy estimates, which costs value at every date (a low bias that
// grows with the number of dates). With 1000 paths and 100 dates the call on
// the maximum of three assets came out at half its value; 5 dates keep the
// bias within the estimate's own error, and 6000 paths hold the error of the
// call on the maximum within 1% of it (1.1% at 4000) in about a second (the
// cost grows like the square of the paths).
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 6000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_int_var("Number of Exercise Dates", QUORVEL_INTEGERTYPE, 5)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kNumberOfExerciseDates =
    quorvel_param<int>(kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates");

enum Result { PRICE = 0, ERROR, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error")});
static_assert(kResults.n == NRES);

// The first call sets the generator and the number of paths; the number of
// dates keeps the record's value.
int BSND_STDND_Init(PricingMethod *met, Option *) {
  if (met->init == 0) {
    met->init = 1;
    met->Par[N_ITERATIONS].Vvalue = kParams.v[N_ITERATIONS].Vvalue;
    met->Par[RANDOM_GENERATOR].Vvalue = kParams.v[RANDOM_GENERATOR].Vvalue;
    met->HelpDocName = "mc_malliavinamer";
  }
  return 0;
}

constexpr double kSqrt2Pi = 2.5066282746310002;
constexpr double k2Pi = 6.283185307179586;

// The paths of N independent assets' Brownian motions, simulated backward
// from maturity by a Brownian bridge, with the storage of one date's
// conditional expectations. Per asset j and path i at [j * N + i]: W,
// WLoc, the one-dimensional denominators and their second moments; X per
// path i at [i * d + j].
struct MalliavinPaths {
  const double *S0, *q, *sg;
  NumFunc_nd *payoff;
  size_t Nn, D;
  int d, generator;
  double r;
  std::vector<double> W, WLoc, X, Denom1D, Denom1DVar;
  std::vector<double> TPE, TR, TP, Denom, DenomVar, Dpath, Npath;
  // Per path i and asset j: the bridge term and the exponent of the weight.
  std::vector<double> gshift, bexp;

  MalliavinPaths(const KovaVect *spot, NumFunc_nd *pay, const KovaVect *divid,
                 const KovaVect *sigma, long N, int gen, double rate)
      : S0(spot->array),
        q(divid->array),
        sg(sigma->array),
        payoff(pay),
        Nn(static_cast<size_t>(N)),
        D(static_cast<size_t>(spot->size)),
        d(spot->size),
        generator(gen),
        r(rate),
        W(D * Nn),
        WLoc(D * Nn),
        X(Nn * D),
        Denom1D(D * Nn),
        Denom1DVar(D * Nn),
        TPE(Nn),
        TR(Nn),
        TP(Nn),
        Denom(Nn),
        DenomVar(Nn),
        Dpath(Nn),
        Npath(Nn),
        gshift(Nn * D),
        bexp(Nn * D) {}

  void act_stock(int j, double t) {
    const double drift = (r - q[j] - sg[j] * sg[j] / 2) * t;
    for (size_t i = 0; i < Nn; i++) X[i * D + j] = S0[j] * std::exp(drift + sg[j] * W[j * Nn + i]);
  }
  double pay(size_t i) const {
    const KovaVect x = kova_vect_wrap_array(&X[i * D], d);
    return payoff->Compute(payoff->Par, &x);
  }
  // Bridge from t_{k+1} back to t_k, with the payoffs there.
  void bridge_back(double t, double H, double dt) {
    const double bridge = std::sqrt(dt * H);
    for (int j = 0; j < d; j++) {
      for (size_t i = 0; i < Nn; i++) {
        WLoc[j * Nn + i] = W[j * Nn + i];
        W[j * Nn + i] = H * W[j * Nn + i] + bridge * kova_rand_normal(generator);
      }
      act_stock(j, t);
    }
    for (size_t i = 0; i < Nn; i++) TPE[i] = pay(i);
  }
  // Closed-form denominators of date k (time t) and their variances.
  void denominators(int k, double t) {
    const double sqt = std::sqrt(t);
    for (size_t i = 0; i < Nn; i++) {
      Denom[i] = 1.0;
      DenomVar[i] = 1.0;
    }
    for (int j = 0; j < d; j++) {
      const double s = sg[j];
      for (size_t i = 0; i < Nn; i++) {
        const double w = W[j * Nn + i];
        const double K = (s * t + w) / sqt, U = (2 * s * t + w) / sqt;
        Denom1D[j * Nn + i] = std::exp(-K * K / 2);
        Denom1DVar[j * Nn + i] = ((U - 2 * sqt * s) * kSqrt2Pi * std::exp(-U * U / 2) +
                                  (1 - cdf_nor(U)) * (1 + k + t * s * s) * k2Pi) *
                                 std::exp(s * s * t);
        Denom[i] *= Denom1D[j * Nn + i];
        DenomVar[i] *= Denom1DVar[j * Nn + i];
      }
    }
    for (size_t i = 0; i < Nn; i++) DenomVar[i] -= Denom[i] * Denom[i];
  }
  // The continuation estimate at path c from the weights of every path:
  // D_i = scale exp(sum_j -U_j^2/2 + bexp), U_j = e_j - gshift, mixing the
  // numerator's and the denominator's sums by lambda.
  double continuation(size_t c, double sqH, double h, double gamma, double scale,
                      std::vector<double> &e) {
    const long N = static_cast<long>(Nn);
    const double invN = 1.0 / static_cast<double>(N);
    for (int j = 0; j < d; j++) e[j] = sqH * h * sg[j] + W[j * Nn + c] * gamma;
    double sD = 0, sY = 0, sDY = 0, sY2 = 0;
    for (size_t i = 0; i < Nn; i++) {
      const double *g = &gshift[i * D], *b = &bexp[i * D];
      double ex = 0.0;
      for (int j = 0; j < d; j++) {
        const double U = e[j] - g[j];
        ex += b[j] - U * U / 2;
      }
      const double Di = scale * std::exp(ex), Yi = TR[i] * Di;
      Dpath[i] = Di;
      Npath[i] = Yi;
      sD += Di;
      sY += Yi;
      sDY += Di * Yi;
      sY2 += Yi * Yi;
    }
    // Mixing coefficient lambda and the continuation estimate.
    const double m = sY * invN, cov = sDY * invN - Denom[c] * m, var = sY2 * invN - m * m;
    const bool numerator = DenomVar[c] * m * m > Denom[c] * Denom[c] * var;
    double lambda = numerator ? 0.5 + Denom[c] * cov / (2 * m * DenomVar[c])
                              : 0.5 + m * cov / (2 * Denom[c] * var);
    // A coefficient that is not finite or not positive would leave one sum
    // empty: the plain ratio of the two full sums is used instead.
    if (!(lambda > 0.0)) lambda = 1.0;
    lambda = std::min(lambda, 1.0);
    const size_t count = std::min(Nn, static_cast<size_t>(std::ceil(lambda * N)));
    double part = 0.0, cont = 0.0;
    if (numerator) {
      for (size_t i = 0; i < count; i++) part += Npath[i];
      cont = part / (lambda * sD);
    } else {
      for (size_t i = 0; i < count; i++) part += Dpath[i];
      cont = lambda * sY / part;
    }
    // Weights that all underflow give no estimate: no continuation value.
    return std::isfinite(cont) ? cont : 0.0;
  }
  // The continuation values TP of every path at date k (time t).
  void continuations(int k, double t, double h, double H) {
    // Weights: D_i = (k+1)^(d/2) exp(sum_j -U_j^2/2 - sigma_j H (sigma_j t/2
    // + WLoc_j^i)), U_j = sqrt(H) h sigma_j + (W_j^c - H WLoc_j^i) gamma.
    const double gamma = std::sqrt((k + 1.0) / k) / h, sqH = std::sqrt(H);
    const double scale = std::pow(k + 1.0, d / 2.0);
    for (size_t i = 0; i < Nn; i++)
      for (int j = 0; j < d; j++) {
        const double wl = WLoc[j * Nn + i];
        gshift[i * D + j] = H * wl * gamma;
        bexp[i * D + j] = -sg[j] * H * (sg[j] * t / 2 + wl);
      }
    std::vector<double> e(D);
    for (size_t c = 0; c < Nn; c++) TP[c] = continuation(c, sqH, h, gamma, scale, e);
  }
};

}  // namespace

int ImprovedMalliavin(const BsndMalliavinRun &run, double *price, double *error) {
  const KovaVect *spot = run.spot, *divid = run.divid, *sigma = run.sigma;
  NumFunc_nd *payoff = run.payoff;
  const long N = run.N;
  const int generator = run.generator, n = run.n;
  const double T = run.T, r = run.r, rho = run.rho;
  *price = 0.0;
  *error = 0.0;
  const int d = spot->size;
  if (rho != 0.0) {
    Fprintf(2, "This method treats independent assets only: the Correlation must be 0\n");
    return COMPUTATION_FAILED;
  }
  if (d < 1 || divid->size != d || sigma->size != d || N < 2 || n < 1 ||
      kova_rand_init(generator, 1, N) != 0 || kova_rand_or_quasi(generator) != KOVA_MC) {
    Fprintf(2, "Needs at least two paths, one exercise date and a pseudo-random generator\n");
    return COMPUTATION_FAILED;
  }
  // The continuation of each path at each date sums over every path: N^2 d
  // exponent terms a date, about 4 ns each (a fifteenth of a step of the
  // Monte Carlo budget). Past a minute, the dates are refused given the
  // paths, or the paths when not even one date fits.
  {
    const double per_date = static_cast<double>(N) * N * d / 15.0 + static_cast<double>(N) * d;
    const long long most_dates = quorvel_count_within(QUORVEL_MC_MAX_WORK, per_date);
    char why[128];
    if (most_dates >= 1) {
      std::snprintf(why, sizeof why, "(with %ld paths, more would take over a minute)", N);
      if (const int st = quorvel_count_range_check("MC_MalliavinAmer", "Number of Exercise Dates",
                                                   n, 1, most_dates, why))
        return st;
    } else {
      std::snprintf(why, sizeof why, "(with %d exercise dates, more would take over a minute)",
                    n);
      const auto most_paths = static_cast<long long>(
          std::sqrt(QUORVEL_MC_MAX_WORK * 15.0 / (static_cast<double>(d) * (n > 1 ? n - 1 : 1))));
      return quorvel_count_range_check("MC_MalliavinAmer", "N iterations", N, 2, most_paths, why);
    }
  }
  const size_t Nn = static_cast<size_t>(N);
  quorvel_reserve(quorvel_size_product({N, 8LL * d + 10, 8}));
  MalliavinPaths mp(spot, payoff, divid, sigma, N, generator, r);
  std::vector<double> &W = mp.W, &TR = mp.TR;

  const double dt = T / n, h = std::sqrt(dt), disc = std::exp(-r * dt);
  // Maturity.
  const double sqT = std::sqrt(T);
  for (int j = 0; j < d; j++)
    for (size_t i = 0; i < Nn; i++) W[j * Nn + i] = sqT * kova_rand_normal(generator);
  for (int j = 0; j < d; j++) mp.act_stock(j, T);
  for (size_t i = 0; i < Nn; i++) mp.TPE[i] = TR[i] = mp.pay(i);

  const double invN = 1.0 / static_cast<double>(N);
  for (int k = n - 1; k >= 1; k--) {
    const double t = k * dt, H = static_cast<double>(k) / (k + 1);
    mp.bridge_back(t, H, dt);
    mp.denominators(k, t);
    mp.continuations(k, t, h, H);
    // Policy: a path continues while its payoff is below the discounted
    // continuation; TR then holds its cash flow valued at t_k.
    for (size_t i = 0; i < Nn; i++) TR[i] = mp.TPE[i] < mp.TP[i] * disc ? TR[i] * disc : mp.TPE[i];
  }

  double sum = 0.0, sum2 = 0.0;
  for (size_t i = 0; i < Nn; i++) {
    sum += TR[i];
    sum2 += TR[i] * TR[i];
  }
  const KovaVect s0 = kova_vect_wrap_array(spot->array, d);
  const double immediate = payoff->Compute(payoff->Par, &s0);
  const double held = disc * sum * invN;
  *price = held > immediate ? held : immediate;
  const double v = (sum2 - sum * sum * invN) * disc * disc / (N - 1.0);
  *error = 1.96 * std::sqrt(std::max(v, 0.0)) / std::sqrt(static_cast<double>(N));
  return quorvel_finite({*price, *error});
}

int CALC_BSND_STDND_MC_MalliavinAmer(void *Opt, void *Mod, PricingMethod *met) {
  return bsnd_stdnd_compute<NRES>(
      Opt, Mod, met, [&](const BsndInputs &m, const BsndOptionInputs &o, double *out) {
        const KovaVect spot = kova_vect_wrap_array(m.spot.data(), m.d);
        const KovaVect sigma = kova_vect_wrap_array(m.sigma.data(), m.d);
        const KovaVect divid = kova_vect_wrap_array(m.q.data(), m.d);
        const BsndMalliavinRun run{&spot,
                                   o.payoff,
                                   &divid,
                                   &sigma,
                                   kNIterations(met->Par),
                                   kRandomGenerator(met->Par),
                                   o.T,
                                   m.r,
                                   m.rho,
                                   kNumberOfExerciseDates(met->Par)};
        return ImprovedMalliavin(run, &out[PRICE], &out[ERROR]);
      });
}

PricingMethod BSND_STDND_MC_MalliavinAmer =
    quorvel_method("MC_MalliavinAmer", kParams, CALC_BSND_STDND_MC_MalliavinAmer, kResults,
                   bsnd_stdnd_chk_american, CHK_mc, BSND_STDND_Init);
