// The NIG Levy measure truncated for simulation: threshold, cut-off, size
// tables, intensities, small-jump volatility and drift.
#include "mod/NIG1D/NIG1D_PAD/nig_truncated_measure.h"

#include <cmath>
#include <cstdio>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "kova/kova_bessel.h"
#include "mod/jump_path_methods/jump_lookback_method.h"
#include "mod/jump_path_methods/pad_option.h"

namespace {

constexpr double kTailBound = 1e-16;
constexpr int kEpsSteps = 5000;
constexpr int kCutoffSteps = 1000000;
// Points of the sums of the small-jump volatility and drift.
constexpr int kSmallJumpPoints = 10000;

// e^(b z) K1(a z), through the scaled Bessel function so that neither
// factor overflows on its own far in the tail.
double tilted_k1(double a, double b, double z) {
  return std::exp((b - a) * z) * kova_bessel_k_scaled(1.0, a * z);
}

}  // namespace

NigShape nig_pad_shape(const Nig1dModelInputs &m) {
  const double s2 = m.sigma * m.sigma;
  NigShape s;
  s.alpha = std::sqrt(s2 / m.kappa + m.theta * m.theta) / s2;
  s.beta = m.theta / s2;
  s.delta = m.sigma / std::sqrt(m.kappa);
  return s;
}

// Inverts the tabulated distribution: U is scaled by the total mass F[K], the cell holding it is
// found, and the size is solved for inside that cell.
double jump_generator_NIG(const std::vector<double> &F, const std::vector<double> &x, int K,
                          double U, double alpha, double b) {
  if (U >= 1.0) return x[K];
  const double u = U * F[K];
  const int k = truncated_jump_cell(F.data(), K, u);
  const double excess = u - F[k];
  if (!(excess > 0.0)) return x[k];
  // Within a cell the density is taken as lead/x^2, so the mass from x[k] to x is lead (1/x[k] -
  // 1/x). With x[k] = 1, lead 0.5 and excess 0.1, the size is 1/(1 - 0.2) = 1.25.
  return 1.0 / (1.0 / x[k] - excess / (tilted_k1(alpha, b, x[k]) * x[k]));
}

// Same inversion as jump_generator_NIG, but with the stored leads and cell indexes, so a draw
// evaluates no Bessel function. The result is a magnitude for either side.
double NigJumpTables::size_from_uniform(bool positive, double U) const {
  if (U >= 1.0) return x[K];
  const std::vector<double> &F = positive ? F_pos : F_neg;
  const double u = U * F[K];
  const int k = (positive ? index_pos : index_neg).cell(F.data(), K, u);
  const double excess = u - F[k];
  if (!(excess > 0.0)) return x[k];
  return 1.0 / (1.0 / x[k] - excess / (positive ? lead_pos : lead_neg)[k]);
}

// Only prints a warning; the run goes on, and nig_pad_mc_check decides whether to stop it.
void nig_pad_mc_warn(const char *function, const NigShape &s) {
  if (s.alpha - std::fabs(s.beta) < 1.0)
    std::fprintf(stderr,
                 "Function %s: invalid parameters. We must have "
                 "sqrt(kappa)*(2*fabs(theta)+sigma*sigma)<=1\n",
                 function);
}

int nig_pad_mc_check(const char *method, const Nig1dModelInputs &m, double T, long paths,
                     long steps) {
  if (const int err = nig1d_moment_check(m)) return err;
  // Written as a negation so that a NaN spot or maturity is refused too.
  if (!(m.S > 0.0 && T > 0.0)) {
    Fprintf(0, "%s needs a positive spot and a maturity after the current date\n", method);
    return COMPUTATION_FAILED;
  }
  if (paths < 2 || steps < 1) {
    Fprintf(0, "%s needs at least 2 iterations and 1 discretization step\n", method);
    return STEP_NUMBER_TOO_SMALL;
  }
  return 0;
}

// Fills the tables and the law in order: threshold eps, cut-off x_max, size tables, intensities,
// then the small jumps as a volatility and a drift. The law keeps a pointer to tab, so tab must
// outlive it.
int nig_truncated_law(const NigShape &s, double growth, double L, NigJumpTables *tab,
                      TruncatedLevyLaw *law) {
  const double alpha = s.alpha, beta = s.beta, delta = s.delta;
  double eps = 0.1;
  int steps = 0;
  // Near zero the one-sided jump intensity above eps is about delta/(pi eps); eps shrinks by a
  // tenth until this estimate reaches L. With delta 0.283, beta -2.5 and L = 10, it takes 24 steps
  // and ends at eps near 0.008.
  while (delta * std::exp(-std::fabs(beta) * eps) / (M_PI * eps) < L && steps < kEpsSteps) {
    eps *= 0.9;
    steps++;
  }
  if (steps >= kEpsSteps || !(eps > 0.0)) {
    Fprintf(0, "The NIG jump threshold search did not reach %g\n", L);
    return COMPUTATION_FAILED;
  }
  // Decay rate of the heavier tail; the smaller it is, the further out the cut-off lies.
  const double d = alpha - std::fabs(beta);
  const double c = 2.0 * delta * std::sqrt(alpha / (2.0 * M_PI));
  double x_max = 1.0;
  // The bound uses the large-argument form of K1. At x_max = 1 the power is 1, so this is the
  // loop's own test. With alpha 7.5, beta -2.5 and delta 0.283, the search stops at 7.
  if (std::exp(-d) * c / d > kTailBound) {
    int n = 0;
    do {
      x_max += 1.0;
      n++;
    } while (std::exp(-d * x_max) * c / (std::pow(x_max, 1.5) * d) > kTailBound &&
             n < kCutoffSteps);
    if (n >= kCutoffSteps) {
      Fprintf(0, "The NIG jump cut-off search did not end (alpha - |beta| = %g)\n", d);
      return COMPUTATION_FAILED;
    }
  }
  return quorvel_guard([&]() -> int {
    const int K = kNigPadTableCells;
    // Covers the five arrays of K + 1 entries and both cell indexes, and is claimed before any of
    // them is allocated.
    quorvel_reserve(quorvel_bytes(5LL * (K + 1), sizeof(double)) +
                    2 * TruncatedJumpCellIndex::bytes(K));
    tab->eps = eps;
    tab->x_max = x_max;
    tab->alpha = alpha;
    tab->beta = beta;
    tab->K = K;
    tab->x.assign(K + 1, 0.0);
    tab->F_pos.assign(K + 1, 0.0);
    tab->F_neg.assign(K + 1, 0.0);
    tab->lead_pos.assign(K + 1, 0.0);
    tab->lead_neg.assign(K + 1, 0.0);
    const double dx = (x_max - eps) / K;
    for (int k = 0; k <= K; k++) {
      const double xk = eps + k * dx;
      tab->x[k] = xk;
      // One Bessel function serves both sides.
      const double k1 = kova_bessel_k_scaled(1.0, alpha * xk);
      tab->lead_pos[k] = std::exp((beta - alpha) * xk) * k1 * xk;
      tab->lead_neg[k] = std::exp((-beta - alpha) * xk) * k1 * xk;
    }
    for (int k = 1; k <= K; k++) {
      const double xl = tab->x[k - 1];
      // The update adds lead (1/xl - 1/x[k]), the exact mass of lead/x^2 over the cell.
      // size_from_uniform inverts this same form, so the two must change together.
      const double w = xl * (1.0 / xl - 1.0 / tab->x[k]);
      tab->F_pos[k] = tab->F_pos[k - 1] + tab->lead_pos[k - 1] / xl * w;
      tab->F_neg[k] = tab->F_neg[k - 1] + tab->lead_neg[k - 1] / xl * w;
    }
    tab->index_pos.build(tab->F_pos.data(), K);
    tab->index_neg.build(tab->F_neg.data(), K);
    // The tables leave out the constant delta alpha/pi of the Levy density; it cancels in the size
    // draw and is restored here for the intensities.
    law->lambda_pos = delta * alpha * tab->F_pos[K] / M_PI;
    law->lambda_neg = delta * alpha * tab->F_neg[K] / M_PI;
    // Variance and mean of the jumps below eps on the points j eps/10000.
    const double h = eps / kSmallJumpPoints;
    double var = 0.0, mean = 0.0;
    // Starts at 1 because K1 is infinite at 0. cosh and sinh merge the two sides, which is why
    // scale carries a factor 2.
    for (int j = 1; j <= kSmallJumpPoints; j++) {
      const double z = j * h;
      const double k1 = kova_bessel_k(1.0, alpha * z);
      var += k1 * std::cosh(beta * z) * z * h;
      mean += k1 * std::sinh(beta * z) * h;
    }
    const double scale = 2.0 * alpha * delta / M_PI;
    law->sigma = std::sqrt(scale * var);
    // Sets growth as the log-price's exponential rate, and adds the mean of the jumps below eps,
    // which are not drawn one by one.
    law->mu = growth + scale * mean -
              delta * (std::sqrt(alpha * alpha - beta * beta) -
                       std::sqrt(alpha * alpha - (1.0 + beta) * (1.0 + beta)));
    law->sizes = tab;
    // A NaN or infinity in the tables shows up in these totals, so they are tested before the law
    // is used.
    const int err = quorvel_finite(
        {law->lambda_pos, law->lambda_neg, law->sigma, law->mu, tab->F_pos[K], tab->F_neg[K]});
    if (err != 0)
      Fprintf(0,
              "The NIG Levy measure cannot be tabulated for the simulation at alpha %g, beta %g, "
              "delta %g (its Bessel function loses all precision): move Sigma, Theta and Kappa "
              "inside the model's usual range (Sigma not near 0)\n",
              alpha, beta, delta);
    return err;
  });
}

int nig_lookback_mc(void *Opt, void *Mod, PricingMethod *met, bool fixed) {
  // A payoff of the other strike kind returns 0 with no result written to met.
  if (!lookback_mc_payoff_is(Opt, fixed)) return 0;
  const JumpPadOption o = jump_pad_option(Opt);
  const Nig1dModelInputs m = nig1d_model_inputs(Mod);
  const NigShape shape = nig_pad_shape(m);
  nig_pad_mc_warn(fixed ? "NIG_Mc_Fixed" : "NIG_Mc_Floating", shape);
  const double T = o.maturity - m.t0;
  const long N = kLookbackMcSteps(met->Par);
  const long n = kLookbackMcPaths(met->Par);
  if (const int err =
          nig_pad_mc_check(fixed ? "MC_NIG_LookbackFixed" : "MC_NIG_LookbackFloating", m, T, n, N))
    return err;
  // Declared here so that the tables stay alive for the whole simulation, which reads them through
  // law.
  NigJumpTables tables;
  TruncatedLevyLaw law{};
  if (const int err = nig_truncated_law(shape, m.r - m.q, 17.0, &tables, &law)) return err;
  const LevyPadMcInputs in{m.S, T, m.r, m.q, kLookbackMcGenerator(met->Par), n};
  return levy_lookback_mc_method(law, in, Opt, met, fixed);
}
