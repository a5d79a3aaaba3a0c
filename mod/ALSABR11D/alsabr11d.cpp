// The model record ALSABR11D and its parameters.
#include "mod/ALSABR11D/alsabr11d.h"

#include "common/record_builder.h"

namespace {

VAR alsabr11d[ALSABR11D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("z0", QUORVEL_POSITIVETYPE, 10.0),
                  quorvel_real_var("Gamma Exponent", QUORVEL_ZEROTOTWOTYPE, 1.9),
                  quorvel_real_var("Eta", QUORVEL_POSITIVETYPE, 0.01),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0)});
static_assert(kParams.n == ALSABR11D_NVAR);

}  // namespace

int ALSABR11D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

Model ALSABR11D_model = {"ALSABR11D",    "alsabr11d", alsabr11d, QUORVEL_MODEL_GEN_OPS,
                         ALSABR11D_Init, 0,           0,         nullptr};
