// The families' bounds functions, by family identifier. A family whose
// payoffs allow no sure bound is listed without one, with the reason: a
// refusal of a correct price is as bad as a wrong price.
#include <cstring>

#include "opt/family_bounds.h"

namespace {

struct FamilyBoundsEntry {
  const char *family;
  QuorvelFamilyBounds bounds;
};

constexpr FamilyBoundsEntry kFamilyBounds[] = {
    {"STD", STD_price_bounds},
    {"LIM", LIM_price_bounds},
    {"LIMDISC", LIMDISC_price_bounds},
    {"DOUBLIM", DOUBLIM_price_bounds},
    {"PAD", PAD_price_bounds},
    {"VOL", VOL_price_bounds},
    {"STD2D", STD2D_price_bounds},
    {"STDND", STDND_price_bounds},
    // Callable convertible bonds: the methods report the value of the
    // callable bond net of the issuer's rights, under a defaultable stock;
    // no bound claimed.
    {"CALLABLE", nullptr},
    {"STDi", STDi_price_bounds},
    // Callable exotic rate products: the holder's value nets coupons paid and
    // received and takes either sign; no bound claimed.
    {"EXOi", nullptr},
    // Credit default swap: its price is the difference of its legs, of
    // either sign; no bound claimed.
    {"STDc", nullptr},
    {"STDNDc", STDNDc_price_bounds},
    {"STDf", STDf_price_bounds},
    {"STDg", STDg_price_bounds},
    {"STD2Dg", STD2Dg_price_bounds},
    // Insurance guarantees and risk measures: fees, capital and guarantee
    // values of contracts whose cash flows take either sign; no bound
    // claimed.
    {"STDa", nullptr},
    {"STDz", nullptr},
    // Values at risk and credit value adjustments: risk measures, not
    // prices of a payoff; no bound claimed.
    {"STDr", nullptr},
    {"STDNDr", nullptr},
    // Optimal execution: a cost of trading, no option price; no bound
    // claimed.
    {"STDt", nullptr},
    {"STDx", STDx_price_bounds},
};

}  // namespace

QuorvelFamilyBounds quorvel_family_bounds(const char *family) {
  if (family == nullptr) return nullptr;
  for (const FamilyBoundsEntry &e : kFamilyBounds)
    if (std::strcmp(e.family, family) == 0) return e.bounds;
  return nullptr;
}
