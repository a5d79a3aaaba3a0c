// Init steps of pricing-method records whose Init only restores the
// parameters' defaults (and may name the record's help document), written
// once for the records that share them.
#ifndef QUORVEL_COMMON_RECORD_INIT_H
#define QUORVEL_COMMON_RECORD_INIT_H

#include "common/record_builder.h"

// The Init of a record whose parameters are Params: their defaults on the
// first call.
template <const QuorvelVarList &Params>
int quorvel_method_init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, Params);
  return 0;
}

// The same, naming the record's help document Help on that first call.
template <const QuorvelVarList &Params, const char *Help>
int quorvel_method_init_help(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, Params)) met->HelpDocName = Help;
  return 0;
}

#endif
