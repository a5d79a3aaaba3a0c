// The plug-in loaded into the stand-in host: entry points, framework
// initialisation and the catalogue listings.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/lookup.h"
#include "tests/toolbox/toolbox_fixture.h"

namespace {

using lite::call;
using lite::num;
using lite::str;

// Gateway functions are called by name and their return count, printed text and error text are
// checked; on success rc is the number of values returned. Expected listings are mostly built by
// walking the catalogue's own null-terminated tables, so they follow the catalogue when it grows.
// The asset names are instead written out here, and their order matters: both the asset listing
// and the error messages are compared with it.
const std::vector<std::string> kAssets = {"equity_Black_Scholes_type",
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

// Each name is followed by a comma and a space, the last one included, so the expected messages
// end in "trading, " before their newline.
std::string every_asset_listed() {
  std::string text;
  for (const std::string &a : kAssets) text += a + ", ";
  return text;
}

// Comparing whole vectors checks order as well as content, so adding, removing or moving a bound
// function has to be matched here.
TEST_F(Toolbox, BindsTheEightFunctionsInOrder) {
  std::vector<std::string> names;
  for (const auto &[name, fn] : lite::bound_functions()) {
    names.push_back(name);
    EXPECT_NE(fn, nullptr) << name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"quorvel_create", "quorvel_init", "quorvel_get_models",
                                             "quorvel_get_family", "quorvel_get_families",
                                             "quorvel_get_methods", "quorvel_get_assets",
                                             "test_unserialize"}));
}

TEST_F(Toolbox, InitPrintsTheAbsoluteInstallRoot) {
  lite::Result r = call("quorvel_init", {str(root())});
  EXPECT_EQ(r.rc, 0);
  EXPECT_TRUE(r.values.empty());
  EXPECT_EQ(r.out, "Quorvel directory: " + root_real() + "\n");
  EXPECT_EQ(r.err, "");

  // A relative path is taken from the host's executable directory, then made
  // absolute.
  const std::filesystem::path p(root_real());
  lite::set_exec_dir(p.parent_path().string());
  // If the root is /a/b, the executable directory is set to /a and the argument is ./b/data/..,
  // which must come out as /a/b. The detour through data shows that dot segments are resolved and
  // not just appended.
  lite::Result rel = call("quorvel_init", {str("./" + p.filename().string() + "/data/..")});
  EXPECT_EQ(rel.rc, 0);
  EXPECT_EQ(rel.out, "Quorvel directory: " + root_real() + "\n");
}

TEST_F(Toolbox, InitRefusesBadArguments) {
  lite::Result none = call("quorvel_init");
  EXPECT_EQ(none.rc, IVRA_FAIL);
  EXPECT_EQ(none.err, "Error: 0 arguments is incorrect for function quorvel_init\n");

  // One argument is the right count, so this refusal is about the type: the path must be a string.
  lite::Result number = call("quorvel_init", {num(3)});
  EXPECT_EQ(number.rc, IVRA_FAIL);

  // An install path that does not fit the framework's path buffers is refused
  // instead of being cut.
  const std::string long_path = "/" + std::string(1100, 'd');
  lite::Result too_long = call("quorvel_init", {str(long_path)});
  EXPECT_EQ(too_long.rc, IVRA_FAIL);
  EXPECT_EQ(too_long.err, "path too long\n");
  // Nothing is printed when the path is refused, so a caller never sees a shortened directory
  // announced.
  EXPECT_EQ(too_long.out, "");
  const std::string long_relative(1100, 'r');
  // The relative form goes through the step that puts the executable directory in front, and must
  // be refused with the same message.
  lite::Result too_long_rel = call("quorvel_init", {str(long_relative)});
  EXPECT_EQ(too_long_rel.rc, IVRA_FAIL);
  EXPECT_EQ(too_long_rel.err, "path too long\n");
}

TEST_F(Toolbox, AssetsListedInTableOrderWithOrWithoutANamedArgument) {
  // The named argument is accepted but does not filter: asking with "interest" still lists all
  // eleven assets.
  for (bool named : {false, true}) {
    lite::Named args;
    if (named) args.push_back({"asset", str("interest")});
    lite::Result r = call("quorvel_get_assets", {}, std::move(args));
    ASSERT_EQ(r.rc, 1) << r.err;
    ASSERT_EQ(r.values.size(), 1u);
    EXPECT_EQ(lite::rows(r.values[0]), 11);
    EXPECT_EQ(lite::cols(r.values[0]), 1);
    EXPECT_EQ(lite::strings(r.values[0]), kAssets);
  }
}

TEST_F(Toolbox, AssetArgumentErrors) {
  lite::Result unknown = call("quorvel_get_models", {}, {{"asset", str("nope")}});
  EXPECT_EQ(unknown.rc, IVRA_FAIL);
  EXPECT_TRUE(unknown.values.empty());
  EXPECT_EQ(unknown.err,
            "asset type unknown, accepted values are : " + every_asset_listed() + "\n");

  // Asset names compare exactly.
  lite::Result upper = call("quorvel_get_families", {}, {{"asset", str("Interest")}});
  EXPECT_EQ(upper.rc, IVRA_FAIL);

  // The argument's name is checked too: the value "interest" is valid, yet under the name "class"
  // it is refused with a message showing the expected form.
  lite::Result wrong_name = call("quorvel_get_models", {}, {{"class", str("interest")}});
  EXPECT_EQ(wrong_name.rc, IVRA_FAIL);
  EXPECT_EQ(wrong_name.err,
            "argument must be given in the form asset=str where str \n can only be " +
                every_asset_listed() + "\n");

  // Both values are valid assets, so it is the number of named arguments that is refused.
  lite::Result two =
      call("quorvel_get_models", {}, {{"asset", str("interest")}, {"asset", str("credit")}});
  EXPECT_EQ(two.rc, IVRA_FAIL);
  EXPECT_EQ(two.err, "Error: 2 optional arguments is incorrect for function quorvel_get_models\n");
}

TEST_F(Toolbox, ArgumentCountMessages) {
  // The counts lie just outside what each function takes. For quorvel_get_family, which accepts
  // one or two numbers, both 0 and 3 are tried. The message reports the count received, hence the
  // equal columns.
  struct Case {
    const char *fname;
    int positional;
    int expected_count;
  } cases[] = {
      {"quorvel_get_methods", 2, 2},  {"quorvel_get_methods", 1, 1}, {"quorvel_get_models", 1, 1},
      {"quorvel_get_assets", 2, 2},   {"quorvel_get_family", 0, 0},  {"quorvel_get_family", 3, 3},
      {"quorvel_get_families", 2, 2}, {"quorvel_create", 1, 1},
  };
  for (const Case &c : cases) {
    std::vector<IvraObj *> args;
    // Every argument is a valid number, so the count is the only thing wrong with the call.
    for (int k = 0; k < c.positional; k++) args.push_back(num(1));
    lite::Result r = call(c.fname, std::move(args));
    EXPECT_EQ(r.rc, IVRA_FAIL) << c.fname;
    EXPECT_EQ(r.err, "Error: " + std::to_string(c.expected_count) +
                         " arguments is incorrect for function " + c.fname + "\n");
  }
  // The method listing tests the named count before the positional one.
  lite::Result both =
      call("quorvel_get_methods", {num(1)}, {{"asset", str("a")}, {"asset", str("b")}});
  EXPECT_EQ(both.err,
            "Error: 2 optional arguments is incorrect for function quorvel_get_methods\n");
}

TEST_F(Toolbox, FamiliesListAndBounds) {
  int count = 0;
  while (families_e[count] != nullptr) count++;
  lite::Result all = call("quorvel_get_families");
  ASSERT_EQ(all.rc, 1);
  std::vector<std::string> expected;
  // A family is listed under the ID of its first option, so each family in the table needs at
  // least one option.
  for (int k = 0; k < count; k++) expected.emplace_back(families_e[k][0]->ID);
  EXPECT_EQ(lite::strings(all.values[0]), expected);

  // Family numbers start at 1, so 0 and -1 fall below the range and count + 1 just above it.
  for (int f : {0, -1, count + 1}) {
    lite::Result r = call("quorvel_get_families", {num(f)});
    EXPECT_EQ(r.rc, IVRA_FAIL);
    EXPECT_EQ(r.err, "Error: family " + std::to_string(f) + " does not exist\n");
  }
  // Number count is the last valid one and maps to index count - 1 in the table.
  lite::Result last = call("quorvel_get_families", {num(count)});
  ASSERT_EQ(last.rc, 1);
  EXPECT_EQ(lite::strings(last.values[0]), std::vector<std::string>{families_e[count - 1][0]->ID});

  // The asset argument switches the table being numbered: 2 now means the second interest-rate
  // family.
  lite::Result interest = call("quorvel_get_families", {num(2)}, {{"asset", str("interest")}});
  ASSERT_EQ(interest.rc, 1);
  EXPECT_EQ(lite::strings(interest.values[0]), std::vector<std::string>{"EXOi"});
}

TEST_F(Toolbox, FamilyOptionsFilteredByModel) {
  int count = 0;
  while (families_e[count] != nullptr) count++;
  // Unlike quorvel_get_families, this function answers an unknown family with an empty matrix and
  // no error.
  for (int f : {0, count + 1}) {
    lite::Result r = call("quorvel_get_family", {num(f)});
    ASSERT_EQ(r.rc, 1);
    EXPECT_EQ(lite::rows(r.values[0]), 0);
    EXPECT_EQ(lite::cols(r.values[0]), 0);
    EXPECT_EQ(r.err, "");
  }

  std::vector<std::string> every, accepted;
  // Builds both expectations in one walk over family 1: all its options, and those for which the
  // match function returns 0, meaning the model accepts them.
  for (Option **o = families_e[0]; *o != nullptr; o++) {
    every.emplace_back((*o)->Name);
    if (Quorvel_match_model_option(models_e_bs[0], *o, pricings_e) == 0)
      accepted.emplace_back((*o)->Name);
  }
  // Without this, an empty filtered list could match an empty answer and the test would show
  // nothing.
  ASSERT_FALSE(accepted.empty());
  lite::Result all = call("quorvel_get_family", {num(1)});
  ASSERT_EQ(all.rc, 1);
  EXPECT_EQ(lite::strings(all.values[0]), every);
  // The optional second number picks a model, also counted from 1, so 1 is models_e_bs[0]. The
  // order is family, then model.
  lite::Result with_model = call("quorvel_get_family", {num(1), num(1)});
  ASSERT_EQ(with_model.rc, 1);
  EXPECT_EQ(lite::strings(with_model.values[0]), accepted);

  // One past the last model of the class does not exist.
  int n_models = 0;
  while (models_e_bs[n_models] != nullptr) n_models++;
  lite::Result no_model = call("quorvel_get_family", {num(1), num(n_models + 1)});
  EXPECT_EQ(no_model.rc, IVRA_FAIL);
  EXPECT_EQ(no_model.err, "Error: model " + std::to_string(n_models + 1) + " does not exist\n");
  // The same in the interest-rate class: its last model exists, the next
  // one does not.
  int n_rate = 0;
  while (models_i[n_rate] != nullptr) n_rate++;
  lite::Result interest =
      call("quorvel_get_family", {num(1), num(n_rate)}, {{"asset", str("interest")}});
  // Only the return count matters here: the last model must be found, whether or not it accepts
  // options of the family.
  EXPECT_EQ(interest.rc, 1);
  lite::Result interest_none =
      call("quorvel_get_family", {num(1), num(n_rate + 1)}, {{"asset", str("interest")}});
  EXPECT_EQ(interest_none.err, "Error: model " + std::to_string(n_rate + 1) + " does not exist\n");
}

TEST_F(Toolbox, ModelsAndMethods) {
  lite::Result models = call("quorvel_get_models");
  ASSERT_EQ(models.rc, 1);
  std::vector<std::string> names;
  // With no asset argument the listing must equal models_e_bs; naming an asset selects another
  // table, as trading shows below.
  for (Model **m = models_e_bs; *m != nullptr; m++) names.emplace_back((*m)->Name);
  EXPECT_EQ(lite::strings(models.values[0]), names);
  lite::Result trading = call("quorvel_get_models", {}, {{"asset", str("trading")}});
  ASSERT_EQ(trading.rc, 1);
  std::vector<std::string> trading_names;
  for (Model **m = models_t; *m != nullptr; m++) trading_names.emplace_back((*m)->Name);
  EXPECT_EQ(lite::strings(trading.values[0]), trading_names);

  // The first option of the first family that the model accepts, and the
  // methods of its pricing whose option check accepts it.
  Model *m = models_e_bs[0];
  // The model is initialised before the option because the option's Init receives it, and both are
  // ready before ChkOpt is asked about the pair.
  m->Init(m);
  Option *first = nullptr;
  for (Option **o = families_e[0]; *o != nullptr && first == nullptr; o++)
    if (Quorvel_match_model_option(m, *o, pricings_e) == 0) first = *o;
  ASSERT_NE(first, nullptr);
  first->Init(first, m);
  Pricing *pricing = nullptr;
  // A result of -1 means no pricing was found. The test must stop then, since the loop below
  // dereferences pricing.
  ASSERT_NE(SelectPricing(0, m, first, pricings_e, &pricing), -1);
  std::vector<std::string> expected;
  for (PricingMethod **met = pricing->Methods; *met != nullptr; met++)
    if ((*met)->ChkOpt(first, m) == 0) expected.emplace_back((*met)->Name);
  ASSERT_FALSE(expected.empty());

  // The arguments are family, option and model. Option 1 is the first option the model accepts,
  // which need not be the first in the family's table.
  lite::Result methods = call("quorvel_get_methods", {num(1), num(1), num(1)});
  ASSERT_EQ(methods.rc, 1) << methods.err;
  EXPECT_EQ(lite::strings(methods.values[0]), expected);

  // Out-of-range family or option numbers give an empty matrix; a missing
  // model is reported.
  for (auto [f, o] : {std::pair{0, 1}, {99, 1}, {1, 0}, {1, 999}}) {
    lite::Result r = call("quorvel_get_methods", {num(f), num(o), num(1)});
    ASSERT_EQ(r.rc, 1) << f << " " << o;
    EXPECT_EQ(lite::rows(r.values[0]), 0);
    EXPECT_EQ(r.err, "");
  }
  int n_models = 0;
  while (models_e_bs[n_models] != nullptr) n_models++;
  lite::Result no_model = call("quorvel_get_methods", {num(1), num(1), num(n_models + 1)});
  EXPECT_EQ(no_model.rc, IVRA_FAIL);
  EXPECT_EQ(no_model.err, "Error: model " + std::to_string(n_models + 1) + " does not exist\n");
  // A fractional number is refused and not rounded to a family.
  lite::Result not_int = call("quorvel_get_methods", {num(1.5), num(1), num(1)});
  EXPECT_EQ(not_int.rc, IVRA_FAIL);
}

TEST_F(Toolbox, TestUnserialize) {
  IvraMatrix *m = ivra_matrix_create("M", 'r', 2, 1);
  m->R[0] = 1.5;
  IvraSerial *good = lite::serialize(&m->h);
  // The serial form holds its own bytes, so the original matrix can be destroyed before it is read
  // back.
  ivra_object_destroy(&m->h);
  ASSERT_NE(good, nullptr);
  lite::Result yes = call("test_unserialize", {&good->h});
  ASSERT_EQ(yes.rc, 1);
  ASSERT_TRUE(lite::is_bmatrix(yes.values[0]));
  EXPECT_EQ(reinterpret_cast<IvraBMatrix *>(yes.values[0])->B[0], 1);

  // Bytes the host can make no object of: an unknown type, a matrix cut
  // short, no header at all.
  const char cut[] = "\0\0\0\3Mat\0\0\0\1M\0\0\0\2\0\0\0\1";
  IvraObj *one = num(1);
  IvraSerial *headless = lite::serialize(one);
  ivra_object_destroy(one);
  ASSERT_NE(headless, nullptr);
  // Overwriting the first byte of an otherwise valid serial is enough to spoil its header.
  headless->val[0] = 'X';
  // Lengths are passed explicitly because the bytes contain zeros; sizeof cut - 1 leaves out the
  // terminating null of the literal.
  for (IvraSerial *bad : {ivra_serial_create("", "\0\0\0\2Zz", 6),
                          ivra_serial_create("", cut, sizeof cut - 1), headless}) {
    ASSERT_NE(bad, nullptr);
    lite::Result no = call("test_unserialize", {&bad->h});
    // Unreadable bytes are a normal answer: the call succeeds and returns false. An argument that
    // is no serial at all, tried below, makes the call fail.
    ASSERT_EQ(no.rc, 1);
    EXPECT_EQ(reinterpret_cast<IvraBMatrix *>(no.values[0])->B[0], 0);
  }

  lite::Result not_serial = call("test_unserialize", {str("x")});
  EXPECT_EQ(not_serial.rc, IVRA_FAIL);
  lite::Result two = call("test_unserialize", {num(1), num(2)});
  EXPECT_EQ(two.err, "Error: 2 arguments is incorrect for function test_unserialize\n");
  // The argument is not a serial either, yet the message is about the two requested outputs, so
  // the output count is tested before the argument's type.
  lite::Result lhs = call("test_unserialize", {num(1)}, {}, 2);
  EXPECT_EQ(lhs.err, "Error 2 returned values is incorrect for function test_unserialize\n");
}

}  // namespace
