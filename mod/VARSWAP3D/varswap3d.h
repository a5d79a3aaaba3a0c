// The variance-swap model VARSWAP3D: one asset whose volatility is a base
// volatility sigma0 times f(Y) = exp(1/2 sum_k nu_k / sqrt(2 kappa_k) Y_k),
// with up to three Ornstein-Uhlenbeck factors of unit stationary variance
// driven by one Brownian motion B correlated (rho) with the asset's W:
//   dX = -1/2 sigma0^2 f(Y)^2 dt + sigma0 f(Y) dW,  S(T) = F exp(X(T)),
//   dY_k = -kappa_k Y_k dt + sqrt(2 kappa_k) dB,     X(0) = Y_k(0) = 0.
// "Current Variance" holds sigma0 and is used as a volatility.
#ifndef QUORVEL_MOD_VARSWAP3D_VARSWAP3D_H
#define QUORVEL_MOD_VARSWAP3D_VARSWAP3D_H

#include "common/catalogue.h"
#include "common/param_binder.h"
#include "kova/kova_vector.h"

// Positions of the model parameters.
enum Varswap3dParam {
  VARSWAP3D_CURRENT_DATE = 0,
  VARSWAP3D_SPOT = 1,
  VARSWAP3D_DIVID = 2,
  VARSWAP3D_R = 3,
  VARSWAP3D_SIGMA0 = 4,
  VARSWAP3D_NU = 5,     // vector nu_1 .. nu_n
  VARSWAP3D_KAPPA = 6,  // vector kappa_1 .. kappa_n
  VARSWAP3D_RHO = 7,
  VARSWAP3D_NVAR = 8
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList varswap3d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Current Variance", QUORVEL_REALTYPE, 0.2),
                  quorvel_storage_var("Volatility of Volatility", QUORVEL_VECTORTYPE),
                  quorvel_storage_var("Mean Reversion Factor", QUORVEL_VECTORTYPE),
                  quorvel_real_var("Correlation", QUORVEL_PLUSMINUSONETYPE, 0.0)});
static_assert(varswap3d_model_params.n == VARSWAP3D_NVAR);
inline constexpr auto kVarswap3dCurrentDate =
    quorvel_param<double>(varswap3d_model_params, VARSWAP3D_CURRENT_DATE, "Current Date");
inline constexpr auto kVarswap3dSpot =
    quorvel_param<double>(varswap3d_model_params, VARSWAP3D_SPOT, "Spot");
inline constexpr auto kVarswap3dDivid =
    quorvel_param<double>(varswap3d_model_params, VARSWAP3D_DIVID, "Annual Dividend Rate");
inline constexpr auto kVarswap3dR =
    quorvel_param<double>(varswap3d_model_params, VARSWAP3D_R, "Annual Interest Rate");
inline constexpr auto kVarswap3dSigma0 =
    quorvel_param<double>(varswap3d_model_params, VARSWAP3D_SIGMA0, "Current Variance");
inline constexpr auto kVarswap3dNu =
    quorvel_param<KovaVect *>(varswap3d_model_params, VARSWAP3D_NU, "Volatility of Volatility");
inline constexpr auto kVarswap3dKappa =
    quorvel_param<KovaVect *>(varswap3d_model_params, VARSWAP3D_KAPPA, "Mean Reversion Factor");
inline constexpr auto kVarswap3dRho =
    quorvel_param<double>(varswap3d_model_params, VARSWAP3D_RHO, "Correlation");

extern Model VARSWAP3D_model;

// Writes the defaults on first use; on every call re-creates a missing vector
// parameter with three entries 0.2. Returns 0, or MEMORY_ALLOCATION_FAILURE
// (with its text on the screen) when a vector cannot be created.
int VARSWAP3D_Init(Model *m);

// 0 when both vector parameters exist and have the same length; otherwise
// prints why on the screen and the results file and returns UNTREATED_CASE.
int varswap3d_check_vectors(const VAR *mod);

// Working record of a pricing: the model's inputs completed from the option.
typedef struct svs_model {
  int nb_factors;        // n = length of "Volatility of Volatility"
  int is_call;           // 1 when the payoff is Call
  double strike;         // K
  double T;              // maturity - t0 once completed from the option
  double S0;             // spot
  double divid;          // q = log(1 + D/100)
  double r;              // r = log(1 + R/100)
  double fwd;            // F = S0 exp((r - q) T)
  double discount;       // exp(-r T)
  double sigma0;         // base volatility
  double sigma;          // current volatility (always sigma0)
  double sigma2;         // current variance sigma^2
  KovaVect *nu;          // copy of nu (owned)
  KovaVect *kappa;       // copy of kappa (owned)
  KovaVect *sqrt2kappa;  // sqrt(kappa_k) sqrt(2) (owned)
  double rho;
  double sum_nu;  // sum_k nu_k
} svs_model;

// A new record from the model parameters (maturity set to -t0): null when
// memory runs out or a vector parameter is missing.
svs_model *svs_model_create_from_Model(const VAR *mod);
// Completes the record from the option parameters of a standard option (call
// flag, strike, maturity, forward, discount); returns the discount.
double svs_model_initialise_from_Option(svs_model *m, const VAR *opt);
// Sets the current volatility to sigma0 whatever the time; returns sigma0^2.
double svs_sigma_time(svs_model *m, double t);
// Recomputes the diffusion scales, the vol-of-vol sum and the current
// variance from nu, kappa and sigma0. Returns 0, or MEMORY_ALLOCATION_FAILURE.
int svs_model_initialise(svs_model *m);
// Frees the record and its vectors and nulls the pointer (null left alone).
void svs_model_free(svs_model **m);

#endif
