// Fast Wiener-Hopf pricers of knock-out barrier, first-touch digital and
// American options under the Levy exponents 1 (tempered stable), 2 (normal
// inverse Gaussian), 3 (Variance Gamma) and 4 (Kou) of wiener_hopf.h.
//
// Both march backwards over `steps` implicit time steps on a damped
// log-price grid of 2M points at spacing h, M the smallest power of two of
// at least 64 with M >= scale ln 2/h, centred on the barrier (or the strike).
// Each step is split by the Wiener-Hopf factors of the damped, killed
// process so that the knock-out (or the exercise floor) is imposed exactly
// between the two factors; the factors of consecutive steps merge into the
// one-step symbol, so a step costs one forward and one inverse transform.
// The factors are those of the symbol on the grid: the pure-jump exponents
// (codes 1 to 3) are factorised without regularisers, and the drift left in
// the Variance Gamma exponent enters through a fourth-order central
// difference on the grid, so that the symbol is smooth on the periodic
// frequency grid and each factor is a one-sided kernel (the orders nu_plus
// and nu_minus are then not read for code 3). A tempered stable exponent
// with an order above 1 on a side of non-zero weight (infinite variation)
// moves the grid with the whole mean of the process, the drift plus the
// mean rate of its jumps, and keeps the opposite drift exactly in the
// exponent, so that only the centred exponent is stepped implicitly: the
// jumps' compensating drift, several units a year for orders near 1, would
// otherwise add a spurious variance of the order of dt times its square.
// Source terms (the rebate's interest, the American premium's generator
// applied to the intrinsic value) are added between the two factors after
// passing once through the first factor, so that each sees the full
// implicit step and the prices converge at first order in the time step.
// The price is interpolated at the spot quadratically in the price, floored
// at 0; the delta is the derivative of the same parabola.
//
// A spot the grid does not resolve (wh_reach.h: on the live side of a
// barrier, on either side of the strike of an American option) has no price
// on the grid: the pricers say so in one line and return COMPUTATION_FAILED.
//
// Return: 0 on success and for the immediate cases. On inputs the grid
// cannot be built from, price and delta are set to 0 and an error index of
// common/error_msg.h is returned: UNTREATED_CASE for an exponent code other
// than 1 to 4, a spacing h or a maturity that is not positive and finite,
// STEP_NUMBER_TOO_SMALL for steps < 1, MEMORY_ALLOCATION_FAILURE when the
// grid is over the memory budget, COMPUTATION_FAILED (after a line on the
// screen) when |omega| M h > 9: the damping weights then span more than
// exp(18) over the grid and the prices lose their accuracy, or when the
// spot lies off the grid.
#ifndef QUORVEL_COMMON_MATH_WIENER_HOPF_FAST_WIENER_HOPF_H
#define QUORVEL_COMMON_MATH_WIENER_HOPF_FAST_WIENER_HOPF_H

// The pricers step the exponents TemperedStable to Kou of wiener_hopf.h.
#include "common/math/wiener_hopf/wiener_hopf.h"

// What is paid at maturity (Put, Call), or the first-touch digital: the
// rebate paid when the price first reaches the barrier from below (callers
// set an up barrier at the strike).
enum class WhPayoff { Put = 0, Call = 1, TouchDigital = 2 };

enum class WhBarrierSide { Down = 0, Up = 1 };

// The Levy exponent a pricer steps: its code, the log-price drift mu and
// lambda_minus < 0 < lambda_plus, nu_plus, nu_minus, c_plus, c_minus as in
// wiener_hopf.h. What the last six mean depends on the code; build the
// record with one of the wh_*_exponent builders of levy_exponents.h rather
// than by its fields.
struct LevyExponent {
  WhExponent exponent = WhExponent::TemperedStable;
  double drift = 0;
  double lambda_minus = 0, lambda_plus = 0, nu_plus = 0, nu_minus = 0, c_plus = 0, c_minus = 0;
};

// The grid: the number of implicit time steps, the space step h and the
// scale of the log-price range.
struct WienerHopfGrid {
  int steps = 0;
  double h = 0, scale = 0;
};

// The inputs of both pricers: the exponent, the grid and the contract.
// killing is r - kappa(omega) of the damped process, omega the damping
// exponent (> 0 for a down barrier or an American put, < 0 for an up
// barrier or an American call). interest enters the rebate of a knock-out
// and the American premium's source; dividend is the continuous dividend
// rate of the American premium (a knock-out takes it inside drift and
// killing). side, barrier and rebate are read by the knock-out pricer only.
struct WienerHopfInputs {
  LevyExponent levy;
  WienerHopfGrid grid;
  WhPayoff payoff = WhPayoff::Put;
  WhBarrierSide side = WhBarrierSide::Down;
  double killing = 0, omega = 0;
  double spot = 0;
  double interest = 0, dividend = 0, maturity = 0;
  double strike = 0, barrier = 0, rebate = 0;
};

// Knock-out barrier option with its rebate paid at the touch, or the
// first-touch digital.
//
// Immediate case: spot at or beyond the barrier gives the rebate and delta
// 0. A spot at or beyond 0.8 barrier 2^scale (down) or at or below
// 1.2 barrier 2^-scale (up) is off the grid.
int fastwienerhopf(const WienerHopfInputs &in, double *price, double *delta);

// American call or put (payoff Call or Put; side, barrier and rebate
// unread). A spot at or above 0.8 strike 2^scale or at or below
// 1.2 strike 2^-scale is off the grid.
int fastwienerhopfamerican(const WienerHopfInputs &in, double *price, double *delta);

// A pricing of the fast Wiener-Hopf kit on in.steps time steps.
using WhStepPricer = int (*)(const WienerHopfInputs &in, double *price, double *delta);

// The time steps of a pricing that sees its barrier or its exercise at the
// steps only, checked against the same pricing on twice the steps: `price`
// and `delta`, priced by price_at on in.steps, stand when the error, the
// distance to the price on twice the steps over error_divisor (what is left
// of the error after doubling the steps), is at most 5% of that price plus
// 1e-4 of the spot. Otherwise both are set to 0, the counts doubled from
// in.steps up to max_steps are tried in turn, and "TimeStepNumber" is
// refused with the least count that passes and `why`. A run on twice the
// steps that fails is not held against the count; counts past max_steps
// are taken unchecked.
int wh_steps_check(const WienerHopfInputs &in, long long max_steps, double error_divisor,
                   WhStepPricer price_at, const char *why, double *price, double *delta);
// The same, the refusal naming the pricer `who` (wh_steps_check names the
// fast Wiener-Hopf pricer).
int wh_steps_check_named(const char *who, const WienerHopfInputs &in, long long max_steps,
                         double error_divisor, WhStepPricer price_at, const char *why,
                         double *price, double *delta);

// What wh_refine_check refines: the space step (halved) or the scale of the
// log-price range (raised by 1, doubling the grid's reach).
enum class WhRefine { SpaceStep, Scale };

// The grid of a pricing checked against a finer one, as the time steps are
// against twice them: `price` and `delta`, priced by price_at on in, stand
// when twice their distance to the price on the refined grid (half the
// space step, or the scale raised by 1) is at most 5% of that price plus
// 1e-4 of the spot; a refined run that fails is not held against the grid.
// Otherwise both are set to 0, the grid is refined in turn (up to 8 times)
// for the first that passes, and its parameter ("Space Discretization Step"
// or "Scale of logprice range") is refused with that value, naming `who`.
int wh_refine_check(const char *who, const WienerHopfInputs &in, WhStepPricer price_at,
                    WhRefine what, double *price, double *delta);

#endif
