// The model record DOUBLEHES1D and its parameters.
#include "mod/DOUBLEHES1D/doublehes1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

// Fifteen slots: positions 0 to 13 of DoubleHes1dParam, plus one beyond the last parameter.
VAR DoubleHeston1d[DOUBLEHES1D_NVAR + 1] = {};

}  // namespace

// Works from the compile-time list and, unlike DPS_Init, tests no init flag itself. The result is
// 0 in every case.
int DOUBLEHES1D_Init(Model *m) {
  quorvel_model_defaults(m, doublehes1d_model_params);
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

// The bounds sit in a constant table, so a new parameter with a restricted range needs an entry in
// kBounds and no change here.
int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

// The initialisers are positional, so they must stay in the order of Model's fields.
Model DOUBLEHES1D_model = {"DOUBLEHES1D",
                           "DoubleHeston1d",
                           DoubleHeston1d,
                           QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                           DOUBLEHES1D_Init,
                           0,
                           0,
                           nullptr};
