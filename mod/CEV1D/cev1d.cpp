// The model record CEV1D and its parameters.
#include "mod/CEV1D/cev1d.h"

#include "common/record_builder.h"

namespace {

VAR cev1d[CEV1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("v", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_real_var("beta", QUORVEL_NONNEGTYPE, 0.8)});
static_assert(kParams.n == CEV1D_NVAR);

}  // namespace

int CEV1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

Model CEV1D_model = {"CEV1D", "cev1d", cev1d, QUORVEL_MODEL_GEN_OPS, CEV1D_Init, 0, 0, nullptr};
