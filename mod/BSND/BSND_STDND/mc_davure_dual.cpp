// Dual upper bound of a Bermudan option on several assets: the martingale,
// taken in a truncated Wiener chaos expansion, that minimises the expected
// maximum over the exercise dates of the payoff minus the martingale.
#include <cmath>
#include <iostream>
#include <memory>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mcam/mcam_martingale.h"
#include "common/math/mcam/mcam_model.h"
#include "common/math/mcam/mcam_optim.h"
#include "common/math/mcam/mcam_option.h"
#include "common/math/mcam/mcam_workspace.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BSND/BSND_STDND/bsnd_mcam.h"

namespace {

enum Param_ { N_ITERATIONS = 0, CHAOS_ORDER, NUMBER_OF_EXERCISE_DATES, NPAR };
// Default sizes. The coefficients are fitted on the in-the-money paths of
// one sample and the bound is read on fresh paths: with 5000 paths and the
// 815 terms of order 3 on three assets and five dates the fit follows the
// sample (in-sample 3.28, fresh paths 3.86 on the geometric put, whose
// Bermudan value is 3.25). 50000 paths and order 2 (135 terms) reach the
// order's own bound (3.57; order 3 with 100000 paths gives the same) in
// under a second.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("N iterations", QUORVEL_INTEGERTYPE, 50000),
                  quorvel_int_var("Chaos order", QUORVEL_INTEGERTYPE, 2),
                  quorvel_int_var("Number of Exercise Dates", QUORVEL_INTEGERTYPE, 5)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<int>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kChaosOrder = quorvel_param<int>(kParams, CHAOS_ORDER, "Chaos order");
constexpr auto kNumberOfExerciseDates =
    quorvel_param<int>(kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates");
enum Result_ { PRICE = 0, ERROR_PRICE, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price")});
static_assert(kResults.n == NRES);

constexpr char kHelp[] = "mc_davure_dual";

int davure_dual(double *price, double *error, const BsndInputs &m, const BsndOptionInputs &o,
                int n_iter, int order, int dates) {
  if (n_iter < 1 || order < 1 || dates < 1) {
    Fprintf(0, "N iterations, Chaos order and Number of Exercise Dates must be at least 1\n");
    return COMPUTATION_FAILED;
  }
  Param P;
  bsnd_mcam_store(P, m, o);
  P.insert("martingale type", T_STRING, std::string("chaos"));
  P.insert("optim cost", T_STRING, std::string("MaxCost"));
  P.insert("MC iterations", T_INT, n_iter);
  P.insert("SAA iterations", T_INT, n_iter);
  P.insert("sub ticks", T_INT, 1);
  P.insert("chaos order", T_INT, order);
  P.insert("dates", T_INT, dates);
  P.insert("payoff numfunc", T_PTR, o.payoff);

  std::unique_ptr<mcam::Model> model(mcam::instantiate_model(P));
  if (model == nullptr) return P.error() != 0 ? P.error() : COMPUTATION_FAILED;
  std::unique_ptr<mcam::Option> option(mcam::instantiate_option(P));
  if (option == nullptr) return P.error() != 0 ? P.error() : COMPUTATION_FAILED;
  std::unique_ptr<mcam::Martingale> martingale(mcam::instantiate_martingale(model.get(), P, false));
  if (martingale == nullptr) return P.error() != 0 ? P.error() : COMPUTATION_FAILED;
  std::unique_ptr<mcam::Optim> optim(
      mcam::instantiate_optim(model.get(), option.get(), martingale.get(), P));
  if (optim == nullptr) return P.error() != 0 ? P.error() : COMPUTATION_FAILED;

  std::unique_ptr<KovaVect, void (*)(KovaVect *)> theta(
      kova_vect_create_from_zero(martingale->freedom), [](KovaVect *v) { kova_vect_free(&v); });
  if (theta == nullptr) return MEMORY_ALLOCATION_FAILURE;
  mcam::KovaRng_Workspace rng(1);
  rng.seed(0);
  mcam::LineSearchStep rule;
  double saa_price = 0.0, saa_variance = 0.0;
  if (const int st = optim->saa(rng, theta.get(), saa_price, saa_variance, &rule, true); st != 0)
    return st;
  // A progress line, not a result: the bound on the optimisation sample.
  std::cout << "Dual optimisation: upper price " << saa_price << " on the optimisation sample"
            << std::endl;
  double gradient_norm = 0.0, mean = 0.0, variance = 0.0;
  optim->EGradCost(rng, theta.get(), gradient_norm, mean, variance, false);
  *price = mean;
  // variance is that of the mean over the fresh paths.
  *error = std::sqrt(std::fmax(variance, 0.0));
  return quorvel_finite({mean, *error});
}

}  // namespace

int CALC_BSND_STDND_MC_Davure_dual(void *Opt, void *Mod, PricingMethod *met) {
  return bsnd_stdnd_compute<NRES>(
      Opt, Mod, met, [&](const BsndInputs &m, const BsndOptionInputs &o, double *out) {
        return davure_dual(&out[PRICE], &out[ERROR_PRICE], m, o, kNIterations(met->Par),
                           kChaosOrder(met->Par), kNumberOfExerciseDates(met->Par));
      });
}

PricingMethod BSND_STDND_MC_Davure_dual =
    quorvel_method("MC_Davure_dual", kParams, CALC_BSND_STDND_MC_Davure_dual, kResults,
                   bsnd_stdnd_chk_american, CHK_mc, quorvel_method_init_help<kParams, kHelp>);
