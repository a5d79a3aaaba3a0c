// Variance swap on the realised variance of log returns by stratified Monte
// Carlo. The realised variance is driven mostly by two quantities: the
// squared length of the spot noise (W_1..W_M) and the projection of the
// variance noise (J_1..J_M) on the sensitivity vector p of the realised
// variance to it. A 41 x 31 grid of cells over these two (x_k for the
// projection, standard normal; y_i for the squared length, chi-square with
// M degrees of freedom) holds a number of Euler paths proportional to the
// cell's weight, and each path of a cell has the cell's values: its spot
// noise is a uniform direction scaled to length sqrt(y_i), its variance
// noise has the projection x_k on p / |p| and an independent normal
// remainder. The price is the mean of the cells' means weighted by the
// cells' probabilities (over the cells that hold a path), so that the
// paths lost to rounding the cells' counts down do not bias it.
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

  // Sensitivity of the realised variance to the variance noise of each
  // step, and its direction.
  std::vector<double> p(M), W(M), J(M);
  for (int j = 1; j <= M; j++) {
    const double a = sigma * std::sqrt(theta + (V0 - theta) * std::exp(-kappa * j * dt));
    const double c = -kappa - a * a / 2;
    p[j - 1] =
        V0 * rhobar * a * sdt * (std::exp(T * c) - std::exp(j * dt * c)) / std::expm1(dt * c);
  }
  const double pn = norm(p);
  if (pn > 0)
    for (double &v : p) v /= pn;

  const double dx = 8.0 / 39, dy = 15 * std::sqrt(static_cast<double>(M)) / 29;
  const double half = M / 2.0, log_norm = half * M_LN2 + std::lgamma(half);
  double total = 0, weights = 0;
  for (int k = 0; k < kStrataX; k++) {
    const double x = -4 + k * dx;
    const double phik = kova_normal_density(x);
    for (int i = 0; i < kStrataY; i++) {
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
        const double len = norm(W);
        const double scale = len > 0 ? std::sqrt(y) / len : 0.0;
        draw_normals(J, rng.get());
        if (pn > 0) {
          double proj = 0;
          for (int l = 0; l < M; l++) proj += p[l] * J[l];
          for (int l = 0; l < M; l++) J[l] += (x - proj) * p[l];
        }
        double V = V0, rv = 0;
        for (int l = 0; l < M; l++) {
          const double w = W[l] * scale;
          const double Vp = std::fmax(V, 0.0);
          const double ret = std::sqrt(dt * Vp) * w + (mu - Vp / 2) * dt;
          rv += ret * ret;
          // Full truncation: the variance itself is not floored, only where
          // it enters the coefficients (a floored variance drifts upward).
          V += kappa * dt * (theta - Vp) + sigma * std::sqrt(Vp * dt) * (rho * w + rhobar * J[l]);
        }
        // Realised variance annualised over the remaining life.
        sum += rv / T - Kv;
      }
      // The cell's mean weighted by the cell's probability.
      const double weight = f * phik;
      total += weight * sum / static_cast<double>(n);
      weights += weight;
    }
  }
  if (weights == 0) {
    met->Res[RES_PRICE].Vvalue.V_DOUBLE = 0.0;
    return 0;
  }
  const double price = std::exp(-in.r * T) * total / weights * 10000.0;
  if (int err = hes1d_vol_finite("MC_HES_VARIANCESWAP", {price})) return err;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = price;
  return 0;
}

int CHK_OPT_HES1D_VOL_MC_HES_VARIANCESWAP(Option *opt, Model *) {
  return hes1d_vol_option_is(opt, "VarianceSwap");
}

PricingMethod HES1D_VOL_MC_HES_VARIANCESWAP =
    quorvel_method("MC_HES_VARIANCESWAP", kParams, CALC_HES1D_VOL_MC_HES_VARIANCESWAP, kResults,
                   CHK_OPT_HES1D_VOL_MC_HES_VARIANCESWAP, CHK_ok, HES1D_VOL_Init);
