// The uncertain volatility model UVM1D: one asset whose volatility may take
// any value in the band ["Sigma Min", "Sigma Max"] at every instant. Its
// methods price the lowest value over every volatility path in the band.
#ifndef QUORVEL_MOD_UVM1D_UVM1D_H
#define QUORVEL_MOD_UVM1D_UVM1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Uvm1dParam {
  UVM1D_SPOT = 0,
  UVM1D_DIVID = 1,
  UVM1D_R = 2,
  UVM1D_SIGMA_MIN = 3,
  UVM1D_SIGMA_MAX = 4,
  UVM1D_NVAR = 5
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList uvm1d_model_params =
    quorvel_list({quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Sigma Min", QUORVEL_REALTYPE, 0.2),
                  quorvel_real_var("Sigma Max", QUORVEL_REALTYPE, 0.3)});
static_assert(uvm1d_model_params.n == UVM1D_NVAR);
inline constexpr auto kUvm1dSpot = quorvel_param<double>(uvm1d_model_params, UVM1D_SPOT, "Spot");
inline constexpr auto kUvm1dDivid =
    quorvel_param<double>(uvm1d_model_params, UVM1D_DIVID, "Annual Dividend Rate");
inline constexpr auto kUvm1dR =
    quorvel_param<double>(uvm1d_model_params, UVM1D_R, "Annual Interest Rate");
inline constexpr auto kUvm1dSigmaMin =
    quorvel_param<double>(uvm1d_model_params, UVM1D_SIGMA_MIN, "Sigma Min");
inline constexpr auto kUvm1dSigmaMax =
    quorvel_param<double>(uvm1d_model_params, UVM1D_SIGMA_MAX, "Sigma Max");

int UVM1D_Init(Model *m);
extern Model UVM1D_model;

// 0 when 0 <= sigma_min <= sigma_max; otherwise prints why on the screen
// (tagged with the method's name) and returns UNTREATED_CASE: with the
// bounds the other way round the methods would price the highest value.
int uvm1d_check_band(const char *method, double sigma_min, double sigma_max);

#endif
