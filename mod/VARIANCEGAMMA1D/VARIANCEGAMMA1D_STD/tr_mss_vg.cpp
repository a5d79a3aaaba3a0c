// European and American calls and puts on a multinomial tree with 2N + 1
// branches per step: the one-step law of the log-price puts on each branch
// the mass of the Variance Gamma increment over the step in a cell around
// its offset (or, in the small-time scheme, the Levy measure of the cell
// times the step), and the remaining mass on the central branch. A drift
// correction per step recentres the tree on the martingale drift.
#include <cmath>
#include <cstdio>

#include "common/error_msg.h"
#include "common/math/levy/multinomial_tree.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_bessel.h"
#include "kova/kova_func.h"
#include "kova/kova_quadrature.h"
#include "kova/kova_specfun.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_STD/variancegamma1d_std.h"

namespace {

enum TreeParam { TREE_STEPS = 0, TREE_SCHEME = 1 };
enum TreeScheme { TREE_IMPROVED = 1, TREE_MSS = 2 };

QuorvelEnumMember scheme_members[] = {
    {"Improved Scheme", TREE_IMPROVED, 0, {}},
    {"MSS Scheme", TREE_MSS, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum SchemeTreeVg = {sizeof(QuorvelEnumMember), scheme_members, "schemetreevg"};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_enum_var("Type of tree", &SchemeTreeVg, TREE_IMPROVED)});
constexpr auto kTreeSteps = quorvel_param<int>(kParams, TREE_STEPS, "TimeStepNumber");
constexpr auto kTreeScheme = quorvel_param<int>(kParams, TREE_SCHEME, "Type of tree");

// The model as the densities read it; one record per computation, so that
// the tree is re-entrant.
struct TreeModel {
  double sigma, theta, kappa;
  double A, B, C;  // theta/sigma^2, sqrt(2 sigma^2/kappa + theta^2)/sigma^2, sqrt(2/pi)/sigma
  double dt;
};

// Levy density nu(x) = exp(A x - B |x|)/(kappa |x|).
double levy_density(double x, void *p) {
  const TreeModel &m = *static_cast<const TreeModel *>(p);
  return std::exp(m.A * x - m.B * std::fabs(x)) / (m.kappa * std::fabs(x));
}

// x^2 nu(x).
double levy_density_x2(double x, void *p) {
  const TreeModel &m = *static_cast<const TreeModel *>(p);
  return std::fabs(x) * std::exp(m.A * x - m.B * std::fabs(x)) / m.kappa;
}

// The integrand of the jump compensator: (e^x - 1 - x) nu(x) for |x| <= 1,
// (e^x - 1) nu(x) beyond.
double compensator_density(double x, void *p) {
  const TreeModel &m = *static_cast<const TreeModel *>(p);
  const double ax = std::fabs(x);
  if (ax == 0.0) return 0.0;
  if (ax <= 1.0) return (std::expm1(x) - x) * levy_density(x, p);
  return (std::exp((1.0 + m.A) * x - m.B * ax) - std::exp(m.A * x - m.B * ax)) / (m.kappa * ax);
}

// Density of the Variance Gamma increment over dt (no drift correction):
// C e^(A x) |x^2/(2 sigma^2/kappa + theta^2)|^(dt/(2 kappa) - 1/4)
//   K_(dt/kappa - 1/2)(B |x|)/(kappa^(dt/kappa) Gamma(dt/kappa)),
// with the Bessel function scaled by e^(B|x|) so that neither factor
// overflows in the tails.
double increment_density(double x, void *p) {
  const TreeModel &m = *static_cast<const TreeModel *>(p);
  const double ax = std::fabs(x);
  const double g = m.dt / m.kappa;
  const double z = m.B * ax;
  const double base = x * x / (2.0 * m.sigma * m.sigma / m.kappa + m.theta * m.theta);
  return m.C * std::exp(m.A * x - z) * std::pow(base, g / 2.0 - 0.25) *
         kova_bessel_k_scaled(g - 0.5, z) / (std::pow(m.kappa, g) * kova_tgamma(g));
}

double integrate(double (*f)(double, void *), TreeModel &m, double a, double b, double epsabs) {
  KovaFunc F{f, &m};
  double result = 0.0, abserr = 0.0;
  int neval = 0;
  kova_integration_GK(&F, a, b, epsabs, 1.0, &result, &abserr, &neval);
  return result;
}

}  // namespace

int CALC_VARIANCEGAMMA1D_STD_TR_MSS_VG(void *Opt, void *Mod, PricingMethod *met) {
  const Vg1dInputs in = vg1d_inputs(Opt, Mod);
  if (const int err = vg1d_check_inputs(in)) return err;
  const long long N = kTreeSteps(met->Par);
  if (N < 1) {
    Fprintf(2, "TimeStepNumber must be at least 1\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  const double T = in.T, S = in.S, r = in.r;
  const double s2 = in.sigma * in.sigma;
  TreeModel m;
  m.sigma = in.sigma;
  m.theta = in.theta;
  m.kappa = in.kappa;
  m.A = in.theta / s2;
  m.B = std::sqrt(2.0 * s2 / in.kappa + in.theta * in.theta) / s2;
  m.C = std::sqrt(2.0) / (std::sqrt(M_PI) * in.sigma);
  m.dt = T / static_cast<double>(N);
  const double dt = m.dt;
  const double omega_theta =
      std::log(1.0 - s2 * in.kappa / 2.0 - in.theta * in.kappa) / in.kappa + in.theta;

  // Consistency of the jump compensator against its numerical integral.
  const double Omega = -(integrate(compensator_density, m, -1.0, 0.0001, 1e-7) +
                         integrate(compensator_density, m, 0.0001, 1.0, 1e-7) +
                         integrate(compensator_density, m, 1.0, 100.0, 1e-7) +
                         integrate(compensator_density, m, -100.0, -1.0, 1e-7));
  if (!(std::fabs(omega_theta - Omega) < 0.001))
    std::fprintf(stderr,
                 "Variance Gamma tree: the integrated jump compensator %g differs from "
                 "omega + theta = %g by 0.001 or more\n",
                 Omega, omega_theta);

  const bool improved = kTreeScheme(met->Par) == TREE_IMPROVED;
  // The N moves either side of the centre must reach the law's heavier
  // tail, which falls like exp(-(B - |A|) |x|): over eight of its lengths
  // (capped at 8), or the large moves of short maturities, which the step
  // sigma sqrt(dt) leaves out of reach, are lost.
  const double reach = std::fmin(8.0 / (m.B - std::fabs(m.A)), 8.0);
  // The improved scheme's lattice step, max(sigma sqrt(dt), reach/N), is at
  // most two thirds of the law's standard deviation over the maturity,
  // sqrt((sigma^2 + theta^2 kappa) T): coarser, the few cells misplace the
  // payoff's kink (the defaults' call 16% high at 2 steps, 5% at 4; at
  // maturity 0.25 up to 17% below 6 steps). The fewest steps that pass:
  // N >= 1.5 reach/sd and N >= 2.25 sigma^2 T/sd^2.
  if (improved) {
    const double sd = std::sqrt((s2 + in.theta * in.theta * in.kappa) * T);
    const double least =
        std::fmax(1.0, std::ceil(std::fmax(1.5 * reach / sd, 2.25 * s2 * T / (sd * sd)) - 1e-9));
    if (static_cast<double>(N) < least) {
      char rule[320];
      std::snprintf(rule, sizeof rule,
                    "it takes %.0f or more (the lattice step, at most the larger of Sigma "
                    "sqrt(T/steps) and %g/steps, is at most two thirds of the standard deviation "
                    "%g of the log-price over the maturity)",
                    least, reach, sd);
      return quorvel_refuse_param("TR_MSS_VG", "TimeStepNumber", static_cast<double>(N), rule);
    }
  }
  const double delta_x = improved
                             ? std::fmax(in.sigma * std::sqrt(dt), reach / static_cast<double>(N))
                             : std::sqrt((integrate(levy_density_x2, m, -0.1, 0.0, 1e-7) +
                                          integrate(levy_density_x2, m, 0.0, 0.1, 1e-7)) *
                                         dt);
  if (!(delta_x > 0.0) || !std::isfinite(delta_x)) {
    Fprintf(0,
            "TR_MSS_VG: the tree's space step %g is not positive and finite at these "
            "parameters\n",
            delta_x);
    return COMPUTATION_FAILED;
  }

  double &price_out = kResPrice(met->Res);
  double &delta_out = kResDelta(met->Res);
  return quorvel_guard([&]() -> int {
    // One-step law on the offsets (j - N) delta_x.
    MultinomialLaw law = multinomial_cell_law(N, delta_x, [&](double lo, double hi) {
      return improved ? integrate(increment_density, m, lo, hi, 0.0001)
                      : dt * integrate(levy_density, m, lo, hi, 0.0001);
    });
    // Mean theta dt and variance (sigma^2 + theta^2 kappa) dt of the
    // increment over one step: the rounding of the law to the cells (and the
    // central branch's share of the rest) misstates them by an amount that
    // does not vanish as the steps grow on a strongly skewed law. A lattice
    // too coarse to carry them with non-negative probabilities (a few steps,
    // or the small-time scheme over long steps) keeps the cells' own law.
    const MultinomialLaw cells = law;
    if (!multinomial_match_moments(law, in.theta * dt, (s2 + in.theta * in.theta * in.kappa) * dt))
      law = cells;
    // Centring of the moves; the drift below makes the price independent of
    // it. The log-drift per unit time makes the tree's own discounted price
    // a martingale (the compensator of the lattice law, not of the model's,
    // which the lattice approximates only to its cell size).
    const double mean = multinomial_mean(law, HUGE_VAL);
    const double g = r - in.d - multinomial_log_moment(law, mean) / dt;
    price_out =
        multinomial_tree_rollback(law, S, T, r, mean, g, in.american, in.payoff, &delta_out);
    return multinomial_tree_outcome("TR_MSS_VG", law, price_out, delta_out);
  });
}

PricingMethod VARIANCEGAMMA1D_STD_TR_MSS_VG =
    quorvel_method("TR_MSS_VG", kParams, CALC_VARIANCEGAMMA1D_STD_TR_MSS_VG, quorvel_price_delta,
                   quorvel_chk_accepts<quorvel_call_put>, CHK_split, quorvel_method_init<kParams>);
