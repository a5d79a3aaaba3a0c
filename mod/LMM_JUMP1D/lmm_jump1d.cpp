// The model record LMM_JUMP1D and its parameters.
#include "mod/LMM_JUMP1D/lmm_jump1d.h"

#include "common/record_builder.h"

namespace {

VAR LMM_JUMP1d[LMM_JUMP1D_NVAR + 1] = {};

}  // namespace

int LMM_JUMP1D_Init(Model *m) {
  // The help name is set only when the defaults call returns true; the function returns 0 either
  // way, so callers cannot tell which happened.
  if (quorvel_model_defaults(m, lmm_jump1d_model_params)) m->HelpDocName = "LMM_JUMP1D";
  return 0;
}

Model LMM_JUMP1D_model = {
    "LMM_JUMP1D", "LMM_JUMP1d", LMM_JUMP1d, QUORVEL_MODEL_GEN_OPS, LMM_JUMP1D_Init, 0, 0, nullptr};
