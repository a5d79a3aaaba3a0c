// STDNDc option CDO_HEDGING. CDO tranches seen at a later date, after some
// defaults, for hedging; the nominals are homogeneous.
#include "common/payoff.h"
#include "opt/STDND/STDND.h"
#include "opt/STDNDc/STDNDc.h"

#include <iterator>

namespace {

VAR CDO_HEDGING[STDNDC_NVAR + 1] = {
    {"Number of Companies", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Homogeneous Nominals", QUORVEL_ENUMTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Tranches", QUORVEL_VECTORTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Number of coupon payments per year",
     QUORVEL_INTEGERTYPE,
     {},
     nullptr,
     QUORVEL_ITERABLE,
     0,
     nullptr},
    {"Current date", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Number of defaults at current date",
     QUORVEL_INTEGERTYPE,
     {},
     nullptr,
     QUORVEL_FIXED,
     0,
     nullptr},
    {},
};

int STDNDc_Init(Option *opt, Model *mod) {
  // The pool size follows the model's first parameter at every call.
  if (mod != nullptr && mod->Init != nullptr) mod->Init(mod);
  STDND_size_from_model(&CDO_HEDGING[STDNDC_COMPANIES], mod);
  if (opt->init == 1 && CDO_HEDGING[STDNDC_TRANCHES].Vvalue.V_VECT != nullptr) return 0;
  if (opt->init != 1) {
    opt->nvar = STDNDC_NVAR;
    opt->init = 1;
    opt->settable_count = 5;
    CDO_HEDGING[STDNDC_MATURITY].Vvalue.V_DOUBLE = 5.0;
    CDO_HEDGING[STDNDC_NOMINALS].Vvalue.V_INT = STDNDC_HOMOGENEOUS;
    CDO_HEDGING[STDNDC_NOMINALS].Venum = &QuorvelEnumNull;
    free_quorvel_var(&CDO_HEDGING[STDNDC_TRANCHES]);
    CDO_HEDGING[STDNDC_COUPONS].Vvalue.V_INT = 4;
    CDO_HEDGING[STDNDC_DATE].Vvalue.V_DOUBLE = 1.0;
    CDO_HEDGING[STDNDC_DEFAULTS].Vvalue.V_INT = 5;
  }
  static const double tranches[] = {0.0, 0.03, 0.06, 0.1, 1.0};
  CDO_HEDGING[STDNDC_TRANCHES].Vvalue.V_VECT =
      kova_vect_create_from_ptr(static_cast<int>(std::size(tranches)), tranches);
  return CDO_HEDGING[STDNDC_TRANCHES].Vvalue.V_VECT == nullptr ? 1 : 0;
}

}  // namespace

Option STDNDc_CDO_HEDGING = {"STDNDc",
                             "CDO_HEDGING",
                             CDO_HEDGING,
                             Get_option_gen,
                             FGet_option_gen,
                             Show_option_gen,
                             STDNDc_check_cdo,
                             STDNDc_Init,
                             0,
                             0,
                             0,
                             nullptr};
