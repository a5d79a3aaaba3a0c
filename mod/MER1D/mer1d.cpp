// The model record MER1D and its parameters.
#include "mod/MER1D/mer1d.h"

#include "common/record_builder.h"

namespace {

VAR Merton1dim[MER1D_NVAR + 1] = {};

// The intensity and the jump variance may not be negative: the methods take
// the square root of the variance and read the intensity as a Poisson rate.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Volatility", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Lambda", QUORVEL_NONNEGTYPE, 0.1),
                  quorvel_real_var("Mean of Jumps", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Variance of Jumps", QUORVEL_NONNEGTYPE, 0.16)});
static_assert(kParams.n == MER1D_NVAR);

}  // namespace

int MER1D_Init(Model *m) {
  if (quorvel_model_defaults(m, kParams)) m->HelpDocName = "MER1D";
  return 0;
}

Model MER1D_model = {"MER1D", "Merton1dim", Merton1dim, QUORVEL_MODEL_GEN_OPS, MER1D_Init, 0,
                     0,       nullptr};
