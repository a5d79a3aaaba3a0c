// European knock-in (MC_Kou_In_LRM) and knock-out (MC_Kou_Out_LRM) calls
// and puts by Monte Carlo on a monitoring grid with exact jumps, with a
// likelihood-ratio delta and the 95 % error bounds of price and delta.
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/var.h"
#include "mod/KOU1D/KOU1D_LIM/kou1d_lim.h"

namespace {

// Registers two barrier pricing methods that share one parameter list, one result list and one
// calculation template. The template's KnockIn flag selects the contract: price_barrier passes it
// to kou_barrier_lrm, and accepts uses it to pick the matching option filter, so both must carry
// the same value within a record. The enumerators are slot indices into kParams, so the enum and
// the list have to keep the same order.
enum Param { RANDOM_GENERATOR = 0, STEP_NUMBER = 1, N_ITERATIONS = 2, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_long_var("Number of discretization steps", QUORVEL_COUNTTYPE, 50),
                  quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 100000)});
// NPAR stands last in the enum and so equals the number of named slots, here 3; a parameter added
// to the list alone stops the build.
static_assert(kParams.n == NPAR);
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kStepNumber =
    quorvel_param<long>(kParams, STEP_NUMBER, "Number of discretization steps");
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");

// Slot indices into kResults; each accessor below pairs an index with the label standing at that
// position, so a reordering must touch all three places.
enum Result { PRICE = 0, DELTA = 1, PRICE_ERROR = 2, DELTA_ERROR = 3 };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Delta"), quorvel_result("Price Error"),
                  quorvel_result("Delta Error")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, PRICE, "Price");
constexpr auto kResultDelta = quorvel_param<double>(kResults, DELTA, "Delta");
constexpr auto kResultPriceError = quorvel_param<double>(kResults, PRICE_ERROR, "Price Error");
constexpr auto kResultDeltaError = quorvel_param<double>(kResults, DELTA_ERROR, "Delta Error");

// Only the knock-in record has a help document of its own.
constexpr char kInHelp[] = "mc_kou_in_lrm";

template <bool KnockIn>
int price_barrier(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dLimInputs in = kou1d_lim_inputs(Opt, Mod);
  KouBarrierMcResult res{};
  const int status =
      kou_barrier_lrm(KnockIn, in.payoff, kou1d_lim_model(in),
                      kou1d_lim_mc_run(in, kRandomGenerator(met->Par), kStepNumber(met->Par),
                                       kNIterations(met->Par)),
                      &res);
  // A non-zero status goes back unchanged before any result slot is written here.
  if (status != 0) return status;
  kResultPrice(met->Res) = res.price;
  kResultDelta(met->Res) = res.delta;
  kResultPriceError(met->Res) = res.price_error;
  kResultDeltaError(met->Res) = res.delta_error;
  return 0;
}

template <bool KnockIn>
int accepts(Option *opt, Model *) {
  // The flag is a template argument, so each instantiation is a plain function that the record can
  // store as its check.
  return KnockIn ? kou1d_lim_knock_in_euro(opt) : kou1d_lim_knock_out_euro(opt);
}

}  // namespace

PricingMethod KOU1D_LIM_MC_Kou_In_LRM =
    quorvel_method("MC_Kou_In_LRM", kParams, price_barrier<true>, kResults, accepts<true>, CHK_ok,
                   quorvel_method_init_help<kParams, kInHelp>);

PricingMethod KOU1D_LIM_MC_Kou_Out_LRM =
    quorvel_method("MC_Kou_Out_LRM", kParams, price_barrier<false>, kResults, accepts<false>,
                   CHK_ok, quorvel_method_init<kParams>);
