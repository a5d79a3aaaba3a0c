// STDNDc option CDO_HEDGING. CDO tranches seen at a later date, after some
// defaults, for hedging; the nominals are homogeneous.
#include "common/payoff.h"
#include "opt/STDNDc/STDNDc.h"

namespace {

constinit std::array<VAR, STDNDC_NVAR + 1> CDO_HEDGING =
    STDNDc_vars({QUORVEL_HIDDEN, 1}, {QUORVEL_FIXED, 0});

int STDNDc_Init(Option *opt, Model *mod) {
  if (STDNDc_init_defaults(CDO_HEDGING.data(), opt, mod, 5, 1.0, 5))
    CDO_HEDGING[STDNDC_NOMINALS].Venum = &QuorvelEnumNull;
  return STDNDc_default_tranches(CDO_HEDGING.data());
}

}  // namespace

constinit Option STDNDc_CDO_HEDGING = STDNDc_option("CDO_HEDGING", CDO_HEDGING.data(), STDNDc_Init);
