// The model record DPS and its parameters.
#include "mod/DPS/dps.h"

#include "common/model_domain.h"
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

namespace {

// The variance process, the jump intensities, the variances of the spot jumps and the means of the
// (exponential) variance jumps.
constexpr DomainBound kBounds[] = {domain_correlation(DPS_RHO),
                                   domain_not_negative(DPS_CURRENT_VARIANCE),
                                   domain_not_negative(DPS_MEAN_REVERSION),
                                   domain_not_negative(DPS_LONG_RUN_VARIANCE),
                                   domain_not_negative(DPS_VOL_OF_VOL),
                                   domain_not_negative(DPS_LAMBDA_SPOT_JUMP),
                                   domain_not_negative(DPS_VARIANCE_SPOT_JUMP),
                                   domain_not_negative(DPS_LAMBDA_VARIANCE_JUMP),
                                   domain_not_negative(DPS_MEAN_VARIANCE_JUMP),
                                   domain_not_negative(DPS_LAMBDA_CORRELATED_JUMP),
                                   domain_not_negative(DPS_VARIANCE_SPOT_JUMP_CORRELATED),
                                   domain_not_negative(DPS_MEAN_VARIANCE_JUMP_CORRELATED)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model DPS_model = {"DPS",    "dps", dps, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                   DPS_Init, 0,     0,   nullptr};
