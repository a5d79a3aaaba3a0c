// What the regime-switching and variance-chain pricers of the Wiener-Hopf
// kit share, for its own sources and tests: the grid size, the factor rows
// of one state's implicit step, their application to a table row, the
// quadratic read-out at the spot, and a record of how the marches went.
#ifndef QUORVEL_COMMON_MATH_WIENER_HOPF_WH_CHAIN_H
#define QUORVEL_COMMON_MATH_WIENER_HOPF_WH_CHAIN_H

#include <functional>
#include <vector>

#include "common/math/wiener_hopf/fast_wiener_hopf.h"
#include "common/math/wiener_hopf/wh_packed.h"
#include "kova/kova_vector.h"

struct WhRegimeInputs;
struct WhVarianceChainInputs;

// Largest grid half-size the chain pricers build.
constexpr int kWhChainMaxHalfSize = 1 << 24;
// Most sweeps of the coupled regimes in one time step.
constexpr int kWhMaxSweeps = 1000;

// The first of 64, 128, 256, ... that is at least `points`; 0 when that is
// beyond kWhChainMaxHalfSize (or points is not finite).
int wh_chain_half_size(double points);

// Vector and matrix arguments: entries 0..n-1 must exist.
bool wh_vect_ok(const KovaVect *v, long n);

// The two factor rows of one state's implicit step, packed, 2M doubles each.
struct WhStateRows {
  std::vector<double> first;   // applied first, divided by q dt
  std::vector<double> second;  // applied second
  double D = 0;                // q dt
  double m = 0;                // first (undivided) on the one-sided exponential, at x = 0
};

// Symbol of findcoefnew on the grid of half-size M and its factors by
// findfactor with the orders (order, order), regularised at the symbol's decay
// rates; rows->D is the symbol's q times dt; `infimum_first` picks the infimum
// factor as the first-applied row. m is the value at x = 0 of the undivided
// first row applied to exp(-omega x) on the half-line it looks at (x <= 0 for
// the infimum factor, x >= 0 for the supremum factor): the first row maps the
// exponential exp(-omega x) to m exp(-omega x), so a source proportional to it
// that enters between the two factors is multiplied by m to see the full
// implicit step. Returns false for an exponent findcoefnew does not know.
bool wh_state_rows(WhPackedFft &fft, const WhSymbolInputs &symbol, int M, double dt, double order,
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

// The law of a regime-switching log-price, for sizing the grid: per regime
// (entries 0..n-1) the inputs of the regime-switching pricers as the
// methods build them, before the pricers damp them. Kou: drift,
// lambda_minus = -eta+, lambda_plus = eta-, nu_minus the volatility,
// c_plus and c_minus the up and down jump intensities. Tempered stable:
// drift, lambda_minus = -lambda+, lambda_plus = lambda-, nu_plus
// and nu_minus the orders, c_plus and c_minus the intensities times
// Gamma(-order).
struct WhRsLaw {
  WhExponent exponent = WhExponent::Kou;
  long n = 0;
  const double *drift = nullptr, *lambda_minus = nullptr, *lambda_plus = nullptr,
               *nu_plus = nullptr, *nu_minus = nullptr, *c_plus = nullptr, *c_minus = nullptr;
};

// kappa_j(u) = log E exp(u X_1) of regime j's log-price at a real u inside
// the strip lambda_minus_j < -u < lambda_plus_j (NaN outside it).
double wh_rs_exponent(const WhRsLaw &law, long j, double u);

// A log-price distance a that the process started in any regime passes (up
// for side > 0, down for side < 0) before T with a weight of at most `mass`
// under the measure tilted by exp(theta X) (theta 1 for a value that grows
// like the price, 0 for a bounded one): by Doob's and Chernoff's bounds,
// E[exp(theta X_T) ; sup (side X) > a] <= exp(T k(theta + side u) - u a) for
// every admissible u > 0, with k the largest of the regimes' exponents
// (less the smallest at theta, and not below it). Infinite when no u is
// admissible.
double wh_rs_tail_distance(const WhRsLaw &law, double T, double theta, int side, double mass);

// Tail weight below which a side of the grid counts as far enough.
constexpr double kWhRsTailMass = 1e-7;
// Widest damping range |omega| X of a half-grid: beyond about exp(2 x 9)
// from one end of the grid to the other, the tails of the factors, wrapped
// around the periodic grid, carry the far end's values into the prices.
constexpr double kWhRsMaxDampedRange = 9.0;
// Widest half-grid in log-price: a spot more than e^30 times the strike or
// barrier (or a law that needs such a range) is refused.
constexpr double kWhRsMaxHalfWidth = 30.0;

// Farthest the American pricer prices out of the money, in log(spot/strike),
// and the barrier pricer a barrier from the spot, in |log(spot/barrier)|.
constexpr double kWhRsMaxOutOfMoney = 3.0;

// The damping used on a half-grid of width X: omega while
// |omega| X <= kWhRsMaxDampedRange, else omega scaled down to that range.
// With the range sized from the law the damping only keeps the damped values
// of moderate size, which any exponent of the same sign does.
double wh_rs_damping(double omega, double X);

// Re-bases the killing rates r_j - kappa_j(omega) (tempered stable:
// r_j - kappa_j(omega) + mu_j omega, without the drift term) to the
// damping omega2. law must hold the undamped inputs.
void wh_rs_rebase_killing(const WhRsLaw &law, double *killing, double omega, double omega2);

// The grid of a regime-switching pricer: half-width X fixed by the law and
// the scale, M the first power of two from 64 with M >= X/h, the spacing
// X/M (at most h), so that refining h keeps the range. Returns 0, or after a
// message on the screen COMPUTATION_FAILED (X beyond kWhRsMaxHalfWidth) or
// MEMORY_ALLOCATION_FAILURE (M beyond the largest grid or the memory
// budget for `tables` rows of 2M + 2 doubles).
int wh_rs_grid(double X, double h, long long tables, int *M, double *step);

// Transform work of the regime-switching marches done in about a minute:
// one unit is a point of one transform of length 2M, times log2(2M).
constexpr double kWhRsMaxWork = 2e10;

// 0 when the marches, per_step steps * "TimeStepNumber" + fixed_steps time
// steps in all (the levels' counts summed), each a few transforms of length
// 2M for each of the regimes of in, stay within about a minute; otherwise a
// refusal naming in's method, the parameter and its range, and
// COMPUTATION_FAILED: "TimeStepNumber" in.steps (from lo to what this grid
// allows) when lo steps fit, else "Space Discretization Step" in.h (from the
// finest step whose grid, half-width X, fits lo steps).
int wh_rs_work_check(const WhRegimeInputs &in, long lo, double per_step, double fixed_steps, int M,
                     double X);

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
// The set-up both regime-switching pricers share. wh_rs_law: the law of the
// regime inputs as the methods built them (undamped), for sizing the grid.
// wh_rs_damp_inputs: zeroes the generator's diagonal, shifts the inputs of
// every regime by the damping omega (Kou: also the drift and the jump
// intensities) and adds to the killing rates each regime's intensity of
// leaving (tempered stable: less the drift's share omega mu); returns those
// intensities. The inputs' vectors and generator are checked by the caller.
WhRsLaw wh_rs_law(const WhRegimeInputs &in);
std::vector<double> wh_rs_damp_inputs(const WhRegimeInputs &in, double omega);
// The damping for the grid's half-width X (wh_rs_damping of *omega, which
// receives it), the killing rates rebased to it where it moved, then
// wh_rs_damp_inputs.
std::vector<double> wh_rs_damp(const WhRegimeInputs &in, const WhRsLaw &law, double X,
                               double *omega);

// One implicit step's grid for the regimes' factor rows: half-size M,
// spacing h, time step dt, regularisation order, which factor comes first
// and the damping omega.
struct WhRsStep {
  int M = 0;
  double h = 0, dt = 0, order = 0;
  bool infimum_first = false;
  double omega = 0;
};

// The factor rows of every regime on the damped inputs (killing rate plus
// 1/dt; Kou: the volatility is both nu_minus and the diffusion). False when
// a regime's rows cannot be built.
bool wh_rs_state_rows(const WhRegimeInputs &in, WhPackedFft &fft, const WhRsStep &step,
                      std::vector<WhStateRows> &rows);

// The coupled regimes over one time step: N points a regime, row-major
// tables of n regimes; Gdt the generator rows times dt (zero diagonal).
struct WhRsCoupling {
  WhPackedFft &fft;
  const std::vector<WhStateRows> &rows;
  const double *Gdt;
  long n;
  int N;
  double tolerance;
  const double *scale;  // a regime's change is measured against scale[j]
};

// Sweeps regime by regime from prev (the previous step) and cur (the guess):
// each regime's row plus the coupling to the others' current rows, the first
// factor, between(j, u) on the row, the second factor; until the largest
// scaled change is within the tolerance (at most kWhMaxSweeps sweeps). next
// and u (N entries) are work storage. Returns false, with the reason on the
// standard output, when the sweeps run out; records the sweeps in log.
bool wh_rs_coupled_step(const WhRsCoupling &c, const std::vector<double> &prev,
                        std::vector<double> &cur, std::vector<double> &next, std::vector<double> &u,
                        const std::function<void(long j, double *u)> &between, WhChainLog *log);
int wh_rs_barrier(const WhRegimeInputs &in, KovaVect *price, KovaVect *delta, WhChainLog *log);
int wh_rs_american(const WhRegimeInputs &in, KovaVect *price, KovaVect *delta, WhChainLog *log);

// The variance-chain pricers with their log.
int wh_hs_barrier(const WhVarianceChainInputs &in, KovaVect *price, KovaVect *delta,
                  WhChainLog *log);
int wh_hs_american(const WhVarianceChainInputs &in, KovaVect *price, KovaVect *delta,
                   WhChainLog *log);

#endif
