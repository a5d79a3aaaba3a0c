// The model record NONPAR1D and its parameters.
#include "mod/NONPAR1D/nonpar1d.h"

#include "common/error_msg.h"
#include "common/record_builder.h"

namespace {

VAR NonPar1d[NONPAR1D_NVAR + 1] = {};

}  // namespace

// Every call completes the path buffers that are missing, so that a buffer
// that could not be allocated once is allocated by a later call.
int NONPAR1D_Init(Model *m) {
  quorvel_model_defaults(m, nonpar1d_model_params);
  int status = 0;
  status |=
      quorvel_data_file_default(&m->ModelParams[NONPAR1D_IMPLIED_VOL], "implied_volatility.dat");
  status |= quorvel_data_file_default(&m->ModelParams[NONPAR1D_OPTION_PRICES], "option_prices.dat");
  return status != 0 ? MEMORY_ALLOCATION_FAILURE : 0;
}

Model NONPAR1D_model = {"NONPAR1D",    "NonPar1d", NonPar1d, QUORVEL_MODEL_GEN_OPS,
                        NONPAR1D_Init, 0,          0,        nullptr};
