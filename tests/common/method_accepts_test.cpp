// The declarations of the options a method accepts and the generic check
// that reads them: each kind of declaration on real option records, and the
// check of registered methods, which the menus and help documents ask.
#include <gtest/gtest.h>

#include "common/method_accepts.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"

namespace {

// Builds acceptance declarations of several kinds, such as a name list, an exercise flag and
// either of these with a further test, and reads them against real option records; it then asks
// registered methods the same question through their ChkOpt. The answer is 0 when the option is
// taken and nonzero when it is refused. The option records are shared globals, so both tests run
// Init on them first. The two functions here serve as further tests with a fixed answer.
int refuse_all(Option *, Model *) { return 1; }
int accept_all(Option *, Model *) { return 0; }

constexpr QuorvelAccepts kPutAmer = quorvel_accepts({"PutAmer"});
// These two go by the value of the exercise flag and not by names, so kEuropean takes
// STD_DigitEuro, which the name list quorvel_call_put_euro refuses.
constexpr QuorvelAccepts kAmerican = quorvel_accepts_exercise(STD_EXERCISE, 1);
constexpr QuorvelAccepts kEuropean = quorvel_accepts_exercise(STD_EXERCISE, 0);
// A further test can only narrow the base declaration: with refuse_all a listed option is refused,
// and with accept_all STD_CallAmer is still refused because the names leave it out.
constexpr QuorvelAccepts kCallPutEuroRefused =
    quorvel_accepts_also(quorvel_call_put_euro, refuse_all);
constexpr QuorvelAccepts kCallPutEuroAccepted =
    quorvel_accepts_also(quorvel_call_put_euro, accept_all);
constexpr QuorvelAccepts kAmericanRefused = quorvel_accepts_also(kAmerican, refuse_all);

TEST(MethodAccepts, EachKindOfDeclarationOnOptionRecords) {
  for (Option *o : {&STD_CallEuro, &STD_PutEuro, &STD_CallAmer, &STD_PutAmer, &STD_DigitEuro})
    o->Init(o, nullptr);
  struct Case {
    const char *what;
    const QuorvelAccepts &a;
    Option *o;
    int expected;
  };
  const Case cases[] = {
      {"a name list takes its names", quorvel_call_put_euro, &STD_PutEuro, 0},
      {"a name list refuses another option", quorvel_call_put_euro, &STD_CallAmer, 1},
      {"a name list refuses another European", quorvel_call_put_euro, &STD_DigitEuro, 1},
      {"a single name", kPutAmer, &STD_PutAmer, 0},
      {"a single name refuses its call", kPutAmer, &STD_CallAmer, 1},
      {"the four vanillas", quorvel_call_put, &STD_CallAmer, 0},
      {"the four vanillas refuse a digital", quorvel_call_put, &STD_DigitEuro, 1},
      {"every option of the family", quorvel_accepts_family, &STD_DigitEuro, 0},
      {"the American exercise flag", kAmerican, &STD_PutAmer, 0},
      {"the American exercise flag refuses a European", kAmerican, &STD_PutEuro, 1},
      {"the European exercise flag", kEuropean, &STD_DigitEuro, 0},
      {"the European exercise flag refuses an American", kEuropean, &STD_CallAmer, 1},
      {"a further test refuses a named option", kCallPutEuroRefused, &STD_CallEuro, 1},
      {"a further test that passes keeps the name test", kCallPutEuroAccepted, &STD_CallEuro, 0},
      {"a passing further test does not widen the names", kCallPutEuroAccepted, &STD_CallAmer, 1},
      {"a further test after an exercise rule", kAmericanRefused, &STD_CallAmer, 1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(quorvel_accepts_option(c.a, c.o, nullptr), c.expected) << c.what;
  // The check a method record holds reads its declaration.
  EXPECT_EQ(quorvel_chk_accepts<kPutAmer>(&STD_PutAmer, nullptr), 0);
  EXPECT_EQ(quorvel_chk_accepts<kPutAmer>(&STD_PutEuro, nullptr), 1);
}

// Registered methods whose checks read a declaration: shared name lists and
// a declaration in the method file.
TEST(MethodAccepts, RegisteredMethodsFollowTheirDeclarations) {
  Model *bs1d = find_model("BS1D");
  ASSERT_NE(bs1d, nullptr);
  // The model is initialised before the options because each option's Init receives it.
  bs1d->Init(bs1d);
  for (Option *o : {&STD_CallEuro, &STD_PutEuro, &STD_CallAmer, &STD_PutAmer, &STD_DigitEuro})
    o->Init(o, bs1d);
  struct Case {
    const char *method;
    Option *o;
    int expected;
  };
  const Case cases[] = {
      {"AP_BjerksundStensland", &STD_CallAmer, 0}, {"AP_BjerksundStensland", &STD_PutAmer, 0},
      {"AP_BjerksundStensland", &STD_PutEuro, 1},  {"AP_Carr_PutAmer", &STD_PutAmer, 0},
      {"AP_Carr_PutAmer", &STD_CallAmer, 1},       {"AP_Cosine_Euro", &STD_CallEuro, 0},
      {"AP_Cosine_Euro", &STD_DigitEuro, 1},
  };
  for (const Case &c : cases) {
    PricingMethod *met = find_method("BS1D_STD", c.method);
    // A missing method ends the test here, before its null pointer would be used on the next line.
    ASSERT_NE(met, nullptr) << c.method;
    // Both sides are reduced to taken or refused, so a check may return any nonzero value for a
    // refusal, unlike the exact 0 or 1 compared in the first test.
    EXPECT_EQ(met->ChkOpt(c.o, bs1d) != 0, c.expected != 0) << c.method << " " << c.o->Name;
  }
}

}  // namespace
