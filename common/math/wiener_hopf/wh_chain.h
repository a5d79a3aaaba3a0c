// What the regime-switching and variance-chain pricers of the Wiener-Hopf
// kit share, for its own sources and tests: the grid size, the factor rows
// of one state's implicit step, their application to a table row, the
// quadratic read-out at the spot, and a record of how the marches went.
#ifndef QUORVEL_MATH_WIENER_HOPF_WH_CHAIN_H
#define QUORVEL_MATH_WIENER_HOPF_WH_CHAIN_H

#include <vector>

#include "common/math/wiener_hopf/wh_packed.h"
#include "kova/kova_vector.h"

// Largest grid half-size the chain pricers build.
constexpr int kWhChainMaxHalfSize = 1 << 24;
// Most sweeps of the coupled regimes in one time step.
constexpr int kWhMaxSweeps = 1000;

// The first of 64, 128, 256, ... that is at least `points`; 0 when that is
// beyond kWhChainMaxHalfSize (or points is not finite).
int wh_chain_half_size(double points);

// The grid half size for `points` (as wh_chain_half_size) of a regime-
// switching chain of `states` regimes, its storage checked against the
// memory budget before anything is allocated: per regime the previous,
// current, next and source values and the two factor rows; besides them the
// grid, the work vectors, the transform's tables and the factorisation's
// temporaries. Returns 0 with *M set, or MEMORY_ALLOCATION_FAILURE after the
// budget line (a grid beyond kWhChainMaxHalfSize counts at its own size).
int wh_chain_size(double points, long states, int *M);

// Vector and matrix arguments: entries 0..n-1 must exist.
bool wh_vect_ok(const KovaVect *v, long n);

// The two factor rows of one state's implicit step, packed, 2M doubles each.
struct WhStateRows {
  std::vector<double> first;   // applied first, divided by q dt
  std::vector<double> second;  // applied second
  double D = 0;                // q dt
  double m = 0;                // first (undivided) on the one-sided exponential, at x = 0
};

// Symbol of findcoefnew(model, ...) and its factors by findfactor with the
// orders (order, order); `infimum_first` picks the infimum factor as the
// first-applied row. m is the value at x = 0 of the undivided first row
// applied to exp(-omega x) on the half-line it looks at (x <= 0 for the
// infimum factor, x >= 0 for the supremum factor): the first row maps the
// exponential exp(-omega x) to m exp(-omega x), so a source proportional to
// it that enters between the two factors is multiplied by m to see the full
// implicit step. Returns false for an exponent code findcoefnew does not
// know.
bool wh_state_rows(WhPackedFft &fft, int model, int M, double drift, double diffusion,
                   double lambda_minus, double lambda_plus, double nu_plus, double nu_minus,
                   double c_plus, double c_minus, double q, double dt, double h, double order,
                   bool infimum_first, double omega, WhStateRows *rows);

// max_i |a_i - b_i| over N entries; infinity when any difference is NaN.
double wh_max_change(const double *a, const double *b, int N);

// v <- inverse(forward(v) * row), on 2M doubles.
void wh_apply_row(WhPackedFft &fft, double *v, const double *row);

// The quadratic in the price through three neighbouring grid points (Newton
// form), read at the spot: the last of the three is the first point from the
// third upward whose log-level x exceeds log(spot/level), the last point when
// there is none. Value and derivative, not floored.
void wh_chain_read(const std::vector<double> &x, const double *V, double level, double spot,
                   double *value, double *derivative);

// How a march went, for the tests: the grid half-size, the step counts of
// the levels and, for the coupled regimes, the fewest and most sweeps any
// time step took.
struct WhChainLog {
  int half_size = 0;
  long level_steps[3] = {0, 0, 0};
  int levels = 0;
  int min_sweeps = 0;
  int max_sweeps = 0;
};

// The regime-switching pricers with their log; the public entry points pass
// a null log.
int wh_rs_barrier(int model, long n, KovaVect *drift, KovaVect *killing, int up, double omega,
                  double spot, double T, double h, double L, double scale, double tolerance,
                  int payoff, KovaVect *lambda_minus, KovaVect *lambda_plus, KovaVect *nu_plus,
                  KovaVect *nu_minus, KovaVect *c_plus, KovaVect *c_minus, KovaVect *interest,
                  KovaMat *generator, KovaVect *strike, KovaVect *rebate, long steps,
                  KovaVect *price, KovaVect *delta, WhChainLog *log);
int wh_rs_american(int model, long n, KovaVect *drift, KovaVect *killing, int payoff,
                   KovaVect *lambda_minus, double omega, double spot, double T, double h,
                   double scale, double tolerance, KovaVect *lambda_plus, KovaVect *nu_plus,
                   KovaVect *nu_minus, KovaVect *c_plus, KovaVect *c_minus, KovaVect *interest,
                   KovaVect *dividend, KovaMat *generator, KovaVect *strike, long steps,
                   KovaVect *price, KovaVect *delta, WhChainLog *log);

// The variance-chain pricers with their log.
int wh_hs_barrier(int model, long n, KovaVect *drift, KovaVect *killing, int up, double omega,
                  double spot, double lambda_minus, double lambda_plus, double par1, double par2,
                  double r, int payoff, KovaVect *variance, KovaVect *jump_down, KovaVect *jump_up,
                  KovaMat *generator, double T, double h, double K, double L, double rebate,
                  double scale, long M, KovaVect *price, KovaVect *delta, WhChainLog *log);
int wh_hs_american(int model, long n, KovaVect *drift, KovaVect *killing, int payoff,
                   KovaVect *variance, double omega, double spot, double lambda_minus,
                   double lambda_plus, double par1, double par2, double r, KovaVect *jump_down,
                   KovaVect *jump_up, KovaMat *generator, double T, double h, double K,
                   double scale, long M, KovaVect *price, KovaVect *delta, WhChainLog *log);

#endif
