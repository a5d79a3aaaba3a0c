// Helpers of the catalogue tests: the fixture that sets the framework up,
// family lookup by identifier, the model each family needs and the generic
// option check.
#ifndef QUORVEL_TESTS_CATALOGUE_CATALOGUE_UTIL_H
#define QUORVEL_TESTS_CATALOGUE_CATALOGUE_UTIL_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/paths.h"
#include "common/payoff.h"
#include "mod/BSND/bsnd.h"
#include "mod/BSND_DEFAULT/bsnd_default.h"
#include "mod/COPULA/copula.h"
#include "tests/catalogue_lookup.h"

namespace catalogue_test {

inline std::string data_dir() { return std::string(QUORVEL_SOURCE_DIR) + "/data"; }

// The framework tables and the data directory of the source tree; models
// and options are freed at the end of every test.
class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitVar(), 0);
    InitErrorMsg();
    snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s", data_dir().c_str());
  }
  void TearDown() override {
    for (int a = 0; quorvel_assets[a].name != nullptr; a++)
      for (Family *f = quorvel_assets[a].families; *f != nullptr; f++)
        for (Option **o = *f; *o != nullptr; o++)
          if ((*o)->init == 1) free_quorvel_option(*o);
    for (Model *m : {&BSND_model, &BSND_DEFAULT_model, &COPULA_model})
      if (m->init == 1) free_quorvel_model(m);
    ExitVar();
  }
};

// A family table by identifier, searched in every asset class.
inline Option **find_family(const std::string &id) {
  for (int a = 0; quorvel_assets[a].name != nullptr; a++)
    for (Family *f = quorvel_assets[a].families; *f != nullptr; f++)
      if ((*f)[0] != nullptr && id == (*f)[0]->ID) return *f;
  return nullptr;
}

// The model an option of this family is matched with in these tests (the
// N-asset and CDO families read the model's first parameter).
inline Model *model_for(const Option *o) {
  Model *m = nullptr;
  if (strcmp(o->ID, "STDND") == 0) m = &BSND_model;
  if (strcmp(o->ID, "STDNDr") == 0) m = &BSND_DEFAULT_model;
  if (strcmp(o->ID, "STDNDc") == 0) m = &COPULA_model;
  if (m != nullptr) m->Init(m);
  return m;
}

inline int init_option(Option *o) { return o->Init(o, model_for(o)); }

inline VAR *payoff_params(VAR *v) { return quorvel_sub_list(v); }

// The generic option check without the confirmation question: every
// parameter that is not read-only, a one- or two-argument payoff by its
// record's own check, every other parameter by the single-value check. The
// messages of bad values are kept off the screen.
inline int option_check(Option *o) {
  testing::internal::CaptureStdout();
  int bad = 0;
  for (VAR &v : par_entries(*o)) {
    if (v.Vreadonly != 0) continue;
    if (v.Vtype == QUORVEL_PAYOFF1TYPE && v.Vvalue.V_NUMFUNC_1 != nullptr)
      bad += v.Vvalue.V_NUMFUNC_1->Check(2, nullptr, v.Vvalue.V_NUMFUNC_1);
    else if (v.Vtype == QUORVEL_PAYOFF2TYPE && v.Vvalue.V_NUMFUNC_2 != nullptr)
      bad += v.Vvalue.V_NUMFUNC_2->Check(2, nullptr, v.Vvalue.V_NUMFUNC_2);
    else
      bad += ChkVar1(nullptr, &v, 0);
  }
  testing::internal::GetCapturedStdout();
  return bad;
}

}  // namespace catalogue_test

#endif
