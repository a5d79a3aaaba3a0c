// The two-asset Merton model MER2D: two log-prices driven by correlated
// Brownian motions and by one common Poisson process whose jumps move both
// prices at once, by bivariate normal log-amounts of means mu1, mu2,
// standard deviations delta1, delta2 (the "Variance of Jumps" parameters are
// read as standard deviations) and correlation rhoJ.
#ifndef QUORVEL_MOD_MER2D_MER2D_H
#define QUORVEL_MOD_MER2D_MER2D_H

#include <cmath>

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Mer2dParam {
  // The numbers index mer2d_model_params, so each enumerator has to keep the place of its entry
  // there: MER2D_LAMBDA = 6 is the seventh entry, "Lambda". Moving an entry means moving its
  // enumerator as well.
  MER2D_CURRENT_DATE = 0,
  MER2D_SPOT1 = 1,
  MER2D_SPOT2 = 2,
  MER2D_VOLATILITY1 = 3,
  MER2D_VOLATILITY2 = 4,
  MER2D_INTEREST = 5,
  MER2D_LAMBDA = 6,
  MER2D_JUMP_MEAN1 = 7,
  MER2D_JUMP_STDDEV1 = 8,
  MER2D_JUMP_MEAN2 = 9,
  MER2D_JUMP_STDDEV2 = 10,
  MER2D_BROWNIAN_CORRELATION = 11,
  MER2D_JUMP_CORRELATION = 12,
  // The number of parameters, not a position; mer2d.cpp sizes the model's VAR array from it with
  // one extra slot, 14 in all.
  MER2D_NVAR = 13
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList mer2d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot 1", QUORVEL_NONNEGTYPE, 90.0),
                  quorvel_real_var("Spot 2", QUORVEL_NONNEGTYPE, 90.0),
                  quorvel_real_var("Volatility 1", QUORVEL_NONNEGTYPE, 0.12),
                  quorvel_real_var("Volatility 2", QUORVEL_NONNEGTYPE, 0.15),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 5.0),
                  quorvel_real_var("Lambda", QUORVEL_REALTYPE, 0.6),
                  quorvel_real_var("Mean of Jumps 1", QUORVEL_REALTYPE, -0.1),
                  quorvel_real_var("Variance of Jumps 1", QUORVEL_REALTYPE, 0.13),
                  quorvel_real_var("Mean of Jumps 2", QUORVEL_REALTYPE, 0.1),
                  quorvel_real_var("Variance of Jumps 2", QUORVEL_REALTYPE, 0.17),
                  quorvel_real_var("Browwnian Correlation", QUORVEL_PLUSMINUSONETYPE, 0.3),
                  quorvel_real_var("Poisson Correlation ", QUORVEL_PLUSMINUSONETYPE, -0.2)});
// Stops the build when an entry is added to the list or the enum alone. Two swapped entries keep
// the count at 13 and pass.
static_assert(mer2d_model_params.n == MER2D_NVAR);
// Each accessor ties a type and a position to the label of the list entry, and reads that value
// from the VAR array it is called with.
inline constexpr auto kMer2dCurrentDate =
    quorvel_param<double>(mer2d_model_params, MER2D_CURRENT_DATE, "Current Date");
inline constexpr auto kMer2dSpot1 =
    quorvel_param<double>(mer2d_model_params, MER2D_SPOT1, "Spot 1");
inline constexpr auto kMer2dSpot2 =
    quorvel_param<double>(mer2d_model_params, MER2D_SPOT2, "Spot 2");
inline constexpr auto kMer2dVolatility1 =
    quorvel_param<double>(mer2d_model_params, MER2D_VOLATILITY1, "Volatility 1");
inline constexpr auto kMer2dVolatility2 =
    quorvel_param<double>(mer2d_model_params, MER2D_VOLATILITY2, "Volatility 2");
// Held in percent per year, so 5.0 means 5%; mer2d_model_inputs turns it into a continuous rate.
inline constexpr auto kMer2dInterest =
    quorvel_param<double>(mer2d_model_params, MER2D_INTEREST, "Annual Interest Rate");
// The list declares this as a plain real; its lower bound of zero comes from kBounds in mer2d.cpp,
// as for both jump spreads.
inline constexpr auto kMer2dLambda =
    quorvel_param<double>(mer2d_model_params, MER2D_LAMBDA, "Lambda");
inline constexpr auto kMer2dJumpMean1 =
    quorvel_param<double>(mer2d_model_params, MER2D_JUMP_MEAN1, "Mean of Jumps 1");
inline constexpr auto kMer2dJumpStddev1 =
    quorvel_param<double>(mer2d_model_params, MER2D_JUMP_STDDEV1, "Variance of Jumps 1");
inline constexpr auto kMer2dJumpMean2 =
    quorvel_param<double>(mer2d_model_params, MER2D_JUMP_MEAN2, "Mean of Jumps 2");
inline constexpr auto kMer2dJumpStddev2 =
    quorvel_param<double>(mer2d_model_params, MER2D_JUMP_STDDEV2, "Variance of Jumps 2");
// The misspelling matches the list entry and the batch files, so changing the label means changing
// them together.
inline constexpr auto kMer2dBrownianCorrelation =
    quorvel_param<double>(mer2d_model_params, MER2D_BROWNIAN_CORRELATION, "Browwnian Correlation");
inline constexpr auto kMer2dJumpCorrelation =
    quorvel_param<double>(mer2d_model_params, MER2D_JUMP_CORRELATION, "Poisson Correlation ");

// The model's inputs as the pricing methods use them; r = ln(1 + R/100).
struct Mer2dModelInputs {
  // All values are in the units the formulas need: r is continuous, delta1 and delta2 are standard
  // deviations, and t0 is a date rather than a duration.
  double S1, S2, sigma1, sigma2, r, lambda, mu1, delta1, mu2, delta2, rho, rhoJ, t0;
};

// Mod has to point to the model's VAR array, not to the Model record, because the cast is
// unchecked. The values are copied out without a range test.
inline Mer2dModelInputs mer2d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Mer2dModelInputs in;
  in.S1 = kMer2dSpot1(mod);
  in.S2 = kMer2dSpot2(mod);
  in.sigma1 = kMer2dVolatility1(mod);
  in.sigma2 = kMer2dVolatility2(mod);
  // With R = 5 this gives ln(1.05), about 0.0488. R must stay above -100 for the logarithm to have
  // a positive argument.
  in.r = std::log(1.0 + kMer2dInterest(mod) / 100.0);
  in.lambda = kMer2dLambda(mod);
  in.mu1 = kMer2dJumpMean1(mod);
  // No square root is taken: the default 0.13 is the deviation itself, a variance of 0.0169.
  in.delta1 = kMer2dJumpStddev1(mod);
  in.mu2 = kMer2dJumpMean2(mod);
  in.delta2 = kMer2dJumpStddev2(mod);
  in.rho = kMer2dBrownianCorrelation(mod);
  in.rhoJ = kMer2dJumpCorrelation(mod);
  in.t0 = kMer2dCurrentDate(mod);
  return in;
}

// Returns 0 in either case, and sets the help document name only when quorvel_model_defaults
// reports true.
int MER2D_Init(Model *m);
extern Model MER2D_model;

#endif
