// The model record BERGOMI2D and its parameters.
#include "mod/BERGOMI2D/bergomi2d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR bergomi2d[BERGOMI2D_NVAR + 1] = {};

}  // namespace

int BERGOMI2D_Init(Model *m) {
  quorvel_model_defaults(m, bergomi2d_model_params);
  return 0;
}

namespace {

// Theta weighs the two factors (theta and 1 - theta).
constexpr DomainBound kBounds[] = {domain_between(BERGOMI2D_THETA, 0.0, 1.0)};

// The stock's Brownian motion is correlated with the two independent
// factors' ones: the three form a correlation matrix only when
// rho1^2 + rho2^2 <= 1.
int stock_factor_correlations(const VAR *params) {
  const double r1 = kBergomi2dRho1(params), r2 = kBergomi2dRho2(params);
  const double s = r1 * r1 + r2 * r2;
  if (!(s > 1.0 + 1e-12)) return 0;
  quorvel_domain_refuse("rho1^2 + rho2^2 (the correlations between stock and factors 1 and 2)", s,
                        "at most 1 (the factors are independent)");
  return 1;  // reason printed by the callee
}

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, {}, stock_factor_correlations});
}

}  // namespace

Model BERGOMI2D_model = {
    "BERGOMI2D",    "bergomi2d", bergomi2d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
    BERGOMI2D_Init, 0,           0,         nullptr};
