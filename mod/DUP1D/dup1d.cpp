// The model record DUP1D and its parameters.
#include "mod/DUP1D/dup1d.h"

#include "common/record_builder.h"

namespace {

VAR Dupire1dim[DUP1D_NVAR + 1] = {};

}  // namespace

int DUP1D_Init(Model *m) {
  if (quorvel_model_defaults(m, dup1d_model_params)) m->HelpDocName = "DUP1D";
  return 0;
}

Model DUP1D_model = {"DUP1D", "Dupire1dim", Dupire1dim, QUORVEL_MODEL_GEN_OPS, DUP1D_Init, 0,
                     0,       nullptr};
