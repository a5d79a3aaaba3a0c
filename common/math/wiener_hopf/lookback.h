// Wiener-Hopf lookback pricers under the Levy exponents 1 (tempered
// stable/CGMY) and 4 (Kou) of wiener_hopf.h, continuously monitored:
//   lookback_fls: floating strike, S_T - min S (call), max S - S_T (put);
//   lookback_fxs: fixed strike, (max S - K)^+ (call), (K - min S)^+ (put);
// the extremum includes the running extremum Mx already observed (the
// minimum for a floating call or a fixed put, the maximum otherwise).
//
// The discounted expected payoff of the extremum is recovered from its
// Laplace transform in time by the 14-term Gaver-Stehfest formula: the term
// at s_j = j ln 2/T is the payoff row on the log-price grid x = ln(S/Mx)
// (2n points x_i = (i - n) h, n as in the fast pricers) taken through the
// infimum or supremum Wiener-Hopf factor of the implicit symbol
// q_j/(q_j + psi), q_j = s_j + rho, divided by q_j. Each term is
// interpolated at x0 = ln(S0/Mx) by the parabola in the price through the
// nodes l - 2, l - 1, l, l the first node above x0.
//
// Arguments (lookback_fxs inserts the fixed strike K after the dividend):
// model code (1 or 4), call flag (1 call, 0 put), price, delta, mu the drift
// of the log-price, rho the discount rate added to the Laplace variable,
// alpha the exponential tilt of both decay rates, S0, Mx, lambda1 < 0 and
// lambda2 > 0 (handed on as lambda_minus and lambda_plus), nu, p0, p1, p2
// (code 1: nu = nu_plus, p0 = nu_minus, p1 = c_plus, p2 = c_minus; code 4:
// nu = p0 = the volatility, p1 and p2 the intensities of the upward and
// downward jumps), r, q (floating strike only; the fixed-strike pricer's q
// has no effect), T, h, scale.
//
// Return: 0 on success. Price and delta are set to 0 and an error index is
// returned for an exponent code other than 1 and 4, a maturity or spacing
// that is not positive and finite (UNTREATED_CASE), a grid over the memory
// budget (MEMORY_ALLOCATION_FAILURE), and a spot whose interpolation nodes
// leave the grid (COMPUTATION_FAILED, after the off-grid line of
// wh_reach.h on the screen).
#ifndef QUORVEL_COMMON_MATH_WIENER_HOPF_LOOKBACK_H
#define QUORVEL_COMMON_MATH_WIENER_HOPF_LOOKBACK_H

// Gaver-Stehfest weights of the 14-term formula, entries 1 to 14 (entry 0
// is unused): f(T) ~ (ln 2/T) sum_j w_j F(j ln 2/T).
extern const double lookback_stehfest_weights[15];

long lookback_fls(int model, int call, double *price, double *delta, double mu, double rho,
                  double alpha, double S0, double Mx, double lambda1, double lambda2, double nu,
                  double p0, double p1, double p2, double r, double q, double T, double h,
                  double scale);

long lookback_fxs(int model, int call, double *price, double *delta, double mu, double rho,
                  double alpha, double S0, double Mx, double lambda1, double lambda2, double nu,
                  double p0, double p1, double p2, double r, double q, double K, double T, double h,
                  double scale);

#endif
