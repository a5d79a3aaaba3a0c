// Swing puts by simulation and backward dynamic programming over the number
// of exercise rights. Conditional expectations at each simulated node come
// from a Malliavin-calculus estimator with an exponential localising
// function, whose denominator is the closed-form density of the log-price (a
// Poisson mixture of normals); the European put of the model is the control
// variate. Every jump multiplies the price by exp("Jump Size"), as in the
// finite-difference method.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/JUMP1D/JUMP1D_STDg/jump1d_stdg.h"

namespace {

enum Param { N_ITERATIONS = 0, RANDOM_GENERATOR, TIME_STEPS, DELTA_INCREMENT, CONFIDENCE, NPAR };

// The price is the mean of kBatches independent runs, each on its share of
// the paths: the conditional expectations regress every path on every other
// one, so no closed rule gives the error of one run, and the scatter of the
// runs does (runs of 1000 paths scatter by about 3% of the price). The cost
// of a run grows as the square of its paths: five runs of 500 paths cost
// what one run of 1000 did.
constexpr int kBatches = 5;
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 2500),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 20),
                  quorvel_real_var("Delta Increment  Rel (Digit)", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kTimeSteps = quorvel_param<int>(kParams, TIME_STEPS, "TimeStepNumber");

// "Price" and its standard error.
enum Result { SWING_PRICE = 0, SWING_ERROR_PRICE, SWING_NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");
constexpr auto kResultSwingErrorPrice =
    quorvel_param<double>(kResults, SWING_ERROR_PRICE, "Error Price");
static_assert(kResults.n == SWING_NRES);

// Largest number of paths: each conditional expectation visits every path
// for every path, so the cost grows as the square of this count.
constexpr long kMaxPaths = 200000;

// log of the Poisson weight of k events of mean L (L > 0).
double log_poisson(int k, double L) { return -L + k * std::log(L) - std::lgamma(k + 1.0); }

// Last number of jumps summed in a Poisson mixture of mean L: far beyond
// the mass of the law.
int poisson_cap(double L) { return static_cast<int>(L + 12.0 * std::sqrt(L) + 50.0); }

struct SwingModel {
  double S0, K, r, d, sigma, lambda, g, T;
  // The European put at spot S with tau to run: Merton's series for jumps
  // of fixed log size g, each term a Black-Scholes put on the forward given
  // k jumps, weighted by the Poisson law of the number of jumps.
  double put(double S, double tau) const {
    if (!(tau > 0.0)) return std::max(K - S, 0.0);
    const double sd = sigma * std::sqrt(tau);
    const double L = lambda * tau;
    const double drift = (r - d - lambda * std::expm1(g)) * tau;
    double sum = 0.0;
    const int kmax = L > 0.0 ? poisson_cap(L) : 0;
    for (int k = 0; k <= kmax; k++) {
      const double w = L > 0.0 ? std::exp(log_poisson(k, L)) : 1.0;
      const double F = S * std::exp(drift + k * g);
      const double d1 = (std::log(F / K) + sd * sd / 2.0) / sd;
      sum += w * (K * cdf_nor(-(d1 - sd)) - F * cdf_nor(-d1));
    }
    return std::exp(-r * tau) * sum;
  }
};

// Paths: W and N at steps 0..n of every path, row-major by path.
struct Paths {
  long Np = 0;
  int n = 0;
  double dt = 0.0;
  std::vector<double> W, N, S;
  double w(long p, int l) const { return W[p * (n + 1) + l]; }
  double jumps(long p, int l) const { return N[p * (n + 1) + l]; }
  double spot(long p, int l) const { return S[p * (n + 1) + l]; }
};

// E[F at step s2 | log-price at step s] for every path, from the values F of
// every path at step s2, clipped to [0, cap]. An all-zero F gives 0.
// pi is work storage of Np values.
void conditional_expectations(const Paths &P, const SwingModel &M, int s, int s2,
                              const std::vector<double> &F, double cap, std::vector<double> &pi,
                              std::vector<double> &out) {
  const long Np = P.Np;
  const double ts = s * P.dt, gap = (s2 - s) * P.dt;
  double num = 0.0, den = 0.0;
  for (long q = 0; q < Np; q++) {
    pi[q] = -P.w(q, s) / ts + (P.w(q, s2) - P.w(q, s)) / gap;
    num += F[q] * F[q] * pi[q] * pi[q];
    den += F[q] * F[q];
  }
  if (!(den > 0.0)) {
    std::fill(out.begin(), out.end(), 0.0);
    return;
  }
  const double eta = std::sqrt(num / den);
  const double L = M.lambda * ts;
  const int kmax = L > 0.0 ? poisson_cap(L) : 0;
  const double gs = M.g / M.sigma;
  for (long p = 0; p < Np; p++) {
    const double Wp = P.w(p, s), Npj = P.jumps(p, s);
    double sum = 0.0;
    for (long q = 0; q < Np; q++) {
      if (q == p) continue;
      const double Y = Wp + (Npj - P.jumps(q, s)) * gs;
      const double x = Y - P.w(q, s);
      if (x >= 0.0) sum += (pi[q] + eta) * std::exp(-eta * x) * F[q];
    }
    double density = 0.0;
    for (int k = 0; k <= kmax; k++) {
      const double z = Wp + (Npj - k) * gs;
      const double lw = L > 0.0 ? log_poisson(k, L) : 0.0;
      density += std::exp(lw - z * z / (2.0 * ts));
    }
    density /= std::sqrt(2.0 * M_PI * ts);
    double e = density > 0.0 ? sum / ((Np - 1) * density) : 0.0;
    if (!(e >= 0.0)) e = 0.0;  // NaN as well
    out[p] = std::min(e, cap);
  }
}

int price(const SwingModel &M, int m, double refr, long Np, int n, int gen, double *result) {
  if (m < 1) {
    *result = 0.0;
    return 0;
  }
  const double payoff0 = std::max(M.K - M.S0, 0.0);
  Paths P;
  P.Np = Np;
  P.n = n;
  P.dt = M.T / n;
  const long cells = Np * (n + 1);
  // Paths (3), two levels of values, exercise values, residuals, puts.
  quorvel_reserve(quorvel_bytes(9 * cells + 5 * Np, sizeof(double)));
  P.W.assign(cells, 0.0);
  P.N.assign(cells, 0.0);
  P.S.assign(cells, M.S0);
  const double mu = M.r - M.d - M.lambda * std::expm1(M.g) - M.sigma * M.sigma / 2.0;
  const double sq = std::sqrt(P.dt);
  for (long p = 0; p < Np; p++) {
    double W = 0.0, N = 0.0;
    for (int l = 1; l <= n; l++) {
      W += sq * kova_rand_normal(gen);
      N += static_cast<double>(kova_rand_poisson(M.lambda * P.dt, gen));
      P.W[p * (n + 1) + l] = W;
      P.N[p * (n + 1) + l] = N;
      P.S[p * (n + 1) + l] = M.S0 * std::exp(mu * l * P.dt + M.sigma * W + M.g * N);
    }
  }
  // The European put at every node.
  std::vector<double> put(cells);
  for (long p = 0; p < Np; p++)
    for (int l = 0; l <= n; l++) put[p * (n + 1) + l] = M.put(P.spot(p, l), M.T - l * P.dt);
  auto at = [n](long p, int l) { return p * (n + 1) + l; };
  // Steps in the refraction period: at least one, so that a further right
  // is always taken at a later date.
  const int a = std::max(1, static_cast<int>(std::floor(refr / P.dt + 1e-9)));
  std::vector<double> Vprev(cells, 0.0), V(cells), E(cells), C(cells);
  std::vector<double> F(Np), ce(Np), Fneg(Np), ceneg(Np), pi(Np);
  for (int j = 1; j <= m; j++) {
    for (long p = 0; p < Np; p++)
      for (int l = 1; l <= n; l++) E[at(p, l)] = std::max(M.K - P.spot(p, l), 0.0);
    if (j >= 2) {
      // Exercise now and hold j - 1 rights from a steps later on.
      for (int l = 1; l + a <= n; l++) {
        for (long p = 0; p < Np; p++) F[p] = Vprev[at(p, l + a)] - (j - 1) * put[at(p, l + a)];
        // The residual may be negative: its conditional mean is estimated
        // from its positive and negative parts, each clipped at 0.
        for (long p = 0; p < Np; p++) {
          Fneg[p] = std::max(-F[p], 0.0);
          F[p] = std::max(F[p], 0.0);
        }
        conditional_expectations(P, M, l, l + a, F, j * M.K, pi, ce);
        conditional_expectations(P, M, l, l + a, Fneg, j * M.K, pi, ceneg);
        const double disc = std::exp(-M.r * a * P.dt);
        for (long p = 0; p < Np; p++) {
          const double later = disc * (ce[p] - ceneg[p]) + (j - 1) * put[at(p, l)];
          E[at(p, l)] = std::min(E[at(p, l)] + later, j * M.K);
        }
      }
    }
    for (long p = 0; p < Np; p++) {
      V[at(p, n)] = E[at(p, n)];
      C[at(p, n)] = V[at(p, n)] - j * put[at(p, n)];
    }
    const double disc = std::exp(-M.r * P.dt);
    for (int l = n - 1; l >= 1; l--) {
      if (l < n - 1) {
        for (long p = 0; p < Np; p++) {
          F[p] = std::max(C[at(p, l + 1)], 0.0);
          Fneg[p] = std::max(-C[at(p, l + 1)], 0.0);
        }
        conditional_expectations(P, M, l, l + 1, F, j * M.K, pi, ce);
        conditional_expectations(P, M, l, l + 1, Fneg, j * M.K, pi, ceneg);
        for (long p = 0; p < Np; p++) {
          const double Q = j * put[at(p, l)] + disc * (ce[p] - ceneg[p]);
          V[at(p, l)] = E[at(p, l)] >= Q ? E[at(p, l)] : disc * V[at(p, l + 1)];
        }
      } else {
        // One step before maturity at most one exercise remains.
        for (long p = 0; p < Np; p++)
          V[at(p, l)] = E[at(p, l)] >= put[at(p, l)] ? E[at(p, l)] : disc * V[at(p, l + 1)];
      }
      for (long p = 0; p < Np; p++) C[at(p, l)] = V[at(p, l)] - j * put[at(p, l)];
    }
    Vprev.swap(V);
  }
  double mean = 0.0;
  for (long p = 0; p < Np; p++) mean += Vprev[at(p, 1)];
  mean /= static_cast<double>(Np);
  *result = std::max(payoff0, std::exp(-M.r * P.dt) * mean);
  return quorvel_finite({*result});
}
// Past the Monte Carlo work budget the run is refused before any path. The
// European put at every node of every path sums its Poisson series, each
// term two normal distribution values, an exponential and a logarithm
// (about ten updates); each right's conditional expectations visit every
// path of a run for every path of it at every step. A maturity of a million
// years summed a million terms per put.
int swing_work_check(const SwingModel &M, int rights, long Np, int n) {
  const double L = M.lambda * M.T;
  // poisson_cap's count, in floating point: past the budget it overflows int.
  const double terms = L > 0.0 ? L + 12.0 * std::sqrt(L) + 51.0 : 1.0;
  // Work of N paths: a N + b N^2, the puts and the regressions of the
  // kBatches runs of N / kBatches paths each.
  const double a = 10.0 * (n + 1.0) * terms;
  const double b = static_cast<double>(n) * std::max(rights, 1) / kBatches;
  const double most = (std::sqrt(a * a + 4.0 * b * QUORVEL_MC_MAX_WORK) - a) / (2.0 * b);
  const long long hi = std::min(static_cast<long long>(kMaxPaths),
                                static_cast<long long>(std::floor(most)));
  if (hi >= 2 * kBatches)
    return quorvel_count_range_check(
        "MC_Swing_Jump", "N iterations", Np, 2 * kBatches, hi,
        "(the puts at the nodes sum their Poisson series, and each right's conditional "
        "expectations visit every path of a run for every path at every step: more would take "
        "over a minute)");
  Fprintf(0,
          "MC_Swing_Jump: %d steps, %d rights and %.3g jumps expected over the maturity would "
          "take over a minute with any paths (the puts at the nodes sum %.3g terms each); fewer "
          "steps, or a shorter maturity or lower intensity\n",
          n, rights, L, terms);
  return COMPUTATION_FAILED;
}

}  // namespace

int CALC_JUMP1D_STDg_MC_Mnif(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Jump1dModelInputs in = jump1d_model_inputs(Mod);
  const NumFunc_1 *payoff = kStdgPayoff(opt);
  SwingModel M{in.S,    kStdgPayoffStrike(payoff->Par), in.r, in.d, in.sigma, in.lambda,
               in.jump, kStdgMaturity(opt) - in.t0};
  const int m = kStdgNbOfPutExercise(opt);
  const double refr = kStdgRefractingPeriod(opt);
  const long Np = kNIterations(met->Par);
  const int n = kTimeSteps(met->Par);
  const int gen = kRandomGenerator(met->Par);
  if (!(M.sigma > 0.0) || !(M.S0 > 0.0) || !(M.T > 0.0) || !(M.lambda >= 0.0) || n < 2 ||
      Np < 2 * kBatches || Np > kMaxPaths || !(refr >= 0.0) || !std::isfinite(M.g)) {
    Fprintf(2,
            "The simulation needs a positive volatility, spot and time to maturity, %d to %ld "
            "paths (\"N iterations\", shared among %d independent runs) and at least 2 time "
            "steps\n",
            2 * kBatches, kMaxPaths, kBatches);
    return UNTREATED_CASE;
  }
  if (const int err = swing_work_check(M, m, Np, n)) return err;
  if (const int err = kova_rand_init(gen, 1, Np)) return err;
  if (kova_rand_or_quasi(gen) != 0) {
    // Normal and Poisson draws taken in turn from one low-discrepancy
    // coordinate would not be independent.
    Fprintf(2, "This method needs a pseudo-random generator\n");
    return UNTREATED_CASE;
  }
  double sum = 0.0, sum2 = 0.0;
  for (int b = 0; b < kBatches; b++) {
    // The runs draw on from the one stream; the first take the remainder.
    const long share = Np / kBatches + (b < Np % kBatches ? 1 : 0);
    double v = 0.0;
    if (const int st = quorvel_guard([&] { return price(M, m, refr, share, n, gen, &v); }))
      return st;
    sum += v;
    sum2 += v * v;
  }
  const double mean = sum / kBatches;
  kResultPrice(met->Res) = mean;
  kResultSwingErrorPrice(met->Res) =
      std::sqrt(std::max(sum2 / kBatches - mean * mean, 0.0) / (kBatches - 1));
  return 0;
}

PricingMethod JUMP1D_STDg_MC_Mnif =
    quorvel_method("MC_Swing_Jump", kParams, CALC_JUMP1D_STDg_MC_Mnif, kResults,
                   jump1d_stdg_swing_only, CHK_mc, quorvel_method_init<kParams>);
