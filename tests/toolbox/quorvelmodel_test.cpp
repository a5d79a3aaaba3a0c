// QuorvelModel objects in the stand-in host: creation, printing, copies
// sharing one problem, equality, argument conversion and destruction.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "tests/catalogue_lookup.h"
#include "tests/toolbox/toolbox_fixture.h"
#include "toolbox/quorveltb.h"

namespace {

using lite::call;
using lite::call_method;
using lite::num;
using lite::str;

// A new object from "quorvel_create", owned by the caller.
IvraObj *create() {
  // The result owns its values until take(0) hands one over, so the count is checked first and
  // callers assert on the null that any other count gives.
  lite::Result r = call("quorvel_create");
  EXPECT_EQ(r.rc, 1) << r.err;
  if (r.values.size() != 1) return nullptr;
  return r.take(0);
}

// These three go through the object's own type table, the same entries the host uses, so the tests
// run the plug-in's functions and not a host shortcut.
IvraObj *copy(IvraObj *obj) { return obj->basetype->copy(obj); }
int eq(IvraObj *a, IvraObj *b) { return a->basetype->eq(a, b); }
int neq(IvraObj *a, IvraObj *b) { return a->basetype->neq(a, b); }

// Gives an empty string when no model is chosen and "<fail>" when the call itself fails, so that a
// failed call cannot pass for an empty choice in the comparisons below.
std::string model_of(IvraObj *obj) {
  lite::Result r = call_method(obj, "get_model");
  if (r.rc != 1 || r.values.empty()) return "<fail>";
  const auto names = lite::strings(r.values[0]);
  return names.empty() ? "" : names[0];
}

TEST_F(Toolbox, CreateGivesAnUnnamedObjectOfTheType) {
  IvraObj *a = create();
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->name, "");
  EXPECT_EQ(a->ret_pos, -1);
  EXPECT_STREQ(type_get_name(a->basetype), "QuorvelModel");
  EXPECT_STREQ(a->basetype->type_short_string(), "quorvelmodel");
  EXPECT_EQ(a->basetype->size(a, 0), 0);
  ivra_object_destroy(a);
}

TEST_F(Toolbox, PrintingAtEachDepthAndInInputSyntax) {
  IvraObj *a = create();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(lite::print(a, "a", 1),
            "a = \n  Asset type : undef\n  Model : undef\n  Option : undef\n  Method : undef\n");
  // Depths of zero and below give the one-line form, without the four choices.
  EXPECT_EQ(lite::print(a, "a", 0), "a\t= ...\t\tquorvel\n");
  EXPECT_EQ(lite::print(a, "a", -1), "a\t= ...\t\tquorvel\n");
  EXPECT_EQ(lite::print(a, "a", 1, true), "a=quorvelmodel_create();");
  // Without a name given, the object's own (empty) name.
  EXPECT_EQ(lite::print(a, nullptr, 1, true), "quorvelmodel_create();");
  // The capture is emptied first because info writes to the host's output, and the comparison
  // needs that one line alone. The 2 comes out as the two leading spaces.
  lite::reset_capture();
  a->basetype->info(a, 2, "x", 1);
  EXPECT_EQ(lite::output(), "  x\t= ...\t\tquorvel\n");

  // The chosen names replace "undef".
  ASSERT_EQ(call_method(a, "set_asset", {}, {{"str", str("equity_Black_Scholes_type")}}).rc, 0);
  // Model numbers count from 1 while the catalogue array counts from 0, so num(1) selects
  // models_e_bs[0].
  ASSERT_EQ(call_method(a, "set_model", {num(1)}).rc, 0);
  EXPECT_EQ(lite::print(a, "p", 1),
            std::string("p = \n  Asset type : equity_Black_Scholes_type\n  Model : ") +
                models_e_bs[0]->Name + "\n  Option : undef\n  Method : undef\n");
  ivra_object_destroy(a);
}

TEST_F(Toolbox, DeeperPrintingShowsTheModelParameters) {
  IvraObj *a = create();
  ASSERT_NE(a, nullptr);
  // Nothing chosen: depth 2 prints what depth 1 does.
  EXPECT_EQ(lite::print(a, "a", 2), lite::print(a, "a", 1));
  ASSERT_EQ(call_method(a, "set_asset", {}, {{"str", str("equity_Black_Scholes_type")}}).rc, 0);
  ASSERT_EQ(call_method(a, "set_model", {num(1)}).rc, 0);
  const std::string text = lite::print(a, "a", 2);
  const Model *m = models_e_bs[0];
  // The list comes between the model line and the option line, one indent
  // deeper, with one element per visible parameter in array order.
  const size_t model_line = text.find(std::string("  Model : ") + m->Name + "\n");
  const size_t option_line = text.find("  Option : undef\n");
  ASSERT_NE(model_line, std::string::npos);
  ASSERT_NE(option_line, std::string::npos);
  // Cutting the text at the two lines makes the searches below fail for a parameter printed
  // anywhere else, for example after the option line.
  const std::string list = text.substr(model_line, option_line - model_line);
  EXPECT_NE(list.find("\n X\t= list(\n"), std::string::npos) << list;
  // The search position moves past each element once it is found, so an element printed before its
  // predecessor in the array is not matched.
  size_t at = 0;
  for (const VAR &v : entries(m->ModelParams, m->nvar)) {
    if (v.Viterable == QUORVEL_HIDDEN) continue;
    char value[64];
    // The value is read as a double and the expected tag is "DOUBLE", so this loop holds only
    // while every visible parameter of this model is of that type.
    snprintf(value, sizeof value, "%g", v.Vvalue.V_DOUBLE);
    const std::string element = std::string("[\"DOUBLE\"]\n") + "   \t= [\"" + v.Vname + "\"]\n" +
                                "   \t= [" + value + "]\n";
    const size_t found = list.find(element, at);
    ASSERT_NE(found, std::string::npos) << element << "\nin\n" << list;
    at = found + element.size();
  }
  ivra_object_destroy(a);
}

TEST_F(Toolbox, CopiesShareOneProblem) {
  IvraObj *a = create();
  ASSERT_NE(a, nullptr);
  // The copy is a new object around the same problem, which is why it compares equal at once and
  // why the choices made through b are read back through a.
  IvraObj *b = copy(a);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->name, "");
  EXPECT_EQ(eq(a, b), 1);
  EXPECT_EQ(neq(a, b), 0);

  ASSERT_EQ(call_method(b, "set_asset", {}, {{"str", str("equity_Black_Scholes_type")}}).rc, 0);
  ASSERT_EQ(call_method(b, "set_model", {num(1)}).rc, 0);
  EXPECT_EQ(model_of(a), models_e_bs[0]->Name);

  // Two objects made apart are unequal even with the same choices.
  IvraObj *c = create();
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(call_method(c, "set_asset", {}, {{"str", str("equity_Black_Scholes_type")}}).rc, 0);
  ASSERT_EQ(call_method(c, "set_model", {num(1)}).rc, 0);
  // Equality follows the identity of the problem and not its contents: a and c have the same asset
  // and model but were created separately.
  EXPECT_EQ(eq(a, c), 0);
  EXPECT_EQ(neq(a, c), 1);

  // Against an object of another type.
  IvraObj *m = num(2);
  // The comparison has to accept an object of a foreign type and answer "unequal", since the host
  // may compare any two values.
  EXPECT_EQ(eq(a, m), 0);
  EXPECT_EQ(neq(a, m), 1);
  ivra_object_destroy(m);

  // Destroying the copy leaves the problem usable through the original.
  ivra_object_destroy(b);
  EXPECT_EQ(model_of(a), models_e_bs[0]->Name);
  // Setting the model again writes to the shared problem as well as reading it, so it shows that
  // the problem outlives b as long as a refers to it.
  ASSERT_EQ(call_method(a, "set_model", {}, {{"str", str(models_e_bs[0]->Name)}}).rc, 0);
  ivra_object_destroy(a);
  ivra_object_destroy(c);
}

TEST_F(Toolbox, ModelCopyIsTheProblemsOwn) {
  IvraObj *a = create();
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(call_method(a, "set_asset", {}, {{"str", str("equity_Black_Scholes_type")}}).rc, 0);
  ASSERT_EQ(call_method(a, "set_model", {num(1)}).rc, 0);
  // The object is viewed as the plug-in's own structure because the host's functions do not show
  // which parameter array the problem uses.
  const QuorvelModelObj *view = reinterpret_cast<QuorvelModelObj *>(a);
  const Model &mine = view->problem->model;
  ASSERT_NE(mine.ModelParams, nullptr);
  // The arrays must differ, or values set in one problem would change the catalogue entry that
  // other problems start from. The labels compared below show that the separate array still
  // describes the same parameters.
  EXPECT_NE(mine.ModelParams, models_e_bs[0]->ModelParams);
  ASSERT_EQ(mine.nvar, models_e_bs[0]->nvar);
  EXPECT_EQ(labels(entries(mine.ModelParams, mine.nvar)), labels(par_entries(*models_e_bs[0])));
  // Changing the asset discards the model copy.
  ASSERT_EQ(call_method(a, "set_asset", {}, {{"str", str("interest")}}).rc, 0);
  EXPECT_EQ(model_of(a), "");
  ivra_object_destroy(a);
}

TEST_F(Toolbox, ChoosingMessages) {
  IvraObj *a = create();
  ASSERT_NE(a, nullptr);
  // The choices have an order: a model number has a meaning only within an asset type, so this
  // call must fail before any asset is set.
  lite::Result no_asset = call_method(a, "set_model", {num(1)});
  EXPECT_EQ(no_asset.rc, IVRA_FAIL);
  EXPECT_EQ(no_asset.err, "Error: you must first set an asset type\n");

  lite::Result bad_asset = call_method(a, "set_asset", {}, {{"str", str("nope")}});
  EXPECT_EQ(bad_asset.rc, IVRA_FAIL);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the middle of the list of accepted values open.
  EXPECT_EQ(bad_asset.err.rfind(
                "asset type unknown, accepted values are : equity_Black_Scholes_type, ", 0),
            0u);
  // "trading, " is nine characters long with its comma and space, since the message ends each
  // accepted value with a separator, the last one too.
  EXPECT_EQ(bad_asset.err.substr(bad_asset.err.size() - 9), "trading, ");
  lite::Result no_named = call_method(a, "set_asset");
  EXPECT_EQ(no_named.err, "Error: 0 optional arguments is incorrect for function set_asset\n");

  ASSERT_EQ(call_method(a, "set_asset", {}, {{"str", str("equity_Black_Scholes_type")}}).rc, 0);
  lite::Result asset = call_method(a, "get_asset");
  ASSERT_EQ(asset.rc, 1);
  EXPECT_EQ(lite::strings(asset.values[0]), std::vector<std::string>{"equity_Black_Scholes_type"});
  lite::Result models = call_method(a, "get_models");
  ASSERT_EQ(models.rc, 1);
  std::vector<std::string> names;
  // The catalogue array ends with a null pointer, which is the loop's only stop.
  for (Model **m = models_e_bs; *m != nullptr; m++) names.emplace_back((*m)->Name);
  EXPECT_EQ(lite::strings(models.values[0]), names);

  // A valid model is chosen first so that the failed call has something to clear: afterwards the
  // model name is empty and not the earlier one.
  ASSERT_EQ(call_method(a, "set_model", {num(1)}).rc, 0);
  lite::Result zero = call_method(a, "set_model", {num(0)});
  EXPECT_EQ(zero.rc, IVRA_FAIL);
  EXPECT_EQ(zero.err, "Error: model 0 does not exist\n");
  EXPECT_EQ(model_of(a), "");
  lite::Result unknown = call_method(a, "set_model", {}, {{"str", str("NoSuchModel")}});
  EXPECT_EQ(unknown.rc, IVRA_FAIL);
  EXPECT_EQ(model_of(a), "");
  ivra_object_destroy(a);
}

TEST_F(Toolbox, ArgumentConversionFollowsHandles) {
  IvraObj *a = create();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->basetype->object_conv(a), a);
  // The conversion must return the very object behind the handle, not a copy. Destroying the
  // handle leaves a alive, and it is destroyed separately at the end.
  IvraObj *h = lite::handle(a);
  EXPECT_EQ(a->basetype->object_conv(h), a);
  ivra_object_destroy(h);

  IvraObj *m = num(1);
  // Clearing the capture leaves only the conversion's own message in errors().
  lite::reset_capture();
  EXPECT_EQ(a->basetype->object_conv(m), nullptr);
  EXPECT_EQ(lite::errors(), "Error:    Argument should be a QuorvelModel\n");
  ivra_object_destroy(m);
  ivra_object_destroy(a);
}

}  // namespace
