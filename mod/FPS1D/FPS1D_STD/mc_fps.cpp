// European options under the FPS1D model by Monte Carlo: exact simulation
// of the factor and of its driving Brownian motion, a log-Euler step of the
// spot, antithetic spot increments, Richardson extrapolation between n and
// 2n steps and step doubling until two extrapolated prices agree.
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
#include "mod/FPS1D/FPS1D_STD/fps1d_std.h"
#include "mod/FPS1D/fps1d.h"
#include "opt/STD/STD.h"

namespace {

enum FpsParam { FPS_ITERATIONS = 0, FPS_GENERATOR = 1, FPS_CONFIDENCE = 2 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 62000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
constexpr auto kFpsIterations = quorvel_param<long>(kParams, FPS_ITERATIONS, "N iterations");
constexpr auto kFpsGenerator = quorvel_param<int>(kParams, FPS_GENERATOR, "RandomGenerator");
constexpr auto kFpsConfidence = quorvel_param<double>(kParams, FPS_CONFIDENCE, "Confidence Value");

// Agreement of two successive extrapolated prices that ends the doubling.
constexpr double kTolerance = 0.0015;
// Largest number of coarse steps.
constexpr int kMaxCoarse = 16;
// Work of a path at most: the fine steps of every refinement (2 + 4 + ... +
// 2 kMaxCoarse) for the factor and for the spot.
constexpr double kWorkPerPath = 2.0 * 2.0 * (2 * kMaxCoarse - 1);

// Coarse and fine terminal spots from s: sigma_i = sigma_F e^(Y_i) on the
// fine nodes, dW the spot's fine increments (sign applied), dB the
// factor's.
// The maturity, correlation and rates come from p, the start spot is s.
void XT(double out[2], const std::vector<double> &dW, double sign, const std::vector<double> &dB,
        const std::vector<double> &vol, int n, const Fps1dParams &p, double s) {
  const double T = p.T, rho = p.rho, r = p.r, q = p.q;
  const double rb = std::sqrt(1.0 - rho * rho), delta = T / (2.0 * n);
  double Lf = 0.0, Lc = 0.0;
  for (int i = 0; i < 2 * n; i++) {
    const double v = vol[i];
    Lf += v * (rb * sign * dW[i] + rho * dB[i]) - 0.5 * v * v * delta;
    if (i % 2 == 0)
      Lc += v * (rb * sign * (dW[i] + dW[i + 1]) + rho * (dB[i] + dB[i + 1])) - v * v * delta;
  }
  const double growth = s * std::exp((r - q) * T);
  out[0] = growth * std::exp(Lc);
  out[1] = growth * std::exp(Lf);
}

}  // namespace

Fps1dEstimate prix_es_delta(int generator, NumFunc_1 *payoff, int n, long N, const Fps1dParams &p) {
  const int steps = 2 * n;
  const double delta = p.T / steps, sqrt_delta = std::sqrt(delta);
  const double eps = 1e-4 * p.S0;
  // Exact law of the factor and of its Brownian increment over a fine step:
  // Y_j = (Y_(j-1) + a_n N1) e^(-alpha delta), dB = H N1 + sqrt(delta - H^2) N2.
  const double decay = std::exp(-p.alpha * delta);
  const double a_n = p.nu * std::sqrt(std::expm1(2.0 * p.alpha * delta));
  const double H =
      a_n != 0.0 ? p.nu * std::sqrt(2.0 * p.alpha) * std::expm1(p.alpha * delta) / (p.alpha * a_n)
                 : sqrt_delta;
  const double H2 = std::sqrt(std::fmax(0.0, delta - H * H));
  std::vector<double> vol(steps), dB(steps), dW(steps);
  double sP_f = 0, sP_c = 0, sQ_f = 0, sQ_c = 0, sE2 = 0, sG2 = 0;
  for (long path = 0; path < N; path++) {
    double Y = p.Y0;
    for (int j = 0; j < steps; j++) {
      vol[j] = p.sigma_F * std::exp(Y);
      const double N1 = kova_rand_normal(generator);
      const double N2 = kova_rand_normal(generator);
      Y = (Y + a_n * N1) * decay;
      dB[j] = H * N1 + H2 * N2;
    }
    for (int j = 0; j < steps; j++) dW[j] = sqrt_delta * kova_rand_normal(generator);
    double a[2], b[2], c[2], d[2];
    XT(a, dW, 1.0, dB, vol, n, p, p.S0);
    XT(b, dW, -1.0, dB, vol, n, p, p.S0);
    XT(c, dW, 1.0, dB, vol, n, p, p.S0 + eps);
    XT(d, dW, -1.0, dB, vol, n, p, p.S0 + eps);
    auto pay = [payoff](double s) { return payoff->Compute(payoff->Par, s); };
    const double P_c = (pay(a[0]) + pay(b[0])) / 2.0, P_f = (pay(a[1]) + pay(b[1])) / 2.0;
    const double Q_c = (pay(c[0]) + pay(d[0])) / 2.0, Q_f = (pay(c[1]) + pay(d[1])) / 2.0;
    sP_f += P_f;
    sP_c += P_c;
    sQ_f += Q_f;
    sQ_c += Q_c;
    const double E = 2.0 * P_f - P_c;
    const double G = (2.0 * (Q_f - P_f) - (Q_c - P_c)) / eps;
    sE2 += E * E;
    sG2 += G * G;
  }
  const double D = std::exp(-p.r * p.T), n_paths = static_cast<double>(N);
  Fps1dEstimate e;
  e.price = D * (2.0 * sP_f - sP_c) / n_paths;
  e.delta = (D * (2.0 * sQ_f - sQ_c) / n_paths - e.price) / eps;
  e.err_price = 2.0 * std::sqrt(std::fmax(0.0, D * D * sE2 / n_paths - e.price * e.price)) /
                std::sqrt(n_paths);
  e.err_delta = 2.0 * std::sqrt(std::fmax(0.0, D * D * sG2 / n_paths - e.delta * e.delta)) /
                std::sqrt(n_paths);
  return e;
}

Fps1dEstimate fps1d_refined(int generator, NumFunc_1 *payoff, long N, const Fps1dParams &p,
                            double tol, int *last_n) {
  int n = 1;
  Fps1dEstimate prev = prix_es_delta(generator, payoff, n, N, p);
  n = 2;
  Fps1dEstimate last = prix_es_delta(generator, payoff, n, N, p);
  while (std::fabs(4.0 / 3.0 * (prev.price - last.price)) > tol && n < kMaxCoarse) {
    n *= 2;
    prev = last;
    last = prix_es_delta(generator, payoff, n, N, p);
  }
  if (last_n != nullptr) *last_n = n;
  return last;
}

int CALC_FPS1D_STD_MC_FPS(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const Fps1dParams p{kFps1dSpot(mod),
                      std::log(1.0 + kFps1dInterest(mod) / 100.0),
                      std::log(1.0 + kFps1dDividend(mod) / 100.0),
                      kStdMaturity(opt) - kFps1dCurrentDate(mod),
                      kFps1dCurrentY(mod),
                      kFps1dAlpha(mod),
                      kFps1dNu(mod),
                      kFps1dRho(mod),
                      kFps1dSigmaF(mod)};
  const long N = kFpsIterations(met->Par);
  const int generator = kFpsGenerator(met->Par);
  const double c = kFpsConfidence(met->Par);
  // At least two paths for a standard error.
  if (int err = quorvel_mc_paths_check("MC_FPS", "N iterations", N, kWorkPerPath, 2)) return err;
  if (!(p.alpha >= 0.0) || !(std::fabs(p.rho) <= 1.0) || !(c > 0.0 && c < 1.0)) {
    Fprintf(0,
            "The method needs a \"Speed of Mean Reversion\" not negative, |\"Rho\"| at most 1 "
            "and a \"Confidence Value\" between 0 and 1\n");
    return COMPUTATION_FAILED;
  }
  if (const int st = kova_rand_init(generator, 1, N)) return st;
  const double z = kova_inv_cdfnor(1.0 - (1.0 - c) / 2.0);
  const Fps1dEstimate e = fps1d_refined(generator, kStdPayoff(opt), N, p, kTolerance, nullptr);
  VAR *res = met->Res;
  kResPrice(res) = e.price;
  kResDelta(res) = e.delta;
  kResErrorPrice(res) = e.err_price;
  kResErrorDelta(res) = e.err_delta;
  kResInfPrice(res) = e.price - z * e.err_price;
  kResSupPrice(res) = e.price + z * e.err_price;
  kResInfDelta(res) = e.delta - z * e.err_delta;
  kResSupDelta(res) = e.delta + z * e.err_delta;
  if (quorvel_finite({e.price, e.delta, e.err_price, e.err_delta}) != 0) {
    Fprintf(0, "The simulation gave values that are not numbers for these inputs\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

// Every European standard option, whatever its payoff.
static constexpr QuorvelAccepts FPS1D_STD_MC_FPS_accepts =
    quorvel_accepts_exercise(STD_EXERCISE, 0);

PricingMethod FPS1D_STD_MC_FPS =
    quorvel_method("MC_FPS", kParams, CALC_FPS1D_STD_MC_FPS, quorvel_mc_results,
                   quorvel_chk_accepts<FPS1D_STD_MC_FPS_accepts>, CHK_mc,
                   quorvel_method_init_mc<kParams, FPS_GENERATOR>);
