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
// A spot too far from the centre of the grid gives the results stated below
// and the line "Spot is out of range. Increase scale parameter " on the
// standard output.
//
// Return: 0 on success and for the immediate cases. On inputs the grid
// cannot be built from, price and delta are set to 0 and an error index of
// common/error_msg.h is returned: UNTREATED_CASE for an exponent code other
// than 1 to 4, a spacing h or a maturity that is not positive and finite,
// STEP_NUMBER_TOO_SMALL for steps < 1, MEMORY_ALLOCATION_FAILURE when the
// grid is over the memory budget, COMPUTATION_FAILED (after a line on the
// screen) when |omega| M h > 9: the damping weights then span more than
// exp(18) over the grid and the prices lose their accuracy.
#ifndef QUORVEL_MATH_WIENER_HOPF_FAST_WIENER_HOPF_H
#define QUORVEL_MATH_WIENER_HOPF_FAST_WIENER_HOPF_H

// Knock-out barrier option with its rebate paid at the touch (payoff 1 call,
// any other value but 2 put), or the first-touch digital (payoff 2: the
// rebate is paid when the price first reaches the barrier from below;
// callers pass up = 1). up != 0: up-and-out, else down-and-out. `exercise`
// and `dividend` have no effect (the dividend is inside drift and killing).
// drift is the log-price drift mu, killing r - kappa(omega) of the damped
// process, omega the damping exponent (> 0 for a down barrier, < 0 for an
// up barrier). lambda_minus < 0 < lambda_plus, nu_plus, nu_minus, c_plus,
// c_minus as in wiener_hopf.h (code 4: nu_minus is the volatility).
// interest enters the rebate only.
//
// Immediate cases: spot at or beyond the barrier gives the rebate and delta
// 0; a spot at or beyond 0.8 L 2^scale (down) or at or below
// 1.2 L 2^-scale (up) gives 0, 0 and the out-of-range line.
int fastwienerhopf(int model, int exercise, int up, int payoff, int steps, double *price,
                   double drift, double killing, double omega, double spot, double lambda_minus,
                   double lambda_plus, double nu_plus, double nu_minus, double c_plus,
                   double c_minus, double interest, double dividend, double maturity, double h,
                   double strike, double barrier, double rebate, double scale, double *delta);

// American call (payoff != 0) or put (payoff 0), with the arguments of
// fastwienerhopf; omega follows the up-barrier rule for a call and the
// down-barrier rule for a put. dividend is the continuous dividend rate d.
//
// Immediate cases, each with the out-of-range line: a call with
// spot >= 0.8 K 2^scale gives S - K and delta 1, with spot <= 1.2 K 2^-scale
// gives 0, 0; a put with spot >= 0.8 K 2^scale gives 0, 0, with
// spot <= 1.2 K 2^-scale gives K - S and delta -1.
int fastwienerhopfamerican(int model, int payoff, int steps, double *price, double *delta,
                           double drift, double killing, double omega, double spot,
                           double lambda_minus, double lambda_plus, double nu_plus, double nu_minus,
                           double c_plus, double c_minus, double interest, double dividend,
                           double maturity, double h, double strike, double scale);

#endif
