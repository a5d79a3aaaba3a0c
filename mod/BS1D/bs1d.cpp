// The model record BS1D and its parameters.
#include "mod/BS1D/bs1d.h"

#include "common/record_builder.h"

namespace {

VAR BlackScholes1dim[BS1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
     quorvel_real_var("Volatility", QUORVEL_POSITIVETYPE, 0.2),  // a zero volatility has no tree
     quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
     quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0)});
static_assert(kParams.n == BS1D_NVAR);

}  // namespace

int BS1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

Model BS1D_model = {
    "BS1D", "BlackScholes1dim", BlackScholes1dim, QUORVEL_MODEL_GEN_OPS, BS1D_Init, 0, 0, nullptr};
