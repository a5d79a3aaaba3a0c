// European knock-out calls and puts with one barrier, below or above the
// spot, the rebate paid at the touch, on the damped log-price grid by either
// pricer: fast Wiener-Hopf factorisation of the Variance Gamma exponent
// (AP_FastWHBar_VG) or backward induction in Fourier space, the barrier
// monitored at every time step (AP_BackwardFourierBar_VG).
#include "common/math/wiener_hopf/grid_params.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_LIM/variancegamma1d_lim.h"

namespace {

// The grid of both pricers; the Fourier one takes 500 time steps: at 100
// the down-and-out put is 1.4% low.
constexpr QuorvelVarList kFastWHParams = wh_grid_params(2.0, 0.001, 100);
constexpr QuorvelVarList kBackwardFourierParams = wh_grid_params(2.0, 0.001, 500);
// Both lists come from one generator: their labels are the same.
constexpr auto kScale =
    quorvel_param<double>(kFastWHParams, VG_LIM_WH_SCALE, "Scale of logprice range");
constexpr auto kStep =
    quorvel_param<double>(kFastWHParams, VG_LIM_WH_STEP, "Space Discretization Step");
constexpr auto kSteps = quorvel_param<int>(kFastWHParams, VG_LIM_WH_STEPS, "TimeStepNumber");

template <Vg1dGridPricer pricer>
int price_knock_out(void *Opt, void *Mod, PricingMethod *met) {
  const Vg1dLimInputs in = vg1d_lim_inputs(Opt, Mod);
  if (const int err = vg1d_lim_check_inputs(in)) return err;
  const Vg1dDerived g = vg1d_derived(in.sigma, in.theta, in.kappa, in.r, in.d);
  const int up = in.up != 0 ? 1 : 0;
  const double scale = kScale(met->Par);
  double &price = kResPrice(met->Res);
  double &delta = kResDelta(met->Res);
  const int status = quorvel_guard([&]() {
    return vg1d_grid_barrier(
        pricer, g,
        {.levy = {},
         .grid = {.steps = kSteps(met->Par), .h = kStep(met->Par), .scale = scale},
         .payoff = in.is_call() ? WhPayoff::Call : WhPayoff::Put,
         .side = up ? WhBarrierSide::Up : WhBarrierSide::Down,
         .spot = in.S,
         .maturity = in.T,
         .strike = in.K(),
         .barrier = in.L,
         .rebate = in.R},
        &price, &delta);
  });
  if (status != 0) return status;
  return quorvel_finite({price, delta});
}

int CHK_OPT_knock_out(Option *opt, Model *) { return vg1d_lim_knock_out_euro(opt); }

}  // namespace

PricingMethod VARIANCEGAMMA1D_LIM_AP_fastwhdownout_vg = quorvel_method(
    "AP_FastWHBar_VG", kFastWHParams, price_knock_out<VG1D_FAST_WIENER_HOPF>, quorvel_price_delta,
    CHK_OPT_knock_out, CHK_split, quorvel_method_init<kFastWHParams>);

PricingMethod VARIANCEGAMMA1D_LIM_AP_backwardfourierbar_vg = quorvel_method(
    "AP_BackwardFourierBar_VG", kBackwardFourierParams, price_knock_out<VG1D_BACKWARD_FOURIER>,
    quorvel_price_delta, CHK_OPT_knock_out, CHK_split, quorvel_method_init<kBackwardFourierParams>);
