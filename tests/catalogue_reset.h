// Records of the catalogue back at their defaults for tests and benchmarks:
// a model with every option of the given families, and pricing methods
// initialised on an option. A test that changes a value in one case sets
// these again before the next, so that cases do not leak into each other.
#ifndef QUORVEL_TESTS_CATALOGUE_RESET_H
#define QUORVEL_TESTS_CATALOGUE_RESET_H

#include <initializer_list>

#include "common/catalogue.h"

// The model at its defaults, then every option of the families initialised
// on it; returns the status of the model's initialisation.
inline int reset_model(Model &model, std::initializer_list<Option **> families) {
  model.init = 0;
  const int status = model.Init(&model);
  for (Option **family : families)
    for (Option **o = family; *o != nullptr; o++) {
      (*o)->init = 0;
      (*o)->Init(*o, &model);
    }
  return status;
}

// The same with the given options only.
inline int reset_model(Model &model, std::initializer_list<Option *> options) {
  model.init = 0;
  const int status = model.Init(&model);
  for (Option *o : options) {
    o->init = 0;
    o->Init(o, &model);
  }
  return status;
}

// The methods at their defaults for the option.
inline void reset_methods(std::initializer_list<PricingMethod *> methods, Option *opt) {
  for (PricingMethod *m : methods) {
    m->init = 0;
    m->Init(m, opt);
  }
}

// Every method of a null-ended table at its defaults for the option.
inline void reset_methods(PricingMethod **table, Option *opt) {
  for (PricingMethod **m = table; *m != nullptr; m++) {
    (*m)->init = 0;
    (*m)->Init(*m, opt);
  }
}

#endif
