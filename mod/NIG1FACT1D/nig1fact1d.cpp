// The model record NIG1FACT1D and its parameters.
#include "mod/NIG1FACT1D/nig1fact1d.h"

#include "common/record_builder.h"

namespace {

VAR nig1fact1d[NIG1FACT1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Initial Forward Price", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 5.0),
                  quorvel_real_var("alpha", QUORVEL_POSITIVETYPE, 15.81),
                  quorvel_real_var("beta", QUORVEL_REALTYPE, -1.581),
                  quorvel_real_var("delta", QUORVEL_POSITIVETYPE, 15.57),
                  quorvel_real_var("mu", QUORVEL_POSITIVETYPE, 1.56),
                  quorvel_real_var("Sigma", QUORVEL_POSITIVETYPE, 0.5747),
                  quorvel_real_var("lambda", QUORVEL_POSITIVETYPE, 3.0)});
static_assert(kParams.n == NIG1FACT1D_NVAR);

}  // namespace

int NIG1FACT1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

Model NIG1FACT1D_model = {
    "NIG1FACT1D", "nig1fact1d", nig1fact1d, QUORVEL_MODEL_GEN_OPS, NIG1FACT1D_Init, 0, 0, nullptr};
