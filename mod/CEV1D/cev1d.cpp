// The model record CEV1D and its parameters.
#include "mod/CEV1D/cev1d.h"

#include "common/record_builder.h"

namespace {

VAR cev1d[CEV1D_NVAR + 1] = {};

}  // namespace

int CEV1D_Init(Model *m) {
  quorvel_model_defaults(m, cev1d_model_params);
  return 0;
}

Model CEV1D_model = {"CEV1D", "cev1d", cev1d, QUORVEL_MODEL_GEN_OPS, CEV1D_Init, 0, 0, nullptr};
