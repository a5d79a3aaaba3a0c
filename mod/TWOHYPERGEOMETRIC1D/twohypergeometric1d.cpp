// The model record TWOHYPERGEOMETRIC1D and its parameters.
#include "mod/TWOHYPERGEOMETRIC1D/twohypergeometric1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR twohypergeometric1d[TWOHYPERGEOMETRIC1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_real_var("Initial volatility", QUORVEL_REALTYPE, 5.9),
     quorvel_real_var("a", QUORVEL_REALTYPE, 1.0), quorvel_real_var("c", QUORVEL_REALTYPE, 2.0),
     quorvel_real_var("epsilon", QUORVEL_REALTYPE, 0.01),
     quorvel_real_var("eta", QUORVEL_REALTYPE, 2.0),
     quorvel_real_var("Rho", QUORVEL_REALTYPE, -0.5)});
static_assert(kParams.n == TWOHYPERGEOMETRIC1D_NVAR);

}  // namespace

int TWOHYPERGEOMETRIC1D_Init(Model *m) {
  if (quorvel_model_defaults(m, kParams)) m->HelpDocName = "TWOHYPERGEOMETRIC1D";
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
