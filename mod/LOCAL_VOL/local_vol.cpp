// The model record LOCAL_VOL and its parameters.
#include "mod/LOCAL_VOL/local_vol.h"

#include "common/record_builder.h"

namespace {

// Ties the model record to one file-local parameter array, a slot longer than the five parameters,
// whose defaults are requested by LOCAL_VOL_Init.
VAR local_vol[LOCAL_VOL_NVAR + 1] = {};

int LOCAL_VOL_Init(Model *m) {
  quorvel_model_defaults(m, local_vol_model_params);
  return 0;
}

}  // namespace

Model LOCAL_VOL_model = {"LOCAL_VOL",    "local_vol", local_vol, QUORVEL_MODEL_GEN_OPS,
                         LOCAL_VOL_Init, 0,           0,         nullptr};
