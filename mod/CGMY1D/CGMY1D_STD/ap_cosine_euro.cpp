// European call and put under the CGMY model by the Fourier-cosine
// expansion of the density of ln(S_T/K): the put is the discounted sum of
// the density's coefficients times the payoff's, the call follows by
// put-call parity. The number of terms starts at 128 (1024 for Y < 1 or
// T < 0.1) and is doubled until the sum settles.
#include <cmath>
#include <cstring>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/CGMY1D/CGMY1D_STD/cgmy1d_std.h"

namespace {

enum ApCosineEuroResult { COS_EURO_RES_PRICE = 0, COS_EURO_RES_N = 1 };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
static_assert(kResults.n == COS_EURO_RES_N);

// Half-width of the truncation range in the cumulants' scale.
constexpr double kRangeFactor = 10.0;

int CGMY1D_STD_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, quorvel_no_params)) met->HelpDocName = "ap_cosine_cgmy1d_euro";
  return 0;
}

}  // namespace

int CALC_CGMY1D_STD_AP_Cosine_Euro(void *Opt, void *Mod, PricingMethod *met) {
  const Cgmy1dInputs in = cgmy1d_inputs(Opt, Mod);
  const Cgmy1dModelInputs &m = in.m;
  const double K = in.K(), T = in.T;
  const CgmyLaw law(m.C, m.G, m.M, m.Y, m.r, m.q);
  if (const int refused = cgmy_cosine_check(law, m.S, K, T); refused != 0) return refused;
  return quorvel_guard([&] {
    const CgmyCosinePrice put = cgmy_cosine_european_put_converged(
        law, m.S, K, T, cgmy_cosine_terms(m.Y, T, false), kRangeFactor);
    if (!put.converged)
      Fprintf(0, "AP_Cosine_Euro: the cosine sum has not settled with %d terms\n", put.terms);
    double price = put.price;
    if (in.payoff->Compute == Call) price += m.S * std::exp(-m.q * T) - K * std::exp(-m.r * T);
    met->Res[COS_EURO_RES_PRICE].Vvalue.V_DOUBLE = price;
    return quorvel_finite({price});
  });
}

int CHK_OPT_CGMY1D_STD_AP_Cosine_Euro(Option *opt, Model *) {
  return (std::strcmp(opt->Name, "CallEuro") == 0 || std::strcmp(opt->Name, "PutEuro") == 0) ? 0
                                                                                             : 1;
}

PricingMethod CGMY1D_STD_AP_Cosine_Euro =
    quorvel_method("AP_Cosine_Euro", quorvel_no_params, CALC_CGMY1D_STD_AP_Cosine_Euro, kResults,
                   CHK_OPT_CGMY1D_STD_AP_Cosine_Euro, CHK_ok, CGMY1D_STD_Init);
