// The constant-elasticity-of-variance model CEV1D: the price has the local
// volatility v S^(beta - 1), so that dS = (r - q) S dt + v S^beta dW under
// the pricing measure.
#ifndef QUORVEL_MOD_CEV1D_CEV1D_H
#define QUORVEL_MOD_CEV1D_CEV1D_H

#include <cmath>

#include "common/catalogue.h"

// Positions of the model parameters (the interest rate stands before the
// dividend rate).
enum Cev1dParam {
  CEV1D_CURRENT_DATE = 0,
  CEV1D_SPOT = 1,
  CEV1D_INTEREST = 2,
  CEV1D_DIVIDEND = 3,
  CEV1D_V = 4,
  CEV1D_BETA = 5,
  CEV1D_NVAR = 6
};

// The model's inputs as the pricing methods use them: spot, continuous
// rates r = ln(1 + R/100) and q = ln(1 + D/100), scale v, elasticity beta
// and the current date.
struct Cev1dModelInputs {
  double S, r, q, v, beta, t0;
};

inline Cev1dModelInputs cev1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Cev1dModelInputs in;
  in.S = mod[CEV1D_SPOT].Vvalue.V_DOUBLE;
  in.r = std::log(1.0 + mod[CEV1D_INTEREST].Vvalue.V_DOUBLE / 100.0);
  in.q = std::log(1.0 + mod[CEV1D_DIVIDEND].Vvalue.V_DOUBLE / 100.0);
  in.v = mod[CEV1D_V].Vvalue.V_DOUBLE;
  in.beta = mod[CEV1D_BETA].Vvalue.V_DOUBLE;
  in.t0 = mod[CEV1D_CURRENT_DATE].Vvalue.V_DOUBLE;
  return in;
}

int CEV1D_Init(Model *m);
extern Model CEV1D_model;

#endif
