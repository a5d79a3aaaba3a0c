// Affine LIBOR model driven by one positive affine factor X (a CIR process or
// a Gamma Ornstein-Uhlenbeck process) under the terminal measure of the last
// tenor date T_N, and its swaption price by Fourier inversion in the factor.
//
// The model is fitted to the initial curve by choosing, for every tenor date
// T_k, the argument u_k at which the factor's moment generating function at
// T_N equals P(0, T_k) / P(0, T_N); zero-coupon prices seen at T_i are then
// P(T_i, T_k) / P(T_i, T_N) = exp(Phi_k + Psi_k X_{T_i}), with Phi_k, Psi_k
// the coefficients at (T_N - T_i, u_k).
//
// The swaption pricer keeps its working values in file-level variables: one
// price at a time.
#ifndef QUORVEL_COMMON_MATH_LIBOR_FOURIER_LIBOR_AFFINE_H
#define QUORVEL_COMMON_MATH_LIBOR_FOURIER_LIBOR_AFFINE_H

#include "common/math/rates/zc_market_data.h"
#include "kova/kova_complex.h"
#include "kova/kova_vector.h"

// Coefficients of E[exp(z X_t)] = exp(phi + psi x0) (x0 = params[0]).
typedef void (*LiborAffinePhiPsi)(const KovaVect *params, dcomplex *phi, dcomplex *psi, double t,
                                  dcomplex z);
// Largest real z for which that expectation is finite.
typedef double (*LiborAffineMaxMgfArg)(const KovaVect *params, double t);

// The atom of the factor's law at t, when it has one: its probability and its
// location (no atom: mass 0).
typedef void (*LiborAffineAtom)(const KovaVect *params, double t, double *mass, double *location);

// Owned by its caller (usually on the stack).
struct StructLiborAffine {
  KovaVect *dates = nullptr;   // tenor dates T_0 .. T_N, owned
  KovaVect *u = nullptr;       // fitted arguments u_0 .. u_N (u_N = 0), owned
  KovaVect *params = nullptr;  // factor parameters, params[0] = x0; owned
  ZCMarketData *zc = nullptr;  // initial curve; its vectors are released with the structure
  LiborAffinePhiPsi phi_psi = nullptr;
  LiborAffineMaxMgfArg max_mgf_arg = nullptr;
  // The factor law's atom (null: none). The swaption pricer values it
  // exactly and inverts only the rest of the law, whose transform decays.
  LiborAffineAtom atom = nullptr;
};

// CIR factor, params (x0, lambda, theta, eta): with B(t) = (1 - exp(-lambda
// t)) / lambda (t when lambda is 0), phi = -(lambda theta / (2 eta^2))
// log(1 - 2 eta^2 B z), psi = exp(-lambda t) z / (1 - 2 eta^2 B z); the
// largest argument is 1 / (2 eta^2 B(t)) (infinite when eta or t is 0).
void phi_psi_cir1d(const KovaVect *params, dcomplex *phi, dcomplex *psi, double t, dcomplex z);
double MaxMgfArg_cir1d(const KovaVect *params, double t);

// Gamma OU factor, params (x0, lambda, alpha, beta): phi = beta
// log((alpha - exp(-lambda t) z) / (alpha - z)), psi = exp(-lambda t) z; the
// largest argument is alpha for every t.
void phi_psi_gou1d(const KovaVect *params, dcomplex *phi, dcomplex *psi, double t, dcomplex z);
double MaxMgfArg_gou1d(const KovaVect *params, double t);
// Its atom: no jump of the driving compound Poisson process (rate lambda
// beta, jumps of mean 1 / alpha) before t, probability exp(-lambda beta t),
// leaves the factor at x0 exp(-lambda t).
void Atom_gou1d(const KovaVect *params, double t, double *mass, double *location);

// Tenor dates T_k = T0 + k delta, k = 0 .. N with N = trunc((TN - T0) /
// delta) (a quotient within 1e-9 below an integer counts as that integer),
// and the arguments fitted at the last tenor date T_N; no atom (set it after). S takes ownership of
// params (also on failure) and keeps the curve pointer. Returns 0, or COMPUTATION_FAILED after a
// message when the inputs are unusable (delta not positive, TN before T0, fewer than 4 factor
// parameters, a factor whose largest argument at TN is not a positive finite number) or when the
// curve cannot be reproduced (a ratio P(0, T_k) / P(0, T_N) below 1 or beyond the factor's reach);
// MEMORY_ALLOCATION_FAILURE when the dates do not fit the memory budget. S
// may be freed with FreeStructLiborAffine in every case.
int CreateStructLiborAffine(StructLiborAffine *S, ZCMarketData *zc, KovaVect *params,
                            LiborAffinePhiPsi phi_psi, LiborAffineMaxMgfArg max_mgf_arg, double T0,
                            double TN, double delta);

// Frees the dates, the arguments, the parameters and the curve's vectors (as
// DeleteZCMarketData). Returns 1.
int FreeStructLiborAffine(StructLiborAffine *S);

// The first index k with |T_k - t| <= 1e-6, or N + 1 when there is none.
int indiceTimeLiborAffine(const StructLiborAffine *S, double t);

// Price of the swaption that, at Ti, enters the swap paying the fixed rate K
// every delta years from Ti to Tm (both tenor dates): flag 0 the payer
// swaption, flag 1 the receiver swaption (payer price minus notional times
// the payer swap value). A swaption on an empty swap (Ti = Tm) is worth 0 and
// one expiring at Ti = 0 is worth its intrinsic value. *status (when given)
// is 0, or COMPUTATION_FAILED after a message: dates that are not tenor
// dates or Tm before Ti, no Fourier representation (" Warning: Fourier method
// can't be used in this case!"), no exercise boundary, or a result that is
// not a number; the price is then NaN.
double cf_swaption_fourier_libaff(StructLiborAffine *S, int flag, double Ti, double Tm,
                                  double delta, double K, double notional, int *status = nullptr);

// exp(phi(t, z) + psi(t, z) x0): the moment generating function of X_t under
// the terminal measure.
dcomplex MomentGF_XTi_PTN(const StructLiborAffine *S, dcomplex z, double t);

// The same under the measure of the tenor date Tk (index k): with (phi1,
// psi1) at (T_N - t, u_k), (phi2, psi2) at (t, psi1) and (phi3, psi3) at (t,
// psi1 + z), exp(phi3 - phi2 + (psi3 - psi2) x0). NaN when Tk is no tenor date.
dcomplex MomentGF_XTi_PTk(const StructLiborAffine *S, dcomplex z, double t, double Tk);

// Payer swap value (P(T0) - delta K (P(T0 + delta) + ... + P(T0 + (n-1)
// delta)) - (1 + delta K) P(TN)) notional with n = round((TN - T0) / delta).
double SwapValue(const ZCMarketData *zc, double T0, double TN, double delta, double K,
                 double notional);

#endif
