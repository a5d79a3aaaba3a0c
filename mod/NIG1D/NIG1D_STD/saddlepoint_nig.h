// What the two saddle-point methods of the NIG model share: the law of
// ln S_T in the (alpha, beta, delta) form.
#ifndef QUORVEL_MOD_NIG1D_NIG1D_STD_SADDLEPOINT_NIG_H
#define QUORVEL_MOD_NIG1D_NIG1D_STD_SADDLEPOINT_NIG_H

#include "mod/NIG1D/NIG1D_STD/nig1d_std.h"

// alpha = sqrt(sigma^2/kappa + theta^2)/sigma^2, beta = theta/sigma^2,
// delta = sigma/sqrt(kappa) and the drift per unit time
// mu = delta (sqrt(alpha^2 - (1 + beta)^2) - sqrt(alpha^2 - beta^2)) + r - q
// that makes S e^(-(r - q) t) a martingale.
struct NigSaddleLaw {
  double alpha, beta, delta, mu;
};

// The law, or 0 in status after a message: an error index when the inputs
// leave no finite mean price or a spot, strike, maturity, sigma or kappa is
// not positive.
NigSaddleLaw nig_saddle_law(const Nig1dInputs &in, const char *method, int *status);

#endif
