// The model record DPS and its parameters.
#include "mod/DPS/dps.h"

#include "common/record_builder.h"

namespace {

VAR dps[DPS_NVAR + 1] = {};

// Four names end with a blank: the names batch files match.
// More entries than a parameter list holds: a plain array.
constexpr VAR kParams[DPS_NVAR] = {
    quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
    quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
    quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
    quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
    quorvel_real_var("Rho", QUORVEL_REALTYPE, 0.5),
    quorvel_real_var("Current Variance", QUORVEL_REALTYPE, 0.01),
    quorvel_real_var("Mean Reversion", QUORVEL_REALTYPE, 2.0),
    quorvel_real_var("Long-Run Variance", QUORVEL_REALTYPE, 0.01),
    quorvel_real_var("Volatility of Volatility", QUORVEL_REALTYPE, 0.2),
    quorvel_real_var("Lambda Spot Jump", QUORVEL_REALTYPE, 0.1382),
    quorvel_real_var("Mean Spot Jump", QUORVEL_REALTYPE, 0.1791),
    quorvel_real_var("Variance Spot Jump", QUORVEL_REALTYPE, 0.1346),
    quorvel_real_var("Lambda Variance Jump", QUORVEL_REALTYPE, 0.0),
    quorvel_real_var("Mean Variance Jump", QUORVEL_REALTYPE, 1.0),
    quorvel_real_var("Lambda Spot-Variance Jump correlated ", QUORVEL_REALTYPE, 0.0),
    quorvel_real_var("Mean Spot Jump correlated ", QUORVEL_REALTYPE, 0.1),
    quorvel_real_var("Variance Spot Jump correlated ", QUORVEL_REALTYPE, 0.16),
    quorvel_real_var("Mean Variance Jump correlated ", QUORVEL_REALTYPE, 0.1),
    quorvel_real_var("Rho_Jump", QUORVEL_REALTYPE, 0.5),
};

}  // namespace

int DPS_Init(Model *m) {
  if (m->init != 1) {
    m->init = 1;
    quorvel_model_params(m, kParams, DPS_NVAR);
  }
  return 0;
}

Model DPS_model = {"DPS", "dps", dps, QUORVEL_MODEL_GEN_OPS, DPS_Init, 0, 0, nullptr};
