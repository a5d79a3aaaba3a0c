// European and American calls and puts under the NIG model on a
// multinomial tree with 2n + 1 branches per step: the "Improved Scheme"
// puts on each branch the mass of the NIG increment over one step in the
// lattice cell around its offset, the "MSS Scheme" the Levy measure of the
// cell times the step; the central branch takes the remaining mass.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/levy/multinomial_tree.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_bessel.h"
#include "kova/kova_func.h"
#include "kova/kova_quadrature.h"
#include "mod/NIG1D/NIG1D_STD/nig1d_std.h"

namespace {

enum TreeParam { TREE_STEPS = 0, TREE_SCHEME = 1 };
enum TreeScheme { TREE_IMPROVED = 1, TREE_MSS = 2 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_enum_var("Type of tree", &QuorvelEnumSchemeTreeMSS, TREE_IMPROVED)});
constexpr auto kTreeSteps = quorvel_param<int>(kParams, TREE_STEPS, "TimeStepNumber");
constexpr auto kTreeScheme = quorvel_param<int>(kParams, TREE_SCHEME, "Type of tree");

// Largest step count: the terminal layer holds 2 n^2 + 1 values and the
// roll-back costs about 2 n^4 products.
constexpr long long kMaxSteps = 2000;

// The model as the densities read it, one record per computation:
// A = theta/sigma^2 (beta), B = sqrt(sigma^2/kappa + theta^2)/sigma^2
// (alpha), C = alpha delta/pi with delta = sigma/sqrt(kappa).
struct NigDensities {
  double sigma, theta, kappa;
  double A, B, C;
  double dt;
};

// Levy density nu(x) = C e^(A x) K1(B |x|)/|x|, with the Bessel function
// scaled by e^(B|x|) so that neither factor overflows in the tails.
double levy_density(double x, void *p) {
  const NigDensities &m = *static_cast<const NigDensities *>(p);
  const double ax = std::fabs(x);
  if (ax == 0.0) return 0.0;
  return m.C * std::exp(m.A * x - m.B * ax) * kova_bessel_k_scaled(1.0, m.B * ax) / ax;
}

// x^2 nu(x).
double levy_density_x2(double x, void *p) {
  const NigDensities &m = *static_cast<const NigDensities *>(p);
  const double ax = std::fabs(x);
  return m.C * ax * std::exp(m.A * x - m.B * ax) * kova_bessel_k_scaled(1.0, m.B * ax);
}

// Density of the NIG increment over dt (mean theta dt):
// e^(A x) (alpha delta dt e^(dt/kappa)/pi) K1(B g)/g, g = sqrt(delta^2 dt^2 + x^2).
double increment_density(double x, void *p) {
  const NigDensities &m = *static_cast<const NigDensities *>(p);
  const double g = std::sqrt(m.sigma * m.sigma * m.dt * m.dt / m.kappa + x * x);
  return m.C * m.dt * std::exp(m.A * x + m.dt / m.kappa - m.B * g) *
         kova_bessel_k_scaled(1.0, m.B * g) / g;
}

double integrate(double (*f)(double, void *), NigDensities &m, double a, double b) {
  KovaFunc F{f, &m};
  double result = 0.0, abserr = 0.0;
  int neval = 0;
  kova_integration_GK(&F, a, b, 1e-4, 1.0, &result, &abserr, &neval);
  return result;
}

}  // namespace

int CALC_NIG1D_STD_TR_MSS_NIG(void *Opt, void *Mod, PricingMethod *met) {
  const Nig1dInputs in = nig1d_inputs(Opt, Mod);
  const Nig1dModelInputs &mi = in.m;
  if (const int err = nig1d_moment_check(mi)) return err;
  const double T = in.T, S = mi.S, r = mi.r;
  if (!(S > 0.0 && T > 0.0)) {
    Fprintf(0, "TR_MSS_NIG needs a positive spot and time to maturity\n");
    return COMPUTATION_FAILED;
  }
  const long long n = kTreeSteps(met->Par);
  if (n < 1 || n > kMaxSteps) {
    Fprintf(0, "TimeStepNumber must lie between 1 and %lld\n", kMaxSteps);
    return n < 1 ? STEP_NUMBER_TOO_SMALL : COMPUTATION_FAILED;
  }
  const bool american = kStdExercise(Opt) != 0;
  const double s2 = mi.sigma * mi.sigma;
  NigDensities m;
  m.sigma = mi.sigma;
  m.theta = mi.theta;
  m.kappa = mi.kappa;
  m.A = mi.theta / s2;
  m.B = std::sqrt(s2 / mi.kappa + mi.theta * mi.theta) / s2;
  m.C = std::sqrt(s2 / mi.kappa + mi.theta * mi.theta) / (std::sqrt(mi.kappa) * M_PI * mi.sigma);
  m.dt = T / static_cast<double>(n);
  const double dt = m.dt;

  const bool improved = kTreeScheme(met->Par) == TREE_IMPROVED;
  const double s = improved ? std::sqrt(integrate(levy_density_x2, m, -0.1, -1e-7) +
                                        integrate(levy_density_x2, m, 1e-7, 0.1))
                            : mi.sigma * 0.5 / T;
  // The n moves either side of the centre must reach the law's heavier
  // tail, which falls like exp(-(alpha - |beta|) |x|): over eight of its
  // lengths (capped at 8), or the large jumps of short maturities, which
  // the step sqrt(dt) s leaves out of reach, are lost.
  const double reach = std::fmin(8.0 / (m.B - std::fabs(m.A)), 8.0);
  const double dx = std::fmax(std::sqrt(dt) * s, reach / static_cast<double>(n));
  if (!(dx > 0.0) || !std::isfinite(dx)) {
    Fprintf(0, "%s: the tree's space step %g is not positive and finite at these parameters\n",
            met->Name, dx);
    return COMPUTATION_FAILED;
  }

  double &price_out = kResPrice(met->Res);
  double &delta_out = kResDelta(met->Res);
  return quorvel_guard([&]() -> int {
    MultinomialLaw law = multinomial_cell_law(n, dx, [&](double lo, double hi) {
      return improved ? integrate(increment_density, m, lo, hi)
                      : dt * integrate(levy_density, m, lo, hi);
    });
    // Mean theta dt and variance (sigma^2 + theta^2 kappa) dt of the NIG
    // increment over one step, which the rounding of the law to the cells
    // misstates by an amount that shrinks only like the space step. A
    // lattice too coarse (few steps) or too fine for the small-time scheme
    // cannot carry them with non-negative probabilities: refused rather
    // than priced on a law that is not the model's.
    if (!multinomial_match_moments(law, mi.theta * dt,
                                   (s2 + mi.theta * mi.theta * mi.kappa) * dt)) {
      Fprintf(
          0,
          "TR_MSS_NIG: with %lld steps the one-step law needs a negative probability; "
          "%s\n",
          n, improved ? "raise TimeStepNumber" : "raise TimeStepNumber or use the Improved Scheme");
      return static_cast<int>(NEGATIVE_PROBABILITY);
    }
    // Centring of the moves; the drift below makes the price independent of it.
    const double mean = multinomial_mean(law, HUGE_VAL);
    // Log-drift per unit time that makes the tree's own discounted price a
    // martingale.
    const double g = r - mi.q - multinomial_log_moment(law, mean) / dt;
    price_out = multinomial_tree_rollback(law, S, T, r, mean, g, american, in.payoff, &delta_out);
    return multinomial_tree_outcome("TR_MSS_NIG", law, price_out, delta_out);
  });
}

PricingMethod NIG1D_STD_TR_MSS_NIG =
    quorvel_method("TR_MSS_NIG", kParams, CALC_NIG1D_STD_TR_MSS_NIG, quorvel_price_delta,
                   quorvel_chk_accepts<quorvel_call_put>, CHK_split, quorvel_method_init<kParams>);
