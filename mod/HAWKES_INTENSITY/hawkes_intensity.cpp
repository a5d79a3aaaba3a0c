// The Hawkes-intensity credit model record.
#include "mod/HAWKES_INTENSITY/hawkes_intensity.h"

namespace {

VAR Hawkes_Intensity[6];

void set_real(VAR *v, const char *name, double value) {
  *v = VAR{name, QUORVEL_REALTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr};
  v->Vvalue.V_DOUBLE = value;
}

} // namespace

int HAWKES_INTENSITY_Init(Model *m) {
  if (m->init == 1) return 0;
  m->nvar = 0;
  m->init = 1;
  set_real(&Hawkes_Intensity[1], "lambda_0", 1.0);
  set_real(&Hawkes_Intensity[2], "Long-Run Variance", 2.0);
  set_real(&Hawkes_Intensity[3], "Mean reversion", 1.0);
  set_real(&Hawkes_Intensity[4], "Loss impact", 1.0);
  set_real(&Hawkes_Intensity[5], "Interest Rate", 0.05);
  Hawkes_Intensity[0] = VAR{"Number of Companies", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr};
  Hawkes_Intensity[0].Vvalue.V_INT = 125;
  m->nvar = 6;
  return 0;
}

Model HAWKES_INTENSITY_model = {"HAWKES_INTENSITY", "Hawkes_Intensity", Hawkes_Intensity, QUORVEL_MODEL_GEN_OPS,
                                HAWKES_INTENSITY_Init, 0, 0, nullptr};
