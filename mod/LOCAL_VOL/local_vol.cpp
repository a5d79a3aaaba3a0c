// The model record LOCAL_VOL and its parameters.
#include "mod/LOCAL_VOL/local_vol.h"

#include "common/record_builder.h"

namespace {

VAR local_vol[LOCAL_VOL_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.55),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_NONNEGTYPE, 5.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_NONNEGTYPE, 0.0),
                  quorvel_real_var("Fractional Loss", QUORVEL_NONNEGTYPE, 1.0),
                  quorvel_real_var("Volatility", QUORVEL_NONNEGTYPE, 0.2)});
static_assert(kParams.n == LOCAL_VOL_NVAR);

int LOCAL_VOL_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

}  // namespace

Model LOCAL_VOL_model = {"LOCAL_VOL",    "local_vol", local_vol, QUORVEL_MODEL_GEN_OPS,
                         LOCAL_VOL_Init, 0,           0,         nullptr};
