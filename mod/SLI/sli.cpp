// The "sli" credit-portfolio model record.
#include "mod/SLI/sli.h"

namespace {

VAR sli[8];

void set(VAR *v, const char *name, int code, double value) {
  *v = VAR{name, code, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr};
  if (code == QUORVEL_POSINTTYPE)
    v->Vvalue.V_INT = static_cast<int>(value);
  else
    v->Vvalue.V_DOUBLE = value;
}

} // namespace

int SLI_Init(Model *m) {
  if (m->init == 1) return 0;
  m->nvar = 0;
  m->init = 1;
  set(&sli[0], "Number of Companies", QUORVEL_POSINTTYPE, 125);
  set(&sli[1], "Interest rate", QUORVEL_NONNEGTYPE, 0.04);
  set(&sli[2], "Recovery", QUORVEL_NONNEGTYPE, 0.4);
  set(&sli[3], "Intensity", QUORVEL_NONNEGTYPE, 2.5);
  set(&sli[4], "Y0", QUORVEL_REALTYPE, 1.0);
  set(&sli[6], "Y Volatility", QUORVEL_REALTYPE, 1.0);
  set(&sli[5], "Y drift", QUORVEL_REALTYPE, 0.3);
  set(&sli[7], "Y jump", QUORVEL_REALTYPE, 0.2);
  m->nvar = 8;
  return 0;
}

Model SLI_model = {"SLI", "sli", sli, QUORVEL_MODEL_GEN_OPS, SLI_Init, 0, 0, nullptr};
