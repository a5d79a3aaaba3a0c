// The model record GUYON1D and its parameters.
#include "mod/GUYON1D/guyon1d.h"

#include "common/record_builder.h"

namespace {

VAR Guyon1dim[GUYON1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Sigma Lower", QUORVEL_REALTYPE, 0.08),
                  quorvel_real_var("Sigma Upper", QUORVEL_REALTYPE, 0.32),
                  quorvel_real_var("Sigma Loc Vol (BS)", QUORVEL_REALTYPE, 0.2),
                  quorvel_int_var("Number of Frequency of Monitoring", QUORVEL_INTEGERTYPE, 12)});
static_assert(kParams.n == GUYON1D_NVAR);

}  // namespace

int GUYON1D_Init(Model *m) {
  if (quorvel_model_defaults(m, kParams)) m->HelpDocName = "GUYON1D";
  return 0;
}

Model GUYON1D_model = {"GUYON1D",    "Guyon1dim", Guyon1dim, QUORVEL_MODEL_GEN_OPS,
                       GUYON1D_Init, 0,           0,         nullptr};
