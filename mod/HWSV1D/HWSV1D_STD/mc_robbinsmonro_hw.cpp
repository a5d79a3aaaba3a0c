// European call or put under the Hull-White stochastic-variance model by an
// Euler Monte Carlo with Gaussian importance sampling. A Robbins-Monro
// search of 5000 paths first tunes the drift theta of the 2M normals of a
// path (theta1 for the spot's noise at each step, then theta2 for the
// variance's) towards the minimum of the second moment of the discounted
// payoff; the price and the delta are then estimated on N paths shifted by
// theta with the likelihood-ratio weight exp(-theta.G - |theta|^2/2).
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/HWSV1D/HWSV1D_STD/hwsv1d_std.h"
#include "mod/HWSV1D/hwsv1d.h"
#include "opt/STD/STD.h"

namespace {

enum { RM_ITERATIONS = 0, RM_STEPS = 1, RM_GENERATOR = 2, RM_CONFIDENCE = 3 };

// Paths of the drift search.
constexpr int kLearning = 5000;
// The variance is capped at this level.
constexpr double kVarianceCap = 2.0;
// A path uses 2M normals of the shared Gaussian cache.
constexpr long kMaxSteps = KOVA_GAUSS_CACHE_SIZE / 2;

// 40000 paths hold the standard error of the default put (worth 0.81) within
// 1% of it (1.6% at 10000) in about half a second.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 40000),
                  quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 100),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
constexpr auto kRmIterations = quorvel_param<long>(kParams, RM_ITERATIONS, "N iterations");
constexpr auto kRmSteps = quorvel_param<long>(kParams, RM_STEPS, "TimeStepNumber");
constexpr auto kRmGenerator = quorvel_param<int>(kParams, RM_GENERATOR, "RandomGenerator");
constexpr auto kRmConfidence = quorvel_param<double>(kParams, RM_CONFIDENCE, "Confidence Value");

// Fills the 2M normals of one path from the shared Gaussian cache, where
// step j reads entries 2j (spot) and 2j + 1 (variance). They are stored in
// the drift's order, G1 of the M steps then G2, so that component k of the
// drift always shifts, and is weighted against, the normal G_k.
void draw_path_normals(std::vector<double> &G, int gen) {
  const int n = static_cast<int>(G.size()), M = n / 2;
  kova_rand_gauss(n, 0, 0, gen);
  for (int j = 0; j < M; j++) {
    G[j] = kova_rand_gauss(n, 1, 2 * j, gen);
    G[M + j] = kova_rand_gauss(n, 1, 2 * j + 1, gen);
  }
}

struct HwSv1dPath {
  double S0, V0, drift_dt, dt, mu, xi, rho;
  int M;
  // S_M of the path driven by G + shift (shift null: no shift); step j
  // takes G1_j = G[j] and G2_j = G[M + j].
  double operator()(const std::vector<double> &G, const std::vector<double> *shift) const {
    double S = S0, V = V0;
    for (int j = 0; j < M; j++) {
      double x1 = G[j], x2 = G[M + j];
      if (shift != nullptr) {
        x1 += (*shift)[j];
        x2 += (*shift)[M + j];
      }
      hwsv1d_euler_step(S, V, drift_dt, dt, mu, xi, rho, x1, x2);
    }
    return S;
  }
};

int CALC_HWSV1D_STD_MC_RobbinsMonro_HullWhite(void *Opt, void *Mod, PricingMethod *met) {
  quorvel_mc_error_visibility(met, RM_GENERATOR, RES_ERROR_PRICE, RES_MC_N);
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const long N = kRmIterations(met->Par);
  const long steps = kRmSteps(met->Par);
  const int gen = kRmGenerator(met->Par);
  const double confidence = kRmConfidence(met->Par);
  if (N < 2) {
    Fprintf(0, "\"N iterations\" must be at least 2 for a standard error\n");
    return COMPUTATION_FAILED;
  }
  if (steps < 1 || steps > kMaxSteps) {
    Fprintf(0, "\"TimeStepNumber\" must be between 1 and %ld\n", kMaxSteps);
    return COMPUTATION_FAILED;
  }
  // A step of a path moves the rate and the variance, the pilot's paths
  // included: about one and a half units of work.
  if (int err = quorvel_mc_work_check("MC_RobbinsMoro_HW", "N iterations", N, 2, "TimeStepNumber",
                                      steps, 1.5))
    return err;
  if (!(confidence > 0.0 && confidence < 1.0)) {
    Fprintf(0, "\"Confidence Value\" must lie strictly between 0 and 1\n");
    return COMPUTATION_FAILED;
  }
  if (!(kHwsv1dCurrentVariance(mod) >= 0.0) || !(std::fabs(kHwsv1dRho(mod)) <= 1.0)) {
    Fprintf(0, "\"Current Variance\" must not be negative and \"Rho\" must lie in [-1, 1]\n");
    return COMPUTATION_FAILED;
  }
  const int M = static_cast<int>(steps);
  const double z = kova_inv_cdfnor(1.0 - (1.0 - confidence) / 2.0);
  if (int code = kova_rand_init(gen, M, N)) return code;

  NumFunc_1 *payoff = kStdPayoff(opt);
  const bool call = payoff->Compute == Call;
  const double K = kStdPayoffStrike(payoff->Par);
  const double S0 = kHwsv1dSpot(mod);
  const double T = kStdMaturity(opt) - kHwsv1dCurrentDate(mod);
  const double r = std::log(1.0 + kHwsv1dInterest(mod) / 100.0);
  const double q = std::log(1.0 + kHwsv1dDividend(mod) / 100.0);
  const double dt = T / M, e = std::exp(-r * T);
  const HwSv1dPath path{S0,
                        kHwsv1dCurrentVariance(mod),
                        (r - q) * dt,
                        dt,
                        kHwsv1dMean(mod),
                        kHwsv1dVolOfVol(mod),
                        kHwsv1dRho(mod),
                        M};
  auto pay = [payoff](double S) { return payoff->Compute(payoff->Par, S); };

  double price = 0, delta = 0, err_price = 0, err_delta = 0;
  const int status = quorvel_guard([&]() -> int {
    const std::size_t n = 2 * static_cast<std::size_t>(M);
    std::vector<double> theta(n, 0.0), G(n), g(n), admissible(n, 0.0);
    // Drift search.
    const double gamma0 = hwsv1d_rm_initial_gain(call, S0, K);
    int resets = 0;
    auto radius = [&resets]() { return std::sqrt(std::log(resets + 1.0) / 6.0) + 1.0; };
    for (int i = 0; i < kLearning; i++) {
      draw_path_normals(G, gen);
      const double P = pay(path(G, nullptr));
      double theta2 = 0, thetaG = 0;
      for (std::size_t k = 0; k < n; k++) {
        theta2 += theta[k] * theta[k];
        thetaG += theta[k] * G[k];
      }
      const double L = std::exp(theta2 / 2 - thetaG), gamma = gamma0 / (i + 1);
      const double factor = L * (e * P) * (e * P);
      double norm2 = 0;
      for (std::size_t k = 0; k < n; k++) {
        g[k] = theta[k] - gamma * (theta[k] - G[k]) * factor;
        norm2 += g[k] * g[k];
      }
      // A step that is not a number fails the test too.
      if (std::sqrt(norm2) <= radius()) {
        theta.swap(g);
        admissible = theta;
      } else {
        const double value = hwsv1d_rm_reset_value(resets);
        for (double &t : theta) t = value;
        resets++;
        if (value * std::sqrt(static_cast<double>(n)) <= radius()) admissible = theta;
      }
    }
    // A search that ends on a reset point outside the ball (0.725 in each
    // of the 2M components lies outside it but for the smallest M) would
    // weight the paths by exp(-theta.G - |theta|^2/2) with |theta|^2 =
    // 1.05 M, whose variance no sample can estimate: the simulation uses the
    // last drift that lay inside the ball instead.
    theta.swap(admissible);
    double theta2 = 0;
    for (double t : theta) theta2 += t * t;
    // Main simulation.
    double sp = 0, sp2 = 0, sd = 0, sd2 = 0;
    for (long k = 0; k < N; k++) {
      draw_path_normals(G, gen);
      double thetaG = 0;
      for (std::size_t c = 0; c < n; c++) thetaG += theta[c] * G[c];
      const double w = std::exp(-thetaG - theta2 / 2);
      const double ST = path(G, &theta);
      const double p = pay(ST) * w, d = p > 0 ? ST / S0 * w : 0.0;
      sp += p;
      sp2 += p * p;
      sd += d;
      sd2 += d * d;
    }
    const double Nd = static_cast<double>(N);
    const double mp = sp / Nd, md = sd / Nd;
    price = e * mp;
    err_price = e * std::sqrt(std::fmax(sp2 / Nd - mp * mp, 0.0)) / std::sqrt(Nd - 1.0);
    delta = call ? e * md : -e * md;
    err_delta = e * std::sqrt(std::fmax(sd2 / Nd - md * md, 0.0)) / std::sqrt(Nd - 1.0);
    return 0;
  });
  if (status != 0) return status;
  VAR *res = met->Res;
  kResPrice(res) = price;
  kResDelta(res) = delta;
  kResErrorPrice(res) = err_price;
  kResErrorDelta(res) = err_delta;
  kResInfPrice(res) = price - z * err_price;
  kResSupPrice(res) = price + z * err_price;
  kResInfDelta(res) = delta - z * err_delta;
  kResSupDelta(res) = delta + z * err_delta;
  if (quorvel_finite({price, delta, err_price, err_delta}) != 0) {
    Fprintf(0, "The simulation gave values that are not numbers for these inputs\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

}  // namespace

double hwsv1d_rm_initial_gain(bool call, double S0, double K) {
  if (S0 == K) return call ? 0.01 : 0.1;
  const bool in_the_money = call ? S0 > K : S0 < K;
  return in_the_money ? 0.001 : 5.0;
}

double hwsv1d_rm_reset_value(int c) { return c % 2 == 0 ? 0.0925 : 0.725; }

void hwsv1d_euler_step(double &S, double &V, double drift_dt, double dt, double mu, double xi,
                       double rho, double x1, double x2) {
  const double sqdt = std::sqrt(dt);
  const double W2 = rho * x1 + std::sqrt(1.0 - rho * rho) * x2;
  S *= 1.0 + drift_dt + std::sqrt(V) * sqdt * x1;
  V = std::fmin(V * std::exp((mu - xi * xi / 2.0) * dt + xi * sqdt * W2), kVarianceCap);
}

PricingMethod HWSV1D_STD_MC_RobbinsMonro_HullWhite =
    quorvel_method("MC_RobbinsMoro_HW", kParams, CALC_HWSV1D_STD_MC_RobbinsMonro_HullWhite,
                   quorvel_mc_results, quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc,
                   quorvel_method_init_mc<kParams, RM_GENERATOR>);
