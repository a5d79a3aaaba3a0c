// The model record STEIN1D and its parameters.
#include "mod/STEIN1D/stein1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

// Zero-filled parameter storage, one slot longer than OUSV_NVAR, shared with the model record
// below.
VAR stein1d[OUSV_NVAR + 1] = {};

constexpr QuorvelVarList kParams = ou_sv_params("Mean Reversion");
// A list of any other length stops the build, so list and storage cannot drift apart.
static_assert(kParams.n == OUSV_NVAR);

}  // namespace

int STEIN1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

Model STEIN1D_model = {"STEIN1D",    "Stein1dim", stein1d, QUORVEL_MODEL_DOMAIN_OPS(ou_sv_check),
                       STEIN1D_Init, 0,           0,       nullptr};
