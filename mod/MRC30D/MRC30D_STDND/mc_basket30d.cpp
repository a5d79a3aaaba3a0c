// The basket put on thirty stocks with local volatilities and a random
// correlation matrix: the correlations revert towards a level set by the
// index value and are perturbed by a discrete matrix noise; the order of the
// stock move and the correlation move is drawn at every step.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rand.h"
#include "mod/MRC30D/MRC30D_STDND/mrc30d_stdnd.h"

namespace {

enum Basket30dParam { B30_ITERATIONS = 0, B30_STEPS = 1, B30_GENERATOR = 2 };
enum Basket30dResult { B30_RES_PRICE = 0, B30_RES_ERROR_PRICE = 1, B30_RES_N = 2 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 15000),
                  quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 10),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0)});
constexpr auto kB30Iterations = quorvel_param<long>(kParams, B30_ITERATIONS, "N iterations");
constexpr auto kB30Steps = quorvel_param<long>(kParams, B30_STEPS, "TimeStepNumber");
constexpr auto kB30Generator = quorvel_param<int>(kParams, B30_GENERATOR, "RandomGenerator");
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price")});
constexpr auto kResultB30ResPrice = quorvel_param<double>(kResults, B30_RES_PRICE, "Price");
constexpr auto kResultB30ResErrorPrice =
    quorvel_param<double>(kResults, B30_RES_ERROR_PRICE, "Error Price");
static_assert(kResults.n == B30_RES_N);

// The two magnitudes of the noise entries (a law with the moments of a
// standard normal up to the fifth) and the threshold of the larger one.
constexpr double kBig = 2.3344142183389773;   // sqrt(3 + sqrt(6))
constexpr double kSmall = 0.741963784302726;  // sqrt(3 - sqrt(6))
constexpr double kBigBelow = 0.09175170953613694;
// Work of a time step of a path, in the units of QUORVEL_MC_MAX_WORK:
// measured, 240000 paths of 10 steps take about a minute (62 s), so the
// range reaches 250000 paths at the default steps.
constexpr double kWorkPerStep = 400.0;

struct MatFree {
  void operator()(KovaMat *M) const { kova_mat_free(&M); }
};
using MatPtr = std::unique_ptr<KovaMat, MatFree>;

// L = lower Cholesky factor of the d x d C, in the work matrix F.
int cholesky(const std::vector<double> &C, KovaMat *F) {
  std::memcpy(F->array, C.data(), C.size() * sizeof(double));
  if (kova_mat_chol(F) != 0) {
    Fprintf(0, "The correlation matrix is not positive definite\n");
    return NON_DEFINITE_MATRIX;
  }
  return QUORVEL_OK;
}

double index_value(const Mrc30dData &d, const double *S) {
  double I = 0;
  for (int k = 0; k < MRC30D_D; k++) I += d.weights[k] * S[k];
  return I;
}

// C = B B^T with B = chol(C) + sv Y; F and B are work storage of d x d.
int noise_step(std::vector<double> &C, int d, const std::vector<double> &Y, double sv, KovaMat *F,
               std::vector<double> &B) {
  if (int err = cholesky(C, F)) return err;
  for (int k = 0; k < d * d; k++) B[k] = F->array[k] + sv * Y[k];
  for (int k = 0; k < d; k++)
    for (int l = 0; l <= k; l++) {
      double s = 0;
      for (int m = 0; m < d; m++) s += B[k * d + m] * B[l * d + m];
      C[k * d + l] = C[l * d + k] = s;
    }
  return QUORVEL_OK;
}

}  // namespace

double mrc30d_level(double I, double I0, double eta, double gamma) {
  return 1.0 / (1.0 + eta * std::exp(gamma * std::log(I / I0)));
}

void mrc30d_mean_reversion(std::vector<double> &C, int d, double e, double L) {
  for (int k = 0; k < d; k++)
    for (int l = 0; l < d; l++)
      if (k != l) C[k * d + l] = C[k * d + l] * e + (1 - e) * L;
}

int mrc30d_noise_step(std::vector<double> &C, int d, const std::vector<double> &Y, double v) {
  MatPtr F(kova_mat_create(d, d));
  if (!F) return MEMORY_ALLOCATION_FAILURE;
  std::vector<double> B(static_cast<std::size_t>(d) * d);
  return noise_step(C, d, Y, std::sqrt(v), F.get(), B);
}

void mrc30d_normalise(std::vector<double> &C, int d) {
  // 1/sqrt of the diagonal of that moment; at most 30 entries here.
  double scale[64];
  std::vector<double> more;
  double *is = scale;
  if (d > 64) {
    more.resize(d);
    is = more.data();
  }
  for (int k = 0; k < d; k++) is[k] = 1 / std::sqrt(C[k * d + k]);
  for (int k = 0; k < d; k++) {
    double *row = &C[k * d];
    for (int l = 0; l < d; l++) row[l] *= is[k] * is[l];
    row[k] = 1.0;
  }
}

int MCBasket30D(const Mrc30dData &d, const Mrc30dBasketRun &run, double *price, double *error) {
  constexpr int D = MRC30D_D;
  const double T = run.T, r = run.r, kappa = run.kappa, eta = run.eta, gamma = run.gamma,
               a = run.a, K = run.K;
  const long N = run.N, M = run.M;
  const int gen = run.gen;
  // A step of a path factors, perturbs and normalises a correlation matrix
  // of order 30 (some tens of thousands of operations) besides moving the
  // 30 stocks. Two paths at least for a standard error.
  if (int err = quorvel_mc_work_check("MC_BASKET30D", "N iterations", N, 2, "TimeStepNumber", M,
                                      kWorkPerStep))
    return err;
  const double dt = T / static_cast<double>(M), sdt = std::sqrt(dt);
  const double I0 = index_value(d, d.spots.data());
  if (!(I0 > 0)) {
    Fprintf(0, "The initial index value must be positive\n");
    return COMPUTATION_FAILED;
  }
  const double v = 13 * (a * a * dt) * (a * a * dt) + a * a * dt;
  const double e = std::exp(-2 * kappa * dt);
  if (int err = kova_rand_init(gen, 1, N)) return err;
  return quorvel_guard([&]() -> int {
    MatPtr F(kova_mat_create(D, D));
    if (!F) return MEMORY_ALLOCATION_FAILURE;
    std::vector<double> C(D * D), G(D), Y(D * D), Z(D), S(D), U(D * D);
    // Stock step with the current C.
    auto stocks = [&](double t) -> int {
      if (int err = cholesky(C, F.get())) return err;
      for (int k = 0; k < D; k++) {
        double z = 0;
        for (int m = 0; m <= k; m++) z += F->array[k * D + m] * G[m];
        Z[k] = sdt * z;
      }
      for (int k = 0; k < D; k++) {
        const double sigma = mrc30d_local_vol(d, k, t, S[k]);
        S[k] = std::exp(std::log(S[k]) + (r - sigma * sigma / 2) * dt + sigma * Z[k]);
      }
      return QUORVEL_OK;
    };
    // Noise step and normalisation.
    auto noise = [&]() -> int {
      if (int err = noise_step(C, D, Y, std::sqrt(v), F.get(), U)) return err;
      mrc30d_normalise(C, D);
      return QUORVEL_OK;
    };
    auto revert = [&](double I) {
      if (kappa != 0) mrc30d_mean_reversion(C, D, e, mrc30d_level(I, I0, eta, gamma));
    };
    double sum = 0, sum2 = 0;
    for (long p = 0; p < N; p++) {
      C = d.C0;
      S = d.spots;
      for (long m = 0; m < M; m++) {
        const double t = static_cast<double>(m) * dt;
        kova_rand_normal_fill(G.data(), D, gen);
        kova_rand_uni_fill(Y.data(), D * D, gen);
        for (int k = 0; k < D * D; k++) {
          const double x = 2 * Y[k] - 1;
          const double mag = std::fabs(x) < kBigBelow ? kBig : kSmall;
          Y[k] = x < 0 ? -mag : mag;
        }
        if (kova_rand_uni(gen) <= 0.5) {
          if (int err = stocks(t)) return err;
          revert(index_value(d, S.data()));
          if (int err = noise()) return err;
        } else {
          const double I = index_value(d, S.data());
          if (int err = noise()) return err;
          revert(I);
          if (int err = stocks(t)) return err;
        }
      }
      const double x = std::fmax(K - index_value(d, S.data()), 0.0);
      sum += x;
      sum2 += x * x;
    }
    const double n = static_cast<double>(N), D2 = std::exp(-r * T);
    *price = D2 * sum / n;
    *error = std::sqrt(std::fabs(D2 * D2 * sum2 / n - *price * *price) / n);
    return quorvel_finite({*price, *error});
  });
}

int CALC_MRC30D_STDND_MC_BASKET30D(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  Mrc30dData data;
  if (int err = quorvel_guard([&] { return mrc30d_load(mod, &data); })) return err;
  const double T = kStdndMaturity(opt) - kMrc30dCurrentDate(mod);
  const double K = kStdndPayoffStrike(kStdndPayoff(opt)->Par);
  const double r = std::log(1.0 + kMrc30dInterest(mod) / 100.0);
  const Mrc30dBasketRun run{T,
                            r,
                            kMrc30dKappa(mod),
                            kMrc30dEta(mod),
                            kMrc30dGamma(mod),
                            kMrc30dA(mod),
                            K,
                            kB30Iterations(met->Par),
                            kB30Steps(met->Par),
                            kB30Generator(met->Par)};
  return MCBasket30D(data, run, &kResultB30ResPrice(met->Res), &kResultB30ResErrorPrice(met->Res));
}

static constexpr QuorvelAccepts MRC30D_STDND_MC_BASKET30D_accepts =
    quorvel_accepts({"PutBasketEuro_nd"});

PricingMethod MRC30D_STDND_MC_BASKET30D = quorvel_method(
    "MC_BASKET30D", kParams, CALC_MRC30D_STDND_MC_BASKET30D, kResults,
    quorvel_chk_accepts<MRC30D_STDND_MC_BASKET30D_accepts>, CHK_mc, quorvel_method_init<kParams>);
