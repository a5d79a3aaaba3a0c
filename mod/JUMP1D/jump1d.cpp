// The model record JUMP1D and its parameters.
#include "mod/JUMP1D/jump1d.h"

#include "common/record_builder.h"

namespace {

VAR Jump1dim[JUMP1D_NVAR + 1] = {};

// The intensity may not be negative: the methods read it as a Poisson rate.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Volatility", QUORVEL_NONNEGTYPE, 0.3),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 5.0),
                  quorvel_real_var("Lambda", QUORVEL_NONNEGTYPE, 1.0),
                  quorvel_real_var("Jump Size", QUORVEL_REALTYPE, 0.1)});
static_assert(kParams.n == JUMP1D_NVAR);

}  // namespace

int JUMP1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

Model JUMP1D_model = {"JUMP1D",    "Jump1dim", Jump1dim, QUORVEL_MODEL_GEN_OPS,
                      JUMP1D_Init, 0,          0,        nullptr};
