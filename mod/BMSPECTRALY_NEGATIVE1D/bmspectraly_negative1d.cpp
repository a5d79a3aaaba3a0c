// The model record BMSPECTRALY_NEGATIVE1D and its parameters.
#include "mod/BMSPECTRALY_NEGATIVE1D/bmspectraly_negative1d.h"

#include "common/record_builder.h"

namespace {

// Holds the model's parameter storage and the record that exposes it: this zeroed array has one
// slot more than the eight parameters, and the init function passes the record and the header's
// list to the shared defaults helper.
VAR Bmspectraly_negative1dim[BMSN1D_NVAR + 1] = {};

}  // namespace

int BMSPECTRALY_NEGATIVE1D_Init(Model *m) {
  quorvel_model_defaults(m, bmspectraly_negative1d_model_params);
  // There is no failure path here: the result is 0 on every call.
  return 0;
}

Model BMSPECTRALY_NEGATIVE1D_model = {"BMSPECTRALY_NEGATIVE1D",
                                      "Bmspectraly_negative1dim",
                                      Bmspectraly_negative1dim,
                                      QUORVEL_MODEL_GEN_OPS,
                                      BMSPECTRALY_NEGATIVE1D_Init,
                                      0,
                                      0,
                                      nullptr};
