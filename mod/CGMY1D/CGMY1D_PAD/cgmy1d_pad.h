// The pricing CGMY1D_PAD: lookback and Asian options under the CGMY model.
#ifndef QUORVEL_MOD_CGMY1D_CGMY1D_PAD_CGMY1D_PAD_H
#define QUORVEL_MOD_CGMY1D_CGMY1D_PAD_CGMY1D_PAD_H

#include <complex>
#include <vector>

#include "common/catalogue.h"
#include "common/record_builder.h"
#include "mod/CGMY1D/cgmy1d.h"
#include "mod/jump_path_methods/pad_option.h"
#include "opt/PAD/PAD.h"

extern Pricing CGMY1D_PAD_pricing;
extern PricingMethod *CGMY1D_PAD_methods[];
extern DynamicTest *CGMY1D_PAD_tests[];

// The number of failed checks, each with its message: the current date not
// before maturity; a running minimum above the spot; a spot above the
// running maximum (averages: the date only).
int CGMY1D_PAD_ChkMix(Option *opt, Model *mod);

// 0 when the CGMY law has what the Asian transform methods need: C > 0
// (else the characteristic function does not decay and no density exists),
// G > 0, M > 1 (the price has a finite mean) and 0 < Y < 2 with Y != 1 (the
// moments use Gamma(-Y), which has poles at 0 and 1); otherwise
// COMPUTATION_FAILED after a message naming the parameter.
int cgmy1d_pad_law_check(const Cgmy1dModelInputs &m);

// The CGMY parameters (C, G, M, Y), and the market a path-dependent pricing sees:
// spot S0, time to maturity T, interest r and dividend q.
struct CgmyParams {
  double C, G, M, Y;
};
struct CgmyPadMarket {
  double S0, T, r, q;
};
// The signed log-price walk of the lookback recursion: drift mu and law.
struct CgmyWalk {
  double mu, C, G, M, Y;
};

// Fixed-strike arithmetic Asian over the spot and Mn equally spaced dates
// up to T by the recursive Fourier-cosine scheme: N cosine terms, Nq (even)
// Clenshaw-Curtis subintervals. The call when the payoff is
// Call_OverSpot2, else the put; writes *price and returns 0, or
// COMPUTATION_FAILED when a recursion step leaves the unit disc (Nq too
// small to resolve N terms). Runs under
// quorvel_guard: its storage is sized against the memory budget.
int cgmy_ap_fouriercosine_asianfixed(const NumFunc_2 *payoff, int N, int Mn, int Nq, double *price,
                                     const CgmyPadMarket &mk, const CgmyParams &law);

// Discretely monitored lookback options by the Fourier-space extremum
// recursion (common/math/levy/discrete_lookback.h) over n monitoring
// intervals on 2N + 1 frequencies.
//
// Drift of the log-price: (r - q) + C Gamma(-Y) [M^Y - (M - 1)^Y + G^Y -
// (G + 1)^Y], so that E[e^(X_t)] = e^((r - q) t).
double cgmy_lookback_drift(double r, double q, double C, double G, double M, double Y);
// Phi_t(u) = exp(t (i mu s u + C Gamma(-Y) [(M - i s u)^Y - M^Y + (G + i s u)^Y
// - G^Y])): the characteristic function of s X_t for a complex u (principal
// branches).
std::complex<double> fi_CGMY(double t, const CgmyWalk &w, std::complex<double> u, double s);
// The tilted characteristic function Phi_t(u - i a)/Phi_t(-i a).
std::complex<double> fi_CGMY_star(double t, const CgmyWalk &w, std::complex<double> u, double a,
                                  double s);
// Multiplies entry j of v (j = 0..2N; v holds 2N + 1 entries) by
// Phi_t(h (N - j))/Phi_t(-i a): one step of the recursion's weighted law.
void G_diag_fi_CGMY(std::vector<std::complex<double>> &v, int N, double t, const CgmyWalk &w,
                    double h, double a, double s);
// The moment R = E[exp(s max(x0, max_k s X_(k dt)))], a = s.
std::complex<double> estiation_CGMY(int N, int n, double x0, double dt, const CgmyWalk &w, double h,
                                    double a, double s);
// Floating strike (payoff Call_StrikeSpot2 or Put_StrikeSpot2; m0 the
// running minimum or maximum) and fixed strike (Call_OverSpot2 on the
// maximum, Put_OverSpot2 on the minimum). Write *price and return 0; run
// under quorvel_guard (storage checked against the memory budget). n >= 1,
// N >= 1, S0 > 0, T > 0 and the law's ranges are the caller's to check.
int fft_cgmy_lookbackfloating(const NumFunc_2 *payoff, int n, int N, double *price, double m0,
                              const CgmyPadMarket &mk, const CgmyParams &law);
int fft_cgmy_lookbackfixed(const NumFunc_2 *payoff, int n, int N, double *price, double m0,
                           const CgmyPadMarket &mk, const CgmyParams &law);
// 0 when the law suits the lookback recursion (Y != 1, then C > 0, G > 0,
// M > 1, 0 < Y < 2); otherwise an error index after a message headed by
// name.
int cgmy_fft_lookback_law_check(const Cgmy1dModelInputs &m, const char *name);

// Arithmetic Asian options averaged over the spot and n equally spaced
// dates by the backward convolution (common/math/levy/cerny_kyriakou.h).
//
// L(s; t, omega) = exp(t (omega s + psi(s))) for a complex s, with
// psi(s) = C Gamma(-Y) [M^Y ((1 - s/M)^Y - 1 + Y s/M) + G^Y ((1 + s/G)^Y - 1 -
// Y s/G)], or C [(M - s) log(1 - s/M) + (G + s) log(1 + s/G)] when Y is 1.
std::complex<double> CGMY_laplace_transform(std::complex<double> s, double t, double C, double G,
                                            double M, double Y, double omega);
// Fixed strike (Call_OverSpot2, Put_OverSpot2) and floating strike
// (Call_StrikeSpot2, Put_StrikeSpot2). Write *price and return 0, or an
// error index from the convolution; run under quorvel_guard. n >= 1, S0 >
// 0, T > 0 and the law's ranges are the caller's to check.
int cgmy_ap_cernykyriakou_asianfixed(const NumFunc_2 *payoff, int n, double *price,
                                     const CgmyPadMarket &mk, const CgmyParams &law);
int cgmy_ap_cernykyriakou_asianfloating(const NumFunc_2 *payoff, int n, double *price,
                                        const CgmyPadMarket &mk, const CgmyParams &law);
// 0 when the law suits the backward convolution (C > 0, G > 0, M > 1,
// 0 < Y < 2); otherwise COMPUTATION_FAILED after a message headed by name.
int cgmy_cernykyriakou_law_check(const Cgmy1dModelInputs &m, const char *name);

// The method records, in menu order.
extern PricingMethod CGMY1D_PAD_AP_Asian_FMMCGMY;
extern PricingMethod CGMY1D_PAD_AP_FixedAsian_FusaiMeucciCGMY;
extern PricingMethod CGMY1D_PAD_MC_CGMY_FixedLookback;
extern PricingMethod CGMY1D_PAD_MC_CGMY_FloatingLookback;
extern PricingMethod CGMY1D_PAD_MC_CGMY_FloatingAsian;
extern PricingMethod CGMY1D_PAD_MC_CGMY_FixedAsian;
extern PricingMethod CGMY1D_PAD_AP_CernyKyriakou_CGMY_FixedAsian;
extern PricingMethod CGMY1D_PAD_AP_CernyKyriakou_CGMY_FloatingAsian;
extern PricingMethod CGMY1D_PAD_AP_FourierCosine_CGMY_FixedAsian;
extern PricingMethod CGMY1D_PAD_FFT_CGMY_FloatingLookback;
extern PricingMethod CGMY1D_PAD_FFT_CGMY_FixedLookback;
extern PricingMethod CGMY1D_PAD_AP_WH_Lookback;

#endif
