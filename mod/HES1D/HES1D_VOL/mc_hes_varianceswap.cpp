// Variance swap on the realised variance of log returns by stratified Monte
// Carlo: cells of a 41 x 31 grid over the projection of the variance noise
// on the sensitivity vector and the squared length of the spot noise, each
// holding a number of Euler paths proportional to its weight.
#include <cmath>
#include <memory>
#include <vector>

#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"
#include "mod/HES1D/HES1D_VOL/hes1d_vol.h"

namespace {

constexpr int kStrataX = 41, kStrataY = 31;
// Largest "TimeStepNumber".
constexpr long kMaxSteps = 100000;

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 15000),
                  quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 20),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0)});

constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price in 10000 variance points")});

int HES1D_VOL_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "mc_hes_varianceswap";
  return 0;
}

struct RngDeleter {
  void operator()(KovaRng *rng) const { kova_rng_free(&rng); }
};

void draw_normals(std::vector<double> &v, KovaRng *rng) {
  kova_rng_normal_fill(v.data(), static_cast<long>(v.size()), rng);
}

double norm(const std::vector<double> &v) {
  double s = 0;
  for (double x : v) s += x * x;
  return std::sqrt(s);
}

}  // namespace

int CALC_HES1D_VOL_MC_HES_VARIANCESWAP(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dVolInputs in = hes1d_vol_inputs(Opt, Mod);
  long N = 0, Ml = 0;
  int generator = 0;
  if (int err = hes1d_vol_mc_params(met, "MC_HES_VARIANCESWAP", kMaxSteps, N, Ml, generator))
    return err;
  if (!(std::fabs(in.rho) <= 1)) {
    Fprintf(0, "MC_HES_VARIANCESWAP needs |rho| <= 1\n");
    return UNTREATED_CASE;
  }
  const int M = static_cast<int>(Ml);
  if (int err = quorvel_check_budget(quorvel_bytes(5LL * M, sizeof(double)))) return err;
  if (int err = kova_rand_init(generator, 1, M)) return err;
  std::unique_ptr<KovaRng, RngDeleter> rng(kova_rng_create(generator));
  if (rng == nullptr) return MEMORY_ALLOCATION_FAILURE;
  kova_rng_sseed(rng.get(), 0);

  const double T = in.T, dt = T / M, sdt = std::sqrt(dt);
  const double kappa = in.kappa, theta = in.theta, sigma = in.sigma, rho = in.rho, V0 = in.V0;
  const double rhobar = std::sqrt(1 - rho * rho), mu = in.r - in.q;
  const double Kv = in.K() * in.K() / 10000.0;

  // Sensitivity of the realised variance to the variance noise of each step.
  std::vector<double> p(M), W(M), J(M);
  for (int j = 1; j <= M; j++) {
    const double a = sigma * std::sqrt(theta + (V0 - theta) * std::exp(-kappa * j * dt));
    const double c = -kappa - a * a / 2;
    p[j - 1] =
        V0 * rhobar * a * sdt * (std::exp(T * c) - std::exp(j * dt * c)) / std::expm1(dt * c);
  }
  // Weight of the conditional part of each step's variance noise.
  std::vector<double> q(M);
  for (int l = 0; l < M; l++) q[l] = std::sqrt(std::fmax(0.0, 1 - p[l] * p[l]));

  const double dx = 8.0 / 39, dy = 15 * std::sqrt(static_cast<double>(M)) / 29;
  const double half = M / 2.0, log_norm = half * M_LN2 + std::lgamma(half);
  double total = 0;
  for (int k = 0; k < kStrataX; k++) {
    draw_normals(J, rng.get());
    double s = 0;
    for (int l = 0; l < M; l++) s += p[l] * J[l];
    const double phik = kova_normal_density(-4 + k * dx);
    for (int i = 0; i < kStrataY; i++) {
      draw_normals(W, rng.get());
      const double R = norm(W);
      const double y = i * dy;
      // Chi-square density with M degrees of freedom.
      const double f = y > 0 ? std::exp((half - 1) * std::log(y) - y / 2 - log_norm)
                             : (M == 2 ? std::exp(-log_norm) : 0.0);
      const double cell = std::floor(f * static_cast<double>(N) * phik);
      if (!(cell > 0)) continue;
      const long n = static_cast<long>(cell);
      double sum = 0;
      for (long path = 0; path < n; path++) {
        draw_normals(W, rng.get());
        const double scale = R / norm(W);
        for (int l = 0; l < M; l++) J[l] = s * p[l] + q[l] * kova_rng_normal(rng.get());
        double V = V0, rv = 0;
        for (int l = 0; l < M; l++) {
          const double w = W[l] * scale;
          const double Vp = std::fmax(V, 0.0);
          const double ret = std::sqrt(dt * Vp) * w + (mu - V / 2) * dt;
          rv += ret * ret;
          V = std::fmax(0.0, V + kappa * dt * (theta - Vp) +
                                 sigma * std::sqrt(Vp * dt) * (rho * w + rhobar * J[l]));
        }
        // Realised variance annualised over the remaining life.
        sum += rv / T - Kv;
      }
      total += sum / static_cast<double>(N);
    }
  }
  const double price = std::exp(-in.r * T) * dx * dy * total * 10000.0;
  if (int err = hes1d_vol_finite("MC_HES_VARIANCESWAP", {price})) return err;
  met->Res[0].Vvalue.V_DOUBLE = price;
  return 0;
}

int CHK_OPT_HES1D_VOL_MC_HES_VARIANCESWAP(Option *opt, Model *) {
  return hes1d_vol_option_is(opt, "VarianceSwap");
}

PricingMethod HES1D_VOL_MC_HES_VARIANCESWAP =
    quorvel_method("MC_HES_VARIANCESWAP", kParams, CALC_HES1D_VOL_MC_HES_VARIANCESWAP, kResults,
                   CHK_OPT_HES1D_VOL_MC_HES_VARIANCESWAP, CHK_ok, HES1D_VOL_Init);
