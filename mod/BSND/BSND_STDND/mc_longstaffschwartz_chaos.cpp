// Longstaff-Schwartz for Bermudan options on several assets, the
// continuation values regressed on a truncated Wiener chaos expansion of the
// paths' normal draws. No path is exercised where its payoff is below the
// continuation floor of the payoff (bsnd_continuation_floor): the
// regression's error exercised calls without dividends early (2.5% to 4%
// below their European prices).
#include <cmath>
#include <memory>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mcam/mcam_model.h"
#include "common/math/mcam/mcam_option.h"
#include "common/math/mcam/mcam_regression.h"
#include "common/math/mcam/mcam_workspace.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BSND/BSND_STDND/bsnd_amer_mc.h"
#include "mod/BSND/BSND_STDND/bsnd_mcam.h"

namespace {

// Prices a Bermudan option by describing it in a parameter store, from which the mcam model,
// option and Monte Carlo engine are built in that order. The engine's backward pass then returns
// the price and a variance, turned here into a standard error. The store must be complete before
// the first object is built, and it carries the continuation floor as a pointer to locals of
// ls_chaos.
enum Param_ { N_ITERATIONS = 0, CHAOS_ORDER, NUMBER_OF_EXERCISE_DATES, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("N iterations", QUORVEL_INTEGERTYPE, 50000),
                  quorvel_int_var("Chaos order", QUORVEL_INTEGERTYPE, 2),
                  quorvel_int_var("Number of Exercise Dates", QUORVEL_INTEGERTYPE, 10)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<int>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kChaosOrder = quorvel_param<int>(kParams, CHAOS_ORDER, "Chaos order");
constexpr auto kNumberOfExerciseDates =
    quorvel_param<int>(kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates");
enum Result_ { PRICE = 0, ERROR_PRICE, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price")});
static_assert(kResults.n == NRES);

// A named array because a string literal cannot be a template argument, as
// quorvel_method_init_help needs below.
constexpr char kHelp[] = "mc_LongstaffSchwartz_chaos";

// Borrows both pointers; the inputs and the payoff must outlive the pricing run.
struct FloorContext {
  const BsndInputs *m;
  NumFunc_nd *payoff;
};
// Adapts bsnd_continuation_floor to a plain function pointer with an untyped context, which must
// point to a FloorContext. The dimension-like int is ignored, since the inputs travel in the
// context; tau is the time left to maturity.
double floor_of(const void *context, const double *x, int, double tau) {
  const FloorContext *c = static_cast<const FloorContext *>(context);
  return bsnd_continuation_floor(*c->m, c->payoff, x, tau);
}

int ls_chaos(double *price, double *error, const BsndInputs &m, const BsndOptionInputs &o,
             int n_iter, int order, int dates) {
  if (n_iter < 1 || order < 1 || dates < 1) {
    Fprintf(0, "N iterations, Chaos order and Number of Exercise Dates must be at least 1\n");
    return COMPUTATION_FAILED;
  }
  // Param is the store type from the headers; the enum above is spelled Param_ and does not hide
  // it.
  Param P;
  bsnd_mcam_store(P, m, o);
  P.insert("MC iterations", T_INT, n_iter);
  P.insert("sub ticks", T_INT, 1);
  P.insert("degree for chaos regression", T_INT, order);
  P.insert("dates", T_INT, dates);
  P.insert("payoff numfunc", T_PTR, o.payoff);
  const FloorContext context{&m, o.payoff};
  const mcam::ContinuationFloor floor{floor_of, &context};
  // The store keeps only the address, so floor and context must live through the backward pass.
  // Model, option and engine are declared later and so destroyed earlier.
  P.insert("continuation floor", T_PTR, const_cast<mcam::ContinuationFloor *>(&floor));

  std::unique_ptr<mcam::Model> model(mcam::instantiate_model(P));
  // Prefers the error recorded in the store and falls back to COMPUTATION_FAILED, so a null model
  // never returns 0.
  if (model == nullptr) return P.error() != 0 ? P.error() : COMPUTATION_FAILED;
  std::unique_ptr<mcam::Option> option(mcam::instantiate_option(P));
  if (option == nullptr) return P.error() != 0 ? P.error() : COMPUTATION_FAILED;
  mcam::KovaRng_Workspace rng(1);
  // The fixed seed makes runs with equal inputs draw the same numbers.
  rng.seed(0);
  mcam::MonteCarlo mc(model.get(), option.get(), nullptr, P, "chaos");
  if (!mc.ok()) return P.error() != 0 ? P.error() : COMPUTATION_FAILED;
  double variance = 0.0;
  // The variance already refers to the mean, so it is not divided by the number of paths again:
  // 0.0004 gives an error of 0.02.
  if (const int st = mc.backward_price_dpp(*price, variance, nullptr, rng); st != 0) return st;
  // variance is that of the mean cash flow (0 where immediate exercise wins).
  *error = std::sqrt(std::fmax(variance, 0.0));
  return quorvel_finite({*price, *error});
}

}  // namespace

// The lambda writes through out, whose slots follow Result_, and reads the method's parameters
// only when it is called.
int CALC_BSND_STDND_MC_LongstaffSchwartz_chaos(void *Opt, void *Mod, PricingMethod *met) {
  return bsnd_stdnd_compute<NRES>(
      Opt, Mod, met, [&](const BsndInputs &m, const BsndOptionInputs &o, double *out) {
        return ls_chaos(&out[PRICE], &out[ERROR_PRICE], m, o, kNIterations(met->Par),
                        kChaosOrder(met->Par), kNumberOfExerciseDates(met->Par));
      });
}

PricingMethod BSND_STDND_MC_LongstaffSchwartz_chaos = quorvel_method(
    "MC_LongstaffSchwartz_chaos", kParams, CALC_BSND_STDND_MC_LongstaffSchwartz_chaos, kResults,
    bsnd_stdnd_chk_american, CHK_mc, quorvel_method_init_help<kParams, kHelp>);
