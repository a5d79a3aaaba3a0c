// The pricing CGMY1D_PAD: lookback and Asian options under the CGMY model.
#ifndef QUORVEL_MOD_CGMY1D_PAD_H
#define QUORVEL_MOD_CGMY1D_PAD_H

#include "common/catalogue.h"
#include "common/record_builder.h"
#include "mod/CGMY1D/cgmy1d.h"
#include "mod/lim_checks/pad_option.h"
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

// Fixed-strike arithmetic Asian over the spot and Mn equally spaced dates
// up to T by the recursive Fourier-cosine scheme: N cosine terms, Nq (even)
// Clenshaw-Curtis subintervals. The call when the payoff is
// Call_OverSpot2, else the put; writes *price and returns 0, or
// COMPUTATION_FAILED when a recursion step leaves the unit disc (Nq too
// small to resolve N terms). Runs under
// quorvel_guard: its storage is sized against the memory budget.
int cgmy_ap_fouriercosine_asianfixed(const NumFunc_2 *payoff, int N, int Mn, int Nq, double *price,
                                     double S0, double T, double r, double q, double C, double G,
                                     double M, double Y);

// The method records, in menu order.
extern PricingMethod CGMY1D_PAD_AP_Asian_FMMCGMY;
extern PricingMethod CGMY1D_PAD_AP_FixedAsian_FusaiMeucciCGMY;
extern PricingMethod CGMY1D_PAD_MC_CGMY_FixedLookback;
extern PricingMethod CGMY1D_PAD_MC_CGMY_FloatingLookback;
extern PricingMethod CGMY1D_PAD_MC_CGMY_FloatingAsian;
extern PricingMethod CGMY1D_PAD_MC_CGMY_FixedAsian;
extern PricingMethod CGMY1D_PAD_AP_FourierCosine_CGMY_FixedAsian;
extern PricingMethod CGMY1D_PAD_AP_WH_Lookback;

#endif
