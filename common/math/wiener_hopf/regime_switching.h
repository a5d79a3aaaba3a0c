// Regime-switching Wiener-Hopf pricers: the regime parameter files, the
// knock-out barrier and first-touch digital pricer and the American pricer
// for a Levy log-price (Kou, code 4, or tempered stable, code 1, of
// wiener_hopf.h) whose parameters switch with a continuous-time Markov chain
// of n regimes.
//
// Regime file (plain text, any whitespace between values): the regime count
// n; n rows of parameters (Kou: rate %, dividend %, sigma, eta+, eta-,
// lambda, p; tempered stable: rate %, dividend %, nu+, nu-, lambda+,
// lambda-, c+, c-); then the n x n matrix of one-year transition
// probabilities, row after row, whose diagonal entries are read and
// replaced by 1 minus the sum of the other entries of their row.
//
// Both pricers march backwards over equal implicit time steps. In every step
// they solve the coupled regimes by sweeps: each sweep solves every regime by
// the Wiener-Hopf factors of its one-step operator, with the values of the
// other regimes from the previous sweep as a source, until no value moves by
// more than `tolerance` times the regime's strike (strikes that are not
// positive count as 1). Each pricer changes its inputs in place: the
// generator's diagonal becomes 0, lambda_minus and lambda_plus are shifted by
// omega, and drift, c_plus, c_minus and killing hold the damped values.
//
// Both size their log-price range from the law of the process (wh_chain.h:
// wh_rs_tail_distance): the grid reaches past the spot, on each side where
// it is cut, by the distance that the process passes before maturity with
// a weight below 1e-7 under the regimes' largest exponents, and at least as
// far as the scale asks. The half-width X is fixed before the space step:
// the grid has 2M points, M the first power of two from 64 with M >= X/h,
// at the spacing X/M (at most h), so that refining h keeps the range. On a
// half-width where |omega| X > 9 the damping is scaled down to that range
// (and the killing rates re-based to it): the range now keeps the cut-off
// values small, and a damping that spans more than exp(18) over the grid
// corrupts the prices.
//
// Return: 0 on success and for the immediate case (price and delta per
// regime in entries 0..n-1 of `price` and `delta`). On inputs they cannot
// price, every price and delta is 0 and an error index of common/error_msg.h
// is returned: UNTREATED_CASE for an exponent other than TemperedStable and
// Kou, a regime count below 1, vectors or a generator shorter than n, a spot, a
// space step or maturity that is not positive and finite, a scale that is
// not finite, a tolerance that is negative or not finite, or (American) a
// strike that is not positive;
// STEP_NUMBER_TOO_SMALL for too few steps; COMPUTATION_FAILED, after a
// line on the screen, when the range needs a half-width beyond 30 (a spot
// e^30 away from the barrier or the strikes) or when the sweeps of a time
// step do not settle within 1000 sweeps ("Regime coupling did not
// converge"); MEMORY_ALLOCATION_FAILURE, after a line, for a grid over the
// memory budget.
#ifndef QUORVEL_COMMON_MATH_WIENER_HOPF_REGIME_SWITCHING_H
#define QUORVEL_COMMON_MATH_WIENER_HOPF_REGIME_SWITCHING_H

#include "common/math/wiener_hopf/fast_wiener_hopf.h"
#include "kova/kova_vector.h"

// What the regime file readers return: the number of regimes n, the
// columns in the file's order (Kou: rate, dividend, sigma, -eta+, eta-,
// lambda, p; tempered stable: rate, dividend, nu+, nu-, -lambda+, lambda-,
// c+, c-; the unused eighth stays null) and the generator.
struct RegimeColumns {
  int n = 0;
  KovaVect *col[8] = {};
  KovaMat *generator = nullptr;
};

// Reads a Kou regime file into *read. On success: n, seven column vectors
// of n + 1 entries (entry i is regime i; column 4, eta+, comes back
// negated), the generator (the n x n matrix logarithm of the completed
// transition matrix) and the result 1. The caller frees the results with
// kova_vect_free and kova_mat_free.
//
// Result 0:
// - the file cannot be opened: "Cannot open file <path>" and a newline on
//   the standard output; nothing is created and n is not written;
// - a transition entry off the diagonal is negative or NaN, or a row's
//   entries off the diagonal sum to 1 or more: "Incorrect transition
//   probabilities!" and a newline; every result is freed and null, n is
//   written;
// - the completed matrix has no real logarithm (an eigenvalue that is not
//   real and positive): "Transition probabilities have no generator!" and a
//   newline; results freed and null, n written;
// - a count that is not an integer from 1 to 100, or a value that is
//   missing or not a number: "Incorrect data in file <path>" and a newline;
//   results null.
int readparamskou_rs(RegimeColumns *read, const char *path);

// The same for a tempered stable regime file: eight columns, column 5
// (lambda+) comes back negated.
int readparamstsl_rs(RegimeColumns *read, const char *path);

// The regimes and the option of both pricers. Per regime j (entries
// 0..n-1, n = regimes): drift mu_j, killing r_j - kappa_j(omega) of the
// damped process (tempered stable: without the drift term, which the
// pricers subtract), lambda_minus < 0 < lambda_plus, nu_plus and nu_minus
// (Kou: both sigma_j), c_plus and c_minus (Kou: the up and down jump
// intensities; tempered stable: c Gamma(-nu)), interest r_j, the continuous
// dividend rate (American pricer only), strike and rebate (barrier pricer
// only); generator is the regimes x regimes generator. The pricers change
// the vectors and the generator in place, as said above. exponent is
// TemperedStable or Kou; side and barrier are read by the barrier pricer
// only.
struct WhRegimeInputs {
  WhExponent exponent = WhExponent::Kou;
  WhPayoff payoff = WhPayoff::Put;
  WhBarrierSide side = WhBarrierSide::Down;
  const char *method = "Regime-switching Wiener-Hopf";  // names the refusals
  long regimes = 0;
  KovaVect *drift = nullptr, *killing = nullptr;
  KovaVect *lambda_minus = nullptr, *lambda_plus = nullptr, *nu_plus = nullptr, *nu_minus = nullptr,
           *c_plus = nullptr, *c_minus = nullptr;
  KovaVect *interest = nullptr, *dividend = nullptr, *strike = nullptr, *rebate = nullptr;
  KovaMat *generator = nullptr;
  long steps = 0;
  double omega = 0, spot = 0, maturity = 0, h = 0, scale = 0, tolerance = 0;
  double barrier = 0;
};

// Knock-out barrier option with its rebate paid at the touch (payoff Call,
// Put or TouchDigital: the rebate only), on the barrier side of the record,
// for every starting regime. The log-price grid is centred on the barrier
// L; its live half reaches the range of the law past the spot (the law
// weighted by the price for a down-and-out call), at least scale ln 2. The
// march is repeated with steps + 1, 2 steps + 1 and 3 steps + 1 time steps
// and the three prices are combined by Richardson extrapolation (weights
// 1/2, -4, 9/2); a negative extrapolated price is reported as 0 with delta
// 0. The dividend is not read.
//
// Immediate case: spot at or beyond the barrier gives the rebates and
// delta 0. A spot more than a factor e^3 from the barrier is refused
// (COMPUTATION_FAILED after a line).
int fastwienerhopf_rs(const WhRegimeInputs &in, KovaVect *price, KovaVect *delta);

// American call or put (payoff Call or Put) for every starting regime on a
// grid centred on the geometric mean G of the strikes that reaches the
// range of the law on both sides of the spot (above it, for a put, weighted
// by the price), at least scale ln((2.5 Kmax - 0.4 Kmin)/G). A spot out of
// the money by more than a factor e^3 is refused (COMPUTATION_FAILED after
// a line): the price is then the small difference of phi (S - K) and the
// premium. Two marches, of `steps` (at least 1) and 2 `steps` steps,
// combined as 2 P(2 steps) - P(steps): the premium's first-order error in
// the time step cancels (one march left a call without dividends below its
// European value). The price is floored at 0, the delta is reported as
// computed. Side, barrier and rebate are not read.
int fastwienerhopfamerican_rs(const WhRegimeInputs &in, KovaVect *price, KovaVect *delta);

// Cuts source at index k by the sign of omega into destination (length
// entries): omega > 0 keeps entries 0..k and zeroes the rest, otherwise
// zeroes entries 0..k-1 and keeps the rest. Indices outside both vectors are
// left alone.
void cuteom(KovaVect *destination, const KovaVect *source, long length, long k, double omega);

#endif
