// The model record KOU1D and its parameters.
#include "mod/KOU1D/kou1d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR Kou1dim[KOU1D_NVAR + 1] = {};

// "LambdaPlus" above 1 keeps the mean price jump finite.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 5.12711),
                  quorvel_real_var("Sigma", QUORVEL_REALTYPE, 0.3),
                  quorvel_real_var("Intensity of Jump Lambda", QUORVEL_POSITIVETYPE, 7.0),
                  quorvel_real_var("LambdaPlus", QUORVEL_ABOVEONETYPE, 50.0),
                  quorvel_real_var("LambdaMinus", QUORVEL_POSITIVETYPE, 25.0),
                  quorvel_real_var("Probability of Positive Jump", QUORVEL_UNITRANGETYPE, 0.6)});
static_assert(kParams.n == KOU1D_NVAR);

}  // namespace

int KOU1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

namespace {

// The diffusion volatility is not negative.
constexpr DomainBound kBounds[] = {domain_not_negative(KOU1D_SIGMA)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model KOU1D_model = {"KOU1D",    "Kou1dim", Kou1dim, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                     KOU1D_Init, 0,         0,       nullptr};
