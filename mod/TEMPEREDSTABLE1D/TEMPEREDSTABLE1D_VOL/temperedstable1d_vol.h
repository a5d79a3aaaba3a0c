// The pricing TEMPEREDSTABLE1D_VOL: products on the realised variance of the
// tempered stable model. The log-price has no Gaussian part, so its
// quadratic variation is the sum of its squared jumps.
#ifndef QUORVEL_MOD_TEMPEREDSTABLE1D_TEMPEREDSTABLE1D_VOL_TEMPEREDSTABLE1D_VOL_H
#define QUORVEL_MOD_TEMPEREDSTABLE1D_TEMPEREDSTABLE1D_VOL_TEMPEREDSTABLE1D_VOL_H

#include <complex>
#include <vector>

#include "common/catalogue.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "mod/TEMPEREDSTABLE1D/temperedstable1d.h"
#include "opt/VOL/VOL.h"

extern Pricing TEMPEREDSTABLE1D_VOL_pricing;
extern PricingMethod *TEMPEREDSTABLE1D_VOL_methods[];
extern DynamicTest *TEMPEREDSTABLE1D_VOL_tests[];

// 1 after a message when the current date is not before the product's
// maturity, else 0.
int TEMPEREDSTABLE1D_VOL_ChkMix(Option *opt, Model *mod);

// What the compute functions read: the model's inputs, the time to
// maturity, the payoff record and its strike K in annual volatility points.
struct Ts1dVolInputs {
  Ts1dModelInputs m;
  double T;
  double K;
  const NumFunc_1 *payoff;
  bool is_call() const;
};

// Reads the model and the product and checks them: finite values, indices
// in (0, 2), LambdaPlus > 1, LambdaMinus > 0, non-negative intensities, a
// positive time to maturity and a finite strike. With index_one_allowed
// false an index equal to 1 is refused too (the forms of the method divide
// by 1 - alpha). 0, or an error index after a message.
int ts1d_vol_inputs(void *Opt, void *Mod, bool index_one_allowed, const char *method,
                    Ts1dVolInputs *out);

// Variance rate of the log-price, v = v+ + v- with
// v+- = C+- Gamma(2 - alpha+-) / lambda+-^(2 - alpha+-): the expected
// quadratic variation per year.
double ts1d_variance_rate(const Ts1dModelInputs &m);

// The law of one daily return (252 a year), with the logarithmic forms of
// an index equal to 1.
struct Ts1dDailyLaw {
  double alpha_plus, alpha_minus, lambda_plus, lambda_minus, c_plus, c_minus;
  double g_plus, g_minus;  // C+- Gamma(-alpha+-), unused at an index of 1
  double mu;               // annual drift, so that psi(1) = r - q
  // Annual exponent psi(zeta) = mu zeta + kappa+(zeta) + kappa-(zeta).
  std::complex<double> psi(std::complex<double> zeta) const;
  // Annual mean and variance of the log-return.
  double mean() const;
  double variance() const;
};
Ts1dDailyLaw ts1d_daily_law(const Ts1dModelInputs &m);

// Laplace transform E[exp(-z V_T)] of the quadratic variation V_T over T
// years at z = a + i u, a > 0, for indices other than 1. The integrals
// are adaptive; ok is cleared when one of them misses its tolerance.
std::complex<double> cphi(const Ts1dModelInputs &m, double u, double a, double T, bool *ok);

// E[(k0 - V_T)^+] for the strikes k0, undiscounted, by the inversion of
// the Laplace transform along Re z = a with 2^log_points points of step
// eta and the weights 1/3, 4/3, 2/3, ..., 4/3, 1/3. The transform is
// evaluated once for all the strikes. 0, or an error index after a
// message (memory budget, an integral that does not settle).
int ts1d_realvar_puts(const Ts1dModelInputs &m, double T, double a, double eta, int log_points,
                      const std::vector<double> &k0, std::vector<double> *puts);

// Price of the option on realised variance (is_call 1 for the call) in
// annual volatility points, 100 sqrt(price/T), 0 when the price is not
// positive, written to *output; strike K in annual volatility points. The
// law and the interest rate are md's (its spot, dividend and date are not
// read). 0 or an error index.
int ap_cgmy_realvar(int is_call, int m, double *output, const Ts1dModelInputs &md, double K,
                    double T, double a, double eta);

// Price of the discretely sampled (252 a year) call on realised variance
// in annual volatility points by the backward FFT recursion on n space
// points (2^n) and Z-grid scale w, under the law and the rates of md (its
// spot and date are not read). Writes 100 sqrt(e^(-rT) call), or 0 when
// that call is not positive. 0, or an error index after a message.
int ap_tsl_fft(const Ts1dModelInputs &md, double K, double T, int n, int w, double *output);

// The replication strip of the variance swap: kStripPoints strikes from
// S0/20 to 3 S0 in steps of S0/20; with shift_at_spot the strike equal to
// S0 and those above move up a step.
constexpr int kStripPoints = 60;
struct Ts1dStrip {
  double K[kStripPoints];
  int first_call;  // first index with K >= S0
};
Ts1dStrip ts1d_strip(double S0, bool shift_at_spot);

// Value of the European option struck at K with spot S0 e^(-rT) and no
// dividend (the strip centred on the forward). 0 or an error index.
int ts1d_strip_option(const Ts1dVolInputs &in, int is_call, double K, double *value);

// Results of the variance swap methods.
enum Ts1dVarSwapResult { TS_VS_FAIR_STRIKE = 0, TS_VS_PRICE = 1 };
inline constexpr QuorvelVarList kTs1dVarSwapResults =
    quorvel_list({quorvel_result("Fair strike in annual volatility points"),
                  quorvel_result("Price in 10000 variance points")});
inline constexpr auto kTs1dVsFairStrike = quorvel_param<double>(
    kTs1dVarSwapResults, TS_VS_FAIR_STRIKE, "Fair strike in annual volatility points");
inline constexpr auto kTs1dVsPrice =
    quorvel_param<double>(kTs1dVarSwapResults, TS_VS_PRICE, "Price in 10000 variance points");
// Writes the fair strike 100 sqrt((2/T) sigma / D) and the price
// 10000 (2/T) sigma - D K^2 from the sum sigma of the weighted options.
int ts1d_varswap_results(const Ts1dVolInputs &in, double sigma, PricingMethod *met);

// The method records, in menu order.
extern PricingMethod TEMPEREDSTABLE1D_VOL_AP_KELLERRESSEL;
extern PricingMethod TEMPEREDSTABLE1D_VOL_AP_TSL_FFT;
extern PricingMethod TEMPEREDSTABLE1D_VOL_AP_CGMY_REALVAR;
extern PricingMethod TEMPEREDSTABLE1D_VOL_CF_CGMY_VARIANCESWAP;
extern PricingMethod TEMPEREDSTABLE1D_VOL_AP_REPL1_VARIANCESWAP;
extern PricingMethod TEMPEREDSTABLE1D_VOL_AP_REPL2_VARIANCESWAP;
extern PricingMethod TEMPEREDSTABLE1D_VOL_AP_CGMY_VOLATILITYSWAP;

#endif
