// The pricing CGMY1D_STD: the standard one-asset options under the CGMY
// model, and what its Fourier-cosine methods share.
#ifndef QUORVEL_MOD_CGMY1D_CGMY1D_STD_CGMY1D_STD_H
#define QUORVEL_MOD_CGMY1D_CGMY1D_STD_CGMY1D_STD_H

#include <complex>

#include "common/catalogue.h"
#include "common/math/levy/cgmy_exponent.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/CGMY1D/cgmy1d.h"
#include "opt/STD/STD.h"

extern Pricing CGMY1D_STD_pricing;
extern PricingMethod *CGMY1D_STD_methods[];
extern DynamicTest *CGMY1D_STD_tests[];
// 1 after a message when the current date is not before maturity, else 0.
int CGMY1D_STD_ChkMix(Option *opt, Model *mod);

// The inputs every compute function reads: the model's, the time to
// maturity and the option's payoff record.
struct Cgmy1dInputs {
  Cgmy1dModelInputs m;
  double T;
  NumFunc_1 *payoff;

  double K() const { return kStdPayoffStrike(payoff->Par); }
};

inline Cgmy1dInputs cgmy1d_inputs(void *Opt, void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  Cgmy1dInputs in;
  in.m = cgmy1d_model_inputs(Mod);
  in.T = kStdMaturity(opt) - in.m.t0;
  in.payoff = kStdPayoff(opt);
  return in;
}

// The law of the log-return under the pricing measure.
struct CgmyLaw {
  double C, G, M, Y, r, q;
  CgmyExponent psi;    // the jump exponent
  double omega_value;  // its martingale drift

  CgmyLaw(double C, double G, double M, double Y, double r, double q);
  // The martingale correction omega.
  double omega() const;
  // E[exp(i u ln(S(t0 + tau)/S0))] at a real frequency u.
  std::complex<double> cf(double tau, double u) const;
};

// 0 when the Fourier-cosine methods can price with these inputs; otherwise
// COMPUTATION_FAILED after a message on the screen for Y outside [0, 2), C or
// G not positive, M not above 1 (no finite mean price), a time to maturity,
// spot or strike that is not positive.
int cgmy_cosine_check(const CgmyLaw &law, double S, double K, double T);

// Starting number of cosine terms: 1024 when Y < 1 or T < 0.1, else 128
// for the European and 256 for the American.
int cgmy_cosine_terms(double Y, double T, bool american);

// Truncation range [a, b] of y = ln(S_T/K) from the cumulants c1, c2, c4 of
// the log-return over T: a = c1 - w + x, b = c1 + w + x with
// w = L sqrt(c2 + sqrt(c4)) and x = ln(S/K).
struct CgmyCosineRange {
  double a, b;
};
CgmyCosineRange cgmy_cosine_range(const CgmyLaw &law, double T, double x, double L);

// European put by N cosine terms with range factor L.
double cgmy_cosine_european_put(const CgmyLaw &law, double S, double K, double T, int N, double L);

// Bermudan put with the given number of equally spaced exercise dates (the
// last one at maturity) by N cosine terms with range factor L: the value's
// cosine coefficients are rolled back date by date; at each date a Newton
// search (five steps from the previous date's point, 0 at first) places the
// exercise point, clamped to the range. One date is the European put.
double cgmy_cosine_bermudan_put(const CgmyLaw &law, double S, double K, double T, int N, double L,
                                int dates);

// Exercise-date counts of the American put's extrapolation and the
// American put (64 B64 - 56 B32 + 14 B16 - B8)/21 of those Bermudan puts,
// which are returned in bermudan when it is not null.
inline constexpr int kCgmyAmericanDates[4] = {8, 16, 32, 64};
double cgmy_cosine_american_put(const CgmyLaw &law, double S, double K, double T, int N, double L,
                                double *bermudan);

// The methods' prices: the sums above with the number of terms doubled
// from N0 (cgmy_cosine_terms) until two successive sums differ by at most
// the tolerance times K, or the cap is reached (converged false, the sum of
// the cap's terms). With a heavy left tail (small G, as at the model's
// defaults) the range is wide and the starting sums are off in the second
// or third digit.
struct CgmyCosinePrice {
  double price;
  int terms;
  bool converged;
};
inline constexpr double kCgmyEuropeanTolerance = 1e-6;
inline constexpr int kCgmyEuropeanMaxTerms = 1 << 16;
inline constexpr double kCgmyAmericanTolerance = 1e-4;
inline constexpr int kCgmyAmericanMaxTerms = 1 << 13;
CgmyCosinePrice cgmy_cosine_european_put_converged(const CgmyLaw &law, double S, double K, double T,
                                                   int N0, double L);
CgmyCosinePrice cgmy_cosine_american_put_converged(const CgmyLaw &law, double S, double K, double T,
                                                   int N0, double L);

// What the European Monte Carlo methods report: price and delta with
// their standard errors and the bounds of their confidence intervals.
struct CgmyMcResult {
  double price, delta, price_error, delta_error;
  double inf_price, sup_price, inf_delta, sup_delta;
};
// "Price", "Delta", "Inf Price", "Sup Price", "Inf Delta", "Sup Delta".
enum CgmyMcResultPos {
  CGMY_MC_PRICE = 0,
  CGMY_MC_DELTA = 1,
  CGMY_MC_INF_PRICE = 2,
  CGMY_MC_SUP_PRICE = 3,
  CGMY_MC_INF_DELTA = 4,
  CGMY_MC_SUP_DELTA = 5,
  CGMY_MC_NRES = 6
};
inline constexpr QuorvelVarList kCgmyMcResults = quorvel_list(
    {quorvel_result("Price"), quorvel_result("Delta"), quorvel_result("Inf Price"),
     quorvel_result("Sup Price"), quorvel_result("Inf Delta"), quorvel_result("Sup Delta")});
inline constexpr auto kCgmyMcPrice = quorvel_param<double>(kCgmyMcResults, CGMY_MC_PRICE, "Price");
inline constexpr auto kCgmyMcDelta = quorvel_param<double>(kCgmyMcResults, CGMY_MC_DELTA, "Delta");
inline constexpr auto kCgmyMcInfPrice =
    quorvel_param<double>(kCgmyMcResults, CGMY_MC_INF_PRICE, "Inf Price");
inline constexpr auto kCgmyMcSupPrice =
    quorvel_param<double>(kCgmyMcResults, CGMY_MC_SUP_PRICE, "Sup Price");
inline constexpr auto kCgmyMcInfDelta =
    quorvel_param<double>(kCgmyMcResults, CGMY_MC_INF_DELTA, "Inf Delta");
inline constexpr auto kCgmyMcSupDelta =
    quorvel_param<double>(kCgmyMcResults, CGMY_MC_SUP_DELTA, "Sup Delta");

// 0 when a Monte Carlo method can sample these inputs, else
// COMPUTATION_FAILED after a message: C and G must be positive, M above 1
// (finite mean price), Y in (0, 2), spot, strike and time to maturity
// positive, at least two samples (the standard error divides by N - 1) and
// a confidence value strictly between 0 and 1.
int cgmy_mc_check(const Cgmy1dInputs &in, long samples, double confidence);
// The confidence bounds value -/+ z error, z the standard normal quantile
// at 1 - (1 - confidence)/2.
void cgmy_mc_interval(CgmyMcResult *res, double confidence);
// Copies the six results into the method's result list.
void cgmy_mc_write(const CgmyMcResult &res, PricingMethod *met);

// The two samplers of the CGMY law at maturity (they reset the generator
// with the sample count first). Return 0 or an error index;
// ALPHA_Y_EQUAL_TO_ONE for Y = 1 in the stable-based one.
int cgmy_mc_tankov_poirot(const Cgmy1dInputs &in, long samples, int generator, double confidence,
                          CgmyMcResult *out);
int cgmy_mc_madan_yor(const Cgmy1dInputs &in, long samples, int generator, double confidence,
                      double eps, CgmyMcResult *out);

// Two-level estimator: the coarse truncation level h = eps^(Y/2) and the
// sample sizes N1 = floor(((2 - Y)/(2 C T))^2 eps^(-2(2 - Y))) of the
// coarse level and N2 = floor(2 (2 - Y)/(T C) (eps^(Y(2 - Y)/2) -
// eps^(2 - Y)) eps^(-(4 - 2Y))) of the correction (as reals: a tiny eps
// gives counts beyond any integer type).
struct CgmyTwoLevelSizes {
  double N1, N2, h;
};
CgmyTwoLevelSizes cgmy_two_level_sizes(double C, double Y, double T, double eps);
// The call's price and confidence bounds; 0 or an error index:
// ALPHA_Y_EQUAL_TO_ONE for Y = 1, COMPUTATION_FAILED after a message for
// inputs cgmy_mc_check refuses, eps outside (0, 1), a level without
// samples or more than 2e10 samples and jump candidates to draw.
int cgmy_mc_two_level(const Cgmy1dInputs &in, int generator, double confidence, double eps,
                      double *price, double *inf_price, double *sup_price);

// The method records, in menu order.
extern PricingMethod CGMY1D_STD_MC_TankovPoirot_CGMY;
extern PricingMethod CGMY1D_STD_MC_MadanYor_CGMY;
extern PricingMethod CGMY1D_STD_MC_TwoLevel_CGMY;
extern PricingMethod CGMY1D_STD_AP_Cosine_Euro;
extern PricingMethod CGMY1D_STD_AP_Cosine_Amer;
extern PricingMethod CGMY1D_STD_AP_PARFT;

#endif
