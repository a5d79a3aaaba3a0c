// The model record TWOHYPERGEOMETRIC1D and its parameters.
#include "mod/TWOHYPERGEOMETRIC1D/twohypergeometric1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

// Sets up the model's record: a zeroed parameter array with one entry beyond the parameter count,
// an initialiser that fills in the listed defaults, and a domain check that keeps epsilon and eta
// from going negative and rho within the bounds of a correlation.
VAR twohypergeometric1d[TWOHYPERGEOMETRIC1D_NVAR + 1] = {};

}  // namespace

int TWOHYPERGEOMETRIC1D_Init(Model *m) {
  // The help name is set only when the defaults call returns a true value; the return is 0 either
  // way.
  if (quorvel_model_defaults(m, twohypergeometric1d_model_params))
    m->HelpDocName = "TWOHYPERGEOMETRIC1D";
  return 0;
}

namespace {

// The expansion parameter and the volatility of the log-volatility are not negative.
constexpr DomainBound kBounds[] = {domain_not_negative(TWOHYPERGEOMETRIC1D_EPSILON),
                                   domain_not_negative(TWOHYPERGEOMETRIC1D_ETA),
                                   domain_correlation(TWOHYPERGEOMETRIC1D_RHO)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model TWOHYPERGEOMETRIC1D_model = {"TWOHYPERGEOMETRIC1D",
                                   "TwoHyperGeometric1dim",
                                   twohypergeometric1d,
                                   QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                                   TWOHYPERGEOMETRIC1D_Init,
                                   0,
                                   0,
                                   nullptr};
