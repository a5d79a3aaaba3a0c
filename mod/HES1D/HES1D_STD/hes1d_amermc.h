// What the regression Monte Carlo methods for American options on Alfonsi
// paths share: the reading and checking of their common parameters, the
// clamp of the number of exercise dates, the working matrices of a path set
// and its simulation, and the scale of the variance regressor.
//
// Exercise grid: N dates t_k = k T/(N - 1), k = 0 .. N - 1, t_0 today and
// t_{N-1} the maturity; row k of a path matrix holds the states at t_k, one
// column per path.
#ifndef QUORVEL_MOD_HES1D_AMERMC_H
#define QUORVEL_MOD_HES1D_AMERMC_H

#include <memory>

#include "kova/kova_basis.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

// Owners of the libkova records of a run, released on every exit.
struct Hes1dMatFree {
  void operator()(KovaMat *m) const { kova_mat_free(&m); }
};
struct Hes1dVectFree {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};
struct Hes1dBasisFree {
  void operator()(KovaBasis *b) const { kova_basis_free(&b); }
};
using Hes1dMatPtr = std::unique_ptr<KovaMat, Hes1dMatFree>;
using Hes1dVectPtr = std::unique_ptr<KovaVect, Hes1dVectFree>;
using Hes1dBasisPtr = std::unique_ptr<KovaBasis, Hes1dBasisFree>;

// The parameters every method reads. dims: the number of basis functions
// ("Dimension Approximation"); basis: the key of QuorvelEnumBasis.
struct Hes1dAmSettings {
  long paths = 0;  // paths of the (first) path set
  int dates = 2;   // N after the clamp
  int steps = 1;   // scheme steps per period
  int generator = 0;
  int order = 2;  // key of QuorvelEnumCirOrder
  int basis = 0;
  int dims = 1;
};

// Positions of the settings' parameters in a method record.
struct Hes1dAmPositions {
  int paths, dates, steps, generator, basis, dims, order;
};
// Reads the settings at those positions (the dates raised to 2 in the record
// when smaller, as hes1d_am_clamp_dates does).
Hes1dAmSettings hes1d_am_read_settings(PricingMethod *met, const Hes1dAmPositions &pos);

// Raises the int parameter at position pos of the method to 2 when it is
// smaller, writing the new value back into the record; returns it.
int hes1d_am_clamp_dates(PricingMethod *met, int pos);

// Refuses, with a message and COMPUTATION_FAILED, what the simulation and
// the regressions cannot run: a volatility of variance that is not positive
// (the scheme divides by it), no path, a path count or a grid beyond what
// the matrices can index, fewer than one step per period, a generator that
// is not pseudo-random (each path draws many numbers from one stream), a
// scheme order other than 1 or 2, an unknown basis family or fewer than one
// basis function. with_basis false skips the two basis checks.
int hes1d_am_check(const Hes1dInputs &in, const Hes1dAmSettings &s, bool with_basis);

// The scale of the variance regressor V/scale: V0, or theta when V0 is 0
// (then 1 when theta is 0 too), so that the regressor stays finite.
double hes1d_am_variance_scale(const Hes1dInputs &in);

// The value of the payoff at S.
inline double hes1d_am_payoff(NumFunc_1 *p, double S) { return p->Compute(p->Par, S); }

// Simulates M paths from (S0, V0) over [0, T] on `dates` dates with the
// settings' steps, generator and scheme order into S and V (resized to
// dates x M). Returns the simulator's status.
int hes1d_am_simulate(KovaMat *S, KovaMat *V, const Hes1dInputs &in, double S0, double V0, double T,
                      long M, int dates, const Hes1dAmSettings &s);

// Stochastic-grid bundling for the American call or put (payoff's Compute
// Call or Put, strike K) over T years on N even periods: M1 calibration
// paths, M2 paths of the path estimator, generator key (7: clock seed), P
// regression monomials of total degree below P in the scaled price and
// variance, bundling rule (1 k-means with B bundles, 2 recursive bifurcation
// with the largest power of 4 not above B). Writes both estimators and, when
// bundles is not null, the number of bundles used. Returns 0, or an error
// index after a message.
int MCJainOosterlee(double S0, NumFunc_1 *payoff, double T, double K, double r, double q, double V0,
                    double kappa, double theta, double xi, double rho, int N, long M1, long M2,
                    int generator, int P, int rule, int B, double *direct, double *path,
                    int *bundles);

// The method records, in menu order.
extern PricingMethod HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz;
extern PricingMethod HES1D_STD_MC_AM_Alfonsi_AndersenBroadie;
extern PricingMethod HES1D_STD_MC_AM_Alfonsi_Iterative;
extern PricingMethod HES1D_STD_MC_AM_Alfonsi_MLSM;
extern PricingMethod HES1D_STD_MC_MALLIAVIN_HESTON;
extern PricingMethod HES1D_STD_MC_JainOosterlee_Heston;

#endif
