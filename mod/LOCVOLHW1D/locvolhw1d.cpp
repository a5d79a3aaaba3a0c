// The model record LOCVOLHW1D and its parameters.
#include "mod/LOCVOLHW1D/locvolhw1d.h"

#include "common/record_builder.h"

namespace {

VAR locvolhw1d[LOCVOLHW1D_NVAR + 1] = {};

int LOCVOLHW1D_Init(Model *m) {
  quorvel_model_defaults(m, locvolhw1d_model_params);
  return 0;
}

}  // namespace

Model LOCVOLHW1D_model = {
    "LOCVOLHW1D", "locvolhw1d", locvolhw1d, QUORVEL_MODEL_GEN_OPS, LOCVOLHW1D_Init, 0, 0, nullptr};
