// A make-believe model, option family and pricing that exist only in the test
// build: walk_test_assets is the real asset table with the trading class
// extended by the model WALKFAKE1D, the family WALKFAKE and the pricing
// WALKFAKE1D_WALKFAKE. The walk finds them without being told, and the
// program quorvel-cli-walk (the command-line front end built against this
// table) prices them from batch files.
//
// The pricing's methods behave on purpose:
//   WK_Sum     finite price, but only with "N iterations" shrunk to 10000 or
//              less (its default is 10^7), on both options;
//   WK_Nan     a NaN price, on WalkNear only (its option check refuses
//              WalkFar);
//   WK_Error   returns an error index;
//   WK_Crash   writes through a null pointer;
//   WK_Hang    never returns;
//   WK_Never   its option check refuses every option: never priced.
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "tests/catalogue_walk/catalogue_walk.h"

namespace {

enum FakeModelParam { FAKE_SPOT = 0, FAKE_VOLATILITY = 1, FAKE_MODEL_NVAR = 2 };
enum FakeOptionParam { FAKE_MATURITY = 0, FAKE_STRIKE = 1, FAKE_OPTION_NVAR = 2 };
enum FakeMethodParam { FAKE_ITERATIONS = 0, FAKE_METHOD_NPAR = 1 };
enum FakeMethodResult { FAKE_PRICE = 0, FAKE_METHOD_NRES = 1 };

VAR scalar(const char *name, int type) {
  VAR v{};
  v.Vname = name;
  v.Vtype = type;
  v.Viterable = QUORVEL_ITERABLE;
  return v;
}

VAR fake_model_params[FAKE_MODEL_NVAR + 1];

int fake_model_init(Model *m) {
  if (m->init == 1) return 0;
  m->init = 1;
  m->nvar = FAKE_MODEL_NVAR;
  fake_model_params[FAKE_SPOT] = scalar("Spot", QUORVEL_NONNEGTYPE);
  fake_model_params[FAKE_SPOT].Vvalue.V_DOUBLE = 100;
  fake_model_params[FAKE_VOLATILITY] = scalar("Volatility", QUORVEL_NONNEGTYPE);
  fake_model_params[FAKE_VOLATILITY].Vvalue.V_DOUBLE = 0.2;
  fake_model_params[FAKE_MODEL_NVAR] = VAR{};
  return 0;
}

Model fake_model = {
    "WALKFAKE1D", "WalkFake1dim", fake_model_params, QUORVEL_MODEL_GEN_OPS, fake_model_init, 0, 0,
    nullptr};

// Both options share one initialiser; each has its own parameter array.
struct FakeOptionStorage {
  VAR near[FAKE_OPTION_NVAR + 1];
  VAR far[FAKE_OPTION_NVAR + 1];
} fake_option_params;

int fake_option_init(Option *o, Model *) {
  if (o->init == 1) return 0;
  o->init = 1;
  o->nvar = FAKE_OPTION_NVAR;
  o->settable_count = FAKE_OPTION_NVAR;
  VAR *par = o->OptionParams;
  par[FAKE_MATURITY] = scalar("Maturity", QUORVEL_DATETYPE);
  par[FAKE_MATURITY].Vvalue.V_DOUBLE = std::strcmp(o->Name, "WalkNear") == 0 ? 0.5 : 2.0;
  par[FAKE_STRIKE] = scalar("Strike", QUORVEL_NONNEGTYPE);
  par[FAKE_STRIKE].Vvalue.V_DOUBLE = 100;
  par[FAKE_OPTION_NVAR] = VAR{};
  return 0;
}

Option fake_near = {
    "WALKFAKE", "WalkNear", fake_option_params.near, QUORVEL_OPTION_GEN_OPS, fake_option_init, 0, 0,
    0,          nullptr};
Option fake_far = {
    "WALKFAKE", "WalkFar", fake_option_params.far, QUORVEL_OPTION_GEN_OPS, fake_option_init, 0, 0,
    0,          nullptr};
Option *fake_family[] = {&fake_near, &fake_far, nullptr};

int fake_method_init(PricingMethod *met, Option *) {
  if (met->init == 1) return 0;
  met->init = 1;
  met->Par[FAKE_ITERATIONS] = scalar("N iterations", QUORVEL_POSINTTYPE);
  met->Par[FAKE_ITERATIONS].Vvalue.V_INT = 10000000;
  met->Par[FAKE_METHOD_NPAR] = VAR{};
  met->Res[FAKE_PRICE] = scalar("Price", QUORVEL_REALTYPE);
  met->Res[FAKE_METHOD_NRES] = VAR{};
  return 0;
}

double fake_spot(void *mod) { return static_cast<VAR *>(mod)[FAKE_SPOT].Vvalue.V_DOUBLE; }

int compute_sum(void *, void *mod, PricingMethod *met) {
  if (met->Par[FAKE_ITERATIONS].Vvalue.V_INT > 10000) return COMPUTATION_FAILED;
  met->Res[FAKE_PRICE].Vvalue.V_DOUBLE = 0.1 * fake_spot(mod);
  return 0;
}

int compute_nan(void *, void *, PricingMethod *met) {
  met->Res[FAKE_PRICE].Vvalue.V_DOUBLE = std::nan("");
  return 0;
}

int compute_error(void *, void *, PricingMethod *) { return MEMORY_ALLOCATION_FAILURE; }

int compute_crash(void *, void *, PricingMethod *met) {
  int *volatile nowhere = nullptr;
  *nowhere = met->Par[FAKE_ITERATIONS].Vvalue.V_INT;
  return 0;
}

int compute_hang(void *, void *, PricingMethod *) {
  for (;;) sleep(1);
}

int accepts_all(Option *, Model *) { return 0; }
int accepts_near(Option *o, Model *) { return std::strcmp(o->Name, "WalkNear"); }
int accepts_none(Option *, Model *) { return 1; }
int mix_ok(Option *, Model *) { return 0; }

PricingMethod fake_sum = {"WK_Sum",         {}, compute_sum, {}, accepts_all, CHK_ok,
                          fake_method_init, 0,  nullptr};
PricingMethod fake_nan = {"WK_Nan",         {}, compute_nan, {}, accepts_near, CHK_ok,
                          fake_method_init, 0,  nullptr};
PricingMethod fake_error = {"WK_Error",       {}, compute_error, {}, accepts_near, CHK_ok,
                            fake_method_init, 0,  nullptr};
PricingMethod fake_crash = {"WK_Crash",       {}, compute_crash, {}, accepts_near, CHK_ok,
                            fake_method_init, 0,  nullptr};
PricingMethod fake_hang = {"WK_Hang",        {}, compute_hang, {}, accepts_near, CHK_ok,
                           fake_method_init, 0,  nullptr};
PricingMethod fake_never = {"WK_Never",       {}, compute_sum, {}, accepts_none, CHK_ok,
                            fake_method_init, 0,  nullptr};
PricingMethod *fake_methods[] = {&fake_sum,  &fake_nan,   &fake_error, &fake_crash,
                                 &fake_hang, &fake_never, nullptr};

Pricing fake_pricing = {"WALKFAKE1D_WALKFAKE", fake_methods, nullptr, mix_ok};

// The trading row's lists, real entries first, then the make-believe ones.
std::vector<Model *> trading_models;
std::vector<Family> trading_families;
std::vector<Pricing *> trading_pricings;

template <typename T>
void copy_with(std::vector<T> &to, T *from, T extra) {
  for (T *p = from; p != nullptr && *p != nullptr; p++) to.push_back(*p);
  to.push_back(extra);
  to.push_back(nullptr);
}

bool fill_table() {
  int n = 0;
  for (; quorvel_assets[n].name != nullptr && n + 1 < WALK_TEST_ASSETS_SIZE; n++) {
    walk_test_assets[n] = quorvel_assets[n];
    if (quorvel_assets[n].label != 't') continue;
    copy_with(trading_models, quorvel_assets[n].models, &fake_model);
    copy_with(trading_families, quorvel_assets[n].families, static_cast<Family>(fake_family));
    copy_with(trading_pricings, quorvel_assets[n].pricings, &fake_pricing);
    walk_test_assets[n].models = trading_models.data();
    walk_test_assets[n].families = trading_families.data();
    walk_test_assets[n].pricings = trading_pricings.data();
  }
  walk_test_assets[n] = QuorvelAsset{nullptr, nullptr, nullptr, nullptr, '\0'};
  return true;
}

}  // namespace

QuorvelAsset walk_test_assets[WALK_TEST_ASSETS_SIZE];

namespace {
const bool table_filled = fill_table();
}  // namespace
