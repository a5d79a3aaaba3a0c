// The model record OU1D and its parameters.
#include "mod/OU1D/ou1d.h"

#include "common/record_builder.h"

namespace {

VAR ou1d[OU1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Speed", QUORVEL_POSITIVETYPE, 0.301),
                  quorvel_real_var("Sigma", QUORVEL_POSITIVETYPE, 0.334),
                  quorvel_real_var("a1", QUORVEL_POSITIVETYPE, 100.0),
                  quorvel_real_var("a2", QUORVEL_POSITIVETYPE, 1.0),
                  quorvel_real_var("a3", QUORVEL_POSITIVETYPE, 1.0)});
static_assert(kParams.n == OU1D_NVAR);

}  // namespace

int OU1D_Init(Model *m) {
  if (quorvel_model_defaults(m, kParams)) m->HelpDocName = "OU1D";
  return 0;
}

Model OU1D_model = {"OU1D", "ou1d", ou1d, QUORVEL_MODEL_GEN_OPS, OU1D_Init, 0, 0, nullptr};
