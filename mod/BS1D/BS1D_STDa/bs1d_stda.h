// The pricing BS1D_STDa: variable-annuity guarantees under the
// one-dimensional Black-Scholes model. Every method returns the fair fee,
// the yearly fee deducted continuously from the policy account at which the
// guarantee is worth the fees it earns.
#ifndef QUORVEL_MOD_BS1D_BS1D_STDA_BS1D_STDA_H
#define QUORVEL_MOD_BS1D_BS1D_STDA_BS1D_STDA_H

#include "common/catalogue.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STDa/STDa.h"

extern Pricing BS1D_STDa_pricing;
extern PricingMethod *BS1D_STDa_methods[];
extern DynamicTest *BS1D_STDa_tests[];
int BS1D_STDa_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod BS1D_STDa_FD_GLWB_BS;
extern PricingMethod BS1D_STDa_FD_GMWB_BS;
extern PricingMethod BS1D_STDa_AP_FOURIERCOSINE_GMMB_BS;
extern PricingMethod BS1D_STDa_AP_FOURIERCOSINE_GMDB_BS;
extern PricingMethod BS1D_STDa_AP_FOURIERCOSINE_GMIB_BS;

// Fourier-cosine kernels: each writes the fair fee into *fee and returns 0,
// or returns an error index (COMPUTATION_FAILED after printing why) when the
// inputs leave no expansion (sigma or T not positive, N < 2) or the fee
// search does not converge. The model's spot S, rate r and volatility
// sigma are read, not its q or t0; T is the time to maturity.
int AP_FourierCosine_GMMB_BS(int N, double *fee, const Bs1dModelInputs &model, double T, double pi,
                             double g);
int AP_FourierCosine_GMDB_BS(int N, double *fee, const Bs1dModelInputs &model, double T, double pi,
                             double g, double mu_d);
int AP_FourierCosine_GMIB_BS(int N, double *fee, double m, double gbar,
                             const Bs1dModelInputs &model, double T, double pi, double g);

// The Fourier-cosine methods' one parameter, "SpaceStepNumber" (256 by
// default), their one result "Fair Fee", and their record (each accepts the
// one option its compute function prices).
enum Bs1dStdaCosineParam { STDA_COSINE_SPACE_STEP_NUMBER, STDA_COSINE_NPAR };
inline constexpr QuorvelVarList bs1d_stda_cosine_params =
    quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 256)});
static_assert(bs1d_stda_cosine_params.n == STDA_COSINE_NPAR);
inline constexpr auto kStdaCosineSpaceStepNumber =
    quorvel_param<int>(bs1d_stda_cosine_params, STDA_COSINE_SPACE_STEP_NUMBER, "SpaceStepNumber");

enum Bs1dStdaFeeResult { STDA_FAIR_FEE, STDA_FEE_NRES };
inline constexpr QuorvelVarList bs1d_stda_fee_results = quorvel_list({quorvel_result("Fair Fee")});
static_assert(bs1d_stda_fee_results.n == STDA_FEE_NRES);
inline constexpr auto kStdaFairFee =
    quorvel_param<double>(bs1d_stda_fee_results, STDA_FAIR_FEE, "Fair Fee");

constexpr PricingMethod bs1d_stda_cosine_method(const char *name,
                                                int (*compute)(void *, void *, PricingMethod *),
                                                int (*chk_opt)(Option *, Model *)) {
  return quorvel_method(name, bs1d_stda_cosine_params, compute, bs1d_stda_fee_results, chk_opt,
                        CHK_ok, quorvel_method_init<bs1d_stda_cosine_params>);
}

#endif
