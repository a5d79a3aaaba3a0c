// The pricing HAWKES_INTENSITY_STDNDc: CDO tranches on a portfolio whose
// losses arrive with a self-exciting intensity.
#ifndef QUORVEL_MOD_HAWKES_INTENSITY_STDNDC_H
#define QUORVEL_MOD_HAWKES_INTENSITY_STDNDC_H

#include <complex>
#include <vector>

#include "common/catalogue.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"
#include "mod/HAWKES_INTENSITY/hawkes_intensity.h"

extern Pricing HAWKES_INTENSITY_STDNDc_pricing;
extern PricingMethod *HAWKES_INTENSITY_STDNDc_methods[];
extern DynamicTest *HAWKES_INTENSITY_STDNDc_tests[];
// Every option of the family fits the model: 0.
int HAWKES_INTENSITY_STDNDc_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod HAWKES_INTENSITY_STDNDc_ErraisGieseckeGoldberg;
int CALC_HAWKES_INTENSITY_STDNDc_ErraisGieseckeGoldberg(void *Opt, void *Mod, PricingMethod *met);
int CHK_OPT_HAWKES_INTENSITY_STDNDc_ErraisGieseckeGoldberg(Option *opt, Model *mod);
int HAWKES_INTENSITY_STDNDc_Init(PricingMethod *met, Option *opt);

// The cumulative loss X: each event adds its mark to X and delta times its
// mark to the intensity, which reverts to c at rate kappa between
// events. The marks are row 0 of a 2 x 2 table, their probabilities row 1.
struct HawkesLossModel {
  double marks[2], probs[2];
  double lambda0, kappa, delta, c;
};

// The inversion of the transform of X at time t: the contour Re z = 0.05,
// frequencies 0, 0.01, 0.02, ... (kHawkesFrequencies of them, the first with
// half weight, the trapezoidal rule), each transform E[e^{z X_t}] =
// exp(alpha + lambda0 beta + z x0) with (alpha, beta) from kHawkesEulerSteps
// explicit Euler steps of their Riccati equations.
inline constexpr int kHawkesFrequencies = 5000;
inline constexpr int kHawkesEulerSteps = 100;

// psi := the transform of X_t started at x0 at the first nfreq frequencies.
void hawkes_loss_transform(const HawkesLossModel &m, double x0, double t, int nfreq,
                           std::vector<std::complex<double>> *psi);
// E[(X_t - K)^+] from the transform values psi.
double hawkes_expected_call(const std::vector<std::complex<double>> &psi, double K);

// out := E[(X_t - K)^+] for the two strikes K of strikes (two entries), X
// started at the first entry of state, with the marks of the 2 x 2 table.
void IFFTtStrike(const KovaVect *strikes, KovaVect *out, const KovaVect *state,
                 const KovaMat *marks, double lambda0, double kappa, double delta, double c,
                 double t);

#endif
