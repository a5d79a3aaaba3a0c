// Caplets under the jump LIBOR market model by Monte Carlo: Euler steps of
// the LIBORs under the spot measure with the jumps drawn from their
// piecewise-constant intensity, the payoff deflated by the spot numeraire.
#include <cmath>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_rand.h"
#include "mod/LMM_JUMP1D/LMM_JUMP1D_STDi/lmm_jump1d_stdi.h"
#include "mod/LMM_JUMP1D/glassmer.h"

namespace {

enum Param { GENERATOR = 0, PATHS, NPAR };
// 40000 paths: the price's standard error is about 0.95% of the default
// caplet's value (1.9% at 10000, near 19% at a hundred), in 6 to 7 seconds.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  quorvel_long_var("N Simulation", QUORVEL_COUNTTYPE, 40000)});
static_assert(kParams.n == NPAR);
constexpr auto kGenerator = quorvel_param<int>(kParams, GENERATOR, "RandomGenerator");
constexpr auto kPaths = quorvel_param<long>(kParams, PATHS, "N Simulation");

// The simulation's time step, and the most LIBOR steps (paths times time
// steps times LIBORs) of a run: 4.2e6 take about 2 seconds.
constexpr double kTimeStep = 0.05;
constexpr double kMaxWork = 1.2e8;

// "Price" and its standard error.
enum Result { GM_ERROR_PRICE = LMM_JUMP1D_NRES, GM_NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price")});
constexpr auto kResultLmmJump1dPrice = quorvel_param<double>(kResults, LMM_JUMP1D_PRICE, "Price");
constexpr auto kResultGmErrorPrice = quorvel_param<double>(kResults, GM_ERROR_PRICE, "Error Price");

}  // namespace

int CALC_LMM_JUMP1D_STDi_MC_GM(void *Opt, void *Mod, PricingMethod *met) {
  const int gen = kGenerator(met->Par);
  const long N = kPaths(met->Par);
  double *price = &kResultLmmJump1dPrice(met->Res);
  double *error = &kResultGmErrorPrice(met->Res);
  *error = 0.0;
  return quorvel_guard([&]() -> int {
    if (int status = kova_rand_init(gen, 1, N)) return status;
    if (int err = quorvel_mc_sample_check("MC_GlassermanMerener", N, 0.5)) return err;
    LmmJump1dInputs in;
    if (int err = lmm_jump1d_inputs(Opt, Mod, &in)) return err;
    // A path steps every LIBOR to the caplet's payment date.
    const double periods = std::round(in.T / in.delta);
    const double libors = periods + 1.0, steps = std::round(periods * in.delta / kTimeStep);
    if (int err = quorvel_count_range_check("MC_GlassermanMerener", "N Simulation", N, 1,
                                            quorvel_count_within(kMaxWork, steps * libors),
                                            "(more would take over a minute for this caplet)"))
      return err;
    if (lmm_jump_caplet_MC_pricer(in.delta, in.T, in.K, in.L0, in.sigma, N, gen, price, error) !=
        0) {
      Fprintf(0, "MC_GlassermanMerener: the simulation of the LIBOR paths failed\n");
      return COMPUTATION_FAILED;
    }
    return quorvel_finite({*price, *error});
  });
}

PricingMethod LMM_JUMP1D_STDi_MC_GM = quorvel_method(
    "MC_GlassermanMerener", kParams, CALC_LMM_JUMP1D_STDi_MC_GM, kResults,
    quorvel_chk_accepts<lmm_jump1d_chk_caplet>, CHK_ok, quorvel_method_init<kParams>);
