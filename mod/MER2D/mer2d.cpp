// The model record MER2D and its parameters.
#include "mod/MER2D/mer2d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR Merton2dim[MER2D_NVAR + 1] = {};

// The labels of the two correlations are the ones batch files use, spelling
// and trailing blank included.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot 1", QUORVEL_NONNEGTYPE, 90.0),
                  quorvel_real_var("Spot 2", QUORVEL_NONNEGTYPE, 90.0),
                  quorvel_real_var("Volatility 1", QUORVEL_NONNEGTYPE, 0.12),
                  quorvel_real_var("Volatility 2", QUORVEL_NONNEGTYPE, 0.15),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 5.0),
                  quorvel_real_var("Lambda", QUORVEL_REALTYPE, 0.6),
                  quorvel_real_var("Mean of Jumps 1", QUORVEL_REALTYPE, -0.1),
                  quorvel_real_var("Variance of Jumps 1", QUORVEL_REALTYPE, 0.13),
                  quorvel_real_var("Mean of Jumps 2", QUORVEL_REALTYPE, 0.1),
                  quorvel_real_var("Variance of Jumps 2", QUORVEL_REALTYPE, 0.17),
                  quorvel_real_var("Browwnian Correlation", QUORVEL_PLUSMINUSONETYPE, 0.3),
                  quorvel_real_var("Poisson Correlation ", QUORVEL_PLUSMINUSONETYPE, -0.2)});
static_assert(kParams.n == MER2D_NVAR);

}  // namespace

int MER2D_Init(Model *m) {
  if (quorvel_model_defaults(m, kParams)) m->HelpDocName = "MER2D";
  return 0;
}

namespace {

// The jump intensity and the spreads of both jump sizes are not negative.
constexpr DomainBound kBounds[] = {domain_not_negative(MER2D_LAMBDA),
                                   domain_not_negative(MER2D_JUMP_STDDEV1),
                                   domain_not_negative(MER2D_JUMP_STDDEV2)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model MER2D_model = {
    "MER2D", "Merton2dim", Merton2dim, QUORVEL_MODEL_DOMAIN_OPS(check_domain), MER2D_Init, 0,
    0,       nullptr};
