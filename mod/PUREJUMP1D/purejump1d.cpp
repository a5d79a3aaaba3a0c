// The model record PUREJUMP1D and its parameters.
#include "mod/PUREJUMP1D/purejump1d.h"

#include <cmath>

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR PureJump1dim[PJ1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Volatility", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Beta", QUORVEL_REALTYPE, 1.0),
                  quorvel_real_var("Nu", QUORVEL_REALTYPE, 500.0)});
static_assert(kParams.n == PJ1D_NVAR);

}  // namespace

int PUREJUMP1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

namespace {

// The jumps come at intensity nu > 0 (each has size sigma / sqrt(nu)).
constexpr DomainBound kBounds[] = {domain_above(PJ1D_NU, 0.0)};

// A jump multiplies the price by 1 + beta sigma / sqrt(nu), which must be
// positive for the price to stay positive.
int jump_multiplier(const VAR *params) {
  const double nu = params[PJ1D_NU].Vvalue.V_DOUBLE;
  if (!(nu > 0.0)) return 0;  // refused by its own bound
  const double x = 1.0 + params[PJ1D_BETA].Vvalue.V_DOUBLE *
                             params[PJ1D_VOLATILITY].Vvalue.V_DOUBLE / std::sqrt(nu);
  if (x > 0.0) return 0;
  quorvel_domain_refuse("1 + Beta Volatility / sqrt(Nu) (the price's factor at a jump)", x,
                        "greater than 0");
  return 1;
}

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, {}, jump_multiplier});
}

}  // namespace

Model PUREJUMP1D_model = {"PUREJUMP1D",
                          "PureJump1dim",
                          PureJump1dim,
                          QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                          PUREJUMP1D_Init,
                          0,
                          0,
                          nullptr};
