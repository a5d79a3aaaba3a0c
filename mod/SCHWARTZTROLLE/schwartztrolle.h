// The commodity futures model SCHWARTZTROLLE with two stochastic-variance
// factors v1, v2 (mean-reverting, cross-coupled through k3 and k4). The log
// futures price is affine in (v1, v2): its characteristic function is
// exp(m + n1 v01 + n2 v02 + u ln F0), with m, n1, n2 solving a system of
// three complex ordinary differential equations.
#ifndef QUORVEL_MOD_SCHWARTZTROLLE_SCHWARTZTROLLE_H
#define QUORVEL_MOD_SCHWARTZTROLLE_SCHWARTZTROLLE_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum SchwartzTrolleParam {
  SCHWARTZTROLLE_CURRENT_DATE = 0,
  SCHWARTZTROLLE_P0 = 1,  // zero-coupon bond to the option maturity
  SCHWARTZTROLLE_F0 = 2,  // initial futures price
  SCHWARTZTROLLE_V0 = 3,  // (v01, v02)
  SCHWARTZTROLLE_ETA = 4,
  SCHWARTZTROLLE_K = 5,
  SCHWARTZTROLLE_SIGMA = 6,
  SCHWARTZTROLLE_RHO = 7,
  SCHWARTZTROLLE_ALPHA = 8,
  SCHWARTZTROLLE_GAMMA = 9,
  SCHWARTZTROLLE_NVAR = 10
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList schwartztrolle_model_params = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Zero-Coupon Bond value with maturity T0", QUORVEL_NONNEGTYPE, 0.95),
     quorvel_real_var("Initial Futures", QUORVEL_NONNEGTYPE, 98.0),
     quorvel_storage_var("v01 v02", QUORVEL_VECTORTYPE),
     quorvel_storage_var("eta1 eta2", QUORVEL_VECTORTYPE),
     quorvel_storage_var("k1 k2 k3 k4", QUORVEL_VECTORTYPE),
     quorvel_storage_var("sigma_s1 sigma_s2 sigma_v1 sigma_v2", QUORVEL_VECTORTYPE),
     quorvel_storage_var("rho_13 rho_15 rho_35 rho_24 rho_26 rho_46", QUORVEL_VECTORTYPE),
     quorvel_storage_var("alpha1 alpha2", QUORVEL_VECTORTYPE),
     quorvel_storage_var("gammac1 gammac2", QUORVEL_VECTORTYPE)});
static_assert(schwartztrolle_model_params.n == SCHWARTZTROLLE_NVAR);
inline constexpr auto kSchwartztrolleCurrentDate =
    quorvel_param<double>(schwartztrolle_model_params, SCHWARTZTROLLE_CURRENT_DATE, "Current Date");
inline constexpr auto kSchwartztrolleP0 = quorvel_param<double>(
    schwartztrolle_model_params, SCHWARTZTROLLE_P0, "Zero-Coupon Bond value with maturity T0");
inline constexpr auto kSchwartztrolleF0 =
    quorvel_param<double>(schwartztrolle_model_params, SCHWARTZTROLLE_F0, "Initial Futures");
inline constexpr auto kSchwartztrolleV0 =
    quorvel_param<KovaVect *>(schwartztrolle_model_params, SCHWARTZTROLLE_V0, "v01 v02");
inline constexpr auto kSchwartztrolleEta =
    quorvel_param<KovaVect *>(schwartztrolle_model_params, SCHWARTZTROLLE_ETA, "eta1 eta2");
inline constexpr auto kSchwartztrolleK =
    quorvel_param<KovaVect *>(schwartztrolle_model_params, SCHWARTZTROLLE_K, "k1 k2 k3 k4");
inline constexpr auto kSchwartztrolleSigma = quorvel_param<KovaVect *>(
    schwartztrolle_model_params, SCHWARTZTROLLE_SIGMA, "sigma_s1 sigma_s2 sigma_v1 sigma_v2");
inline constexpr auto kSchwartztrolleRho = quorvel_param<KovaVect *>(
    schwartztrolle_model_params, SCHWARTZTROLLE_RHO, "rho_13 rho_15 rho_35 rho_24 rho_26 rho_46");
inline constexpr auto kSchwartztrolleAlpha =
    quorvel_param<KovaVect *>(schwartztrolle_model_params, SCHWARTZTROLLE_ALPHA, "alpha1 alpha2");
inline constexpr auto kSchwartztrolleGamma =
    quorvel_param<KovaVect *>(schwartztrolle_model_params, SCHWARTZTROLLE_GAMMA, "gammac1 gammac2");

// Entries of the vector parameters.
enum SchwartzTrolleEntry {
  ST_FIRST = 0,  // entries of the pairs (v0, eta, alpha, gamma)
  ST_SECOND = 1,
  ST_NPAIR = 2,
  ST_K1 = 0,
  ST_K2 = 1,
  ST_K3 = 2,
  ST_K4 = 3,
  ST_NK = 4,
  ST_SIGMA_S1 = 0,
  ST_SIGMA_S2 = 1,
  ST_SIGMA_V1 = 2,
  ST_SIGMA_V2 = 3,
  ST_NSIGMA = 4,
  ST_RHO13 = 0,
  ST_RHO15 = 1,
  ST_RHO35 = 2,
  ST_RHO24 = 3,
  ST_RHO26 = 4,
  ST_RHO46 = 5,
  ST_NRHO = 6
};

extern Model SCHWARTZTROLLE_model;
// Fills the parameters once; creates again, with fallback values, every
// vector that holds none. MEMORY_ALLOCATION_FAILURE after a message when a
// vector cannot be created, else 0.
int SCHWARTZTROLLE_Init(Model *m);

// True when every vector parameter holds at least its entries.
bool schwartztrolle_vectors_complete(const VAR *p);

#endif
