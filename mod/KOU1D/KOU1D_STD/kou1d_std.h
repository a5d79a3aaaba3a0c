// The pricing KOU1D_STD: the standard one-asset options under the Kou
// model, and what its methods share.
#ifndef QUORVEL_MOD_KOU1D_KOU1D_STD_KOU1D_STD_H
#define QUORVEL_MOD_KOU1D_KOU1D_STD_KOU1D_STD_H

#include <cstring>

#include "common/catalogue.h"
#include "common/compute_guard.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/KOU1D/kou1d.h"
#include "opt/STD/STD.h"

extern Pricing KOU1D_STD_pricing;
extern PricingMethod *KOU1D_STD_methods[];
extern DynamicTest *KOU1D_STD_tests[];
// 1 after a message when the current date is not before maturity, else 0.
int KOU1D_STD_ChkMix(Option *opt, Model *mod);

// The inputs every compute function reads: the model's, the time to
// maturity and the option's payoff record.
struct Kou1dInputs {
  double S, r, d, sigma, lambda, eta1, eta2, p, T;
  NumFunc_1 *payoff;

  double K() const { return kStdPayoffStrike(payoff->Par); }
};

inline Kou1dInputs kou1d_inputs(void *Opt, void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Kou1dModelInputs mi = kou1d_model_inputs(Mod);
  Kou1dInputs in;
  in.S = mi.S;
  in.r = mi.r;
  in.d = mi.d;
  in.sigma = mi.sigma;
  in.lambda = mi.lambda;
  in.eta1 = mi.eta1;
  in.eta2 = mi.eta2;
  in.p = mi.p;
  in.T = kStdMaturity(opt) - mi.t0;
  in.payoff = kStdPayoff(opt);
  return in;
}

// The law of the log-return over T under the pricing measure and under the
// share measure (the spot as numeraire), as the distribution blocks of
// common/math/kou_laplace/kou_series.h with the level a left to fill.
// The Brownian part enters only through sigma^2, so a negative "Sigma" is
// read by its absolute value.
struct KouLaw {
  long double sigma, lambda, p, eta1, eta2, r, d, T;

  long double zeta() const { return p * eta1 / (eta1 - 1) + (1 - p) * eta2 / (eta2 + 1) - 1; }
  // Distribution block of the pricing measure at level a.
  void pricing_block(long double a, long double *blk) const;
  // Distribution block of the share measure at level a.
  void share_block(long double a, long double *blk) const;
  // Terms of the series of both measures: at least 20, and enough for the
  // Poisson weights of the jumps over T to leave out at most 1e-12 (the
  // share measure's jumps arrive at the rate lambda (1 + zeta)); 0 after a
  // message when no series length reaches that.
  int terms() const;
};

// Probability that the log-return under the pricing (share: false/true)
// measure is at least log(K/x), and its derivative in the level, with n
// series terms. Return COMPUTATION_FAILED in *status when a series fails.
struct KouTail {
  long double psi, dpsi;
};
KouTail kou_tail(const KouLaw &law, bool share, long double K, long double x, int n, int *status);

// Monte Carlo of the European call (call) or put: price, pathwise delta and
// the standard error of the price (that of the simulated put; the call
// shares it through parity). n Euler steps of the Brownian part, N paths.
// Returns 0, or UNTREATED_CASE (after a message) for n < 1 or N < 2, the
// generator's initialisation error, or MEMORY_ALLOCATION_FAILURE.
struct KouMcResult {
  double price, delta, std_error;
};
// The model is m (its date t0 unused), the strike K and the maturity T.
int kou_mc_european(bool call, int generator, long n, long N, const Kou1dModelInputs &m, double K,
                    double T, KouMcResult *out);

// Cash-or-nothing digital call of the payoff record (strike and amount) by
// Monte Carlo with N paths: price, the half-width of its 95 % confidence
// interval and the saddlepoint delta. Returns 0, or UNTREATED_CASE (after a
// message) for N < 2 or a spot that is not positive, COMPUTATION_FAILED when
// no saddlepoint is found, or the generator's initialisation error.
// The model is m (its date t0 unused), the maturity T.
int Kou_Mc_Digital_saddlepoint(NumFunc_1 *payoff, int generator, long N, const Kou1dModelInputs &m,
                               double T, double *price, double *price_error, double *delta);

// Saddlepoint approximation, with its fourth-order correction, of the
// density at y of the log-return over T of the Kou process of drift mu
// and the Brownian and jump parameters of m.
// Returns 0, or COMPUTATION_FAILED (after a message) when the saddlepoint
// equation has no root in (0.1 - eta2, eta1 - 0.1).
int kou_saddlepoint_density(double y, double T, double mu, const Kou1dModelInputs &m,
                            double *density);

// The method records, in menu order.
extern PricingMethod KOU1D_STD_AP_fastwhamer_kou;
extern PricingMethod KOU1D_STD_AP_fastwhamerdig_kou;
extern PricingMethod KOU1D_STD_FD_ImpExp;
extern PricingMethod KOU1D_STD_AP_CarrKou;
extern PricingMethod KOU1D_STD_AP_Kou_Eu;
extern PricingMethod KOU1D_STD_AP_Kou_Am;
extern PricingMethod KOU1D_STD_MC_Kou;
extern PricingMethod KOU1D_STD_MC_Kou_Digital_LRM;

#endif
