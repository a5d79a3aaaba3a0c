// The model record HESCIR1D and its parameters.
#include "mod/HESCIR1D/hescir1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

// The model record below points at this single static array, so all users of HESCIR1D_model share
// one set of parameter values; it is zero until it is filled.
VAR hescir1d[HESCIR1D_NVAR + 1] = {};

// Repeats hescir1d_model_params of the header, entry for entry: the accessors there find a value
// by its position, so a change to labels, types or order has to be made in both lists.
constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_real_var("Current Interest Rate", QUORVEL_NONNEGTYPE, 0.04),
     quorvel_real_var("Interest Rate Speed of Mean Reversion", QUORVEL_NONNEGTYPE, 0.3),
     quorvel_real_var("Interest Rate Long Term Mean", QUORVEL_NONNEGTYPE, 0.04),
     quorvel_real_var("Interest Rate Volatility", QUORVEL_NONNEGTYPE, 0.1),
     quorvel_real_var("Current Variance", QUORVEL_REALTYPE, 0.1),
     quorvel_real_var("Speed of Mean Reversion Variance", QUORVEL_REALTYPE, 1.5),
     quorvel_real_var("Long-Run Variance", QUORVEL_REALTYPE, 0.02),
     quorvel_real_var("Volatility of Variance", QUORVEL_REALTYPE, 0.2),
     quorvel_real_var("Rho S r", QUORVEL_PLUSMINUSONETYPE, 0.1),
     quorvel_real_var("Rho S V", QUORVEL_PLUSMINUSONETYPE, 0.0),
     quorvel_real_var("Rho r V", QUORVEL_PLUSMINUSONETYPE, 0.0)});
// Catches a missing or extra entry but not two swapped ones.
static_assert(kParams.n == HESCIR1D_NVAR);

}  // namespace

int HESCIR1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

namespace {

// The variance process; spot, rate and variance correlated by a valid correlation matrix.
constexpr DomainBound kBounds[] = {
    domain_not_negative(HESCIR1D_CURRENT_VARIANCE), domain_not_negative(HESCIR1D_VARIANCE_SPEED),
    domain_not_negative(HESCIR1D_VARIANCE_MEAN), domain_not_negative(HESCIR1D_VOL_OF_VARIANCE)};
// The pairs run along the upper triangle of the 3 by 3 matrix in the order spot, rate, variance.
// Bounds on single entries are not enough: 0.9, 0.9 and -0.9 each lie in [-1, 1], yet the
// determinant is 1 - 1.458 - 2.43 = -2.888.
constexpr CorrelationBlock kBlocks[] = {{3,
                                         {{HESCIR1D_RHO_SR, QUORVEL_EVERY_ENTRY},
                                          {HESCIR1D_RHO_SV, QUORVEL_EVERY_ENTRY},
                                          {HESCIR1D_RHO_RV, QUORVEL_EVERY_ENTRY}}}};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, kBlocks});
}

}  // namespace

Model HESCIR1D_model = {"HESCIR1D",    "hescir1d", hescir1d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                        HESCIR1D_Init, 0,          0,        nullptr};
