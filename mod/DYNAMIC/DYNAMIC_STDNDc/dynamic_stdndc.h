// The pricing DYNAMIC_STDNDc: CDO tranches on the homogeneous portfolio of
// the dynamic credit model.
#ifndef QUORVEL_MOD_DYNAMIC_DYNAMIC_STDNDC_DYNAMIC_STDNDC_H
#define QUORVEL_MOD_DYNAMIC_DYNAMIC_STDNDC_DYNAMIC_STDNDC_H

#include <vector>

#include "common/catalogue.h"
#include "mod/DYNAMIC/dynamic.h"

extern Pricing DYNAMIC_STDNDc_pricing;
extern PricingMethod *DYNAMIC_STDNDc_methods[];
extern DynamicTest *DYNAMIC_STDNDc_tests[];
// Every option of the family fits the model: 0.
int DYNAMIC_STDNDc_ChkMix(Option *opt, Model *mod);

// The option check of the tranche methods that price homogeneous pools
// only: 0 for the option "CDO" with homogeneous nominals; 1 for any other
// option (silently) and for "CDO" with other nominals, after the line "Only
// homogeneous nominals are accepted" on the standard output.
int DYNAMIC_STDNDc_homogeneous_cdo(Option *opt);

// The option check of the hedge-ratio methods: 0 for the option
// "CDO_HEDGING", 1 (silently) for any other.
int DYNAMIC_STDNDc_cdo_hedging(Option *opt);

// The method records, in menu order.
extern PricingMethod DYNAMIC_STDNDc_RogersDiGraziano;
int CALC_DYNAMIC_STDNDc_RogersDiGraziano(void *Opt, void *Mod, PricingMethod *met);
int CHK_OPT_DYNAMIC_STDNDc_RogersDiGraziano(Option *opt, Model *mod);
extern PricingMethod DYNAMIC_STDNDc_Hedging_CousinFermanianLaurent;
int CALC_DYNAMIC_STDNDc_Hedging_CousinFermanianLaurent(void *Opt, void *Mod, PricingMethod *met);
int CHK_OPT_DYNAMIC_STDNDc_Hedging_CousinFermanianLaurent(Option *opt, Model *mod);
extern PricingMethod DYNAMIC_STDNDc_Hedging_FreyBackhaus;
int CALC_DYNAMIC_STDNDc_Hedging_FreyBackhaus(void *Opt, void *Mod, PricingMethod *met);
int CHK_OPT_DYNAMIC_STDNDc_Hedging_FreyBackhaus(Option *opt, Model *mod);
extern PricingMethod DYNAMIC_STDNDc_EberleinFreyVHammerstein;
int CALC_DYNAMIC_STDNDc_EberleinFreyVHammerstein(void *Opt, void *Mod, PricingMethod *met);
int CHK_OPT_DYNAMIC_STDNDc_EberleinFreyVHammerstein(Option *opt, Model *mod);
extern PricingMethod DYNAMIC_STDNDc_Herbertsson;
int CALC_DYNAMIC_STDNDc_Herbertsson(void *Opt, void *Mod, PricingMethod *met);
int CHK_OPT_DYNAMIC_STDNDc_Herbertsson(Option *opt, Model *mod);
// The initialiser of every method record: on its first call the defaults
// of the record's own parameters and its help-file hint; each vector
// result gets one zero per tranche of the option when it has none yet.
int DYNAMIC_STDNDc_Init(PricingMethod *met, Option *opt);

#include "common/param_binder.h"
#include "common/record_builder.h"

// The results of the tranche pricers that report their legs: spread, default
// leg and premium leg, one entry per tranche each.
enum DynamicCdoLegResult { DYNAMIC_CDO_PRICE = 0, DYNAMIC_CDO_D_LEG = 1, DYNAMIC_CDO_P_LEG = 2 };
inline constexpr QuorvelVarList DYNAMIC_CDO_LEG_RESULTS =
    quorvel_list({quorvel_storage_var("Price(bp)", QUORVEL_VECTORTYPE, QUORVEL_ITERABLE),
                  quorvel_storage_var("D_leg", QUORVEL_VECTORTYPE, QUORVEL_ITERABLE),
                  quorvel_storage_var("P_leg", QUORVEL_VECTORTYPE, QUORVEL_ITERABLE)});
inline constexpr auto kDynamicCdoPrice =
    quorvel_param<KovaVect *>(DYNAMIC_CDO_LEG_RESULTS, DYNAMIC_CDO_PRICE, "Price(bp)");
inline constexpr auto kDynamicCdoDLeg =
    quorvel_param<KovaVect *>(DYNAMIC_CDO_LEG_RESULTS, DYNAMIC_CDO_D_LEG, "D_leg");
inline constexpr auto kDynamicCdoPLeg =
    quorvel_param<KovaVect *>(DYNAMIC_CDO_LEG_RESULTS, DYNAMIC_CDO_P_LEG, "P_leg");

// The inputs of a tranche pricer: maturity, attachment points, coupons a
// year, pool size, rate, recovery, coupon dates d = trunc(per_year T) and
// tranche count m.
struct DynamicCdoInputs {
  double T;
  const KovaVect *points;
  int per_year, n;
  double r, R;
  int d, m;
};
// Reads them from the option and model parameters; 0, or the error index
// of a refused "Tranches" or coupon count (at least 1, at most max_dates),
// after a message naming method.
int DYNAMIC_STDNDc_cdo_inputs(const char *method, const void *Opt, const void *Mod,
                              double max_dates, DynamicCdoInputs *in);

// Sizes the three leg results of met to m entries each; 0 or
// MEMORY_ALLOCATION_FAILURE.
int DYNAMIC_STDNDc_leg_results(PricingMethod *met, int m);
// Stores tranche j's default leg D, premium leg P and spread 10000 D / P;
// COMPUTATION_FAILED when one is not finite, else 0.
int DYNAMIC_STDNDc_store_legs(PricingMethod *met, int j, double D, double P);

// The result of the hedge-ratio methods: index units per tranche, in basis
// points.
enum DynamicHedgeResult { DYNAMIC_HEDGE_DELTA = 0 };
inline constexpr QuorvelVarList DYNAMIC_HEDGE_RESULTS =
    quorvel_list({quorvel_storage_var("Delta(bp)", QUORVEL_VECTORTYPE, QUORVEL_ITERABLE)});
inline constexpr auto kDynamicHedgeDelta =
    quorvel_param<KovaVect *>(DYNAMIC_HEDGE_RESULTS, DYNAMIC_HEDGE_DELTA, "Delta(bp)");

// The parameters of the spread-anchored contagion pricer.
enum DynamicEfvhParam {
  DYNAMIC_EFVH_LAMBDA_0 = 0,
  DYNAMIC_EFVH_LAMBDA_1 = 1,
  DYNAMIC_EFVH_LAMBDA_2 = 2,
  DYNAMIC_EFVH_INDEX_SPREAD = 3
};
inline constexpr QuorvelVarList DYNAMIC_EFVH_PARAMS =
    quorvel_list({quorvel_real_var("lambda_0", QUORVEL_NONNEGTYPE, 0.004668, QUORVEL_FIXED),
                  quorvel_real_var("lambda_1", QUORVEL_NONNEGTYPE, 0.1921, QUORVEL_FIXED),
                  quorvel_real_var("lambda_2", QUORVEL_POSITIVETYPE, 20.73, QUORVEL_FIXED),
                  quorvel_real_var("Index Spread", QUORVEL_POSITIVETYPE, 0.0039, QUORVEL_FIXED)});
inline constexpr auto kDynamicEfvhLambda0 =
    quorvel_param<double>(DYNAMIC_EFVH_PARAMS, DYNAMIC_EFVH_LAMBDA_0, "lambda_0");
inline constexpr auto kDynamicEfvhLambda1 =
    quorvel_param<double>(DYNAMIC_EFVH_PARAMS, DYNAMIC_EFVH_LAMBDA_1, "lambda_1");
inline constexpr auto kDynamicEfvhLambda2 =
    quorvel_param<double>(DYNAMIC_EFVH_PARAMS, DYNAMIC_EFVH_LAMBDA_2, "lambda_2");
inline constexpr auto kDynamicEfvhIndexSpread =
    quorvel_param<double>(DYNAMIC_EFVH_PARAMS, DYNAMIC_EFVH_INDEX_SPREAD, "Index Spread");

// The parameter of the copula-calibrated hedge: the copula correlation.
enum DynamicLcfParam { DYNAMIC_LCF_RHO = 0 };
inline constexpr QuorvelVarList DYNAMIC_LCF_PARAMS =
    quorvel_list({quorvel_real_var("Rho", QUORVEL_REALTYPE, 0.3, QUORVEL_FIXED)});
inline constexpr auto kDynamicLcfRho = quorvel_param<double>(DYNAMIC_LCF_PARAMS, DYNAMIC_LCF_RHO, "Rho");

// The expected loss of the tranche [A, B] at t when the per-name default
// intensity with i defaults at time u is lambda0 + (lambda1 / lambda2)
// (e^{lambda2 x} - 1), x the excess of i over n (1 - e^{-u s / (1 - R)})
// as a fraction of n, between 0 and 0.37. NaN when the law cannot be
// computed (n outside the chain's range, storage over the budget).
double EV_lu(int n, double t, double A, double B, double R, double lambda0, double lambda1,
             double lambda2, double s);

// The value at loss level x and time t of the inverse Laplace transform
// (Gaver-Stehfest, 14 terms) of E[e^{-rt} e^{-s L_t}] / s^2, the loss L_t
// being l times a count of defaults that is Poisson given the cumulative
// hazard of the four-state environment: the discounted E[(x - L_t)^+].
double InverseTransform(int n, double x, double t, double l, double r);

// The probabilities of 0 .. n defaults at T in the one-factor Gaussian
// copula with correlation rho, each name defaulting by T with probability
// 1 - e^{-spread T / (1 - R)}: a new vector of n + 1 entries (null when rho
// is outside (0, 1) or the probability cannot be inverted).
KovaVect *proba_nb_def(int n, double T, double spread, double R, double rho);

// The birth intensities lambda_0 .. lambda_n of a pure-birth chain fitted
// to the law pi (n + 1 entries, n at least 36) of the number of defaults at
// T: lambda_0 .. lambda_35 reproduce pi_0 .. pi_35 (one Newton search each,
// a stop at the iteration cap reported on the screen), the others are
// extrapolated linearly, floored at 0.
std::vector<double> calibrated_birth_intensities(const std::vector<double> &pi, double T);

// The fine grid of the contagion hedge from s for maturity T: the
// quarterly dates after s with two levels of midpoints, the first point s
// and the last T (needs a quarterly date after s).
std::vector<double> frey_backhaus_fine_grid(double T, double s);

#endif
