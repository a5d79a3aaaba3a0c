// The model record HES1D and its parameters.
#include "mod/HES1D/hes1d.h"

#include "common/record_builder.h"

namespace {

VAR Heston1dim[HES1D_NVAR + 1] = {};

// The last five parameters carry no range rule: the methods that cannot
// handle a value refuse it themselves.
constexpr QuorvelVarList kParams =
    quorvel_join(kHes1dLeadParams, quorvel_list({quorvel_real_var("Rho", QUORVEL_REALTYPE, 0.5)}));
static_assert(kParams.n == HES1D_NVAR);

}  // namespace

int HES1D_Init(Model *m) {
  if (quorvel_model_defaults(m, kParams)) m->HelpDocName = "HES1D";
  return 0;
}

Model HES1D_model = {"HES1D", "Heston1dim", Heston1dim, QUORVEL_MODEL_GEN_OPS, HES1D_Init, 0,
                     0,       nullptr};
