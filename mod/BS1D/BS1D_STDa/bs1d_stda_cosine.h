// Pieces shared by the Fourier-cosine guarantee methods: the value of a put
// on the policy account and the secant search of the fair fee.
#ifndef QUORVEL_MOD_BS1D_STDA_COSINE_H
#define QUORVEL_MOD_BS1D_STDA_COSINE_H

#include <functional>

// Value at time 0 of the put (G - W_t)^+ on the account
// W_t = S0 exp((r - c - sigma^2/2) t + sigma B_t) from which the fee c is
// deducted continuously, by N cosine terms of the density of ln(W_t/G) on
// the range [a, b] shifted by the fees of the horizon, [a - t c, b - t c];
// x = ln(S0/G). The range is that of the fee-free log-return; it must hold
// most of the mass.
double stda_cosine_put(int N, double G, double x, double a, double b, double t, double c, double r,
                       double sigma);

// Fair fee: the root of f(c) = V(c) - F(c) by the secant method started from
// c0 = 0 and c1 = 0.1, stopped when the step is at most 1e-8. Returns 0 with
// the root in *fee; COMPUTATION_FAILED (after printing why) when max_iter
// steps do not converge, a step is not finite or the secant is flat.
int stda_cosine_fee(const std::function<double(double)> &f, int max_iter, double *fee);

#endif
