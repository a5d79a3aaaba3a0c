// Fixed-strike Asian call or put on the continuous average under Heston by
// quasi-Monte Carlo on Sobol points: each time step composes the exactly
// solved flows of the drift, of the spot-variance noise and of the
// independent variance noise of the Stratonovich equations (a
// Ninomiya-Victoir splitting whose middle order a coin picks). The spot's
// running time integral is carried in the drift flow. The delta is a finite
// difference on the spot with the same points.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mc_paths/sobol_table.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad.h"

namespace {

enum NvParam { NV_ITERATIONS = 0, NV_STEPS = 1, NV_DELTA_INCREMENT = 2, NV_NPAR };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 10000),
                  quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 100),
                  quorvel_real_var("Delta Increment Rel", QUORVEL_NONNEGTYPE, 0.001)});
static_assert(kParams.n == NV_NPAR);
constexpr auto kNvIterations = quorvel_param<long>(kParams, NV_ITERATIONS, "N iterations");
constexpr auto kNvSteps = quorvel_param<long>(kParams, NV_STEPS, "TimeStepNumber");
constexpr auto kNvDeltaIncrement =
    quorvel_param<double>(kParams, NV_DELTA_INCREMENT, "Delta Increment Rel");

// Releases the Sobol table however the run ends, so that every run starts
// the sequence afresh.
struct SobolRelease {
  ~SobolRelease() { b2_g_sobol_free(); }
};

// (e^(x t) - 1)/x, and t at x = 0.
double growth(double x, double t) { return x == 0 ? t : std::expm1(x * t) / x; }

// The three flows on the state (S, V, I), I the time integral of S.
struct Flows {
  double h, kappa, mu, theta_t, c, E, rho_sigma4, aJ, aV;
  Flows(double h_, double kappa_, double theta, double sigma, double rho, double r, double q)
      : h(h_), kappa(kappa_) {
    theta_t = theta - sigma * sigma / (4 * kappa);
    mu = r - q - rho * sigma / 4;
    c = (mu - theta_t / 2) * h / 2;
    E = std::exp(-kappa * h / 2);
    rho_sigma4 = rho * sigma / 4;
    aJ = rho * sigma / 2;
    aV = std::sqrt(1 - rho * rho) * sigma / 2;
  }
  // Over h/2, every update from the values at the start of the half step.
  void drift(double x[3]) const {
    const double S = x[0], V = x[1];
    x[2] += S * growth(mu - V / 2, h / 2);
    x[0] = S * std::exp(c + (V - theta_t) * (E - 1) / (2 * kappa));
    x[1] = theta_t + (V - theta_t) * E;
  }
  void asset_variance(double x[3], double Z) const {
    const double Y = std::sqrt(x[1]);
    x[0] *= std::exp((Y + rho_sigma4 * Z) * Z);
    const double v = Y + aJ * Z;
    x[1] = v * v;
  }
  void variance(double x[3], double Z) const {
    const double v = std::sqrt(x[1]) + aV * Z;
    x[1] = v * v;
  }
  void step(double x[3], double Za, double Zb, double coin) const {
    drift(x);
    if (coin <= 0.5) {
      asset_variance(x, Za);
      variance(x, Zb);
    } else {
      variance(x, Za);
      asset_variance(x, Zb);
    }
    drift(x);
  }
};

}  // namespace

int CALC_HES1D_PAD_MC_AsianKusuoka_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dPadInputs in = hes1d_pad_inputs(Opt, Mod);
  const long N = kNvIterations(met->Par);
  const long M = kNvSteps(met->Par);
  const double inc = kNvDeltaIncrement(met->Par);
  if (N < 1 || M < 1 || M > SOBOL_TABLE_MAX_DIM / 3) {
    Fprintf(0, "\"N iterations\" must be positive and \"TimeStepNumber\" between 1 and %d\n",
            SOBOL_TABLE_MAX_DIM / 3);
    return COMPUTATION_FAILED;
  }
  if (!(inc > 0) || !(in.S > 0)) {
    Fprintf(0, "\"Delta Increment Rel\" and \"Spot\" must be positive\n");
    return COMPUTATION_FAILED;
  }
  // The drift flow divides by the mean reversion, and its mean level
  // theta - sigma^2/(4 kappa) must not be negative, or the variance leaves
  // [0, infinity) and its square root fails.
  if (!(in.kappa > 0) || !(in.sigma * in.sigma <= 4 * in.kappa * in.theta)) {
    Fprintf(0,
            "The splitting scheme needs \"Mean Reversion\" > 0 and "
            "\"Volatility of Variance\"^2 <= 4 \"Mean Reversion\" \"Long-Run Variance\"\n");
    return UNTREATED_CASE;
  }
  if (!(in.V0 >= 0)) {
    Fprintf(0, "\"Current Variance\" must not be negative\n");
    return COMPUTATION_FAILED;
  }
  Hes1dPadSeason season;
  if (const int err = hes1d_pad_season(in, &season)) return err;
  const double T = in.T, K = season.K;
  const Flows F(T / M, in.kappa, in.theta, in.sigma, in.rho, in.r, in.q);
  const double sh = std::sqrt(F.h);
  const bool call = in.fixed_call(), put = in.fixed_put();
  const int dim = static_cast<int>(3 * M);
  std::vector<double> u(static_cast<size_t>(dim)), G1(static_cast<size_t>(M)),
      G2(static_cast<size_t>(M));
  SobolRelease release;
  double sum = 0, sum_up = 0;
  for (long n = 0; n < N; n++) {
    if (const int err = b2_g_sobol_seq("G_SOBOL_1", dim, u.data())) return err;
    for (long j = 0; j < M; j++) {
      const double R = std::sqrt(-2 * std::log(std::fmax(u[j], 1e-300)));
      const double a = 2 * M_PI * u[M + j];
      G1[j] = R * std::cos(a);
      G2[j] = R * std::sin(a);
    }
    double x[3] = {season.S, in.V0, 0}, xu[3] = {(1 + inc) * season.S, in.V0, 0};
    for (long j = 0; j < M; j++) {
      const double Za = sh * G2[j], Zb = sh * G1[j], coin = u[2 * M + j];
      F.step(x, Za, Zb, coin);
      F.step(xu, Za, Zb, coin);
    }
    const double A = x[2] / T, Au = xu[2] / T;
    if (call) {
      sum += std::fmax(A - K, 0.0);
      sum_up += std::fmax(Au - K, 0.0);
    } else if (put) {
      sum += std::fmax(K - A, 0.0);
      sum_up += std::fmax(K - Au, 0.0);
    }
  }
  const double D = std::exp(-in.r * T);
  const double price = D * sum / N;
  // The bump of the scaled spot is inc (1 - alpha) S0: the delta in S0.
  const double delta = D * (sum_up - sum) / N / inc / in.S;
  if (quorvel_finite({price, delta}) != 0) {
    Fprintf(0, "The simulation gave values that are not numbers for these inputs\n");
    return COMPUTATION_FAILED;
  }
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

PricingMethod HES1D_PAD_MC_AsianKusuoka_Heston = quorvel_method(
    "MC_Asian_NV_Hes", kParams, CALC_HES1D_PAD_MC_AsianKusuoka_Heston, quorvel_price_delta,
    quorvel_chk_accepts<hes1d_pad_fixed_asian_option>, CHK_mc, quorvel_method_init<kParams>);
