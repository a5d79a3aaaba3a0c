// The model record HW1D and its parameters. The variance may not be negative
// and the correlation lies in [-1, 1]: the schemes take sqrt(V0) and
// sqrt(1 - rho^2).
#include "mod/HWSV1D/hwsv1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR hull_white_1dim[HWSV1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Current Variance", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_real_var("Mean", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Volatility of Volatility", QUORVEL_REALTYPE, 0.2),
                  quorvel_real_var("Rho", QUORVEL_PLUSMINUSONETYPE, 0.5)});
static_assert(kParams.n == HWSV1D_NVAR);

}  // namespace

int HWSV1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

namespace {

// The volatility of volatility.
constexpr DomainBound kBounds[] = {domain_not_negative(HWSV1D_VOL_OF_VOL)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model HWSV1D_model = {"HW1D",
                      "HullWhite1dim",
                      hull_white_1dim,
                      QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                      HWSV1D_Init,
                      0,
                      0,
                      "HW1D"};
