// The model record SABR1D and its parameters.
#include "mod/SABR1D/sabr1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR sabr1d[SABR1D_NVAR + 1] = {};

}  // namespace

int SABR1D_Init(Model *m) {
  quorvel_model_defaults(m, sabr1d_model_params);
  return 0;
}

namespace {

// The initial volatility and its volatility are not negative, the exponent lies in [0, 1].
constexpr DomainBound kBounds[] = {
    domain_not_negative(SABR1D_SIGMA0), domain_between(SABR1D_BETA, 0.0, 1.0),
    domain_not_negative(SABR1D_ALPHA), domain_correlation(SABR1D_RHO)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model SABR1D_model = {"SABR1D",    "Sabr1dim", sabr1d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                      SABR1D_Init, 0,          0,      nullptr};
