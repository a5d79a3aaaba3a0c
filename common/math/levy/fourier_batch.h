// Characteristic functions and Carr-Madan terms over a whole line of
// frequencies at once, u_j = v_j + i c with v_j = v0 + j dv, j = 0 .. n - 1:
// loops over arrays with the branch-free kernels of simd_kernels.h, which
// the compiler vectorises (with AVX2 where the processor has it, chosen when
// the program starts; plain SSE2 otherwise).
#ifndef QUORVEL_MATH_LEVY_FOURIER_BATCH_H
#define QUORVEL_MATH_LEVY_FOURIER_BATCH_H

struct FourierLine {
  double v0, dv, c;
  int n;
};

// The Heston part of the log characteristic function in the kit's form
// (kappa mean reversion, rho correlation, theta volatility of variance, V
// the current variance, theta2 = theta^2, ck = eta kappa/theta^2), plus,
// when lambda is not 0, the Bates jumps (lognormal, mean mu and half
// variance h of the log jump, compensator m). Writes re[j] + i im[j];
// nodes whose intermediate values leave the kernels' domains get NaN.
struct HestonLineModel {
  double kappa, rho, theta, V, theta2, ck;
  double lambda, mu, h, m;
};
void heston_ln_phi_line(const HestonLineModel &model, double t, const FourierLine &line, double *re,
                        double *im);

// The Carr-Madan terms of the line u_j = j eta - i (alpha + 1): with
// D_j = e^(l_j - i k v_j) - e^(lbs_j - i k v_j), lbs the Black-Scholes log
// characteristic function of volatility sigma, Q_j = Re(D_j qf_j) and
// P_j = Re(D_j pf_j), the node factors given as (re, im) pairs.
void carr_line_terms(const double *lre, const double *lim, const FourierLine &line, double t,
                     double sigma, double k, const double *qf, const double *pf, double *Q,
                     double *P);

#endif
