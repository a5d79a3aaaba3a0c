// Guaranteed lifetime withdrawal benefit by finite differences: yearly
// withdrawals (a bonus in years without one, an optional ratchet, surrender
// charges on the excess) and a mortality table; the fair fee is the yearly
// fee at which the contract is worth the premium.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/math/withdrawal/withdrawal_benefits.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/BS1D/BS1D_STDa/bs1d_stda.h"

namespace {

enum Param { TIMESTEP_FOR_YEAR = 0, SPACE_STEP_NUMBER, THETA, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Timestep_for_year", QUORVEL_ATLEASTTWOTYPE, 40),
                  quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 2400),
                  quorvel_real_var("Theta", QUORVEL_HALFTOONETYPE, 0.5)});
static_assert(kParams.n == NPAR);
constexpr auto kTimestepForYear =
    quorvel_param<int>(kParams, TIMESTEP_FOR_YEAR, "Timestep_for_year");
constexpr auto kSpaceStepNumber = quorvel_param<int>(kParams, SPACE_STEP_NUMBER, "SpaceStepNumber");
constexpr auto kTheta = quorvel_param<double>(kParams, THETA, "Theta");

enum Result { FAIR_FEE = 0, NRES };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Fair fee")});
constexpr auto kResultFairFee = quorvel_param<double>(kResults, FAIR_FEE, "Fair fee");
static_assert(kResults.n == NRES);

constexpr char kHelp[] = "fd_glwb_bs";

// Log-account nodes per sigma (one year's deviation) and time steps per
// year that resolve the contract (the fee 1.6% and 3.9% off the converged
// one at the defaults).
constexpr double kGlwbStepsPerDeviation = 10.0;
constexpr int kGlwbStepsPerYear = 6;

}  // namespace

int CALC_BS1D_STDa_FD_GLWB_BS(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Bs1dModelInputs m = bs1d_model_inputs(Mod);
  GlwbContract k;
  k.S0 = m.S;
  k.T = kStdaMaturity(opt) - m.t0;
  k.r = m.r;
  k.q = m.q;
  k.sigma = m.sigma;
  k.alpha_m = kStdaAlphaM(opt);
  k.ratchet = kStdaRatchet(opt) != 0;
  k.gamma = kStdaGamma(opt);
  k.steps_per_year = kTimestepForYear(met->Par);
  k.N = kSpaceStepNumber(met->Par);
  k.theta = kTheta(met->Par);
  const KovaVect *SC = kStdaSurrenderCharges(opt);
  const KovaVect *ST = kStdaSurrenderTimes(opt);
  if (SC == nullptr || ST == nullptr || SC->size < 6 || ST->size < 5) {
    Fprintf(2, "\"SurrenderCharges\" needs 6 entries and \"SurrenderTimes\" 5.\n");
    return COMPUTATION_FAILED;
  }
  const double steps = std::floor(k.steps_per_year * k.T);
  if (!(k.S0 > 0.0) || !(k.sigma > 0.0) || !(k.T > 0.0) || k.N < 2 || !(steps >= 1.0) ||
      steps > 1e9) {
    Fprintf(2,
            "The grid needs a positive spot and volatility and between 1 and 1e9 time "
            "steps.\n");
    return COMPUTATION_FAILED;
  }
  // The withdrawals at each anniversary put kinks in the value that one
  // year's diffusion smooths: the log-account step resolves sigma over a
  // year (kGlwbStepsPerDeviation nodes), over the grid glwb_value builds.
  const long long lo_n =
      quorvel_grid_min_intervals(glwb_grid_width(k, 0.0), k.sigma, kGlwbStepsPerDeviation, 2);
  const long long hi_n = quorvel_count_within(QUORVEL_GRID_MAX_WORK / 30.0, steps);
  if (const int st = quorvel_grid_count_check("FD_GLWB_BS", "SpaceStepNumber", k.N, lo_n, hi_n,
                                              kGlwbStepsPerDeviation,
                                              "sigma times the square root of a year", k.sigma);
      st != 0)
    return st;
  // The theta scheme's error between two anniversaries is first order in
  // the step: kGlwbStepsPerYear leave the fee within 5%.
  if (const int st = quorvel_count_range_check(
          "FD_GLWB_BS", "Timestep_for_year", k.steps_per_year, kGlwbStepsPerYear,
          quorvel_count_within(QUORVEL_GRID_MAX_WORK / 30.0, k.T * (k.N + 1.0)),
          "(fewer steps between the yearly withdrawal dates leave the fee over 5% off; more "
          "would take over a minute)");
      st != 0)
    return st;
  return quorvel_guard([&]() -> int {
    // The grid's vectors and the yearly tables (sized from T).
    quorvel_reserve(quorvel_size_product({10LL * k.N + 6LL * static_cast<long long>(k.T) + 400,
                                          static_cast<long long>(sizeof(double))}));
    std::vector<double> q;
    if (const int st = stda_read_mortality(kStdaMortalityData(opt), GLWB_TABLE_YEARS + 1, &q);
        st != 0)
      return st;
    const GlwbTables tab =
        glwb_tables(q, k.T, SC->array, ST->array, kStdaBonus(opt), kStdaWithdrawalRate(opt));
    k.tables = &tab;
    double fee = 0.0;
    if (const int st = stda_fee_search([&](double c) { return glwb_value(k, c); }, &fee); st != 0)
      return st;
    kResultFairFee(met->Res) = fee;
    return quorvel_finite({fee});
  });
}

static constexpr QuorvelAccepts BS1D_STDa_FD_GLWB_BS_accepts = quorvel_accepts({"GLWB"});

PricingMethod BS1D_STDa_FD_GLWB_BS =
    quorvel_method("FD_GLWB_BS", kParams, CALC_BS1D_STDa_FD_GLWB_BS, kResults,
                   quorvel_chk_accepts<BS1D_STDa_FD_GLWB_BS_accepts>, CHK_split,
                   quorvel_method_init_help<kParams, kHelp>);
