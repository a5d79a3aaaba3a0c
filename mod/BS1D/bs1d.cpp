// The model record BS1D and its parameters.
#include "mod/BS1D/bs1d.h"

#include "common/record_builder.h"

namespace {

VAR BlackScholes1dim[BS1D_NVAR + 1] = {};

}  // namespace

int BS1D_Init(Model *m) {
  quorvel_model_defaults(m, bs1d_model_params);
  return 0;
}

Model BS1D_model = {
    "BS1D", "BlackScholes1dim", BlackScholes1dim, QUORVEL_MODEL_GEN_OPS, BS1D_Init, 0, 0, nullptr};
