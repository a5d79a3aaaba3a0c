// The uncertain volatility model UVM1D: one asset whose volatility may take
// any value in the band ["Sigma Min", "Sigma Max"] at every instant. Its
// methods price the lowest value over every volatility path in the band.
#ifndef QUORVEL_MOD_UVM1D_UVM1D_H
#define QUORVEL_MOD_UVM1D_UVM1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Uvm1dParam {
  UVM1D_SPOT = 0,
  UVM1D_DIVID = 1,
  UVM1D_R = 2,
  UVM1D_SIGMA_MIN = 3,
  UVM1D_SIGMA_MAX = 4,
  UVM1D_NVAR = 5
};

int UVM1D_Init(Model *m);
extern Model UVM1D_model;

// 0 when 0 <= sigma_min <= sigma_max; otherwise prints why on the screen
// (tagged with the method's name) and returns UNTREATED_CASE: with the
// bounds the other way round the methods would price the highest value.
int uvm1d_check_band(const char *method, double sigma_min, double sigma_max);

#endif
