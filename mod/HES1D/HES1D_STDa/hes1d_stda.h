// The pricing HES1D_STDa: variable-annuity guarantees under the Heston
// model. Every method returns the fair fee, the yearly fee deducted
// continuously from the policy account at which the contract is worth its
// premium (withdrawal benefits) or the guarantee is worth the fees it earns
// (maturity, death and income benefits).
#ifndef QUORVEL_MOD_HES1D_HES1D_STDA_HES1D_STDA_H
#define QUORVEL_MOD_HES1D_HES1D_STDA_HES1D_STDA_H

#include <vector>

#include "common/catalogue.h"
#include "common/math/withdrawal/withdrawal_benefits.h"
#include "common/payoff.h"
#include "kova/kova_vector.h"
#include "mod/HES1D/HES1D_STDa/hes1d_stda_cosine.h"
#include "mod/HES1D/hes1d.h"
#include "opt/STDa/STDa.h"

extern Pricing HES1D_STDa_pricing;
extern PricingMethod *HES1D_STDa_methods[];
extern DynamicTest *HES1D_STDa_tests[];
// Accepts every option of the family.
int HES1D_STDa_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod HES1D_STDa_FD_HybridTree_GLWB_HES;
extern PricingMethod HES1D_STDa_FD_GMWB_HES;
extern PricingMethod HES1D_STDa_AP_FOURIERCOSINE_GMMB_HES;
extern PricingMethod HES1D_STDa_AP_FOURIERCOSINE_GMDB_HES;
extern PricingMethod HES1D_STDa_AP_FOURIERCOSINE_GMIB_HES;

// Fair fee of the lifetime withdrawal benefit of the terms given, under the
// model m over T years, on the hybrid tree (variance tree, theta scheme on
// the account grid, theta_s the implicit weight): n_y time steps a year, N
// grid intervals; the death probabilities are read from the terms' file.
// Writes the fee into *fair_fee and returns 0, or an error
// index: UNABLE_TO_OPEN_FILE or COMPUTATION_FAILED (after a message) for an
// unreadable mortality table, unusable inputs or a fee search that does not
// converge.
int Fd_HybridTree_GLWB_Hes(const StdaGlwbTerms &terms, const Hes1dModelInputs &m, double T, int n_y,
                           int N, double theta_s, double *fair_fee);

// The anniversary rule of policy year y on the column P of contract values
// at the increasing account values S (N + 1 of them), on the nodes 1 ..
// N - 1: with a ratchet, the value at an account S_l above s0 becomes S_l/s0
// times the value at s0, swept upward through the partly updated values;
// then no withdrawal (|gamma| < 1e-6) keeps the better of holding and the
// bonus, gamma <= 1 withdraws gamma times the guaranteed amount, and
// gamma > 1 keeps the better of holding and the guaranteed withdrawal with
// a charged partial surrender of the fraction gamma - 1. scratch receives
// the working copy the rule reads. Nodes 0 and N take their neighbours'.
void hes_glwb_anniversary(const std::vector<double> &S, double *P, double s0, int y, bool ratchet,
                          double gamma, const GlwbTables &tab, std::vector<double> *scratch);

// Fourier-cosine kernels: each writes the fair fee into *fair_fee and
// returns 0, or returns COMPUTATION_FAILED (after printing why) when the
// inputs leave no expansion or the fee search does not converge. m holds
// the rate and the variance's parameters, N the expansion's terms.
int AP_FourierCosine_GMMB_Hes(const HesAnnuityModel &m, double s0, double T, double beta,
                              double delta, int N, double *fair_fee);
int AP_FourierCosine_GMDB_Hes(const HesAnnuityModel &m, double s0, double T, double beta,
                              double delta, double mu, int N, double *fair_fee);
int AP_FourierCosine_GMIB_Hes(const HesAnnuityModel &m, double s0, double T, double n_a,
                              double g_min, double beta, double delta, int N, double *fair_fee);

#endif
