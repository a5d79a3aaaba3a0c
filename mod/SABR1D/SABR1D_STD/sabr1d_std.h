// The pricing SABR1D_STD: the European call on the SABR forward by two
// Monte Carlo methods.
#ifndef QUORVEL_MOD_SABR1D_SABR1D_STD_SABR1D_STD_H
#define QUORVEL_MOD_SABR1D_SABR1D_STD_SABR1D_STD_H

#include "common/catalogue.h"
#include "common/method_accepts.h"
#include "common/record_builder.h"
#include "mod/SABR1D/sabr1d.h"

extern Pricing SABR1D_STD_pricing;
extern PricingMethod *SABR1D_STD_methods[];
extern DynamicTest *SABR1D_STD_tests[];
// 1 after a message when the current date is not before maturity, else 0.
int SABR1D_STD_ChkMix(Option *opt, Model *mod);
// 0 for "CallEuro" only.
inline constexpr QuorvelAccepts sabr1d_std_call_euro_only = quorvel_accepts({"CallEuro"});

// Parameters and results of both methods.
enum SabrMcParam { SABR_MC_PATHS = 0, SABR_MC_STEPS = 1, SABR_MC_GENERATOR = 2 };
enum SabrMcResult { SABR_RES_PRICE = 0, SABR_RES_INF = 1, SABR_RES_SUP = 2 };
inline constexpr QuorvelVarList kSabrMcParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 100000),
                  quorvel_int_var("Time Steps", QUORVEL_POSINTTYPE, 16),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0)});
inline constexpr QuorvelVarList kSabrMcResults = quorvel_list(
    {quorvel_result("Price"), quorvel_result("Inf Price"), quorvel_result("Sup Price")});
inline constexpr auto kSabrMcPaths =
    quorvel_param<long>(kSabrMcParams, SABR_MC_PATHS, "N iterations");
inline constexpr auto kSabrMcSteps = quorvel_param<int>(kSabrMcParams, SABR_MC_STEPS, "Time Steps");
inline constexpr auto kSabrMcGenerator =
    quorvel_param<int>(kSabrMcParams, SABR_MC_GENERATOR, "RandomGenerator");
inline constexpr auto kSabrResPrice =
    quorvel_param<double>(kSabrMcResults, SABR_RES_PRICE, "Price");
inline constexpr auto kSabrResInf =
    quorvel_param<double>(kSabrMcResults, SABR_RES_INF, "Inf Price");
inline constexpr auto kSabrResSup =
    quorvel_param<double>(kSabrMcResults, SABR_RES_SUP, "Sup Price");

// The model and option values the simulations read.
struct SabrInputs {
  double K, T, F0, sigma0, beta, alpha, rho;
};

// The price and its 95 % confidence interval (1.96 standard errors).
struct SabrMcResults {
  double price, inf, sup;
};

// N paths of M steps, draws from a fresh generator object of the given
// type seeded with its default state (so two runs agree).
//  - the call by exact volatility steps, a moment-matched lognormal
//    integrated variance and the forward drawn from its conditional law
//    (absorption at 0, a quadratic-exponential draw or the inversion of the
//    non-central chi-square law in its non-centrality);
int MCOosterleeSabr(const SabrInputs &in, long N, int M, int generator, SabrMcResults *out);
//  - the call by an Euler scheme for the forward truncated at 0.
int MCTruncatedEulerSabr(const SabrInputs &in, long N, int M, int generator, SabrMcResults *out);
// Both return 0, or COMPUTATION_FAILED with a message for inputs they
// cannot simulate (fewer than 2 paths, no step, T not positive, a negative
// forward or volatility, |rho| > 1, non-finite values; for the first also an
// exponent outside [0, 1] and, below 1, |rho| = 1 with a volatility of
// sigma), MEMORY_ALLOCATION_FAILURE over the budget.

// Reads the option and model arrays.
SabrInputs sabr_inputs(void *Opt, void *Mod);
// The checks both methods share (see above); 0 when the inputs can be
// simulated. The paths and steps are held to the Monte Carlo work budget,
// work_per_step each (a step of one path of the named method).
int sabr_refuse(const SabrInputs &in, long N, int M, int generator, const char *method,
                double work_per_step);
// Price, Inf Price and Sup Price of the payoffs X (no discounting).
SabrMcResults sabr_mc_results(const double *X, long N);
// Writes the results into the method record.
void sabr_write(PricingMethod *met, const SabrMcResults &r);
// The compute function of both methods: reads the model, the option and
// the method's parameters, runs the engine and writes its results.
using SabrMcEngine = int (*)(const SabrInputs &in, long N, int M, int generator,
                             SabrMcResults *out);
int sabr_mc_price(void *Opt, void *Mod, PricingMethod *met, SabrMcEngine engine);

// The method records, in menu order.
extern PricingMethod SABR1D_STD_MC_Oosterlee_Sabr;
extern PricingMethod SABR1D_STD_MC_TruncatedEuler_Sabr;

#endif
