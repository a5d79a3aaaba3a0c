// Static hedge of a European call of maturity T by calls of the shorter
// maturity t_h: at t_h the call is worth C(t_h, S; K), a function of the
// spot that starts flat at 0, so it is the portfolio of t_h-calls of every
// strike k held in the amount C''(k) (its second derivative in the spot).
// That integral over k is taken by a five-point Gauss-Hermite rule in the
// log-strike around the centre strike K~ = K exp((q - r - G/2) tau), G the
// total variance rate; C'' is Merton's series of Black-Scholes gammas.
#include <cmath>

#include "common/error_msg.h"
#include "common/math/functions/poisson_series.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "kova/kova_vector.h"
#include "mod/MER1D/MER1D_STD/mer1d_std.h"

namespace {

enum Param { HEDGING_MATURITY = 0 };
enum Result { RES_STRIKES = 0, RES_WEIGHTS = 1 };
constexpr int kNodes = 5;

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Hedging Maturity", QUORVEL_DATETYPE, 0.5)});
constexpr auto kHedgingMaturity =
    quorvel_param<double>(kParams, HEDGING_MATURITY, "Hedging Maturity");
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_storage_var("Strikes", QUORVEL_VECTORTYPE, QUORVEL_ITERABLE),
                  quorvel_storage_var("Strikes Weights", QUORVEL_VECTORTYPE, QUORVEL_ITERABLE)});
constexpr auto kResultStrikes = quorvel_param<KovaVect *>(kResults, RES_STRIKES, "Strikes");
constexpr auto kResultWeights = quorvel_param<KovaVect *>(kResults, RES_WEIGHTS, "Strikes Weights");

// Nodes and weights of the Gauss-Hermite rule for the weight e^(-x^2).
constexpr double kX[kNodes] = {0.0, 0.958572, -0.958572, 2.02018, -2.02018};
constexpr double kW[kNodes] = {0.945309, 0.393619, 0.393619, 0.0199532, 0.0199532};

// Poisson mass left out of the gamma series: below 1e-13.
constexpr double kTail = 1e-13;

// Both result vectors with kNodes entries; 0, or MEMORY_ALLOCATION_FAILURE.
int size_results(PricingMethod *met) {
  for (const QuorvelParam<KovaVect *> &slot : {kResultStrikes, kResultWeights}) {
    KovaVect *&v = slot(met->Res);
    if (v == nullptr) {
      v = kova_vect_create_from_zero(kNodes);
      if (v == nullptr) return MEMORY_ALLOCATION_FAILURE;
    } else if (kova_vect_resize(v, kNodes) != 0) {
      return MEMORY_ALLOCATION_FAILURE;
    }
  }
  return 0;
}

int MER1D_STD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return size_results(met);
}

double npdf(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * M_PI); }

// Second derivative in the spot s of Merton's call of strike K and life
// tau: the Poisson mixture of Black-Scholes gammas, summed until the
// Poisson mass left out is below kTail.
double merton_gamma(const Mer1dInputs &in, double s, double K, double tau) {
  const double L = in.lambda * tau, c = in.m + in.v / 2.0;
  const double kbar = std::exp(c) - 1.0;
  const double drift = (in.r - in.d - in.lambda * kbar) * tau;
  double sum = 0.0;
  poisson_series(L, kTail, [&](long n, double logp) {
    const double sn = std::sqrt(in.sigma * in.sigma * tau + n * in.v);
    const double d1 = (std::log(s / K) + drift + n * c + sn * sn / 2.0) / sn;
    const double a = std::exp(logp + n * c - (in.d + in.lambda * kbar) * tau);
    sum += a * npdf(d1) / (s * sn);
  });
  return sum;
}

}  // namespace

int CALC_MER1D_STD_AP_STATICHEDGING_CARRWU(void *Opt, void *Mod, PricingMethod *met) {
  const Mer1dInputs in = mer1d_inputs(Opt, Mod);
  const double th = kHedgingMaturity(met->Par);
  if (th > in.T) {
    Fprintf(0,
            "AP_STATICHEDGING_CARRWU: \"Hedging Maturity\" %g lies beyond the option's time to "
            "maturity %g; set it to at most %g\n",
            th, in.T, in.T);
    return HEDGING_MATURITY_GREATER_THAN_MATURITY;
  }
  if (!(in.v >= 0.0) || !(in.lambda >= 0.0)) {
    Fprintf(2, "Lambda and Variance of Jumps must not be negative!\n");
    return UNTREATED_CASE;
  }
  const double tau = in.T - th, K = in.K();
  const double G = in.sigma * in.sigma + in.lambda * (in.m * in.m + in.v);
  const double Kc = K * std::exp((in.d - in.r - 0.5 * G) * tau);
  if (G * tau > 0.0 && !(in.sigma > 0.0)) {
    Fprintf(2, "The static hedge needs a positive volatility!\n");
    return UNTREATED_CASE;
  }
  if (const int status = size_results(met); status != 0) return status;
  double *strikes = kResultStrikes(met->Res)->array;
  double *weights = kResultWeights(met->Res)->array;
  if (!(G * tau > 0.0)) {
    // No variance left over the remaining life: at t_h the call is
    // e^(-q tau) (S - K~)^+, one position at the centre strike.
    for (int i = 0; i < kNodes; i++) {
      strikes[i] = Kc;
      weights[i] = i == 0 ? std::exp(-in.d * tau) : 0.0;
    }
    return quorvel_finite({Kc});
  }
  const double spread = std::sqrt(2.0 * G * tau);
  for (int i = 0; i < kNodes; i++) {
    const double Ki = Kc * std::exp(kX[i] * spread);
    strikes[i] = Ki;
    weights[i] = kW[i] * std::exp(kX[i] * kX[i]) * Ki * spread * merton_gamma(in, Ki, K, tau);
    if (const int status = quorvel_finite({Ki, weights[i]}); status != 0) return status;
  }
  return 0;
}

PricingMethod MER1D_STD_AP_STATICHEDGING_CARRWU =
    quorvel_method("AP_STATICHEDGING_CARRWU", kParams, CALC_MER1D_STD_AP_STATICHEDGING_CARRWU,
                   kResults, quorvel_chk_accepts<mer1d_std_call_euro_only>, CHK_ok, MER1D_STD_Init);
