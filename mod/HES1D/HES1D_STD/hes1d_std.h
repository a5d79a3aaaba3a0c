// The pricing HES1D_STD: the standard one-asset options under the Heston
// model, and what its methods share.
#ifndef QUORVEL_MOD_HES1D_STD_H
#define QUORVEL_MOD_HES1D_STD_H

#include <cmath>
#include <cstring>

#include "common/catalogue.h"
#include "common/compute_guard.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/HES1D/hes1d.h"
#include "opt/STD/STD.h"

extern Pricing HES1D_STD_pricing;
extern PricingMethod *HES1D_STD_methods[];
extern DynamicTest *HES1D_STD_tests[];
int HES1D_STD_ChkMix(Option *opt, Model *mod);

// The inputs every compute function reads: the model's (spot, continuous
// rates, variance parameters), the time to maturity, the option's payoff
// record and its exercise flag (1 American).
struct Hes1dInputs {
  double S, r, q, V0, kappa, theta, sigma, rho, T;
  NumFunc_1 *payoff;
  int american;

  double K() const { return payoff->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE; }
  bool is_call() const { return payoff->Compute == Call; }
};

inline Hes1dInputs hes1d_inputs(void *Opt, void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Hes1dModelInputs m = hes1d_model_inputs(Mod);
  Hes1dInputs in;
  in.S = m.S;
  in.r = m.r;
  in.q = m.q;
  in.V0 = m.V0;
  in.kappa = m.kappa;
  in.theta = m.theta;
  in.sigma = m.sigma;
  in.rho = m.rho;
  in.T = opt[STD_MATURITY].Vvalue.V_DOUBLE - m.t0;
  in.payoff = opt[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  in.american = opt[STD_EXERCISE].Vvalue.V_INT;
  return in;
}

// With a zero volatility of variance the model is Black-Scholes and the
// methods built on the variance dynamics cannot run: they print this line
// and return COMPUTATION_FAILED. Returns 0 when sigma is not zero.
int hes1d_std_zero_vol_of_variance(double sigma);

// Option checks shared by the methods: by the option's exact name.
inline int hes1d_std_call_euro_only(Option *opt) { return std::strcmp(opt->Name, "CallEuro"); }
inline int hes1d_std_put_euro_only(Option *opt) { return std::strcmp(opt->Name, "PutEuro"); }
inline int hes1d_std_european_call_put(Option *opt) {
  return (std::strcmp(opt->Name, "CallEuro") == 0 || std::strcmp(opt->Name, "PutEuro") == 0) ? 0
                                                                                             : 1;
}

// Heston's formula for European options: P1 and P2 by numerical integration
// of the characteristic function on a finite range. T the time to maturity,
// r and divid continuous rates, v the current variance. Both return 0, or
// COMPUTATION_FAILED when an integral cannot be computed to a finite value
// (price and delta then NaN). sigma must not be 0.
int CFCallHeston(double *ptprice, double *ptdelta, double S, double K, double T, double r,
                 double divid, double v, double kappa, double theta, double sigma, double rho);
int CFPutHeston(double *ptprice, double *ptdelta, double S, double K, double T, double r,
                double divid, double v, double kappa, double theta, double sigma, double rho);

// P1 and P2 of that formula (the call's and the put's shared integrals).
int hes1d_heston_probabilities(double S, double K, double T, double r, double divid, double v,
                               double kappa, double theta, double sigma, double rho, double *P1,
                               double *P2);

// Closed-form expansions around the Black-Scholes price (call when the
// payoff's Compute is Call, else put). Return 0.
int ApAlosHeston(NumFunc_1 *p, double *ptprice, double *ptdelta, double S, double T, double r,
                 double divid, double V0, double kappa, double theta, double sigma, double rho);
int ApAntonelliScarlattiHeston(NumFunc_1 *p, double *ptprice, double *ptdelta, double S, double T,
                               double r, double divid, double V0, double kappa, double theta,
                               double sigma, double rho);

// Zero-rate second-order expansion: price, implied volatility and delta.
int ApZhangCallHeston(double S, NumFunc_1 *p, double T, double V0, double kappa, double theta,
                      double sigma, double rho, double *ptprice, double *ptvol, double *ptdelta);
int ApZhangPutHeston(double S, NumFunc_1 *p, double T, double V0, double kappa, double theta,
                     double sigma, double rho, double *ptprice, double *ptvol, double *ptdelta);

// Small-time and large-time implied-volatility asymptotics. Return 0, or
// COMPUTATION_FAILED when the asymptotic formula has no finite value there.
int ApIVSmallHeston(NumFunc_1 *p, double *ptvol, double S, double T, double r, double divid,
                    double V0, double kappa, double theta, double sigma, double rho);
int ApIVAsymptoticsHeston(NumFunc_1 *p, double *ptvol, double S, double T, double r, double divid,
                          double V0, double kappa, double theta, double sigma, double rho);

// The method records, in menu order.
extern PricingMethod HES1D_STD_CF_CallHeston;
extern PricingMethod HES1D_STD_CF_PutHeston;
extern PricingMethod HES1D_STD_CF_CarrHeston;
extern PricingMethod HES1D_STD_CF_AttariHeston;
extern PricingMethod HES1D_STD_AP_Cosine_Euro;
extern PricingMethod HES1D_STD_AP_Alos_Heston;
extern PricingMethod HES1D_STD_AP_BGM_Heston;
extern PricingMethod HES1D_STD_AP_AntonelliScarlatti_Heston;
extern PricingMethod HES1D_STD_AP_SPM_Heston;
extern PricingMethod HES1D_STD_AP_Larsson;
extern PricingMethod HES1D_STD_FD_Hout_Heston;
extern PricingMethod HES1D_STD_FD_IkonenToivanen_Heston;
extern PricingMethod HES1D_STD_FD_NataliniBriani_Heston1;
extern PricingMethod HES1D_STD_AP_ZhangCall_Heston;
extern PricingMethod HES1D_STD_AP_ZhangPut_Heston;
extern PricingMethod HES1D_STD_AP_SmallTime_ImpliedVolatility;
extern PricingMethod HES1D_STD_AP_Asymptotics_ImpliedVolatility;

#endif
