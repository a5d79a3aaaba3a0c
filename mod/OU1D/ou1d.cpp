// The model record OU1D and its parameters.
#include "mod/OU1D/ou1d.h"

#include "common/record_builder.h"

namespace {

VAR ou1d[OU1D_NVAR + 1] = {};

}  // namespace

int OU1D_Init(Model *m) {
  if (quorvel_model_defaults(m, ou1d_model_params)) m->HelpDocName = "OU1D";
  return 0;
}

Model OU1D_model = {"OU1D", "ou1d", ou1d, QUORVEL_MODEL_GEN_OPS, OU1D_Init, 0, 0, nullptr};
