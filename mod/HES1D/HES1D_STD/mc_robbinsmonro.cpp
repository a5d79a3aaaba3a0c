// European call or put by Euler Monte Carlo with adaptive importance
// sampling: a Robbins-Monro algorithm learns one shift of every Gaussian
// increment of the path, then the price and the delta are estimated under
// the shifted law with the likelihood-ratio weight.
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"

namespace {

enum { RM_ITERATIONS = 0, RM_STEPS = 1, RM_GENERATOR = 2, RM_CONFIDENCE = 3 };

constexpr int kLearning = 5000;

constexpr QuorvelVarList kParams =
    quorvel_list({hes1d_mc_iterations(75000), hes1d_mc_steps(100),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0), hes1d_mc_confidence()});
constexpr auto kRmIterations = quorvel_param<long>(kParams, RM_ITERATIONS, "N iterations");
constexpr auto kRmSteps = quorvel_param<long>(kParams, RM_STEPS, "TimeStepNumber");
constexpr auto kRmGenerator = quorvel_param<int>(kParams, RM_GENERATOR, "RandomGenerator");
constexpr auto kRmConfidence = quorvel_param<double>(kParams, RM_CONFIDENCE, "Confidence Value");

// The gain of the learning phase by the payoff kind, the moneyness K/S0 and
// the current variance.
double gain(bool call, double m, double V0) {
  const int col = m >= 1.2 ? 0 : m >= 1.1 ? 1 : m >= 1.0 ? 2 : m >= 0.9 ? 3 : 4;
  static const double table[4][5] = {{0.005, 0.005, 0.001, 0.001, 0.0005},
                                     {0.005, 0.00025, 0.0005, 0.00025, 0.00025},
                                     {0.005, 0.005, 0.01, 0.01, 0.05},
                                     {0.0005, 0.0025, 0.005, 0.0025, 0.0025}};
  return table[(call ? 0 : 2) + (V0 <= 0.02 ? 0 : 1)][col];
}

}  // namespace

// One Euler step with reflection, driven by standard normals G1 (asset) and
// G2 (independent part of the variance), shifted by s1 and s2; kappa,
// theta, sigma and rho of the inputs.
static void euler_is(double &S, double &V, double h, double mu, const Hes1dInputs &in, double x1,
                     double x2) {
  const double kappa = in.kappa, theta = in.theta, sigma = in.sigma, rho = in.rho;
  const double sq = std::sqrt(V * h);
  S *= 1.0 + mu * h + sq * x1;
  V = std::fabs(V + kappa * (theta - V) * h +
                sigma * sq * (rho * x1 + std::sqrt(1.0 - rho * rho) * x2));
}

int CALC_HES1D_STD_MC_RobbinsMonro_Heston(void *Opt, void *Mod, PricingMethod *met) {
  quorvel_mc_error_visibility(met, RM_GENERATOR, RES_ERROR_PRICE, RES_MC_N);
  if (int err = quorvel_confidence_check(met)) return err;
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  const long M = kRmIterations(met->Par);
  const long Nl = kRmSteps(met->Par);
  const int gen = kRmGenerator(met->Par);
  // The shared Gaussian cache holds 2N normals of one path.
  if (Nl < 1 || 2 * Nl > KOVA_GAUSS_CACHE_SIZE) {
    Fprintf(0, "\"TimeStepNumber\" must be between 1 and %d\n", KOVA_GAUSS_CACHE_SIZE / 2);
    return COMPUTATION_FAILED;
  }
  if (int err = hes1d_mc_guard(in, M, gen, false)) return err;
  const int N = static_cast<int>(Nl);
  const double z = hes1d_mc_z(kRmConfidence(met->Par));
  // Every path reads 2N coordinates: a quasi-random generator is
  // dimensioned to that.
  if (kova_rand_init(gen, 2 * N, M) != 0) {
    Fprintf(0, "The random generator refused the dimension %d of a path\n", 2 * N);
    return DIMENSION_QMC_SEQ_EXCEEDED;
  }
  const double h = in.T / N, mu = in.r - in.q, D = std::exp(-in.r * in.T);
  const bool call = in.payoff->Compute == Call, put = in.payoff->Compute == Put;
  const double g0 = gain(call, in.K() / in.S, in.V0);
  const double a0 = call ? 0.0095 : put ? -0.095 : 0.0, a1 = call ? 0.0075 : put ? -0.075 : 0.0;
  std::vector<double> shift(2 * N, 0.0), cand(2 * N), G(2 * N);
  const auto fill = [&]() {
    kova_rand_gauss(2 * N, 0, 0, gen);
    for (int j = 0; j < N; j++) {
      G[j] = kova_rand_gauss(2 * N, 1, 2 * j, gen);
      G[N + j] = kova_rand_gauss(2 * N, 1, 2 * j + 1, gen);
    }
  };
  long resets = 0;
  for (int i = 0; i < kLearning; i++) {
    fill();
    double S = in.S, V = in.V0, A = 0.0, B = 0.0;
    for (int j = 0; j < N; j++) {
      euler_is(S, V, h, mu, in, G[j], G[N + j]);
      A += shift[j] * G[j] + shift[N + j] * G[N + j];
    }
    for (double s : shift) B += s * s;
    const double f = D * in.payoff->Compute(in.payoff->Par, S);
    const double w = std::exp(B / 2.0 - A), gi = g0 / (i + 1.0);
    double norm = 0.0;
    for (int k = 0; k < 2 * N; k++) {
      cand[k] = shift[k] - gi * (shift[k] - G[k]) * w * f * f;
      norm += cand[k] * cand[k];
    }
    if (std::sqrt(norm) <= std::sqrt(std::log(resets + 1.0) / 10.0) + 50.0) {
      shift = cand;
    } else {
      for (double &s : shift) s = resets % 2 == 0 ? a0 : a1;
      resets++;
    }
  }
  double B = 0.0;
  for (double s : shift) B += s * s;
  Hes1dMcSums sums;
  for (long k = 0; k < M; k++) {
    fill();
    double S = in.S, V = in.V0, A = 0.0;
    for (int j = 0; j < N; j++) {
      euler_is(S, V, h, mu, in, G[j] + shift[j], G[N + j] + shift[N + j]);
      A += shift[j] * G[j] + shift[N + j] * G[N + j];
    }
    const double w = std::exp(-A - B / 2.0);
    const double p = in.payoff->Compute(in.payoff->Par, S) * w;
    sums.add(p, p > 0.0 ? S / in.S * w : 0.0);
  }
  return hes1d_mc_finish(met, sums.results(M, D, z, put), 0);
}

PricingMethod HES1D_STD_MC_RobbinsMonro_Heston =
    quorvel_method("MC_RobbinsMoro_hes", kParams, CALC_HES1D_STD_MC_RobbinsMonro_Heston,
                   quorvel_mc_results, quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc,
                   quorvel_method_init_mc<kParams, RM_GENERATOR>);
