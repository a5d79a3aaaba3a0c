// Init step of method records whose defaults are written on the first
// initialisation in the process only (the jump models' Wiener-Hopf records
// among them): afterwards their parameters keep the values last stored in
// them, also when the record is initialised again.
#ifndef QUORVEL_COMMON_DEFAULTS_ONCE_H
#define QUORVEL_COMMON_DEFAULTS_ONCE_H

#include "common/catalogue.h"
#include "common/record_builder.h"

// *written is the record's own flag, set on the first call; help, when not
// null, is the name of the record's help document, written with the
// defaults. Marks the record initialised and returns 0.
inline int jump_method_defaults_once(PricingMethod *met, const QuorvelVarList &params,
                                     bool *written, const char *help = nullptr) {
  if (!*written) {
    *written = true;
    met->init = 0;
    quorvel_method_defaults(met, params);
    if (help != nullptr) met->HelpDocName = help;
  }
  met->init = 1;
  return 0;
}

// The Init of a record whose parameter list is Params, with its own flag:
// each list (an object of the record's file) gets its own instance.
template <const QuorvelVarList &Params>
int jump_method_init_once(PricingMethod *met, Option *) {
  static bool written = false;
  return jump_method_defaults_once(met, Params, &written);
}

// The same, naming the record's help document Help when the defaults are
// written.
template <const QuorvelVarList &Params, const char *Help>
int jump_method_init_once_help(PricingMethod *met, Option *) {
  static bool written = false;
  return jump_method_defaults_once(met, Params, &written, Help);
}

#endif
