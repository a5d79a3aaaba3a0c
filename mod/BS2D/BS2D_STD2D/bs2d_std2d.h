// The pricing BS2D_STD2D: the standard two-asset options under the
// two-asset Black-Scholes model, and what its methods share.
#ifndef QUORVEL_MOD_BS2D_BS2D_STD2D_BS2D_STD2D_H
#define QUORVEL_MOD_BS2D_BS2D_STD2D_BS2D_STD2D_H

#include <cmath>

#include "common/catalogue.h"
#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/size_limits.h"
#include "mod/BS2D/bs2d.h"
#include "opt/STD2D/STD2D.h"

extern Pricing BS2D_STD2D_pricing;
extern PricingMethod *BS2D_STD2D_methods[];
extern DynamicTest *BS2D_STD2D_tests[];
int BS2D_STD2D_ChkMix(Option *opt, Model *mod);

// Results of every method of the two-asset pricings, by position.
enum Bs2dResult { BS2D_RES_PRICE = 0, BS2D_RES_DELTA1 = 1, BS2D_RES_DELTA2 = 2, BS2D_RES_N = 3 };
inline constexpr QuorvelVarList bs2d_price_deltas =
    quorvel_list({quorvel_result("Price"), quorvel_result("Delta1"), quorvel_result("Delta2")});
inline constexpr auto kBs2dResPrice = quorvel_param<double>(bs2d_price_deltas, BS2D_RES_PRICE, "Price");
inline constexpr auto kBs2dResDelta1 =
    quorvel_param<double>(bs2d_price_deltas, BS2D_RES_DELTA1, "Delta1");
inline constexpr auto kBs2dResDelta2 =
    quorvel_param<double>(bs2d_price_deltas, BS2D_RES_DELTA2, "Delta2");

// The one parameter of the lattices and the explicit grids: "StepNumber"
// (at least 2, 100 by default).
enum Bs2dStepParam { BS2D_STEP_NUMBER = 0 };
inline constexpr QuorvelVarList bs2d_step_params =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 100)});
inline constexpr auto kBs2dStepNumber =
    quorvel_param<int>(bs2d_step_params, BS2D_STEP_NUMBER, "StepNumber");

// The option check of the methods that price every option of the pricing.
inline int bs2d_any_option(Option *, Model *) { return 0; }

// 0 when the step count N of a two-asset lattice lies from the fewest that
// price within 5% (5: four steps leave the best-of call 4.3% off with the
// four-branch, Kamrad-Ritchken and product lattices, three 5.6%, at
// volatilities 0.2 and 0.4 and maturities 0.25 and 1) to the most whose
// N^3 / 3 node updates fit in a minute; otherwise the refusal of
// "StepNumber" with that range, and COMPUTATION_FAILED.
inline int bs2d_lattice_steps_check(const char *method, int N) {
  return quorvel_count_range_check(
      method, "StepNumber", N, 5, static_cast<long long>(std::cbrt(3.0 * QUORVEL_GRID_MAX_WORK)),
      "(fewer steps leave the price over 5% off; more would take over a minute)");
}
// The compute step of the two-asset lattices: the step count N refused
// outside the range above, then run(in, N, price, delta1, delta2) on the
// option's and the model's inputs into the method's three results.
template <class Run>
int bs2d_lattice_compute(const char *method, int N, void *Opt, void *Mod, PricingMethod *met,
                         Run &&run);
// The option check of the methods that price the American options only.
inline int bs2d_american_only(Option *opt, Model *) {
  return kStd2dExercise(opt->OptionParams) == 1 ? 0 : 1;
}

// The inputs every compute function reads: the model's inputs, the time to
// maturity, the option's payoff record and its exercise flag (1 American).
// Both two-asset families keep maturity, payoff and flag at the same
// positions.
struct Bs2dInputs {
  Bs2dModelInputs m;
  double T;
  NumFunc_2 *payoff;
  int american;

  // The payoff's first parameter ("Strike" or "Ratio").
  double K() const { return kStd2dPayoffStrike(payoff->Par); }
  double f(double x, double y) const { return payoff->Compute(payoff->Par, x, y); }
};

inline Bs2dInputs bs2d_inputs(void *Opt, void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  Bs2dInputs in;
  in.m = bs2d_model_inputs(Mod);
  in.T = kStd2dMaturity(opt) - in.m.t0;
  in.payoff = kStd2dPayoff(opt);
  in.american = kStd2dExercise(opt);
  return in;
}

// The consistency check shared by both two-asset pricings: the current date
// must be before the option's maturity.
int bs2d_chk_dates(Option *opt, Model *mod);

// Option checks by exercise flag.
inline constexpr QuorvelAccepts bs2d_european_only = quorvel_accepts_exercise(STD2D_EXERCISE, 0);

// The inputs of a two-asset closed form or spread kernel: the spots, the
// strike (or ratio), the time to maturity tau, the continuous rate and
// dividend yields, the volatilities and the correlation.
struct Bs2dPairInputs {
  double S1, S2, K, tau, r, q1, q2, sigma1, sigma2, rho;
};

// Closed forms. Each writes the price and the deltas in S1 and S2 and
// returns 0; tau is the time to maturity and the rates are continuous.
//  - call on the maximum, max(max(S1, S2) - K, 0);
int CallMaxAn(const Bs2dPairInputs &c, double *price, double *delta1, double *delta2);
//  - put on the minimum, max(K - min(S1, S2), 0);
int PutMinAn(const Bs2dPairInputs &c, double *price, double *delta1, double *delta2);
//  - exchange, max(S1 - K S2, 0) with K the ratio. Without volatility of
//    the ratio S1/S2 it is the discounted intrinsic value of the forwards.
int ExchangeAn(double *price, double *delta1, double *delta2, double S1, double S2, double K,
               double tau, double q1, double q2, double sigma1, double sigma2, double rho);

// The up and down factors of one lattice step of each asset.
struct Bs2dStepFactors {
  double u1, d1, u2, d2;
};
// The four node values: both up, asset 1 up and asset 2 down, asset 1 down
// and asset 2 up, both down.
struct Bs2dNodeValues {
  double uu, ud, du, dd;
};
// Derivatives of the bilinear interpolant of the four node values of the
// next time level at the current prices s1, s2.
int BS2D_STD2D_Delta_Operator(double *delta1, double *delta2, const Bs2dStepFactors &f, double s1,
                              double s2, const Bs2dNodeValues &v);

// The regression bases of the two-asset Longstaff-Schwartz method: function
// i at the point x = (x1, x2); the payoff record is read by the second only
// (its function 0 is the payoff). Indices beyond the table give 1.
double CanonicalD2(const double *x, int i, NumFunc_2 *payoff);
double CanonicalOpD2(const double *x, int i, NumFunc_2 *payoff);

// The sizes of a run of the stochastic grid method: n exercise dates, N
// paths from the generator of the given index, a regression polynomial of
// degree d.
struct Bs2dJo2dSizes {
  int n;
  long N;
  int generator, d;
};

// One run of the stochastic grid method for the American call on the
// maximum, max(max(S1, S2) - K, 0), of the inputs in (maturity in.tau, the
// exercise dates tau/n apart), the generator seeded with 0, the regression
// in max(S1, S2)/S1; rates continuous. Writes the price and, when error is
// not null, its standard error; returns 0, COMPUTATION_FAILED for sizes or
// a generator it cannot use, or MEMORY_ALLOCATION_FAILURE.
int MC_JainOosterlee2D(const Bs2dPairInputs &in, const Bs2dJo2dSizes &sizes, double *result,
                      double *error = nullptr);

// The method records, in menu order.
extern PricingMethod BS2D_STD2D_CF_CallMax;
extern PricingMethod BS2D_STD2D_CF_Exchange;
extern PricingMethod BS2D_STD2D_CF_PutMin;
extern PricingMethod BS2D_STD2D_FD_Adi;
extern PricingMethod BS2D_STD2D_FD_Explicit;
extern PricingMethod BS2D_STD2D_FD_VFExplicit;
extern PricingMethod BS2D_STD2D_FD_Howard;
extern PricingMethod BS2D_STD2D_FD_Multigrid;
extern PricingMethod BS2D_STD2D_FD_FMGH;
extern PricingMethod BS2D_STD2D_FD_GMRES;
extern PricingMethod BS2D_STD2D_FD_Psor;
extern PricingMethod BS2D_STD2D_FD_BCGStab;
extern PricingMethod BS2D_STD2D_MC_Standard2D;
extern PricingMethod BS2D_STD2D_TR_BoyleEvnineGibbs;
extern PricingMethod BS2D_STD2D_TR_KamradRitchken;
extern PricingMethod BS2D_STD2D_TR_ProductTR;
extern PricingMethod BS2D_STD2D_MC_LongstaffSchwartz2D;
extern PricingMethod BS2D_STD2D_MC_RandomQuantization2D;
extern PricingMethod BS2D_STD2D_MC_BarraquandMartineau2D;
extern PricingMethod BS2D_STD2D_MC_BroadieGlassermann2D;
extern PricingMethod BS2D_STD2D_MC_LionsRegnier2D;
extern PricingMethod BS2D_STD2D_MC_BGRS2D;
extern PricingMethod BS2D_STD2D_MC_JainOosterlee2D;
// Computable but not offered in the menus (not in the method table).
extern PricingMethod BS2D_STD2D_TR_Euler;

// The price and the deltas by forward differences: price(&p, S1, S2) at the
// spots and again with each spot raised by the relative bump delta; the
// three results written, COMPUTATION_FAILED when one of the prices is not
// finite, or the first error of a run.
template <class Price>
int bs2d_bumped_deltas(PricingMethod *met, const Bs2dModelInputs &m, double delta, Price &&price) {
  double p0 = 0, p1 = 0, p2 = 0;
  int st = price(&p0, m.S1, m.S2);
  if (st == 0) st = price(&p1, m.S1 * (1 + delta), m.S2);
  if (st == 0) st = price(&p2, m.S1, m.S2 * (1 + delta));
  if (st != 0) return st;
  VAR *res = met->Res;
  kBs2dResPrice(res) = p0;
  kBs2dResDelta1(res) = (p1 - p0) / (m.S1 * delta);
  kBs2dResDelta2(res) = (p2 - p0) / (m.S2 * delta);
  return quorvel_finite({p0, p1, p2});
}

template <class Run>
int bs2d_lattice_compute(const char *method, int N, void *Opt, void *Mod, PricingMethod *met,
                         Run &&run) {
  if (const int st = bs2d_lattice_steps_check(method, N); st != 0) return st;
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  VAR *res = met->Res;
  return run(in, N, &kBs2dResPrice(res), &kBs2dResDelta1(res), &kBs2dResDelta2(res));
}

#endif
