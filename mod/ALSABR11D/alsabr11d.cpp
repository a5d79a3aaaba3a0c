// The model record ALSABR11D and its parameters.
#include "mod/ALSABR11D/alsabr11d.h"

#include "common/record_builder.h"

namespace {

// Eight zeroed slots, one beyond the seven parameters.
VAR alsabr11d[ALSABR11D_NVAR + 1] = {};

}  // namespace

// Loads the defaults listed in alsabr11d_model_params into the model; it reports success in every
// case.
int ALSABR11D_Init(Model *m) {
  quorvel_model_defaults(m, alsabr11d_model_params);
  return 0;
}

Model ALSABR11D_model = {"ALSABR11D",    "alsabr11d", alsabr11d, QUORVEL_MODEL_GEN_OPS,
                         ALSABR11D_Init, 0,           0,         nullptr};
