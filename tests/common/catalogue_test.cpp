// Registries, the STD family, the time settings and the name lookups, with a
// small test-only model and pricing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/lookup.h"
#include "common/payoff.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/common/test_util.h"

namespace {

// ---- A test-only model: "Spot" and a data file built by its initialiser.
enum TestModelParam { TM_SPOT = 0, TM_DATA = 1, TM_NVAR = 2 };
// TestModel_Init fills the two named entries. The extra last one is never written here and keeps
// its static zero initialisation.
VAR TestModelParams[TM_NVAR + 1];
// The guard on init makes a second call a no-op, so edited values survive and the file name buffer
// is not allocated twice. The defaults come back only once init has been cleared, which
// free_quorvel_model does in TearDown.
int TestModel_Init(Model *m) {
  if (m->init == 1) return 0;
  m->init = 1;
  m->nvar = TM_NVAR;
  TestModelParams[TM_SPOT] =
      VAR{"Spot", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr};
  TestModelParams[TM_SPOT].Vvalue.V_DOUBLE = 100;
  TestModelParams[TM_DATA] = VAR{"Data", QUORVEL_FILETYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr};
  // The name lives in a heap buffer because releasing the model gives it up: MatchingAndProducts
  // expects this pointer to be null afterwards. A string literal could not stand here.
  TestModelParams[TM_DATA].Vvalue.V_FILENAME = static_cast<char *>(calloc(QUORVEL_PATH_SIZE, 1));
  snprintf(TestModelParams[TM_DATA].Vvalue.V_FILENAME, QUORVEL_PATH_SIZE, "%s", "/tmp/none.dat");
  return 0;
}
Model TESTMOD_model = {"TESTMOD", "TestModel", TestModelParams, nullptr,
                       nullptr,   nullptr,     nullptr,         TestModel_Init,
                       0,         0,           nullptr};
// A model whose only pricing has no method.
VAR EmptyParams[1];
// No guard is needed, since nothing is allocated and setting the flag again changes nothing.
int Empty_Init(Model *m) {
  m->init = 1;
  return 0;
}
Model EMPTYMOD_model = {"EMPTYMOD", "EmptyModel", EmptyParams, nullptr, nullptr, nullptr,
                        nullptr,    Empty_Init,   0,           0,       nullptr};

// ---- Methods: one accepts European options; two share a name.
int exercise(Option *o) { return o->OptionParams[STD_EXERCISE].Vvalue.V_INT; }
// Zero means accepted, as in the other checks here. The flag is read from the option's parameters,
// so the option must be initialised before this is called: CallEuro holds 0 and is taken, PutAmer
// holds 1 and is refused.
int euro_only(Option *o, Model *) { return exercise(o) == 0 ? 0 : 1; }
int refuse(Option *, Model *) { return 1; }
enum TestMethodParam { TM_STEPS = 0 };
// As with the model, a set init flag leaves the parameters alone, so an edited StepNumber lasts
// until the method is freed.
int method_init(PricingMethod *met, Option *) {
  if (met->init == 1) return 0;
  met->init = 1;
  met->Par[TM_STEPS] =
      VAR{"StepNumber", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr};
  met->Par[TM_STEPS].Vvalue.V_INT = 100;
  return 0;
}
// The tests look methods up and check their compatibility without pricing, so success with no
// result is enough.
int compute_nothing(void *, void *, PricingMethod *) { return 0; }
PricingMethod TM_Euro = {"TM_Euro",   {}, compute_nothing, {}, euro_only, CHK_tree,
                         method_init, 0,  nullptr};
// Refuses every option and stands before its namesake in the table, so a lookup by name has to go
// on past a refusal to reach TM_Twin2.
PricingMethod TM_Twin1 = {"TM_Twin",   {}, compute_nothing, {}, refuse, CHK_ok,
                          method_init, 0,  nullptr};
PricingMethod TM_Twin2 = {"TM_Twin",   {}, compute_nothing, {}, euro_only, CHK_ok,
                          method_init, 0,  nullptr};
PricingMethod *TESTMOD_STD_methods[] = {&TM_Euro, &TM_Twin1, &TM_Twin2, nullptr};
PricingMethod *EMPTYMOD_STD_methods[] = {nullptr};
DynamicTest *no_tests[] = {nullptr};
int mix_ok(Option *, Model *) { return 0; }
// A value other than 0 and 1, so that MatchingAndProducts can tell this check's own answer, handed
// through by SelectPricing, from a plain yes or no.
int mix_refuse(Option *, Model *) { return 7; }
// The name is the model's ID, an underscore and the ID of the option family: TESTMOD and STD.
Pricing TESTMOD_STD_pricing = {"TESTMOD_STD", TESTMOD_STD_methods, no_tests, mix_ok};
Pricing EMPTYMOD_STD_pricing = {"EMPTYMOD_STD", EMPTYMOD_STD_methods, no_tests, mix_refuse};

// The table ends with a null pointer. TESTMOD comes second, so finding it means walking past a
// model that does not match.
Model *test_models[] = {&EMPTYMOD_model, &TESTMOD_model, nullptr};
Family test_families[] = {STD_family, nullptr};
Pricing *test_pricings[] = {&EMPTYMOD_STD_pricing, &TESTMOD_STD_pricing, nullptr};
QuorvelAsset test_asset = {"test_asset", test_models, test_families, test_pricings, 'z'};

// The models, options and methods are globals, so whatever one test initialises or edits would
// reach the next. TearDown frees them after each test, and StdFamilyDefaults relies on it when it
// expects options that are not yet initialised.
struct Catalogue : ::testing::Test {
  void SetUp() override {
    InitErrorMsg();
    InitVar();
  }
  void TearDown() override {
    // EMPTYMOD_model is left out because its initialiser allocates nothing.
    free_quorvel_model(&TESTMOD_model);
    // The loops cover whole tables, whatever the test touched, so freeing must also accept an
    // option or method that was never initialised.
    for (Option **o = STD_family; *o != nullptr; o++) free_quorvel_option(*o);
    for (PricingMethod **m = TESTMOD_STD_methods; *m != nullptr; m++) free_quorvel_method(*m);
    ExitVar();
  }
};

TEST_F(Catalogue, AssetClassesInOrder) {
  const char *names[] = {"equity_Black_Scholes_type",
                         "equity_with_jumps",
                         "equity_stochastic_volatility",
                         "interest",
                         "credit",
                         "inflation",
                         "energy",
                         "insurance",
                         "risk",
                         "FX",
                         "trading"};
  // Paired with names by position: 'e' goes with the first class, 'x' with FX and 't' with
  // trading.
  const char letters[] = "ejvicfgarxt";
  int n = 0;
  for (QuorvelAsset *a = quorvel_assets; a->name != nullptr; a++, n++) {
    // Stops the test before names[n] is read past its end if the table has grown. The count after
    // the loop catches a table that has shrunk.
    ASSERT_LT(n, 11);
    EXPECT_STREQ(a->name, names[n]);
    EXPECT_EQ(a->label, letters[n]);
    EXPECT_NE(a->models, nullptr);
    EXPECT_NE(a->families, nullptr);
    EXPECT_NE(a->pricings, nullptr);
  }
  EXPECT_EQ(n, 11);
  EXPECT_EQ(quorvel_assets[0].families,
            quorvel_assets[2].families);  // the equity classes share tables
  EXPECT_EQ(quorvel_assets[0].pricings, quorvel_assets[1].pricings);
  // The vanilla family is offered for equity and energy.
  EXPECT_EQ(find_family(families_e, "STD"), STD_family);
  // Both lookups give the same array, so the two asset classes share the option objects
  // themselves, with their edits and their init flags.
  EXPECT_EQ(find_family(families_g, "STD"), STD_family);
  EXPECT_EQ(quorvel_get_asset_from_name("FX"), &quorvel_assets[9]);
  // The match is exact in case, and an unknown name gives null instead of some default class.
  EXPECT_EQ(quorvel_get_asset_from_name("fx"), nullptr);
  EXPECT_EQ(quorvel_get_asset_from_name("nothing"), nullptr);
}

TEST_F(Catalogue, TimeSettingsDefaultsAndCheck) {
  // This is a global that the fixture does not reset, so the test has to put back what it changes.
  TimeInfo &ti = computation_time_info;
  EXPECT_STREQ(ti.Name, "No Computation Time Information");
  ti.Init(&ti);
  EXPECT_STREQ(ti.Par[TIME_INFO_CHOICE].Vname, "Choice");
  EXPECT_EQ(ti.Par[TIME_INFO_CHOICE].Vvalue.V_INT, 0);
  EXPECT_EQ(ti.Par[TIME_INFO_AVERAGING_WIDTH].Vvalue.V_INT, 10);
  EXPECT_EQ(ti.Par[TIME_INFO_RUNS].Vtype, QUORVEL_COUNTTYPE);
  // The number of runs is held as a long while the averaging width is an int, so each must be read
  // through its own member of Vvalue.
  EXPECT_EQ(ti.Par[TIME_INFO_RUNS].Vvalue.V_LONG, 1);
  EXPECT_EQ(ti.Par[TIME_INFO_NPAR].Vtype, QUORVEL_NULLTYPE);
  EXPECT_STREQ(ti.Res[TIME_INFO_MEAN_TIME].Vname, "MeanTime(ms)");
  EXPECT_EQ(ti.Check(0, nullptr, &ti), 0);
  ti.Par[TIME_INFO_AVERAGING_WIDTH].Vvalue.V_INT = 25;
  ti.Init(&ti);  // later calls change nothing
  EXPECT_EQ(ti.Par[TIME_INFO_AVERAGING_WIDTH].Vvalue.V_INT, 25);
  // Choice is still 0 here, the setting under which the counts are checked, so a width of 0 is one
  // error with one message.
  ti.Par[TIME_INFO_AVERAGING_WIDTH].Vvalue.V_INT = 0;
  qtest::capture();
  EXPECT_EQ(ti.Check(0, nullptr, &ti), 1);
  EXPECT_EQ(qtest::captured(), "AveragingTimeWidth: Should be greater than 0!\n");
  ti.Par[TIME_INFO_CHOICE].Vvalue.V_INT = 1;  // no timing: the counts do not matter
  // The width is still 0, so this passes only because of the choice made just above.
  EXPECT_EQ(ti.Check(0, nullptr, &ti), 0);
  // Puts back the two values edited above, 0 and 10, for whatever test runs next in this program.
  ti.Par[TIME_INFO_CHOICE].Vvalue.V_INT = 0;
  ti.Par[TIME_INFO_AVERAGING_WIDTH].Vvalue.V_INT = 10;
}

TEST_F(Catalogue, StdFamilyDefaults) {
  struct Expect {
    const char *name;
    const char *exercise;
    int flag;
    double (*compute)(VAR *, double);
    // A negative k2 marks a payoff without a second parameter, whose slot must then have the null
    // type. Otherwise it is the upper strike or the digital's rebate: 95 and 105 for
    // CallSpreadEuro, strike 100 and rebate 1 for DigitEuro.
    double k1, k2, maturity;
  } table[] = {
      {"CallEuro", "Euro", 0, Call, 100, -1, 1},
      {"PutEuro", "Euro", 0, Put, 100, -1, 1},
      {"CallSpreadEuro", "Euro", 0, CallSpread, 95, 105, 1},
      {"DigitEuro", "Euro", 0, Digit, 100, 1, 1},
      {"CallAmer", "Amer", 1, Call, 100, -1, 1},
      {"PutAmer", "Amer", 1, Put, 100, -1, 1},
      {"CallSpreadAmer", "Amer", 1, CallSpread, 100, 110, 1},
      {"DigitAmer", "Amer", 1, Digit, 100, 10, 1},
      {"ButterflyEuro", "Euro", 0, Butterfly, 90, 110, 0.25},
  };
  int n = 0;
  for (Option **o = STD_family; *o != nullptr; o++, n++) {
    ASSERT_LT(n, 9);
    const Expect &e = table[n];
    Option *opt = *o;
    EXPECT_STREQ(opt->Name, e.name);
    EXPECT_STREQ(opt->ID, "STD");
    EXPECT_EQ(opt->init, 0);
    // A null model is enough, since the defaults of this family do not depend on one.
    EXPECT_EQ(opt->Init(opt, nullptr), 0);
    EXPECT_EQ(opt->init, 1);
    EXPECT_EQ(opt->nvar, 3);
    // One fewer than nvar: the exercise entry is read-only, which leaves the payoff and the
    // maturity to be set.
    EXPECT_EQ(opt->settable_count, 2);
    EXPECT_EQ(opt->HelpDocName, nullptr);
    // The named positions of the family hold the entries they name.
    VAR *p = opt->OptionParams;
    EXPECT_STREQ(p[STD_PAYOFF].Vname, "Payoff");
    EXPECT_EQ(p[STD_PAYOFF].Vtype, QUORVEL_PAYOFF1TYPE);
    EXPECT_EQ(p[STD_PAYOFF].Viterable, QUORVEL_FIXED);
    EXPECT_STREQ(p[STD_MATURITY].Vname, "Maturity");
    EXPECT_EQ(p[STD_MATURITY].Vtype, QUORVEL_DATETYPE);
    EXPECT_EQ(p[STD_MATURITY].Viterable, QUORVEL_ITERABLE);
    EXPECT_EQ(p[STD_MATURITY].Vvalue.V_DOUBLE, e.maturity);
    EXPECT_STREQ(p[STD_EXERCISE].Vname, e.exercise);
    EXPECT_EQ(p[STD_EXERCISE].Vtype, QUORVEL_BOOLTYPE);
    EXPECT_EQ(p[STD_EXERCISE].Vreadonly, 1);
    EXPECT_EQ(p[STD_EXERCISE].Viterable, QUORVEL_FIXED);
    EXPECT_EQ(p[STD_EXERCISE].Vvalue.V_INT, e.flag);
    NumFunc_1 *f = p[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
    ASSERT_NE(f, nullptr);
    // Compares function addresses, which tells a call from a put even though their default
    // parameters are equal.
    EXPECT_EQ(f->Compute, e.compute) << e.name;
    EXPECT_EQ(f->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE, e.k1);
    EXPECT_EQ(f->Par[STD_PAYOFF_STRIKE].Vtype, QUORVEL_NONNEGTYPE);
    if (e.k2 >= 0)
      EXPECT_EQ(f->Par[STD_PAYOFF_STRIKE2].Vvalue.V_DOUBLE, e.k2);  // or the digital's rebate
    else
      EXPECT_EQ(f->Par[STD_PAYOFF_STRIKE2].Vtype, QUORVEL_NULLTYPE);
    // The defaults must pass their own check, for instance 95 below 105 for the European call
    // spread.
    EXPECT_EQ(f->Check(0, nullptr, f), 0) << e.name;
  }
  EXPECT_EQ(n, 9);
  EXPECT_STREQ(
      STD_PutEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vname,
      "Strike");
  EXPECT_STREQ(
      STD_CallSpreadEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE2].Vname,
      "Strike 2");
  EXPECT_STREQ(
      STD_DigitEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_REBATE].Vname,
      "Rebate");
}

TEST_F(Catalogue, StdEditsStayLocalAndFreeRestoresDefaults) {
  STD_CallEuro.Init(&STD_CallEuro, nullptr);
  STD_CallAmer.Init(&STD_CallAmer, nullptr);
  STD_PutEuro.Init(&STD_PutEuro, nullptr);
  // This pointer is read again after the option has been freed and initialised anew, so the test
  // also requires the payoff's parameters to stay at the same address throughout.
  VAR *strike = &STD_CallEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE];
  strike->Vvalue.V_DOUBLE = 120;
  STD_CallEuro.OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = 2;
  STD_CallEuro.Init(&STD_CallEuro, nullptr);  // initialised: nothing changes
  EXPECT_EQ(strike->Vvalue.V_DOUBLE, 120);
  // CallAmer uses the same payoff function as CallEuro and PutEuro has the same default strike,
  // yet neither may see the 120: each option needs parameter storage of its own.
  EXPECT_EQ(STD_CallAmer.OptionParams[STD_PAYOFF]
                .Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE]
                .Vvalue.V_DOUBLE,
            100);
  EXPECT_EQ(STD_PutEuro.OptionParams[STD_PAYOFF]
                .Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE]
                .Vvalue.V_DOUBLE,
            100);
  EXPECT_NE(STD_CallEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1,
            STD_CallAmer.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1);
  // Freeing clears init, and that is what lets the next Init write the defaults 100 and 1 over the
  // edits 120 and 2.
  free_quorvel_option(&STD_CallEuro);
  EXPECT_EQ(STD_CallEuro.init, 0);
  STD_CallEuro.Init(&STD_CallEuro, nullptr);
  EXPECT_EQ(strike->Vvalue.V_DOUBLE, 100);
  EXPECT_EQ(STD_CallEuro.OptionParams[STD_MATURITY].Vvalue.V_DOUBLE, 1);

  // An inverted call spread is one bad value with its message.
  STD_CallSpreadEuro.Init(&STD_CallSpreadEuro, nullptr);
  NumFunc_1 *spread = STD_CallSpreadEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  // The second strike keeps its default of 105, so 110 puts the first one above it.
  spread->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 110;
  qtest::capture();
  EXPECT_EQ(spread->Check(0, nullptr, spread), 1);
  EXPECT_EQ(qtest::captured(), "Strike 2: lower than Strike 1\n");
}

TEST_F(Catalogue, MatchingAndProducts) {
  Option *euro = &STD_CallEuro, *amer = &STD_PutAmer;
  EXPECT_EQ(MatchingPricing(&TESTMOD_model, euro, test_pricings), 0);
  Pricing *empty_table[] = {nullptr};
  // A table holding nothing but its terminator is a valid argument and means no match.
  EXPECT_EQ(MatchingPricing(&TESTMOD_model, euro, empty_table), 1);

  // The probe leaves a fresh option fresh and an initialised one initialised.
  EXPECT_EQ(Quorvel_match_model_option(&TESTMOD_model, euro, test_pricings), 0);
  EXPECT_EQ(euro->init, 0);
  // The American option finds no taker: TM_Euro and TM_Twin2 both use euro_only, and TM_Twin1
  // refuses everything. Since euro_only reads the exercise flag, the probe must initialise a fresh
  // option for the question and undo that afterwards.
  EXPECT_EQ(Quorvel_match_model_option(&TESTMOD_model, amer, test_pricings), 1);
  EXPECT_EQ(amer->init, 0);
  amer->Init(amer, &TESTMOD_model);
  EXPECT_EQ(Quorvel_match_model_option(&TESTMOD_model, amer, test_pricings), 1);
  EXPECT_EQ(amer->init, 1);
  EXPECT_EQ(Quorvel_match_model_option(&EMPTYMOD_model, euro, test_pricings), 1);

  // Products: the model with methods has some (and is released); the one
  // whose pricing has no method has none.
  TESTMOD_model.Init(&TESTMOD_model);
  // Here too 0 means yes, despite the function's name. The model is initialised first so that
  // there is a file name buffer whose release can be observed.
  EXPECT_EQ(Quorvel_model_has_products(&TESTMOD_model, test_families, test_pricings), 0);
  EXPECT_EQ(TESTMOD_model.init, 0);
  EXPECT_EQ(TestModelParams[TM_DATA].Vvalue.V_FILENAME, nullptr);
  EXPECT_EQ(Quorvel_model_has_products(&EMPTYMOD_model, test_families, test_pricings), 1);
  EXPECT_EQ(Quorvel_model_has_products(&TESTMOD_model, test_families, empty_table), 1);

  Pricing *pr = nullptr;
  // A refused mix returns the check's own value, and the pricing found is still handed back
  // through pr.
  EXPECT_EQ(SelectPricing(0, &EMPTYMOD_model, euro, test_pricings, &pr), 7);
  EXPECT_EQ(pr, &EMPTYMOD_STD_pricing);
  // Cleared so that the last check cannot be met or spoilt by the pointer left from the call
  // before.
  pr = nullptr;
  qtest::capture();
  // No pricing at all gives -1 and a message, which keeps it apart from a pricing that refuses the
  // mix.
  EXPECT_EQ(SelectPricing(0, &TESTMOD_model, euro, empty_table, &pr), -1);
  EXPECT_EQ(qtest::captured(), "No choice available!\n");
  EXPECT_EQ(pr, nullptr);
}

TEST_F(Catalogue, NameLookups) {
  EXPECT_EQ(quorvel_get_model_from_name(&test_asset, "TESTMOD"), nullptr);  // by Name, not ID
  Model *m = quorvel_get_model_from_name(&test_asset, "TestModel");
  ASSERT_EQ(m, &TESTMOD_model);
  EXPECT_EQ(m->init, 1);

  Option *o = quorvel_get_option_from_name(&test_asset, m, "CallEuro");
  ASSERT_EQ(o, &STD_CallEuro);
  EXPECT_EQ(o->init, 1);
  o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 130;
  // Init alone would keep the 130, because the option is already initialised. The lookup therefore
  // has to reset the option before handing it out, and callers must make their edits after it.
  o = quorvel_get_option_from_name(&test_asset, m, "CallEuro");  // defaults reset each time
  EXPECT_EQ(o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE,
            100);
  EXPECT_EQ(quorvel_get_option_and_family_from_name(&test_asset, m, "CallEuro"), &STD_CallEuro);

  qtest::capture();
  // One capture spans both calls: a known option that the model cannot take prints a message,
  // while an unknown name returns null silently.
  EXPECT_EQ(quorvel_get_option_from_name(&test_asset, m, "PutAmer"), nullptr);
  EXPECT_EQ(quorvel_get_option_from_name(&test_asset, m, "NoSuchOption"), nullptr);
  EXPECT_EQ(qtest::captured(), "Error: option PutAmer is not compatible with model TestModel.\n");

  // The option passed in must already be initialised, as the lookup above leaves it, because
  // euro_only reads its exercise flag.
  PricingMethod *met = quorvel_get_method_from_name(&test_asset, m, o, "TM_Euro");
  ASSERT_EQ(met, &TM_Euro);
  EXPECT_EQ(met->init, 1);
  EXPECT_EQ(met->Par[TM_STEPS].Vvalue.V_INT, 100);

  // Twins: the refusing one prints its message, the accepting one is returned.
  qtest::capture();
  EXPECT_EQ(quorvel_get_method_from_name(&test_asset, m, o, "TM_Twin"), &TM_Twin2);
  EXPECT_EQ(qtest::captured(), "Error: Method TM_Twin is not compatible.\n");
  qtest::capture();
  EXPECT_EQ(quorvel_get_method_from_name(&test_asset, m, o, "TM_Amer"),
            nullptr);  // not in the pricing
  EXPECT_EQ(qtest::captured(), "");

  // No pricing for the pair: null with the pricing message.
  QuorvelAsset bare = test_asset;
  Pricing *none[] = {nullptr};
  // Only the copy's pointer changes, so test_asset keeps its pricings, while the models and
  // families are still shared with it.
  bare.pricings = none;
  qtest::capture();
  EXPECT_EQ(quorvel_get_method_from_name(&bare, m, o, "TM_Euro"), nullptr);
  EXPECT_EQ(qtest::captured(), "No choice available!\n");
}

}  // namespace
