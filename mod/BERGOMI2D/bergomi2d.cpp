// The model record BERGOMI2D and its parameters.
#include "mod/BERGOMI2D/bergomi2d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR bergomi2d[BERGOMI2D_NVAR + 1] = {};

constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
     quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 4.0),
     quorvel_real_var("Initial Variance", QUORVEL_NONNEGTYPE, 0.1),
     quorvel_real_var("Vol of Vol", QUORVEL_NONNEGTYPE, 0.2),
     quorvel_real_var("Theta", QUORVEL_NONNEGTYPE, 0.3),
     quorvel_real_var("Mean Reversion Speed 1", QUORVEL_NONNEGTYPE, 0.3),
     quorvel_real_var("Mean Reversion Speed 2", QUORVEL_NONNEGTYPE, 8.0),
     quorvel_real_var("Correlation between stock and factor 1", QUORVEL_PLUSMINUSONETYPE, -0.6),
     quorvel_real_var("Correlation between stock and factor 2", QUORVEL_PLUSMINUSONETYPE, -0.7)});
static_assert(kParams.n == BERGOMI2D_NVAR);

}  // namespace

int BERGOMI2D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

namespace {

// Theta weighs the two factors (theta and 1 - theta).
constexpr DomainBound kBounds[] = {domain_between(BERGOMI2D_THETA, 0.0, 1.0)};

// The stock's Brownian motion is correlated with the two independent
// factors' ones: the three form a correlation matrix only when
// rho1^2 + rho2^2 <= 1.
int stock_factor_correlations(const VAR *params) {
  const double r1 = params[BERGOMI2D_RHO1].Vvalue.V_DOUBLE,
               r2 = params[BERGOMI2D_RHO2].Vvalue.V_DOUBLE;
  const double s = r1 * r1 + r2 * r2;
  if (!(s > 1.0 + 1e-12)) return 0;
  quorvel_domain_refuse("rho1^2 + rho2^2 (the correlations between stock and factors 1 and 2)", s,
                        "at most 1 (the factors are independent)");
  return 1;
}

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, {}, stock_factor_correlations});
}

}  // namespace

Model BERGOMI2D_model = {
    "BERGOMI2D",    "bergomi2d", bergomi2d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
    BERGOMI2D_Init, 0,           0,         nullptr};
