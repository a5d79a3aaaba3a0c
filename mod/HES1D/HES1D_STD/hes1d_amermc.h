// What the regression Monte Carlo methods for American options on Alfonsi
// paths share: the reading and checking of their common parameters, the
// clamp of the number of exercise dates, the simulation of a path set, the
// scale of the variance regressor and the regressors built from a European
// approximation (the regressions themselves are the kit of
// common/math/mc_regression/alfonsi_amer_mc.h).
//
// Exercise grid: N dates t_k = k T/(N - 1), k = 0 .. N - 1, t_0 today and
// t_{N-1} the maturity; row k of a path matrix holds the states at t_k, one
// column per path.
#ifndef QUORVEL_MOD_HES1D_HES1D_STD_HES1D_AMERMC_H
#define QUORVEL_MOD_HES1D_HES1D_STD_HES1D_AMERMC_H

#include "common/math/mc_regression/alfonsi_amer_mc.h"
#include "common/record_builder.h"
#include "kova/kova_basis.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HES1D/hes1d_bundling.h"

// Owners of the libkova records of a run, released on every exit.
using Hes1dMatPtr = AlfonsiAmMatPtr;
using Hes1dVectPtr = AlfonsiAmVectPtr;
using Hes1dBasisPtr = AlfonsiAmBasisPtr;

// The parameters every method reads (AlfonsiAmSettings: paths, dates after
// the clamp, steps per period, generator, "Cir Order" key, "Basis" key and
// "Dimension Approximation").
using Hes1dAmSettings = AlfonsiAmSettings;

// Positions of the settings' parameters in a method record; -1 for a
// parameter the method does not have.
struct Hes1dAmPositions {
  int paths, dates, steps, generator, basis, dims, order;
};
// The parameter layouts the methods share, their positions and the results
// of a lower bound with its interval. generators: the generator table
// offered.
// Longstaff-Schwartz (and MLSM): paths, dates, steps, generator, basis,
// functions, order.
enum Hes1dAmLsParam {
  HES1D_AM_LS_SIMULATIONS = 0,
  HES1D_AM_LS_DATES,
  HES1D_AM_LS_STEPS,
  HES1D_AM_LS_GENERATOR,
  HES1D_AM_LS_BASIS,
  HES1D_AM_LS_DIMS,
  HES1D_AM_LS_ORDER,
  HES1D_AM_LS_NPAR
};
// The parameters from "N Exercise Dates" to "Dimension Approximation", and
// the closing "Cir Order".
constexpr QuorvelVarList hes1d_am_grid_params(int dates, QuorvelEnum *generators) {
  return quorvel_list({quorvel_int_var("N Exercise Dates", QUORVEL_INTEGERTYPE, dates),
                       quorvel_int_var("N Steps per Period", QUORVEL_INTEGERTYPE, 1),
                       quorvel_enum_var("RandomGenerator", generators, 0),
                       quorvel_enum_var("Basis", &QuorvelEnumBasis, 0),
                       quorvel_int_var("Dimension Approximation", QUORVEL_INTEGERTYPE, 10)});
}
inline constexpr QuorvelVarList kHes1dAmOrderParam =
    quorvel_list({quorvel_enum_var("Cir Order", &QuorvelEnumCirOrder, 2)});
constexpr QuorvelVarList hes1d_am_ls_params(long paths, int dates, QuorvelEnum *generators) {
  return quorvel_join(
      quorvel_join(quorvel_list({quorvel_long_var("N Simulations", QUORVEL_COUNTTYPE, paths)}),
                   hes1d_am_grid_params(dates, generators)),
      kHes1dAmOrderParam);
}
inline constexpr Hes1dAmPositions kHes1dAmLsPositions = {
    HES1D_AM_LS_SIMULATIONS, HES1D_AM_LS_DATES, HES1D_AM_LS_STEPS, HES1D_AM_LS_GENERATOR,
    HES1D_AM_LS_BASIS,       HES1D_AM_LS_DIMS,  HES1D_AM_LS_ORDER};

// Longstaff-Schwartz with a confidence interval: the same with "Confidence
// Value" before the order.
enum Hes1dAmLsIntervalParam {
  HES1D_AM_LSI_SIMULATIONS = 0,
  HES1D_AM_LSI_DATES,
  HES1D_AM_LSI_STEPS,
  HES1D_AM_LSI_GENERATOR,
  HES1D_AM_LSI_BASIS,
  HES1D_AM_LSI_DIMS,
  HES1D_AM_LSI_CONFIDENCE,
  HES1D_AM_LSI_ORDER,
  HES1D_AM_LSI_NPAR
};
constexpr QuorvelVarList hes1d_am_ls_interval_params(long paths, int dates,
                                                     QuorvelEnum *generators) {
  return quorvel_join(
      quorvel_join(quorvel_list({quorvel_long_var("N Simulations", QUORVEL_COUNTTYPE, paths)}),
                   hes1d_am_grid_params(dates, generators)),
      quorvel_join(quorvel_list({quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)}),
                   kHes1dAmOrderParam));
}
inline constexpr Hes1dAmPositions kHes1dAmLsIntervalPositions = {
    HES1D_AM_LSI_SIMULATIONS, HES1D_AM_LSI_DATES, HES1D_AM_LSI_STEPS, HES1D_AM_LSI_GENERATOR,
    HES1D_AM_LSI_BASIS,       HES1D_AM_LSI_DIMS,  HES1D_AM_LSI_ORDER};

// Andersen-Broadie: the primal, dual and nested path counts, then dates,
// steps, generator, basis, functions, order (500 dual paths of 500 nested
// ones unless the method asks for others).
enum Hes1dAmAbParam {
  HES1D_AM_AB_PRIMAL = 0,
  HES1D_AM_AB_DUAL,
  HES1D_AM_AB_DUAL_INTERNAL,
  HES1D_AM_AB_DATES,
  HES1D_AM_AB_STEPS,
  HES1D_AM_AB_GENERATOR,
  HES1D_AM_AB_BASIS,
  HES1D_AM_AB_DIMS,
  HES1D_AM_AB_ORDER,
  HES1D_AM_AB_NPAR
};
constexpr QuorvelVarList hes1d_am_ab_params(long primal, int dates, QuorvelEnum *generators,
                                            long dual = 500, long dual_internal = 500) {
  return quorvel_join(
      quorvel_join(
          quorvel_list({quorvel_long_var("N Sim.Primal", QUORVEL_COUNTTYPE, primal),
                        quorvel_long_var("N Sim.Dual", QUORVEL_COUNTTYPE, dual),
                        quorvel_long_var("N Sim.Dual Internal", QUORVEL_COUNTTYPE, dual_internal)}),
          hes1d_am_grid_params(dates, generators)),
      kHes1dAmOrderParam);
}
inline constexpr QuorvelParam<long> kHes1dAmAbDual{HES1D_AM_AB_DUAL, "N Sim.Dual"};
inline constexpr QuorvelParam<long> kHes1dAmAbDualInternal{HES1D_AM_AB_DUAL_INTERNAL,
                                                          "N Sim.Dual Internal"};
static_assert(quorvel_slot_fits<long>(hes1d_am_ab_params(1, 2, nullptr).v, HES1D_AM_AB_NPAR,
                                      HES1D_AM_AB_DUAL, "N Sim.Dual") &&
              quorvel_slot_fits<long>(hes1d_am_ab_params(1, 2, nullptr).v, HES1D_AM_AB_NPAR,
                                      HES1D_AM_AB_DUAL_INTERNAL, "N Sim.Dual Internal"));
inline constexpr Hes1dAmPositions kHes1dAmAbPositions = {
    HES1D_AM_AB_PRIMAL, HES1D_AM_AB_DATES, HES1D_AM_AB_STEPS, HES1D_AM_AB_GENERATOR,
    HES1D_AM_AB_BASIS,  HES1D_AM_AB_DIMS,  HES1D_AM_AB_ORDER};

// "Price", "Error Price", "Inf Price", "Sup Price" of a lower bound.
enum Hes1dAmLowerResult {
  HES1D_AM_RES_PRICE = 0,
  HES1D_AM_RES_ERROR_PRICE,
  HES1D_AM_RES_INF_PRICE,
  HES1D_AM_RES_SUP_PRICE
};
inline constexpr QuorvelVarList kHes1dAmLowerResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price"),
                  quorvel_result("Inf Price"), quorvel_result("Sup Price")});
inline constexpr auto kHes1dAmResPrice =
    quorvel_param<double>(kHes1dAmLowerResults, HES1D_AM_RES_PRICE, "Price");
inline constexpr auto kHes1dAmResErrorPrice =
    quorvel_param<double>(kHes1dAmLowerResults, HES1D_AM_RES_ERROR_PRICE, "Error Price");
inline constexpr auto kHes1dAmResInfPrice =
    quorvel_param<double>(kHes1dAmLowerResults, HES1D_AM_RES_INF_PRICE, "Inf Price");
inline constexpr auto kHes1dAmResSupPrice =
    quorvel_param<double>(kHes1dAmLowerResults, HES1D_AM_RES_SUP_PRICE, "Sup Price");
void hes1d_am_write_lower(PricingMethod *met, const AlfonsiAmLower &lower);

// "Price" and "Error Price" of the methods that print no interval.
inline constexpr QuorvelVarList kHes1dAmPriceErrorResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price")});

// The primal-dual price L + gap/2 of the problem with the method's dual
// path counts (the Andersen-Broadie layout) into its "Price", and its
// standard error into "Error Price" (the results kHes1dAmPriceErrorResults).
// Returns 0 or an error index.
int hes1d_am_price_bounds(const AlfonsiAmProblem &p, PricingMethod *met);

// Reads the settings at those positions (the dates raised to 2 in the record
// when smaller, as hes1d_am_clamp_dates does).
Hes1dAmSettings hes1d_am_read_settings(PricingMethod *met, const Hes1dAmPositions &pos);

// Raises the int parameter at position pos of the method to 2 when it is
// smaller, writing the new value back into the record; returns it.
int hes1d_am_clamp_dates(PricingMethod *met, int pos);

// Refuses, with a message and COMPUTATION_FAILED, what the simulation and
// the regressions cannot run: a volatility of variance that is not positive
// (the scheme divides by it) and the settings alfonsi_am_check_settings
// refuses (with_basis false skips the two basis checks).
int hes1d_am_check(const Hes1dInputs &in, const Hes1dAmSettings &s, bool with_basis);

// The scale of the variance regressor V/scale: V0, or theta when V0 is 0
// (then 1 when theta is 0 too), so that the regressor stays finite.
double hes1d_am_variance_scale(const Hes1dInputs &in);

// The value of the payoff at S.
inline double hes1d_am_payoff(NumFunc_1 *p, double S) { return p->Compute(p->Par, S); }

// The Heston model of the inputs as the regression kit reads it.
AlfonsiAmModel hes1d_am_model(const Hes1dInputs &in);

// The regressors of a vanilla option's state (S, V) at t_i with DF_i = D
// over the time T to maturity: from the European price P and delta of Alos'
// approximation of the payoff over T - t_i, x = (P D/S0, Delta D S sqrt(V)/
// S0) (a call when the payoff's Compute is Call, a put otherwise).
void hes1d_am_european_regressors(NumFunc_1 *payoff, const AlfonsiAmModel &m, double T, double t_i,
                                  double S, double V, double D, double x[2]);

// A vanilla option's payoff and its European-approximation regressors at
// the exercise dates of the problem (its model, maturity and settings set).
void hes1d_am_vanilla(NumFunc_1 *payoff, AlfonsiAmProblem *p);

// Simulates M paths from (S0, V0) over [0, T] on `dates` dates with the
// settings' steps, generator and scheme order into S and V (resized to
// dates x M). Returns the simulator's status.
int hes1d_am_simulate(KovaMat *S, KovaMat *V, const Hes1dInputs &in, double S0, double V0, double T,
                      long M, int dates, const Hes1dAmSettings &s);

// Stochastic-grid bundling for the American call or put (in.call) of
// strike K over T years on N = in.dates even periods: M1 calibration paths,
// M2 paths of the path estimator, generator key (7: clock seed), regression
// on the monomials of total degree below in.order in the scaled price and
// variance, bundling rule (1 k-means with in.clusters bundles, 2 recursive
// bifurcation with the largest power of 4 not above it). Writes both
// estimators and, when bundles is not null, the number of bundles used, and
// when direct_error is not null the direct estimator's standard error over
// its calibration paths. Returns 0, or an error index after a message.
int MCJainOosterlee(const HestonBundlingInputs &in, double *direct, double *path, int *bundles,
                    double *direct_error = nullptr);

// The method records, in menu order.
extern PricingMethod HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz;
extern PricingMethod HES1D_STD_MC_AM_Alfonsi_AndersenBroadie;
extern PricingMethod HES1D_STD_MC_AM_Alfonsi_Iterative;
extern PricingMethod HES1D_STD_MC_AM_Alfonsi_MLSM;
extern PricingMethod HES1D_STD_MC_MALLIAVIN_HESTON;
extern PricingMethod HES1D_STD_MC_JainOosterlee_Heston;

#endif
