// The N-dimensional Black-Scholes model record.
#include "mod/BSND/bsnd.h"

namespace {

VAR BlackScholesndim[BSND_NVAR];

// Every asset's default spot, volatility and dividend rate.
constexpr int kAssetVectors[3] = {BSND_SPOT, BSND_VOLATILITY, BSND_DIVIDEND};
constexpr double kAssetDefaults[3] = {100.0, 0.2, 0.0};

}  // namespace

void set_Model_Size(VAR *params) {
  const int n = params[BSND_SIZE].Vvalue.V_INT;
  for (int k = 0; k < 3; k++) {
    KovaVect *v = params[kAssetVectors[k]].Vvalue.V_VECT;
    if (v == nullptr) continue;
    kova_vect_resize(v, n);
    kova_vect_set_all(v, kAssetDefaults[k]);
  }
}

int bsnd_asset_vectors(VAR *params) {
  int status = 0;
  for (int k = 0; k < 3; k++)
    status |= quorvel_vector_fill_default(&params[kAssetVectors[k]], params[BSND_SIZE].Vvalue.V_INT,
                                          kAssetDefaults[k]);
  return status;
}

int BSND_Init(Model *m) {
  if (quorvel_model_defaults(m, bsnd_params)) bsnd_asset_vectors(m->ModelParams);
  return 0;
}

Model BSND_model = {
    "BSND", "BlackScholesndim", BlackScholesndim, QUORVEL_MODEL_GEN_OPS, BSND_Init, 0, 0, nullptr};
