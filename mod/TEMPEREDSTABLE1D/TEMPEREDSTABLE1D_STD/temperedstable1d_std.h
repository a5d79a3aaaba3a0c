// The pricing TEMPEREDSTABLE1D_STD: the standard one-asset options under the
// tempered stable model, and what its methods share.
#ifndef QUORVEL_MOD_TEMPEREDSTABLE1D_TEMPEREDSTABLE1D_STD_TEMPEREDSTABLE1D_STD_H
#define QUORVEL_MOD_TEMPEREDSTABLE1D_TEMPEREDSTABLE1D_STD_TEMPEREDSTABLE1D_STD_H

#include <cstring>
#include <initializer_list>

#include "common/catalogue.h"
#include "common/compute_guard.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/TEMPEREDSTABLE1D/temperedstable1d.h"
#include "opt/STD/STD.h"

extern Pricing TEMPEREDSTABLE1D_STD_pricing;
extern PricingMethod *TEMPEREDSTABLE1D_STD_methods[];
extern DynamicTest *TEMPEREDSTABLE1D_STD_tests[];
// 1 after a message when the current date is not before maturity, else 0.
int TEMPEREDSTABLE1D_STD_ChkMix(Option *opt, Model *mod);

// The inputs every compute function reads: the model's, the time to
// maturity T = "Maturity" - "Current Date", the option's payoff record and
// its American flag.
struct Ts1dInputs {
  Ts1dModelInputs m;
  double T;
  NumFunc_1 *payoff;
  int american;

  double K() const { return kStdPayoffStrike(payoff->Par); }
  double rebate() const { return kStdPayoffRebate(payoff->Par); }
  bool is_call() const { return payoff->Compute == Call; }
  bool is_put() const { return payoff->Compute == Put; }
};

inline Ts1dInputs ts1d_inputs(const void *Opt, const void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  Ts1dInputs in;
  in.m = ts1d_model_inputs(Mod);
  in.T = kStdMaturity(opt) - in.m.t0;
  in.payoff = kStdPayoff(opt);
  in.american = kStdExercise(opt);
  return in;
}

// Refuses a non-positive or non-finite time to maturity, a non-positive
// strike or a non-finite spot (the mixing check stops an expired option
// before a computation; a direct call gets the error index too). 0 or
// COMPUTATION_FAILED after a message.
int ts1d_check_option(const Ts1dInputs &in);

// European put (is_call 0) or call (is_call 1, by parity) by the real
// integral of AP_IAC, written to *ptprice, under the law and the interest
// rate of m (its spot and dividend unused); d is the continuous dividend
// rate, S0 the spot. 0, or COMPUTATION_FAILED when the quadrature does not
// settle within its bounds.
int iac_kobol_europut(int is_call, double *ptprice, const Ts1dModelInputs &m, double d, double T,
                      double K, double S0, double tol);

// The parameters of the fast Wiener-Hopf methods.
enum Ts1dWhParam { TS_WH_SCALE = 0, TS_WH_STEP = 1, TS_WH_STEPS = 2 };
// The parameters of the finite-difference method FD_ImpExp.
enum Ts1dFdParam { TS_FD_STEP = 0, TS_FD_STEPS = 1, TS_FD_EXPLICIT = 2 };
// "Explicit Part" key of the one-sided jump-drift difference.
constexpr int TS_FD_DECENTERED = 1;

// The method records, in menu order.
extern PricingMethod TEMPEREDSTABLE1D_STD_AP_CarrTS;
extern PricingMethod TEMPEREDSTABLE1D_STD_AP_IAC;
extern PricingMethod TEMPEREDSTABLE1D_STD_AP_ITKIN;
extern PricingMethod TEMPEREDSTABLE1D_STD_AP_fastwhamer;
extern PricingMethod TEMPEREDSTABLE1D_STD_AP_fastwhamerdigital;
extern PricingMethod TEMPEREDSTABLE1D_STD_FD_ImpExp;
extern PricingMethod TEMPEREDSTABLE1D_STD_FD_KLZ;
extern PricingMethod TEMPEREDSTABLE1D_STD_FD_KLZ_EPUT;
extern PricingMethod TEMPEREDSTABLE1D_STD_MC_TankovPoirot;

#endif
