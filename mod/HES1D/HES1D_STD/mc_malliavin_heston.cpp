// American options under Heston by backward induction on simulated paths,
// with the continuation values estimated without regression: at each
// exercise date the conditional expectation of the next value given a
// path's log-price is a ratio of two sums over all paths of explicit
// weights, built from each path's integrated variance and from its two
// Brownian drivers reconstructed from the path (a kernel estimator in the
// log-price given the variance path). The cost is quadratic in the number of
// paths per date.
//
// The weights alone condition on the log-price only, and the put's
// continuation value depends on the variance as much: their policy tends to
// the best one in the log-price alone, below the Bermudan value, as the
// paths grow. Each weight is therefore localised in the current variance by
// a Gaussian kernel whose bandwidth shrinks with the paths (1.06 times the
// variance's spread over the paths times M^(-1/5)), and a path's own weight
// is left out, so that no path's continuation is estimated from its own
// future.
//
// Grid: N + 1 dates t_k = k T/N; the exercise dates are t_1 .. t_N.
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/math/stochastic_vol/alfonsi_scheme.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_STD/hes1d_amermc.h"
#include "common/method_accepts.h"

namespace {

enum Param {
  N_SIMULATIONS = 0,
  N_EXERCISE_DATES,
  N_STEPS_PER_PERIOD,
  RANDOM_GENERATOR,
  CIR_ORDER,
  NPAR
};
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N Simulations", QUORVEL_COUNTTYPE, 1000),
                  quorvel_int_var("N Exercise Dates", QUORVEL_INTEGERTYPE, 30),
                  quorvel_int_var("N Steps per Period", QUORVEL_INTEGERTYPE, 1),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_enum_var("Cir Order", &QuorvelEnumCirOrder, 2)});
static_assert(kParams.n == NPAR);
constexpr Hes1dAmPositions kPositions = {
    N_SIMULATIONS, N_EXERCISE_DATES, N_STEPS_PER_PERIOD, RANDOM_GENERATOR, -1, -1, CIR_ORDER};

enum Result { RES_MALLIAVIN_PRICE = 0, RES_MALLIAVIN_ERROR = 1 };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error")});
constexpr auto kResultMalliavinPrice =
    quorvel_param<double>(kResults, RES_MALLIAVIN_PRICE, "Price");
constexpr auto kResultMalliavinError =
    quorvel_param<double>(kResults, RES_MALLIAVIN_ERROR, "Error");

struct PriceError {
  double price = 0.0, error = 0.0;
};

int price(const Hes1dInputs &in, const Hes1dAmSettings &s, PriceError *out) {
  const int N = s.dates;
  const long M = s.paths;
  const int Mi = static_cast<int>(M);
  kova_rand_init(s.generator, 1, 1);
  // Three path matrices and five arrays of N x M; six vectors of M.
  if (const int e = quorvel_check_budget(quorvel_size_product({8LL * (N + 1) + 6LL, M, 8LL})))
    return e;
  Hes1dMatPtr S(kova_mat_create(N + 1, Mi)), V(kova_mat_create(N + 1, Mi)),
      IV(kova_mat_create(N + 1, Mi));
  if (!S || !V || !IV) return MEMORY_ALLOCATION_FAILURE;
  // The "Cir Order" key is the order's value.
  const AlfonsiPaths paths{.S0 = in.S,
                           .T = in.T,
                           .r = in.r,
                           .q = in.q,
                           .V0 = in.V0,
                           .kappa = in.kappa,
                           .theta = in.theta,
                           .sigma = in.sigma,
                           .rho = in.rho,
                           .N = M,
                           .M = N + 1,
                           .L = s.steps,
                           .gen = s.generator,
                           .order = static_cast<AlfonsiOrder>(s.order)};
  if (const int st =
          HestonSimulation_Alfonsi_Modified(paths, {.S = S.get(), .V = V.get(), .IV = IV.get()}))
    return st;

  const double dt = in.T / N;
  // The log-price drift of the simulation: the weights describe the law of
  // the simulated log-price, so they use r - q as the paths do.
  const double mu = in.r - in.q;
  const double rho = in.rho, rb2 = 1.0 - rho * rho, rb = std::sqrt(rb2);
  const double S0 = in.S;
  // Per date k = 1 .. N (index k - 1) and path: X, the integrated variance,
  // W = the integral of sqrt(V) dW and B = the integral of sqrt(V) dB of the
  // independent driver.
  std::vector<double> X(static_cast<size_t>(N) * Mi), NuI(X.size()), NuWT(X.size()), NuW(X.size());
  auto idx = [Mi](int k, int j) { return static_cast<size_t>(k - 1) * Mi + j; };
  for (int k = 1; k <= N; k++) {
    const double t = k * dt;
    for (int j = 0; j < Mi; j++) {
      const size_t n = idx(k, j);
      X[n] = std::log(kova_mat_get(S.get(), k, j) / S0);
      NuI[n] = kova_mat_get(IV.get(), k, j);
      NuWT[n] =
          (kova_mat_get(V.get(), k, j) - in.V0 - in.kappa * (in.theta * t - NuI[n])) / in.sigma;
      NuW[n] = (X[n] - mu * t + NuI[n] / 2.0 - rho * NuWT[n]) / rb;
    }
  }

  NumFunc_1 *p = in.payoff;
  std::vector<double> TP(Mi), TPE(Mi), TR(Mi), Dpath(Mi), Npath(Mi);
  std::vector<double> Ej(Mi), Aj(Mi), Sj(Mi), Cj(Mi), Vk(Mi);
  for (int j = 0; j < Mi; j++) TPE[j] = hes1d_am_payoff(p, S0 * std::exp(X[idx(N, j)]));
  TR = TPE;
  const double disc = std::exp(-in.r * dt);
  const double inv_sqrt_2pi = 1.0 / std::sqrt(2.0 * M_PI);
  for (int k = N - 1; k >= 1; k--) {
    const double t = k * dt;
    for (int j = 0; j < Mi; j++) TPE[j] = hes1d_am_payoff(p, S0 * std::exp(X[idx(k, j)]));
    // The factors of path j's weight that do not depend on the point:
    // D_ij = E_j C_j exp(-(S_j (A_j - x_i))^2 / 2).
    for (int j = 0; j < Mi; j++) {
      const double a = NuI[idx(k, j)], b = NuI[idx(k + 1, j)];
      const double W = NuWT[idx(k, j)], Bn = NuW[idx(k + 1, j)];
      Ej[j] = std::exp((1.0 - rho * rho / 2.0) * a - mu * t - rho * W - (a / b) * rb * Bn -
                       rb2 * a * a / (2.0 * b));
      const double den = std::sqrt(rb2 * a * (b - a));
      Aj[j] = rb2 * a * a / b + (rho * rho - 1.5) * a + mu * t + rho * W + (a / b) * rb * Bn;
      Sj[j] = std::sqrt(b) / den;
      Cj[j] = std::sqrt(b) * inv_sqrt_2pi / den;
    }
    // The variance kernel's bandwidth at this date.
    double sv = 0.0, sv2 = 0.0;
    for (int j = 0; j < Mi; j++) {
      Vk[j] = kova_mat_get(V.get(), k, j);
      sv += Vk[j];
      sv2 += Vk[j] * Vk[j];
    }
    const double spread = std::sqrt(std::fmax(0.0, sv2 / M - (sv / M) * (sv / M)));
    const double bw = 1.06 * spread * std::pow(static_cast<double>(M), -0.2);
    const double inv_2bw2 = bw > 0.0 ? 1.0 / (2.0 * bw * bw) : 0.0;
    for (int i = 0; i < Mi; i++) {
      const double x = X[idx(k, i)];
      double sN = 0.0, sD = 0.0, sNN = 0.0, sDD = 0.0, sND = 0.0;
      for (int j = 0; j < Mi; j++) {
        const double z = Sj[j] * (Aj[j] - x);
        const double dv = Vk[j] - Vk[i];
        const double d = j == i ? 0.0 : Ej[j] * Cj[j] * std::exp(-z * z / 2.0 - dv * dv * inv_2bw2);
        const double nv = d * TR[j];
        Dpath[j] = d;
        Npath[j] = nv;
        sN += nv;
        sD += d;
        sNN += nv * nv;
        sDD += d * d;
        sND += nv * d;
      }
      // No other path near this one: it continues (its continuation is then
      // its own cash flow, the one case where it sees its future).
      if (!(sD > 0.0)) {
        TP[i] = TR[i];
        continue;
      }
      const double mN = sN / M, mD = sD / M;
      const double vN = sNN / M - mN * mN, vD = sDD / M - mD * mD, cov = sND / M - mN * mD;
      if (vD * mN * mN > mD * mD * vN) {
        const double alpha = std::fmin(1.0, mD * cov / (2.0 * mN * vD) + 0.5);
        const double aM = alpha * M;
        const long K = aM > 0.0 ? static_cast<long>(std::ceil(aM)) : 0;
        double part = 0.0;
        for (long j = 0; j < K && j < M; j++) part += Npath[j];
        TP[i] = part / (alpha * sD);
      } else {
        const double beta = std::fmin(1.0, mN * cov / (2.0 * mD * vN) + 0.5);
        const double bM = beta * M;
        const long K = bM > 0.0 ? static_cast<long>(std::ceil(bM)) : 0;
        double part = 0.0;
        for (long j = 0; j < K && j < M; j++) part += Dpath[j];
        // The first K paths may all lie away from this one.
        TP[i] = part > 0.0 ? beta * sN / part : sN / sD;
      }
    }
    for (int j = 0; j < Mi; j++) TR[j] = TP[j] * disc > TPE[j] ? TR[j] * disc : TPE[j];
  }

  double sum = 0.0, sum2 = 0.0;
  for (double v : TR) {
    sum += v;
    sum2 += v * v;
  }
  const double value = std::fmax(hes1d_am_payoff(p, S0), sum / M * disc);
  const double error = 1.96 *
                       std::sqrt(std::fmax(0.0, sum2 - sum * sum / M) * disc * disc / (M - 1)) /
                       std::sqrt(double(M));
  if (const int e = quorvel_finite({value, error})) {
    Fprintf(0, "The weights of the conditional expectations are not finite on these inputs\n");
    return e;
  }
  out->price = value;
  out->error = error;
  return 0;
}

}  // namespace

int CALC_HES1D_STD_MC_MALLIAVIN_HESTON(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  const Hes1dAmSettings s = hes1d_am_read_settings(met, kPositions);
  if (const int err = hes1d_am_check(in, s, false)) return err;
  if (s.paths < 2) {
    Fprintf(0, "\"N Simulations\" must be at least 2 for the error\n");
    return COMPUTATION_FAILED;
  }
  // The independent driver is recovered by dividing by sqrt(1 - rho^2).
  if (!(std::fabs(in.rho) < 1.0)) {
    Fprintf(0, "This method needs a \"Rho\" strictly between -1 and 1\n");
    return COMPUTATION_FAILED;
  }
  PriceError pe;
  if (const int st = quorvel_guard([&] { return price(in, s, &pe); })) return st;
  kResultMalliavinPrice(met->Res) = pe.price;
  kResultMalliavinError(met->Res) = pe.error;
  return 0;
}

static constexpr QuorvelAccepts HES1D_STD_MC_MALLIAVIN_HESTON_accepts = quorvel_accepts_exercise(STD_EXERCISE, 1);

PricingMethod HES1D_STD_MC_MALLIAVIN_HESTON =
    quorvel_method("MC_Malliavin_Heston", kParams, CALC_HES1D_STD_MC_MALLIAVIN_HESTON, kResults,
                   quorvel_chk_accepts<HES1D_STD_MC_MALLIAVIN_HESTON_accepts>, CHK_ok, quorvel_method_init<kParams>);
