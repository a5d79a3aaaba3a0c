// European down-and-out and up-and-out calls and puts by explicit-implicit
// finite differences for the tempered stable integro-differential equation,
// on a grid that has the barrier as a node; the rebate is imposed beyond it.
// One body serves both records, the barrier side a template flag.
#include "common/record_init.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_LIM/temperedstable1d_lim.h"
#include "mod/jump_pide/pide_methods.h"

namespace {

// A step of 0.0005 and 800 time steps: the knock-out price is first order
// in both, and the up-and-out call next to its barrier needs this grid to
// come within 0.01 of its value (about a second).
constexpr QuorvelVarList kParams = pide_method_params(800, 0.0005);

constexpr char kUpHelp[] = "FD_ImpExpupout_ts";
constexpr char kDownHelp[] = "FD_ImpExpdownout_ts";

// The solver's barrier kinds: 2 up-and-out, 3 down-and-out.
template <bool Up>
int CALC_TEMPEREDSTABLE1D_LIM_FD_ImpExpOut(void *Opt, void *Mod, PricingMethod *met) {
  return ts1d_lim_fd_price(Opt, Mod, met, Up ? PideBarrier::UpOut : PideBarrier::DownOut);
}

}  // namespace

PricingMethod TEMPEREDSTABLE1D_LIM_FD_ImpExpDownOut = quorvel_method(
    "FD_ImpExpDownOut", kParams, CALC_TEMPEREDSTABLE1D_LIM_FD_ImpExpOut<false>, quorvel_price_delta,
    pide_knock_out_accepts<false>, CHK_split, quorvel_method_init_help<kParams, kDownHelp>);
PricingMethod TEMPEREDSTABLE1D_LIM_FD_ImpExpUpOut = quorvel_method(
    "FD_ImpExpUpOut", kParams, CALC_TEMPEREDSTABLE1D_LIM_FD_ImpExpOut<true>, quorvel_price_delta,
    pide_knock_out_accepts<true>, CHK_split, quorvel_method_init_help<kParams, kUpHelp>);
