// The model record ALSABR21D and its parameters.
#include "mod/ALSABR21D/alsabr21d.h"

#include "common/record_builder.h"

namespace {

// Twelve zeroed slots, one beyond the eleven parameters.
VAR alsabr21d[ALSABR21D_NVAR + 1] = {};

}  // namespace

// Fills the model with the defaults from alsabr21d_model_params; no failure is reported from here.
int ALSABR21D_Init(Model *m) {
  quorvel_model_defaults(m, alsabr21d_model_params);
  return 0;
}

Model ALSABR21D_model = {"ALSABR21D",    "alsabr21d", alsabr21d, QUORVEL_MODEL_GEN_OPS,
                         ALSABR21D_Init, 0,           0,         nullptr};
