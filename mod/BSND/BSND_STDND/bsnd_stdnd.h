// The pricing BSND_STDND: the standard N-asset options under the
// N-dimensional Black-Scholes model, and what its methods share.
#ifndef QUORVEL_MOD_BSND_BSND_STDND_BSND_STDND_H
#define QUORVEL_MOD_BSND_BSND_STDND_BSND_STDND_H

#include "common/catalogue.h"
#include "common/compute_guard.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_vector.h"
#include "mod/BSND/bsnd.h"
#include "opt/STDND/STDND.h"

extern Pricing BSND_STDND_pricing;
extern PricingMethod *BSND_STDND_methods[];
extern DynamicTest *BSND_STDND_tests[];
int BSND_STDND_ChkMix(Option *opt, Model *mod);

// The option as the methods read it: time to maturity T (option "Maturity"
// minus the model's "Current Date"), the payoff record, its strike and the
// exercise flag (1 American).
struct BsndOptionInputs {
  double T;
  NumFunc_nd *payoff;
  double K;
  int american;
};
inline BsndOptionInputs bsnd_option_inputs(const void *Opt, const BsndInputs &m) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  BsndOptionInputs o;
  o.T = kStdndMaturity(opt) - m.t0;
  o.payoff = kStdndPayoff(opt);
  o.K = kStdndPayoffStrike(o.payoff->Par);
  o.american = kStdndExercise(opt);
  return o;
}

// Option checks shared by several methods.
inline int bsnd_stdnd_american_only(const Option *opt) {
  return kStdndExercise(opt->OptionParams) == 1 ? 0 : 1;
}
// 0 when the option's name is one of names (null-terminated), else 1.
int bsnd_stdnd_option_named(const Option *opt, const char *const *names);
// The option check of the methods that price every American option.
inline int bsnd_stdnd_chk_american(Option *opt, Model *) { return bsnd_stdnd_american_only(opt); }

// The option's number of assets, at least 1 (1 without an option): the
// size of the methods' vector results.
inline int bsnd_stdnd_option_size(const Option *opt) {
  int size = 1;
  if (opt != nullptr && opt->OptionParams != nullptr) size = kStdndSize(opt->OptionParams);
  return size < 1 ? 1 : size;
}
// A vector result of n entries: zeros when it is created, else resized.
inline void bsnd_stdnd_size_result(KovaVect *&v, int n) {
  if (v == nullptr)
    v = kova_vect_create_from_zero(n);
  else
    kova_vect_resize(v, n);
}

// The compute step of a method whose N results are real numbers: each set
// to 0 first (a failed run leaves no result of an earlier one behind), the
// model's consistency check, then body(m, o, out) under the guard with the
// model's and the option's inputs; out[k] becomes the k-th result when the
// body succeeds.
template <int N, class Body>
int bsnd_stdnd_compute(void *Opt, void *Mod, PricingMethod *met, Body &&body) {
  for (int k = 0; k < N; k++) met->Res[k].Vvalue.V_DOUBLE = 0.0;  // raw: N results by position
  const VAR *mod = static_cast<const VAR *>(Mod);
  if (const int st = bsnd_inputs_consistent(mod); st != 0) return st;
  const BsndInputs m = bsnd_model_inputs(mod);
  const BsndOptionInputs o = bsnd_option_inputs(Opt, m);
  double out[N] = {};
  const int st = quorvel_guard([&] { return body(m, o, out); });
  if (st != 0) return st;
  for (int k = 0; k < N; k++) met->Res[k].Vvalue.V_DOUBLE = out[k];  // raw: as above
  return 0;
}

// The method records, in menu order.
extern PricingMethod BSND_STDND_AP_CarmonaDurrleman;
extern PricingMethod BSND_STDND_MC_BSDE_Labart;
extern PricingMethod BSND_STDND_MC_Jourdain_Davure;
extern PricingMethod BSND_STDND_MC_LongstaffSchwartzND;
extern PricingMethod BSND_STDND_MC_TsitsiklisVanRoyND;
extern PricingMethod BSND_STDND_MC_BarraquandMartineauND;
extern PricingMethod BSND_STDND_MC_QuantizationND;
extern PricingMethod BSND_STDND_MC_RandomQuantizationND;
extern PricingMethod BSND_STDND_MC_QuantizationStoredND;
extern PricingMethod BSND_STDND_MC_BroadieGlassermannND;
extern PricingMethod BSND_STDND_MC_AndersenBroadieND;
extern PricingMethod BSND_STDND_MC_MalliavinAmer;
extern PricingMethod BSND_STDND_MC_JainOosterleeND;
extern PricingMethod BSND_STDND_MC_JainOosterlee1ND;
extern PricingMethod BSND_STDND_MC_Davure_dual;
extern PricingMethod BSND_STDND_AP_MultiSpread;
extern PricingMethod BSND_STDND_FD_GreedySvd;
extern PricingMethod BSND_STDND_MC_LongstaffSchwartz_chaos;

// Kernels of the methods, for the benchmarks.
// A run of the stochastic grid method: the assets' spots, volatilities and
// dividend yields, their correlation, the maturity T, the strike K, the
// continuous rate r; M exercise dates T/M apart, N paths from the
// generator of that index, regression degree p.
struct BsndJainOosterleeRun {
  const KovaVect *spot, *sigma, *divid;
  double rho, T, K, r;
  int M;
  long N;
  int generator, p;
};
// The stochastic grid method for the Bermudan call on the maximum of the
// assets: the path estimator into *price and, when error is not null, its
// standard error. Returns 0, or an error index after a message.
int MC_JainOosterleeND(const BsndJainOosterleeRun &run, double *price, double *error = nullptr);
// A run of the Malliavin method: the assets' spots, dividend yields and
// volatilities, the payoff, N paths from the generator of that index, the
// maturity T, the continuous rate r, the correlation rho, n dates T/n apart.
struct BsndMalliavinRun {
  const KovaVect *spot;
  NumFunc_nd *payoff;
  const KovaVect *divid, *sigma;
  long N;
  int generator;
  double T, r, rho;
  int n;
};
// The Malliavin method for the Bermudan option of payoff on independent
// assets (rho must be 0): the price and the half-width of its 95 %
// interval. Returns 0, or an error index after a message.
int ImprovedMalliavin(const BsndMalliavinRun &run, double *price, double *error);

#endif
