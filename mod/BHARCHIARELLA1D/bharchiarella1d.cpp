// The model record BharChiarella1D and its parameters.
#include "mod/BHARCHIARELLA1D/bharchiarella1d.h"

#include "common/record_builder.h"

namespace {

VAR BharChiarella1d[BC1D_NVAR + 1] = {};

// The sixth name has two blanks, the ninth none between "Rate" and
// "Parameter": they are the names batch files use.

}  // namespace

int BharChiarella1D_Init(Model *m) {
  quorvel_model_defaults(m, bharchiarella1d_model_params);
  return 0;
}

Model BharChiarella1D_model = {"BharChiarella1D",
                               "BharChiarella1d",
                               BharChiarella1d,
                               QUORVEL_MODEL_GEN_OPS,
                               BharChiarella1D_Init,
                               0,
                               0,
                               nullptr};
