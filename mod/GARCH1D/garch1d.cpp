// The model record GARCH1D and its parameters.
#include "mod/GARCH1D/garch1d.h"

#include "common/record_builder.h"

namespace {

VAR garch1d[GARCH1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("alpha0", QUORVEL_REALTYPE, 0.00001),
                  quorvel_real_var("alpha1", QUORVEL_REALTYPE, 0.2),
                  quorvel_real_var("lambda", QUORVEL_REALTYPE, 0.01),
                  quorvel_real_var("beta1", QUORVEL_REALTYPE, 0.7)});
static_assert(kParams.n == GARCH1D_NVAR);

}  // namespace

int GARCH1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

Model GARCH1D_model = {"GARCH1D",    "garch1d", garch1d, QUORVEL_MODEL_GEN_OPS,
                       GARCH1D_Init, 0,         0,       nullptr};
