// The pricing KOU1D_STDa: portfolio-insurance options under the Kou model
// (the gap risk of a rebalanced portfolio and a simulated CPPI scenario).
#ifndef QUORVEL_MOD_KOU1D_KOU1D_STDA_KOU1D_STDA_H
#define QUORVEL_MOD_KOU1D_KOU1D_STDA_KOU1D_STDA_H

#include "common/catalogue.h"
#include "common/compute_guard.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/KOU1D/kou1d.h"
#include "opt/STDa/STDa.h"

extern Pricing KOU1D_STDa_pricing;
extern PricingMethod *KOU1D_STDa_methods[];
extern DynamicTest *KOU1D_STDa_tests[];
// 1 after a message when the current date is not before maturity, else 0.
int KOU1D_STDa_ChkMix(Option *opt, Model *mod);

// Probability that the log-return of the Kou model over a period D, less
// its mean growth (r - d) D, falls to g or below, by a Fourier integral
// against a normal control of variance 0.04. g = -infinity gives 0.
double kou_gap_probability(double D, double g, double sigma, double lambda, double eta1,
                           double eta2, double p);

// Value of the gap risk of a portfolio rebalanced at n dates over T: the
// put of strike K (K <= S) on one period, summed over the periods that
// follow a period without a fall below the fraction a. Writes price and
// delta; returns 0, GAP_SHOULD_BE_NEGATIVE when K > S, UNTREATED_CASE
// (after a message) for n < 1 or a spot that is not positive, or
// COMPUTATION_FAILED.
// The model is m (its date t0 unused).
int kou_gap(const Kou1dModelInputs &m, double K, double T, long n, double a, double *price,
            double *delta);

// The terms of a CPPI strategy: guaranteed amount G at T, premium P,
// horizon T and multiplier m.
struct CppiTerms {
  double G, P, T, m;
};

// One scenario of the CPPI strategy c with n rebalancing dates under the
// Kou model mi (its date t0 unused); the spot moves by k Euler steps of its
// Brownian part and the exact jumps of each period. The draws come from the
// generator as it stands (the caller initialises it). Returns the final
// portfolio value; P when n <= 0.
double cppi_scenario(long n, int generator, long k, const Kou1dModelInputs &mi, const CppiTerms &c);

// The scenario above from the generator's starting state: initialises the
// generator once, stores the final value in *result and returns it (NaN
// when the generator cannot be initialised).
double CPPI(long n, int generator, long k, double *result, const Kou1dModelInputs &mi,
            const CppiTerms &c);

// The method records, in menu order.
extern PricingMethod KOU1D_STDa_AP_GAP_KOU;
extern PricingMethod KOU1D_STDa_MC_Icppi_KOU;

#endif
