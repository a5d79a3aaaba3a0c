// Finite differences of the double-barrier options: a log-price grid from
// the lower limit to the upper limit, a theta scheme (fully implicit for
// Cryer's algorithm) and three solvers, shared by the six
// finite-difference methods.
#ifndef QUORVEL_MOD_BS1D_BS1D_DOUBLIM_BS1D_DOUBLIM_FD_H
#define QUORVEL_MOD_BS1D_BS1D_DOUBLIM_BS1D_DOUBLIM_FD_H

#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim_fd.h"
#include "mod/BS1D/bs1d_barrier_fd.h"

enum Bs1dDoublimFdSolver { BS1D_DOUBLIM_FD_PSOR, BS1D_DOUBLIM_FD_CRYER, BS1D_DOUBLIM_FD_GAUSS };

struct Bs1dDoublimFdScheme {
  Bs1dDoublimFdSolver solver;
  bool knock_in;  // knock-in (else knock-out)
  bool american;  // early exercise
  // The method whose sizes are checked against the law (none: unchecked).
  const char *method = nullptr;
};

// Prices the option between the limits read at time 0 on N + 1 intervals
// (over-relaxation and elimination) or N intervals (Cryer) and M time
// steps; theta is ignored by Cryer's algorithm (fully implicit), omega and
// eps are used by over-relaxation only, whose time steps that stopped at
// the sweep cap are counted in *capped. Knock-outs hold the rebate on both
// limits, American ones the exercise value there when larger (a spot on a
// limit still gets the rebate); knock-ins the vanilla value, American when
// `american`, and are
// not exercised before they are activated. Limits equal to each other and
// to the spot give the limit's value and a zero delta. Returns 0,
// COMPUTATION_FAILED for inputs without a grid (a spot outside the limits,
// no volatility or time), STEP_NUMBER_TOO_SMALL or
// MEMORY_ALLOCATION_FAILURE; writes price and delta only on success. With
// a `method` name the sizes are first checked against the law (refused with
// their range).
int bs1d_doublim_fd(const Bs1dDoublimInputs &in, const Bs1dDoublimFdScheme &scheme,
                    const Bs1dLimFdSizes &sizes, double *price, double *delta, int *capped);

// Parameters of the elimination methods (fully implicit by default); the
// over-relaxation and Cryer methods have the shared lists
// bs1d_barrier_psor_params and bs1d_barrier_cryer_params. Between two
// limits a knock-out's value decays like e^(-lambda T), lambda about
// (sigma^2/2) (pi/ln(U/L))^2 (4.9 at 90 and 110), and the implicit step
// decays like (1 + lambda dt)^(-T/dt): 100 steps priced the default double
// knock-outs 13% high, 4000 steps 0.3%.
inline constexpr QuorvelVarList bs1d_doublim_gauss_params = bs1d_barrier_gauss_params(1.0, 4000);

// Compute functions of the three solvers: read the inputs and the method's
// parameters, run the scheme and write "Price" and "Delta".
// Over-relaxation and Cryer are always American; elimination follows the
// option's American flag.
int bs1d_doublim_fd_psor_method(void *Opt, void *Mod, PricingMethod *met, bool knock_in,
                                const char *name);
int bs1d_doublim_fd_cryer_method(void *Opt, void *Mod, PricingMethod *met, bool knock_in);
int bs1d_doublim_fd_gauss_method(void *Opt, void *Mod, PricingMethod *met, bool knock_in);

// Option checks of the finite-difference methods: by name (the American
// knock-outs or knock-ins), optionally refusing the two-step options by
// flag; or by the In flag (European or American, no two-step option).
int bs1d_doublim_fd_check_american(const Option *opt, bool knock_in, bool refuse_two_step);
int bs1d_doublim_fd_check_in_flag(const Option *opt, int in);

// Vanilla value of the option's payoff at a level with time to maturity
// tau: the payoff itself at tau <= 0, else the European value.
double bs1d_doublim_vanilla(const Bs1dDoublimInputs &in, double level, double tau);

#endif
