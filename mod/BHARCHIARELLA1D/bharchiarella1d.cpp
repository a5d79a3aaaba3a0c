// The model record BharChiarella1D and its parameters.
#include "mod/BHARCHIARELLA1D/bharchiarella1d.h"

#include "common/record_builder.h"

namespace {

VAR BharChiarella1d[BC1D_NVAR + 1] = {};

// The sixth name has two blanks, the ninth none between "Rate" and
// "Parameter": they are the names batch files use.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Volatility Parameter Alpha0", QUORVEL_NONNEGTYPE, 0.001),
                  quorvel_real_var("Volatility Parameter Alphar", QUORVEL_NONNEGTYPE, 0.04),
                  quorvel_real_var("Volatility Parameter Alphaf", QUORVEL_NONNEGTYPE, 0.0),
                  quorvel_real_var("Volatility Parameter Gamma", QUORVEL_NONNEGTYPE, 0.5),
                  quorvel_real_var("Volatility Parameter  Tau", QUORVEL_NONNEGTYPE, 1.0),
                  quorvel_real_var("Volatility Parameter Lambda", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_real_var("Forward Rate Parameter Beta0", QUORVEL_NONNEGTYPE, 0.04),
                  quorvel_real_var("Forward RateParameter Beta1", QUORVEL_NONNEGTYPE, 0.04),
                  quorvel_real_var("Forward Rate Parameter Eta", QUORVEL_NONNEGTYPE, 0.05)});
static_assert(kParams.n == BC1D_NVAR);

}  // namespace

int BharChiarella1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

Model BharChiarella1D_model = {"BharChiarella1D",
                               "BharChiarella1d",
                               BharChiarella1d,
                               QUORVEL_MODEL_GEN_OPS,
                               BharChiarella1D_Init,
                               0,
                               0,
                               nullptr};
