// The pricing HESHW2D_STD: the standard one-asset options under the Heston
// model with a domestic and a foreign Hull-White rate.
#ifndef QUORVEL_MOD_HESHW2D_STD_H
#define QUORVEL_MOD_HESHW2D_STD_H

#include "common/catalogue.h"
#include "common/payoff.h"
#include "kova/kova_vector.h"
#include "mod/HESHW2D/heshw2d.h"
#include "opt/STD/STD.h"

extern Pricing HESHW2D_STD_pricing;
extern PricingMethod *HESHW2D_STD_methods[];
extern DynamicTest *HESHW2D_STD_tests[];
// Refuses an option whose maturity is not after the model's current date.
int HESHW2D_STD_ChkMix(Option *opt, Model *mod);

// The zero-coupon price P(0, T) of one curve: exp(-y T) for the flat
// choice (0), otherwise the file's curve at T, linear from (0, 1) to the
// second point, between points, and extrapolated along the last two beyond
// the last maturity (after a message). Returns 0, the reader's error
// (UNABLE_TO_OPEN_FILE, BAD_TESSELATION_FORMAT), or COMPUTATION_FAILED
// (after a message) for a price that is not positive.
int heshw2d_zero_coupon(const char *method, int choice, double y, const char *path, double T,
                        double *P);

// European call (is_call non-zero) or put of the payoff's strike by the
// Fourier-cosine expansion of N >= 2 terms on the approximate
// characteristic function of the linearised model; the call by put-call
// parity. speeds, sigmas and correlations are the model's three vectors.
// Returns 0 with the price written; UNTREATED_CASE (after a message) for a
// non-zero correlation between the variance and a rate or between the two
// rates, a vector too short, or parameters the expansion cannot take (spot
// or strike not positive, kappa_V, sigma_V or a rate speed not positive);
// STEP_NUMBER_TOO_SMALL for N < 2; the errors of heshw2d_zero_coupon;
// COMPUTATION_FAILED for a price that is not finite.
int AP_FourierCosin_HesHw2d(int is_call, NumFunc_1 *payoff, int rd_choice, const char *rd_path,
                            int rf_choice, const char *rf_path, double S0, double T, double V0,
                            double y_d, double y_f, double theta, const KovaVect *speeds,
                            const KovaVect *sigmas, const KovaVect *correlations, int N,
                            double *price);

// The method records, in menu order.
extern PricingMethod HESHW2D_STD_AP_FOURIERCOSINE_HESHW2D;

#endif
