// European knock-out calls and puts by Wiener-Hopf Monte Carlo: the life of
// the option is cut into exponential periods of rate n/T + lambda; over a
// period the supremum and the infimum of the Brownian part with drift are
// independent exponentials (its Wiener-Hopf factors), and the period ends
// with a jump with the probability that the jump clock rings first. The
// running extremum is thus simulated exactly at the ends of the periods and
// at the tops (bottoms) inside them.
#include <algorithm>
#include <cmath>

#include "common/error_msg.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/var.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"
#include "mod/KOU1D/KOU1D_LIM/kou1d_lim.h"

namespace {

enum Param { RANDOM_GENERATOR = 0, N_ITERATIONS = 1, STEP_NUMBER = 2, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 100000),
                  quorvel_long_var("Number of discretization steps", QUORVEL_COUNTTYPE, 200)});
static_assert(kParams.n == NPAR);
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kStepNumber =
    quorvel_param<long>(kParams, STEP_NUMBER, "Number of discretization steps");

enum Result { PRICE = 0, PRICE_ERROR = 1 };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Price_Error")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, PRICE, "Price");
constexpr auto kResultPriceError = quorvel_param<double>(kResults, PRICE_ERROR, "Price_Error");

}  // namespace

int kou_wh_barrier_mc(bool call, double K, const Kou1dModelInputs &m, const KouBarrierMcRun &run,
                      double *price, double *price_error) {
  const double S = m.S, r = m.r, d = m.d, sigma = m.sigma, lambda = m.lambda, eta1 = m.eta1,
               eta2 = m.eta2, p = m.p, H = run.H, Rb = run.Rb, T = run.T;
  const int up = run.up, generator = run.generator;
  const long n = run.n, N = run.N;
  if (N < 2 || n < 0) {
    Fprintf(0, "MC_WHBar_Kou needs at least 2 paths and no negative step number\n");
    return UNTREATED_CASE;
  }
  if (sigma == 0.0 || !(S > 0.0) || !(H > 0.0) || !(T > 0.0)) {
    Fprintf(0, "MC_WHBar_Kou needs a non-zero Sigma and a positive spot, barrier and maturity\n");
    return UNTREATED_CASE;
  }
  if (const int init = kova_rand_init(generator, 1, N)) return init;
  KovaRng *rng = KovaRngArray[generator];
  // Each run restarts from the generator's default state.
  kova_rng_sseed(rng, 0);
  const double q = 1.0 - p;
  const double zeta = q * eta2 / (eta2 + 1.0) + p * eta1 / (eta1 - 1.0) - 1.0;
  const double mu = -sigma * sigma / 2.0 + (r - d) - lambda * zeta;
  const double c = n / T + lambda;
  const double pc = (c - lambda) / c;
  const double s2 = sigma * sigma;
  const double s = std::sqrt(2.0 * s2 * c + mu * mu);
  const double rho_plus = (s - mu) / s2, rho_minus = (mu + s) / s2;
  const double b = std::log(H / S), DF = std::exp(-r * T), h = n > 0 ? T / n : 0.0;
  // Without any period the barrier is only looked at the start.
  const bool reached_now = up ? b <= 0.0 : b >= 0.0;
  double sum = 0.0, sum2 = 0.0;
  for (long i = 0; i < N; i++) {
    double X = 0.0, E = 0.0, tau = 0.0;
    bool hit = n == 0 && reached_now;
    for (long k = 1; k <= n && !hit; k++) {
      const double Y = kova_rng_dblexp(eta1, eta2, p, rng);
      const int B = kova_rng_bernoulli(pc, rng);
      const double E1 = kova_rng_exp(rho_plus, rng);
      const double E2 = kova_rng_exp(rho_minus, rng);
      if (up) {
        const double top = X + E1;
        X = top - E2 + (1 - B) * Y;
        E = std::max(E, std::max(X, top));
        hit = b <= E;
      } else {
        const double bottom = X - E2;
        X = X + E1 - E2 + (1 - B) * Y;
        E = std::min(E, std::min(X, bottom));
        hit = b >= E;
      }
      tau += h;
    }
    double v;
    if (hit) {
      v = Rb * std::exp(-r * tau);
    } else {
      const double ST = S * std::exp(X);
      v = 0.0;
      if (call ? ST > K : ST < K) v = DF * (call ? ST - K : K - ST);
    }
    sum += v;
    sum2 += v * v;
  }
  const double Nd = static_cast<double>(N);
  *price = sum / Nd;
  *price_error =
      1.96 * std::sqrt(std::fmax((sum2 - sum * sum / Nd) / (Nd - 1.0), 0.0)) / std::sqrt(Nd);
  return quorvel_finite({*price, *price_error});
}

int CALC_KOU1D_LIM_MC_mcwhout_kou(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dLimInputs in = kou1d_lim_inputs(Opt, Mod);
  return kou_wh_barrier_mc(
      in.is_call(), in.K(), kou1d_lim_model(in),
      kou1d_lim_mc_run(in, kRandomGenerator(met->Par),
                       kStepNumber(met->Par), kNIterations(met->Par)),
      &kResultPrice(met->Res), &kResultPriceError(met->Res));
}

int CHK_OPT_KOU1D_LIM_MC_mcwhout_kou(Option *opt, Model *) { return kou1d_lim_knock_out_euro(opt); }

PricingMethod KOU1D_LIM_MC_mcwhout_kou =
    quorvel_method("MC_WHBar_Kou", kParams, CALC_KOU1D_LIM_MC_mcwhout_kou, kResults,
                   CHK_OPT_KOU1D_LIM_MC_mcwhout_kou, CHK_split, quorvel_method_init<kParams>);
