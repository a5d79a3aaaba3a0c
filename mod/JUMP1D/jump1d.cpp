// The model record JUMP1D and its parameters.
#include "mod/JUMP1D/jump1d.h"

#include "common/record_builder.h"

namespace {

VAR Jump1dim[JUMP1D_NVAR + 1] = {};

// The intensity may not be negative: the methods read it as a Poisson rate.

}  // namespace

int JUMP1D_Init(Model *m) {
  quorvel_model_defaults(m, jump1d_model_params);
  return 0;
}

Model JUMP1D_model = {"JUMP1D",    "Jump1dim", Jump1dim, QUORVEL_MODEL_GEN_OPS,
                      JUMP1D_Init, 0,          0,        nullptr};
