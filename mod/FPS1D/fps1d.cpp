// The model record FPS1D and its parameters.
#include "mod/FPS1D/fps1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR FPS1dim[FPS1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Current Y", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Speed of Mean Reversion", QUORVEL_REALTYPE, 1.0),
                  quorvel_real_var("Long-Run Standard Deviation", QUORVEL_REALTYPE, 0.5),
                  quorvel_real_var("Rho", QUORVEL_REALTYPE, -0.15),
                  quorvel_real_var("Sigma F", QUORVEL_REALTYPE, 0.2)});
static_assert(kParams.n == FPS1D_NVAR);

}  // namespace

int FPS1D_Init(Model *m) {
  if (quorvel_model_defaults(m, kParams)) m->HelpDocName = "FPS1D";
  return 0;
}

namespace {

// The factor reverts (or stays), its long-run deviation is not negative.
constexpr DomainBound kBounds[] = {domain_not_negative(FPS1D_ALPHA), domain_not_negative(FPS1D_NU),
                                   domain_correlation(FPS1D_RHO)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model FPS1D_model = {"FPS1D",    "FPS1dim", FPS1dim, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                     FPS1D_Init, 0,         0,       nullptr};
