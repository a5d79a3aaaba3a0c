// The Heston pieces of the Fourier-cosine guarantee methods: the checks of
// the inputs, the put on the policy account and the present value of the
// fees.
#ifndef QUORVEL_MOD_HES1D_HES1D_STDA_HES1D_STDA_COSINE_H
#define QUORVEL_MOD_HES1D_HES1D_STDA_HES1D_STDA_COSINE_H

#include <complex>
#include <cstring>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"

// The Heston variance dynamics and the continuous interest rate.
struct HesAnnuityModel {
  double r, v0, kappa, theta, omega, rho;
};

// Characteristic function E[exp(i u z_t)] of the log-return z_t of the
// account over the horizon t when the fee g is deducted continuously.
std::complex<double> hes_annuity_cf(const HesAnnuityModel &m, double t, double g, double u);

// Value at time 0 of the put (K - W_t)^+ on the account W_t started at s0
// that pays the fee g, by N cosine terms on the range of the fee-free
// log-return over t (its first two cumulants, 20 deviations each side).
double hes_annuity_put(const HesAnnuityModel &m, int N, double s0, double K, double t, double g);

// Cosine terms per standard deviation of the range that resolve the Heston
// log-return: its tails are heavier than the normal's, so its
// characteristic function decays more slowly.
constexpr double HES_COSINE_TERMS_PER_DEVIATION = 1.5;

// 0 when the inputs allow the expansion (positive s0, T, kappa and omega, v0
// and theta not negative, |rho| <= 1, all finite) and N resolves it
// (annuity_cosine_terms_check at HES_COSINE_TERMS_PER_DEVIATION, with
// `valuations` puts in one pricing); otherwise COMPUTATION_FAILED after
// printing why, prefixed by the method's name.
int hes_annuity_check(const char *method, int N, double s0, double T, const HesAnnuityModel &m,
                      double valuations);

// The record of a cosine fee method pricing only the option named
// OptionName: the parameter "SpaceStepNumber" (256 by default; the range hes_annuity_check
// enforces) and the result "Fair Fee".
enum StdaCosineParam { STDA_COSINE_SPACE_STEPS = 0 };
enum StdaCosineResult { STDA_COSINE_FAIR_FEE = 0 };
inline constexpr QuorvelVarList stda_cosine_params =
    quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 256)});
inline constexpr QuorvelVarList stda_cosine_results = quorvel_list({quorvel_result("Fair Fee")});
inline constexpr auto kStdaCosineSpaceSteps =
    quorvel_param<int>(stda_cosine_params, STDA_COSINE_SPACE_STEPS, "SpaceStepNumber");
inline constexpr auto kStdaCosineFairFee =
    quorvel_param<double>(stda_cosine_results, STDA_COSINE_FAIR_FEE, "Fair Fee");
template <const char *OptionName>
constexpr QuorvelAccepts stda_cosine_accepts = quorvel_accepts({OptionName});
template <const char *OptionName>
constexpr PricingMethod stda_cosine_method(const char *name,
                                           int (*compute)(void *, void *, PricingMethod *)) {
  return quorvel_method(name, stda_cosine_params, compute, stda_cosine_results,
                        quorvel_chk_accepts<stda_cosine_accepts<OptionName>>, CHK_ok,
                        quorvel_method_init<stda_cosine_params>);
}

#endif
