// Finite differences of the single-barrier options: a log-price grid from
// the limit to a far node on the live side, a theta scheme (fully implicit
// for Cryer's algorithm) and three solvers, shared by the twelve
// finite-difference methods.
#ifndef QUORVEL_MOD_BS1D_BS1D_LIM_BS1D_LIM_FD_H
#define QUORVEL_MOD_BS1D_BS1D_LIM_BS1D_LIM_FD_H

#include <vector>

#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/BS1D/bs1d_barrier_fd.h"

// Multiplier of sigma sqrt(tau) in the far margin: sqrt(ln 10^7).
constexpr double BS1D_LIM_FD_MARGIN = 4.0147348170157295;

// Far margin |mu| tau + 4.0147... sigma sqrt(tau), mu = r - q - sigma^2/2.
double bs1d_lim_far_margin(const Bs1dLimInputs &in);

enum Bs1dLimFdSolver { BS1D_LIM_FD_PSOR, BS1D_LIM_FD_CRYER, BS1D_LIM_FD_GAUSS };

// How the delta is read off the grid.
enum Bs1dLimFdDelta {
  BS1D_LIM_FD_DELTA_CENTRED,  // centred in the spot, one-sided on or next to the limit
  BS1D_LIM_FD_DELTA_NODES     // differences of node values around the spot
};

struct Bs1dLimFdScheme {
  Bs1dLimFdSolver solver;
  bool up;               // up limit (else down)
  bool knock_in;         // knock-in (else knock-out)
  bool american;         // early exercise
  bool raise_diffusion;  // widen the diffusion when convection dominates
  Bs1dLimFdDelta delta;
  // The method whose sizes are checked against the law (none: unchecked).
  const char *method = nullptr;
};

// The sizes of a run: N and M, theta, and the relaxation omega and
// tolerance eps of over-relaxation.
struct Bs1dLimFdSizes {
  int N, M;
  double theta, omega, eps;
};

// Prices the option on N + 1 intervals (over-relaxation and elimination)
// or N intervals (Cryer) and M time steps; theta is ignored by Cryer's
// algorithm (fully implicit), omega and eps are used by over-relaxation
// only, whose time steps that stopped at the sweep cap are counted in
// *capped. A knock-in option is exercisable only once activated: its
// limit holds the vanilla value (American when exercisable) and nothing
// is exercised before. Returns 0, COMPUTATION_FAILED for inputs without a
// grid (a spot beyond the limit, no volatility or time), or
// MEMORY_ALLOCATION_FAILURE; writes price and delta only on success.
int bs1d_lim_fd(const Bs1dLimInputs &in, const Bs1dLimFdScheme &scheme, const Bs1dLimFdSizes &sizes,
                double *price, double *delta, int *capped);

// American vanilla value at the spot `level` with the remaining times
// j dt, j = 0..M: the theta scheme on a grid centred on ln level, of step
// about h and half-width margin, each step solved as a complementarity
// problem by Cryer's algorithm. Throws std::bad_alloc when a step fails
// (call it inside quorvel_guard); about 24 (margin/h + 3) doubles.
std::vector<double> bs1d_lim_american_vanilla(const Bs1dLimInputs &in, double level, double h,
                                              double margin, int M, double dt, double theta,
                                              bool raise);

// Parameters of the elimination methods ("Theta" 0.5 by default); the
// over-relaxation and Cryer methods have the shared lists
// bs1d_barrier_psor_params and bs1d_barrier_cryer_params.
inline constexpr QuorvelVarList bs1d_lim_gauss_params = bs1d_barrier_gauss_params(0.5);
// Their slots, which every list of bs1d_barrier_gauss_params holds alike.
inline constexpr auto kBarrierGaussSpaceStepNumber =
    quorvel_param<int>(bs1d_lim_gauss_params, BARRIER_GAUSS_SPACE_STEP_NUMBER, "SpaceStepNumber");
inline constexpr auto kBarrierGaussTimeStepNumber =
    quorvel_param<int>(bs1d_lim_gauss_params, BARRIER_GAUSS_TIME_STEP_NUMBER, "TimeStepNumber");
inline constexpr auto kBarrierGaussTheta =
    quorvel_param<double>(bs1d_lim_gauss_params, BARRIER_GAUSS_THETA, "Theta");

// The sizes each solver's list gives (single and double barriers alike):
// over-relaxation all five; Cryer N and M (fully implicit, no relaxation);
// elimination N, M and theta.
inline Bs1dLimFdSizes bs1d_barrier_fd_psor_sizes(const VAR *par) {
  return {kBarrierPsorSpaceStepNumber(par), kBarrierPsorTimeStepNumber(par), kBarrierPsorTheta(par),
          kBarrierPsorOmega(par), kBarrierPsorEpsilon(par)};
}
inline Bs1dLimFdSizes bs1d_barrier_fd_cryer_sizes(const VAR *par) {
  return {kBarrierCryerSpaceStepNumber(par), kBarrierCryerTimeStepNumber(par), 1.0, 1.0, 0.0};
}
inline Bs1dLimFdSizes bs1d_barrier_fd_gauss_sizes(const VAR *par) {
  return {kBarrierGaussSpaceStepNumber(par), kBarrierGaussTimeStepNumber(par),
          kBarrierGaussTheta(par), 1.0, 0.0};
}

// Compute functions of the three solvers for the method's barrier kind
// (up, knock_in): read the inputs and the method's parameters, run the
// scheme and write "Price" and "Delta". Over-relaxation and Cryer are
// always American; elimination follows the option's American flag.
int bs1d_lim_fd_psor_method(void *Opt, void *Mod, PricingMethod *met, bool up, bool knock_in,
                            Bs1dLimFdDelta delta, const char *name);
int bs1d_lim_fd_cryer_method(void *Opt, void *Mod, PricingMethod *met, bool up, bool knock_in);
int bs1d_lim_fd_gauss_method(void *Opt, void *Mod, PricingMethod *met, bool up, bool knock_in,
                             bool raise_diffusion);

#endif
