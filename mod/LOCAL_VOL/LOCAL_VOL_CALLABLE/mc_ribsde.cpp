// The method MC_RIBSDE: its initialiser chooses, from the option's name, the
// regression Monte Carlo pricer of that option, and its compute function
// runs the chosen pricer.
#include <cstring>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/LOCAL_VOL/LOCAL_VOL_CALLABLE/local_vol_callable.h"

namespace {

// Connects the method's five inputs and two results to the pricers in two steps that share
// price_func. LOCAL_VOL_CALLABLE_Init must first see an option named in kPricers;
// CALC_LOCAL_VOL_CALLABLE_MC_RIBSDE then packs the inputs from met->Par into a CallableMcSizes and
// lets the chosen pricer write straight into met->Res. The enumerators are positions in the two
// lists, so an entry and its enumerator must move together.
enum McRibsdeParam {
  RIBSDE_PATHS = 0,
  RIBSDE_GENERATOR = 1,
  RIBSDE_BASIS = 2,
  RIBSDE_BASIS_DIM = 3,
  RIBSDE_STEPS_PER_DAY = 4,
  RIBSDE_NPAR = 5
};
enum McRibsdeResult { RIBSDE_PRICE = 0, RIBSDE_ERROR_PRICE };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("Nb iterations", QUORVEL_COUNTTYPE, 10000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_enum_var("Basis", &QuorvelEnumBasis, 0),
                  quorvel_int_var("Basis Dimension", QUORVEL_INTEGERTYPE, 4),
                  quorvel_int_var("Nb discretization steps per day", QUORVEL_INTEGERTYPE, 4)});
// Stops the build when the list and the enum differ in length.
static_assert(kParams.n == RIBSDE_NPAR);
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RIBSDE_PRICE, "Price");
constexpr auto kResultErrorPrice =
    quorvel_param<double>(kResults, RIBSDE_ERROR_PRICE, "Error Price");
constexpr auto kPaths = quorvel_param<long>(kParams, RIBSDE_PATHS, "Nb iterations");
constexpr auto kGenerator = quorvel_param<int>(kParams, RIBSDE_GENERATOR, "RandomGenerator");
constexpr auto kBasis = quorvel_param<int>(kParams, RIBSDE_BASIS, "Basis");
constexpr auto kBasisDim = quorvel_param<int>(kParams, RIBSDE_BASIS_DIM, "Basis Dimension");
constexpr auto kStepsPerDay =
    quorvel_param<int>(kParams, RIBSDE_STEPS_PER_DAY, "Nb discretization steps per day");

// The pricer of the last option the initialiser was given; the framework
// runs the initialiser with the option each time the method is chosen.
CallablePricer price_func = nullptr;

struct NamedPricer {
  const char *option;
  CallablePricer pricer;
};
// The match is exact and case-sensitive: "StdCall" selects callable_std_protection, "stdcall"
// nothing.
constexpr NamedPricer kPricers[] = {
    {"NoCall", callable_no_call_protection},
    {"StdCall", callable_std_protection},
    {"PathDepCall", callable_path_dep_proctection},
    {"HighlyPathDepCall", callable_highly_path_dep_protection},
    {"IntermittentCall", callable_intermittent_protection},
};

int LOCAL_VOL_CALLABLE_Init(PricingMethod *met, Option *opt) {
  quorvel_method_defaults(met, kParams);
  // A null option sets the defaults only and keeps the earlier choice of pricer.
  if (opt != nullptr)
    for (const NamedPricer &np : kPricers)
      if (std::strcmp(opt->Name, np.option) == 0) {
        price_func = np.pricer;
        break;
      }
  return 0;
}

int CALC_LOCAL_VOL_CALLABLE_MC_RIBSDE(void *Opt, void *Mod, PricingMethod *met) {
  // Without this test, a call before any listed option was initialised would go through a null
  // pointer.
  if (price_func == nullptr) {
    Fprintf(0, "Some initialization is missing\n");
    return COMPUTATION_FAILED;
  }
  const VAR *par = met->Par;
  // Filled by position in the order of the struct's fields, not of the parameter list: the paths
  // are fourth here but first there.
  const CallableMcSizes sizes{kGenerator(par), kBasis(par), kBasisDim(par), kPaths(par),
                              kStepsPerDay(par)};
  // The model goes before the option, the reverse of this function's own arguments; both are VAR
  // pointers once cast, so a swap would still compile.
  return price_func(&kResultPrice(met->Res), static_cast<const VAR *>(Mod),
                    static_cast<const VAR *>(Opt), sizes, &kResultErrorPrice(met->Res));
}

}  // namespace

CallablePricer local_vol_callable_pricer(void) { return price_func; }

PricingMethod LOCAL_VOL_CALLABLE_MC_RIBSDE =
    quorvel_method("MC_RIBSDE", kParams, CALC_LOCAL_VOL_CALLABLE_MC_RIBSDE, kResults,
                   quorvel_chk_accepts<quorvel_accepts_family>, CHK_ok, LOCAL_VOL_CALLABLE_Init);
