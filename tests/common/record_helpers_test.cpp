// The shared record helpers: builders, the sub-list accessor, the error
// names, the guard and the memory budget.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/compute_guard.h"
#include "common/defaults_once.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/paths.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "tests/catalogue_lookup.h"

namespace {

// Checks the shared helpers that build, read and initialise parameter records, then the guard and
// memory budget that computations run under. A record built at compile time serves the method
// tests, and those that write to it work on a copy, so no value passes from one test to the next.
// The list enums give the positions of entries, and the do-nothing functions only fill the
// record's function fields. State outside the records needs more care: the data directory, the
// budget's environment variable and the flag of the write-once template outlive a call, so the
// tests put the first two back and give the third a list of its own.
int compute_nothing(void *, void *, PricingMethod *) { return 0; }
int chk_nothing(Option *, Model *) { return 0; }
int check_nothing(int, Planning *, PricingMethod *) { return 0; }
int init_nothing(PricingMethod *, Option *) { return 0; }

// The order must follow kParams, because the tests index Par with these names. P_N is both the
// count and the position of the blank entry that ends the list.
enum { P_STEPS, P_THETA, P_PATHS, P_GEN, P_N };
// The results: price and delta, then the error of the price.
enum { R_ERROR = RES_PRICE_DELTA_N, R_N };
// Constexpr because the list is also a template argument of the init templates below. Each builder
// is paired with a type code stored in the field it writes: int, double, long, and the int index
// of an enumeration.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_real_var("Theta", QUORVEL_HALFTOONETYPE, 0.5),
                  quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 20000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 3, QUORVEL_FIXED)});
// Stops the build when an entry is added to the list or to the enum alone. It compares counts
// only, so two entries swapped in one of them would still pass.
static_assert(kParams.n == P_N);

// With constinit the build fails if a builder cannot run at compile time, for instance on a type
// code that does not fit its field. The record itself stays writable. The joined result list puts
// the error right after price and delta, which is why R_ERROR equals RES_PRICE_DELTA_N.
constinit PricingMethod g_method =
    quorvel_method("Test", kParams, compute_nothing,
                   quorvel_join(quorvel_price_delta, quorvel_list({quorvel_result("Error Price")})),
                   chk_nothing, check_nothing, init_nothing);

TEST(RecordBuilder, MethodRecordHoldsNamesTypesDefaultsAndStates) {
  const PricingMethod &m = g_method;
  EXPECT_STREQ(m.Name, "Test");
  EXPECT_STREQ(m.Par[P_STEPS].Vname, "StepNumber");
  EXPECT_EQ(m.Par[P_STEPS].Vtype, QUORVEL_ATLEASTTWOTYPE);
  EXPECT_EQ(m.Par[P_STEPS].Vvalue.V_INT, 100);
  // No state was passed to this builder, so this is its default; the generator below was given
  // QUORVEL_FIXED explicitly.
  EXPECT_EQ(m.Par[P_STEPS].Viterable, QUORVEL_ITERABLE);
  EXPECT_DOUBLE_EQ(m.Par[P_THETA].Vvalue.V_DOUBLE, 0.5);
  EXPECT_EQ(m.Par[P_PATHS].Vvalue.V_LONG, 20000);
  EXPECT_EQ(m.Par[P_GEN].Vtype, QUORVEL_ENUMTYPE);
  EXPECT_EQ(m.Par[P_GEN].Venum, &QuorvelEnumRNGs);
  EXPECT_EQ(m.Par[P_GEN].Viterable, QUORVEL_FIXED);
  EXPECT_EQ(m.Par[P_N].Vtype, QUORVEL_NULLTYPE);  // the list ends
  EXPECT_STREQ(m.Res[RES_PRICE].Vname, "Price");
  EXPECT_STREQ(m.Res[RES_DELTA].Vname, "Delta");
  EXPECT_STREQ(m.Res[R_ERROR].Vname, "Error Price");
  EXPECT_EQ(m.Res[R_ERROR].Vtype, QUORVEL_REALTYPE);
  // R_N is one past the error, so this shows that joining two lists still leaves a blank entry at
  // the end.
  EXPECT_EQ(m.Res[R_N].Vtype, QUORVEL_NULLTYPE);
  EXPECT_EQ(m.Compute, compute_nothing);
  // Zero marks a record whose defaults have not been written yet; quorvel_method_defaults sets it
  // to 1.
  EXPECT_EQ(m.init, 0);
}

// The typed accessor finds an entry by its label and gives its field only
// to a reader naming the type of its storage; the test helpers built on it
// refuse a wrong type or a fraction for a whole number instead of writing.
TEST(NamedValues, FoundByLabelAndReadOnlyAsTheirStorage) {
  PricingMethod m = g_method;
  // Asserted before the next line dereferences the same lookup.
  ASSERT_NE(quorvel_named_value<int>(m.Par, QUORVEL_METHOD_NPAR, "StepNumber"), nullptr);
  EXPECT_EQ(*quorvel_named_value<int>(m.Par, QUORVEL_METHOD_NPAR, "StepNumber"), 100);
  EXPECT_EQ(*quorvel_named_value<long>(m.Par, QUORVEL_METHOD_NPAR, "N iterations"), 20000);
  // An enumeration parameter is read as int: its value is the index of the choice.
  EXPECT_EQ(*quorvel_named_value<int>(m.Par, QUORVEL_METHOD_NPAR, "RandomGenerator"), 3);
  // A wrong type gives null instead of reading another member of the value union. Int and long are
  // kept apart too, although both hold whole numbers.
  EXPECT_EQ(quorvel_named_value<double>(m.Par, QUORVEL_METHOD_NPAR, "StepNumber"), nullptr);
  EXPECT_EQ(quorvel_named_value<int>(m.Par, QUORVEL_METHOD_NPAR, "Theta"), nullptr);
  EXPECT_EQ(quorvel_named_value<int>(m.Par, QUORVEL_METHOD_NPAR, "N iterations"), nullptr);
  EXPECT_EQ(quorvel_named_value<double>(m.Par, QUORVEL_METHOD_NPAR, "Step"), nullptr);
  // The list ends at its first entry without a label.
  EXPECT_EQ(quorvel_find_var(m.Res, QUORVEL_METHOD_NPAR, "Error Price"), &m.Res[R_ERROR]);

  // par_value returns a reference into the record, so assigning to it sets the parameter. Where
  // quorvel_named_value gives null, this helper throws.
  par_value<double>(m, "Theta") = 0.75;
  EXPECT_DOUBLE_EQ(m.Par[P_THETA].Vvalue.V_DOUBLE, 0.75);
  EXPECT_THROW(par_value<double>(m, "StepNumber"), std::out_of_range);
  EXPECT_THROW(par_value<int>(m, "Missing"), std::out_of_range);
  EXPECT_THROW(res_value<int>(m, "Price"), std::out_of_range);

  // All values are passed as doubles and converted to the storage of their entry: 5e6 lands in
  // V_LONG as 5000000.
  set_pars(m, {{"StepNumber", 250}, {"N iterations", 5e6}, {"Theta", 0.6}});
  EXPECT_EQ(m.Par[P_STEPS].Vvalue.V_INT, 250);
  EXPECT_EQ(m.Par[P_PATHS].Vvalue.V_LONG, 5000000);
  EXPECT_DOUBLE_EQ(m.Par[P_THETA].Vvalue.V_DOUBLE, 0.6);
  EXPECT_THROW(set_pars(m, {{"StepNumber", 2.5}}), std::out_of_range);
  EXPECT_EQ(m.Par[P_STEPS].Vvalue.V_INT, 250);  // refused, not written
  // A builder takes only a code stored in the field it writes (a record
  // built at compile time with a mismatch does not compile).
  EXPECT_ANY_THROW(quorvel_long_var("N Iterations", QUORVEL_INTEGERTYPE, 155000));
  // A count is stored as a long, so the int builder refuses it; the next line refuses an int code
  // for a double in the same way. At run time the refusal is an exception.
  EXPECT_ANY_THROW(quorvel_int_var("Steps", QUORVEL_COUNTTYPE, 252));
  EXPECT_ANY_THROW(quorvel_real_var("Steps", QUORVEL_ATLEASTTWOTYPE, 2.0));
  EXPECT_NO_THROW(quorvel_long_var("Paths", QUORVEL_COUNTTYPE, 1000));
  int labelled = 0;
  for (VAR &p : par_entries(m)) labelled += p.Vname != nullptr;
  EXPECT_EQ(labelled, P_N);
  // Price, delta and the error: the accessor leaves out the unused rest of the array.
  EXPECT_EQ(res_entries(m).size(), 3u);
}

// Models, options and the lists inside compound parameters are read by
// label the same way; a list ends at its first entry without a label even
// when its count says more, and a missing label or a wrong type throws.
TEST(NamedValues, ModelOptionAndSubListEntries) {
  NumFunc_1 payoff{Call, {quorvel_real_var("Strike", QUORVEL_NONNEGTYPE, 100.0)}, CHK_call};
  // A nested list is held as a bare pointer without a count, so the blank last entry is what ends
  // it.
  VAR nested[] = {quorvel_real_var("A", QUORVEL_REALTYPE, 1.0),
                  quorvel_int_var("B", QUORVEL_INTEGERTYPE, 2), VAR{}};
  // quorvel_storage_var leaves the pointer unset, so the payoff has to be attached separately.
  VAR pay = quorvel_storage_var("Payoff", QUORVEL_PAYOFF1TYPE, QUORVEL_ITERABLE);
  pay.Vvalue.V_NUMFUNC_1 = &payoff;
  VAR list = quorvel_storage_var("Nested", QUORVEL_VARLISTTYPE, QUORVEL_ITERABLE);
  list.Vvalue.V_VARLIST = nested;
  // Three labelled entries and two blanks. The count of 4 set below takes in the first blank, so a
  // reader trusting the count alone would return four entries instead of three, yet stay inside
  // the array.
  VAR option_params[] = {pay, quorvel_real_var("Maturity", QUORVEL_DATETYPE, 1.0), list, VAR{},
                         VAR{}};
  Option o{};
  o.Name = "TestOption";
  o.OptionParams = option_params;
  o.nvar = 4;  // one more than it labels

  EXPECT_EQ(par_entries(o).size(), 3u);
  par_value<double>(o, "Maturity") = 2.0;
  EXPECT_EQ(par_value<double>(&o, "Maturity"), 2.0);
  EXPECT_THROW(par_value<int>(o, "Maturity"), std::out_of_range);
  EXPECT_THROW(par_of(o, "Strike"), std::out_of_range);  // inside the payoff, not the option

  ASSERT_EQ(sub_entries(par_of(o, "Payoff")).size(), 1u);
  // The entry points at the payoff record and does not copy it, so the strike written here is read
  // back from payoff itself on the next line.
  sub_value<double>(par_of(o, "Payoff"), "Strike") = 95.0;
  EXPECT_EQ(par_value<double>(payoff, "Strike"), 95.0);
  EXPECT_EQ(sub_entries(par_of(o, "Nested")).size(), 2u);
  EXPECT_EQ(sub_value<int>(par_of(o, "Nested"), "B"), 2);
  EXPECT_THROW(sub_value<double>(par_of(o, "Nested"), "B"), std::out_of_range);
  // A plain value has no inner list: walking it gives nothing, while looking up a label in it
  // throws.
  EXPECT_TRUE(sub_entries(par_of(o, "Maturity")).empty());
  EXPECT_THROW(sub_par_of(par_of(o, "Maturity"), "Strike"), std::out_of_range);

  VAR model_params[] = {quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                        quorvel_long_var("Paths", QUORVEL_COUNTTYPE, 10), VAR{}};
  Model m{};
  std::snprintf(m.ID, sizeof m.ID, "%s", "TESTMODEL");
  m.ModelParams = model_params;
  m.nvar = 2;
  par_value<long>(m, "Paths") = 20;
  EXPECT_EQ(*quorvel_named_value<long>(model_params, 2, "Paths"), 20);
  EXPECT_EQ(par_entries(m).size(), 2u);
  // Written as try and catch because the message is checked as well: it has to name the model.
  // ADD_FAILURE is reached only if nothing was thrown.
  try {
    par_value<double>(m, "Paths");
    ADD_FAILURE() << "a count read as a double";
  } catch (const std::out_of_range &e) {
    EXPECT_NE(std::string(e.what()).find("TESTMODEL"), std::string::npos) << e.what();
  }
}

TEST(RecordBuilder, DefaultsAreRestoredOnlyOnTheFirstInit) {
  PricingMethod m = g_method;
  m.Par[P_STEPS].Vvalue.V_INT = 7;
  m.Par[P_THETA].Vvalue.V_DOUBLE = 0.9;
  // The copy starts with init at 0, so this call overwrites the 7 and the 0.9, sets init to 1 and
  // returns true. The second call finds init at 1, returns false and leaves the record alone.
  EXPECT_TRUE(quorvel_method_defaults(&m, kParams));
  EXPECT_EQ(m.init, 1);
  EXPECT_EQ(m.Par[P_STEPS].Vvalue.V_INT, 100);
  EXPECT_DOUBLE_EQ(m.Par[P_THETA].Vvalue.V_DOUBLE, 0.5);
  m.Par[P_STEPS].Vvalue.V_INT = 7;
  EXPECT_FALSE(quorvel_method_defaults(&m, kParams));
  EXPECT_EQ(m.Par[P_STEPS].Vvalue.V_INT, 7);  // a user's value is kept
}

// The first generator index whose kind (0 pseudo-random, 1 quasi-random)
// is the one asked for.
int generator_of_kind(int kind) {
  // Searches indices 0 to 13 in order. When no generator is of the kind asked for, the result is
  // -1, which a caller must rule out before using it as an index.
  for (int g = 0; g <= 13; g++)
    if (kova_rand_or_quasi(g) == kind) return g;
  return -1;
}

TEST(InitTemplates, MonteCarloErrorsFollowTheGeneratorOnEveryInit) {
  const int pseudo = generator_of_kind(0), quasi = generator_of_kind(1);
  ASSERT_GE(pseudo, 0);
  ASSERT_GE(quasi, 0);
  PricingMethod m = g_method;
  // g_method has a single error result, so a second one is added just past the range. The range is
  // half open, from RES_ERROR_PRICE up to but not including RES_ERROR_DELTA, so this entry must
  // keep its state.
  m.Res[RES_ERROR_DELTA] = quorvel_result("Error Delta");
  auto init = quorvel_method_init_mc<kParams, P_GEN, RES_ERROR_PRICE, RES_ERROR_DELTA>;
  init(&m, nullptr);  // the defaults: generator 3
  EXPECT_EQ(m.Par[P_GEN].Vvalue.V_INT, 3);
  // A generator chosen after the first call is read at the next one; only
  // the results in [First, End) change.
  m.Par[P_GEN].Vvalue.V_INT = quasi;
  m.Par[P_STEPS].Vvalue.V_INT = 7;
  init(&m, nullptr);
  // A quasi-random sequence gives no statistical standard error, so the result is hidden, not
  // removed, and can be shown again.
  EXPECT_EQ(m.Res[RES_ERROR_PRICE].Viterable, QUORVEL_HIDDEN);
  EXPECT_EQ(m.Res[RES_ERROR_DELTA].Viterable, QUORVEL_ITERABLE);
  EXPECT_EQ(m.Par[P_STEPS].Vvalue.V_INT, 7);  // defaults on the first call only
  m.Par[P_GEN].Vvalue.V_INT = pseudo;
  init(&m, nullptr);
  EXPECT_EQ(m.Res[RES_ERROR_PRICE].Viterable, QUORVEL_ITERABLE);
  // An index outside the generators shows the errors rather than failing.
  m.Par[P_GEN].Vvalue.V_INT = quasi;
  // Hides the error first. Without this step it would still be visible from the pseudo-random run,
  // and the check after index 99 would prove nothing.
  init(&m, nullptr);
  m.Par[P_GEN].Vvalue.V_INT = 99;
  init(&m, nullptr);
  EXPECT_EQ(m.Res[RES_ERROR_PRICE].Viterable, QUORVEL_ITERABLE);
}

TEST(InitTemplates, HelpDocumentNamedWithTheDefaultsThenTheGeneratorRead) {
  // Static because a template argument can only refer to an array with static storage duration.
  static constexpr char kHelp[] = "test_help";
  PricingMethod m = g_method;
  // A quasi-random choice made before the first init must lose to the default. If the generator
  // were read before the defaults are written, the error would end up hidden.
  m.Par[P_GEN].Vvalue.V_INT = generator_of_kind(1);
  quorvel_method_init_mc_help<kParams, kHelp, P_GEN>(&m, nullptr);
  EXPECT_STREQ(m.HelpDocName, "test_help");
  EXPECT_EQ(m.Par[P_GEN].Vvalue.V_INT, 3);                        // the defaults were written
  EXPECT_EQ(m.Res[RES_ERROR_PRICE].Viterable, QUORVEL_ITERABLE);  // generator 3 is pseudo-random
}

// A list of its own: the template's flag belongs to this list's records.
enum { ONCE_STEPS, ONCE_N };
constexpr QuorvelVarList kOnceParams =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 100)});
static_assert(kOnceParams.n == ONCE_N);

TEST(InitTemplates, DefaultsWrittenOnceKeepTheUsersValuesAfterARelease) {
  static constexpr char kHelp[] = "once_help";
  PricingMethod m = g_method;
  auto init = jump_method_init_once_help<kOnceParams, kHelp>;
  init(&m, nullptr);
  EXPECT_EQ(m.Par[ONCE_STEPS].Vvalue.V_INT, 100);
  EXPECT_STREQ(m.HelpDocName, "once_help");
  EXPECT_EQ(m.init, 1);
  m.Par[ONCE_STEPS].Vvalue.V_INT = 40;
  m.init = 0;  // what releasing the record does
  // The record looks new again, but the template remembers that it has already written the
  // defaults. It therefore keeps the 40 and only sets init back to 1.
  init(&m, nullptr);
  EXPECT_EQ(m.Par[ONCE_STEPS].Vvalue.V_INT, 40);
  EXPECT_EQ(m.init, 1);
}

TEST(RecordBuilder, ModelParamsCopyWholeEntries) {
  enum { M_SPOT, M_SIZE, M_N };
  // One entry more than is copied, so that a blank one remains to end the list; the last check
  // confirms that the copy stops before it.
  VAR storage[M_N + 1] = {};
  Model m{};
  m.ModelParams = storage;
  const VAR params[] = {quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                        quorvel_int_var("Size", QUORVEL_POSINTTYPE, 3, QUORVEL_FIXED)};
  quorvel_model_params(&m, params, M_N);
  EXPECT_EQ(m.nvar, M_N);
  EXPECT_STREQ(storage[M_SPOT].Vname, "Spot");
  EXPECT_DOUBLE_EQ(storage[M_SPOT].Vvalue.V_DOUBLE, 100.0);
  EXPECT_EQ(storage[M_SIZE].Viterable, QUORVEL_FIXED);
  EXPECT_EQ(storage[M_N].Vtype, QUORVEL_NULLTYPE);
}

// Only its address matters: the test checks that the setter is carried into the model's storage.
void resize_nothing(VAR *) {}

TEST(RecordBuilder, ModelDefaultsOnFirstUseWithSettersFlagsAndStorage) {
  // quorvel_with_setter and quorvel_read_only each wrap a finished entry and change one property
  // of it. The two storage entries have a type but no value, and are fixed unless a state is
  // given.
  constexpr QuorvelVarList params = quorvel_list(
      {quorvel_with_setter(quorvel_int_var("Size", QUORVEL_POSINTTYPE, 2, QUORVEL_FIXED),
                           resize_nothing),
       quorvel_read_only(quorvel_real_var("Rate", QUORVEL_REALTYPE, 5.0)),
       quorvel_storage_var("Spots", QUORVEL_VECTORTYPE),
       quorvel_storage_var("Table", QUORVEL_FILETYPE)});
  enum { M_SIZE, M_RATE, M_SPOTS, M_TABLE, M_N };
  VAR storage[M_N] = {};
  Model m{};
  m.ModelParams = storage;
  ASSERT_TRUE(quorvel_model_defaults(&m, params));
  EXPECT_EQ(m.init, 1);
  EXPECT_EQ(m.nvar, M_N);
  EXPECT_EQ(storage[M_SIZE].Vsetter, resize_nothing);
  EXPECT_EQ(storage[M_SIZE].Vreadonly, 0);
  EXPECT_EQ(storage[M_RATE].Vreadonly, 1);
  // Read-only and iterable are separate properties: marking the entry read-only leaves its state
  // as the builder set it.
  EXPECT_EQ(storage[M_RATE].Viterable, QUORVEL_ITERABLE);
  EXPECT_EQ(storage[M_SPOTS].Vtype, QUORVEL_VECTORTYPE);
  EXPECT_EQ(storage[M_SPOTS].Viterable, QUORVEL_FIXED);
  // The pointers stay null after the defaults; vectors and file names are created by helpers of
  // their own, tested next.
  EXPECT_EQ(storage[M_SPOTS].Vvalue.V_VECT, nullptr);
  EXPECT_EQ(storage[M_TABLE].Vvalue.V_FILENAME, nullptr);
  storage[M_RATE].Vvalue.V_DOUBLE = 7.0;
  EXPECT_FALSE(quorvel_model_defaults(&m, params));
  EXPECT_EQ(storage[M_RATE].Vvalue.V_DOUBLE, 7.0);  // a user's value is kept
}

TEST(RecordBuilder, VectorAndFileDefaultsAreCreatedOnlyWhenMissing) {
  VAR v = quorvel_storage_var("Spots", QUORVEL_VECTORTYPE);
  const double values[] = {0.3, 0.5};
  ASSERT_EQ(quorvel_vector_default(&v, 2, values), 0);
  ASSERT_NE(v.Vvalue.V_VECT, nullptr);
  EXPECT_EQ(v.Vvalue.V_VECT->size, 2);
  EXPECT_EQ(v.Vvalue.V_VECT->array[1], 0.5);
  // Held storage is kept with what it holds.
  KovaVect *held = v.Vvalue.V_VECT;
  // A value that is not a default, so that refilling the vector would show. The call below also
  // asks for another size, 3 instead of 2, and still returns 0 without replacing anything.
  held->array[0] = 9.0;
  EXPECT_EQ(quorvel_vector_fill_default(&v, 3, 1.0), 0);
  EXPECT_EQ(v.Vvalue.V_VECT, held);
  EXPECT_EQ(held->array[0], 9.0);
  // Freed through the address of the pointer, so the entry counts as empty again and the next call
  // creates a new vector of 3.
  kova_vect_free(&v.Vvalue.V_VECT);
  ASSERT_EQ(quorvel_vector_fill_default(&v, 3, 1.0), 0);
  EXPECT_EQ(v.Vvalue.V_VECT->size, 3);
  EXPECT_EQ(v.Vvalue.V_VECT->array[2], 1.0);
  kova_vect_free(&v.Vvalue.V_VECT);

  // The directory is a global buffer that is overwritten next, so its text is copied here to be
  // put back at the end.
  const std::string saved = quorvel_data_dir;
  snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "/data/dir");
  VAR f = quorvel_storage_var("Table", QUORVEL_FILETYPE);
  ASSERT_EQ(quorvel_data_file_default(&f, "table.dat"), 0);
  EXPECT_EQ(std::string(f.Vvalue.V_FILENAME), std::string("/data/dir") + path_sep + "table.dat");
  // The pointer is kept so that the check below compares addresses, which shows that the name was
  // not allocated again.
  char *kept = f.Vvalue.V_FILENAME;
  EXPECT_EQ(quorvel_data_file_default(&f, "other.dat"), 0);
  EXPECT_EQ(f.Vvalue.V_FILENAME, kept);
  free_quorvel_var(&f);
  // A name that does not fit is left empty, not cut to another path.
  const std::string long_name(QUORVEL_PATH_SIZE, 'x');
  // Returns 0 even though the path does not fit; a caller can tell only from the empty name.
  ASSERT_EQ(quorvel_data_file_default(&f, long_name.c_str()), 0);
  EXPECT_STREQ(f.Vvalue.V_FILENAME, "");
  free_quorvel_var(&f);
  snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s", saved.c_str());
}

TEST(SubList, PayoffRecordsAndNestedListsOnly) {
  VAR nested[] = {quorvel_real_var("A", QUORVEL_REALTYPE, 1.0), VAR{}};
  VAR list{"L",    QUORVEL_VARLISTTYPE, VarValue{.V_VARLIST = nested}, nullptr, QUORVEL_ITERABLE, 0,
           nullptr};
  // The pointer itself is expected, not a copy, so changes made through the sub-list reach the
  // owner's entries.
  EXPECT_EQ(quorvel_sub_list(&list), nested);
  NumFunc_1 payoff{};
  VAR p1{"Payoff", QUORVEL_PAYOFF1TYPE, VarValue{.V_NUMFUNC_1 = &payoff},
         nullptr,  QUORVEL_ITERABLE,    0,
         nullptr};
  EXPECT_EQ(quorvel_sub_list(&p1), payoff.Par);
  // A payoff entry with no record attached gives null, not an address worked out from a null
  // pointer.
  p1.Vvalue.V_NUMFUNC_1 = nullptr;
  EXPECT_EQ(quorvel_sub_list(&p1), nullptr);
  const VAR plain = quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0);
  EXPECT_EQ(quorvel_sub_list(&plain), nullptr);
}

TEST(ErrorIndex, EveryNamedIndexHasItsText) {
  // Sets up the error texts, so it has to run before they are looked up.
  InitErrorMsg();
  // Texts are compared character for character, including the leading space of one and the spaces
  // in place of underscores in another.
  const struct {
    int index;
    const char *text;
  } cases[] = {{MEMORY_ALLOCATION_FAILURE, "MEMORY_ALLOCATION_FAILURE"},
               {UNABLE_TO_OPEN_FILE, "UNABLE_TO_OPEN_FILE"},
               {STEP_NUMBER_TOO_SMALL, "STEP_NUMBER_TOO_SMALL"},
               {NEGATIVE_PROBABILITY, "NEGATIVE_PROBABILITY"},
               {UNTREATED_CASE, "UNTREATED_CASE"},
               {OPTION_IRRELEVANT_TO_THIS_METHOD, "OPTION_IRRELEVANT_TO_THIS_METHOD"},
               {GAP_SHOULD_BE_NEGATIVE, " GAP SHOULD BE NEGATIVE"},
               {UNABLE_TO_FIND_ACROBAT, "UNABLE_TO_FIND_ACROBAT"},
               {COMPUTATION_FAILED, "COMPUTATION FAILED"}};
  for (const auto &c : cases) EXPECT_STREQ(quorvel_error_text(c.index), c.text) << c.index;
}

TEST(Guard, AllocationFailuresBecomeTheirIndex) {
  EXPECT_EQ(quorvel_guard([] { return 0; }), 0);
  // A code returned normally passes through unchanged; only exceptions are translated.
  EXPECT_EQ(quorvel_guard([] { return NEGATIVE_PROBABILITY; }), NEGATIVE_PROBABILITY);
  EXPECT_EQ(quorvel_guard([]() -> int { throw std::bad_alloc(); }), MEMORY_ALLOCATION_FAILURE);
  EXPECT_EQ(quorvel_guard([]() -> int {
              // Asking for more than max_size makes reserve throw std::length_error, a different
              // type from bad_alloc that has to map to the same index.
              std::vector<double> v;
              v.reserve(v.max_size() + 1);  // length_error, nothing allocated
              return 0;
            }),
            MEMORY_ALLOCATION_FAILURE);
  // One value that is not finite is enough to fail the whole list, wherever it stands.
  EXPECT_EQ(quorvel_finite({1.0, -2.0}), 0);
  EXPECT_EQ(quorvel_finite({1.0, std::numeric_limits<double>::quiet_NaN()}), COMPUTATION_FAILED);
  EXPECT_EQ(quorvel_finite({std::numeric_limits<double>::infinity()}), COMPUTATION_FAILED);
}

TEST(MemoryBudget, ParsesBytesAndSuffixes) {
  // Suffixes are powers of 1024 in either case, so 64k is 65536, and surrounding blanks are
  // skipped. Signs, fractions, unknown suffixes and overflow all give 0. In the last row
  // 17179869184 is 2^34, and times 2^30 that makes 2^64, one more than a 64-bit size can hold.
  const struct {
    const char *text;
    std::size_t bytes;
  } cases[] = {{"4096", 4096},
               {"64k", 64u << 10},
               {"512M", std::size_t(512) << 20},
               {" 2G ", std::size_t(2) << 30},
               {"0", 0},
               {"", 0},
               {"-5", 0},
               {"1.5G", 0},
               {"3T", 0},
               {"99999999999999999999999", 0},
               {"17179869184G", 0}};
  for (const auto &c : cases) EXPECT_EQ(quorvel_parse_memory_budget(c.text), c.bytes) << c.text;
  // getenv returns null for an unset variable, which counts as no budget, like an empty text.
  EXPECT_EQ(quorvel_parse_memory_budget(nullptr), 0u);
}

// Saves the budget variable before each test and restores it afterwards, so that tests may set it
// freely without affecting later ones in the same process.
class MemoryBudgetEnv : public testing::Test {
 protected:
  void SetUp() override {
    const char *old = std::getenv("QUORVEL_MEMORY_BUDGET");
    had_ = old != nullptr;
    // Copied into a string, because the pointer from getenv may become invalid once the variable
    // is set again.
    if (had_) old_ = old;
  }
  void TearDown() override {
    if (had_)
      setenv("QUORVEL_MEMORY_BUDGET", old_.c_str(), 1);
    else
      unsetenv("QUORVEL_MEMORY_BUDGET");
  }
  // Tells an unset variable from one set to an empty text, which old_ alone could not do.
  bool had_ = false;
  std::string old_;
};

TEST_F(MemoryBudgetEnv, DefaultAndEnvironment) {
  unsetenv("QUORVEL_MEMORY_BUDGET");
  // 4 GiB is the default. The variable is read again on each call, so the changes below take
  // effect at once, and a text that parses to 0 falls back to this default.
  EXPECT_EQ(quorvel_memory_budget(), std::size_t(4) << 30);
  setenv("QUORVEL_MEMORY_BUDGET", "1M", 1);
  EXPECT_EQ(quorvel_memory_budget(), std::size_t(1) << 20);
  setenv("QUORVEL_MEMORY_BUDGET", "nonsense", 1);
  EXPECT_EQ(quorvel_memory_budget(), std::size_t(4) << 30);
}

TEST_F(MemoryBudgetEnv, OverBudgetIsRefusedWithAMessage) {
  setenv("QUORVEL_MEMORY_BUDGET", "1K", 1);
  testing::internal::CaptureStdout();
  // The limit is inclusive: exactly 1024 bytes pass, and one more is refused.
  EXPECT_EQ(quorvel_check_budget(1024), 0);
  EXPECT_EQ(quorvel_check_budget(1025), MEMORY_ALLOCATION_FAILURE);
  // quorvel_reserve reports by throwing, and the guard turns that into the index. 1000 doubles of
  // 8 bytes are 8000 bytes, against a budget of 1024.
  EXPECT_EQ(quorvel_guard([] {
              quorvel_reserve(quorvel_bytes(1000, sizeof(double)));
              return 0;
            }),
            MEMORY_ALLOCATION_FAILURE);
  // 2^40 times 2^40 is 2^80, which saturates to the largest size. That value is reported as too
  // large to count, not printed as a number of bytes.
  EXPECT_EQ(quorvel_check_budget(quorvel_size_product({1LL << 40, 1LL << 40})),
            MEMORY_ALLOCATION_FAILURE);
  const std::string out = testing::internal::GetCapturedStdout();
  // Three lines for four checks: the request within the budget prints nothing.
  EXPECT_EQ(out,
            "Working storage of 1025 bytes exceeds the memory budget of 1024 bytes "
            "(QUORVEL_MEMORY_BUDGET)\n"
            "Working storage of 8000 bytes exceeds the memory budget of 1024 bytes "
            "(QUORVEL_MEMORY_BUDGET)\n"
            "Working storage too large to count: over the memory budget of 1024 bytes "
            "(QUORVEL_MEMORY_BUDGET)\n");
}

TEST(CheckedSize, ProductsSaturateInsteadOfWrapping) {
  std::size_t out = 0;
  EXPECT_TRUE(quorvel_mul_size(6, 7, &out));
  EXPECT_EQ(out, 42u);
  // Overflow is reported by the return value: 2^80 does not fit, so the result is false.
  EXPECT_FALSE(quorvel_mul_size(std::size_t(1) << 40, std::size_t(1) << 40, &out));
  EXPECT_EQ(quorvel_size_product({1000, 1000, 8}), 8000000u);
  // A negative factor gives 0; converted to an unsigned size it would become a huge number.
  EXPECT_EQ(quorvel_size_product({-3, 8}), 0u);
  EXPECT_EQ(quorvel_size_product({1LL << 40, 1LL << 40}), std::numeric_limits<std::size_t>::max());
  // Adding to a saturated size leaves it at the maximum, so an overflow early in a calculation
  // still exceeds the budget at the end.
  EXPECT_EQ(quorvel_size_sum(std::numeric_limits<std::size_t>::max(), 1),
            std::numeric_limits<std::size_t>::max());
}

}  // namespace
