// Variance swap on the realised variance of log returns by stratified Monte
// Carlo. The realised variance is driven mostly by two quantities: the
// squared length of the spot noise (W_1..W_M), chi-square with M degrees of
// freedom, and the projection of the variance noise (J_1..J_M) on the
// sensitivity vector p of the realised variance to it, standard normal.
// Each of the two is cut into strata of equal probability (41 for the
// projection, 31 for the squared length), and every one of the 41 x 31
// cells holds the same number of Euler paths. A path of a cell draws its
// two values within the cell's strata (a uniform draw inside the stratum's
// probability interval, mapped through the law's quantile), so the strata
// follow the mass of the chi-square law for any number of steps; its spot
// noise is a uniform direction scaled to that length, its variance noise
// has that projection on p / |p| and an independent normal remainder. The
// cells have equal probabilities, so the price is the plain mean of the
// cells' means: stratified sampling, without bias for any cell size. Its
// standard error comes from the spread within the cells; with a single path
// per cell, where that spread cannot be measured, it is the plain mean's
// error over all paths, which bounds the stratified one from above.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/error_msg.h"
#include "common/math/utilities/sample_error.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"
#include "kova/kova_specfun.h"
#include "mod/HES1D/HES1D_VOL/hes1d_vol.h"

namespace {

constexpr int kStrataX = 41, kStrataY = 31;
// The option is the continuously sampled swap. The default of 252 steps
// (daily sampling) leaves a sampling bias of about (r - q - V/2)^2 T/252,
// below half a variance point at the model's defaults, comparable with the
// sampling noise. Largest "TimeStepNumber":
constexpr long kMaxSteps = 100000;

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 15000),
                  quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 252),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0)});
static_assert(hes1d_vol_mc_list_fits(kParams));

enum SwapResult { SWAP_PRICE = RES_PRICE, SWAP_ERROR_PRICE, SWAP_NRES };

constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price in 10000 variance points"), quorvel_result("Error Price")});
constexpr auto kResultSwapPrice =
    quorvel_param<double>(kResults, SWAP_PRICE, "Price in 10000 variance points");
constexpr auto kResultSwapErrorPrice =
    quorvel_param<double>(kResults, SWAP_ERROR_PRICE, "Error Price");

constexpr char kHelp[] = "mc_hes_varianceswap";

struct RngDeleter {
  void operator()(KovaRng *rng) const { kova_rng_free(&rng); }
};

void draw_normals(std::vector<double> &v, KovaRng *rng) {
  kova_rng_normal_fill(v.data(), static_cast<long>(v.size()), rng);
}

// A uniform draw moved off the ends of [0, 1], where a quantile is infinite.
double clamp_open(double u) { return std::fmin(std::fmax(u, 1e-12), 1.0 - 1e-12); }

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

  // Paths per cell: "N iterations" spread over the cells, at least one.
  const long cells = static_cast<long>(kStrataX) * kStrataY;
  const long n = std::max(1L, (N + cells / 2) / cells);
  const double half = M / 2.0;
  double total = 0;
  StratifiedError spread;
  SampleMoments all_paths;
  for (int k = 0; k < kStrataX; k++) {
    for (int i = 0; i < kStrataY; i++) {
      double sum = 0, sum2 = 0;
      for (long path = 0; path < n; path++) {
        // The cell's values: the projection x (standard normal) in stratum
        // k, the squared length y (chi-square, M degrees of freedom) in
        // stratum i. The uniforms stay inside (0, 1) so that both
        // quantiles are finite.
        const double u = (k + clamp_open(kova_rng_uni(rng.get()))) / kStrataX;
        const double v = (i + clamp_open(kova_rng_uni(rng.get()))) / kStrataY;
        const double x = ndtri(u);
        const double y = 2.0 * igami(half, 1.0 - v);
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
        const double leg = rv / T - Kv;
        sum += leg;
        sum2 += leg * leg;
        all_paths.add(leg);
      }
      total += sum / static_cast<double>(n);
      spread.add_cell(sum, sum2, n);
    }
  }
  total /= static_cast<double>(cells);
  const double df = std::exp(-in.r * T);
  const double price = df * total * 10000.0;
  const double error = df * (n > 1 ? spread.error() : all_paths.error()) * 10000.0;
  if (int err = hes1d_vol_finite("MC_HES_VARIANCESWAP", {price, error})) return err;
  kResultSwapPrice(met->Res) = price;
  kResultSwapErrorPrice(met->Res) = error;
  return 0;
}

static constexpr QuorvelAccepts HES1D_VOL_MC_HES_VARIANCESWAP_accepts =
    quorvel_accepts({"VarianceSwap"});

PricingMethod HES1D_VOL_MC_HES_VARIANCESWAP =
    quorvel_method("MC_HES_VARIANCESWAP", kParams, CALC_HES1D_VOL_MC_HES_VARIANCESWAP, kResults,
                   quorvel_chk_accepts<HES1D_VOL_MC_HES_VARIANCESWAP_accepts>, CHK_ok,
                   quorvel_method_init_help<kParams, kHelp>);
