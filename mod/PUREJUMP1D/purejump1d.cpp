// The model record PUREJUMP1D and its parameters.
#include "mod/PUREJUMP1D/purejump1d.h"

#include <cmath>

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR PureJump1dim[PJ1D_NVAR + 1] = {};

}  // namespace

int PUREJUMP1D_Init(Model *m) {
  quorvel_model_defaults(m, purejump1d_model_params);
  return 0;
}

namespace {

// The jumps come at intensity nu > 0 (each has size sigma / sqrt(nu)).
constexpr DomainBound kBounds[] = {domain_above(PJ1D_NU, 0.0)};

// A jump multiplies the price by 1 + beta sigma / sqrt(nu), which must be
// positive for the price to stay positive.
int jump_multiplier(const VAR *params) {
  const double nu = kPj1dNu(params);
  if (!(nu > 0.0)) return 0;  // refused by its own bound
  const double x = 1.0 + kPj1dBeta(params) * kPj1dVolatility(params) / std::sqrt(nu);
  if (x > 0.0) return 0;
  quorvel_domain_refuse("1 + Beta Volatility / sqrt(Nu) (the price's factor at a jump)", x,
                        "greater than 0");
  return 1;  // reason printed by the callee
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
