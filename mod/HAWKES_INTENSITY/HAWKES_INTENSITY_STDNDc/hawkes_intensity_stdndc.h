// The pricing HAWKES_INTENSITY_STDNDc: CDO tranches on a portfolio whose
// losses arrive with a self-exciting intensity.
#ifndef QUORVEL_MOD_HAWKES_INTENSITY_HAWKES_INTENSITY_STDNDC_HAWKES_INTENSITY_STDNDC_H
#define QUORVEL_MOD_HAWKES_INTENSITY_HAWKES_INTENSITY_STDNDC_HAWKES_INTENSITY_STDNDC_H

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
// The Euler steps of each transform of the pricing's lattice law: 100 left
// errors of 0.3% to 1% in the tranche spreads when the starting intensity is
// away from its level (3 against 1); 1000 bring them below 0.1%.
inline constexpr int kHawkesLawEulerSteps = 1000;

// E[e^{z X_t}] for X started at x0, by `steps` explicit Euler steps of the
// Riccati equations.
std::complex<double> hawkes_transform_at(const HawkesLossModel &m, double x0, double t, double zr,
                                         double zi, int steps);

// The unit h of the lattice that holds every loss when the larger mark is a
// whole multiple of the smaller (0.2 for the method's marks 0.2 and 0.4),
// else 0.
double hawkes_lattice_unit(const HawkesLossModel &m);

// law := P(X_t = j h), j = 0 .. N - 1, X started at 0 on the lattice of unit
// h: the discrete Fourier transform of E[e^{i w X_t}] at w_k = 2 pi k / (N h),
// k = 0 .. N - 1 (`steps` Euler steps each). Exact up to the Euler steps and
// rounding while X_t stays below N h; mass beyond would fold back onto small
// losses. 0, or COMPUTATION_FAILED for h <= 0 or N < 2.
int hawkes_lattice_law(const HawkesLossModel &m, double t, double h, int N, int steps,
                       std::vector<double> *law);
// The same law at every time of `times` (in any order): one march per
// frequency to the latest time with `steps` whole Euler steps, each time
// reached by the whole steps before it and one shorter step.
int hawkes_lattice_laws(const HawkesLossModel &m, const std::vector<double> &times, double h, int N,
                        int steps, std::vector<std::vector<double>> *laws);

// E[X_t] for X started at 0, in closed form: the mean intensity solves
// E[lambda]' = kappa c - (kappa - delta E[mark]) E[lambda].
double hawkes_expected_loss(const HawkesLossModel &m, double t);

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
