// The model record SCOTT1D and its parameters.
#include "mod/SCOTT1D/scott1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

// Registers the Scott model on parameters and a domain check shared with other code; only the
// mean-reversion label is chosen here.
VAR scott1d[OUSV_NVAR + 1] = {};

constexpr QuorvelVarList kParams = ou_sv_params("Mean Reversion of Vt");
// Keeps the list's length equal to the count that sizes the storage above.
static_assert(kParams.n == OUSV_NVAR);

}  // namespace

int SCOTT1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

Model SCOTT1D_model = {"SCOTT1D",    "Scott1dim", scott1d, QUORVEL_MODEL_DOMAIN_OPS(ou_sv_check),
                       SCOTT1D_Init, 0,           0,       nullptr};
