// The normal inverse Gaussian Levy measure, (delta alpha/pi) e^(beta z)
// K1(alpha |z|)/|z|, truncated for the Monte Carlo of lookback and Asian
// options: jumps below eps become a Brownian motion of the same variance,
// jumps between eps and x_max are drawn from tabulated tail functions, the
// jumps beyond x_max are dropped, and the drift keeps E[e^(X_t)] =
// e^((r - q) t).
#ifndef QUORVEL_MOD_NIG1D_NIG1D_PAD_NIG_TRUNCATED_MEASURE_H
#define QUORVEL_MOD_NIG1D_NIG1D_PAD_NIG_TRUNCATED_MEASURE_H

#include <vector>

#include "common/math/levy/truncated_jump_mc.h"
#include "mod/NIG1D/nig1d.h"

// Number of cells of the size tables.
constexpr int kNigPadTableCells = 100000;

// alpha, beta, delta of the model's sigma, theta, kappa.
struct NigShape {
  double alpha, beta, delta;
};
NigShape nig_pad_shape(const Nig1dModelInputs &m);

// The grid x_0..x_K of [eps, x_max] and the cumulative tables of the two
// sides: F[k] accumulates e^(b' z) z K1(alpha z) frozen at each cell's left
// end times the exact integral of 1/z^2 over the cell (b' = beta for
// positive jumps, -beta for negative ones).
class NigJumpTables : public TruncatedJumpSizes {
 public:
  double eps = 0, x_max = 0, alpha = 0, beta = 0;
  int K = 0;
  std::vector<double> x, F_pos, F_neg;
  // e^(b' x_k) K1(alpha x_k) x_k of each side: the factor frozen on cell k,
  // kept so that a draw needs no Bessel function.
  std::vector<double> lead_pos, lead_neg;
  TruncatedJumpCellIndex index_pos, index_neg;
  // As jump_generator_NIG on the side's table, with the kept factor.
  double size_from_uniform(bool positive, double U) const override;
};

// One jump size from a uniform U on table F over grid x of K cells, with
// the side's signed skew b': U = 1 gives x_K; otherwise u = U F[K] in its
// cell k and the size 1/(1/x_k - e^(-b' x_k) (u - F[k])/(K1(alpha x_k) x_k)).
double jump_generator_NIG(const std::vector<double> &F, const std::vector<double> &x, int K,
                          double U, double alpha, double signed_beta);

// The truncated law with growth rate growth of E[e^(X_t)]: eps shrinks by
// 0.9 from 0.1 until delta e^(-|beta| eps)/(pi eps) >= L; x_max steps by 1
// from 1 until the tail bound e^(-d x) c/(x^1.5 d) is below 1e-16 (d =
// alpha - |beta|, c = 2 delta sqrt(alpha/(2 pi))). Fills *tables and *law
// and returns 0; MEMORY_ALLOCATION_FAILURE over the memory budget;
// COMPUTATION_FAILED after a message when a search reaches its cap or a
// value is not finite.
int nig_truncated_law(const NigShape &s, double growth, double L, NigJumpTables *tables,
                      TruncatedLevyLaw *law);

// The warning of parameters outside the range the methods are built for
// (alpha - |beta| < 1): the message, naming the function, goes straight
// to the standard error stream; the computation goes on.
void nig_pad_mc_warn(const char *function, const NigShape &s);

// 0 when the inputs suit the NIG Monte Carlo of lookbacks and Asians (the
// exponential moment exists, a positive spot and time to maturity, n >= 2
// paths and N >= 1 steps); otherwise prints what is needed and returns the
// error index.
int nig_pad_mc_check(const char *method, const Nig1dModelInputs &m, double T, long paths,
                     long steps);

// The lookback Monte Carlo of the NIG model, fixed or floating strike (the
// methods "MC_NIG_LookbackFixed" and "MC_NIG_LookbackFloating"): the
// parameter warning, the checks, the law truncated at the intensity 17 and
// levy_lookback_mc with the method's parameters. A payoff of the other
// strike writes nothing and returns 0.
int nig_lookback_mc(void *Opt, void *Mod, PricingMethod *met, bool fixed);

#endif
