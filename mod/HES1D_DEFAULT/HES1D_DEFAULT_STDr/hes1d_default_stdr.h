// The pricing HES1D_DEFAULT_STDr: credit and debit valuation adjustments of
// calls and puts under the Heston model with a defaulting counterparty.
#ifndef QUORVEL_MOD_HES1D_DEFAULT_HES1D_DEFAULT_STDR_HES1D_DEFAULT_STDR_H
#define QUORVEL_MOD_HES1D_DEFAULT_HES1D_DEFAULT_STDR_HES1D_DEFAULT_STDR_H

#include "common/catalogue.h"
#include "common/payoff.h"
#include "mod/HES1D/hes1d_bundling.h"
#include "mod/HES1D_DEFAULT/hes1d_default.h"
#include "opt/STDr/STDr.h"

extern Pricing HES1D_DEFAULT_STDr_pricing;
extern PricingMethod *HES1D_DEFAULT_STDr_methods[];
extern DynamicTest *HES1D_DEFAULT_STDr_tests[];
int HES1D_DEFAULT_STDr_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod HES1D_DEFAULT_STDr_MC_JainOosterlee_HestonCVA;

// The four adjustments of MCJainOosterlee_CVA and the number of bundles
// used.
struct HestonCvaResult {
  double cva_direct = 0.0, cva_path = 0.0, dva_direct = 0.0, dva_path = 0.0;
  int bundles = 0;
};

// Stochastic-grid bundling of the call or put (in.call, strike K) over T
// years on the dates t_i = i T/N, N = in.dates: early exercise at t_1 ..
// t_(N-1) when american; M1 calibration paths (direct estimators) and M2
// paths drawn again from the same seed (path estimators); generator key (7:
// clock seed); regression monomials of total degree below in.order in the
// scaled price and variance; bundles by k-means (rule 1, in.clusters
// bundles) or recursive bifurcation (rule 2, the largest power of 4 not
// above it); in.seed_offset is not read. The exposures
// of each date, discounted, are weighted by the default probability of the
// period ending there (constant intensity lambda) and by 1 - R. Returns 0,
// or an error index after a message (nothing written).
int MCJainOosterlee_CVA(bool american, const HestonBundlingInputs &in, double R, double lambda,
                        HestonCvaResult *out);

// The standard errors of the four adjustments.
struct HestonCvaErrors {
  double cva_direct = 0.0, cva_path = 0.0, dva_direct = 0.0, dva_path = 0.0;
};

// The same adjustments as the means of `batches` independent runs, each on
// its share of the M1 and M2 paths and its own seed, and in *error the
// standard errors of those means (their scatter over the runs). Refuses,
// after a message naming the parameter, fewer than batches times
// in.clusters paths in
// either set. Returns 0 or an error index (nothing written).
int MCJainOosterlee_CVA_batches(bool american, const HestonBundlingInputs &in, double R,
                                double lambda, int batches, HestonCvaResult *mean,
                                HestonCvaErrors *error);

#endif
