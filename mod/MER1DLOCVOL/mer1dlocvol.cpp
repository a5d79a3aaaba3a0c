// The model record MER1DLOCVOL and its parameters.
#include "mod/MER1DLOCVOL/mer1dlocvol.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR Merton1dimLocVol[MER1DLOCVOL_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Lambda", QUORVEL_REALTYPE, 0.1),
                  quorvel_real_var("Mean of Jumps", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Variance of Jumps", QUORVEL_REALTYPE, 0.16),
                  quorvel_real_var("beta", QUORVEL_REALTYPE, 1.0),
                  quorvel_real_var("vega", QUORVEL_REALTYPE, 0.25)});
static_assert(kParams.n == MER1DLOCVOL_NVAR);

}  // namespace

int MER1DLOCVOL_Init(Model *m) {
  if (quorvel_model_defaults(m, kParams)) m->HelpDocName = "MER1DLOCVOL";
  return 0;
}

namespace {

// The jump intensity, the jump variance and the local volatility level are not negative.
constexpr DomainBound kBounds[] = {domain_not_negative(MER1DLOCVOL_LAMBDA),
                                   domain_not_negative(MER1DLOCVOL_JUMP_VARIANCE),
                                   domain_not_negative(MER1DLOCVOL_VEGA)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model MER1DLOCVOL_model = {"MER1DLOCVOL",
                           "Merton1dimLocVol",
                           Merton1dimLocVol,
                           QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                           MER1DLOCVOL_Init,
                           0,
                           0,
                           nullptr};
