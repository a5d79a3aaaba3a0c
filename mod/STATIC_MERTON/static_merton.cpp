// The model record STATIC_MERTON and its parameter.
#include "mod/STATIC_MERTON/static_merton.h"

#include "common/record_builder.h"

namespace {

// Zero-filled storage for the one correlation parameter plus a spare slot. The model record points
// here, and STATIC_MERTON_Init hands over the static parameter list from which the defaults are
// set.
VAR Static_Merton1d[STATIC_MERTON_NVAR + 1] = {};

}  // namespace

int STATIC_MERTON_Init(Model *m) {
  quorvel_model_defaults(m, static_merton_model_params);
  return 0;
}

Model STATIC_MERTON_model = {"STATIC_MERTON",
                             "Static_Merton1d",
                             Static_Merton1d,
                             QUORVEL_MODEL_GEN_OPS,
                             STATIC_MERTON_Init,
                             0,
                             0,
                             nullptr};
