// The Monte Carlo frame of the Heston standard-option methods: the inputs
// and their guard, the generator set-up, the sums of the payoff and the
// pathwise delta and the estimators built from them (price, delta, their
// standard errors and confidence intervals), and the one-step schemes of the
// variance and the log-price that the methods and later path-dependent
// methods share.
#ifndef QUORVEL_MOD_HES1D_HES1D_STD_HES1D_MC_H
#define QUORVEL_MOD_HES1D_HES1D_STD_HES1D_MC_H

#include <cmath>
#include <complex>
#include <vector>

#include "common/compute_guard.h"
#include "common/math/functions/fast_math.h"
#include "common/record_builder.h"
#include "kova/kova_normal.h"
#include "kova/kova_specfun.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

// The eight results of a Monte Carlo run, in record order.
struct Hes1dMcOut {
  double price = 0, delta = 0, err_price = 0, err_delta = 0;
  double inf_price = 0, sup_price = 0, inf_delta = 0, sup_delta = 0;
};

// Refuses, with a message and COMPUTATION_FAILED, what the simulations cannot
// run: a volatility of variance that is not positive, a mean reversion that
// is not positive when need_kappa (the schemes that divide by it), fewer than
// two paths (no standard error) or a generator key outside 0 to 13.
int hes1d_mc_guard(const Hes1dInputs &in, long paths, int generator, bool need_kappa);

// z = the standard normal quantile at (1 + alpha)/2.
double hes1d_mc_z(double alpha);

// Sums of the payoff p and the pathwise delta sample d = S_T/S0 (when p > 0)
// over the paths.
struct Hes1dMcSums {
  double p = 0, p2 = 0, d = 0, d2 = 0;
  void add(double payoff, double delta) {
    p += payoff;
    p2 += payoff * payoff;
    d += delta;
    d2 += delta * delta;
  }
  // Adds the payoff of S_T and its pathwise delta sample.
  void add_path(NumFunc_1 *payoff, double ST, double S0) {
    const double v = payoff->Compute(payoff->Par, ST);
    add(v, v > 0.0 ? ST / S0 : 0.0);
  }
  // Price D mean(p), delta D mean(d) (negated for a put), errors
  // D sqrt(mean(x^2) - mean(x)^2)/sqrt(M - 1), intervals +- z error.
  Hes1dMcOut results(long M, double discount, double z, bool put) const;
};

// Writes the eight results into the method's result slots, in order.
void hes1d_mc_write(PricingMethod *met, const Hes1dMcOut &out);

// Runs M paths with the generator already initialised: path() returns S_T.
// A path whose special functions the numerical library reports as failed
// ends the run there: the framework's watch fails the result, and the
// remaining paths would only repeat the report (the exact schemes' Bessel
// functions at a step of many years fail on every path).
template <class Path>
Hes1dMcOut hes1d_mc_run(NumFunc_1 *payoff, long M, double S0, double T, double r, double z,
                        Path &&path) {
  Hes1dMcSums sums;
  const QuorvelNumericsWatch watch;
  for (long i = 0; i < M && !watch.reported(); i++) sums.add_path(payoff, path(), S0);
  return sums.results(M, std::exp(-r * T), z, payoff->Compute == Put);
}

// The model's parameters of one simulation.
struct Hes1dMcModel {
  double S0, T, r, q, V0, kappa, theta, sigma, rho;
};

// One exact draw of the variance after a step, given the start V: c the
// scale sigma^2 (1 - e^(-kappa h))/(4 kappa), d = 4 kappa theta/sigma^2,
// lambda = V e^(-kappa h)/c. d > 1: a normal N and a chi-square of d - 1
// degrees, c (X + (N + sqrt(lambda))^2); otherwise a Poisson P of mean
// lambda/2 and a chi-square of 2P + d degrees, c X.
double hes1d_exact_variance(double c, double d, double lambda, int generator);

// Full-truncation Euler (log-price X without drift): draws Z1 then Z2.
void hes1d_step_lord(double &X, double &V, double h, double kappa, double theta, double sigma,
                     double rho, int generator);
// Implicit Milstein variance with the Kahl-Jackel log-price: Z1 then Z2.
void hes1d_step_kahljackel(double &X, double &V, double h, double kappa, double theta, double sigma,
                           double rho, int generator);

// Transformed-volatility scheme: the state is nu = sqrt(V) (not floored).
struct Hes1dZhuStep {
  double h, c, theta_star, sigma, rho, sqrt_h, rho_bar;
  Hes1dZhuStep(double h, double kappa, double theta, double sigma, double rho);
  void operator()(double &X, double &nu, int generator) const;
};

// The draws of one initialised generator, taken from blocks of uniforms
// that the library's fill routine writes: uni() and normal() give the values
// that kova_rand_uni and kova_rand_normal would give in the same order of
// calls (Box-Muller pairs, the second value kept for the next normal; a
// quasi-random generator's normal is the inverse distribution function of
// its next point; sine and cosine to a unit in the last place), without the
// per-draw checks and dispatch. The one
// difference: a pseudo-random uniform of exactly 0 is skipped where the
// library would use it as the angle of a Box-Muller pair (probability about
// 1e-9 per pair). The generator runs ahead of the draws by up to one block.
class Hes1dDraws {
 public:
  explicit Hes1dDraws(int generator);
  double uni() {
    if (pos_ == kBlock) refill();
    return block_[pos_++];
  }
  double normal() {
    if (quasi_) return kova_inv_cdfnor(uni());
    if (has_spare_) {
      has_spare_ = false;
      return spare_;
    }
    const double u1 = uni(), u2 = uni();
    const double R = std::sqrt(-2.0 * std::log(u1));
    const double angle = 6.283185307179586 * u2;
    double s, c;
    fast_math::sincos(angle, &s, &c);
    spare_ = R * s;
    has_spare_ = true;
    return R * c;
  }

 private:
  static constexpr int kBlock = 512;
  void refill();
  int generator_;
  bool quasi_;
  int pos_ = kBlock;
  bool has_spare_ = false;
  double spare_ = 0.0;
  double block_[kBlock];
};

// Quadratic-exponential step with martingale correction (log-spot L with
// the drift (r - q) h inside). psi_c the switching level.
struct Hes1dAndersenStep {
  double h, kappa, theta, sigma, psi_c, E, K2, K3, A, drift;
  // Constant parts of the conditional mean m = theta + (V - theta) E and
  // variance s^2 = s2_v V + s2_0 of the next variance.
  double m_0, s2_v, s2_0;
  Hes1dAndersenStep(double h, double kappa, double theta, double sigma, double rho, double mu,
                    double psi_c);
  void operator()(double &L, double &V, Hes1dDraws &draws) const;
};

// Exact step of the squared norm of an n-dimensional Ornstein-Uhlenbeck
// vector started at (sqrt(x), 0, ..., 0) over t: draws n normals; 0 for n 0.
double hes1d_squared_ou_step(int n, int generator, double x, double t, double sigma, double kappa);

// Largest number of squared Gaussian factors the splitting scheme accepts:
// n = floor(4 kappa theta/sigma^2) normals are drawn twice per variance step.
constexpr double HES1D_BALDIPISANI_MAX_FACTORS = 1000;

// Splitting step of the asset with the squared-Gaussian variance part.
struct Hes1dBaldiPisaniStep {
  int n;
  double h, kappa, sigma, rho, b, rho_bar, drift, corr;
  Hes1dBaldiPisaniStep(double h, double kappa, double theta, double sigma, double rho, double mu);
  void operator()(double &S, double &V, int generator) const;
};

// The simulators of the discretised methods. Each initialises the generator
// and returns its status (0).
int MCAlfonsi(NumFunc_1 *payoff, long M, int N, int generator, int order, const Hes1dMcModel &m,
              double alpha, Hes1dMcOut *out);
int MCBaldiPisani(NumFunc_1 *payoff, long M, int N, int generator, const Hes1dMcModel &m,
                  double alpha, Hes1dMcOut *out);
int MCAndersen(NumFunc_1 *payoff, long M, int N, int generator, const Hes1dMcModel &m, double psi_c,
               double alpha, Hes1dMcOut *out);
int MCLord(NumFunc_1 *payoff, long M, int N, int generator, const Hes1dMcModel &m, double alpha,
           Hes1dMcOut *out);
int MCKahlJackel(NumFunc_1 *payoff, long M, int N, int generator, const Hes1dMcModel &m,
                 double alpha, Hes1dMcOut *out);
int MCZhu(NumFunc_1 *payoff, long M, int N, int generator, const Hes1dMcModel &m, double alpha,
          Hes1dMcOut *out);

// Exact-variance simulators. MCTseWan writes price, error and interval only
// (delta and its error 0). max_tabulated is the largest Poisson count that
// MCPelsser reads from its quantile tables (40); larger counts go to the
// distribution-function solver. Return 0, or MEMORY_ALLOCATION_FAILURE.
int MCBroadieKaya(NumFunc_1 *payoff, long M, int N, int generator, const Hes1dMcModel &m,
                  double alpha, Hes1dMcOut *out);
int MCSmith(NumFunc_1 *payoff, long M, int N, int generator, const Hes1dMcModel &m, double alpha,
            Hes1dMcOut *out);
int MCPelsser(NumFunc_1 *payoff, long M, int N, int generator, const Hes1dMcModel &m, double alpha,
              int max_tabulated, Hes1dMcOut *out);
int MCTseWan(NumFunc_1 *payoff, long M, int generator, const Hes1dMcModel &m, double alpha,
             Hes1dMcOut *out);

// out[0] = 0 and out[j] = b times the quantile at j/n of the gamma law of
// shape a and scale 1, j = 1 .. n - 1 (safeguarded Newton iteration).
void cdf_gamma_Qinv_unif_grid(int n, double *out, double a, double b);

// The Poisson-mixture draw of the next variance of MCPelsser: chi-square
// quantiles of 2k + d degrees of freedom tabulated for k = 0 .. max_tabulated
// at the probabilities j/10000.
struct Hes1dPelsserVariance {
  static constexpr int kGrid = 10000;
  double d;
  int max_tabulated;
  std::vector<std::vector<double>> tables;
  Hes1dPelsserVariance(double d, int max_tabulated);
  // c X with X the chi-square quantile of 2P + d degrees at probability U.
  double draw(double c, long P, double U) const;
};

// One exact step over [0, T] by gamma expansion: the terminal variance and
// the pieces of the time integral of the variance given both endpoints,
// IV = X1 + X2 + X3 (Glasserman and Kim).
struct Hes1dGammaExpansion {
  static constexpr int kMaxTerms = 40;
  double T, kappa, sigma, V0, d, nu, c, lambda, sh;
  double gamma_n[kMaxTerms + 1], lambda_n[kMaxTerms + 1];
  Hes1dGammaExpansion(double T, double V0, double kappa, double theta, double sigma);
  // A Poisson count of mean lambda/2, that many gammas of shape 1 and scale
  // 2 and one of shape d/2 and scale 2; c times their sum.
  double terminal_variance(int generator) const;
  // Argument of the Bessel law of the count of X3 copies.
  double bessel_argument(double VT) const;
  // The count by inverse transform from the uniform U (0 when the argument
  // is 0: the law is then the point mass at 0).
  long bessel_count(double zb, double U) const;
  // X1 with `terms` series terms and its moment-matched gamma remainder.
  double x1(double VT, int terms, int generator) const;
  // A sum of gammas of shape delta/2 divided by gamma_n, 20 terms and the
  // remainder: X2 (delta = d) or one copy in X3 (delta = 4).
  double shape_sum(double delta, int generator) const;
  // Conditional log-drift and standard deviation of the log-price.
  void conditional(double VT, double IV, double r, double q, double theta, double rho, double *m,
                   double *s) const;
};

// Simulators of the gamma-expansion methods: price, delta (forward
// difference with a spot bump of 0.01 on the same paths) and the price's
// standard error (divided by M); the other results 0.
int MCGlassermanKim(NumFunc_1 *payoff, long M, int generator, const Hes1dMcModel &m,
                    Hes1dMcOut *out);
int MCGlassermanKimMod(NumFunc_1 *payoff, long M, int generator, const Hes1dMcModel &m,
                       Hes1dMcOut *out);
int MCJoshi(NumFunc_1 *payoff, long M, int generator, const Hes1dMcModel &m, Hes1dMcOut *out);

// Transforms E exp(s X) of one copy X in X3, (g sinh(kappa T/2)/(kappa
// sinh(g T/2)))^2 with g = sqrt(kappa^2 - 2 sigma^2 s), and of X2 (the same
// base to the power 2 kappa theta/sigma^2).
std::complex<double> Lap_X_3(std::complex<double> s, double T, double sigma, double kappa);
std::complex<double> Lap_X_2(std::complex<double> s, double T, double sigma, double kappa,
                             double theta);

// A distribution function tabulated at increasing points x_i.
struct Hes1dTabulatedCdf {
  std::vector<double> x, F;
};
// Inverse by linear interpolation: u x_0/F_0 below F_0; beyond the last
// point, on the line through it and (10000, 1).
double I_inv_Cumu_X_Interp(const Hes1dTabulatedCdf &table, double u);

// Writes "Price", "Delta" and "Error Price" (positions 0 to 2) of a
// gamma-expansion method, or refuses results that are not numbers.
int hes1d_mc_finish_three(PricingMethod *met, const Hes1dMcOut &out, int status);

// Plan of the two-level importance-sampling method for n steps: m =
// floor(sqrt(n)) coarse steps, M1 = m^4 level-1 paths and M2 = m^3 level-2
// paths of m^2 fine steps.
void hes1d_twolevel_plan(long n, int *m, long *M1, long *M2);
// The two-level estimator with n >= 4 steps and a pseudo-random generator:
// "Price", "Delta", "Inf Price", "Sup Price", "Inf Delta", "Sup Delta" into
// out. learning: the iterations of the drift's learning phase (100000 for
// the method). Returns 0, or COMPUTATION_FAILED when a result is not a
// number.
int MCTwoLevelImportanceSampling(NumFunc_1 *payoff, long n, int generator, const Hes1dMcModel &m,
                                 double alpha, long learning, double out[6]);

// Antithetic multilevel estimate of the put (a call by parity) on the
// Ninomiya-Victoir scheme for the root-mean-square error eps. The generator
// is initialised at the start. Returns 0, or COMPUTATION_FAILED after a
// message when the pilot runs give no usable plan. pilot: the samples of
// each pilot level (100000 for the method).
int MCAlgerbiJourdain(NumFunc_1 *payoff, int generator, double *price, double *std_dev,
                      const Hes1dMcModel &m, double eps, long pilot = 100000);

// The model of a compute function's inputs.
inline Hes1dMcModel hes1d_mc_model(const Hes1dInputs &in) {
  return {in.S, in.T, in.r, in.q, in.V0, in.kappa, in.theta, in.sigma, in.rho};
}

// Parameters shared by the discretised methods' records.
inline constexpr VAR hes1d_mc_iterations(long n) {
  return quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, n);
}
inline constexpr VAR hes1d_mc_steps(long n) {
  return quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, n);
}
inline constexpr VAR hes1d_mc_generator() {
  return quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0);
}
inline constexpr VAR hes1d_mc_confidence() {
  return quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95);
}

// Positions of the common parameters.
enum Hes1dMcParam { HES1D_MC_ITERATIONS = 0, HES1D_MC_STEPS = 1, HES1D_MC_GENERATOR = 2 };
// Their slots (the lists are built from the entries above, with the
// methods' own defaults).
inline constexpr QuorvelParam<long> kHes1dMcIterations{HES1D_MC_ITERATIONS, "N iterations"};
inline constexpr QuorvelParam<long> kHes1dMcSteps{HES1D_MC_STEPS, "TimeStepNumber"};
inline constexpr QuorvelParam<int> kHes1dMcGenerator{HES1D_MC_GENERATOR, "RandomGenerator"};

// Largest "TimeStepNumber" of the discretised methods.
constexpr long HES1D_MC_MAX_STEPS = 1000000;

// The three common parameters of a discretised method, read and checked:
// "N iterations", "TimeStepNumber" (1 to HES1D_MC_MAX_STEPS) and
// "RandomGenerator", with the guard of hes1d_mc_guard.
struct Hes1dMcCommon {
  long M;
  int N;
  int generator;
};
int hes1d_mc_common(const PricingMethod *met, const Hes1dInputs &in, bool need_kappa,
                    Hes1dMcCommon *c);

// Writes the results and returns status, or COMPUTATION_FAILED after a
// message when a result is not a number (a scheme whose inputs broke it).
int hes1d_mc_finish(PricingMethod *met, const Hes1dMcOut &out, int status);

extern PricingMethod HES1D_STD_MC_Alfonsi_Heston;
extern PricingMethod HES1D_STD_MC_Multilevel;
extern PricingMethod HES1D_STD_MC_Andersen_Heston;
extern PricingMethod HES1D_STD_MC_Lord_Heston;
extern PricingMethod HES1D_STD_MC_KahlJackel_Heston;
extern PricingMethod HES1D_STD_MC_TwoLevel_ImportanceSampling;
extern PricingMethod HES1D_STD_MC_AlgerbiJourdain;
extern PricingMethod HES1D_STD_MC_RobbinsMonro_Heston;
extern PricingMethod HES1D_STD_MC_Pelsser_Heston;
extern PricingMethod HES1D_STD_MC_BroadieKaya_Heston;
extern PricingMethod HES1D_STD_MC_GlassermanKim_Heston;
extern PricingMethod HES1D_STD_MC_GlassermanKimMod_Heston;
extern PricingMethod HES1D_STD_MC_Joshi;
extern PricingMethod HES1D_STD_MC_Smith_Heston;
extern PricingMethod HES1D_STD_MC_Zhu_Heston;
extern PricingMethod HES1D_STD_MC_BaldiPisani_Heston;
extern PricingMethod HES1D_STD_MC_TseWan;

#endif
