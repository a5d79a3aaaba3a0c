// The model record BMSPECTRALY_NEGATIVE1D and its parameters.
#include "mod/BMSPECTRALY_NEGATIVE1D/bmspectraly_negative1d.h"

#include "common/record_builder.h"

namespace {

VAR Bmspectraly_negative1dim[BMSN1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 2.020134003),
                  quorvel_real_var("Sigma", QUORVEL_NONNEGTYPE, 0.173205081),
                  quorvel_real_var("AlphaMinus", QUORVEL_ZEROTOTWOTYPE, 0.25),
                  quorvel_real_var("LambdaMinus", QUORVEL_POSITIVETYPE, 20.0),
                  quorvel_real_var("Cminus", QUORVEL_NONNEGTYPE, 6.1741715)});
static_assert(kParams.n == BMSN1D_NVAR);

}  // namespace

int BMSPECTRALY_NEGATIVE1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  return 0;
}

Model BMSPECTRALY_NEGATIVE1D_model = {"BMSPECTRALY_NEGATIVE1D",
                                      "Bmspectraly_negative1dim",
                                      Bmspectraly_negative1dim,
                                      QUORVEL_MODEL_GEN_OPS,
                                      BMSPECTRALY_NEGATIVE1D_Init,
                                      0,
                                      0,
                                      nullptr};
