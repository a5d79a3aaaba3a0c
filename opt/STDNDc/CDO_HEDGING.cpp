// STDNDc option CDO_HEDGING. CDO tranches seen at a later date, after some
// defaults, for hedging; the nominals are homogeneous.
#include "opt/STDNDc/STDNDc.h"
#include "common/payoff.h"

namespace {

enum { COMPANIES = 0, MATURITY, NOMINALS, TRANCHES, COUPONS, DATE, DEFAULTS, NVAR };

VAR CDO_HEDGING[NVAR + 1] = {
    {"Number of Companies", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Homogeneous Nominals", QUORVEL_ENUMTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Tranches", QUORVEL_VECTORTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Number of coupon payments per year", QUORVEL_INTEGERTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Current date", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Number of defaults at current date", QUORVEL_INTEGERTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {},
};

int STDNDc_Init(Option *opt, Model *mod) {
  // The pool size follows the model's first parameter at every call.
  if (mod != nullptr) {
    if (mod->Init != nullptr) mod->Init(mod);
    if (mod->ModelParams != nullptr) CDO_HEDGING[COMPANIES].Vvalue.V_INT = mod->ModelParams[0].Vvalue.V_INT;
  }
  if (opt->init == 1 && CDO_HEDGING[TRANCHES].Vvalue.V_VECT != nullptr) return 0;
  if (opt->init != 1) {
    opt->nvar = NVAR;
    opt->init = 1;
    opt->settable_count = 5;
    CDO_HEDGING[MATURITY].Vvalue.V_DOUBLE = 5.0;
    CDO_HEDGING[NOMINALS].Vvalue.V_INT = 1;
    CDO_HEDGING[NOMINALS].Venum = &QuorvelEnumNull;
    free_quorvel_var(&CDO_HEDGING[TRANCHES]);
    CDO_HEDGING[COUPONS].Vvalue.V_INT = 4;
    CDO_HEDGING[DATE].Vvalue.V_DOUBLE = 1.0;
    CDO_HEDGING[DEFAULTS].Vvalue.V_INT = 5;
  }
  static const double tranches[5] = {0.0, 0.03, 0.06, 0.1, 1.0};
  CDO_HEDGING[TRANCHES].Vvalue.V_VECT = kova_vect_create_from_ptr(5, tranches);
  return CDO_HEDGING[TRANCHES].Vvalue.V_VECT == nullptr ? 1 : 0;
}

} // namespace

Option STDNDc_CDO_HEDGING = {"STDNDc", "CDO_HEDGING", CDO_HEDGING, QUORVEL_OPTION_GEN_OPS, STDNDc_Init, 0, 0, 0,
                             nullptr};
