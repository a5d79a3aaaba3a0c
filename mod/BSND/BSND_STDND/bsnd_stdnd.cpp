// The pricing record BSND_STDND: its method table in menu order and the
// mixing check.
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"

#include <cstring>

#include "common/date_check.h"
#include "common/error_msg.h"
#include "kova/kova_vector.h"

// Screens a model and option pair before pricing and supplies the record that publishes this check
// with the method and test tables. The date test runs first and returns at once, so a pair failing
// both tests reports only the date. A result of 0 accepts the pair and 1 refuses it.
int BSND_STDND_ChkMix(Option *opt, Model *mod) {
  const double now = kBsndCurrentDate(mod->ModelParams);
  const double maturity = kStdndMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  // The equicorrelation matrix of d assets is positive definite only for a
  // correlation above -1/(d - 1); below it every factorisation fails.
  const KovaVect *spot = kBsndSpot(mod->ModelParams);
  // The spot vector's own length takes precedence; the model's size parameter serves only when
  // there is no vector.
  const int d = spot != nullptr ? spot->size : kBsndSize(mod->ModelParams);
  const double rho = kBsndCorrelation(mod->ModelParams);
  // Multiplying by d - 1 avoids a division, and the bound itself is refused because the matrix is
  // singular there. With d = 3, rho = -0.5 gives -1.0 and is refused, while -0.4 gives -0.8 and
  // passes. A single asset has no pair to correlate, so its rho is not tested.
  if (d > 1 && rho * (d - 1) <= -1.0) {
    Fprintf(2, "The correlation must be greater than -1/(Model Size - 1)!\n");
    return 1;
  }
  return 0;
}

// The result follows the check convention, 0 for a match, so option checks can return it directly.
// The comparison is exact and case-sensitive, and an option without a name matches nothing.
int bsnd_stdnd_option_named(const Option *opt, const char *const *names) {
  for (const char *const *n = names; *n != nullptr; n++)
    if (opt->Name != nullptr && std::strcmp(opt->Name, *n) == 0) return 0;
  return 1;
}

// Menu order.
PricingMethod *BSND_STDND_methods[] = {&BSND_STDND_AP_CarmonaDurrleman,
                                       &BSND_STDND_MC_BSDE_Labart,
                                       &BSND_STDND_MC_Jourdain_Davure,
                                       &BSND_STDND_MC_LongstaffSchwartzND,
                                       &BSND_STDND_MC_TsitsiklisVanRoyND,
                                       &BSND_STDND_MC_BarraquandMartineauND,
                                       &BSND_STDND_MC_QuantizationND,
                                       &BSND_STDND_MC_RandomQuantizationND,
                                       &BSND_STDND_MC_QuantizationStoredND,
                                       &BSND_STDND_MC_BroadieGlassermannND,
                                       &BSND_STDND_MC_AndersenBroadieND,
                                       &BSND_STDND_MC_MalliavinAmer,
                                       &BSND_STDND_MC_JainOosterleeND,
                                       &BSND_STDND_MC_JainOosterlee1ND,
                                       &BSND_STDND_MC_Davure_dual,
                                       &BSND_STDND_AP_MultiSpread,
                                       &BSND_STDND_FD_GreedySvd,
                                       &BSND_STDND_MC_LongstaffSchwartz_chaos,
                                       nullptr};

// Holds just the terminator, so the pricing has no dynamic tests.
DynamicTest *BSND_STDND_tests[] = {nullptr};

Pricing BSND_STDND_pricing = {"BSND_STDND", BSND_STDND_methods, BSND_STDND_tests,
                              BSND_STDND_ChkMix};
