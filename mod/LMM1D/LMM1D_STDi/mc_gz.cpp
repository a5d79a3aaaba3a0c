// European payer and receiver swaptions by Monte Carlo on the Glasserman-Zhao
// discretisation of the LIBOR rates: the rates are simulated to the option
// date under the chosen measure and the deflated swaption payoff is averaged.

#include "common/compute_guard.h"
#include "common/math/utilities/sample_error.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/LMM1D/LMM1D_STDi/lmm1d_stdi.h"

namespace {

// Estimates a European swaption price as the mean of deflated payoffs over P simulated paths, with
// its sampling error. lmm1d_grid gives the date indices, w.build prepares the records held in w,
// and lmm1d_simulate fills the paths that the loop loads one at a time. The generator is
// initialised before the simulation, and a nonzero status from any of these steps ends the run
// before a price is written.
enum Param { GENERATOR = 0, STEPS, PATHS, MEASURE, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  quorvel_int_var("Nbr discretisation step per periode", QUORVEL_INTEGERTYPE, 2),
                  quorvel_long_var("N Simulation", QUORVEL_COUNTTYPE, 200000),
                  quorvel_enum_var("Martingale Measure", &QuorvelEnumAfd, 0)});
static_assert(kParams.n == NPAR);
constexpr auto kGenerator = quorvel_param<int>(kParams, GENERATOR, "RandomGenerator");
constexpr auto kSteps = quorvel_param<int>(kParams, STEPS, "Nbr discretisation step per periode");
constexpr auto kPaths = quorvel_param<long>(kParams, PATHS, "N Simulation");
constexpr auto kMeasure = quorvel_param<int>(kParams, MEASURE, "Martingale Measure");

constexpr char kHelp[] = "MC_GlassermanZhao_swaption";

}  // namespace

int CALC_LMM1D_STDi_MC_GZ(void *Opt, void *Mod, PricingMethod *met) {
  const Lmm1dInputs in = lmm1d_inputs(Opt, Mod);
  const int gen = kGenerator(met->Par);
  const int steps = kSteps(met->Par);
  const long P = kPaths(met->Par);
  const int spot = kMeasure(met->Par);
  double *price = &kLmm1dPrice(met->Res);
  double *error = &kLmm1dErrorPrice(met->Res);
  *error = 0.0;
  return quorvel_guard([&]() -> int {
    int n, m;
    if (int err = lmm1d_grid(in, LMM1D_TRUNCATE, &n, &m)) return err;
    Lmm1dWork w;
    if (int err = w.build(in, n, m, n)) return err;
    if (int status = lmm1d_rand_init(gen, in.nfactors, P)) return status;
    // The payoffs are deflated by the numeraire, so its date 0 value scales the mean back to a
    // price.
    const double num0 = Numeraire(0, w.L, spot);
    // The 0 keeps only the state at date m, so a path is one row and p itself is the row number in
    // w.load.
    if (int err = lmm1d_simulate(w, m, gen, P, steps, 0, spot)) return err;
    // Both sums are taken before scaling by in.N and num0. Paths that pay nothing still count in
    // P, so payoffs 0, 0, 0.01 and 0.03 give a mean of 0.01.
    double sum = 0.0, sum2 = 0.0;
    for (long p = 0; p < P; p++) {
      w.load(static_cast<int>(p));
      const double pay = w.payoff(in, spot);
      sum += pay;
      sum2 += pay * pay;
    }
    *price = in.N * num0 * sum / static_cast<double>(P);
    *error = in.N * num0 * sample_mean_error(sum, sum2, static_cast<double>(P));
    return quorvel_finite({*price, *error});
  });
}

PricingMethod LMM1D_STDi_MC_GZ = quorvel_method(
    "MC_GlassermanZhao", kParams, CALC_LMM1D_STDi_MC_GZ, lmm1d_price_error_results,
    quorvel_chk_accepts<lmm1d_chk_european>, CHK_ok, quorvel_method_init_help<kParams, kHelp>);
