// Singular-points tree with discrete cash dividends, lists thinned by chords: points lying within
// the tolerance of the chord of their neighbours are dropped.

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BSDISDIV1D/BSDISDIV1D_STD/bsdisdiv1d_std.h"

namespace {

// Parameter positions.
enum Param { STEPS_BETWEEN = 0, TOLERANCE, NPAR };
// The step count applies per dividend, not to the whole maturity: 3 dividends with 100 steps give
// a tree of 300 levels. Entries must stay in the order of Param.
constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_int_var("StepNumbers between dividends dates", QUORVEL_ATLEASTTWOTYPE, 100),
     quorvel_real_var("Tollerance Error", QUORVEL_NONNEGTYPE, 0.0001)});
static_assert(kParams.n == NPAR);
constexpr auto kStepsBetween =
    quorvel_param<int>(kParams, STEPS_BETWEEN, "StepNumbers between dividends dates");
constexpr auto kTolerance = quorvel_param<double>(kParams, TOLERANCE, "Tollerance Error");

}  // namespace

int CALC_BSDISDIV1D_STD_TR_SingularPoints_Up(void *Opt, void *Mod, PricingMethod *met) {
  BsdisdivStdInputs in;
  if (const int status = bsdisdiv1d_std_inputs(Opt, Mod, &in)) return status;
  double price = 0.0, delta = 0.0;
  // Passing true selects chord thinning and the tighter merge tolerances. With this capacity, a
  // list of 25001 points stops the run, since the next level could need 2 * 25000 + 1 points.
  const int status = singular_points_tree(in, kStepsBetween(met->Par), kTolerance(met->Par), true,
                                          SINGULAR_POINTS_CAPACITY, &price, &delta);
  // Results are stored only on success, so a failed run leaves met->Res untouched.
  if (status) return status;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

// Limited to calls and puts because the tree places a single kink at K and finds the exercise
// boundary on a line of slope 1 or -1.
PricingMethod BSDISDIV1D_STD_TR_SingularPoints_Up = quorvel_method(
    "TR_SingularPointsUp", kParams, CALC_BSDISDIV1D_STD_TR_SingularPoints_Up, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put>, CHK_tree, quorvel_method_init<kParams>);
