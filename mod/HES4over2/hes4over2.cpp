// The model record HES4over2 and its parameters.
#include "mod/HES4over2/hes4over2.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR Hes4over2[HES4OVER2_NVAR + 1] = {};

// "Rho" is a correlation: the scheme takes sqrt(1 - rho^2).
constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
     quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
     quorvel_real_var("a", QUORVEL_REALTYPE, 0.5), quorvel_real_var("b", QUORVEL_REALTYPE, 0.005),
     quorvel_real_var("Current Variance", QUORVEL_REALTYPE, 0.01),
     quorvel_real_var("Mean Reversion", QUORVEL_REALTYPE, 2.0),
     quorvel_real_var("Long-Run Variance", QUORVEL_REALTYPE, 0.04),
     quorvel_real_var("Volatility of Variance", QUORVEL_REALTYPE, 0.3),
     quorvel_real_var("Rho", QUORVEL_PLUSMINUSONETYPE, -0.5)});
static_assert(kParams.n == HES4OVER2_NVAR);

}  // namespace

int HES4over2_Init(Model *m) {
  if (quorvel_model_defaults(m, kParams)) m->HelpDocName = "HES4OVER2";
  return 0;
}

namespace {

// The variance process ("Rho" carries its own range).
constexpr DomainBound kBounds[] = {domain_not_negative(HES4OVER2_CURRENT_VARIANCE),
                                   domain_not_negative(HES4OVER2_MEAN_REVERSION),
                                   domain_not_negative(HES4OVER2_LONG_RUN_VARIANCE),
                                   domain_not_negative(HES4OVER2_VOL_OF_VARIANCE)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model HES4over2_model = {
    "HES4over2",    "Hes4over2", Hes4over2, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
    HES4over2_Init, 0,           0,         nullptr};
