// The pricing BS1D_STD: the standard one-asset options under the
// one-dimensional Black-Scholes model, and what its methods share.
#ifndef QUORVEL_MOD_BS1D_STD_H
#define QUORVEL_MOD_BS1D_STD_H

#include <cmath>

#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"
#include "common/catalogue.h"
#include "kova/kova_matrix.h"
#include "common/payoff.h"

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

  double K() const { return payoff->Par[0].Vvalue.V_DOUBLE; }
  double K2() const { return payoff->Par[1].Vvalue.V_DOUBLE; }
  double f(double s) const { return payoff->Compute(payoff->Par, s); }
};

inline Bs1dInputs bs1d_inputs(void *Opt, void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  Bs1dInputs in;
  in.S = mod[BS1D_SPOT].Vvalue.V_DOUBLE;
  in.sigma = mod[BS1D_VOLATILITY].Vvalue.V_DOUBLE;
  in.r = std::log(1.0 + mod[BS1D_INTEREST].Vvalue.V_DOUBLE / 100.0);
  in.q = std::log(1.0 + mod[BS1D_DIVIDEND].Vvalue.V_DOUBLE / 100.0);
  in.T = opt[STD_MATURITY].Vvalue.V_DOUBLE - mod[BS1D_CURRENT_DATE].Vvalue.V_DOUBLE;
  in.payoff = opt[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  in.american = opt[STD_EXERCISE].Vvalue.V_INT;
  return in;
}

// Option checks shared by many methods: accept by exercise flag.
inline int bs1d_std_european_only(Option *opt) {
  return opt->OptionParams[STD_EXERCISE].Vvalue.V_INT == 0 ? 0 : 1;
}
inline int bs1d_std_american_only(Option *opt) {
  return opt->OptionParams[STD_EXERCISE].Vvalue.V_INT == 1 ? 0 : 1;
}

// Plain Black-Scholes paths: paths becomes n_dates rows by n_paths columns,
// column i holding path i on the dates 0, dt, ..., T (dt = T/(n_dates-1)),
// started at s0, with normal draws from the indexed generator, which the
// caller has initialised.
void BS_PathsSimulation(KovaMat *paths, int n_paths, int n_dates, int generator, double s0,
                        double T, double r, double q, double sigma);

// Result and parameter VAR initialisers.
#define BS1D_RESULT(name) {name, QUORVEL_REALTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr}
#define BS1D_PRICE_DELTA {BS1D_RESULT("Price"), BS1D_RESULT("Delta"), {}}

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

#endif
