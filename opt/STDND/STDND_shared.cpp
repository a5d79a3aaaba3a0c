// Steps of the STDND initialisers beyond storing defaults: the dimension
// taken from the model. The families STDNDr and STDNDc use it too.
#include "opt/STDND/STDND.h"

namespace {

// Position of the number of assets in the parameters of every N-asset model.
constexpr int MODEL_SIZE = 0;

}  // namespace

void STDND_size_from_model(VAR *size, const Model *mod) {
  if (mod != nullptr && mod->ModelParams != nullptr)
    size->Vvalue.V_INT = mod->ModelParams[MODEL_SIZE].Vvalue.V_INT;
}
