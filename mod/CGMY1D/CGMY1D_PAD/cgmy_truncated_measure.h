// The CGMY Levy measure truncated for the Monte Carlo of lookback and Asian
// options: jumps below eps become a Brownian motion of the same variance,
// jumps between eps and x_max are drawn from tabulated tail functions, the
// jumps beyond x_max are dropped, and the drift keeps e^(X) growing at the
// asked rate.
#ifndef QUORVEL_MOD_CGMY1D_CGMY1D_PAD_CGMY_TRUNCATED_MEASURE_H
#define QUORVEL_MOD_CGMY1D_CGMY1D_PAD_CGMY_TRUNCATED_MEASURE_H

#include <vector>

#include "common/catalogue.h"
#include "common/math/levy/truncated_jump_mc.h"
#include "mod/CGMY1D/cgmy1d.h"

// How the truncation is chosen: eps shrinks by 0.9 from 0.1 until each side
// expects at least L jumps on [0, T]; x_max steps from 1 by +1 (or to
// 2 x_max + 5 when doubling) until the tail beyond it is below 1e-16; K
// table cells.
struct CgmyTruncation {
  double L;
  bool doubling_cutoff;
  int K;
};

// The grid x_0..x_K of [eps, x_max] and the cumulative tables of the two
// sides: F[k] = integral from eps to x_k of e^(-a z) z^(-1-Y) with the
// exponential frozen at each cell's left end (a = the side's decay rate).
class CgmyJumpTables : public TruncatedJumpSizes {
 public:
  double eps = 0, x_max = 0, Y = 0, rate_pos = 0, rate_neg = 0;
  int K = 0;
  std::vector<double> x, F_pos, F_neg;
  // x_k^(-Y), e^(M x_k) and e^(G x_k) (the sides' rates), kept so that a
  // draw evaluates one power only.
  std::vector<double> x_pow, grow_pos, grow_neg;
  TruncatedJumpCellIndex index_pos, index_neg;
  // U = 1 gives x_K; otherwise u = U F[K] in its cell k and the size
  // (x_k^(-Y) - Y e^(a x_k) (u - F[k]))^(-1/Y).
  double size_from_uniform(bool positive, double U) const override;
};

// The truncated law of a CGMY process with scale C, decay rate_pos of the
// positive jumps and rate_neg of the negative ones, index Y, on [0, T], with
// E[e^(X_t)] = e^(growth t) (up to the dropped tail). Fills *tables and
// *law (law->sizes points to *tables) and returns 0; MEMORY_ALLOCATION_
// FAILURE over the memory budget; COMPUTATION_FAILED after a message when
// a search reaches its cap. Needs C > 0, rate_pos > 1, rate_neg > 0,
// 0 < Y < 2, T > 0 (see cgmy_pad_mc_check). Throws nothing: runs its
// allocations under the guard.
int cgmy_truncated_law(double C, double rate_pos, double rate_neg, double Y, double T,
                       double growth, const CgmyTruncation &how, CgmyJumpTables *tables,
                       TruncatedLevyLaw *law);

// 0 when the inputs suit the CGMY Monte Carlo of lookbacks and Asians
// (C > 0, G > 0, M > 1, 0 < Y < 2, a positive spot and time to maturity,
// n >= 2 paths and N >= 1 steps); otherwise prints what is needed, naming
// the method, and returns the error index.
// The model is m (its spot S, and C, G, M, Y), T the time to maturity.
int cgmy_pad_mc_check(const char *method, const Cgmy1dModelInputs &m, double T, long paths,
                      long steps);

// The lookback Monte Carlo of the CGMY model, fixed or floating strike
// (the methods "MC_CGMY_FixedLookback" and "MC_CGMY_FloatingLookback"): the
// checks, the law truncated at the intensity 30 and levy_lookback_mc with
// the method's parameters. A payoff of the other strike writes nothing and
// returns 0.
int cgmy_lookback_mc(void *Opt, void *Mod, PricingMethod *met, bool fixed);

#endif
