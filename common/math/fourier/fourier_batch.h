// Characteristic functions and Carr-Madan terms over a whole line of
// frequencies at once, u_j = v_j + i c with v_j = v0 + j dv, j = 0 .. n - 1:
// loops over arrays with the branch-free kernels of simd_kernels.h, which
// the compiler vectorises (with AVX-512 or AVX2 where the processor has
// them, chosen when the program starts; plain SSE2 otherwise).
#ifndef QUORVEL_COMMON_MATH_FOURIER_FOURIER_BATCH_H
#define QUORVEL_COMMON_MATH_FOURIER_FOURIER_BATCH_H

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
// The same at the n real frequencies v[j].
void heston_ln_phi_points(const HestonLineModel &model, double t, const double *v, int n,
                          double *re, double *im);

// Attari's terms at the real frequencies w[j]: the characteristic function
// a + i b = e^(re + i im) from its logarithm, and the phase cos(w k),
// sin(w k). NaN where the kernels' domains are left.
void attari_node_terms(const double *re, const double *im, const double *w, double k, int n,
                       double *a, double *b, double *cs, double *sn);

// The Carr-Madan terms of the line u_j = j eta - i (alpha + 1): with
// D_j = e^(l_j - i k v_j) - e^(lbs_j - i k v_j), lbs the Black-Scholes log
// characteristic function of volatility sigma, Q_j = Re(D_j qf_j) and
// P_j = Re(D_j pf_j), the node factors given as (re, im) pairs.
void carr_line_terms(const double *lre, const double *lim, const FourierLine &line, double t,
                     double sigma, double k, const double *qf, const double *pf, double *Q,
                     double *P);

// The Fourier-control terms of the line u_m = v_m - i (the positive half of
// the symmetric grid): with the model's term w_m = e^(i v_m x) phi(v_m - i),
// phi given by its logarithm re + i im (log_form) or by its value, less the
// control's e^(-a v^2) e^(i v (x + a)), Z_m = weight_m Im(w_m)/v_m and
// Y_m = weight_m (Im(w_m)/v_m - Re(w_m))/(1 + v_m^2), with inv_u = 1/v and
// inv_1u2 = 1/(1 + v^2) given per node. Nodes outside the kernels' domains
// get NaN.
void control_terms(const double *re, const double *im, bool log_form, const FourierLine &line,
                   double x, double a, const double *weight, const double *inv_u,
                   const double *inv_1u2, double *Z, double *Y);

// The Variance Gamma log characteristic function of the martingale
// log-return over t, i u omega t - (t/kappa) ln(1 - i theta kappa u +
// sigma^2 kappa u^2/2) (principal logarithm), over the line.
void vg_ln_cf_line(double theta, double kappa, double sigma2, double omega, double t,
                   const FourierLine &line, double *re, double *im);

// The integrand of Heston's probability P_j (j = 1 or 2) at the n
// frequencies phi[i]: Re(e^(C + D V0 + i phi x)/(i phi)) with x the log of
// the forward over the strike, at_zero at phi = 0. NaN where the kernels'
// domains are left.
struct HestonProbabilityModel {
  double x, T, V0, kappa, theta, sigma, rho;
  int j;
  double at_zero;
};
void heston_probability_integrand(const HestonProbabilityModel &model, const double *phi, double *y,
                                  int n);

// The integrand of the Bates probability P_j at n frequencies, in two
// passes around the caller's branch tracking of the logarithm: parts writes
// the principal L = ln(G/(2d)) of the Heston part and the rest of the
// exponent X = base - 2 ck L (C + V0 D + the Merton jump term + i u x
// without L); values writes e^(Re X) sin(Im X)/u. beta = b - i rho sigma u,
// w = u^2 - i s u; the jump term lambda T (e^(J (m0 + d2/2) - d2 u^2/2 +
// i u (m0 + J d2)) - 1 - kbar (J + i u)), 0 when lambda_T is 0. NaN where
// the kernels' domains are left.
struct BatesProbabilityModel {
  double b, s, rho_sigma, sigma2, ck, T, V0, x;
  double lambda_T, J, m0, d2, kbar;
};
void bates_probability_parts(const BatesProbabilityModel &model, const double *u, int n,
                             double *base_re, double *base_im, double *L_re, double *L_im);
void bates_probability_values(const double *X_re, const double *X_im, const double *u, int n,
                              double *y);

#endif
