// The CGMY Levy measure truncated for simulation: threshold, cut-off, size
// tables, intensities, small-jump volatility and drift.
#include "mod/CGMY1D/CGMY1D_PAD/cgmy_truncated_measure.h"

#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "kova/kova_specfun.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/jump_path_methods/jump_lookback_method.h"
#include "mod/jump_path_methods/pad_option.h"

namespace {

constexpr double kTailBound = 1e-16;
// Caps of the two searches: 0.9^5000 underflows long before, and x_max
// beyond a million units of log-price means a decay rate far below any
// model in use.
constexpr int kEpsSteps = 5000;
constexpr int kCutoffSteps = 1000000;

// C a^Y Gamma(-Y, a eps): the intensity of the jumps of one side above eps.
double intensity(double C, double a, double Y, double eps) {
  return C * std::pow(a, Y) * kova_sf_gamma_inc(-Y, a * eps);
}

}  // namespace

double CgmyJumpTables::size_from_uniform(bool positive, double U) const {
  if (U >= 1.0) return x[K];
  const std::vector<double> &F = positive ? F_pos : F_neg;
  const double u = U * F[K];
  const int k = (positive ? index_pos : index_neg).cell(F.data(), K, u);
  const double excess = u - F[k];
  const double base = x_pow[k];
  const double grow = (positive ? grow_pos : grow_neg)[k];
  return std::pow(excess > 0.0 ? base - Y * grow * excess : base, -1.0 / Y);
}

int cgmy_pad_mc_check(const char *method, const Cgmy1dModelInputs &m, double T, long paths,
                      long steps) {
  const double C = m.C, G = m.G, M = m.M, Y = m.Y, S0 = m.S;
  if (!(C > 0.0 && G > 0.0 && M > 1.0 && Y > 0.0 && Y < 2.0)) {
    Fprintf(0, "%s needs C > 0, G > 0, M > 1 and 0 < Y < 2\n", method);
    return COMPUTATION_FAILED;
  }
  if (!(S0 > 0.0 && T > 0.0)) {
    Fprintf(0, "%s needs a positive spot and a maturity after the current date\n", method);
    return COMPUTATION_FAILED;
  }
  if (paths < 2 || steps < 1) {
    Fprintf(0, "%s needs at least 2 iterations and 1 discretization step\n", method);
    return STEP_NUMBER_TOO_SMALL;
  }
  return 0;
}

int cgmy_truncated_law(double C, double Mp, double Gn, double Y, double T, double growth,
                       const CgmyTruncation &how, CgmyJumpTables *tab, TruncatedLevyLaw *law) {
  // Threshold: each side expects at least L jumps on [0, T], the positive
  // side first.
  double eps = 0.1;
  int steps = 0;
  while (intensity(C, Mp, Y, eps) * T < how.L && steps < kEpsSteps) {
    eps *= 0.9;
    steps++;
  }
  while (intensity(C, Gn, Y, eps) * T < how.L && steps < kEpsSteps) {
    eps *= 0.9;
    steps++;
  }
  if (steps >= kEpsSteps || !(eps > 0.0)) {
    Fprintf(0, "The CGMY jump threshold search did not reach %g jumps on [0, T]\n", how.L);
    return COMPUTATION_FAILED;
  }
  // Cut-off: the tail beyond x_max on the slower-decaying side is below
  // 1e-16.
  const double m = std::fmin(Mp, Gn);
  double x_max = 1.0;
  if (C * std::exp(-m) / m > kTailBound) {
    int n = 0;
    do {
      x_max = how.doubling_cutoff ? 2.0 * x_max + 5.0 : x_max + 1.0;
      n++;
    } while (C * std::exp(-m * x_max) / (std::pow(x_max, 1.0 + Y) * m) > kTailBound &&
             n < kCutoffSteps);
    if (n >= kCutoffSteps) {
      Fprintf(0, "The CGMY jump cut-off search did not end (decay rate %g)\n", m);
      return COMPUTATION_FAILED;
    }
  }
  return quorvel_guard([&]() -> int {
    const int K = how.K;
    quorvel_reserve(quorvel_bytes(6LL * (K + 1), sizeof(double)) +
                    2 * TruncatedJumpCellIndex::bytes(K));
    tab->eps = eps;
    tab->x_max = x_max;
    tab->Y = Y;
    tab->rate_pos = Mp;
    tab->rate_neg = Gn;
    tab->K = K;
    tab->x.assign(K + 1, 0.0);
    tab->F_pos.assign(K + 1, 0.0);
    tab->F_neg.assign(K + 1, 0.0);
    tab->x_pow.assign(K + 1, 0.0);
    tab->grow_pos.assign(K + 1, 0.0);
    tab->grow_neg.assign(K + 1, 0.0);
    const double dx = (x_max - eps) / K;
    for (int k = 0; k <= K; k++) {
      const double xk = eps + k * dx;
      tab->x[k] = xk;
      tab->x_pow[k] = std::pow(xk, -Y);
      tab->grow_pos[k] = std::exp(Mp * xk);
      tab->grow_neg[k] = std::exp(Gn * xk);
    }
    for (int k = 1; k <= K; k++) {
      const double d = (tab->x_pow[k - 1] - tab->x_pow[k]) / Y;
      tab->F_pos[k] = tab->F_pos[k - 1] + std::exp(-Mp * tab->x[k - 1]) * d;
      tab->F_neg[k] = tab->F_neg[k - 1] + std::exp(-Gn * tab->x[k - 1]) * d;
    }
    tab->index_pos.build(tab->F_pos.data(), K);
    tab->index_neg.build(tab->F_neg.data(), K);
    law->lambda_pos = intensity(C, Mp, Y, eps);
    law->lambda_neg = intensity(C, Gn, Y, eps);
    // Variance of the jumps below eps: C a^(Y-2) gamma(2 - Y, a eps) per
    // side, the lower incomplete gamma taken as P(2 - Y, a eps) Gamma(2 - Y).
    const double g2 = kova_tgamma(2.0 - Y);
    const double var = C * (std::pow(Mp, Y - 2.0) * kova_sf_gamma_inc_P(2.0 - Y, Mp * eps) * g2 +
                            std::pow(Gn, Y - 2.0) * kova_sf_gamma_inc_P(2.0 - Y, Gn * eps) * g2);
    law->sigma = std::sqrt(var);
    // psi = int (e^z - 1 - z) nu(dz) over the whole measure.
    double psi;
    if (Y == 1.0)
      psi = C * ((Gn + 1.0) * std::log1p(1.0 / Gn) + (Mp - 1.0) * std::log1p(-1.0 / Mp));
    else
      psi = C * kova_tgamma(-Y) *
            (std::pow(Mp, Y) * (std::pow(1.0 - 1.0 / Mp, Y) - 1.0 + Y / Mp) +
             std::pow(Gn, Y) * (std::pow(1.0 + 1.0 / Gn, Y) - 1.0 - Y / Gn));
    // The mean of the kept jumps per unit time, int_{|z| > eps} z nu(dz):
    // the simulated jumps are not compensated, so the drift takes it out
    // together with psi, and E[e^(X_t)] = e^(growth t).
    const double jump_mean = C * (std::pow(Mp, Y - 1.0) * kova_sf_gamma_inc(1.0 - Y, Mp * eps) -
                                  std::pow(Gn, Y - 1.0) * kova_sf_gamma_inc(1.0 - Y, Gn * eps));
    law->mu = growth - psi - jump_mean;
    law->sizes = tab;
    return quorvel_finite(
        {law->lambda_pos, law->lambda_neg, law->sigma, law->mu, tab->F_pos[K], tab->F_neg[K]});
  });
}

int cgmy_lookback_mc(void *Opt, void *Mod, PricingMethod *met, bool fixed) {
  if (!lookback_mc_payoff_is(Opt, fixed)) return 0;
  const JumpPadOption o = jump_pad_option(Opt);
  const Cgmy1dModelInputs m = cgmy1d_model_inputs(Mod);
  const double T = o.maturity - m.t0;
  const long N = kLookbackMcSteps(met->Par);
  const long n = kLookbackMcPaths(met->Par);
  if (const int err = cgmy_pad_mc_check(
          fixed ? "MC_CGMY_FixedLookback" : "MC_CGMY_FloatingLookback", m, T, n, N))
    return err;
  CgmyJumpTables tables;
  TruncatedLevyLaw law{};
  if (const int err = cgmy_truncated_law(m.C, m.M, m.G, m.Y, T, m.r - m.q, {30.0, false, 100000},
                                         &tables, &law))
    return err;
  const LevyPadMcInputs in{m.S, T, m.r, m.q, kLookbackMcGenerator(met->Par), n};
  return levy_lookback_mc_method(law, in, Opt, met, fixed);
}
