// Guaranteed minimum withdrawal benefit by finite differences: a
// two-dimensional problem in the account value W and the remaining
// guarantee A, with withdrawal dates and surrender charges on withdrawals
// beyond the contractual amount; the fair fee is the yearly fee at which
// the contract is worth the premium.
#include <cmath>
#include <limits>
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

enum Param { TIMESTEP_FOR_YEAR = 0, SPACE_STEP_NUMBER_W, SPACE_STEP_NUMBER_A, NPAR };
// The fully implicit steps leave an error first order in the time step
// (the fee 1.4% low at 10 steps a year); the steps between withdrawal dates
// cost little beside the withdrawal rule, so the default takes 80 a year
// (0.2% low).
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Timestep_for_year", QUORVEL_ATLEASTTWOTYPE, 80),
                  quorvel_int_var("SpaceStepNumber W", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_int_var("SpaceStepNumber A", QUORVEL_ATLEASTTWOTYPE, 100)});
static_assert(kParams.n == NPAR);
constexpr auto kTimestepForYear =
    quorvel_param<int>(kParams, TIMESTEP_FOR_YEAR, "Timestep_for_year");
constexpr auto kSpaceStepNumberW =
    quorvel_param<int>(kParams, SPACE_STEP_NUMBER_W, "SpaceStepNumber W");
constexpr auto kSpaceStepNumberA =
    quorvel_param<int>(kParams, SPACE_STEP_NUMBER_A, "SpaceStepNumber A");

enum Result { FAIR_FEE = 0, NRES };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Fair fee")});
constexpr auto kResultFairFee = quorvel_param<double>(kResults, FAIR_FEE, "Fair fee");
static_assert(kResults.n == NRES);

constexpr char kHelp[] = "fd_gmwb_bs";

// Account nodes per deviation of the account over a withdrawal period (the
// fee 2.7% off the converged one at 30 nodes at the defaults).
constexpr double kNodesPerDeviation = 6.0;
// The implicit steps' error, some 0.15 / n of the fee at n steps a year:
// 4 a year leave it within 4% at volatilities 0.1 to 0.4 (3 a year 5.2% at
// 0.4).
constexpr int kFewestStepsPerYear = 4;
// Valuations of the contract a fee search takes in the ordinary case (the
// upper ends keep that many within a minute).
constexpr double kValuations = 8.0;

}  // namespace

int CALC_BS1D_STDa_FD_GMWB_BS(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Bs1dModelInputs m = bs1d_model_inputs(Mod);
  GmwbContract k;
  k.w0 = m.S;
  k.T = kStdaMaturity(opt) - m.t0;
  k.r = m.r;
  k.sigma = m.sigma;
  k.alpha_m = kStdaAlphaM(opt);
  k.gr = kStdaMaximumWithdrawalRate(opt);
  k.NW = kSpaceStepNumberW(met->Par);
  k.NA = kSpaceStepNumberA(met->Par);
  const int dates = kStdaNumberOfMonitoringDates(opt);
  const KovaVect *SC = kStdaSurrenderCharges(opt);
  const KovaVect *ST = kStdaSurrenderTimes(opt);
  if (SC == nullptr || ST == nullptr || SC->size < 7 || ST->size < 6) {
    Fprintf(2, "\"SurrenderCharges\" needs 7 entries and \"SurrenderTimes\" 6.\n");
    return COMPUTATION_FAILED;
  }
  if (const int st =
          quorvel_count_range_check("FD_GMWB_BS", "Timestep_for_year", kTimestepForYear(met->Par),
                                    kFewestStepsPerYear, std::numeric_limits<int>::max(),
                                    "(fewer implicit steps a year leave the fee over 5% off)");
      st != 0)
    return st;
  const double steps = std::floor(kTimestepForYear(met->Par) * k.T);
  if (!(k.w0 > 0.0) || !(k.sigma >= 0.0) || !(k.T > 0.0) || !(steps >= 1.0) || steps > 1e8 ||
      k.NW < 2 || k.NA < 2 || dates < 1) {
    Fprintf(2, "The grid needs a positive premium and at least one time step.\n");
    return COMPUTATION_FAILED;
  }
  k.Ns = static_cast<int>(steps);
  k.Nf = k.Ns / dates;
  if (k.Nf < 1) {
    Fprintf(2, "More withdrawal dates than time steps.\n");
    return COMPUTATION_FAILED;
  }
  // The account moves by w0 sigma sqrt(period) between two withdrawal
  // dates: the step at the premium resolves it with kNodesPerDeviation
  // nodes.
  const double period = k.T / dates, scale = k.w0 * k.sigma * std::sqrt(period);
  const long long work = static_cast<long long>(k.Ns) * (k.NA + 1LL);
  const long long lo_w =
      quorvel_grid_min_intervals(gmwb_account_span(k.w0), scale, kNodesPerDeviation, 2);
  if (const int st = quorvel_grid_count_check(
          "FD_GMWB_BS", "SpaceStepNumber W", k.NW, lo_w,
          quorvel_count_within(QUORVEL_GRID_MAX_WORK / kValuations, static_cast<double>(work)),
          kNodesPerDeviation,
          "the premium times sigma times the square root of the withdrawal period", scale);
      st != 0)
    return st;
  // The guarantee falls by the contractual amount at each date, and its
  // kinks spread as the account diffuses: the guarantee step is at most
  // that amount and a third of the account's deviation over a period.
  const double amount = k.gr * period, a_step = std::fmin(amount, scale / 3.0);
  const long long lo_a = quorvel_grid_min_intervals(k.w0, a_step, 1.0, 2);
  if (const int st = quorvel_grid_count_check(
          "FD_GMWB_BS", "SpaceStepNumber A", k.NA, lo_a,
          quorvel_count_within(QUORVEL_GRID_MAX_WORK / kValuations,
                               static_cast<double>(k.Ns) * (k.NW + 1.0)),
          1.0, "the smaller of the withdrawal of a date and a third of the account's deviation",
          a_step);
      st != 0)
    return st;
  return quorvel_guard([&]() -> int {
    quorvel_reserve(quorvel_size_product({3LL, static_cast<long long>(k.NW) + 1,
                                          static_cast<long long>(k.NA) + 1,
                                          static_cast<long long>(sizeof(double))}));
    k.kappa = gmwb_surrender_table(k.Ns, k.T, SC->array, ST->array);
    double fee = 0.0;
    if (const int st = stda_fee_search([&](double c) { return gmwb_value(k, c); }, &fee); st != 0)
      return st;
    kResultFairFee(met->Res) = fee;
    return quorvel_finite({fee});
  });
}

static constexpr QuorvelAccepts BS1D_STDa_FD_GMWB_BS_accepts = quorvel_accepts({"GMWB"});

PricingMethod BS1D_STDa_FD_GMWB_BS =
    quorvel_method("FD_GMWB_BS", kParams, CALC_BS1D_STDa_FD_GMWB_BS, kResults,
                   quorvel_chk_accepts<BS1D_STDa_FD_GMWB_BS_accepts>, CHK_split,
                   quorvel_method_init_help<kParams, kHelp>);
