// The pricing MERHES1D_STD: European options under the Bates model, and
// what its methods share.
#ifndef QUORVEL_MOD_MERHES1D_MERHES1D_STD_MERHES1D_STD_H
#define QUORVEL_MOD_MERHES1D_MERHES1D_STD_MERHES1D_STD_H

#include <cstring>
#include <vector>

#include "common/catalogue.h"
#include "common/compute_guard.h"
#include "common/math/fourier/levy_diffusion_vanilla.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/MERHES1D/merhes1d.h"
#include "opt/STD/STD.h"

extern Pricing MERHES1D_STD_pricing;
extern PricingMethod *MERHES1D_STD_methods[];
extern DynamicTest *MERHES1D_STD_tests[];
// 1 after a message when the current date is not before maturity, else 0.
int MERHES1D_STD_ChkMix(Option *opt, Model *mod);

// The inputs every compute function reads: the model's, the time to
// maturity and the option's payoff record.
struct Merhes1dInputs {
  Merhes1dModelInputs m;
  double T;
  NumFunc_1 *payoff;

  double K() const { return kStdPayoffStrike(payoff->Par); }
  bool is_put() const { return payoff->Compute == Put; }
};

inline Merhes1dInputs merhes1d_inputs(void *Opt, void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  Merhes1dInputs in;
  in.m = merhes1d_model_inputs(Mod);
  in.T = kStdMaturity(opt) - in.m.t0;
  in.payoff = kStdPayoff(opt);
  return in;
}

// The closed forms need a stochastic variance: with a zero volatility of
// variance they print "BLACK-SHOLES MODEL\n\n\n" on the screen and return
// COMPUTATION_FAILED. Returns 0 otherwise.
int merhes1d_std_zero_vol_of_variance(double sigma);

// Option checks shared by the methods: by the option's exact name.
inline constexpr QuorvelAccepts merhes1d_std_call_euro_only = quorvel_accepts({"CallEuro"});
inline constexpr QuorvelAccepts merhes1d_std_put_euro_only = quorvel_accepts({"PutEuro"});

// Input record of calc_price_svj.
struct svj_params {
  double phi;  // +1 call, -1 put
  int type_f;  // 1 the two-probability form, 2 the single-integral form
  double S, K, T, r, divid;
  int heston;  // 1: stochastic variance present
  double kappa, teta, sigma, rho, V0;
  int merton;             // 1: jumps present
  double lambda0, m0, v;  // jump intensity, mean and standard deviation of the log jump
};

// Price and delta of the European call (phi = 1) or put (phi = -1) from the
// characteristic function of the log-price, by 10-point Gauss-Legendre rules
// on consecutive sub-intervals of the frequency axis (length 10 for the
// two-probability form, 1 for the single-integral form), stopping after the
// first sub-interval whose contribution is at most 1e-12 in magnitude and in
// any case at frequency 1000. The logarithm in the Heston part is followed
// across its branch cut as the frequency grows. Returns 0; COMPUTATION_FAILED
// after a message for a type_f other than 1 or 2 or a result that is not
// finite (nothing written then).
int calc_price_svj(const svj_params *p, double *price, double *delta);

// Standalone closed forms: the call or put of strike payoff "Strike" at
// maturity T (years from now) with the model values of m, its continuous
// rates r and q used as given and its jump variance v (m.t0 is not read).
int CFCallMertonHeston(NumFunc_1 *payoff, const Merhes1dModelInputs &m, double T, double *price,
                       double *delta);
int CFPutMertonHeston(NumFunc_1 *payoff, const Merhes1dModelInputs &m, double T, double *price,
                      double *delta);

// First-order expansion of a European call (the payoff's Compute is Call)
// or put: Alos' Heston decomposition plus the jumps to first order in
// lambda T, the log jump size normal with mean m and variance v (the model
// values of in; in.t0 is not read), at maturity T. Writes price and delta;
// returns 0.
int ApAlosBates(NumFunc_1 *payoff, const Merhes1dModelInputs &in, double T, double *price,
                double *delta);

// Exact expectations at T of polynomials in the log-spot (coefficients of
// 1, x, ..., x^k, k <= n) from the exponential of the Bates generator on
// the monomials x^i V^j of total degree at most n. Returns 0 or an error
// index.
int merhes_poly_expectations(const Merhes1dModelInputs &m, double T, int n,
                             const std::vector<std::vector<double>> &polys,
                             std::vector<double> *out);

// The option and the model as a Bates Levy_diffusion for the Carr-Madan and
// Attari pricers of the Fourier kit, or in err the refusal (after its message)
// of a zero volatility of variance, inputs out of range or, for the
// Carr-Madan pricer (carr_madan), a maturity past the explosion of the
// moment that pricer needs.
LevyDiffusionLaw merhes1d_std_bates_law(void *Opt, void *Mod, bool carr_madan);

// The method records, in menu order.
extern PricingMethod MERHES1D_STD_CF_CallMertonHeston;
extern PricingMethod MERHES1D_STD_CF_PutMertonHeston;
extern PricingMethod MERHES1D_STD_CF_CarrMertonHeston;
extern PricingMethod MERHES1D_STD_CF_AttariMertonHeston;
extern PricingMethod MERHES1D_STD_MC_Alfonsi_Bates;
extern PricingMethod MERHES1D_STD_AP_Alos_Bates;
extern PricingMethod MERHES1D_STD_MC_Polynomial;
extern PricingMethod MERHES1D_STD_MC_HybridTree_Bates;
extern PricingMethod MERHES1D_STD_FD_HybridTree_Bates;
extern PricingMethod MERHES1D_STD_FD_NataliniBriani_MERHES;
extern PricingMethod MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates;
extern PricingMethod MERHES1D_STD_MC_AM_Alfonsi_AndersenBroadie_Bates;

#endif
