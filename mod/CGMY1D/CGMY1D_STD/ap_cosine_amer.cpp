// American put under the CGMY model: the Richardson extrapolation
// (64 B64 - 56 B32 + 14 B16 - B8)/21 of Fourier-cosine Bermudan puts with
// 8, 16, 32 and 64 exercise dates, with 256 terms (1024 for Y < 1 or
// T < 0.1) doubled until the extrapolated price settles.
#include <cstring>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/CGMY1D/CGMY1D_STD/cgmy1d_std.h"

namespace {

enum ApCosineAmerResult { COS_AMER_RES_PRICE = 0, COS_AMER_RES_N = 1 };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
static_assert(kResults.n == COS_AMER_RES_N);

// Half-width of the truncation range in the cumulants' scale.
constexpr double kRangeFactor = 8.0;

int CGMY1D_STD_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, quorvel_no_params)) met->HelpDocName = "ap_cosine_cgmy1d_amer";
  return 0;
}

}  // namespace

int CALC_CGMY1D_STD_AP_Cosine_Amer(void *Opt, void *Mod, PricingMethod *met) {
  const Cgmy1dInputs in = cgmy1d_inputs(Opt, Mod);
  const Cgmy1dModelInputs &m = in.m;
  const double K = in.K(), T = in.T;
  const CgmyLaw law(m.C, m.G, m.M, m.Y, m.r, m.q);
  if (const int refused = cgmy_cosine_check(law, m.S, K, T); refused != 0) return refused;
  return quorvel_guard([&] {
    const CgmyCosinePrice put = cgmy_cosine_american_put_converged(
        law, m.S, K, T, cgmy_cosine_terms(m.Y, T, true), kRangeFactor);
    if (!put.converged)
      Fprintf(0, "AP_Cosine_Amer: the cosine sums have not settled with %d terms\n", put.terms);
    const double price = put.price;
    met->Res[COS_AMER_RES_PRICE].Vvalue.V_DOUBLE = price;
    return quorvel_finite({price});
  });
}

int CHK_OPT_CGMY1D_STD_AP_Cosine_Amer(Option *opt, Model *) {
  return std::strcmp(opt->Name, "PutAmer") == 0 ? 0 : 1;
}

PricingMethod CGMY1D_STD_AP_Cosine_Amer =
    quorvel_method("AP_Cosine_Amer", quorvel_no_params, CALC_CGMY1D_STD_AP_Cosine_Amer, kResults,
                   CHK_OPT_CGMY1D_STD_AP_Cosine_Amer, CHK_ok, CGMY1D_STD_Init);
