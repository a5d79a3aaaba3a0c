// The model record BS2D and its parameters.
#include "mod/BS2D/bs2d.h"

#include "common/record_builder.h"

namespace {

VAR BlackScholes2dim[BS2D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot 1", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend 1", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Volatility 1", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_real_var("Annual Dividend Rate 1", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Spot 2", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend 2", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Volatility 2", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_real_var("Annual Dividend Rate 2", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Correlation", QUORVEL_PLUSMINUSONETYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 5.0)});
static_assert(kParams.n == BS2D_NVAR);

}  // namespace

int BS2D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

Model BS2D_model = {
    "BS2D", "BlackScholes2dim", BlackScholes2dim, QUORVEL_MODEL_GEN_OPS, BS2D_Init, 0, 0, nullptr};
