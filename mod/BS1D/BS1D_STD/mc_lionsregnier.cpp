// Malliavin-calculus Monte Carlo method for the American put: dynamic
// programming on the early-exercise premium over the European put, every
// conditional expectation estimated with Malliavin weights localised by a
// Laplace kernel. Each path serves as an evaluation point for the
// conditional expectation estimated from all paths, so a date costs N^2
// kernel terms. Paths are generated backwards by a Brownian bridge. The
// standard error is the spread of the paths' premiums over sqrt(paths) (0
// where the premium is floored or immediate exercise wins).
#include <cmath>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/error_msg.h"
#include "common/math/utilities/sample_error.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_bs.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"

namespace {

// Parameter positions.
enum Param { N_ITERATIONS = 0, RANDOM_GENERATOR, NUMBER_OF_EXERCISE_DATES, NPAR };
// Default sizes. The price reports no standard error; with 500 paths it
// spread by 1.4% over generators, and 20 dates leave the Bermudan right
// 1% below the American put. 2000 paths and 50 dates bring the spread to
// under 0.8% and the mean within 0.1% of the American value, in under a
// second.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 2000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_int_var("Number of Exercise Dates", QUORVEL_INTEGERTYPE, 50)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kNumberOfExerciseDates =
    quorvel_param<int>(kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates");

// Per-path working storage of one run, released on every exit.
struct Workspace {
  std::vector<double> W, X, D, Pn, P, delta_path;
};

constexpr const char *kName = "MC_LionsRegnier";

// Refused: no path or no date, inputs for which the Malliavin weights do
// not exist (no volatility, no spot, no time), and a quasi-random generator
// (the bridge draws N successive normals per date from one stream). 0 or
// an error index after a message.
int check_inputs(const Bs1dInputs &in, long N, int gen, int n) {
  const char *name = kName;
  if (N < 1) return quorvel_refuse_param(name, "N iterations", N, "it must be at least 1");
  if (n < 1)
    return quorvel_refuse_param(name, "Number of Exercise Dates", n, "it must be at least 1");
  if (!(in.sigma > 0.0) || !(in.S > 0.0) || !(in.T > 0.0)) {
    Fprintf(0,
            "%s: the spot, the volatility and the time to maturity must be positive (the "
            "Malliavin weights divide by them)\n",
            name);
    return COMPUTATION_FAILED;
  }
  const int init = kova_rand_init(gen, 1, N);
  if (init != 0) return init;
  if (kova_rand_or_quasi(gen) != 0) return quorvel_refuse_quasi_random(name);
  return 0;
}

// The Brownian bridge one date back, to date k (time tk): the Brownian
// values W, the spots X and the Malliavin weights' terms D.
void bridge_back(Workspace &ws, const Bs1dInputs &in, int k, double dt, double nu, long N,
                 int gen) {
  double *W = ws.W.data(), *X = ws.X.data(), *D = ws.D.data();
  const double S0 = in.S, sigma = in.sigma;
  const double tk = k * dt;
  const double ratio = static_cast<double>(k) / (k + 1);
  const double sd = std::sqrt(dt * ratio);
  // The normals of the date go through X, which the spots then overwrite.
  kova_rand_normal_fill(X, N, gen);
  for (long i = 0; i < N; i++) {
    const double w_next = W[i];
    W[i] = w_next * ratio + X[i] * sd;
    X[i] = S0 * std::exp(nu * tk + sigma * W[i]);
    D[i] = sigma * tk * dt + dt * W[i] - (w_next - W[i]) * tk;
  }
}

// The premium of every path at date k (into P) from the next date's (Pn):
// the larger of the obstacle and the localised conditional expectation,
// with the paths' deltas at the first date.
void premium_step(Workspace &ws, const Bs1dInputs &in, int k, double dt, double disc, long N) {
  const double *X = ws.X.data(), *D = ws.D.data(), *Pn = ws.Pn.data();
  double *P = ws.P.data(), *dp = ws.delta_path.data();
  const double K = in.K(), T = in.T, r = in.r, q = in.q, sigma = in.sigma;
  const double tk = k * dt;
  const double eta = 1.0 / std::sqrt(tk);
  const double c = 1.0 / (sigma * tk * dt);
  const double tau = T - tk;
  for (long p = 0; p < N; p++) {
    const double x = X[p];
    double put, put_delta;
    kova_cf_put_bs(x, K, tau, r, q, sigma, &put, &put_delta);
    const double obstacle = in.f(x) - put;
    // Localised Malliavin weights of every path for the evaluation point
    // x, and (at the first date) their derivative weights.
    double sw = 0.0, swp = 0.0, sdw = 0.0, sdwp = 0.0;
    for (long a = 0; a < N; a++) {
      const double u = X[a] - x;
      const double e = std::exp(-eta * std::fabs(u));
      const double psi = 0.5 * eta * e;
      const double hm = u >= 0.0 ? 0.5 * e : -0.5 * e;  // H(u) - Psi(u)
      const double cdx = c * D[a] / X[a];
      const double w = psi + hm * cdx;
      sw += w;
      swp += w * Pn[a];
      if (k == 1) {
        const double wd =
            -psi * cdx - hm * c * (c * D[a] * D[a] + D[a] - tk / sigma) / (X[a] * X[a]);
        sdw += wd;
        sdwp += wd * Pn[a];
      }
    }
    const double cont = disc * swp / sw;
    P[p] = obstacle > cont ? obstacle : cont;
    if (k == 1) {
      if (P[p] != obstacle)
        dp[p] = disc * (sdwp * sw - swp * sdw) / (sw * sw);
      else
        dp[p] = (x <= K ? -1.0 : 0.0) - put_delta;
    }
  }
}

// The price, the delta and the standard error from the first date's
// premiums over the European put. 0 or COMPUTATION_FAILED after a message
// when the weights cancel out.
int write_results(const Workspace &ws, const Bs1dInputs &in, double disc, long N,
                  PricingMethod *met) {
  const double S0 = in.S, K = in.K(), T = in.T, r = in.r, q = in.q, sigma = in.sigma;
  const double *Pn = ws.Pn.data(), *dp = ws.delta_path.data();
  double put0, put_delta0;
  kova_cf_put_bs(S0, K, T, r, q, sigma, &put0, &put_delta0);
  double sum_p = 0.0, sum_d = 0.0, sum_pp = 0.0;
  for (long i = 0; i < N; i++) {
    sum_p += Pn[i];
    sum_d += dp[i];
    sum_pp += Pn[i] * Pn[i];
  }
  // The early-exercise premium over the European put is never negative; a
  // noisy negative estimate (signed weights) is taken as no premium.
  double premium = disc * sum_p / N;
  if (premium < 0.0) premium = 0.0;
  const double exercise_now = in.f(S0) - put0;
  const double price = put0 + (exercise_now > premium ? exercise_now : premium);
  const double delta = put_delta0 + sum_d / N;
  const double error = premium > 0.0 && premium >= exercise_now
                           ? disc * sample_mean_error(sum_p, sum_pp, static_cast<double>(N))
                           : 0.0;
  // Weights that cancel out (a vanishing kernel sum) give no usable value.
  if (!std::isfinite(price) || !std::isfinite(delta)) {
    Fprintf(0,
            "MC_LionsRegnier: the Malliavin weights cancel out (a vanishing kernel sum); "
            "more iterations or exercise dates\n");
    return COMPUTATION_FAILED;
  }
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  kBs1dAmerMcErrorPrice(met->Res) = error;
  return 0;
}

}  // namespace

int CALC_BS1D_STD_MC_LionsRegnier(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const long N = kNIterations(met->Par);
  const int gen = kRandomGenerator(met->Par);
  const int n = kNumberOfExerciseDates(met->Par);
  if (in.payoff->Compute != Put) return OPTION_IRRELEVANT_TO_THIS_METHOD;
  if (const int err = check_inputs(in, N, gen, n)) return err;

  Workspace ws;
  const int alloc = quorvel_guard([&] {
    quorvel_reserve(quorvel_size_product({N, 6, static_cast<long long>(sizeof(double))}));
    ws.W.assign(N, 0.0);
    ws.X.assign(N, 0.0);
    ws.D.assign(N, 0.0);
    ws.Pn.assign(N, 0.0);
    ws.P.assign(N, 0.0);
    ws.delta_path.assign(N, 0.0);
    return 0;
  });
  if (alloc != 0) return alloc;

  const double S0 = in.S, T = in.T, r = in.r, q = in.q, sigma = in.sigma;
  const double dt = T / n;
  const double disc = std::exp(-r * dt);
  const double nu = r - q - 0.5 * sigma * sigma;

  // Terminal slice; the premium at maturity is 0.
  const double sqT = std::sqrt(T);
  double *W = ws.W.data(), *X = ws.X.data();
  kova_rand_normal_fill(W, N, gen);
  for (long i = 0; i < N; i++) {
    W[i] = W[i] * sqT;
    X[i] = S0 * std::exp(nu * T + sigma * W[i]);
  }
  for (int k = n - 1; k >= 1; k--) {
    bridge_back(ws, in, k, dt, nu, N, gen);
    premium_step(ws, in, k, dt, disc, N);
    std::swap(ws.Pn, ws.P);
  }
  return write_results(ws, in, disc, N, met);
}

static constexpr QuorvelAccepts BS1D_STD_MC_LionsRegnier_accepts = quorvel_accepts({"PutAmer"});

PricingMethod BS1D_STD_MC_LionsRegnier = quorvel_method(
    "MC_LionsRegnier", kParams, CALC_BS1D_STD_MC_LionsRegnier, bs1d_amer_mc_results,
    quorvel_chk_accepts<BS1D_STD_MC_LionsRegnier_accepts>, CHK_mc, quorvel_method_init<kParams>);
