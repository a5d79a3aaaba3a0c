// Filling a problem step by step on the real catalogue (BS1D and the STD
// options), reading and setting its parameters as interpreter lists,
// checking them, and opening help documents.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/catalogue.h"
#include "common/paths.h"
#include "common/payoff.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"
#include "tests/toolbox/toolbox_fixture.h"
#include "toolbox/quorveltb.h"

namespace {

using lite::call;
using lite::call_method;
using lite::num;
using lite::str;

// The new object is taken out of the result, so the test owns it and ends with
// ivra_object_destroy. A failed call is recorded and gives nullptr, which the tests stop on with
// ASSERT_NE before they use the object.
IvraObj *create() {
  lite::Result r = call("quorvel_create");
  EXPECT_EQ(r.rc, 1) << r.err;
  return r.values.size() == 1 ? r.take(0) : nullptr;
}

// The pointer leads to the object's own problem, not a snapshot: a test can keep it and see what
// later setter calls changed.
QuorvelProblem *problem_of(IvraObj *obj) {
  return reinterpret_cast<QuorvelModelObj *>(obj)->problem;
}

// "<fail>" stands for a getter that failed or returned nothing, while "" means the getter worked
// and no choice is made at that level. Tests that expect "" therefore cannot pass on a broken
// getter.
std::string name_of(IvraObj *obj, const std::string &getter) {
  lite::Result r = call_method(obj, getter);
  if (r.rc != 1 || r.values.empty()) return "<fail>";
  const auto names = lite::strings(r.values[0]);
  return names.empty() ? "" : names[0];
}

// A BS1D problem with the European call and its closed form.
IvraObj *bs1d_call(bool with_method = true) {
  IvraObj *a = create();
  if (a == nullptr) return nullptr;
  // The order asset, model, option, method is required: a setter refuses to work until the level
  // above it is chosen. Setters return nothing and give rc 0, where getters with one value give rc
  // 1.
  EXPECT_EQ(call_method(a, "set_asset", {}, {{"str", str("equity_Black_Scholes_type")}}).rc, 0);
  EXPECT_EQ(call_method(a, "set_model", {}, {{"str", str("BlackScholes1dim")}}).rc, 0);
  EXPECT_EQ(call_method(a, "set_option", {}, {{"str", str("CallEuro")}}).rc, 0);
  if (with_method) {
    EXPECT_EQ(call_method(a, "set_method", {}, {{"str", str("CF_Call")}}).rc, 0);
  }
  return a;
}

// These helpers cast without checking the type, so a test must know what an element holds.
// Positions count from 1.
IvraList *as_list(IvraObj *obj) { return reinterpret_cast<IvraList *>(obj); }
IvraList *element(IvraList *list, int i) { return as_list(ivra_list_get_element(list, i)); }
// at(0) throws on an entry with no strings, so a malformed element fails the test instead of
// reading past the end.
std::string text_at(IvraList *e, int i) { return lite::strings(ivra_list_get_element(e, i)).at(0); }
// The matrix still belongs to the list. Writing to its R edits the list in place, which is how the
// tests prepare changed values for a setter.
IvraMatrix *matrix_at(IvraList *e, int i) {
  return reinterpret_cast<IvraMatrix *>(ivra_list_get_element(e, i));
}
int flag_at(IvraList *e, int i) {
  return reinterpret_cast<IvraBMatrix *>(ivra_list_get_element(e, i))->B[0];
}

// The list a getter returns, owned by the caller.
IvraList *values_of(IvraObj *obj, const std::string &getter) {
  lite::Result r = call_method(obj, getter);
  EXPECT_EQ(r.rc, 1) << r.err;
  return r.values.size() == 1 ? as_list(r.take(0)) : nullptr;
}

// The tests do not destroy a list after passing it here, nor read it again; lists they only read
// are freed with ivra_list_destroy. Anything needed from the list must be taken before this call.
lite::Result set_values(IvraObj *obj, const std::string &setter, IvraList *list) {
  return call_method(obj, setter, {reinterpret_cast<IvraObj *>(list)});
}

TEST_F(Toolbox, ChoosingByNameFillsEveryLevel) {
  IvraObj *a = bs1d_call();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(name_of(a, "get_asset"), "equity_Black_Scholes_type");
  EXPECT_EQ(name_of(a, "get_model"), "BlackScholes1dim");
  EXPECT_EQ(name_of(a, "get_option"), "CallEuro");
  EXPECT_EQ(name_of(a, "get_method"), "CF_Call");
  // The problem owns copies of the catalogue's parameters.
  const QuorvelProblem *p = problem_of(a);
  // families_e[0] is an array of pointers ended by a null. The pointer stays null if no option has
  // the name, and the assertion below stops the test before it is dereferenced.
  Option *catalogue_call = nullptr;
  for (Option **o = families_e[0]; *o != nullptr; o++)
    if (std::string((*o)->Name) == "CallEuro") catalogue_call = *o;
  ASSERT_NE(catalogue_call, nullptr);
  ASSERT_NE(p->option.OptionParams, nullptr);
  // Two depths are compared. A copy of the parameter array alone would pass this check but still
  // share the payoff's inner record, and setting a strike on the problem would then change the
  // catalogue.
  EXPECT_NE(p->option.OptionParams, catalogue_call->OptionParams);
  EXPECT_NE(p->option.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1,
            catalogue_call->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1);

  // set_model(0): the message, and no model, option or method left.
  lite::Result zero = call_method(a, "set_model", {num(0)});
  EXPECT_EQ(zero.rc, IVRA_FAIL);
  EXPECT_EQ(zero.err, "Error: model 0 does not exist\n");
  EXPECT_EQ(name_of(a, "get_model"), "");
  EXPECT_EQ(name_of(a, "get_option"), "");
  EXPECT_EQ(name_of(a, "get_method"), "");
  ivra_object_destroy(a);
}

// The names from get_methods are in the order of the numbers set_method accepts: number k selects
// names[k - 1].
TEST_F(Toolbox, ChoosingByNumberCountsWhatTheModelAccepts) {
  IvraObj *a = bs1d_call(false);
  ASSERT_NE(a, nullptr);
  lite::Result methods = call_method(a, "get_methods");
  ASSERT_EQ(methods.rc, 1) << methods.err;
  const std::vector<std::string> names = lite::strings(methods.values[0]);
  ASSERT_FALSE(names.empty());
  const int count = static_cast<int>(names.size());
  // Every accepting method by its number.
  for (int k = 1; k <= count; k++) {
    ASSERT_EQ(call_method(a, "set_method", {num(k)}).rc, 0) << k;
    EXPECT_EQ(name_of(a, "get_method"), names[k - 1]);
  }
  // One past the last: the number is reported and the method kept.
  lite::Result past = call_method(a, "set_method", {num(count + 1)});
  EXPECT_EQ(past.rc, IVRA_FAIL);
  EXPECT_EQ(past.err, "Error: method " + std::to_string(count + 1) + " does not exist\n");
  EXPECT_EQ(name_of(a, "get_method"), names.back());
  lite::Result unknown = call_method(a, "set_method", {}, {{"str", str("NoSuchMethod")}});
  // The message, then the methods the option takes.
  std::string takes;
  // The separator follows the last name too, so with methods A and B the text is "A, B, " before
  // the newline.
  for (const std::string &n : names) takes += n + ", ";
  EXPECT_EQ(unknown.err, "Error: method NoSuchMethod does not exist\n"
                         "the methods of option CallEuro are : " + takes + "\n");
  EXPECT_EQ(name_of(a, "get_method"), names.back());

  // The family listing and the option numbers agree: option 1 of the STD
  // family (family 1 of the equity classes) is the first option listed.
  lite::Result family = call_method(a, "get_family", {num(1)});
  ASSERT_EQ(family.rc, 1) << family.err;
  const std::vector<std::string> options = lite::strings(family.values[0]);
  ASSERT_FALSE(options.empty());
  // The first number is the family and the second the option within it, both counted from 1.
  ASSERT_EQ(call_method(a, "set_option", {num(1), num(1)}).rc, 0);
  EXPECT_EQ(name_of(a, "get_option"), options[0]);
  EXPECT_EQ(name_of(a, "get_method"), "");  // a new option discards the method
  lite::Result no_option =
      call_method(a, "set_option", {num(1), num(static_cast<double>(options.size()) + 1)});
  EXPECT_EQ(no_option.err, "Error: option " + std::to_string(options.size() + 1) +
                               " does not exist in family 1\n");
  lite::Result no_family = call_method(a, "set_option", {num(99), num(1)});
  EXPECT_EQ(no_family.err, "Error: family 99 does not exist\n");
  // After the two failed calls no option is left, although option 1 had been set. This differs
  // from set_method, where a failed choice keeps the earlier method.
  EXPECT_EQ(name_of(a, "get_option"), "");
  lite::Result bad_name = call_method(a, "set_option", {}, {{"str", str("NoSuchOption")}});
  // rfind with position 0 can match only at the start, so a result of 0 means the message begins
  // with this text. The names that follow depend on the catalogue and are not spelled out.
  EXPECT_EQ(bad_name.err.rfind("Error: option NoSuchOption does not exist in any family \n"
                               "the options of model BlackScholes1dim are : ",
                               0),
            0u)
      << bad_name.err;
  // The space before the name and the comma after it make this match a whole list entry, not the
  // tail or the beginning of a longer option name.
  EXPECT_NE(bad_name.err.find(" CallEuro, "), std::string::npos) << bad_name.err;
  ivra_object_destroy(a);
}

TEST_F(Toolbox, ChoosingTakesTheNamesOfBatchFiles) {
  // A model by its ID (any case, as a batch file's "mod" line) or by its
  // name; options and methods by name in any case. The getters give the
  // catalogue's names.
  struct Case {
    const char *model, *option, *method;
  } cases[] = {{"BS1D", "CallEuro", "CF_Call"},
               {"bs1d", "calleuro", "cf_call"},
               {"BlackScholes1dim", "CALLEURO", "CF_CALL"}};
  for (const Case &c : cases) {
    // A fresh object for each row keeps a choice that failed from being hidden by the one the
    // previous row made.
    IvraObj *a = create();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(call_method(a, "set_asset", {}, {{"str", str("equity_Black_Scholes_type")}}).rc, 0);
    lite::Result m = call_method(a, "set_model", {}, {{"str", str(c.model)}});
    EXPECT_EQ(m.rc, 0) << c.model << ": " << m.err;
    EXPECT_EQ(name_of(a, "get_model"), "BlackScholes1dim") << c.model;
    lite::Result o = call_method(a, "set_option", {}, {{"str", str(c.option)}});
    EXPECT_EQ(o.rc, 0) << c.option << ": " << o.err;
    EXPECT_EQ(name_of(a, "get_option"), "CallEuro") << c.option;
    lite::Result k = call_method(a, "set_method", {}, {{"str", str(c.method)}});
    EXPECT_EQ(k.rc, 0) << c.method << ": " << k.err;
    EXPECT_EQ(name_of(a, "get_method"), "CF_Call") << c.method;
    ivra_object_destroy(a);
  }
}

TEST_F(Toolbox, AFailedChoiceSaysWhy) {
  IvraObj *a = create();
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(call_method(a, "set_asset", {}, {{"str", str("equity_Black_Scholes_type")}}).rc, 0);
  ASSERT_EQ(call_method(a, "set_model", {}, {{"str", str("BS1D")}}).rc, 0);
  // An unknown model: what was not found and every name and ID the asset
  // takes; the model chosen before is discarded.
  lite::Result unknown = call_method(a, "set_model", {}, {{"str", str("NoSuchModel")}});
  EXPECT_EQ(unknown.rc, IVRA_FAIL);
  // Only the start of the message is compared, down to the first accepted model, which shows the
  // form "name (ID), ". The final newline is checked separately.
  EXPECT_EQ(unknown.err.rfind("Error: model NoSuchModel does not exist for asset "
                              "equity_Black_Scholes_type, accepted values are : "
                              "BlackScholes1dim (BS1D), ",
                              0),
            0u)
      << unknown.err;
  EXPECT_EQ(unknown.err.back(), '\n');
  EXPECT_EQ(name_of(a, "get_model"), "");
  // No name, or a named argument other than str: the call's way of naming.
  const std::string takes = "Error: function set_model takes a number or a name given as str=\"...\"\n";
  EXPECT_EQ(call_method(a, "set_model").err, takes);
  EXPECT_EQ(call_method(a, "set_model", {}, {{"name", str("BS1D")}}).err, takes);
  EXPECT_EQ(call_method(a, "set_model", {}, {{"str", num(1)}}).err, takes);
  // A number that is not an integer, a value list that is not a list.
  EXPECT_EQ(call_method(a, "set_model", {str("BS1D")}).err,
            "Error: argument 1 of function set_model must be an integer\n");
  EXPECT_EQ(call_method(a, "set_model", {num(1.5)}).err,
            "Error: argument 1 of function set_model must be an integer\n");
  // The unknown name above discarded the model, so one is chosen again before the value setter is
  // tried.
  ASSERT_EQ(call_method(a, "set_model", {}, {{"str", str("BS1D")}}).rc, 0);
  lite::Result not_list = call_method(a, "set_model_values", {num(1)});
  EXPECT_EQ(not_list.rc, IVRA_FAIL);
  EXPECT_EQ(not_list.err,
            "Error: function set_model_values takes a list such as get_model_values returns\n");
  ivra_object_destroy(a);
}

TEST_F(Toolbox, MissingLevelsAndArgumentCounts) {
  IvraObj *a = create();
  ASSERT_NE(a, nullptr);
  // The arguments are kept as plain numbers and turned into interpreter objects just before each
  // call.
  struct Case {
    std::string method;
    std::vector<double> args;
    std::string err;
  } cases[] = {
      {"set_option", {}, "Error: you must first set an asset type\n"},
      {"set_method", {1}, "Error: you must first set an asset type\n"},
      {"get_methods", {}, "Error: you must first set an asset type\n"},
      {"set_option", {1, 2, 3}, "Error: 3 arguments is incorrect for function set_option\n"},
      {"set_method", {1, 2}, "Error: 2 arguments is incorrect for function set_method\n"},
      {"get_family", {}, "Error: 0 arguments is incorrect for function get_family\n"},
  };
  // No asset is set during this loop, so the table also fixes the order of the checks. set_option
  // with three arguments reports the count, not the missing asset, while set_option with none
  // reports the missing asset.
  for (const Case &c : cases) {
    std::vector<IvraObj *> args;
    for (double x : c.args) args.push_back(num(x));
    lite::Result r = call_method(a, c.method, args);
    EXPECT_EQ(r.rc, IVRA_FAIL) << c.method;
    EXPECT_EQ(r.err, c.err) << c.method;
  }
  // Without asset or model, get_family gives an empty matrix and does not
  // read its argument.
  lite::Result family = call_method(a, "get_family", {str("not a number")});
  ASSERT_EQ(family.rc, 1);
  EXPECT_EQ(lite::rows(family.values[0]), 0);
  EXPECT_EQ(lite::cols(family.values[0]), 0);
  // From here one level is added at a time, and the error moves down with it: with an asset the
  // model is missing, with a model the option is.
  ASSERT_EQ(call_method(a, "set_asset", {}, {{"str", str("equity_Black_Scholes_type")}}).rc, 0);
  EXPECT_EQ(call_method(a, "set_option", {num(1), num(1)}).err,
            "Error: you must first set a model\n");
  ASSERT_EQ(call_method(a, "set_model", {num(1)}).rc, 0);
  EXPECT_EQ(call_method(a, "set_method", {num(1)}).err, "Error: you must first set an option\n");
  EXPECT_EQ(call_method(a, "get_methods").err, "Error: you must first set an option\n");
  // Nothing chosen at a level: its list is empty.
  IvraList *none = values_of(a, "get_option_values");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(ivra_list_length(none), 0);
  EXPECT_STREQ(reinterpret_cast<IvraObj *>(none)->name, "X");
  ivra_list_destroy(none);
  ivra_object_destroy(a);
}

TEST_F(Toolbox, ModelValuesAreNamedSettableDoubles) {
  IvraObj *a = bs1d_call();
  ASSERT_NE(a, nullptr);
  IvraList *list = values_of(a, "get_model_values");
  ASSERT_NE(list, nullptr);
  // The order matters as well as the content: expected[k] is compared with list element k + 1, so
  // "Spot" at index 1 is element 2.
  const std::vector<std::pair<std::string, double>> expected = {{"Current Date", 0.0},
                                                                {"Spot", 100.0},
                                                                {"Trend", 0.0},
                                                                {"Volatility", 0.2},
                                                                {"Annual Dividend Rate", 0.0},
                                                                {"Annual Interest Rate", 10.0}};
  ASSERT_EQ(ivra_list_length(list), static_cast<int>(expected.size()));
  for (size_t k = 0; k < expected.size(); k++) {
    IvraList *e = element(list, static_cast<int>(k) + 1);
    // An element has four entries: the type, the name, the value as a matrix, and a flag that is 1
    // when the value may be set.
    ASSERT_EQ(ivra_list_length(e), 4);
    EXPECT_EQ(text_at(e, 1), "DOUBLE");
    EXPECT_EQ(text_at(e, 2), expected[k].first);
    EXPECT_EQ(matrix_at(e, 3)->R[0], expected[k].second);
    EXPECT_EQ(flag_at(e, 4), 1);
  }

  // List and back: nothing changes.
  const std::string before = lite::print(reinterpret_cast<IvraObj *>(list), "X", 3);
  lite::Result same = set_values(a, "set_model_values", list);
  EXPECT_EQ(same.rc, 0) << same.err;
  IvraList *again = values_of(a, "get_model_values");
  EXPECT_EQ(lite::print(reinterpret_cast<IvraObj *>(again), "X", 3), before);
  ivra_list_destroy(again);

  // A wrong name fails; the values before it stay set.
  IvraList *edited = values_of(a, "get_model_values");
  // Element 2 is "Spot" and element 3 is "Trend". Spot gets a valid 120 and Trend a wrong name, so
  // the setter fails at the third element after it has stored the second.
  matrix_at(element(edited, 2), 3)->R[0] = 120.0;
  IvraSMatrix *name = reinterpret_cast<IvraSMatrix *>(ivra_list_get_element(element(edited, 3), 2));
  // The matrix owns its strings, so the old one is released and the new one is an allocated copy.
  // A pointer to the literal would be invalid when the list is destroyed.
  ivra_string_destroy(&name->S[0]);
  name->S[0] = ivra_string_copy("Drift");
  lite::Result wrong = set_values(a, "set_model_values", edited);
  EXPECT_EQ(wrong.rc, IVRA_FAIL);
  EXPECT_EQ(wrong.err, "Error: while trying to set model values in a quorvel problem\n");
  // Nothing is rolled back when the setter fails: Spot went from 100 to 120 and stays there.
  // Callers cannot treat a failed set as having had no effect.
  EXPECT_EQ(problem_of(a)->model.ModelParams[BS1D_SPOT].Vvalue.V_DOUBLE, 120.0);
  // The catalogue's record keeps its default.
  EXPECT_EQ(models_e_bs[0]->ModelParams[BS1D_SPOT].Vvalue.V_DOUBLE, 100.0);
  ivra_object_destroy(a);
}

TEST_F(Toolbox, ValueMethodArgumentCounts) {
  IvraObj *a = bs1d_call();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(call_method(a, "get_model_values", {num(1)}).err,
            "Error: 1 arguments is incorrect for function get_model_values\n");
  // The last argument of call_method is the number of returned values asked for. This message has
  // no colon after "Error", unlike the one for a wrong argument count.
  EXPECT_EQ(call_method(a, "get_option_values", {}, {}, 2).err,
            "Error 2 returned values is incorrect for function get_option_values\n");
  EXPECT_EQ(call_method(a, "set_method_values").err,
            "Error: 0 arguments is incorrect for function set_method_values\n");
  // The argument is not a list either, but the number of returned values is the error reported, so
  // that check comes before the type check.
  EXPECT_EQ(call_method(a, "set_model_values", {num(1)}, {}, 1).err,
            "Error 1 returned values is incorrect for function set_model_values\n");
  EXPECT_EQ(call_method(a, "option_check", {num(1)}).err,
            "Error: 1 arguments is incorrect for function option_check\n");
  // Something else than a list.
  EXPECT_EQ(call_method(a, "set_model_values", {num(1)}).rc, IVRA_FAIL);
  ivra_object_destroy(a);
}

TEST_F(Toolbox, ReadOnlyOptionValueIsSkippedWhateverItHolds) {
  IvraObj *a = bs1d_call();
  ASSERT_NE(a, nullptr);
  IvraList *list = values_of(a, "get_option_values");
  ASSERT_NE(list, nullptr);
  // "Strike" (from the payoff), "Maturity", then the read-only "Euro".
  ASSERT_EQ(ivra_list_length(list), 3);
  EXPECT_EQ(text_at(element(list, 1), 2), "Strike");
  EXPECT_EQ(text_at(element(list, 3), 2), "Euro");
  // The flag 0 marks the element as read-only, and this is what makes the setter pass over it
  // below.
  EXPECT_EQ(flag_at(element(list, 3), 4), 0);
  matrix_at(element(list, 1), 3)->R[0] = 95.0;
  // The read-only element gets a wrong name and a string value.
  IvraList *euro = element(list, 3);
  IvraSMatrix *name = reinterpret_cast<IvraSMatrix *>(ivra_list_get_element(euro, 2));
  ivra_string_destroy(&name->S[0]);
  name->S[0] = ivra_string_copy("whatever");
  // The stored value is 0 and the list now says 1, so the check on V_INT at the end would notice
  // if the element were applied.
  matrix_at(euro, 3)->R[0] = 1.0;
  lite::Result r = set_values(a, "set_option_values", list);
  EXPECT_EQ(r.rc, 0) << r.err;
  const VAR *payoff = problem_of(a)->option.OptionParams;
  // The strike is not a direct option parameter: it sits in the parameter array of the payoff's
  // function record. The new 95 must reach that inner record through the flat list.
  EXPECT_EQ(payoff[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE, 95.0);
  EXPECT_EQ(payoff[STD_EXERCISE].Vvalue.V_INT, 0);
  ivra_object_destroy(a);
}

TEST_F(Toolbox, ARowOfValuesRegistersTheParameterForIteration) {
  IvraObj *a = bs1d_call();
  ASSERT_NE(a, nullptr);
  IvraList *list = values_of(a, "get_model_values");
  ASSERT_NE(list, nullptr);
  // The row is 1 by 3, where an ordinary value is a single number. A value with several entries is
  // what starts an iteration.
  IvraMatrix *row = ivra_matrix_create("", 'r', 1, 3);
  row->R[0] = 0.1, row->R[1] = 0.2, row->R[2] = 0.3;
  // Entry 3 of the element becomes the row.
  IvraList *rebuilt =
      BuildListFromArgs("lel", IVRA_KIND_STRING, "DOUBLE", IVRA_KIND_STRING, "Spot",
                        IVRA_KIND_OBJECT, &row->h, IVRA_KIND_BOOL, 1, IVRA_KIND_END);
  // A new list is assembled because one element is to be replaced. The other elements are copied
  // through their type's own copy function, so destroying the fetched list below leaves them
  // valid; the rebuilt element is inserted as it is.
  IvraList *copy = ivra_list_create("X");
  for (int k = 1; k <= ivra_list_length(list); k++) {
    IvraObj *e = ivra_list_get_element(list, k);
    ivra_list_end_insert(copy,
                         k == 2 ? reinterpret_cast<IvraObj *>(rebuilt) : e->basetype->copy(e));
  }
  ivra_list_destroy(list);
  lite::Result r = set_values(a, "set_model_values", copy);
  ASSERT_EQ(r.rc, 0) << r.err;
  QuorvelProblem *p = problem_of(a);
  // The parameter itself takes the first entry of the row, 0.1, and the whole row is kept in the
  // iteration.
  EXPECT_EQ(p->model.ModelParams[BS1D_SPOT].Vvalue.V_DOUBLE, 0.1);
  ASSERT_NE(p->iteration, nullptr);
  // The iteration points at the parameter inside this problem, not at a copy. It is therefore
  // valid only as long as that parameter array exists.
  EXPECT_EQ(p->iteration->first.param, &p->model.ModelParams[BS1D_SPOT]);
  ASSERT_NE(p->iteration->first.values, nullptr);
  // The 1 by 3 row is stored as a 3 by 1 column, so m is 3 and n is 1, and the matrix carries the
  // parameter's name.
  EXPECT_EQ(p->iteration->first.values->m, 3);
  EXPECT_EQ(p->iteration->first.values->n, 1);
  EXPECT_STREQ(p->iteration->first.values->h.name, "Spot");
  // The next list shows the 3 by 1 column.
  IvraList *shown = values_of(a, "get_model_values");
  IvraMatrix *column = matrix_at(element(shown, 2), 3);
  EXPECT_EQ(column->m, 3);
  EXPECT_EQ(column->n, 1);
  EXPECT_EQ(std::vector<double>(column->R, column->R + 3), (std::vector<double>{0.1, 0.2, 0.3}));
  // Choosing another method drops the iteration, as its slots may point
  // into the discarded storage.
  ASSERT_EQ(call_method(a, "set_method", {num(1)}).rc, 0);
  EXPECT_EQ(p->iteration, nullptr);
  ivra_list_destroy(shown);
  ivra_object_destroy(a);
}

TEST_F(Toolbox, OptionCheckNamesTheBadPayoffParameter) {
  IvraObj *a = bs1d_call();
  ASSERT_NE(a, nullptr);
  // A check that finds nothing wrong still succeeds with rc 1 and returns an empty string matrix.
  // The outcome is read from the number of rows, not from rc.
  lite::Result good = call_method(a, "option_check");
  ASSERT_EQ(good.rc, 1) << good.err;
  ASSERT_TRUE(lite::is_smatrix(good.values[0]));
  EXPECT_EQ(lite::rows(good.values[0]), 0);
  EXPECT_EQ(lite::cols(good.values[0]), 0);

  IvraList *list = values_of(a, "get_option_values");
  matrix_at(element(list, 1), 3)->R[0] = -1.0;
  // The setter accepts a strike of -1 and returns 0. Ranges are tested by option_check, so a
  // successful set does not mean that the value is valid.
  ASSERT_EQ(set_values(a, "set_option_values", list).rc, 0);
  lite::Result bad = call_method(a, "option_check");
  ASSERT_EQ(bad.rc, 1) << bad.err;
  // The bad parameter gives one row with two columns, its name and the reason.
  EXPECT_EQ(lite::rows(bad.values[0]), 1);
  EXPECT_EQ(lite::cols(bad.values[0]), 2);
  EXPECT_EQ(lite::strings(bad.values[0]),
            (std::vector<std::string>{"Strike", "Should be greater than 0!"}));
  // The model and the method are fine.
  lite::Result model = call_method(a, "model_check");
  EXPECT_EQ(lite::rows(model.values.at(0)), 0);
  lite::Result method = call_method(a, "method_check");
  EXPECT_EQ(lite::rows(method.values.at(0)), 0);
  ivra_object_destroy(a);
}

// A fake "open" first on PATH that logs the path it is given.
class Help : public Toolbox {
 protected:
  void SetUp() override {
    Toolbox::SetUp();
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/quorveltb-open-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    log_ = dir_ + "/log";
    {
      // The inner block closes the stream before anything can run the script; otherwise its text
      // might still be in the buffer.
      std::ofstream script(dir_ + "/open");
      // The script appends, so several viewers started one after another add a line each instead
      // of overwriting the log.
      script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log_ << "'\n";
    }
    // A file made by ofstream is not executable, and the search along PATH would pass over it
    // without this.
    std::filesystem::permissions(dir_ + "/open", std::filesystem::perms::owner_all);
    const char *path = getenv("PATH");
    saved_path_ = path != nullptr ? path : "";
    // The directory goes in front of the old PATH, so the fake opener is found first while sh and
    // other commands still resolve. The old value is saved for TearDown.
    setenv("PATH", (dir_ + ":" + saved_path_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    // With an error_code, a failed removal is ignored instead of throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // The lines the fake opener logged, sorted, waiting for `count` of them
  // (viewers are started without waiting for them, so they may log in any
  // order).
  std::vector<std::string> opened(size_t count) {
    std::vector<std::string> lines;
    // At most 500 tries with 10 ms pauses, so about five seconds. After that the lines found so
    // far are returned and the caller's comparison fails, instead of the test hanging.
    for (int tries = 0; tries < 500; tries++) {
      // The file is read again from the start on each try, so the earlier lines must go or they
      // would be counted twice. A log that does not exist yet simply gives no lines.
      lines.clear();
      std::ifstream in(log_);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      // More lines than expected also end the wait and are all returned, so an extra document
      // already logged makes the comparison fail.
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  std::string dir_, log_, saved_path_;
};

TEST_F(Help, OpensTheGeneralDocumentsWhileNothingIsChosen) {
  IvraObj *a = create();
  ASSERT_NE(a, nullptr);
  // The three kinds are written in different cases on purpose, since case is ignored. A method has
  // no general document to fall back on, so this request fails and opens nothing.
  lite::Result method = call_method(a, "get_help", {str("METHOD")});
  EXPECT_EQ(method.rc, IVRA_FAIL);
  EXPECT_EQ(method.err, "No help available : choose a method first.\n");
  lite::Result model = call_method(a, "get_help", {str("model")});
  EXPECT_EQ(model.rc, 0) << model.err;
  EXPECT_TRUE(model.values.empty());
  lite::Result option = call_method(a, "get_help", {str("Option")});
  EXPECT_EQ(option.rc, 0) << option.err;
  // Two documents are awaited because the method request opened none. Sorting puts mod_doc.pdf
  // before opt_doc.pdf, whichever viewer logged first.
  EXPECT_EQ(opened(2), (std::vector<std::string>{std::string(quorvel_man_dir) + "/mod_doc.pdf",
                                                 std::string(quorvel_man_dir) + "/opt_doc.pdf"}));
  EXPECT_EQ(std::string(quorvel_man_dir), root_real() + "/man/pdf_html");

  // The word must match in full: "models" begins with an accepted word and is still refused.
  lite::Result other = call_method(a, "get_help", {str("models")});
  EXPECT_EQ(other.rc, IVRA_FAIL);
  EXPECT_EQ(other.err, "only accepts \"model\", \"option\", or \"method\"\n");
  EXPECT_EQ(call_method(a, "get_help").err,
            "Error: 0 arguments is incorrect for function get_help\n");
  EXPECT_EQ(call_method(a, "get_help", {str("model")}, {}, 1).err,
            "Error 1 returned values is incorrect for function get_help\n");
  ivra_object_destroy(a);
}

TEST_F(Help, OpensTheChosenRecordsDocuments) {
  IvraObj *a = bs1d_call();
  ASSERT_NE(a, nullptr);
  for (const char *kind : {"model", "option", "method"})
    EXPECT_EQ(call_method(a, "get_help", {str(kind)}).rc, 0);
  const QuorvelProblem *p = problem_of(a);
  char model[QUORVEL_MAX_PATH], option[QUORVEL_MAX_PATH], method[QUORVEL_MAX_PATH];
  // The expected paths come from the library's own path functions, so the test checks that
  // get_help picks the chosen records, not how a path is spelled.
  get_model_helpfile(&p->model, model);
  get_option_helpfile(&p->option, option);
  // The method's document depends on the model and option IDs too, so these must come from the
  // same problem.
  get_method_helpfile_with_ids(&p->method, p->model.ID, p->option.ID, method);
  std::vector<std::string> expected = {model, option, method};
  // The expected paths are sorted like the result of opened(), because the order in which the
  // three viewers log is not fixed.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(opened(3), expected);
  ivra_object_destroy(a);
}

}  // namespace
