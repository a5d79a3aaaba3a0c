// The model record BS2D and its parameters.
#include "mod/BS2D/bs2d.h"

#include "common/record_builder.h"

namespace {

VAR BlackScholes2dim[BS2D_NVAR + 1] = {};

}  // namespace

int BS2D_Init(Model *m) {
  quorvel_model_defaults(m, bs2d_model_params);
  return 0;
}

Model BS2D_model = {
    "BS2D", "BlackScholes2dim", BlackScholes2dim, QUORVEL_MODEL_GEN_OPS, BS2D_Init, 0, 0, nullptr};
