// The model record NIG1D and its parameters.
#include "mod/NIG1D/nig1d.h"

#include "common/record_builder.h"

namespace {

VAR NIG1dim[NIG1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Sigma", QUORVEL_POSITIVETYPE, 0.12),
                  quorvel_real_var("Theta", QUORVEL_REALTYPE, -0.33),
                  quorvel_real_var("Kappa", QUORVEL_POSITIVETYPE, 0.16)});
static_assert(kParams.n == NIG1D_NVAR);

}  // namespace

int NIG1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

Model NIG1D_model = {"NIG1D", "NIG1dim", NIG1dim, QUORVEL_MODEL_GEN_OPS, NIG1D_Init, 0, 0, nullptr};
