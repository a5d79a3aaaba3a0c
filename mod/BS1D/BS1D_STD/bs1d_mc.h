// What the two European Monte Carlo methods of BS1D_STD share: their
// parameters, the delta sample of one path and the forming of the results.
#ifndef QUORVEL_MOD_BS1D_BS1D_STD_BS1D_MC_H
#define QUORVEL_MOD_BS1D_BS1D_STD_BS1D_MC_H

#include "mod/BS1D/BS1D_STD/bs1d_std.h"

// Method parameters and results, by position.
enum Bs1dMcParam {
  MC_ITERATIONS = 0,
  MC_GENERATOR = 1,
  MC_INCREMENT = 2,
  MC_CONFIDENCE = 3,
  MC_DELTA_METHOD = 4,
  MC_NPAR = 5
};
enum Bs1dDeltaMethod { MC_DELTA_FD = 1, MC_DELTA_MALLIAVIN = 2, MC_DELTA_LOCAL = 3 };

// Everything fixed for one computation.
struct Bs1dMcSetup {
  Bs1dInputs in;
  double mu;       // exp((r - q - sigma^2/2) T)
  double disc;     // exp(-r T)
  double h;        // relative increment of the finite-difference delta
  int method;      // Bs1dDeltaMethod
  double sqT;      // sqrt(T)
  double vol;      // sigma sqrt(T)
  double S_mu;     // S mu: the terminal spot for a zero normal draw
  double w_scale;  // 1 / (sigma S T): the Malliavin weight per unit of W
  int kind;        // payoff kind, resolved once
};

// Delta sample of one path ending at S_T, with payoff value f and Brownian
// value W at maturity (the expectation is discounted when the results are
// formed). Payoffs other than digit, call spread and put give 0.
double bs1d_mc_delta_sample(const Bs1dMcSetup &m, double S_T, double f, double W);

// Sums of the price and delta samples.
struct Bs1dMcSums {
  double f = 0, f2 = 0, d = 0, d2 = 0;
  void add(double fs, double ds) {
    f += fs;
    f2 += fs * fs;
    d += ds;
    d2 += ds * ds;
  }
};

// Runs a sampler over N samples around the common preparation: the call is
// priced as a put through parity (the option's payoff record holds Put
// during the run and Call again afterwards), the generator is initialised,
// and the eight results are formed. The normals are drawn in blocks, one per
// sample in sample order; the sampler takes the setup and its sample's normal
// and adds one sample to the sums. Returns 0 or the generator's
// initialisation status.
int bs1d_mc_run(void *Opt, void *Mod, PricingMethod *met,
                void (*sampler)(const Bs1dMcSetup &, double g, Bs1dMcSums &));

// The parameters of the European Monte Carlo methods, at their defaults;
// the increment's label differs between them.
constexpr QuorvelVarList bs1d_mc_params(const char *increment_label) {
  return quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 100000),
                       quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                       quorvel_real_var(increment_label, QUORVEL_NONNEGTYPE, 0.01),
                       quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95),
                       quorvel_enum_var("Delta Method", &QuorvelEnumDeltaMC, MC_DELTA_MALLIAVIN)});
}

// Slots of those parameters. The increment's slot is bound under the
// antithetic method's label; each method checks its own list against it.
inline constexpr QuorvelVarList bs1d_mc_params_bound =
    bs1d_mc_params("Delta Increment Rel (Digit)");
inline constexpr auto kBs1dMcIterations =
    quorvel_param<long>(bs1d_mc_params_bound, MC_ITERATIONS, "N iterations");
inline constexpr auto kBs1dMcGenerator =
    quorvel_param<int>(bs1d_mc_params_bound, MC_GENERATOR, "RandomGenerator");
inline constexpr auto kBs1dMcIncrement =
    quorvel_param<double>(bs1d_mc_params_bound, MC_INCREMENT, "Delta Increment Rel (Digit)");
inline constexpr auto kBs1dMcConfidence =
    quorvel_param<double>(bs1d_mc_params_bound, MC_CONFIDENCE, "Confidence Value");
inline constexpr auto kBs1dMcDeltaMethod =
    quorvel_param<int>(bs1d_mc_params_bound, MC_DELTA_METHOD, "Delta Method");

#endif
