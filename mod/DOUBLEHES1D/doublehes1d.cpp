// The model record DOUBLEHES1D and its parameters.
#include "mod/DOUBLEHES1D/doublehes1d.h"

#include "common/record_builder.h"

namespace {

VAR DoubleHeston1d[DOUBLEHES1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams = quorvel_list({
    quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
    quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
    quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
    quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 3.0),
    quorvel_real_var("Current Variance 1", QUORVEL_REALTYPE, 0.36),
    quorvel_real_var("Mean Reversion of Variance 1", QUORVEL_REALTYPE, 0.9),
    quorvel_real_var("Long-Run of Variance 1", QUORVEL_REALTYPE, 0.1),
    quorvel_real_var("Volatility of Variance 1", QUORVEL_REALTYPE, 0.1),
    quorvel_real_var("Current Variance 2", QUORVEL_REALTYPE, 0.49),
    // Two blanks after "Reversion": the name batch files match.
    quorvel_real_var("Mean Reversion  of Variance 2", QUORVEL_REALTYPE, 1.2),
    quorvel_real_var("Long-Run of Variance 2", QUORVEL_REALTYPE, 0.15),
    quorvel_real_var("Volatility of Variance 2", QUORVEL_REALTYPE, 0.2),
    quorvel_real_var("Rho Spot-Variance 1", QUORVEL_REALTYPE, -0.5),
    quorvel_real_var("Rho Spot-Variance 2", QUORVEL_REALTYPE, -0.5),
});
static_assert(kParams.n == DOUBLEHES1D_NVAR);

}  // namespace

int DOUBLEHES1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

Model DOUBLEHES1D_model = {
    "DOUBLEHES1D", "DoubleHeston1d", DoubleHeston1d, QUORVEL_MODEL_GEN_OPS, DOUBLEHES1D_Init, 0, 0,
    nullptr};
