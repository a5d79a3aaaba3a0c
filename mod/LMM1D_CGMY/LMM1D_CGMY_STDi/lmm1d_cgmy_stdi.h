// The pricing LMM1D_CGMY_STDi: European payer and receiver swaptions under
// the CGMY LIBOR market model, by two Monte Carlo methods, and what they
// share: the model's and the option's inputs with their checks, and the
// auxiliary functions of the moment-matching simulation.
//
// Dates are taken from the model's current date t0: the option date is
// T = To - t0 and the swap has n = (int)((Tc - To) / delta) periods after
// it, all at the flat initial LIBOR. A payer swaption (payoff Put) is the
// right to pay the fixed rate K, a receiver swaption (Call) to receive it.
#ifndef QUORVEL_MOD_LMM1D_CGMY_LMM1D_CGMY_STDI_LMM1D_CGMY_STDI_H
#define QUORVEL_MOD_LMM1D_CGMY_LMM1D_CGMY_STDI_LMM1D_CGMY_STDI_H

#include "common/catalogue.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"
#include "mod/LMM1D_CGMY/lmm1d_cgmy.h"

extern Pricing LMM1D_CGMY_STDi_pricing;
extern PricingMethod *LMM1D_CGMY_STDi_methods[];
extern DynamicTest *LMM1D_CGMY_STDi_tests[];
int LMM1D_CGMY_STDi_ChkMix(Option *opt, Model *mod);

// The results of both methods.
enum Lmm1dCgmyResult { LMM1D_CGMY_PRICE = 0, LMM1D_CGMY_PRICE_ERROR, LMM1D_CGMY_NRES };
inline constexpr QuorvelVarList lmm1d_cgmy_results =
    quorvel_list({quorvel_result("Price"), quorvel_result("Price Error")});
inline constexpr auto kLmm1dCgmyPrice =
    quorvel_param<double>(lmm1d_cgmy_results, LMM1D_CGMY_PRICE, "Price");
inline constexpr auto kLmm1dCgmyPriceError =
    quorvel_param<double>(lmm1d_cgmy_results, LMM1D_CGMY_PRICE_ERROR, "Price Error");

// The inputs of a computation.
struct Lmm1dCgmyInputs {
  double t0, L0, s, C, G, M, Y;  // the model
  double To, Tc, N0, K, delta;   // the option's dates, nominal, fixed rate, tenor
  bool receiver;                 // the option's payoff is Call
  double T;                      // To - t0
  int n;                         // number of LIBORs
};
Lmm1dCgmyInputs lmm1d_cgmy_inputs(const void *Opt, const void *Mod);

// Checks the inputs and sets T and n: the CGMY parameters inside the model's
// domain (else the message "Function MC_ReceiverSwaption : invalid
// parameters"), an option date after the current date, a positive tenor and
// at least one period in the swap. Returns 0 or COMPUTATION_FAILED after a
// message.
int lmm1d_cgmy_check(Lmm1dCgmyInputs *in);

// The small-jump cut-off of MC_Lmm1d_CGMY_Swaption over the horizon T:
// from eps = 0.1, eps shrinks by 0.9 until C M^Y Gamma(-Y, M eps) T >= 5,
// then until C G^Y Gamma(-Y, G eps) T >= 5; lp and lm are these intensities
// of the positive and negative jumps larger than the final eps. Returns 0,
// or COMPUTATION_FAILED (after a message) when 6000 reductions do not reach
// them.
int lmm1d_cgmy_cutoff(double C, double G, double M, double Y, double T, double *eps, double *lp,
                      double *lm);

// The number of time steps of MC_LogLevy_Swaption for the horizon T0 and
// the tenor delta: (long)(trunc(T0) / (delta / 5) + 1).
long lmm1d_cgmy_loglevy_steps(double T0, double delta);

// The m-th cumulant per unit time of the CGMY process,
// C Gamma(m - Y) (M^(Y-m) + (-1)^m G^(Y-m)).
double cumulant(int m, double C, double G, double M, double Y);

// The tenor delta and the CGMY law (C, G, M, Y) of the LIBORs' jumps, as the
// moment equations read them.
struct Lmm1dCgmyLaw {
  double delta, C, G, M, Y;
};

// The drift mu of the LIBORs x (loadings s) between large jumps under the
// measure of the last bond: mu_i = -s_i x_i sum_(d >= 1) e_d kappa_(d+1),
// with e_d the elementary symmetric polynomials of the weights
// a_j = s_j delta x_j / (1 + delta x_j), j = i+1 .. n-1, and kappa the
// cumulants. It is the exact compensator of the change of measure: the
// integral of s_i x_i z (prod_(j > i) (1 + a_j z) - 1) over the Levy measure.
void h1(const KovaVect *x, const KovaVect *s, KovaVect *mu, double delta, double C, double G,
        double M, double Y);
// As h1, and J the Jacobian of mu with respect to x.
void dh1(const KovaVect *x, const KovaVect *s, KovaVect *mu, KovaMat *J, const Lmm1dCgmyLaw &law);
// out_i = x_i y_i.
void h2(const KovaVect *x, const KovaVect *y, KovaVect *out);
// As h2, and D = diag(y).
void dh2(const KovaVect *x, const KovaVect *y, KovaVect *out, KovaMat *D);
// The right-hand side of the moment equations of the mean x and covariance
// P of the LIBORs between large jumps: dx = mu + b (s o x) and
// dP = A P + (A P)^T + v (s o x)(s o x)^T with A = J + b diag(s).
void F(const KovaVect *x, const KovaMat *P, const KovaVect *s, KovaVect *dx, KovaMat *dP,
       const Lmm1dCgmyLaw &law, double b, double v);

// The work vectors and matrices RK4 borrows: two stage slopes and the
// running sum, each a vector/matrix pair of the state's size.
struct Lmm1dCgmyRk4Work {
  KovaVect *kx1, *kx2, *sx;
  KovaMat *kP1, *kP2, *sP;
};
// The number of RK4 steps on [t_start, t_end]: (int)(t_end - t_start + 1).
int lmm1d_cgmy_rk4_steps(double t_start, double t_end);
// Integrates the moment equations on (x, P) from t_start to t_end in place
// with the classical four-stage scheme, lmm1d_cgmy_rk4_steps equal steps.
void RK4(KovaVect *x, KovaMat *P, double t_start, double t_end, const KovaVect *s, double v,
         double b, const Lmm1dCgmyLaw &law, const Lmm1dCgmyRk4Work &work);
// Draws a centred Gaussian vector with covariance Sigma (symmetric) into
// out: Sigma = V diag(l) V^T, out = V z with z_i = sqrt(l_i) times a
// standard normal from generator gen for l_i > 0, else 0 without a draw.
// Returns 0, or 1 when the decomposition failed (out is then 0).
int multi_rand_normal(KovaVect *out, const KovaMat *Sigma, int gen);

// The scheme choice of MC_LogLevy_Swaption.
extern QuorvelEnum skovmand_method;

// The method records, in menu order.
extern PricingMethod LMM1D_CGMY_STDi_MC_LMM1d_CGMY_SWAPTION;
extern PricingMethod LMM1D_CGMY_STDi_MC_LOGLEVY_SWAPTION;

#endif
