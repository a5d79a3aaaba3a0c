// European knock-out calls and puts with one barrier, below or above the
// spot, by fast Wiener-Hopf factorisation of the normal inverse Gaussian
// exponent; the rebate is paid at the touch.
#include "common/compute_guard.h"
#include "common/math/wiener_hopf/grid_params.h"
#include "common/math/wiener_hopf/levy_exponents.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/NIG1D/NIG1D_LIM/nig1d_lim.h"
#include "mod/jump_pide/pide_methods.h"
#include "opt/LIM/LIM.h"

namespace {

enum Param { WH_SCALE = 0, WH_STEP = 1, WH_STEPS = 2, NPAR };
// The barrier is observed at the time steps: 1000 of them keep the
// discretely observed price within 0.4% of the continuously monitored one
// (100 left the down-and-out put 3% high).
constexpr QuorvelVarList kParams = wh_grid_params(2.0, 0.001, 1000);
static_assert(kParams.n == NPAR);
constexpr auto kWhScale = quorvel_param<double>(kParams, WH_SCALE, "Scale of logprice range");
constexpr auto kWhStep = quorvel_param<double>(kParams, WH_STEP, "Space Discretization Step");
constexpr auto kWhSteps = quorvel_param<int>(kParams, WH_STEPS, "TimeStepNumber");

}  // namespace

int CALC_NIG1D_LIM_AP_fastwhdownout_nig(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Nig1dModelInputs in = nig1d_model_inputs(Mod);
  if (const int refused = nig1d_moment_check(in); refused != 0) return refused;
  const double T = kLimMaturity(opt) - in.t0;
  NumFunc_1 *payoff = kLimPayoff(opt);
  NumFunc_1 *limit = kLimLimit(opt);
  NumFunc_1 *rebate = kLimRebate(opt);
  const double K = kLimPayoffStrike(payoff->Par);
  const double L = limit->Compute(limit->Par, in.t0);
  const double R = rebate->Compute(rebate->Par, in.t0);
  const int up = kLimUp(opt) != 0 ? 1 : 0;
  // The call form damps an up barrier's problem, the put form a down one's.
  const NigWhConstants c = nig1d_wh_constants(in, up != 0);
  // A spot on the far side of the barrier is knocked out (the rebate); on
  // the live side the pricer refuses a spot its grid does not reach.
  const WienerHopfInputs wh{
      .levy = wh_nig_exponent(c.mu, c.alpha, c.beta, c.delta),
      .grid = {.steps = kWhSteps(met->Par), .h = kWhStep(met->Par), .scale = kWhScale(met->Par)},
      .payoff = payoff->Compute == Call ? WhPayoff::Call : WhPayoff::Put,
      .side = up ? WhBarrierSide::Up : WhBarrierSide::Down,
      .killing = c.r_xi,
      .omega = c.xi,
      .spot = in.S,
      .interest = in.r,
      .dividend = in.q,
      .maturity = T,
      .strike = K,
      .barrier = L,
      .rebate = R};
  double p = 0.0, d = 0.0;
  const int status = quorvel_guard([&] { return fastwienerhopf(wh, &p, &d); });
  if (status != 0) return status;
  if (const int err = quorvel_finite({p, d})) return err;
  kResPrice(met->Res) = p;
  kResDelta(met->Res) = d;
  return 0;
}

// European, non-Parisian knock-outs with a barrier on either side.
int CHK_OPT_NIG1D_LIM_AP_fastwhdownout_nig(Option *opt, Model *) {
  return (pide_lim_accepts(opt, 0) == 0 || pide_lim_accepts(opt, 1) == 0) ? 0 : 1;
}

PricingMethod NIG1D_LIM_AP_fastwhdownout_nig = quorvel_method(
    "AP_FastWHBar_Nig", kParams, CALC_NIG1D_LIM_AP_fastwhdownout_nig, quorvel_price_delta,
    CHK_OPT_NIG1D_LIM_AP_fastwhdownout_nig, CHK_split, quorvel_method_init<kParams>);
