// The named parameter slots: binding checks the label, the position and the
// storage of the entry against the list, and reads and writes go to the
// field the entry's code stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "common/param_binder.h"
#include "opt/option_rows.h"

namespace {

enum Pos { STEPS = 0, THETA, PATHS, SCHEME, NPOS };
constexpr QuorvelVarList kList =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_POSINTTYPE, 100),
                  quorvel_real_var("Theta", QUORVEL_UNITRANGETYPE, 0.5),
                  quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 1000),
                  quorvel_enum_var("Scheme", &QuorvelEnumNull, 1)});
static_assert(kList.n == NPOS);

constexpr auto kSteps = quorvel_param<int>(kList, STEPS, "StepNumber");
constexpr auto kTheta = quorvel_param<double>(kList, THETA, "Theta");
constexpr auto kPaths = quorvel_param<long>(kList, PATHS, "N iterations");
constexpr auto kScheme = quorvel_param<int>(kList, SCHEME, "Scheme");

// What binding refuses at compile time, as the predicate it checks.
struct FitCase {
  bool fits;
  const char *what;
};

TEST(ParamBinder, BindingChecksLabelPositionAndStorage) {
  const FitCase cases[] = {
      {quorvel_slot_fits<int>(kList.v, kList.n, STEPS, "StepNumber"), "exact entry"},
      {quorvel_slot_fits<int>(kList.v, kList.n, SCHEME, "Scheme"), "an enumeration key is an int"},
      {!quorvel_slot_fits<int>(kList.v, kList.n, STEPS, "StepNumbers"), "wrong label"},
      {!quorvel_slot_fits<double>(kList.v, kList.n, STEPS, "Theta"), "labels swapped in order"},
      {!quorvel_slot_fits<int>(kList.v, kList.n, PATHS, "N iterations"), "a count read as int"},
      {!quorvel_slot_fits<double>(kList.v, kList.n, STEPS, "StepNumber"), "an int read as real"},
      {!quorvel_slot_fits<long>(kList.v, kList.n, NPOS, "StepNumber"), "past the end"},
      {!quorvel_slot_fits<int>(kList.v, kList.n, -1, "StepNumber"), "negative position"},
  };
  for (const FitCase &c : cases) EXPECT_TRUE(c.fits) << c.what;
  static_assert(!quorvel_slot_fits<double>(kList.v, kList.n, THETA, "theta"));
  static_assert(!quorvel_slot_fits<NumFunc_1 *>(kList.v, kList.n, THETA, "Theta"));
}

TEST(ParamBinder, SlotsReadAndWriteTheStoredField) {
  VAR par[QUORVEL_METHOD_NPAR];
  std::copy(std::begin(kList.v), std::end(kList.v), par);
  EXPECT_EQ(kSteps(par), 100);
  EXPECT_DOUBLE_EQ(kTheta(par), 0.5);
  EXPECT_EQ(kPaths(par), 1000L);
  EXPECT_EQ(kScheme(par), 1);
  // A count beyond the int range survives only in the long field.
  kPaths(par) = 3000000000L;
  EXPECT_EQ(par[PATHS].Vvalue.V_LONG, 3000000000L);
  kTheta(par) = 0.25;
  EXPECT_DOUBLE_EQ(par[THETA].Vvalue.V_DOUBLE, 0.25);
  // Through an untyped argument, as compute functions receive the model's
  // and the option's parameters.
  const void *any = par;
  EXPECT_EQ(kPaths(any), 3000000000L);
}

TEST(ParamBinder, SharedResultSlotsMatchTheSharedLists) {
  VAR res[QUORVEL_METHOD_NPAR];
  std::copy(std::begin(quorvel_mc_results.v), std::end(quorvel_mc_results.v), res);
  kResPrice(res) = 1.5;
  kResSupDelta(res) = -2.0;
  // Found again by label, independently of the slots' positions.
  EXPECT_DOUBLE_EQ(quorvel_find_var(res, QUORVEL_METHOD_NPAR, "Price")->Vvalue.V_DOUBLE, 1.5);
  EXPECT_DOUBLE_EQ(quorvel_find_var(res, QUORVEL_METHOD_NPAR, "Sup Delta")->Vvalue.V_DOUBLE, -2.0);
}

// An option family's table: two options whose exercise flag has a label of
// its own in each, a real maturity shared by both, and a third option that
// holds the first position only.
constexpr OptionCell kFamMaturity[] = {
    {"Maturity", QUORVEL_DATETYPE, QUORVEL_ITERABLE, 0, {}, option_real(1.0)}};
constexpr OptionCell kFamExercise[] = {
    {"Euro", QUORVEL_BOOLTYPE, QUORVEL_FIXED, 1, {}, option_int(0)},
    {"Amer", QUORVEL_BOOLTYPE, QUORVEL_FIXED, 1, {}, option_int(1)}};
constexpr const OptionCell *kFamColumns[] = {kFamMaturity, kFamExercise};
constexpr OptionRow<NumFunc_1> kFamRows[] = {{nullptr, 2, 1, nullptr, {0, 0}, {0}},
                                             {nullptr, 2, 1, nullptr, {0, 1}, {0}},
                                             {nullptr, 1, 1, nullptr, {0}, {0}}};

TEST(ParamBinder, OptionSlotsAreCheckedAgainstEveryOptionOfTheFamily) {
  static_assert(option_slot_fits(kFamRows, kFamColumns, QuorvelParam<double>{0, "Maturity"}));
  static_assert(option_slot_fits(kFamRows, kFamColumns, QuorvelParam<int>{1, nullptr}));
  const FitCase cases[] = {
      {!option_slot_fits(kFamRows, kFamColumns, QuorvelParam<double>{0, "Maturity "}),
       "wrong label"},
      {!option_slot_fits(kFamRows, kFamColumns, QuorvelParam<int>{1, "Euro"}),
       "a label only one option has"},
      {!option_slot_fits(kFamRows, kFamColumns, QuorvelParam<int>{0, "Maturity"}),
       "a real read as int"},
      {!option_slot_fits(kFamRows, kFamColumns, QuorvelParam<double>{1, nullptr}),
       "a flag read as real"},
  };
  for (const FitCase &c : cases) EXPECT_TRUE(c.fits) << c.what;
}

}  // namespace
