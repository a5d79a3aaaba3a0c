// The Heston model with two Vasicek short rates HESVASICEK2D: square-root
// variance, a Gaussian mean-reverting interest rate r and dividend rate q,
// the four Brownian motions (spot, variance, r, q) pairwise correlated:
//   dS/S = (r - q) dt + sqrt(V) dW_S,
//   dV = kappa (theta - V) dt + gamma sqrt(V) dW_V,
//   dr = kappa_r (theta_r - r) dt + eta_r dW_r,
//   dq = kappa_q (theta_q - q) dt + eta_q dW_q.
// All values are plain numbers (0.04 is four per cent), times in years.
#ifndef QUORVEL_MOD_HESVASICEK2D_HESVASICEK2D_H
#define QUORVEL_MOD_HESVASICEK2D_HESVASICEK2D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Hesvasicek2dParam {
  HESVASICEK2D_CURRENT_DATE = 0,
  HESVASICEK2D_SPOT = 1,
  HESVASICEK2D_INITIAL = 2,       // V0, r0, q0
  HESVASICEK2D_SPEEDS = 3,        // kappa, kappa_r, kappa_q
  HESVASICEK2D_LEVELS = 4,        // theta, theta_r, theta_q
  HESVASICEK2D_SIGMAS = 5,        // gamma, eta_r, eta_q
  HESVASICEK2D_CORRELATIONS = 6,  // rho_SV, rho_Sr, rho_Sq, rho_Vr, rho_Vq, rho_rq
  HESVASICEK2D_NVAR = 7
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList hesvasicek2d_model_params = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_storage_var("V0 r0 divid0", QUORVEL_VECTORTYPE),
     quorvel_storage_var("Speed k : V r divid", QUORVEL_VECTORTYPE),
     quorvel_storage_var(" theta : V r divid", QUORVEL_VECTORTYPE),
     quorvel_storage_var("Sigma : V r divid", QUORVEL_VECTORTYPE),
     quorvel_storage_var("rhoSv rhoSr rhoSdivid rhovr rhovdivid rhordivid", QUORVEL_VECTORTYPE)});
static_assert(hesvasicek2d_model_params.n == HESVASICEK2D_NVAR);
inline constexpr auto kHesvasicek2dCurrentDate =
    quorvel_param<double>(hesvasicek2d_model_params, HESVASICEK2D_CURRENT_DATE, "Current Date");
inline constexpr auto kHesvasicek2dSpot =
    quorvel_param<double>(hesvasicek2d_model_params, HESVASICEK2D_SPOT, "Spot");
inline constexpr auto kHesvasicek2dInitial =
    quorvel_param<KovaVect *>(hesvasicek2d_model_params, HESVASICEK2D_INITIAL, "V0 r0 divid0");
inline constexpr auto kHesvasicek2dSpeeds = quorvel_param<KovaVect *>(
    hesvasicek2d_model_params, HESVASICEK2D_SPEEDS, "Speed k : V r divid");
inline constexpr auto kHesvasicek2dLevels =
    quorvel_param<KovaVect *>(hesvasicek2d_model_params, HESVASICEK2D_LEVELS, " theta : V r divid");
inline constexpr auto kHesvasicek2dSigmas =
    quorvel_param<KovaVect *>(hesvasicek2d_model_params, HESVASICEK2D_SIGMAS, "Sigma : V r divid");
inline constexpr auto kHesvasicek2dCorrelations =
    quorvel_param<KovaVect *>(hesvasicek2d_model_params, HESVASICEK2D_CORRELATIONS,
                              "rhoSv rhoSr rhoSdivid rhovr rhovdivid rhordivid");

// Entries of the three-entry vectors and of the correlation vector.
enum Hesvasicek2dEntry { HESVASICEK2D_V = 0, HESVASICEK2D_R = 1, HESVASICEK2D_Q = 2 };
enum Hesvasicek2dCorrelation {
  HESVASICEK2D_RHO_SV = 0,
  HESVASICEK2D_RHO_SR = 1,
  HESVASICEK2D_RHO_SQ = 2,
  HESVASICEK2D_RHO_VR = 3,
  HESVASICEK2D_RHO_VQ = 4,
  HESVASICEK2D_RHO_RQ = 5,
  HESVASICEK2D_NRHO = 6
};

// Returns 0, or MEMORY_ALLOCATION_FAILURE when a vector cannot be created.
int HESVASICEK2D_Init(Model *m);
extern Model HESVASICEK2D_model;

#endif
