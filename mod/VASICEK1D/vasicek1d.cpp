// The model record Vasicek1D and its parameters.
#include "mod/VASICEK1D/vasicek1d.h"

#include "common/record_builder.h"

namespace {

VAR Vasicek1d[VASICEK1D_NVAR + 1] = {};

// The closed forms divide by the speed of mean reversion: it must be
// positive.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Current Rate", QUORVEL_NONNEGTYPE, 0.05),
                  quorvel_real_var("Speed of Mean Reversion", QUORVEL_POSITIVETYPE, 0.15),
                  quorvel_real_var("Volatility", QUORVEL_NONNEGTYPE, 0.1),
                  quorvel_real_var("Long Term Mean", QUORVEL_NONNEGTYPE, 0.05)});
static_assert(kParams.n == VASICEK1D_NVAR);

}  // namespace

int Vasicek1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

Model Vasicek1D_model = {"Vasicek1D",    "Vasicek1d", Vasicek1d, QUORVEL_MODEL_GEN_OPS,
                         Vasicek1D_Init, 0,           0,         nullptr};
