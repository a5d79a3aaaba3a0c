// Wiener-Hopf factorisation core of the fast Wiener-Hopf pricers.
//
// Grid. A half-size n and a spacing h define 2n log-price points arranged
// circularly: index j stands for x_j = j h when j < n and for (j - 2n) h when
// j >= n. The frequencies are xi_k = -k pi/(n h), k = 0..n (xi_n = -pi/h is
// the Nyquist frequency).
//
// Packed spectrum. A real grid function u_0..u_(2n-1) has the packed
// spectrum S of 2n doubles: S[0] = sum u_j, S[1] = sum (-1)^j u_j, and for
// k = 1..n-1, S[2k] + i S[2k+1] = F(xi_k) with F(xi) = sum u_j exp(-i xi x_j).
// Spectra multiply entry-wise: real products on entries 0 and 1, complex
// products on the pairs (2k, 2k+1); the product is the spectrum of the
// circular convolution. In this convention the operator g -> E[g(x + Y)] has
// the spectrum E[exp(i xi Y)], so one implicit step of a Levy process with
// exponent psi killed at rate q has the symbol q/(q + psi(xi)).
//
// Symbol vectors. The symbol routines write the packed values 0..2n-1 into
// out[1..2n] and never touch out[0]; out needs at least 2n + 1 entries.
//
// Exponent codes (Z = q + psi; lambda_minus < 0 < lambda_plus for 1 to 3):
//   1 tempered stable: q + c_minus [lambda_plus^nu_minus - (lambda_plus + i xi)^nu_minus]
//                        + c_plus [(-lambda_minus)^nu_plus - (-lambda_minus - i xi)^nu_plus] + D
//   2 normal inverse Gaussian: q - c_minus sqrt(-lambda_minus lambda_plus) + c_plus Re sqrt(z)
//                        + i c_minus Im sqrt(z), z = -(lambda_minus + i xi)(lambda_plus + i xi)
//   3 Variance Gamma: q + c_minus [log z - log(-lambda_minus lambda_plus)] - i drift xi
//   4 Kou: q + xi^2 (sigma^2/2 + c_minus/(lambda_plus^2 + xi^2) + c_plus/(lambda_minus^2 + xi^2))
//          + i xi (lambda_plus c_minus/(lambda_plus^2 + xi^2)
//                  + lambda_minus c_plus/(lambda_minus^2 + xi^2) - drift), sigma = diffusion
//   6 Brownian motion with drift (findcoefnew only), diffusion = variance v:
//          q + (v/2) xi^2 - i drift xi when v/2 > 1e-5, else q + (v/2) xi^2 + U
// U(xi) = (|drift|/h)(1 - cos(xi h)) - i (drift/h) sin(xi h) is the upwind
// difference of the drift. The drift term D of code 1 is U in findcoefnew,
// the exact -i drift xi in findcoef_mc and absent in findcoef.
#ifndef QUORVEL_COMMON_MATH_WIENER_HOPF_WIENER_HOPF_H
#define QUORVEL_COMMON_MATH_WIENER_HOPF_WIENER_HOPF_H

#include "kova/kova_vector.h"

// The exponent codes above by name. Merton (5, normal log-jumps) is stepped
// by the swing pricer only (swing.h), with a symbol of its own.
enum class WhExponent {
  TemperedStable = 1,
  NormalInverseGaussian = 2,
  VarianceGamma = 3,
  Kou = 4,
  Merton = 5,
  Brownian = 6
};

// The exponent of a symbol with its parameters as in the formulas above,
// the killing rate q of one implicit step and the spacing h of the grid.
struct WhSymbolInputs {
  WhExponent exponent = WhExponent::TemperedStable;
  double drift = 0, diffusion = 0;
  double lambda_minus = 0, lambda_plus = 0, nu_plus = 0, nu_minus = 0, c_plus = 0, c_minus = 0;
  double q = 0, h = 0;
};

// In place on the first N entries of v (N even). sign -1: grid values to
// their packed spectrum; sign +1: the exact inverse (scaled by 1/N). Any
// other sign does nothing.
void fft_real(KovaVect *v, int N, int sign);

// Packed values of q/Z(xi_k) on the grid of half-size n into out[1..2n];
// out[0] is left as it is. Returns 1; 0 for an exponent it does not know
// (out is then left unchanged).
// findcoefnew: codes 1, 2, 3, 4, 6 (code 1 with the upwind drift).
int findcoefnew(const WhSymbolInputs &s, int n, KovaVect *out);
// findcoef_mc: codes 1 to 4 (code 1 with the exact drift).
int findcoef_mc(const WhSymbolInputs &s, int n, KovaVect *out);
// findcoef: codes 1 to 4 (code 1 without drift term). An unknown code leaves
// out unchanged.
void findcoef(const WhSymbolInputs &s, int n, KovaVect *out);

// Wiener-Hopf factors of the packed symbol phi (entries 0..2n-1, phi[0] = 1)
// by the logarithm of the regularised symbol and its projection on the two
// half-lines. a is the order of the lambda_plus side, b that of the
// lambda_minus side: exponents a/2 and b/2 when a = b, else only the larger
// side is regularised, with its full order. On return phi_minus holds the
// infimum factor (a kernel on non-negative offsets, looking at lower
// log-prices), phi_plus the supremum factor, phi_minus phi_plus = phi on
// every pair and both are 1 at entry 0; phi is overwritten by the
// regularised symbol. The three vectors hold at least 2n entries. Returns 1.
//
// The Nyquist entry carries only a real part, and a regulariser of order
// above 1 can make the regularised value there negative: its logarithm is
// then taken of the absolute value (0 counts as the smallest positive
// double) and the sign goes back into the Nyquist entry of the factor of the
// side with the larger exponent, so that no NaN spreads over the factors.
int findfactor(int n, KovaVect *phi, KovaVect *phi_minus, KovaVect *phi_plus, double a, double b,
               double h, double lambda_plus, double lambda_minus);

#endif
