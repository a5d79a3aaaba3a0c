// Init steps of pricing-method records whose Init only restores the
// parameters' defaults (and may name the record's help document, or show the
// error results a Monte Carlo generator allows), written once for the records
// that share them.
#ifndef QUORVEL_COMMON_RECORD_INIT_H
#define QUORVEL_COMMON_RECORD_INIT_H

#include "common/record_builder.h"
#include "kova/kova_rand.h"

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

// Monte Carlo records: the results first to end - 1 (standard errors and
// confidence bounds) are hidden when the generator chosen in parameter gen
// is quasi-random, whose points give no standard error, and shown otherwise.
inline void quorvel_mc_error_visibility(PricingMethod *met, int gen, int first, int end) {
  const int g = met->Par[gen].Vvalue.V_INT;
  const bool quasi = g >= 0 && g <= 13 && kova_rand_or_quasi(g) == 1;
  for (int k = first; k < end; k++)
    met->Res[k].Viterable = quasi ? QUORVEL_HIDDEN : QUORVEL_ITERABLE;
}

// The Init of a Monte Carlo record: the defaults of Params on the first call,
// then on every call the error results First to End - 1 shown or hidden by
// the generator in parameter Gen.
template <const QuorvelVarList &Params, int Gen, int First = RES_ERROR_PRICE, int End = RES_MC_N>
int quorvel_method_init_mc(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, Params);
  quorvel_mc_error_visibility(met, Gen, First, End);
  return 0;
}

// The same, naming the record's help document Help on the first call.
template <const QuorvelVarList &Params, const char *Help, int Gen>
int quorvel_method_init_mc_help(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, Params)) met->HelpDocName = Help;
  quorvel_mc_error_visibility(met, Gen, RES_ERROR_PRICE, RES_MC_N);
  return 0;
}

#endif
