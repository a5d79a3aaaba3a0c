// What the importance-sampling and stratified Monte Carlo methods of the
// fixed-strike Asian options share: the run refusals, the forming of the
// eight Monte Carlo results, the optimal drift of the Gaussian increments
// (the path that maximises payoff times density) and the drifted path.
#ifndef QUORVEL_MOD_BS1D_BS1D_PAD_PAD_GHS_H
#define QUORVEL_MOD_BS1D_BS1D_PAD_PAD_GHS_H

#include <vector>

#include "common/param_binder.h"
#include "common/record_builder.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "mod/BS1D/BS1D_PAD/pad_mc.h"

// Largest "TimeStepNumber": one Gaussian draw of n entries must fit the
// generator's Gaussian cache.
constexpr int PAD_MC_MAX_STEPS = 100000;

// Refuses, with a message on the screen, run parameters that give no finite
// result: fewer than min_paths paths, a confidence value outside (0, 1),
// fewer than 2 or more than PAD_MC_MAX_STEPS time steps (steps < 0 skips
// that check). Returns 0 or COMPUTATION_FAILED.
int pad_mc_refuse(long paths, long min_paths, double confidence, int steps);

// kova_rand_init of the generator with dimension dim; a refusal (a
// generator index out of range, or a quasi-random generator that cannot
// give points of that dimension) is reported on the screen. Returns its
// status.
int pad_mc_rand_init(int gen, int dim, long paths);

// Refuses a quasi-random generator for a method that draws a uniform
// besides each Gaussian vector. Returns 0 or COMPUTATION_FAILED.
int pad_mc_refuse_quasi(int gen);

// Inputs of the optimal-drift search and of the drifted paths: the
// effective spot and strike, n steps of the residual maturity tau, s = sigma
// sqrt(dt) and nu = (b - sigma^2/2) dt, and the option's side.
struct PadGhs {
  double s_eff, k_eff, tau, s, nu;
  int n;
  bool call;
};
PadGhs pad_ghs_setup(const Bs1dPadInputs &in, const Bs1dPadAsian &eff, int n);

// Root function of the put drift: k_eff - (S_0 + ... + S_(n-1))/n - y along
// the put's optimal path for the level y. Not a number at y = 0, where the
// optimal path is not defined.
double ghsput(double y, const PadGhs &g);
// Root function of the call drift: (S_1 + ... + S_(n-1))/n - k_eff - y
// along the call's optimal path; 0 at y = 0.
double ghscall(double y, const PadGhs &g);

// The optimal drift mu (n components): root of the side's root function
// (bracketed from [2.5 tau, 5 tau], the level being the optimal path's
// payoff on either side, with at most 80 expansions, then bisected to
// 1e-8), then the drift vector of that
// root. A bracket without a sign change, a root function that is not a
// number, a bisection that does not converge or a drift that is not finite
// is reported with a message; returns 0 or COMPUTATION_FAILED.
int pad_ghs_drift(const PadGhs &g, std::vector<double> *mu);

// One drifted path from the Gaussians z[0..n-1]: the average A of S_1..S_n
// with S_(k+1) = S_k exp((z_k + mu_k) s + nu), the likelihood ratio
// exp(-mu.z - |mu|^2/2), and the samples X = payoff(A) L and Y = L A (1 - g)
// / s_eff (0 when X = 0).
struct PadGhsSample {
  double X, Y;
};
PadGhsSample pad_ghs_sample(const PadGhs &g, const double *mu, double mu2, const double *z,
                            double one_minus_g);

// Draws one Gaussian vector of n entries from generator gen into z (through
// the Gaussian cache: a quasi-random generator gives one point).
void pad_mc_draw_gauss(int gen, int n, double *z);

// The strata sampler: the Gaussians z are moved so that their projection on
// the unit direction u is the normal quantile of (U + i) / m.
void pad_ghs_stratify(const std::vector<double> &u, double U, int i, int m, double *z);

// Adaptive allocation of paths to the m strata along the drift: three
// stages with budgets M/10, M/2 and 0; in each stage stratum i draws
// int(w_i budget + 1) paths and the weights become proportional to the
// strata's spreads. Per stratum the sums of its samples.
struct PadGhsAdaptive {
  std::vector<PadMcSums> strata;
  long paths = 0;  // paths drawn in all
};
PadGhsAdaptive pad_ghs_adaptive(const PadGhs &g, const std::vector<double> &mu, double one_minus_g,
                                int gen, int m, long M);

// Drift (n - 1 components) of the trapezoidal-average importance sampler,
// learned by 5000 Robbins-Monro steps on undrifted paths drawn from
// generator gen; b_dt is the carry times the time step and D the discount
// factor. A step that leaves the admissible ball (radius sqrt(ln(c + 1)/6) +
// 1 after c resets) resets every component, to -0.0925 and -0.00725 in turn.
std::vector<double> pad_robbins_monro_drift(const PadGhs &g, double b_dt, double D, int gen);

// The parameters of the two stratified methods, which differ only in the
// label and default of the path count, and their common read: the sizes,
// then the refusals of the path count, the confidence, the steps and
// fewer than 2 strata. 0 or the refusal's code (after its message).
enum PadGhsStrataParam {
  PAD_GHS_STEPS = 0,
  PAD_GHS_STRATA = 1,
  PAD_GHS_GENERATOR = 2,
  PAD_GHS_ITERATIONS = 3,
  PAD_GHS_CONFIDENCE = 4
};
constexpr QuorvelVarList pad_ghs_strata_params(const char *iterations_label, long iterations) {
  return quorvel_list({quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 360),
                       quorvel_int_var("Number of Strata", QUORVEL_ATLEASTTWOTYPE, 100),
                       quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                       quorvel_long_var(iterations_label, QUORVEL_COUNTTYPE, iterations),
                       quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
}
inline constexpr QuorvelVarList pad_ghs_strata_shape = pad_ghs_strata_params("N iterations", 1);
inline constexpr auto kGhsSteps =
    quorvel_param<int>(pad_ghs_strata_shape, PAD_GHS_STEPS, "TimeStepNumber");
inline constexpr auto kGhsStrata =
    quorvel_param<int>(pad_ghs_strata_shape, PAD_GHS_STRATA, "Number of Strata");
inline constexpr auto kGhsGenerator =
    quorvel_param<int>(pad_ghs_strata_shape, PAD_GHS_GENERATOR, "RandomGenerator");
// The path count's label is each method's own: its list checks it.
inline constexpr QuorvelParam<long> kGhsIterations{PAD_GHS_ITERATIONS, nullptr};
static_assert(quorvel_slot_fits<long>(pad_ghs_strata_shape.v, pad_ghs_strata_shape.n,
                                      PAD_GHS_ITERATIONS, "N iterations"));
inline constexpr auto kGhsConfidence =
    quorvel_param<double>(pad_ghs_strata_shape, PAD_GHS_CONFIDENCE, "Confidence Value");

struct PadGhsStrataRun {
  int n, m, gen;
  long paths;
  double confidence;
};
int pad_ghs_strata_run(const PricingMethod *met, PadGhsStrataRun *run);

// The parameters of the two drift methods (optimal path, Robbins-Monro
// search), which differ only in the default step count, and their common
// start: the sizes, the refusals of the path count, the confidence and the
// steps, the interval's z and the generator's initialisation. 0 or the
// code of the refusal or of the initialisation.
enum PadGhsDriftParam {
  PAD_DRIFT_STEPS = 0,
  PAD_DRIFT_GENERATOR = 1,
  PAD_DRIFT_ITERATIONS = 2,
  PAD_DRIFT_CONFIDENCE = 3
};
constexpr QuorvelVarList pad_ghs_drift_params(int steps) {
  return quorvel_list({quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, steps),
                       quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                       quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 20000),
                       quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
}
inline constexpr QuorvelVarList pad_ghs_drift_shape = pad_ghs_drift_params(2);
inline constexpr auto kDriftSteps =
    quorvel_param<int>(pad_ghs_drift_shape, PAD_DRIFT_STEPS, "TimeStepNumber");
inline constexpr auto kDriftGenerator =
    quorvel_param<int>(pad_ghs_drift_shape, PAD_DRIFT_GENERATOR, "RandomGenerator");
inline constexpr auto kDriftIterations =
    quorvel_param<long>(pad_ghs_drift_shape, PAD_DRIFT_ITERATIONS, "N iterations");
inline constexpr auto kDriftConfidence =
    quorvel_param<double>(pad_ghs_drift_shape, PAD_DRIFT_CONFIDENCE, "Confidence Value");

struct PadGhsDriftRun {
  int n, gen;
  long N;
  double c, z;
};
int pad_ghs_drift_run(const PricingMethod *met, PadGhsDriftRun *run);

#endif
