// N-dimensional Black-Scholes model: a basket of assets with their own spots,
// volatilities and dividend yields, one correlation and one interest rate.
#ifndef QUORVEL_MOD_BSND_BSND_H
#define QUORVEL_MOD_BSND_BSND_H

#include <vector>

#include "common/catalogue.h"
#include "common/model_domain.h"
#include "common/param_binder.h"
#include "common/record_builder.h"

// Positions of the model parameters.
enum BsndParam {
  BSND_SIZE = 0,
  BSND_CURRENT_DATE = 1,
  BSND_SPOT = 2,        // one value per asset
  BSND_VOLATILITY = 3,  // one value per asset
  BSND_DIVIDEND = 4,    // one value per asset
  BSND_CORRELATION = 5,
  BSND_INTEREST = 6,
  BSND_NVAR = 7
};

extern Model BSND_model;

int BSND_Init(Model *m);
// Setter of "Model Size": when the size differs from that of a per-asset
// vector, resizes the three vectors to it and refills them with their
// defaults; at an unchanged size the entered values are kept.
void set_Model_Size(VAR *params);
// Model check: the generic check of every parameter, plus one error for each
// per-asset vector whose size differs from "Model Size". Returns the error
// count as Valid gives it, or PATH_TOO_LONG when the help path does not fit.
int BSND_Check(int user, Planning *p, Model *m);
// The same check for any model whose first parameters are laid out as
// BSND's (BSND_DEFAULT).
int bsnd_check_sizes(int user, Planning *p, Model *m);

// The domain of the basket model: spots and volatilities not negative, every
// per-asset vector of "Model Size" entries, and a common correlation rho with
// which the d x d correlation matrix is positive semi-definite:
// rho >= -1/(d - 1).
inline constexpr std::array<DomainBound, 2> kBsndDomain = {domain_not_negative(BSND_SPOT),
                                                           domain_not_negative(BSND_VOLATILITY)};
int bsnd_domain_relations(const VAR *params);

// The model as the pricing methods read it: d assets, current date, spots,
// volatilities, continuous dividend rates q_i = ln(1 + D_i/100), the common
// correlation and the continuous rate r = ln(1 + R/100). d is the size of the
// "Spot" vector.
struct BsndInputs {
  int d = 0;
  double t0 = 0.0;
  std::vector<double> spot, sigma, q;
  double rho = 0.0;
  double r = 0.0;
};
// Reads params (laid out as above). A vector whose size differs from that of
// "Spot" is read up to the shorter length; such a model is refused by
// bsnd_inputs_consistent.
BsndInputs bsnd_model_inputs(const VAR *params);
// 0 when the three per-asset vectors have one entry per asset and at least
// one asset, else COMPUTATION_FAILED after a message.
int bsnd_inputs_consistent(const VAR *params);

// The parameters at their defaults, in the order above; the per-asset
// vectors are created by bsnd_asset_vectors.
inline constexpr QuorvelVarList bsnd_params = quorvel_list(
    {quorvel_with_setter(quorvel_int_var("Model Size", QUORVEL_POSINTTYPE, 3, QUORVEL_FIXED),
                         set_Model_Size),
     quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_storage_var("Spot", QUORVEL_VECTORTYPE),
     quorvel_storage_var("Volatility", QUORVEL_VECTORTYPE),
     quorvel_storage_var("Annual Dividend Rate", QUORVEL_VECTORTYPE),
     quorvel_real_var("Correlation", QUORVEL_PLUSMINUSONETYPE, 0.0),
     quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 5.0)});
static_assert(bsnd_params.n == BSND_NVAR);
inline constexpr auto kBsndSize = quorvel_param<int>(bsnd_params, BSND_SIZE, "Model Size");
inline constexpr auto kBsndCurrentDate =
    quorvel_param<double>(bsnd_params, BSND_CURRENT_DATE, "Current Date");
inline constexpr auto kBsndSpot = quorvel_param<KovaVect *>(bsnd_params, BSND_SPOT, "Spot");
inline constexpr auto kBsndVolatility =
    quorvel_param<KovaVect *>(bsnd_params, BSND_VOLATILITY, "Volatility");
inline constexpr auto kBsndDividend =
    quorvel_param<KovaVect *>(bsnd_params, BSND_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kBsndCorrelation =
    quorvel_param<double>(bsnd_params, BSND_CORRELATION, "Correlation");
inline constexpr auto kBsndInterest =
    quorvel_param<double>(bsnd_params, BSND_INTEREST, "Annual Interest Rate");
// Creates the per-asset vectors that params (laid out as above) lacks, at
// the size params[BSND_SIZE] holds, filled with their defaults. Returns 0, or
// 1 when a vector cannot be created.
int bsnd_asset_vectors(VAR *params);

#endif
