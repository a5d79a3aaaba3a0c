// The pricing NIG1D_PAD: lookback and Asian options under the normal inverse Gaussian model.
#ifndef QUORVEL_MOD_NIG1D_NIG1D_PAD_NIG1D_PAD_H
#define QUORVEL_MOD_NIG1D_NIG1D_PAD_NIG1D_PAD_H

#include <complex>
#include <vector>

#include "common/catalogue.h"
#include "common/record_builder.h"
#include "mod/NIG1D/nig1d.h"
#include "mod/jump_path_methods/pad_option.h"
#include "opt/PAD/PAD.h"

extern Pricing NIG1D_PAD_pricing;
extern PricingMethod *NIG1D_PAD_methods[];
extern DynamicTest *NIG1D_PAD_tests[];

// The number of failed checks, each with its message: the current date not
// before maturity; a running minimum above the spot; a spot above the
// running maximum (averages: the date only).
int NIG1D_PAD_ChkMix(Option *opt, Model *mod);

// The model in the (alpha, beta, delta) form of the Levy kits: with g =
// 1/(sigma^2 kappa), beta = theta/sigma^2, alpha = sqrt(beta^2 + g) and
// delta = sigma/sqrt(kappa).
struct NigAsianLaw {
  double alpha, beta, delta;
};
inline NigAsianLaw nig1d_pad_law(const Nig1dModelInputs &m) {
  const double g = 1.0 / (m.sigma * m.sigma * m.kappa);
  const double beta = m.theta / (m.sigma * m.sigma);
  return {std::sqrt(beta * beta + g), beta, m.sigma / std::sqrt(m.kappa)};
}

// Arithmetic Asian options averaged over the spot and n equally spaced
// dates by the backward convolution (common/math/levy/cerny_kyriakou.h).
//
// L(s; t, omega) = exp(t (omega s + delta (sqrt(alpha^2 - beta^2) -
// sqrt(alpha^2 - (beta + s)^2)))) for a complex s.
std::complex<double> NIG_laplace_transform(std::complex<double> s, double t, double alpha,
                                           double beta, double delta, double omega);
// The market a path-dependent pricing sees (spot S0, time to maturity T,
// interest r, dividend q), the model's NIG parameters, and the signed
// log-price walk of the lookback recursion (drift mu, delta, alpha, beta).
struct NigPadMarket {
  double S0, T, r, q;
};
struct NigParams {
  double sigma, theta, kappa;
};
struct NigWalk {
  double mu, delta, alpha, beta;
};

// Fixed strike (Call_OverSpot2, Put_OverSpot2) and floating strike
// (Call_StrikeSpot2, Put_StrikeSpot2). Write *price and return 0, or an
// error index from the convolution; run under quorvel_guard. n >= 1, S0 >
// 0, T > 0 and the moment condition are the caller's to check.
int nig_ap_cernykyriakou_asianfixed(const NumFunc_2 *payoff, int n, double *price,
                                    const NigPadMarket &mk, const NigParams &law);
int nig_ap_cernykyriakou_asianfloating(const NumFunc_2 *payoff, int n, double *price,
                                       const NigPadMarket &mk, const NigParams &law);

// Discretely monitored lookback options by the Fourier-space extremum
// recursion (common/math/levy/discrete_lookback.h) over n monitoring
// intervals on 2N + 1 frequencies, with alpha = sqrt(sigma^2/kappa +
// theta^2)/sigma^2, beta = theta/sigma^2, delta = sigma/sqrt(kappa).
//
// Drift of the log-price: (r - q) + delta (sqrt(alpha^2 - (beta + 1)^2) -
// sqrt(alpha^2 - beta^2)), so that E[e^(X_t)] = e^((r - q) t).
double nig_lookback_drift(double r, double q, double delta, double alpha, double beta);
// Phi_t(u) = exp(t (i mu s u + delta (sqrt(alpha^2 - beta^2) - sqrt(alpha^2 -
// (beta + i s u)^2)))): the characteristic function of s X_t for a complex u.
std::complex<double> fi_NIG(double t, const NigWalk &w, std::complex<double> u, double s);
// The tilted characteristic function Phi_t(u - i a)/Phi_t(-i a).
std::complex<double> fi_NIG_star(double t, const NigWalk &w, std::complex<double> u, double a,
                                 double s);
// Multiplies entry j of v (j = 0..2N; v holds 2N + 1 entries) by
// Phi_t(h (N - j))/Phi_t(-i a): one step of the recursion's weighted law.
void G_diag_fi_NIG(std::vector<std::complex<double>> &v, int N, double t, const NigWalk &w,
                   double h, double a, double s);
// The moment R = E[exp(s max(x0, max_k s X_(k dt)))], a = s.
std::complex<double> estiation_NIG(int N, int n, double x0, double dt, const NigWalk &w, double h,
                                   double a, double s);
// Floating strike (Call_StrikeSpot2 or Put_StrikeSpot2; m0 the running
// minimum or maximum) and fixed strike (Call_OverSpot2 on the maximum,
// Put_OverSpot2 on the minimum). Write *price and return 0; run under
// quorvel_guard. n >= 1, N >= 1, S0 > 0, T > 0 and the moment condition are
// the caller's to check.
int fft_NIG_lookbackfloating(const NumFunc_2 *payoff, int n, int N, double *price, double m0,
                             const NigPadMarket &mk, const NigParams &law);
int fft_NIG_lookbackfixed(const NumFunc_2 *payoff, int n, int N, double *price, double m0,
                          const NigPadMarket &mk, const NigParams &law);

// The method records, in menu order.
extern PricingMethod NIG1D_PAD_AP_Asian_FMMNIG;
extern PricingMethod NIG1D_PAD_AP_FixedAsian_FusaiMeucciNIG;
extern PricingMethod NIG1D_PAD_MC_Nig_Fixed;
extern PricingMethod NIG1D_PAD_MC_Nig_Floating;
extern PricingMethod NIG1D_PAD_MC_NIG_FixedAsian;
extern PricingMethod NIG1D_PAD_MC_NIG_FloatingAsian;
extern PricingMethod NIG1D_PAD_AP_CernyKyriakou_NIG_FixedAsian;
extern PricingMethod NIG1D_PAD_AP_CernyKyriakou_NIG_FloatingAsian;
extern PricingMethod NIG1D_PAD_FFT_NIG_FloatingLookback;
extern PricingMethod NIG1D_PAD_FFT_NIG_FixedLookback;

#endif
