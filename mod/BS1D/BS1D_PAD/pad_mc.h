// What the Monte Carlo methods of BS1D_PAD share: the refusal of run
// parameters that give no finite result, the Asian path schemes, the forming
// of the eight results from the sample sums and the visibility of the error
// results.
#ifndef QUORVEL_MOD_BS1D_BS1D_PAD_PAD_MC_H
#define QUORVEL_MOD_BS1D_BS1D_PAD_PAD_MC_H

#include "common/param_binder.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

// Keys of the integral schemes ("Riemann" and any other key, "Trapezoidal",
// "Brownian Bridge").
enum PadIntegralScheme { PAD_RIEMANN = 1, PAD_TRAPEZOIDAL = 2, PAD_BROWNIAN_BRIDGE = 3 };

// Refuses, with a message on the screen, fewer than 2 paths (the error
// needs N - 1 > 0) and a confidence value outside (0, 1). Returns 0 or
// COMPUTATION_FAILED.
int bs1d_pad_mc_refuse(long N, double confidence);

// Gaussians drawn per path by a scheme with n steps: 2n for the Brownian
// bridge, n otherwise.
long bs1d_pad_asian_dimension(int scheme, long n);

// As bs1d_pad_mc_refuse, then a step count below 1 or whose draw does not fit
// the Gaussian cache is refused with a message, then the generator is
// initialised for the scheme's dimension (a refusal by the generator, a
// quasi-random dimension above its limit, is reported and its status
// returned). Returns 0 or an error index.
int bs1d_pad_asian_mc_start(long N, double confidence, int scheme, long n, int gen);

// One path of an Asian scheme over the residual period tau in n steps, from
// the spot X0 with the importance-sampling drift theta (Gaussians g, W the
// Brownian motion of the sampling measure, S_k = X0 exp(sigma (theta t_k +
// W_k) + (b - sigma^2/2) t_k), t_k = k dt).
struct PadAsianScheme {
  int scheme;
  long n;
  double X0, theta, sigma, b, tau;
};
struct PadAsianPath {
  double A;     // (1/n) sum S_k c_k
  double Wbar;  // the scheme's mean of W over the period
  double Wn;    // W at the end of the period
  double T1;    // (1/n) sum t_k S_k c_k
  double T2;    // (1/n) sum t_k^2 S_k c_k
};
// Draws the path's Gaussians from the generator's cache (a new draw of the
// scheme's dimension, read in order) and forms its quantities.
PadAsianPath bs1d_pad_asian_path(const PadAsianScheme &s, int gen);
// The same from given Gaussians (dimension entries).
PadAsianPath bs1d_pad_asian_path_from(const PadAsianScheme &s, const double *g);

// Sums of the price samples X and delta samples Y, and their count.
struct PadMcSums {
  double x = 0, x2 = 0, y = 0, y2 = 0;
  long n = 0;
  void add(double X, double Y) {
    x += X;
    x2 += X * X;
    y += Y;
    y2 += Y * Y;
    n++;
  }
  // Population variances (mean of squares minus square of mean, not below 0).
  double var_x() const;
  double var_y() const;
};

// Discounted mean D mean(v) and its error D sqrt(mean(v^2) - mean(v)^2) /
// sqrt(N - 1) (a variance that rounding leaves below 0 counts as 0).
struct PadMcEstimate {
  double mean, error;
};
PadMcEstimate bs1d_pad_mc_estimate(double sum, double sum2, long N, double D);

// Writes the eight results: price and delta, their errors, and the bounds
// price -/+ z error and delta -/+ z error.
void pad_mc_write(PricingMethod *met, double price, double delta, double err_price,
                  double err_delta, double z);

// z of the two-sided normal interval at the confidence value c.
double pad_mc_z(double c);

// Writes "Price" and "Delta"; with errors, also their errors and the
// intervals price +- z error, delta +- z error (z the two-sided normal
// quantile of the confidence value).
void bs1d_pad_mc_results(PricingMethod *met, double price, double err_price, double delta,
                         double err_delta, double confidence, bool errors = true);

// Parameters of the two exact lookback methods, by position.
enum PadLookbackMcParam { LBMC_ITERATIONS = 0, LBMC_GENERATOR = 1, LBMC_CONFIDENCE = 2 };

// The exact simulation of the terminal spot and the extremum over the
// residual period (joint law of a Brownian motion and its maximum or
// minimum), for the lookback on the maximum (maximum true) or on the
// minimum: the fixed-strike option when its payoff is the fixed call (put),
// the floating-strike one otherwise. The maximum method forms its error
// results only for a pseudo-random generator. Returns 0 or an error index.
int bs1d_pad_lookback_mc(void *Opt, void *Mod, PricingMethod *met, bool maximum);

// Results of the lookback methods: the Monte Carlo results with the errors
// named "ErrorPrice" and "ErrorDelta".
inline constexpr QuorvelVarList bs1d_pad_lookback_mc_results = quorvel_join(
    quorvel_price_delta, quorvel_list({quorvel_result("ErrorPrice"), quorvel_result("ErrorDelta"),
                                       quorvel_result("Inf Price"), quorvel_result("Sup Price"),
                                       quorvel_result("Inf Delta"), quorvel_result("Sup Delta")}));

constexpr QuorvelVarList bs1d_pad_lookback_mc_params =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 10000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
inline constexpr auto kLbmcIterations =
    quorvel_param<long>(bs1d_pad_lookback_mc_params, LBMC_ITERATIONS, "N iterations");
inline constexpr auto kLbmcGenerator =
    quorvel_param<int>(bs1d_pad_lookback_mc_params, LBMC_GENERATOR, "RandomGenerator");
inline constexpr auto kLbmcConfidence =
    quorvel_param<double>(bs1d_pad_lookback_mc_params, LBMC_CONFIDENCE, "Confidence Value");

#endif
