// The model record BERGOMI2D and its parameters.
#include "mod/BERGOMI2D/bergomi2d.h"

#include "common/record_builder.h"

namespace {

VAR bergomi2d[BERGOMI2D_NVAR + 1] = {};

constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
     quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 4.0),
     quorvel_real_var("Initial Variance", QUORVEL_NONNEGTYPE, 0.1),
     quorvel_real_var("Vol of Vol", QUORVEL_NONNEGTYPE, 0.2),
     quorvel_real_var("Theta", QUORVEL_NONNEGTYPE, 0.3),
     quorvel_real_var("Mean Reversion Speed 1", QUORVEL_NONNEGTYPE, 0.3),
     quorvel_real_var("Mean Reversion Speed 2", QUORVEL_NONNEGTYPE, 8.0),
     quorvel_real_var("Correlation between stock and factor 1", QUORVEL_PLUSMINUSONETYPE, -0.6),
     quorvel_real_var("Correlation between stock and factor 2", QUORVEL_PLUSMINUSONETYPE, -0.7)});
static_assert(kParams.n == BERGOMI2D_NVAR);

}  // namespace

int BERGOMI2D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

Model BERGOMI2D_model = {"BERGOMI2D",    "bergomi2d", bergomi2d, QUORVEL_MODEL_GEN_OPS,
                         BERGOMI2D_Init, 0,           0,         nullptr};
