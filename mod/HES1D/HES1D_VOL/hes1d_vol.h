// The pricing HES1D_VOL: variance swaps, volatility swaps, options on the
// realised variance and the timer call under the Heston model, and what its
// methods share.
#ifndef QUORVEL_MOD_HES1D_HES1D_VOL_HES1D_VOL_H
#define QUORVEL_MOD_HES1D_HES1D_VOL_HES1D_VOL_H

#include <cmath>
#include <initializer_list>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/HES1D/hes1d.h"
#include "opt/VOL/VOL.h"

extern Pricing HES1D_VOL_pricing;
extern PricingMethod *HES1D_VOL_methods[];
extern DynamicTest *HES1D_VOL_tests[];

// 1, with the message "Current date greater than maturity!" on screen and in
// the results file, when the option is a variance or volatility swap or an
// option on the realised variance and the current date is not before its
// maturity; 0 otherwise (the timer call has no maturity to check).
int HES1D_VOL_ChkMix(Option *opt, Model *mod);

// What the methods read: the model's inputs (t0 the current date), the time
// to maturity T, the option's payoff (its first parameter is the strike)
// and variance budget.
struct Hes1dVolInputs : Hes1dModelInputs {
  double T;
  NumFunc_1 *payoff;
  double budget;

  double K() const { return kVolPayoffStrike(payoff->Par); }
};

inline Hes1dVolInputs hes1d_vol_inputs(const void *Opt, const void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  Hes1dVolInputs in;
  static_cast<Hes1dModelInputs &>(in) = hes1d_model_inputs(Mod);
  in.T = kVolMaturity(opt) - in.t0;
  in.payoff = kVolPayoff(opt);
  in.budget = kVolVarianceBudget(opt);
  return in;
}

// Expected average variance over [0, T]:
// (1 - e^(-kappa T)) (V0 - theta) / (kappa T) + theta, with its limit V0 as
// kappa T tends to 0.
double hes1d_vol_mean_variance(double V0, double kappa, double theta, double T);

// 0 when every value is finite; otherwise prints that the formula is not
// defined for these parameters and returns UNTREATED_CASE.
int hes1d_vol_finite(const char *method, std::initializer_list<double> values);

// Positions of the parameters of the two Monte Carlo methods.
enum Hes1dVolMcParam {
  HES1D_VOL_MC_ITERATIONS = 0,
  HES1D_VOL_MC_STEPS = 1,
  HES1D_VOL_MC_GENERATOR = 2
};
// Their slots; each method's list is checked against them where it is
// declared (the two lists differ in their defaults only).
inline constexpr QuorvelParam<long> kHes1dVolMcIterations{HES1D_VOL_MC_ITERATIONS, "N iterations"};
inline constexpr QuorvelParam<long> kHes1dVolMcSteps{HES1D_VOL_MC_STEPS, "TimeStepNumber"};
inline constexpr QuorvelParam<int> kHes1dVolMcGenerator{HES1D_VOL_MC_GENERATOR, "RandomGenerator"};
template <class T>
constexpr bool hes1d_vol_mc_fits(const QuorvelVarList &l, QuorvelParam<T> slot) {
  return quorvel_slot_fits<T>(l.v, l.n, slot.pos, slot.name);
}
constexpr bool hes1d_vol_mc_list_fits(const QuorvelVarList &l) {
  return hes1d_vol_mc_fits(l, kHes1dVolMcIterations) && hes1d_vol_mc_fits(l, kHes1dVolMcSteps) &&
         hes1d_vol_mc_fits(l, kHes1dVolMcGenerator);
}

// The Monte Carlo parameters read and checked: "N iterations" positive,
// "TimeStepNumber" between 2 and max_steps, "RandomGenerator" a
// pseudo-random generator (the methods draw single normals, which a
// quasi-random sequence of their dimension cannot give). Returns 0, or
// UNTREATED_CASE with a message naming the method.
int hes1d_vol_mc_params(const PricingMethod *met, const char *method, long max_steps, long &N,
                        long &M, int &generator);

// Results of the variance-swap methods: "Fair strike for variance swap" and
// "Price in 10000 variance points".
enum Hes1dVolSwapResult { HES1D_VOL_FAIR_STRIKE = 0, HES1D_VOL_SWAP_PRICE = 1 };

// The method records, in menu order.
extern PricingMethod HES1D_VOL_AP_HES_VS_ZHOU;
extern PricingMethod HES1D_VOL_AP_HES_REALVAR;
extern PricingMethod HES1D_VOL_CF_HES_VARIANCESWAP;
extern PricingMethod HES1D_VOL_AP_HESCHIARELLA_VARIANCESWAP;
extern PricingMethod HES1D_VOL_AP_HES_VARIANCESWAP;
extern PricingMethod HES1D_VOL_AP_HES_VOLATILITYSWAP;
extern PricingMethod HES1D_VOL_AP_HES_VOLATILITYSWAP2;
extern PricingMethod HES1D_VOL_MC_Timer;
extern PricingMethod HES1D_VOL_MC_HES_VARIANCESWAP;

// Laplace transform E[exp(-lambda I)] of the integrated variance
// I = int_0^T V dt at lambda = x + i y.
void hes1d_vol_laplace(double y, double x, double V0, double kappa, double theta, double sigma,
                       double T, double *re, double *im);

// Timer call on the inputs' payoff, spot, rates, Heston parameters and
// budget B: N paths of exact variance steps in calendar time, of a length
// that spends the budget B in about M steps, until the integrated variance
// reaches B; each path valued by the Black-Scholes price conditional on the
// variance path. Writes the mean and the 95% interval; returns 0, the code of
// kova_rand_init, or COMPUTATION_FAILED with a message when a path has not
// spent the budget after 1000 M steps.
int MCtimer(const Hes1dVolInputs &in, long N, int M, int generator, double *price,
            double *inf_price, double *sup_price);

#endif
