// The model record MERHES1D_DEFAULT and its parameters.
#include "mod/MERHES1D_DEFAULT/merhes1d_default.h"

#include "common/record_builder.h"

namespace {

VAR Merheston1dim_default[MERHES1D_DEFAULT_NVAR + 1] = {};

constexpr QuorvelVarList kParams = quorvel_join(
    kMerhes1dParams, quorvel_list({quorvel_real_var("Default Intensity", QUORVEL_NONNEGTYPE, 0.03),
                                   quorvel_real_var("Recovery Rate", QUORVEL_NONNEGTYPE, 0.4)}));
static_assert(kParams.n == MERHES1D_DEFAULT_NVAR);

}  // namespace

int MERHES1D_DEFAULT_Init(Model *m) {
  if (quorvel_model_defaults(m, kParams)) m->HelpDocName = "MERHES1D_DEFAULT";
  return 0;
}

Model MERHES1D_DEFAULT_model = {"MERHES1D_DEFAULT",
                                "Merheston1dim_default",
                                Merheston1dim_default,
                                QUORVEL_MODEL_GEN_OPS,
                                MERHES1D_DEFAULT_Init,
                                0,
                                0,
                                nullptr};
