// European and American puts and calls under the CGMY model by the
// Fourier-cosine expansion of the density of ln(S_T/K); one body serves both
// records, the exercise a template flag.
// - AP_Cosine_Euro: the put is the discounted sum of the density's
//   coefficients times the payoff's, the call follows by put-call parity.
//   The number of terms starts at 128 (1024 for Y < 1 or T < 0.1) and is
//   doubled until the sum settles.
// - AP_Cosine_Amer, the American put: the Richardson extrapolation
//   (64 B64 - 56 B32 + 14 B16 - B8)/21 of Fourier-cosine Bermudan puts with
//   8, 16, 32 and 64 exercise dates, with 256 terms (1024 for Y < 1 or
//   T < 0.1) doubled until the extrapolated price settles.
#include <cmath>
#include <cstring>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/CGMY1D/CGMY1D_STD/cgmy1d_std.h"

namespace {

enum ApCosineResult { COS_RES_PRICE = 0, COS_RES_N = 1 };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
static_assert(kResults.n == COS_RES_N);
constexpr auto kResultPrice = quorvel_param<double>(kResults, COS_RES_PRICE, "Price");

constexpr char kAmerHelp[] = "ap_cosine_cgmy1d_amer";
constexpr char kEuroHelp[] = "ap_cosine_cgmy1d_euro";

template <bool American>
int price_cosine(void *Opt, void *Mod, PricingMethod *met) {
  // Half-width of the truncation range in the cumulants' scale.
  constexpr double kRangeFactor = American ? 8.0 : 10.0;
  const Cgmy1dInputs in = cgmy1d_inputs(Opt, Mod);
  const Cgmy1dModelInputs &m = in.m;
  const double K = in.K(), T = in.T;
  const CgmyLaw law(m.C, m.G, m.M, m.Y, m.r, m.q);
  if (const int refused = cgmy_cosine_check(law, m.S, K, T); refused != 0) return refused;
  return quorvel_guard([&] {
    const int terms = cgmy_cosine_terms(m.Y, T, American);
    const CgmyCosinePrice put =
        American ? cgmy_cosine_american_put_converged(law, m.S, K, T, terms, kRangeFactor)
                 : cgmy_cosine_european_put_converged(law, m.S, K, T, terms, kRangeFactor);
    if (!put.converged)
      Fprintf(0,
              American ? "AP_Cosine_Amer: the cosine sums have not settled with %d terms\n"
                       : "AP_Cosine_Euro: the cosine sum has not settled with %d terms\n",
              put.terms);
    double price = put.price;
    if (!American && in.payoff->Compute == Call)
      price += m.S * std::exp(-m.q * T) - K * std::exp(-m.r * T);
    kResultPrice(met->Res) = price;
    return quorvel_finite({price});
  });
}

template <bool American>
constexpr QuorvelAccepts accepts = American ? quorvel_accepts({"PutAmer"}) : quorvel_call_put_euro;

}  // namespace

PricingMethod CGMY1D_STD_AP_Cosine_Euro =
    quorvel_method("AP_Cosine_Euro", quorvel_no_params, price_cosine<false>, kResults,
                   quorvel_chk_accepts<accepts<false>>, CHK_ok,
                   quorvel_method_init_help<quorvel_no_params, kEuroHelp>);

PricingMethod CGMY1D_STD_AP_Cosine_Amer =
    quorvel_method("AP_Cosine_Amer", quorvel_no_params, price_cosine<true>, kResults,
                   quorvel_chk_accepts<accepts<true>>, CHK_ok,
                   quorvel_method_init_help<quorvel_no_params, kAmerHelp>);
