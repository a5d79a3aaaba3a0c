// The model record DUP1D and its parameters.
#include "mod/DUP1D/dup1d.h"

#include "common/record_builder.h"

namespace {

VAR Dupire1dim[DUP1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
                  quorvel_enum_var("Volatility type", &QuorvelEnumVolatility, 0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0)});
static_assert(kParams.n == DUP1D_NVAR);

}  // namespace

int DUP1D_Init(Model *m) {
  if (quorvel_model_defaults(m, kParams)) m->HelpDocName = "DUP1D";
  return 0;
}

Model DUP1D_model = {"DUP1D", "Dupire1dim", Dupire1dim, QUORVEL_MODEL_GEN_OPS, DUP1D_Init, 0,
                     0,       nullptr};
