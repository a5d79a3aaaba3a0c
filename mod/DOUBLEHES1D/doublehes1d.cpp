// The model record DOUBLEHES1D and its parameters.
#include "mod/DOUBLEHES1D/doublehes1d.h"

#include "common/model_domain.h"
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

namespace {

// Both variance processes and their correlations with the spot.
constexpr DomainBound kBounds[] = {
    domain_not_negative(DOUBLEHES1D_V1),     domain_not_negative(DOUBLEHES1D_KAPPA1),
    domain_not_negative(DOUBLEHES1D_THETA1), domain_not_negative(DOUBLEHES1D_SIGMA1),
    domain_not_negative(DOUBLEHES1D_V2),     domain_not_negative(DOUBLEHES1D_KAPPA2),
    domain_not_negative(DOUBLEHES1D_THETA2), domain_not_negative(DOUBLEHES1D_SIGMA2),
    domain_correlation(DOUBLEHES1D_RHO1),    domain_correlation(DOUBLEHES1D_RHO2)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model DOUBLEHES1D_model = {"DOUBLEHES1D",
                           "DoubleHeston1d",
                           DoubleHeston1d,
                           QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                           DOUBLEHES1D_Init,
                           0,
                           0,
                           nullptr};
