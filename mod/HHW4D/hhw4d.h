// The four-factor Heston-Hull-White model HHW4D: a rate of exchange xi (an
// FX rate, or a consumer price index as the rate of exchange between
// nominal and real money) with Heston variance, and two Hull-White short
// rates, domestic and foreign (nominal and real), fitted to flat initial
// curves; the four Brownian motions (index 1 the rate of exchange, 2 the
// variance, 3 the domestic rate, 4 the foreign rate) are correlated.
// Both pricings read entries 1 and 2 of "Speed" as the domestic (nominal)
// and foreign (real) mean reversions and entries 1 and 2 of "Sigma" as
// their volatilities, as the labels say. All values are plain numbers,
// times in years.
#ifndef QUORVEL_MOD_HHW4D_HHW4D_H
#define QUORVEL_MOD_HHW4D_HHW4D_H

#include "common/catalogue.h"
#include "common/math/stochastic_vol/heston_hw_riccati.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Hhw4dParam {
  HHW4D_CURRENT_DATE = 0,
  HHW4D_RATES = 1,           // r_d (r_n), r_f (r_r)
  HHW4D_MEAN_REVERSION = 2,  // theta, the long-run variance
  HHW4D_INITIAL = 3,         // xi0 (I0), V0
  HHW4D_SPEEDS = 4,          // kappa, then the two rates' entries
  HHW4D_SIGMAS = 5,          // gamma, then the two rates' entries
  HHW4D_CORRELATIONS = 6,    // rho12, rho13, rho14, rho23, rho24, rho34
  HHW4D_NVAR = 7
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList hhw4d_model_params = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_storage_var("Interest rates :  rd(rn) rf(rr)", QUORVEL_VECTORTYPE),
     quorvel_real_var("Mean Reversion", QUORVEL_REALTYPE, 0.1),
     quorvel_storage_var("Initial :  csi0(I0) v0", QUORVEL_VECTORTYPE),
     quorvel_storage_var("Speed : k lambdad(an) lambdaf(ar)", QUORVEL_VECTORTYPE),
     quorvel_storage_var("Sigma : gamma(sigma_v) etad(etan) etaf(etar)", QUORVEL_VECTORTYPE),
     quorvel_storage_var("rho12 rho13 rho14 rho23 rho24 rho34", QUORVEL_VECTORTYPE)});
static_assert(hhw4d_model_params.n == HHW4D_NVAR);
inline constexpr auto kHhw4dCurrentDate =
    quorvel_param<double>(hhw4d_model_params, HHW4D_CURRENT_DATE, "Current Date");
inline constexpr auto kHhw4dRates =
    quorvel_param<KovaVect *>(hhw4d_model_params, HHW4D_RATES, "Interest rates :  rd(rn) rf(rr)");
inline constexpr auto kHhw4dMeanReversion =
    quorvel_param<double>(hhw4d_model_params, HHW4D_MEAN_REVERSION, "Mean Reversion");
inline constexpr auto kHhw4dInitial =
    quorvel_param<KovaVect *>(hhw4d_model_params, HHW4D_INITIAL, "Initial :  csi0(I0) v0");
inline constexpr auto kHhw4dSpeeds = quorvel_param<KovaVect *>(hhw4d_model_params, HHW4D_SPEEDS,
                                                               "Speed : k lambdad(an) lambdaf(ar)");
inline constexpr auto kHhw4dSigmas = quorvel_param<KovaVect *>(
    hhw4d_model_params, HHW4D_SIGMAS, "Sigma : gamma(sigma_v) etad(etan) etaf(etar)");
inline constexpr auto kHhw4dCorrelations = quorvel_param<KovaVect *>(
    hhw4d_model_params, HHW4D_CORRELATIONS, "rho12 rho13 rho14 rho23 rho24 rho34");

enum Hhw4dRateEntry { HHW4D_DOMESTIC = 0, HHW4D_FOREIGN = 1 };
enum Hhw4dInitialEntry { HHW4D_XI0 = 0, HHW4D_V0 = 1 };
enum Hhw4dFactorEntry { HHW4D_VARIANCE = 0, HHW4D_FIRST_RATE = 1, HHW4D_SECOND_RATE = 2 };
enum Hhw4dCorrelation {
  HHW4D_RHO12 = 0,
  HHW4D_RHO13 = 1,
  HHW4D_RHO14 = 2,
  HHW4D_RHO23 = 3,
  HHW4D_RHO24 = 4,
  HHW4D_RHO34 = 5,
  HHW4D_NRHO = 6
};

// Returns 0, or MEMORY_ALLOCATION_FAILURE when a vector cannot be created.
int HHW4D_Init(Model *m);
extern Model HHW4D_model;

// The model's vectors hold at least the entries the pricings read.
bool hhw4d_vectors_complete(const VAR *params);

// The characteristic-function kit's inputs from complete vectors: "Speed"
// entries 1, 2 are the domestic (nominal) and foreign (real) mean
// reversions and "Sigma" entries 1, 2 their volatilities. The horizon and
// the phase are left 0 for the pricing to set.
HestonHwRiccatiParams hhw4d_kit_inputs(const VAR *params);

#endif
