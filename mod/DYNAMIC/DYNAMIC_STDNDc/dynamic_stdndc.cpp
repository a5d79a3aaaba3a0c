// The pricing record DYNAMIC_STDNDc, its method table and the option check
// of its homogeneous-pool methods.
#include "mod/DYNAMIC/DYNAMIC_STDNDc/dynamic_stdndc.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/error_msg.h"
#include "common/math/cdo/cdo_tranches.h"
#include "mod/COPULA/stdndc_option_slots.h"
#include "opt/STDNDc/STDNDc.h"

// Gathers the CDO methods of the dynamic credit model into one pricing record and gives them
// shared steps. The option checks screen by option name, and the initialiser fills a record's
// defaults and vector results. For pricers that report legs, helpers read the inputs, size the leg
// vectors and store each tranche; sizing must come first, as storing writes straight into the
// vectors.
int DYNAMIC_STDNDc_ChkMix(Option *, Model *) { return 0; }

int DYNAMIC_STDNDc_homogeneous_cdo(Option *opt) {
  if (opt == nullptr || opt->Name == nullptr || std::strcmp(opt->Name, "CDO") != 0) return 1;
  // The nominals are read only once the name has matched, so other options leave before their
  // parameters are touched.
  if (kStdndcNominals(opt->OptionParams) == STDNDC_HOMOGENEOUS) return 0;
  std::fputs("Only homogeneous nominals are accepted\n", stdout);
  std::fflush(stdout);
  return 1;
}

int DYNAMIC_STDNDc_cdo_hedging(Option *opt) {
  return opt != nullptr && opt->Name != nullptr && std::strcmp(opt->Name, "CDO_HEDGING") == 0 ? 0
                                                                                              : 1;
}

int DYNAMIC_STDNDc_cdo_inputs(const char *method, const void *Opt, const void *Mod,
                              double max_dates, DynamicCdoInputs *in) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  in->T = kStdndcMaturity(opt);
  in->points = kStdndcTranches(opt);
  in->per_year = kStdndcCoupons(opt);
  in->n = kDynamicCompanies(mod);
  in->r = kDynamicInterest(mod);
  in->R = kDynamicRecovery(mod);
  // The points must pass this check before their size is used below; on an error m stays unset.
  if (int err = cdo_tranches_check(method, in->points)) return err;
  // No coupon date leaves no premium leg.
  if (int err = cdo_coupon_dates(method, in->per_year, in->T, max_dates, &in->d)) return err;
  // Tranches lie between neighbouring points: 0, 0.03, 0.06 and 0.1 give m = 3.
  in->m = in->points->size - 1;
  return 0;
}

int DYNAMIC_STDNDc_leg_results(PricingMethod *met, int m) {
  for (const QuorvelParam<KovaVect *> &leg : {kDynamicCdoPrice, kDynamicCdoDLeg, kDynamicCdoPLeg})
    if (int err = cdo_tranche_prices_resize(&leg(met->Res), m)) return err;
  return 0;
}

int DYNAMIC_STDNDc_store_legs(PricingMethod *met, int j, double D, double P) {
  // D = 0.02 and P = 4 give 50 basis points. A zero P gives infinity or NaN, which is still stored
  // before the return value reports it.
  const double price = 10000.0 * D / P;
  kDynamicCdoPLeg(met->Res)->array[j] = P;
  kDynamicCdoDLeg(met->Res)->array[j] = D;
  kDynamicCdoPrice(met->Res)->array[j] = price;
  return std::isfinite(P) && std::isfinite(D) && std::isfinite(price) ? 0 : COMPUTATION_FAILED;
}

int DYNAMIC_STDNDc_Init(PricingMethod *met, Option *opt) {
  const QuorvelVarList *params = &quorvel_no_params;
  const char *hint = nullptr;
  // Records are told apart by address; one that matches no branch keeps the empty parameter list
  // and a null hint.
  if (met == &DYNAMIC_STDNDc_EberleinFreyVHammerstein) {
    params = &DYNAMIC_EFVH_PARAMS;
    hint = "EFVH_pricing_cdo";
  } else if (met == &DYNAMIC_STDNDc_Hedging_CousinFermanianLaurent) {
    params = &DYNAMIC_LCF_PARAMS;
    hint = "LCF_cdo_hedging";
  } else if (met == &DYNAMIC_STDNDc_Hedging_FreyBackhaus) {
    hint = "FB_cdo_hedging";
  } else if (met == &DYNAMIC_STDNDc_Herbertsson) {
    hint = "Herbertsson_cdo";
  }
  if (quorvel_method_defaults(met, *params)) met->HelpDocName = hint;
  // Without option parameters there is no tranche list to size the vectors by, so only the
  // defaults are set.
  if (opt == nullptr || opt->OptionParams == nullptr) return 0;
  for (int i = 0; i < QUORVEL_METHOD_NPAR && met->Res[i].Vname != nullptr; i++)
    if (met->Res[i].Vtype == QUORVEL_VECTORTYPE)
      cdo_tranche_prices_init(&met->Res[i].Vvalue.V_VECT,  // raw: every vector result, by type
                              kStdndcTranches(opt->OptionParams));
  return 0;
}

// The null pointer ends the list, so new records go before it.
PricingMethod *DYNAMIC_STDNDc_methods[] = {
    &DYNAMIC_STDNDc_RogersDiGraziano,     &DYNAMIC_STDNDc_Hedging_CousinFermanianLaurent,
    &DYNAMIC_STDNDc_Hedging_FreyBackhaus, &DYNAMIC_STDNDc_EberleinFreyVHammerstein,
    &DYNAMIC_STDNDc_Herbertsson,          nullptr};

DynamicTest *DYNAMIC_STDNDc_tests[] = {nullptr};

Pricing DYNAMIC_STDNDc_pricing = {"DYNAMIC_STDNDc", DYNAMIC_STDNDc_methods, DYNAMIC_STDNDc_tests,
                                  DYNAMIC_STDNDc_ChkMix};
