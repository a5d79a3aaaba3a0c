// European call and put in the Scott model by multilevel Monte Carlo with
// the mixing formula: the log-volatility is simulated exactly, and given
// its path the option is a Black-Scholes price on a shifted spot.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/utilities/sample_error.h"
#include "common/memory_budget.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"
#include "mod/SCOTT1D/SCOTT1D_STD/scott1d_std.h"

namespace {

enum MlmcParam { MLMC_ITERATIONS = 0, MLMC_GENERATOR = 1, MLMC_ACCURACY = 2 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 1000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Accuracy", QUORVEL_REALTYPE, 0.05)});
constexpr auto kMlmcIterations = quorvel_param<long>(kParams, MLMC_ITERATIONS, "N iterations");
constexpr auto kMlmcGenerator = quorvel_param<int>(kParams, MLMC_GENERATOR, "RandomGenerator");
constexpr auto kMlmcAccuracy = quorvel_param<double>(kParams, MLMC_ACCURACY, "Accuracy");
enum MlmcResult { MLMC_PRICE = 0, MLMC_ERROR_PRICE, MLMC_NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price")});
constexpr auto kResultMlmcPrice = quorvel_param<double>(kResults, MLMC_PRICE, "Price");
constexpr auto kResultMlmcErrorPrice =
    quorvel_param<double>(kResults, MLMC_ERROR_PRICE, "Error Price");

// Samples are drawn and priced in batches of at most this many.
constexpr long kBatch = 10000;
// Largest number of path steps (samples times steps, over all levels) a
// run may plan.
constexpr double kMaxWork = 4294967296.0;
// Work of one sample on every level a run takes at least (levels 0 to 4,
// 1 + 2 + 4 + 8 + 16 steps), for the spot and its volatility factor.
constexpr double kWorkPerSample = 2.0 * 31.0;

// The running sums of a level: of the differences Y and of their squares.
struct LevelSums {
  double n = 0.0, s1 = 0.0, s2 = 0.0;
};

// Black-Scholes call S N(d1) - K e^{-rT} N(d2); a zero volatility gives the
// discounted intrinsic value.
double bs_call(double vol, double S, double r, double K, double T) {
  if (vol == 0.0) return std::max(S - K * std::exp(-r * T), 0.0);
  const double sd = vol * std::sqrt(T);
  const double d1 = (std::log(S / K) + (r + 0.5 * vol * vol) * T) / sd;
  return S * cdf_nor(d1) - K * std::exp(-r * T) * cdf_nor(d1 - sd);
}

// The level estimator: adds n samples of level l to the sums.
struct LevelEstimator {
  const OuSvInputs &in;
  int gen;
  std::vector<double> z1, z2, z3, X, I, A, Ic, Ac, dWc, sigc;

  LevelEstimator(const OuSvInputs &inputs, int generator) : in(inputs), gen(generator) {
    for (std::vector<double> *v : {&z1, &z2, &z3, &X, &I, &A, &Ic, &Ac, &dWc, &sigc})
      v->resize(kBatch);
  }

  double conditional_price(double integrated, double shift) const {
    const double c = std::sqrt(1.0 - in.rho * in.rho) / std::sqrt(in.T);
    const double vol = c * std::sqrt(integrated);
    const double S = in.S0 * std::exp(0.5 * vol * vol * in.T + shift - in.q * in.T);
    return bs_call(vol, S, in.r, in.K, in.T);
  }

  void run(int l, long n, LevelSums *sums) {
    const double T = in.T, kappa = in.kappa, nu = in.nu, rho = in.rho;
    const double steps = std::ldexp(1.0, l), h = T / steps, hc = 2.0 * h;
    const double e = std::exp(-kappa * h);
    const double s = nu * std::sqrt((1.0 - std::exp(-2.0 * kappa * h)) / (2.0 * kappa));
    const double a = nu * (1.0 - e) / (kappa * s), b = std::sqrt(std::max(h - a * a, 0.0));
    const double mu = (1.0 - e) * (in.theta - in.V0);
    const double sig0 = std::exp(in.V0);
    for (long done = 0; done < n;) {
      const long m = std::min(kBatch, n - done);
      if (l == 0) {
        kova_rand_normal_fill(z1.data(), m, gen);
        kova_rand_normal_fill(z2.data(), m, gen);  // drawn, not used
        for (long j = 0; j < m; j++) {
          const double Iv = sig0 * sig0 * T;
          const double Av = rho * sig0 * std::sqrt(T) * z1[j] - 0.5 * sig0 * sig0 * T;
          const double Pf = conditional_price(Iv, Av);
          sums->s1 += Pf;
          sums->s2 += Pf * Pf;
        }
      } else {
        std::fill(X.begin(), X.begin() + m, 0.0);
        std::fill(I.begin(), I.begin() + m, 0.0);
        std::fill(A.begin(), A.begin() + m, 0.0);
        std::fill(Ic.begin(), Ic.begin() + m, 0.0);
        std::fill(Ac.begin(), Ac.begin() + m, 0.0);
        std::fill(dWc.begin(), dWc.begin() + m, 0.0);
        const long nsteps = 1L << l;
        for (long k = 0; k < nsteps; k++) {
          kova_rand_normal_fill(z1.data(), m, gen);
          kova_rand_normal_fill(z2.data(), m, gen);
          kova_rand_normal_fill(z3.data(), m, gen);  // drawn, not used
          // The coarse volatility is the fine one at the even points.
          if (k % 2 == 0)
            for (long j = 0; j < m; j++) sigc[j] = sig0 * std::exp(X[j]);
          for (long j = 0; j < m; j++) {
            const double sig = sig0 * std::exp(X[j]);
            const double dW = a * z1[j] + b * z2[j];
            I[j] += sig * sig * h;
            A[j] += rho * sig * dW - 0.5 * sig * sig * h;
            X[j] = e * X[j] + mu + s * z1[j];
            dWc[j] += dW;
          }
          if (k % 2 == 1) {
            for (long j = 0; j < m; j++) {
              Ic[j] += sigc[j] * sigc[j] * hc;
              Ac[j] += rho * sigc[j] * dWc[j] - 0.5 * sigc[j] * sigc[j] * hc;
              dWc[j] = 0.0;
            }
          }
        }
        for (long j = 0; j < m; j++) {
          const double Y = conditional_price(I[j], A[j]) - conditional_price(Ic[j], Ac[j]);
          sums->s1 += Y;
          sums->s2 += Y * Y;
        }
      }
      done += m;
    }
    sums->n += static_cast<double>(n);
  }
};

}  // namespace

int MCMultiLevelScott(const OuSvInputs &in, long N0, int generator, double accuracy, double *price,
                      int *levels, double *error) {
  // Each level draws at least N0 samples: at least two for a variance.
  if (int err = quorvel_mc_paths_check("MC_MultiLevel", "N iterations", N0, kWorkPerSample, 2))
    return err;
  if (!(accuracy > 0.0) || !std::isfinite(accuracy)) {
    Fprintf(0, "\"Accuracy\" must be positive\n");
    return COMPUTATION_FAILED;
  }
  if (kova_rand_init(generator, 1, N0) != 0 || kova_rand_or_quasi(generator) != KOVA_MC) {
    Fprintf(0, "MC_MultiLevel needs a pseudo-random generator\n");
    return COMPUTATION_FAILED;
  }
  return quorvel_guard([&]() -> int {
    quorvel_reserve(quorvel_bytes(10 * kBatch, sizeof(double)));
    LevelEstimator est(in, generator);
    std::vector<LevelSums> sums;
    int L = -1;
    double work = 0.0;
    for (;;) {
      L++;
      sums.push_back(LevelSums());
      est.run(L, N0, &sums[L]);
      work += static_cast<double>(N0) * std::ldexp(1.0, L);
      // Variances, costs and the optimal sample counts.
      std::vector<double> V(L + 1), target(L + 1);
      double total = 0.0;
      for (int l = 0; l <= L; l++) {
        const double mean = sums[l].s1 / sums[l].n;
        V[l] = std::max(sums[l].s2 / sums[l].n - mean * mean, 0.0);
        total += std::sqrt(V[l] * std::ldexp(1.0, l));
      }
      double planned = work;
      for (int l = 0; l <= L; l++) {
        const double opt =
            std::ceil(2.0 / (accuracy * accuracy) * std::sqrt(V[l] / std::ldexp(1.0, l)) * total);
        target[l] = std::max(opt, static_cast<double>(N0));
        if (target[l] > sums[l].n) planned += (target[l] - sums[l].n) * std::ldexp(1.0, l);
      }
      if (!(planned <= kMaxWork)) {
        Fprintf(0,
                "MC_MultiLevel: the accuracy %g needs more than 2^32 path steps for these "
                "inputs\n",
                accuracy);
        return COMPUTATION_FAILED;
      }
      for (int l = 0; l <= L; l++) {
        if (target[l] > sums[l].n) {
          const long extra = static_cast<long>(target[l] - sums[l].n);
          est.run(l, extra, &sums[l]);
        }
      }
      work = planned;
      if (L > 1 && (1L << L) >= 16) {
        const double m = std::max(0.5 * std::fabs(sums[L - 1].s1 / sums[L - 1].n),
                                  std::fabs(sums[L].s1 / sums[L].n));
        if (accuracy / std::sqrt(2.0) > m || (1L << L) > 1024) break;
      }
    }
    double call = 0.0;
    for (int l = 0; l <= L; l++) call += sums[l].s1 / sums[l].n;
    *price = in.put ? call - in.S0 * std::exp(-in.q * in.T) + in.K * std::exp(-in.r * in.T) : call;
    if (levels != nullptr) *levels = L;
    // The levels draw independent samples: the variances of their means add
    // (the put's parity terms are constants).
    double var = 0.0;
    for (int l = 0; l <= L; l++) {
      const double e = sample_mean_error(sums[l].s1, sums[l].s2, sums[l].n);
      var += e * e;
    }
    if (error != nullptr) *error = std::sqrt(var);
    return quorvel_finite({*price, std::sqrt(var)});
  });
}

int CALC_SCOTT1D_STD_MC_MultiLevel_Scott(void *Opt, void *Mod, PricingMethod *met) {
  const OuSvInputs in = ou_sv_inputs(Opt, Mod);
  if (int err = ou_sv_refuse(in)) return err;
  double price = 0.0, error = 0.0;
  if (int err = MCMultiLevelScott(in, kMlmcIterations(met->Par), kMlmcGenerator(met->Par),
                                  kMlmcAccuracy(met->Par), &price, nullptr, &error))
    return err;
  kResultMlmcPrice(met->Res) = price;
  kResultMlmcErrorPrice(met->Res) = error;
  return 0;
}

int CHK_OPT_SCOTT1D_STD_MC_MultiLevel_Scott(Option *opt, Model *) {
  return ou_sv_european_call_put(opt);
}

PricingMethod SCOTT1D_STD_MC_MultiLevel_Scott =
    quorvel_method("MC_MultiLevel", kParams, CALC_SCOTT1D_STD_MC_MultiLevel_Scott, kResults,
                   CHK_OPT_SCOTT1D_STD_MC_MultiLevel_Scott, CHK_mc, quorvel_method_init<kParams>);
