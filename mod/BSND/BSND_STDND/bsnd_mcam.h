// The parameter store that the regression and dual Monte Carlo methods of
// BSND_STDND hand to the framework of common/math/mcam.
#ifndef QUORVEL_MOD_BSND_BSND_STDND_BSND_MCAM_H
#define QUORVEL_MOD_BSND_BSND_STDND_BSND_MCAM_H

#include "common/math/mc_framework/param.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"

// The model and the option under their keys: "model type" "bs", "model
// size", "spot", "maturity", "volatility", "interest rate", "dividend rate",
// "correlation" and "option type" "QuorvelOption", in that order.
inline void bsnd_mcam_store(Param &P, const BsndInputs &m, const BsndOptionInputs &o) {
  P.insert("model type", T_STRING, std::string("bs"));
  P.insert("model size", T_INT, m.d);
  P.insert("spot", T_VECTOR, m.spot);
  P.insert("maturity", T_DOUBLE, o.T);
  P.insert("volatility", T_VECTOR, m.sigma);
  P.insert("interest rate", T_DOUBLE, m.r);
  P.insert("dividend rate", T_VECTOR, m.q);
  P.insert("correlation", T_DOUBLE, m.rho);
  P.insert("option type", T_STRING, std::string("QuorvelOption"));
}

#endif
