// The dynamic credit model record.
#include "mod/DYNAMIC/dynamic.h"

namespace {
VAR Dynamic[3];
} // namespace

int DYNAMIC_Init(Model *m) {
  if (m->init == 1) return 0;
  m->nvar = 0;
  m->init = 1;
  Dynamic[0] = VAR{"Number of Companies", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr};
  Dynamic[0].Vvalue.V_INT = 125;
  m->nvar++;
  Dynamic[1] = VAR{"Interest rate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr};
  Dynamic[1].Vvalue.V_DOUBLE = 0.04;
  m->nvar++;
  Dynamic[2] = VAR{"Recovery", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr};
  Dynamic[2].Vvalue.V_DOUBLE = 0.4;
  m->nvar++;
  return 0;
}

Model DYNAMIC_model = {"DYNAMIC", "Dynamic", Dynamic, QUORVEL_MODEL_GEN_OPS, DYNAMIC_Init, 0, 0, nullptr};
