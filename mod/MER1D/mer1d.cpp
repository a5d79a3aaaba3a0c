// The model record MER1D and its parameters.
#include "mod/MER1D/mer1d.h"

#include "common/record_builder.h"

namespace {

VAR Merton1dim[MER1D_NVAR + 1] = {};

// The intensity and the jump variance may not be negative: the methods take
// the square root of the variance and read the intensity as a Poisson rate.

}  // namespace

int MER1D_Init(Model *m) {
  if (quorvel_model_defaults(m, mer1d_model_params)) m->HelpDocName = "MER1D";
  return 0;
}

Model MER1D_model = {"MER1D", "Merton1dim", Merton1dim, QUORVEL_MODEL_GEN_OPS, MER1D_Init, 0,
                     0,       nullptr};
