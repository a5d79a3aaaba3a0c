// The model record NONPAR1D and its parameters.
#include "mod/NONPAR1D/nonpar1d.h"

#include "common/error_msg.h"
#include "common/record_builder.h"

namespace {

VAR NonPar1d[NONPAR1D_NVAR + 1] = {};

constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_real_var("Spot (for Volatility Index Product)", QUORVEL_NONNEGTYPE, 8276.43),
     quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
     quorvel_storage_var("Implied Volatility", QUORVEL_FILETYPE),
     quorvel_storage_var("Volatility Index (for Volatilty Index Product)", QUORVEL_FILETYPE)});
static_assert(kParams.n == NONPAR1D_NVAR);

}  // namespace

// Every call completes the path buffers that are missing, so that a buffer
// that could not be allocated once is allocated by a later call.
int NONPAR1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
  int status = 0;
  status |=
      quorvel_data_file_default(&m->ModelParams[NONPAR1D_IMPLIED_VOL], "implied_volatility.dat");
  status |= quorvel_data_file_default(&m->ModelParams[NONPAR1D_OPTION_PRICES], "option_prices.dat");
  return status != 0 ? MEMORY_ALLOCATION_FAILURE : 0;
}

Model NONPAR1D_model = {"NONPAR1D",    "NonPar1d", NonPar1d, QUORVEL_MODEL_GEN_OPS,
                        NONPAR1D_Init, 0,          0,        nullptr};
