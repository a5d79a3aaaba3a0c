// Parameter copies and interpreter value lists over the make-believe
// catalogue, whose model has a parameter of every type code: the list of
// each, list-and-back, independence from the catalogue, the errors of a
// set, iteration registration, the save and load modes, and the checks.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/payoff.h"
#include "tests/catalogue_lookup.h"
#include "tests/toolbox/catalogue/test_catalogue.h"
#include "tests/toolbox/toolbox_fixture.h"
#include "toolbox/quorveltb.h"

namespace {

using lite::call;
using lite::call_method;
using lite::num;
using lite::str;

namespace fs = std::filesystem;

// Drives the plug-in's object through its interpreter methods and checks the VAR records behind
// it. The Values fixture creates an object and selects the test asset and model; its get and set
// move parameters out to a list and back. Tests edit that list with the helpers below, then
// compare the problem's copy of the parameters with the catalogue's record. Carried adds a
// temporary directory and calls the save and load functions directly. List positions count from 1,
// and a parameter's element holds a tag, a name, a value and a settable flag, in that order.
IvraObj *as_obj(IvraList *list) { return reinterpret_cast<IvraObj *>(list); }
IvraList *as_list(IvraObj *obj) { return reinterpret_cast<IvraList *>(obj); }
// The result points into the list, so an edit made through it changes the list itself.
IvraList *element(IvraList *list, int i) { return as_list(ivra_list_get_element(list, i)); }
IvraMatrix *matrix_at(IvraList *e, int i) {
  return reinterpret_cast<IvraMatrix *>(ivra_list_get_element(e, i));
}
// Copies the entries in storage order, which is by columns: rows 1 2 3 and 4 5 6 come out as 1 4 2
// 5 3 6.
std::vector<double> entries(const IvraMatrix *m) { return std::vector<double>(m->R, m->R + m->mn); }
// at(0) throws if the entry holds no string, so a malformed element fails the test instead of
// reading past the end.
std::string text_at(IvraList *e, int i) { return lite::strings(ivra_list_get_element(e, i)).at(0); }
// The matrix owns its string, so the old one is destroyed before a fresh copy takes its place.
void set_text(IvraList *e, int i, const std::string &text) {
  IvraSMatrix *s = reinterpret_cast<IvraSMatrix *>(ivra_list_get_element(e, i));
  ivra_string_destroy(&s->S[0]);
  s->S[0] = ivra_string_copy(text.c_str());
}
std::string printed(IvraList *list) { return lite::print(as_obj(list), "X", 5); }

// The element whose second entry is name (from the front), or null.
IvraList *named(IvraList *list, const std::string &name) {
  for (int k = 1; k <= ivra_list_length(list); k++) {
    IvraObj *e = ivra_list_get_element(list, k);
    // The type and length tests come first because text_at needs a second entry, which a serial or
    // a short list does not offer. Callers use the result unchecked, so the name they pass must be
    // in the list.
    if (IsList(e) && ivra_list_length(as_list(e)) >= 2 && text_at(as_list(e), 2) == name)
      return as_list(e);
  }
  return nullptr;
}

class Values : public Toolbox {
 protected:
  void SetUp() override {
    Toolbox::SetUp();
    data_ = root() + "/data/tbtest.dat";
    std::ofstream(data_) << "1 2 3\n";
    // The path has to be stored and the model freed before set_model below, so that tbtest_init
    // runs again and picks up this test's file rather than an earlier one.
    tbtest_set_data_file(data_);
    free_quorvel_model(&tbtest_model);  // fresh defaults with that file
    lite::Result r = call("quorvel_create");
    ASSERT_EQ(r.rc, 1) << r.err;
    // take hands the object over to the fixture, which destroys it in TearDown.
    obj_ = r.take(0);
    ASSERT_EQ(call_method(obj_, "set_asset", {}, {{"str", str("toolbox_test")}}).rc, 0);
    ASSERT_EQ(call_method(obj_, "set_model", {}, {{"str", str("TbTest1dim")}}).rc, 0);
  }
  void TearDown() override { ivra_object_destroy(obj_); }

  QuorvelProblem *problem() { return reinterpret_cast<QuorvelModelObj *>(obj_)->problem; }
  QuorvelModelObj *self() { return reinterpret_cast<QuorvelModelObj *>(obj_); }
  // The problem's own copy of the parameters. The catalogue's record is tbtest_model.ModelParams,
  // and tests compare the two to see whether an edit leaked.
  VAR *params() { return problem()->model.ModelParams; }

  // The caller owns the list and must either pass it to set or destroy it. Anything but exactly
  // one returned value gives null.
  IvraList *get(const std::string &getter = "get_model_values") {
    lite::Result r = call_method(obj_, getter);
    EXPECT_EQ(r.rc, 1) << r.err;
    return r.values.size() == 1 ? as_list(r.take(0)) : nullptr;
  }
  // Sets from the list (consumed).
  lite::Result set(IvraList *list, const std::string &setter = "set_model_values") {
    return call_method(obj_, setter, {as_obj(list)});
  }
  // An element made like the plug-in makes them.
  static IvraList *double_element(const char *name, IvraMatrix *value) {
    // Arguments come in pairs of kind and value, and IVRA_KIND_END must close them because a
    // variadic call has no other way to know its length.
    return BuildListFromArgs("lel", IVRA_KIND_STRING, "DOUBLE", IVRA_KIND_STRING, name,
                             IVRA_KIND_OBJECT, &value->h, IVRA_KIND_BOOL, 1, IVRA_KIND_END);
  }
  // Makes a 1 by n matrix. On a scalar parameter one entry is an ordinary value, while several
  // entries ask for iteration.
  static IvraMatrix *row(std::vector<double> x) {
    IvraMatrix *m = ivra_matrix_create("", 'r', 1, static_cast<int>(x.size()));
    for (size_t k = 0; k < x.size(); k++) m->R[k] = x[k];
    return m;
  }
  // Replaces the value (entry 3) of the element named name.
  static void replace_value(IvraList *list, const std::string &name, IvraMatrix *value) {
    replace_value(list, name, &value->h);
  }
  // Builds a second list with the new element in place of the old, then empties the original and
  // refills it, so the caller's list pointer stays good.
  static void replace_value(IvraList *list, const std::string &name, IvraObj *value) {
    IvraList *fresh = ivra_list_create("X");
    for (int k = 1; k <= ivra_list_length(list); k++) {
      IvraObj *e = ivra_list_get_element(list, k);
      if (IsList(e) && text_at(as_list(e), 2) == name) {
        IvraList *old = as_list(e);
        // Keeps the old tag and name but makes only four entries. For an enumeration this drops
        // the labels, keys and member parameters in entries 5 to 7, which one case of
        // BadElementsFailTheSet depends on.
        IvraList *made = BuildListFromArgs("lel", IVRA_KIND_STRING, text_at(old, 1).c_str(),
                                           IVRA_KIND_STRING, name.c_str(), IVRA_KIND_OBJECT, value,
                                           IVRA_KIND_BOOL, 1, IVRA_KIND_END);
        ivra_list_end_insert(fresh, as_obj(made));
      } else {
        // A copy is needed because the originals are removed from the list below.
        ivra_list_end_insert(fresh, e->basetype->copy(e));
      }
    }
    while (ivra_list_length(list) > 0) ivra_list_remove_first(list);
    ivra_list_concat(list, fresh);
  }

  std::string data_;
  IvraObj *obj_ = nullptr;
};

// One row per element of the model's list, in order. Hidden parameters and
// the payoff without visible parameters give none; payoffs and the nested
// list give their parameters' elements in place.
struct Expected {
  const char *tag;
  const char *name;
  // Both are 0 for the file element, whose text is compared with the fixture's path instead.
  int rows, cols;
  std::vector<double> values;  // by columns
  int settable;
};

// Walks the list and the table in step, so order counts as much as content. The integer vector
// appears as a lone DOUBLE 0 instead of its entries 4 and 5.
TEST_F(Values, EveryTypeCodeHasItsElement) {
  IvraList *list = get();
  ASSERT_NE(list, nullptr);
  // The 15 model parameters give 16 elements: "Hidden Value" and "Bare Payoff" give none, leaving
  // 13, "Nested" gives three instead of one, and "Two Arguments" gives two.
  const std::vector<Expected> table = {
      {"DOUBLE", "Int Value", 1, 1, {3}, 1},
      {"DOUBLE", "Real Value", 1, 1, {0.5}, 1},
      {"DOUBLE", "Long Value", 1, 1, {1234567890123.0}, 1},
      {"DOUBLE", "Read Only Value", 1, 1, {7}, 0},
      {"FILENAME", "Data File", 0, 0, {}, 1},
      {"ENUM", "Scheme", 1, 1, {2}, 1},
      {"DOUBLE", "Inner Real", 1, 1, {1.5}, 1},
      {"DOUBLE", "Inner Int", 1, 1, {2}, 1},
      {"DOUBLE", "Inner Read Only", 1, 1, {6}, 0},
      {"ARRAY", "Weights", 1, 3, {1, 2, 3}, 1},
      {"DOUBLE", "Indices", 1, 1, {0}, 1},
      {"ARRAY", "Correlation", 2, 3, {1, 4, 2, 5, 3, 6}, 1},  // handed over by columns
      {"DOUBLE", "Pay Strike", 1, 1, {90}, 1},
      {"DOUBLE", "Low Strike", 1, 1, {1}, 1},
      {"DOUBLE", "High Strike", 1, 1, {2}, 1},
      {"DOUBLE", "Basket Strike", 1, 1, {3}, 1},
  };
  EXPECT_STREQ(as_obj(list)->name, "X");
  ASSERT_EQ(ivra_list_length(list), static_cast<int>(table.size())) << printed(list);
  for (size_t k = 0; k < table.size(); k++) {
    const Expected &x = table[k];
    IvraList *e = element(list, static_cast<int>(k) + 1);
    SCOPED_TRACE(x.name);
    EXPECT_STREQ(as_obj(e)->name, "lel");
    EXPECT_EQ(text_at(e, 1), x.tag);
    EXPECT_EQ(text_at(e, 2), x.name);
    EXPECT_EQ(reinterpret_cast<IvraBMatrix *>(ivra_list_get_element(e, 4))->B[0], x.settable);
    // This element's third entry is a string, so it must not reach the matrix comparison below.
    if (std::string(x.tag) == "FILENAME") {
      EXPECT_EQ(text_at(e, 3), data_);
      continue;
    }
    const IvraMatrix *v = matrix_at(e, 3);
    EXPECT_EQ(v->m, x.rows);
    EXPECT_EQ(v->n, x.cols);
    EXPECT_EQ(entries(v), x.values);
  }

  // The enumeration: labels, keys and each member's parameters.
  IvraList *scheme = element(list, 6);
  // An enumeration has three entries beyond the usual four: labels in 5, keys in 6 and the
  // members' parameter lists in 7.
  ASSERT_EQ(ivra_list_length(scheme), 7);
  EXPECT_EQ(lite::strings(ivra_list_get_element(scheme, 5)),
            (std::vector<std::string>{"Plain", "With Two", "With One"}));
  const IvraMatrix *keys = matrix_at(scheme, 6);
  EXPECT_EQ(keys->n, 1);
  EXPECT_EQ(entries(keys), (std::vector<double>{1, 2, 3}));
  IvraList *members = element(scheme, 7);
  ASSERT_EQ(ivra_list_length(members), 3);
  // A member without parameters still gets an empty list, which keeps the positions here in line
  // with the labels and keys.
  EXPECT_EQ(ivra_list_length(element(members, 1)), 0);
  ASSERT_EQ(ivra_list_length(element(members, 2)), 2);
  EXPECT_EQ(text_at(element(element(members, 2), 1), 2), "Order");
  EXPECT_EQ(matrix_at(element(element(members, 2), 2), 3)->R[0], 0.25);
  EXPECT_EQ(text_at(element(element(members, 3), 1), 2), "Tolerance");
  ivra_list_destroy(list);
}

// Prints a list, sets it unchanged, reads it again and compares the two texts. The set consumes
// the first list, so only the second is destroyed.
TEST_F(Values, ListAndBackChangesNothing) {
  // The file-valued and the enumeration parameters are part of the list.
  for (const char *getter : {"get_model_values", "get_option_values", "get_method_values"}) {
    // The order of the getters matters: the option pass also chooses the method, and the method
    // pass that follows relies on it.
    if (std::string(getter) == "get_option_values") {
      ASSERT_EQ(call_method(obj_, "set_option", {}, {{"str", str("TbOption")}}).rc, 0);
      ASSERT_EQ(call_method(obj_, "set_method", {}, {{"str", str("TB_First")}}).rc, 0);
    }
    SCOPED_TRACE(getter);
    IvraList *list = get(getter);
    ASSERT_NE(list, nullptr);
    const std::string before = printed(list);
    std::string setter = getter;
    // Turns "get_model_values" into "set_model_values" by replacing the first three letters.
    setter.replace(0, 3, "set");
    lite::Result r = set(list, setter);
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "");  // no warning either
    IvraList *after = get(getter);
    EXPECT_EQ(printed(after), before);
    ivra_list_destroy(after);
  }
  // A hidden parameter has no element, so the set has to pass over it and leave its value alone.
  EXPECT_EQ(params()[TB_HIDDEN].Vvalue.V_DOUBLE, 9.0);
  EXPECT_EQ(params()[TB_LONG].Vvalue.V_LONG, 1234567890123L);
  EXPECT_STREQ(params()[TB_FILE].Vvalue.V_FILENAME, data_.c_str());
  // Values of one entry must not register an iteration.
  EXPECT_EQ(problem()->iteration, nullptr);
}

// Edits parameters of different storage kinds, then looks in three places: the problem's copy must
// have the new values, the catalogue must keep the old ones, and choosing the model again must
// bring the defaults back.
TEST_F(Values, EditingTheCopyNeverChangesTheCatalogue) {
  IvraList *list = get();
  matrix_at(named(list, "Real Value"), 3)->R[0] = 0.75;
  matrix_at(named(list, "Int Value"), 3)->R[0] = -4.9;  // truncated toward zero
  // 5e12 does not fit in 32 bits, so the check below fails if the value passes through an int.
  matrix_at(named(list, "Long Value"), 3)->R[0] = 5e12;
  set_text(named(list, "Data File"), 3, "elsewhere.dat");
  // The key 3 selects "With One", which is element 3 of the member lists but members[2] in the
  // record.
  matrix_at(named(list, "Scheme"), 3)->R[0] = 3;
  IvraList *with_one = element(element(named(list, "Scheme"), 7), 3);
  matrix_at(element(with_one, 1), 3)->R[0] = 0.01;
  matrix_at(named(list, "Inner Real"), 3)->R[0] = 2.5;
  IvraMatrix *weights = matrix_at(named(list, "Weights"), 3);
  weights->R[0] = 7, weights->R[1] = 8, weights->R[2] = 9;
  IvraMatrix *corr = matrix_at(named(list, "Correlation"), 3);
  // Column 0 receives 10 20, column 1 receives 30 40 and column 2 receives 50 60, so the same
  // matrix read by rows is 10 30 50 20 40 60.
  for (int k = 0; k < 6; k++) corr->R[k] = 10 * (k + 1);  // by columns
  matrix_at(named(list, "Pay Strike"), 3)->R[0] = 95;
  matrix_at(named(list, "High Strike"), 3)->R[0] = 2.5;
  matrix_at(named(list, "Basket Strike"), 3)->R[0] = 3.5;
  lite::Result r = set(list);
  ASSERT_EQ(r.rc, 0) << r.err;

  const VAR *p = params();
  EXPECT_EQ(p[TB_REAL].Vvalue.V_DOUBLE, 0.75);
  EXPECT_EQ(p[TB_INT].Vvalue.V_INT, -4);
  EXPECT_EQ(p[TB_LONG].Vvalue.V_LONG, 5000000000000L);
  EXPECT_STREQ(p[TB_FILE].Vvalue.V_FILENAME, "elsewhere.dat");
  EXPECT_EQ(p[TB_ENUM].Vvalue.V_INT, 3);
  EXPECT_EQ(p[TB_ENUM].Venum->members[2].Par[TB_SCHEME_TOLERANCE].Vvalue.V_DOUBLE, 0.01);
  EXPECT_EQ(p[TB_LIST].Vvalue.V_VARLIST[TB_NESTED_REAL].Vvalue.V_DOUBLE, 2.5);
  EXPECT_EQ(
      std::vector<double>(p[TB_VECT].Vvalue.V_VECT->array, p[TB_VECT].Vvalue.V_VECT->array + 3),
      (std::vector<double>{7, 8, 9}));
  // The parameter's matrix is stored by rows: (0,0)=10 (1,0)=20 (0,1)=30 ...
  const KovaMat *m = p[TB_MAT].Vvalue.V_MAT;
  EXPECT_EQ(std::vector<double>(m->array, m->array + 6),
            (std::vector<double>{10, 30, 50, 20, 40, 60}));
  EXPECT_EQ(p[TB_PAY1].Vvalue.V_NUMFUNC_1->Par[TB_PAY1_STRIKE].Vvalue.V_DOUBLE, 95);
  EXPECT_EQ(p[TB_PAY2].Vvalue.V_NUMFUNC_2->Par[TB_PAY2_HIGH].Vvalue.V_DOUBLE, 2.5);
  EXPECT_EQ(p[TB_PAYN].Vvalue.V_NUMFUNC_ND->Par[TB_PAYN_STRIKE].Vvalue.V_DOUBLE, 3.5);

  // The catalogue's record kept every default.
  const VAR *c = tbtest_model.ModelParams;
  EXPECT_EQ(c[TB_REAL].Vvalue.V_DOUBLE, 0.5);
  EXPECT_STREQ(c[TB_FILE].Vvalue.V_FILENAME, data_.c_str());
  EXPECT_EQ(c[TB_ENUM].Vvalue.V_INT, 2);
  EXPECT_EQ(c[TB_ENUM].Venum->members[2].Par[TB_SCHEME_TOLERANCE].Vvalue.V_DOUBLE, 1e-3);
  EXPECT_EQ(c[TB_LIST].Vvalue.V_VARLIST[TB_NESTED_REAL].Vvalue.V_DOUBLE, 1.5);
  EXPECT_EQ(c[TB_VECT].Vvalue.V_VECT->array[0], 1.0);
  // By rows, array[1] is row 0, column 1, hence 2; a record held by columns would have 4 here.
  EXPECT_EQ(c[TB_MAT].Vvalue.V_MAT->array[1], 2.0);
  EXPECT_EQ(c[TB_PAY1].Vvalue.V_NUMFUNC_1->Par[TB_PAY1_STRIKE].Vvalue.V_DOUBLE, 90);
  EXPECT_EQ(c[TB_PAYN].Vvalue.V_NUMFUNC_ND->Par[TB_PAYN_STRIKE].Vvalue.V_DOUBLE, 3.0);
  // The copy owns its own storage, except the integer vector, shared.
  EXPECT_NE(p[TB_VECT].Vvalue.V_VECT, c[TB_VECT].Vvalue.V_VECT);
  // The enumeration record must be copied too, because the members' parameters live inside it and
  // a shared one would carry the new tolerance into the catalogue.
  EXPECT_NE(p[TB_ENUM].Venum, c[TB_ENUM].Venum);
  EXPECT_NE(p[TB_LIST].Vvalue.V_VARLIST, c[TB_LIST].Vvalue.V_VARLIST);
  EXPECT_EQ(p[TB_INTVECT].Vvalue.V_INTVECT, c[TB_INTVECT].Vvalue.V_INTVECT);

  // Choosing the model again gives the defaults again.
  IvraList *defaults = nullptr;
  {
    lite::Result fresh = call_method(obj_, "set_model", {}, {{"str", str("TbTest1dim")}});
    ASSERT_EQ(fresh.rc, 0) << fresh.err;
    defaults = get();
  }
  EXPECT_EQ(matrix_at(named(defaults, "Real Value"), 3)->R[0], 0.5);
  EXPECT_EQ(text_at(named(defaults, "Data File"), 3), data_);
  EXPECT_EQ(entries(matrix_at(named(defaults, "Correlation"), 3)),
            (std::vector<double>{1, 4, 2, 5, 3, 6}));
  EXPECT_EQ(matrix_at(named(defaults, "Scheme"), 3)->R[0], 2);
  ivra_list_destroy(defaults);
}

// Each case spoils a freshly read list in one way. Only the end of the error text is compared, so
// a more specific line may come before the general message.
TEST_F(Values, BadElementsFailTheSet) {
  const std::string message = "Error: while trying to set model values in a quorvel problem\n";
  struct Case {
    const char *what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*edit)(IvraList *);
  } cases[] = {
      {"a wrong name", [](IvraList *l) { set_text(named(l, "Real Value"), 2, "Real value"); }},
      {"an enumeration key no member has",
       [](IvraList *l) { matrix_at(named(l, "Scheme"), 3)->R[0] = 5; }},
      {"a member's parameters missing",
       [](IvraList *l) {
         // The key 3 is valid, but the rebuilt element has no entry 7 from which to read the
         // tolerance of "With One".
         replace_value(l, "Scheme",
                       ivra_matrix_create_from_array("", 1, 1, std::vector<double>{3}.data()));
       }},
      {"a number that is not a matrix",
       [](IvraList *l) { replace_value(l, "Real Value", lite::str("0.5")); }},
      {"a file name that is not a string",
       [](IvraList *l) { replace_value(l, "Data File", row({1})); }},
      {"an empty value",
       [](IvraList *l) { replace_value(l, "Real Value", ivra_matrix_create("", 'r', 0, 0)); }},
      {"an integer out of range",
       [](IvraList *l) { matrix_at(named(l, "Int Value"), 3)->R[0] = 1e12; }},
      {"an element too short",
       [](IvraList *l) {
         // The replacement has the right tag and name but ends before its value, and it stands
         // first, where "Int Value" is expected.
         IvraList *fresh = ivra_list_create("X");
         ivra_list_end_insert(
             fresh, as_obj(BuildListFromArgs("lel", IVRA_KIND_STRING, "DOUBLE", IVRA_KIND_STRING,
                                             "Int Value", IVRA_KIND_END)));
         while (ivra_list_length(l) > 0) ivra_list_remove_first(l);
         ivra_list_concat(l, fresh);
       }},
      {"too few elements", [](IvraList *l) { ivra_list_remove_first(l); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    IvraList *list = get();
    c.edit(list);
    lite::Result r = set(list);
    EXPECT_EQ(r.rc, IVRA_FAIL);
    EXPECT_EQ(r.err.substr(r.err.size() - message.size()), message) << r.err;
  }
  // The values before the bad element stay set.
  IvraList *list = get();
  // "Int Value" comes before "Scheme", so 8 is already stored when the unknown key 5 stops the
  // set. A failed set is not rolled back.
  matrix_at(named(list, "Int Value"), 3)->R[0] = 8;
  matrix_at(named(list, "Scheme"), 3)->R[0] = 5;
  EXPECT_EQ(set(list).rc, IVRA_FAIL);
  EXPECT_EQ(params()[TB_INT].Vvalue.V_INT, 8);
  EXPECT_EQ(params()[TB_ENUM].Vvalue.V_INT, 2);
}

// A read-only parameter uses up its element without comparing tag or name. If it did not use it
// up, the next parameter would meet the wrong name and the set would fail.
TEST_F(Values, ReadOnlyElementsAreSkippedAndExtraElementsIgnored) {
  IvraList *list = get();
  // The read-only elements get wrong names and values of another kind.
  set_text(named(list, "Read Only Value"), 1, "nonsense");
  set_text(named(list, "Inner Read Only"), 2, "Not The Name");
  // Appended at the end, after each parameter has had its element; an extra element further
  // forward would shift the names that follow.
  ivra_list_end_insert(list, as_obj(double_element("Not A Parameter", row({1}))));
  lite::Result r = set(list);
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(params()[TB_READONLY].Vvalue.V_DOUBLE, 7.0);
}

// A wrong size brings a warning and leaves the old entries, but the set still succeeds. The 3 by 2
// matrix has as many entries as the 2 by 3 one, so the shape is compared and not just the count.
TEST_F(Values, WrongSizedArraysKeepTheirEntries) {
  IvraList *list = get();
  replace_value(list, "Weights", row({1, 2}));
  IvraMatrix *tall = ivra_matrix_create("", 'r', 3, 2);
  replace_value(list, "Correlation", tall);
  lite::Result r = set(list);
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out,
            "Warning: Weights keeps its 3 entries, 2 were given\n"
            "Warning: Correlation keeps its 2 by 3 entries, 3 by 2 were given\n");
  EXPECT_EQ(params()[TB_VECT].Vvalue.V_VECT->size, 3);
  EXPECT_EQ(params()[TB_VECT].Vvalue.V_VECT->array[2], 3.0);
  EXPECT_EQ(params()[TB_MAT].Vvalue.V_MAT->m, 2);
  EXPECT_EQ(params()[TB_MAT].Vvalue.V_MAT->array[5], 6.0);
}

// A row or column given to a scalar parameter stores its first entry as the current value and
// registers all its entries for iteration, as long as one of the two slots is free.
TEST_F(Values, RowsAndColumnsRegisterUpToTwoParameters) {
  IvraList *list = get();
  replace_value(list, "Real Value", row({0.1, 0.2, 0.3}));
  IvraMatrix *column = ivra_matrix_create("", 'r', 2, 1);
  column->R[0] = 5, column->R[1] = 6;
  replace_value(list, "Int Value", column);
  replace_value(list, "Long Value", row({11, 12}));  // a third: stored, not registered
  lite::Result r = set(list);
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "Warning: two parameters are iterated already, Long Value is not iterated\n");
  VAR *p = params();
  EXPECT_EQ(p[TB_REAL].Vvalue.V_DOUBLE, 0.1);
  EXPECT_EQ(p[TB_INT].Vvalue.V_INT, 5);
  EXPECT_EQ(p[TB_LONG].Vvalue.V_LONG, 11);
  const QuorvelIteration *it = problem()->iteration;
  ASSERT_NE(it, nullptr);
  // Elements are set in array order: "Int Value" first.
  EXPECT_EQ(it->first.param, &p[TB_INT]);
  EXPECT_EQ(entries(it->first.values), (std::vector<double>{5, 6}));
  EXPECT_EQ(it->second.param, &p[TB_REAL]);
  // The row of three is kept as a 3 by 1 column, whichever way it was given.
  EXPECT_EQ(it->second.values->m, 3);
  EXPECT_EQ(it->second.values->n, 1);
  EXPECT_EQ(it->results, nullptr);

  // Each iterated parameter shows its column; setting that list back
  // changes nothing.
  IvraList *shown = get();
  EXPECT_EQ(entries(matrix_at(named(shown, "Real Value"), 3)),
            (std::vector<double>{0.1, 0.2, 0.3}));
  // Not registered, so it shows only the single stored value, 11.
  EXPECT_EQ(matrix_at(named(shown, "Long Value"), 3)->mn, 1);
  const std::string before = printed(shown);
  // This set drops the iteration record first, then the columns in the list register both
  // parameters again, which is why the second printout matches.
  ASSERT_EQ(set(shown).rc, 0);
  IvraList *again = get();
  EXPECT_EQ(printed(again), before);
  ivra_list_destroy(again);
}

// Follows one iteration record through a series of sets: its slots are filled, replaced, packed
// and finally dropped. The option and method must be chosen first, since their value lists depend
// on them.
TEST_F(Values, OptionAndMethodParametersIterateAcrossSets) {
  ASSERT_EQ(call_method(obj_, "set_option", {}, {{"str", str("TbOption")}}).rc, 0);
  ASSERT_EQ(call_method(obj_, "set_method", {}, {{"str", str("TB_First")}}).rc, 0);
  IvraList *list = get("get_option_values");
  replace_value(list, "Maturity", row({1, 2, 3}));
  ASSERT_EQ(set(list, "set_option_values").rc, 0);
  QuorvelProblem *pb = problem();
  ASSERT_NE(pb->iteration, nullptr);
  // An address inside the problem's copy of the option. Slots hold such addresses, so comparing
  // pointers tells which parameter is iterated.
  VAR *maturity = &par_of(pb->option, "Maturity");
  EXPECT_EQ(pb->iteration->first.param, maturity);

  // The same parameter given a row again takes its own slot again.
  list = get("get_option_values");
  replace_value(list, "Maturity", row({4, 5}));
  ASSERT_EQ(set(list, "set_option_values").rc, 0);
  EXPECT_EQ(pb->iteration->first.param, maturity);
  EXPECT_EQ(entries(pb->iteration->first.values), (std::vector<double>{4, 5}));
  // Null values mark an unused slot.
  EXPECT_EQ(pb->iteration->second.values, nullptr);

  // A method parameter takes the second slot; an integer vector can
  // register too.
  IvraList *method = get("get_method_values");
  replace_value(method, "N Steps", row({10, 20}));
  ASSERT_EQ(set(method, "set_method_values").rc, 0);
  VAR *steps = &par_of(pb->method, "N Steps");
  EXPECT_EQ(pb->iteration->second.param, steps);
  EXPECT_EQ(steps->Vvalue.V_INT, 10);

  // A single value takes the parameter out of the iteration; the slots
  // stay packed and the record goes with its last slot.
  list = get("get_option_values");
  replace_value(list, "Maturity", row({2}));
  ASSERT_EQ(set(list, "set_option_values").rc, 0);
  ASSERT_NE(pb->iteration, nullptr);
  // "N Steps" has moved from the second slot to the first, which "Maturity" left.
  EXPECT_EQ(pb->iteration->first.param, steps);
  EXPECT_EQ(pb->iteration->second.values, nullptr);
  EXPECT_EQ(maturity->Vvalue.V_DOUBLE, 2.0);
  method = get("get_method_values");
  replace_value(method, "N Steps", row({30}));
  ASSERT_EQ(set(method, "set_method_values").rc, 0);
  EXPECT_EQ(pb->iteration, nullptr);

  // "set_model_values" drops the record whatever it holds.
  list = get("get_option_values");
  replace_value(list, "Maturity", row({1, 2}));
  ASSERT_EQ(set(list, "set_option_values").rc, 0);
  ASSERT_NE(pb->iteration, nullptr);
  // The model's list holds no iterated parameter, yet setting it also removes the option's
  // "Maturity" from the iteration.
  ASSERT_EQ(set(get()).rc, 0);
  EXPECT_EQ(pb->iteration, nullptr);

  IvraList *model = get();
  // The list shows this parameter as a single 0; a row of three in its place registers it like a
  // scalar parameter.
  replace_value(model, "Indices", row({1, 2, 3}));
  ASSERT_EQ(set(model).rc, 0);
  ASSERT_NE(pb->iteration, nullptr);
  EXPECT_EQ(pb->iteration->first.param, &params()[TB_INTVECT]);
}

// A check answers with a 0 by 0 matrix when nothing is wrong, and otherwise with one row holding
// the parameter's name and the message.
TEST_F(Values, ChecksNameTheFirstBadParameterInsideCompounds) {
  lite::Result good = call_method(obj_, "model_check");
  ASSERT_EQ(good.rc, 1);
  EXPECT_EQ(lite::rows(good.values[0]), 0);
  EXPECT_EQ(lite::cols(good.values[0]), 0);
  struct Case {
    const char *param;
    double value;
    std::vector<std::string> answer;
  } cases[] = {
      {"Pay Strike", -1, {"Pay Strike", "Should be greater than 0!"}},
      {"High Strike", -1, {"High Strike", "Should be greater than 0!"}},
      {"Basket Strike", -1, {"Basket Strike", "Should be greater than 0!"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.param);
    // Choosing the model again restores the defaults, so the value spoiled by the previous case
    // cannot be the first bad one reported.
    ASSERT_EQ(call_method(obj_, "set_model", {}, {{"str", str("TbTest1dim")}}).rc, 0);
    IvraList *list = get();
    matrix_at(named(list, c.param), 3)->R[0] = c.value;
    // The set accepts -1 without complaint; the range is judged only when model_check runs.
    ASSERT_EQ(set(list).rc, 0);
    lite::Result bad = call_method(obj_, "model_check");
    ASSERT_EQ(bad.rc, 1) << bad.err;
    EXPECT_EQ(lite::rows(bad.values[0]), 1);
    EXPECT_EQ(lite::cols(bad.values[0]), 2);
    EXPECT_EQ(lite::strings(bad.values[0]), c.answer);
  }
  // Within the nested list and the enumeration member.
  ASSERT_EQ(call_method(obj_, "set_model", {}, {{"str", str("TbTest1dim")}}).rc, 0);
  // Shortens the problem's copy of the path in place. The pointer is not null, so the check meets
  // an empty path rather than no path.
  params()[TB_FILE].Vvalue.V_FILENAME[0] = '\0';
  lite::Result file = call_method(obj_, "model_check");
  EXPECT_EQ(lite::strings(file.values.at(0)),
            (std::vector<std::string>{"Data File", "Should be a valid path !"}));
}

// ---- Save and load modes.

class Carried : public Values {
 protected:
  void SetUp() override {
    // The base fixture has to run first, because set_path below writes into the parameters of the
    // chosen model.
    Values::SetUp();
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/quorveltb-carried-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    tmp_ = pattern;
    const char *old = getenv("IVRA_TMPDIR");
    // Records whether the variable existed at all, so that TearDown can tell an empty value from
    // an absent one.
    had_ = old != nullptr;
    if (had_) saved_ = old;
    setenv("IVRA_TMPDIR", tmp_.c_str(), 1);
    // Every byte value.
    std::string bytes;
    // Zero bytes, line ends and values above 127 are included, so a copy that stops at a zero or
    // treats the data as text would differ.
    for (int b = 0; b < 256; b++) bytes.push_back(static_cast<char>(b));
    source_ = root() + "/data/curve.bin";
    std::ofstream(source_, std::ios::binary) << bytes;
    bytes_ = bytes;
    set_path(source_);
  }
  void TearDown() override {
    if (had_)
      setenv("IVRA_TMPDIR", saved_.c_str(), 1);
    else
      unsetenv("IVRA_TMPDIR");
    std::error_code ec;
    // The overload with an error code reports a failure in ec instead of throwing out of TearDown.
    fs::remove_all(tmp_, ec);
    Values::TearDown();
  }
  // Writes straight into the problem's copy, bypassing the setter. The path there comes from
  // malloc, so free and strdup match, and an empty argument is stored as null.
  void set_path(const std::string &path) {
    free(params()[TB_FILE].Vvalue.V_FILENAME);
    params()[TB_FILE].Vvalue.V_FILENAME = path.empty() ? nullptr : strdup(path.c_str());
  }
  // The final 1 selects the save mode, in which the file's bytes follow its element as a serial.
  // The caller owns the list, which is null if the file cannot be read.
  IvraList *saved() {
    return ivra_quorvel_get_var_names_util(self(), params(), problem()->model.nvar, 1);
  }
  // Returns 0 on success and 1 on failure. Unlike the interpreter setter, the function called here
  // leaves the list to its caller, so it is destroyed on both outcomes. The capture is cleared
  // first, so lite::errors() then holds the messages of this load only.
  int load(IvraList *list) {
    lite::reset_capture();
    const int rc =
        ivra_quorvel_set_var_names_util(self(), params(), problem()->model.nvar, list, 1, params());
    ivra_list_destroy(list);
    return rc;
  }
  // Reads the bytes unformatted, white space and zeros included. A file that cannot be opened
  // gives an empty string.
  static std::string contents(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(tmp_))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before tests compare them.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string tmp_, saved_, source_, bytes_;
  bool had_ = false;
};

TEST_F(Carried, TheFileTravelsInsideTheList) {
  IvraList *list = saved();
  ASSERT_NE(list, nullptr);
  // The model's 16 elements and the serial after the file name.
  ASSERT_EQ(ivra_list_length(list), 17);
  IvraList *file = element(list, 5);
  // Only the last part of the path travels; the directory is left behind and the load supplies its
  // own.
  EXPECT_EQ(text_at(file, 3), "curve.bin");
  IvraObj *serial = ivra_list_get_element(list, 6);
  ASSERT_TRUE(IsSerial(serial));
  EXPECT_STREQ(serial->name, "X");
  EXPECT_EQ(reinterpret_cast<IvraSerial *>(serial)->nbytes, IVRA_SERIAL_HEADER_SIZE + 256);

  ASSERT_EQ(load(list), 0) << lite::errors();
  // The parameter now names the copy in the temporary directory, not the source it was saved from.
  const std::string target = tmp_ + "/curve.bin";
  EXPECT_STREQ(params()[TB_FILE].Vvalue.V_FILENAME, target.c_str());
  EXPECT_EQ(contents(target), bytes_);

  // Loading the same bytes again uses the same file.
  ASSERT_EQ(load(saved()), 0) << lite::errors();
  EXPECT_STREQ(params()[TB_FILE].Vvalue.V_FILENAME, target.c_str());
  EXPECT_EQ(files(), std::vector<std::string>{"curve.bin"});

  // Other bytes under a name in use go to a new file; the old one is kept.
  const std::string other = root() + "/data/second/curve.bin";
  // The second file needs its own directory so that it can share the base name curve.bin with the
  // first.
  fs::create_directories(fs::path(other).parent_path());
  std::ofstream(other, std::ios::binary) << "other bytes";
  set_path(other);
  ASSERT_EQ(load(saved()), 0) << lite::errors();
  const std::string made = params()[TB_FILE].Vvalue.V_FILENAME;
  EXPECT_NE(made, target);
  EXPECT_EQ(fs::path(made).parent_path(), fs::path(tmp_));
  // The last 10 characters are "-curve.bin": the new file keeps the carried name behind a prefix
  // that makes it distinct.
  EXPECT_EQ(made.substr(made.size() - 10), "-curve.bin");
  EXPECT_EQ(contents(made), "other bytes");
  EXPECT_EQ(contents(target), bytes_);
}

// A null path is saved as an empty name that still has a serial after it, so the positions in the
// list do not change. Loading it gives null again and creates no file.
TEST_F(Carried, NoPathTravelsAsAnEmptyName) {
  set_path("");
  IvraList *list = saved();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(text_at(element(list, 5), 3), "");
  ASSERT_TRUE(IsSerial(ivra_list_get_element(list, 6)));
  ASSERT_EQ(load(list), 0) << lite::errors();
  EXPECT_EQ(params()[TB_FILE].Vvalue.V_FILENAME, nullptr);
  EXPECT_TRUE(files().empty());
  // In plain mode too.
  IvraList *plain = ivra_quorvel_get_var_names(self(), params(), problem()->model.nvar);
  EXPECT_EQ(text_at(element(plain, 5), 3), "");
  ASSERT_EQ(ivra_quorvel_set_var_names(self(), params(), problem()->model.nvar, plain, params()),
            0);
  ivra_list_destroy(plain);
  EXPECT_EQ(params()[TB_FILE].Vvalue.V_FILENAME, nullptr);
}

// The bytes are read while the list is being built, so a missing file shows as a null list from
// the save and not as a later error.
TEST_F(Carried, AnUnreadableFileFailsTheSavedList) {
  set_path(root() + "/data/no-such-file");
  EXPECT_EQ(saved(), nullptr);
}

TEST_F(Carried, LoadNeedsTheTemporaryDirectory) {
  unsetenv("IVRA_TMPDIR");
  // saved() is evaluated before load clears the capture, so the message compared next belongs to
  // the load. The parameter keeps its source path after the failure.
  EXPECT_EQ(load(saved()), 1);
  EXPECT_EQ(lite::errors(),
            "Error: IVRA_TMPDIR must name a directory to receive the file of Data File\n");
  EXPECT_STREQ(params()[TB_FILE].Vvalue.V_FILENAME, source_.c_str());
  setenv("IVRA_TMPDIR", (tmp_ + "/missing").c_str(), 1);
  EXPECT_EQ(load(saved()), 1);
  EXPECT_STREQ(params()[TB_FILE].Vvalue.V_FILENAME, source_.c_str());
}

// Names with a directory part and the two dot names are refused without creating a file or
// changing the parameter.
TEST_F(Carried, ACarriedNameCannotLeaveTheTemporaryDirectory) {
  for (const char *name : {"../escape.bin", "sub/escape.bin", "..", "."}) {
    SCOPED_TRACE(name);
    IvraList *list = saved();
    set_text(element(list, 5), 3, name);
    EXPECT_EQ(load(list), 1);
    EXPECT_EQ(lite::errors(),
              std::string("Error: refused file name \"") + name + "\" for Data File\n");
    EXPECT_STREQ(params()[TB_FILE].Vvalue.V_FILENAME, source_.c_str());
  }
  EXPECT_TRUE(files().empty());
  // "../escape.bin" would have landed one level above the temporary directory, so that is where
  // this looks.
  EXPECT_FALSE(fs::exists(fs::path(tmp_).parent_path() / "escape.bin"));
  // A link planted under the name is not followed.
  const std::string outside = root() + "/data/victim";
  std::ofstream(outside) << "keep";
  // The link occupies the carried name, so the load has to pick a new name, as it does when other
  // bytes hold that name.
  fs::create_symlink(outside, tmp_ + "/curve.bin");
  ASSERT_EQ(load(saved()), 0) << lite::errors();
  EXPECT_EQ(contents(outside), "keep");
  EXPECT_NE(std::string(params()[TB_FILE].Vvalue.V_FILENAME), tmp_ + "/curve.bin");
  EXPECT_EQ(contents(params()[TB_FILE].Vvalue.V_FILENAME), bytes_);
}

TEST_F(Carried, ALoadedListNeedsItsSerial) {
  IvraList *list = saved();
  // Drop the serial that follows the file name.
  IvraList *fresh = ivra_list_create("X");
  for (int k = 1; k <= ivra_list_length(list); k++) {
    IvraObj *e = ivra_list_get_element(list, k);
    // Element 5 is the file and element 6 its serial. The rest are copied because the original
    // list is destroyed next.
    if (k != 6) ivra_list_end_insert(fresh, e->basetype->copy(e));
  }
  ivra_list_destroy(list);
  EXPECT_EQ(load(fresh), 1);
  EXPECT_TRUE(files().empty());
}

TEST(ToolboxValue, SetValueStoresByStorageKind) {
  VAR v{};
  v.Vname = "x";
  v.Vtype = QUORVEL_POSINTTYPE;
  EXPECT_EQ(_ivra_quorvel_set_value(&v, 7.9), 0);
  EXPECT_EQ(v.Vvalue.V_INT, 7);
  // Conversion drops the fraction toward zero, so -7.9 gives -7 and not -8. The type asks for a
  // positive integer, but this function does not test that range.
  EXPECT_EQ(_ivra_quorvel_set_value(&v, -7.9), 0);
  EXPECT_EQ(v.Vvalue.V_INT, -7);
  // Neither 1e300 nor NaN has an int equivalent, so both are reported with 1 instead of being
  // converted.
  EXPECT_EQ(_ivra_quorvel_set_value(&v, 1e300), 1);
  EXPECT_EQ(_ivra_quorvel_set_value(&v, NAN), 1);
  v.Vtype = QUORVEL_COUNTTYPE;
  // 3e15 is beyond 32 bits but below 2^53, so the double is exact and the long must match to the
  // last digit.
  EXPECT_EQ(_ivra_quorvel_set_value(&v, 3e15), 0);
  EXPECT_EQ(v.Vvalue.V_LONG, 3000000000000000L);
  v.Vtype = QUORVEL_REALTYPE;
  EXPECT_EQ(_ivra_quorvel_set_value(&v, 0.25), 0);
  EXPECT_EQ(v.Vvalue.V_DOUBLE, 0.25);
  // Codes above 28 are left alone.
  v.Vtype = QUORVEL_VECTORTYPE;
  v.Vvalue.V_VECT = nullptr;
  // The answer is 0 although nothing is stored, so a return of 0 does not prove that the value was
  // taken.
  EXPECT_EQ(_ivra_quorvel_set_value(&v, 1.0), 0);
  EXPECT_EQ(v.Vvalue.V_VECT, nullptr);
  // A file name has no numeric storage.
  v.Vtype = QUORVEL_FILETYPE;
  lite::reset_capture();
  // Unlike the vector above, a file type answers 1 and prints a warning.
  EXPECT_EQ(_ivra_quorvel_set_value(&v, 1.0), 1);
  EXPECT_EQ(lite::errors(), "Warning: unknown truetype in the var system\n");
}

}  // namespace
