// The pricing BS1D_STD: the standard one-asset options under the
// one-dimensional Black-Scholes model, and what its methods share.
#ifndef QUORVEL_MOD_BS1D_BS1D_STD_BS1D_STD_H
#define QUORVEL_MOD_BS1D_BS1D_STD_BS1D_STD_H

#include <cmath>

#include "common/catalogue.h"
#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_matrix.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"

extern Pricing BS1D_STD_pricing;
extern PricingMethod *BS1D_STD_methods[];
extern DynamicTest *BS1D_STD_tests[];
int BS1D_STD_ChkMix(Option *opt, Model *mod);

// The inputs every compute function reads: spot, volatility, continuous
// rates r = ln(1 + R/100) and q = ln(1 + D/100), time to maturity, the
// option's payoff record and its exercise flag (1 American).
struct Bs1dInputs {
  double S, sigma, r, q, T;
  NumFunc_1 *payoff;
  int american;

  double K() const { return kStdPayoffStrike(payoff->Par); }
  double K2() const { return kStdPayoffStrike2(payoff->Par); }
  double f(double s) const { return payoff->Compute(payoff->Par, s); }
};

inline Bs1dInputs bs1d_inputs(void *Opt, void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Bs1dModelInputs m = bs1d_model_inputs(Mod);
  Bs1dInputs in;
  in.S = m.S;
  in.sigma = m.sigma;
  in.r = m.r;
  in.q = m.q;
  in.T = kStdMaturity(opt) - m.t0;
  in.payoff = kStdPayoff(opt);
  in.american = kStdExercise(opt);
  return in;
}

// The results of the American Monte Carlo methods: "Price", "Delta" and the
// standard error of the price.
enum Bs1dAmerMcResult { BS1D_AMER_MC_ERROR_PRICE = RES_PRICE_DELTA_N, BS1D_AMER_MC_NRES };
inline constexpr QuorvelVarList bs1d_amer_mc_results =
    quorvel_join(quorvel_price_delta, quorvel_list({quorvel_result("Error Price")}));
static_assert(bs1d_amer_mc_results.n == BS1D_AMER_MC_NRES);
inline constexpr auto kBs1dAmerMcErrorPrice =
    quorvel_param<double>(bs1d_amer_mc_results, BS1D_AMER_MC_ERROR_PRICE, "Error Price");

// The refusals of the Bermudan Monte Carlo methods' dates and bump: a
// number of exercise dates M neither 0 (Geske-Johnson) nor at least 2, and a
// delta increment h that is not positive. 0, or the refusal's index.
int bs1d_amer_mc_refuse_dates(const char *name, int M, double h);

// Declarations shared by many methods: every option of one exercise flag.
inline constexpr QuorvelAccepts bs1d_std_european_only = quorvel_accepts_exercise(STD_EXERCISE, 0);
inline constexpr QuorvelAccepts bs1d_std_american_only = quorvel_accepts_exercise(STD_EXERCISE, 1);

// The method records, in menu order.
extern PricingMethod BS1D_STD_CF_Call;
extern PricingMethod BS1D_STD_CF_Put;
extern PricingMethod BS1D_STD_CF_CallSpread;
extern PricingMethod BS1D_STD_CF_Digit;
extern PricingMethod BS1D_STD_AP_Ju_PutAmer;
extern PricingMethod BS1D_STD_AP_BjerksundStensland;
extern PricingMethod BS1D_STD_AP_BunchJohnsonn;
extern PricingMethod BS1D_STD_AP_HoStapletonSubrahmanyam;
extern PricingMethod BS1D_STD_AP_McMillan;
extern PricingMethod BS1D_STD_AP_Whaley;
extern PricingMethod BS1D_STD_AP_Cosine_Euro;
extern PricingMethod BS1D_STD_AP_Carr_PutAmer;
extern PricingMethod BS1D_STD_AP_Luba_CallAmer;
extern PricingMethod BS1D_STD_AP_Lba_CallAmer;
extern PricingMethod BS1D_STD_AP_Cosine_Amer;
extern PricingMethod BS1D_STD_FD_BrennanSchwartz;
extern PricingMethod BS1D_STD_FD_Explicit;
extern PricingMethod BS1D_STD_FD_Gauss;
extern PricingMethod BS1D_STD_FD_Psor;
extern PricingMethod BS1D_STD_FD_Cryer;
extern PricingMethod BS1D_STD_FD_Sor;
extern PricingMethod BS1D_STD_FD_Galerkin_Discontinous;
extern PricingMethod BS1D_STD_FD_Howard_amer1;
extern PricingMethod BS1D_STD_FD_Multigrid_Euro;
extern PricingMethod BS1D_STD_FD_FMGH;
extern PricingMethod BS1D_STD_FD_FixedPoint;
extern PricingMethod BS1D_STD_FD_Trasparent;
extern PricingMethod BS1D_STD_MC_Standard;
extern PricingMethod BS1D_STD_MC_Antithetic;
extern PricingMethod BS1D_STD_TR_ThirdMoment;
extern PricingMethod BS1D_STD_TR_LnThirdMoment;
extern PricingMethod BS1D_STD_TR_CoxRossRubinstein;
extern PricingMethod BS1D_STD_TR_Euler;
extern PricingMethod BS1D_STD_TR_KamradRitchken;
extern PricingMethod BS1D_STD_TR_ExtendedCRR;
extern PricingMethod BS1D_STD_TR_HullWhite;
extern PricingMethod BS1D_STD_TR_BBSR;
extern PricingMethod BS1D_STD_TR_FiglewskiGao;
extern PricingMethod BS1D_STD_TR_MMSR;
extern PricingMethod BS1D_STD_TR_ChangPalmer;
extern PricingMethod BS1D_STD_TR_Patry;
extern PricingMethod BS1D_STD_TR_Patry1;
extern PricingMethod BS1D_STD_MC_LongstaffSchwartz;
extern PricingMethod BS1D_STD_MC_RandomQuantization;
extern PricingMethod BS1D_STD_MC_BarraquandMartineau;
extern PricingMethod BS1D_STD_MC_BroadieGlassermann;
extern PricingMethod BS1D_STD_MC_TsitsiklisVanRoy;
extern PricingMethod BS1D_STD_MC_Rogers;
extern PricingMethod BS1D_STD_MC_LionsRegnier;
extern PricingMethod BS1D_STD_MC_BGRS;
extern PricingMethod BS1D_STD_MC_MLSM_WANGCAFLISCH;

// Refusals of the closed-form and approximation methods, with the line that
// says why (the method's name first), as COMPUTATION_FAILED; 0 when the
// values pass. bs1d_volatility_check refuses a volatility that is not
// positive (the formulas divide by it); bs1d_finite_check a price or delta
// that is not finite.
int bs1d_volatility_check(const PricingMethod *met, double sigma);
int bs1d_finite_check(const PricingMethod *met, double price, double delta = 0.0);

#endif
