// The model record PUREJUMP1D and its parameters.
#include "mod/PUREJUMP1D/purejump1d.h"

#include "common/record_builder.h"

namespace {

VAR PureJump1dim[PJ1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Volatility", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Beta", QUORVEL_REALTYPE, 1.0),
                  quorvel_real_var("Nu", QUORVEL_REALTYPE, 500.0)});
static_assert(kParams.n == PJ1D_NVAR);

}  // namespace

int PUREJUMP1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

Model PUREJUMP1D_model = {
    "PUREJUMP1D", "PureJump1dim", PureJump1dim, QUORVEL_MODEL_GEN_OPS, PUREJUMP1D_Init, 0, 0,
    nullptr};
