// Fixed-strike Asian option, discrete trapezoidal average: importance
// sampling of the Gaussian increments with a drift learned by a stochastic
// (Robbins-Monro) minimisation of the estimator's second moment, kept within
// a slowly growing ball by resets.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_PAD/pad_ghs.h"

namespace {

// Prices the option in two stages that draw from one generator. Once the guards ask for a
// computation, a drift of n - 1 components is learned on undrifted paths, then frozen and used on
// fresh paths, each weighted by a likelihood ratio. The same averaging routine serves both stages,
// with a zero drift in the first. Price and delta come from the same weighted samples and are
// discounted only when written.
constexpr QuorvelVarList params = pad_ghs_drift_params(50);

constexpr char kHelp[] = "MC_FixedAsian_RobbinsMoro";

constexpr int LEARNING_PATHS = 5000;

// The trapezoidal average of one path from the Gaussians e[0..n-1] under the
// drift mu (n - 1 components).
double path_average(const PadGhs &g, double b_dt, const double *mu, const double *e) {
  double S = g.s_eff, sum = S * (1 + b_dt / 2 + g.s * e[0] / 2);
  for (int k = 1; k < g.n; k++) {
    // Only e[0..n-2] move the spot; e[n-1] enters just the correction of the last term, so the
    // drift has one component fewer than the draw.
    S *= std::exp((e[k - 1] + mu[k - 1]) * g.s + g.nu);
    sum += S * (1 + b_dt / 2 + g.s * (e[k] + mu[k - 1]) / 2);
  }
  return sum / g.n;
}

double payoff(const PadGhs &g, double A) {
  const double v = g.call ? A - g.k_eff : g.k_eff - A;
  return v > 0 ? v : 0;
}

}  // namespace

// Robbins-Monro search of the drift (n - 1 components) on learning paths
// drawn from generator gen; D is the discount factor.
std::vector<double> pad_robbins_monro_drift(const PadGhs &g, double b_dt, double D, int gen) {
  const int d = g.n - 1;
  double gamma0 = 0.1;
  // Out of the money the first steps are large, in the money tiny: spot 90 against strike 100
  // gives 5.0 for a call and 0.001 for a put.
  if (g.s_eff != g.k_eff) gamma0 = (g.s_eff < g.k_eff) == g.call ? 5.0 : 0.001;
  std::vector<double> mu(d, 0.0), zero(d, 0.0), cand(d), e(g.n);
  long resets = 0;
  for (int i = 0; i < LEARNING_PATHS; i++) {
    pad_mc_draw_gauss(gen, g.n, e.data());
    const double P = payoff(g, path_average(g, b_dt, zero.data(), e.data()));
    double mu2 = 0, dot = 0;
    for (int k = 0; k < d; k++) {
      mu2 += mu[k] * mu[k];
      dot += mu[k] * e[k];
    }
    // The path is drawn without drift, so mu acts only through this weight, and (mu - e) * w is a
    // one-path estimate of the second moment's gradient, up to a constant factor. A zero payoff
    // gives no move.
    const double w = std::exp(mu2 / 2 - dot) * (P * D) * (P * D), step = gamma0 / (i + 1);
    double norm = 0;
    for (int k = 0; k < d; k++) {
      cand[k] = mu[k] - step * (mu[k] - e[k]) * w;
      norm += cand[k] * cand[k];
    }
    // The radius is 1 before any reset and about 1.34 after the first, sqrt(ln 2 / 6) + 1. A NaN
    // norm fails the test too and leads to a reset.
    if (std::sqrt(norm) <= std::sqrt(std::log(resets + 1.0) / 6) + 1) {
      mu.swap(cand);
    } else {
      mu.assign(d, resets % 2 == 0 ? -0.0925 : -0.00725);
      resets++;
    }
  }
  return mu;
}

int CALC_BS1D_PAD_MC_FixedAsian_RobbinsMonro(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  Bs1dPadAsian eff{};
  const int guard = bs1d_pad_fixed_asian_guards(in, BS1D_PAD_MONTE_CARLO, &kResPrice(met->Res),
                                                &kResDelta(met->Res), &eff);
  if (guard != BS1D_PAD_COMPUTE) return guard;
  PadGhsDriftRun run{};
  if (const int r = pad_ghs_drift_run(met, &run); r != 0) return r;
  const int n = run.n, gen = run.gen;
  const long N = run.N;
  const double z = run.z;
  return quorvel_guard([&]() -> int {
    const PadGhs g = pad_ghs_setup(in, eff, n);
    const double D = std::exp(-in.r * in.tau), b_dt = in.b * in.tau / n;
    const std::vector<double> mu = pad_robbins_monro_drift(g, b_dt, D, gen);
    double mu2 = 0;
    for (double v : mu) mu2 += v * v;
    std::vector<double> e(n);
    PadMcSums sums;
    for (long p = 0; p < N; p++) {
      pad_mc_draw_gauss(gen, n, e.data());
      const double A = path_average(g, b_dt, mu.data(), e.data());
      double dot = 0;
      for (int k = 0; k < n - 1; k++) dot += mu[k] * e[k];
      const double L = std::exp(-dot - mu2 / 2), X = payoff(g, A) * L;
      // The average is proportional to s_eff, so A / s_eff is its pathwise derivative, counted
      // only in the money. The put's minus sign is applied after the loop.
      sums.add(X, X > 0 ? L * A * (1 - eff.g) / g.s_eff : 0);
    }
    const double root = std::sqrt(static_cast<double>(N - 1)), sign = in.fixed_call() ? 1 : -1;
    pad_mc_write(met, D * sums.x / N, sign * D * sums.y / N, D * std::sqrt(sums.var_x()) / root,
                 D * std::sqrt(sums.var_y()) / root, z);
    return 0;
  });
}

PricingMethod BS1D_PAD_MC_FixedAsian_RobbinsMonro =
    quorvel_method("MC_FixedAsian_RobbinsMonro", params, CALC_BS1D_PAD_MC_FixedAsian_RobbinsMonro,
                   quorvel_mc_results, quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok,
                   quorvel_method_init_mc_help<params, kHelp, PAD_DRIFT_GENERATOR>);
