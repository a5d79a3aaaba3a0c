// The Heston pieces of the Fourier-cosine guarantee methods: the checks of
// the inputs, the put on the policy account and the present value of the
// fees.
#ifndef QUORVEL_MOD_HES1D_STDA_COSINE_H
#define QUORVEL_MOD_HES1D_STDA_COSINE_H

#include <complex>

// The Heston variance dynamics and the continuous interest rate.
struct HesAnnuityModel {
  double r, v0, kappa, theta, omega, rho;
};

// Characteristic function E[exp(i u z_t)] of the log-return z_t of the
// account over the horizon t when the fee g is deducted continuously.
std::complex<double> hes_annuity_cf(const HesAnnuityModel &m, double t, double g, double u);

// Value at time 0 of the put (K - W_t)^+ on the account W_t started at s0
// that pays the fee g, by N cosine terms on the range of the fee-free
// log-return over t (its first two cumulants, 20 deviations each side).
double hes_annuity_put(const HesAnnuityModel &m, int N, double s0, double K, double t, double g);

// 0 when the inputs allow the expansion (N >= 2, positive s0, T, kappa and
// omega, v0 and theta not negative, |rho| <= 1, all finite); otherwise
// COMPUTATION_FAILED after printing why, prefixed by the method's name.
int hes_annuity_check(const char *method, int N, double s0, double T, const HesAnnuityModel &m);

#endif
