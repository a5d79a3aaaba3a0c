// The model record Vasicek1D and its parameters.
#include "mod/VASICEK1D/vasicek1d.h"

#include "common/record_builder.h"

namespace {

VAR Vasicek1d[VASICEK1D_NVAR + 1] = {};

// The closed forms divide by the speed of mean reversion: it must be
// positive.

}  // namespace

int Vasicek1D_Init(Model *m) {
  quorvel_model_defaults(m, vasicek1d_model_params);
  return 0;
}

Model Vasicek1D_model = {"Vasicek1D",    "Vasicek1d", Vasicek1d, QUORVEL_MODEL_GEN_OPS,
                         Vasicek1D_Init, 0,           0,         nullptr};
