// Computing over the make-believe catalogue, whose methods price
// strike + 10 maturity + 1000 "Real Value" (and refuse a maturity above 50):
// single runs, iteration grids, the error texts, and saving and loading
// problems through the host's streams.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/error_msg.h"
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

// These casts work only because the list and matrix types begin with the common object header;
// they check nothing, so the caller must know the real type.
IvraObj *as_obj(IvraList *list) { return reinterpret_cast<IvraObj *>(list); }
IvraList *as_list(IvraObj *obj) { return reinterpret_cast<IvraList *>(obj); }
const IvraMatrix *as_matrix(const IvraObj *obj) {
  return reinterpret_cast<const IvraMatrix *>(obj);
}
// List positions count from 1, as in the host language. An element without any string makes at()
// throw, which fails the test.
std::string text_at(IvraList *e, int i) { return lite::strings(ivra_list_get_element(e, i)).at(0); }
// Copies all mn entries in storage order, which is column by column, so the result stays valid
// after the matrix is destroyed.
std::vector<double> entries(const IvraObj *m) {
  return std::vector<double>(as_matrix(m)->R, as_matrix(m)->R + as_matrix(m)->mn);
}

// The formula the test methods are expected to follow. With the default strike 100, maturity 1 and
// real value 0.5 it gives 100 + 10 + 500 = 610.
double price_of(double strike, double maturity, double real) {
  return strike + 10 * maturity + 1000 * real;
}

// A one-row matrix. Given as the value of a parameter through set(), it makes that parameter
// iterate over its entries, where num() gives a plain scalar.
IvraMatrix *row(const std::vector<double> &x) {
  IvraMatrix *m = ivra_matrix_create("", 'r', 1, static_cast<int>(x.size()));
  for (size_t k = 0; k < x.size(); k++) m->R[k] = x[k];
  return m;
}

// The list with the value (entry 3) of the element named name replaced.
void replace_value(IvraList *list, const std::string &name, IvraObj *value) {
  // The elements are gathered in a second list and then moved back, so the caller's list pointer
  // stays the same. If no element bears the name, the list ends up with its old contents and value
  // is not used.
  IvraList *fresh = ivra_list_create("X");
  for (int k = 1; k <= ivra_list_length(list); k++) {
    IvraObj *e = ivra_list_get_element(list, k);
    if (IsList(e) && ivra_list_length(as_list(e)) >= 3 && text_at(as_list(e), 2) == name) {
      // An element is a small list: a type string, the name, the value and a flag. The type string
      // is carried over from the old element, so the setter still sees the kind of parameter it
      // expects.
      IvraList *made = BuildListFromArgs("lel", IVRA_KIND_STRING, text_at(as_list(e), 1).c_str(),
                                         IVRA_KIND_STRING, name.c_str(), IVRA_KIND_OBJECT, value,
                                         IVRA_KIND_BOOL, 1, IVRA_KIND_END);
      ivra_list_end_insert(fresh, as_obj(made));
    } else {
      // A copy, because the original is removed from the old list below.
      ivra_list_end_insert(fresh, e->basetype->copy(e));
    }
  }
  while (ivra_list_length(list) > 0) ivra_list_remove_first(list);
  ivra_list_concat(list, fresh);
}

// Runs the toolbox's methods on an object as a host script would. A test picks the problem with
// choose(), changes values with set(), calls "compute", and reads back through price(),
// compute_err() and with_iter(). problem() looks behind the object at the record itself, for what
// the getters do not show. Helpers with an obj argument work on obj_ when it is null.
class Compute : public Toolbox {
 protected:
  void SetUp() override {
    Toolbox::SetUp();
    const std::string data = root() + "/data/tbtest.dat";
    std::ofstream(data) << "1 2 3\n";
    // The model record is global and shared by the tests, so it is freed after the new path is
    // set, and values from an earlier test do not carry over.
    tbtest_set_data_file(data);
    free_quorvel_model(&tbtest_model);
    obj_ = fresh();
    ASSERT_NE(obj_, nullptr);
  }
  // obj_ is null when SetUp failed to create it, or when a test has destroyed it itself and
  // cleared the pointer.
  void TearDown() override {
    if (obj_ != nullptr) ivra_object_destroy(obj_);
  }

  // A new toolbox object with nothing chosen, or null if creation failed. take(0) moves it out of
  // the result, so the caller has to destroy it.
  static IvraObj *fresh() {
    lite::Result r = call("quorvel_create");
    return r.rc == 1 && r.values.size() == 1 ? r.take(0) : nullptr;
  }
  // Asset, model, option and method of the priced problem.
  static void choose(IvraObj *obj, const char *method = "TB_First") {
    // The order matters: each level is looked up within the one chosen before it. A failed ASSERT
    // here leaves only this helper, and the calling test goes on.
    ASSERT_EQ(call_method(obj, "set_asset", {}, {{"str", str("toolbox_test")}}).rc, 0);
    ASSERT_EQ(call_method(obj, "set_model", {}, {{"str", str("TbTest1dim")}}).rc, 0);
    ASSERT_EQ(call_method(obj, "set_option", {}, {{"str", str("TbOption")}}).rc, 0);
    ASSERT_EQ(call_method(obj, "set_method", {}, {{"str", str(method)}}).rc, 0);
  }
  // Points into the object and is not owned by the caller; it is valid as long as the object
  // lives.
  QuorvelProblem *problem(IvraObj *obj = nullptr) {
    return reinterpret_cast<QuorvelModelObj *>(obj != nullptr ? obj : obj_)->problem;
  }
  // Gives the parameter named name of one level ("model", "option",
  // "method") the value.
  void set(const std::string &level, const std::string &name, IvraObj *value,
           IvraObj *obj = nullptr) {
    if (obj == nullptr) obj = obj_;
    // Reads the whole value list of the level, swaps one entry and sends the whole list back,
    // since the setters take a complete list. The other parameters thus keep their current values.
    lite::Result got = call_method(obj, "get_" + level + "_values");
    ASSERT_EQ(got.rc, 1) << got.err;
    IvraList *list = as_list(got.take(0));
    replace_value(list, name, value);
    lite::Result r = call_method(obj, "set_" + level + "_values", {as_obj(list)});
    ASSERT_EQ(r.rc, 0) << r.err;
  }
  // "Price" of the last computation, NaN when the result list is empty.
  double price(IvraObj *obj = nullptr) {
    lite::Result r = call_method(obj != nullptr ? obj : obj_, "get_method_results");
    EXPECT_EQ(r.rc, 1) << r.err;
    IvraList *list = as_list(r.values.at(0));
    // A failed computation leaves the result list empty, so NaN lets a test tell it from any real
    // price.
    if (ivra_list_length(list) == 0) return NAN;
    IvraList *e = as_list(ivra_list_get_element(list, 1));
    EXPECT_EQ(text_at(e, 2), "Price");
    return entries(ivra_list_get_element(e, 3)).at(0);
  }
  // The text the toolbox reports, not the number: the code itself is the field compute_err of the
  // problem. No string at all counts as an empty text.
  std::string compute_err(IvraObj *obj = nullptr) {
    lite::Result r = call_method(obj != nullptr ? obj : obj_, "get_compute_err");
    EXPECT_EQ(r.rc, 1) << r.err;
    const auto texts = lite::strings(r.values.at(0));
    return texts.empty() ? "" : texts[0];
  }
  bool with_iter(IvraObj *obj = nullptr) {
    lite::Result r = call_method(obj != nullptr ? obj : obj_, "is_with_iter");
    EXPECT_EQ(r.rc, 1) << r.err;
    EXPECT_TRUE(lite::is_bmatrix(r.values.at(0)));
    return reinterpret_cast<IvraBMatrix *>(r.values.at(0))->B[0] != 0;
  }

  IvraObj *obj_ = nullptr;
};

TEST_F(Compute, OneComputationAndItsResults) {
  choose(obj_);
  // Nothing computed yet: no results, no error text.
  EXPECT_EQ(problem()->compute_err, -1);
  lite::Result none = call_method(obj_, "get_method_results");
  ASSERT_EQ(none.rc, 1);
  EXPECT_EQ(ivra_list_length(as_list(none.values[0])), 0);
  EXPECT_STREQ(none.values[0]->name, "");
  EXPECT_EQ(compute_err(), "");

  lite::Result first = call_method(obj_, "compute");
  ASSERT_EQ(first.rc, 0) << first.err;
  EXPECT_EQ(problem()->compute_err, 0);
  EXPECT_DOUBLE_EQ(price(), price_of(100, 1, 0.5));
  EXPECT_EQ(compute_err(), "");
  EXPECT_FALSE(with_iter());

  // A failing computation fails "compute" with its message; its code is
  // kept, its message read back, and the results list is empty.
  set("option", "Maturity", num(60));
  // 60 is above both limits of the test method, and the refusal at 50 wins: the code is
  // UNTREATED_CASE, with the table's text. The maturity of 45 further down lies between 40 and 50
  // and brings out the method's own words instead.
  lite::Result r = call_method(obj_, "compute");
  EXPECT_EQ(r.rc, IVRA_FAIL);
  EXPECT_EQ(r.err,
            std::string("Error: the method TB_First failed: ") + error_msg[UNTREATED_CASE] + "\n");
  EXPECT_EQ(problem()->compute_err, UNTREATED_CASE);
  EXPECT_EQ(compute_err(), error_msg[UNTREATED_CASE]);
  EXPECT_TRUE(std::isnan(price()));
  // A code the message table does not hold is named; a method's own
  // refusal (code 1) gives its message, or the table's text without one.
  problem()->compute_err = 40;
  EXPECT_EQ(compute_err(), "unknown error 40");
  problem()->compute_err = COMPUTATION_FAILED;
  problem()->compute_msg[0] = '\0';
  EXPECT_EQ(compute_err(), error_msg[COMPUTATION_FAILED]);
  snprintf(problem()->compute_msg, sizeof problem()->compute_msg, "%s", "why it failed");
  EXPECT_EQ(compute_err(), "why it failed");
  // A method that says why it refuses: its words, in "compute"'s error and
  // in "get_compute_err".
  set("option", "Maturity", num(45));
  lite::Result own = call_method(obj_, "compute");
  EXPECT_EQ(own.rc, IVRA_FAIL);
  EXPECT_EQ(own.err, "Error: the method TB_First failed: TB: a maturity above 40 is not priced\n");
  EXPECT_EQ(compute_err(), "TB: a maturity above 40 is not priced");
  // A success clears it.
  set("option", "Maturity", num(1));
  ASSERT_EQ(call_method(obj_, "compute").rc, 0);
  EXPECT_EQ(compute_err(), "");
}

TEST_F(Compute, RefusalsNameWhatIsMissingOrWrong) {
  struct Case {
    int levels;  // how many of asset, model, option, method are chosen
    const char *message;
  } cases[] = {
      {0, "Error: you must first set an asset type\n"},
      {1, "Error: you must first set a model\n"},
      {2, "Error: you must first set an option\n"},
      {3, "Error: you must first set a method\n"},
  };
  // The setters in the order they must be called. A case with n levels performs the first n of
  // them, so the next one is what "compute" should ask for.
  const char *steps[][2] = {{"set_asset", "toolbox_test"},
                            {"set_model", "TbTest1dim"},
                            {"set_option", "TbOption"},
                            {"set_method", "TB_First"}};
  for (const Case &c : cases) {
    // A new object for each case, so that no level chosen for an earlier case remains.
    IvraObj *obj = fresh();
    for (int k = 0; k < c.levels; k++)
      ASSERT_EQ(call_method(obj, steps[k][0], {}, {{"str", str(steps[k][1])}}).rc, 0);
    lite::Result r = call_method(obj, "compute");
    EXPECT_EQ(r.rc, IVRA_FAIL);
    EXPECT_EQ(r.err, c.message);
    ivra_object_destroy(obj);
  }

  choose(obj_);
  lite::Result args = call_method(obj_, "compute", {num(1)});
  EXPECT_EQ(args.rc, IVRA_FAIL);
  EXPECT_EQ(args.err, "Error: 1 arguments is incorrect for function compute\n");
  // The last argument of call_method is the number of values the caller asks for: two is one too
  // many here, and zero is refused below as well.
  lite::Result lhs = call_method(obj_, "get_method_results", {}, {}, 2);
  EXPECT_EQ(lhs.err, "Error 2 returned values is incorrect for function get_method_results\n");
  EXPECT_EQ(call_method(obj_, "is_with_iter", {}, {}, 0).err,
            "Error 0 returned values is incorrect for function is_with_iter\n");
  EXPECT_EQ(call_method(obj_, "get_compute_err", {num(1), num(2)}).err,
            "Error: 2 arguments is incorrect for function get_compute_err\n");

  // A good run first: refusals leave its code as it was.
  ASSERT_EQ(call_method(obj_, "compute").rc, 0);
  set("option", "Strike", num(-1));
  // The strike of -1 is caught by the check made before the method runs, so the code 0 of the good
  // run survives, as the last line of the test confirms.
  lite::Result option = call_method(obj_, "compute");
  EXPECT_EQ(option.rc, IVRA_FAIL);
  EXPECT_NE(option.err.find("Error: option is not correct\n"), std::string::npos) << option.err;
  set("option", "Strike", num(100));
  set("method", "Theta", num(2));
  // The strike was put back to 100 first; otherwise the option check would fail again and hide the
  // method check.
  lite::Result method = call_method(obj_, "compute");
  EXPECT_EQ(method.rc, IVRA_FAIL);
  EXPECT_NE(method.err.find("Error: method is not correct\n"), std::string::npos) << method.err;
  EXPECT_EQ(problem()->compute_err, 0);
}

TEST_F(Compute, OneIteratedParameterGivesAColumnOfPrices) {
  choose(obj_);
  // Three answers of this getter are told apart: no iterated parameter, an iterated one not yet
  // computed, and a finished grid.
  lite::Result none = call_method(obj_, "get_method_results_iter");
  EXPECT_EQ(none.rc, IVRA_FAIL);
  EXPECT_EQ(none.err, "Error: while trying to get iteration results. No iteration structures\n");

  const std::vector<double> maturities{1, 2, 3, 4, 5};
  set("option", "Maturity", &row(maturities)->h);
  EXPECT_TRUE(with_iter());
  lite::Result early = call_method(obj_, "get_method_results_iter");
  EXPECT_EQ(early.rc, IVRA_FAIL);
  EXPECT_EQ(early.err, "Error: while trying to get iteration results. Run compute first.\n");

  lite::Result r = call_method(obj_, "compute");
  ASSERT_EQ(r.rc, 0) << r.err;
  lite::Result grid = call_method(obj_, "get_method_results_iter", {}, {}, 2);
  ASSERT_EQ(grid.rc, 2) << grid.err;
  IvraList *list = as_list(grid.values[0]);
  // With one iterated parameter the list holds X and Z; a second one adds Y between them.
  ASSERT_EQ(ivra_list_length(list), 2);
  IvraObj *x = ivra_list_get_element(list, 1), *z = ivra_list_get_element(list, 2);
  EXPECT_STREQ(x->name, "X");
  EXPECT_STREQ(z->name, "Z");
  EXPECT_EQ(entries(x), maturities);
  // One row per iterated value and a single column. The maturities 1 to 5 give the prices 610,
  // 620, 630, 640 and 650.
  ASSERT_EQ(as_matrix(z)->m, 5);
  ASSERT_EQ(as_matrix(z)->n, 1);
  for (int i = 0; i < 5; i++)
    EXPECT_DOUBLE_EQ(as_matrix(z)->R[i], price_of(100, maturities[i], 0.5)) << i;
  EXPECT_EQ(lite::strings(grid.values[1]), std::vector<std::string>{"Maturity"});
  // The iterated parameter keeps its last value.
  EXPECT_EQ(par_value<double>(problem()->option, "Maturity"), 5.0);

  // "set_model_values" with scalars only drops the iteration.
  set("model", "Real Value", num(0.25));
  EXPECT_FALSE(with_iter());
}

TEST_F(Compute, TwoIteratedParametersGiveAGridByColumns) {
  choose(obj_);
  // Different lengths, 3 and 4, so that a grid with its axes exchanged would not pass the size
  // checks.
  const std::vector<double> reals{0.1, 0.2, 0.3}, maturities{1, 2, 3, 4};
  set("model", "Real Value", &row(reals)->h);  // first slot
  set("option", "Maturity", &row(maturities)->h);
  ASSERT_EQ(call_method(obj_, "compute").rc, 0);
  lite::Result grid = call_method(obj_, "get_method_results_iter", {}, {}, 2);
  ASSERT_EQ(grid.rc, 2) << grid.err;
  IvraList *list = as_list(grid.values[0]);
  ASSERT_EQ(ivra_list_length(list), 3);
  EXPECT_STREQ(ivra_list_get_element(list, 2)->name, "Y");
  EXPECT_EQ(entries(ivra_list_get_element(list, 2)), maturities);
  const IvraMatrix *z = as_matrix(ivra_list_get_element(list, 3));
  // Rows follow the first iterated parameter, columns the second.
  ASSERT_EQ(z->m, 3);
  ASSERT_EQ(z->n, 4);
  EXPECT_EQ(lite::strings(grid.values[1]), (std::vector<std::string>{"Real Value", "Maturity"}));

  // Each entry is the single computation at its pair of values.
  IvraObj *single = fresh();
  // A second object keeps the scalar values set below from dropping the iteration of obj_.
  choose(single);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) {
      set("model", "Real Value", num(reals[i]), single);
      set("option", "Maturity", num(maturities[j]), single);
      ASSERT_EQ(call_method(single, "compute").rc, 0);
      // Entry (i, j) of three rows lies at i + 3 * j. For i = 2 and j = 1 that is R[5], with real
      // value 0.3 and maturity 2: 100 + 20 + 300 = 420.
      EXPECT_DOUBLE_EQ(z->R[i + 3 * j], price(single)) << i << "," << j;
    }
  ivra_object_destroy(single);
}

TEST_F(Compute, AFailingPointIsRefusedOnItsOwn) {
  choose(obj_);
  set("option", "Maturity", &row({1, 60, 2})->h);
  // One bad point makes "compute" fail, but the points around it are still priced: the column
  // reads 610, NaN, 620. The error counts the points left out and names the value at fault.
  lite::Result r = call_method(obj_, "compute");
  EXPECT_EQ(r.rc, IVRA_FAIL);
  EXPECT_NE(r.err.find("1 of 3 grid points were not priced"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(std::string("Maturity = 60: ") + error_msg[UNTREATED_CASE]),
            std::string::npos)
      << r.err;
  // The text of the failed point is kept although the last point of the grid succeeded.
  EXPECT_EQ(compute_err(), error_msg[UNTREATED_CASE]);
  lite::Result grid = call_method(obj_, "get_method_results_iter", {}, {}, 2);
  ASSERT_EQ(grid.rc, 2) << grid.err;
  const std::vector<double> z = entries(ivra_list_get_element(as_list(grid.values[0]), 2));
  ASSERT_EQ(z.size(), 3u);
  EXPECT_DOUBLE_EQ(z[0], price_of(100, 1, 0.5));
  EXPECT_TRUE(std::isnan(z[1]));
  EXPECT_DOUBLE_EQ(z[2], price_of(100, 2, 0.5));
  // The parameter keeps the last value of the grid.
  EXPECT_EQ(par_value<double>(problem()->option, "Maturity"), 2.0);
}

// ---- Saving and loading.

class SaveLoad : public Compute {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quorveltb-load-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    tmp_ = pattern;
    // The old value is copied before setenv, which may invalidate the pointer from getenv. had_
    // tells an unset variable from an empty one, so that TearDown can restore either state.
    const char *old = getenv("IVRA_TMPDIR");
    had_ = old != nullptr;
    if (had_) saved_env_ = old;
    setenv("IVRA_TMPDIR", tmp_.c_str(), 1);
    // The file holds each of the 256 byte values once, zero and newline included, so carrying it
    // as text would alter it.
    for (int b = 0; b < 256; b++) bytes_.push_back(static_cast<char>(b));
    // The source file lies outside tmp_, so a curve.bin found there can only come from loading.
    curve_ = root() + "/data/curve.bin";
    std::ofstream(curve_, std::ios::binary) << bytes_;
    Compute::SetUp();
    choose(obj_);
    VAR &file = problem()->model.ModelParams[TB_FILE];
    // The parameter owns a malloc'ed string, so the old one is freed and the new one is made with
    // strdup.
    free(file.Vvalue.V_FILENAME);
    file.Vvalue.V_FILENAME = strdup(curve_.c_str());
  }
  void TearDown() override {
    Compute::TearDown();
    if (had_)
      setenv("IVRA_TMPDIR", saved_env_.c_str(), 1);
    else
      unsetenv("IVRA_TMPDIR");
    // The error code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(tmp_, ec);
  }
  // Read in binary mode; a file that cannot be opened gives an empty string.
  static std::string contents(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The printed value lists of a problem, the model's file path left out.
  std::string values_of(IvraObj *obj) {
    std::string all;
    for (const char *getter : {"get_model_values", "get_option_values", "get_method_values"}) {
      lite::Result r = call_method(obj, getter);
      EXPECT_EQ(r.rc, 1) << r.err;
      IvraList *list = as_list(r.values.at(0));
      for (int k = 1; k <= ivra_list_length(list); k++) {
        IvraList *e = as_list(ivra_list_get_element(list, k));
        // Loading points this parameter at the carried copy, so it differs from the saved one by
        // design and would spoil the comparison.
        if (text_at(e, 2) == "Data File") continue;
        all += lite::print(as_obj(e), "e", 5);
      }
    }
    return all;
  }
  // Built from the byte count, since the stream may contain zero bytes.
  static std::string serial_bytes(IvraSerial *s) { return std::string(s->val, s->nbytes); }
  // Makes a stream object around arbitrary bytes. The buffer from the constructor is freed and
  // replaced by a malloc'ed one, which the object then owns; the caller destroys the object.
  static IvraSerial *from_bytes(const std::string &data) {
    IvraSerial *s = ivra_serial_create("", "", 0);
    free(s->val);
    s->val = static_cast<char *>(malloc(data.size()));
    memcpy(s->val, data.data(), data.size());
    s->nbytes = static_cast<int>(data.size());
    return s;
  }

  std::string tmp_, saved_env_, bytes_, curve_;
  bool had_ = false;
};

TEST_F(SaveLoad, ASavedProblemComesBackWithItsFileValuesAndResults) {
  set("model", "Real Value", num(0.125));
  set("method", "Theta", num(0.75));
  ASSERT_EQ(call_method(obj_, "compute").rc, 0);
  ASSERT_EQ(ivra_object_set_name(obj_, "pb"), 0);
  IvraSerial *serial = lite::serialize(obj_);
  ASSERT_NE(serial, nullptr);
  IvraObj *back = ivra_object_unserialize(serial);
  // Destroyed before the loaded object is looked at, so the checks below would also notice an
  // object that still pointed into the stream.
  ivra_object_destroy(&serial->h);
  ASSERT_NE(back, nullptr) << lite::errors();
  EXPECT_STREQ(back->name, "pb");
  EXPECT_NE(problem(back), problem());  // a problem of its own
  EXPECT_STREQ(problem(back)->method.Name, "TB_First");
  EXPECT_EQ(values_of(back), values_of(obj_));
  EXPECT_EQ(problem(back)->compute_err, 0);
  // The saved result is read without computing again: 100 + 10 + 125 = 235.
  EXPECT_DOUBLE_EQ(price(back), price_of(100, 1, 0.125));
  const std::string copy = tmp_ + "/curve.bin";
  EXPECT_STREQ(problem(back)->model.ModelParams[TB_FILE].Vvalue.V_FILENAME, copy.c_str());
  EXPECT_EQ(contents(copy), bytes_);
  ivra_object_destroy(back);
}

TEST_F(SaveLoad, AnIteratedParameterComesBackRegistered) {
  set("option", "Maturity", &row({1, 2, 3})->h);
  ASSERT_EQ(call_method(obj_, "compute").rc, 0);
  IvraSerial *serial = lite::serialize(obj_);
  IvraObj *back = ivra_object_unserialize(serial);
  ivra_object_destroy(&serial->h);
  ASSERT_NE(back, nullptr) << lite::errors();
  EXPECT_TRUE(with_iter(back));
  lite::Result grid = call_method(back, "get_method_results_iter");
  // The iteration is saved but its grid of prices is not, so a loaded problem must be computed
  // before the grid can be read.
  EXPECT_EQ(grid.err, "Error: while trying to get iteration results. Run compute first.\n");
  ASSERT_EQ(call_method(back, "compute").rc, 0);
  lite::Result again = call_method(back, "get_method_results_iter", {}, {}, 2);
  ASSERT_EQ(again.rc, 2) << again.err;
  EXPECT_EQ(
      entries(ivra_list_get_element(as_list(again.values[0]), 2)),
      (std::vector<double>{price_of(100, 1, 0.5), price_of(100, 2, 0.5), price_of(100, 3, 0.5)}));
  ivra_object_destroy(back);
}

TEST_F(SaveLoad, BrokenStreamsDoNotLoad) {
  IvraSerial *serial = lite::serialize(obj_);
  const std::string data = serial_bytes(serial);
  ivra_object_destroy(&serial->h);
  // Cut anywhere after the type name: no object, no crash.
  for (size_t cut = IVRA_SERIAL_HEADER_SIZE + 4; cut < data.size(); cut += 97) {
    IvraSerial *part = from_bytes(data.substr(0, cut));
    lite::reset_capture();
    IvraObj *obj = ivra_object_unserialize(part);
    EXPECT_EQ(obj, nullptr) << cut;
    if (obj != nullptr) ivra_object_destroy(obj);
    ivra_object_destroy(&part->h);
  }

  // A model list one element short fails at the model's values.
  VAR &last = problem()->model.ModelParams[TB_PAY2];
  const int kept = last.Viterable;
  // A hidden parameter is left out of the value list when saving. The flag is put back at once, so
  // that the streams made later from this object are complete.
  last.Viterable = QUORVEL_HIDDEN;
  IvraSerial *shorter = lite::serialize(obj_);
  last.Viterable = kept;
  lite::reset_capture();
  IvraObj *obj = ivra_object_unserialize(shorter);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(lite::errors(), "Error: while trying to set model values\n");
  ivra_object_destroy(&shorter->h);

  // A method the catalogue no longer has by that name.
  serial = lite::serialize(obj_);
  std::string renamed = serial_bytes(serial);
  ivra_object_destroy(&serial->h);
  const size_t at = renamed.find("TB_First");
  ASSERT_NE(at, std::string::npos);
  // Both names have eight characters, so the lengths stored in the stream still fit and the
  // failure comes from looking up the method.
  renamed.replace(at, 8, "TB_Fxrst");
  IvraSerial *unknown = from_bytes(renamed);
  lite::reset_capture();
  obj = ivra_object_unserialize(unknown);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(lite::errors(),
            "Error: method TB_Fxrst does not exist\n"
            "the methods of option TbOption are : TB_First, TB_Second, \n");
  ivra_object_destroy(&unknown->h);
}

TEST_F(SaveLoad, TestUnserializeAnswersWithoutWritingFiles) {
  IvraSerial *serial = lite::serialize(obj_);
  // Starts with the proper header, so it is the content after it that must be recognised as
  // unusable.
  IvraObj *garbage = &from_bytes(std::string(IVRA_SERIAL_HEADER) + "garbage")->h;
  lite::Result yes = call("test_unserialize", {&serial->h});
  // The call itself succeeds for a good and a bad stream alike; the answer is the boolean it
  // returns.
  ASSERT_EQ(yes.rc, 1) << yes.err;
  EXPECT_EQ(reinterpret_cast<IvraBMatrix *>(yes.values[0])->B[0], 1);
  EXPECT_TRUE(fs::is_empty(tmp_));  // nothing carried to disk
  lite::Result no = call("test_unserialize", {garbage});
  ASSERT_EQ(no.rc, 1) << no.err;
  EXPECT_EQ(reinterpret_cast<IvraBMatrix *>(no.values[0])->B[0], 0);
  lite::Result lhs = call("test_unserialize", {&lite::serialize(obj_)->h}, {}, 2);
  EXPECT_EQ(lhs.err, "Error 2 returned values is incorrect for function test_unserialize\n");
  // Loading for real still carries the file.
  serial = lite::serialize(obj_);
  IvraObj *back = ivra_object_unserialize(serial);
  ivra_object_destroy(&serial->h);
  ASSERT_NE(back, nullptr) << lite::errors();
  EXPECT_EQ(contents(tmp_ + "/curve.bin"), bytes_);
  ivra_object_destroy(back);
}

// The saved problem loads in another process (a new run of this program),
// where the type identifiers are its own: the carried file arrives byte for
// byte in that process's IVRA_TMPDIR and the values, the code and the
// results are those saved.
TEST_F(SaveLoad, LoadsInAFreshProcess) {
  // In this style the child process starts the program again and runs this test from its
  // beginning, SetUp included, up to the EXPECT_EXIT. It therefore has a tmp_ of its own and
  // learns the parent's paths through the environment.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  set("model", "Real Value", num(0.375));
  ASSERT_EQ(call_method(obj_, "compute").rc, 0);
  // The parent saves and names the files; the new process finds them in
  // its environment and skips this.
  if (getenv("QUORVELTB_SAVED") == nullptr) {
    fs::create_directories(tmp_ + "/other");
    IvraSerial *serial = lite::serialize(obj_);
    std::ofstream(tmp_ + "/saved.bin", std::ios::binary) << serial_bytes(serial);
    ivra_object_destroy(&serial->h);
    setenv("QUORVELTB_SAVED", (tmp_ + "/saved.bin").c_str(), 1);
    setenv("QUORVELTB_LOAD_DIR", (tmp_ + "/other").c_str(), 1);
    setenv("QUORVELTB_REPORT", (tmp_ + "/report.txt").c_str(), 1);
  }
  const std::string report = getenv("QUORVELTB_REPORT");
  auto load_elsewhere = [&] {
    // Replaces the directory chosen by the child's own SetUp with the one the parent will inspect.
    setenv("IVRA_TMPDIR", getenv("QUORVELTB_LOAD_DIR"), 1);
    IvraSerial *serial = from_bytes(contents(getenv("QUORVELTB_SAVED")));
    IvraObj *back = ivra_object_unserialize(serial);
    ivra_object_destroy(&serial->h);
    if (back == nullptr) {
      fprintf(stderr, "no object: %s", lite::errors().c_str());
      // Any code other than 0 fails the EXPECT_EXIT in the parent, and the text on stderr tells
      // why.
      exit(1);
    }
    std::ofstream out(report, std::ios::binary);
    // The report holds the printed values, then the code and the price, then the path of the
    // carried file. The expected text in the parent must keep the same layout.
    out << values_of(back) << "\n"
        << problem(back)->compute_err << " " << price(back) << "\n"
        << problem(back)->model.ModelParams[TB_FILE].Vvalue.V_FILENAME;
    // exit() does not destroy local objects, so without this the buffered report might never reach
    // the disk. For the same reason the objects are destroyed by hand, as TearDown does not run in
    // the child.
    out.close();
    ivra_object_destroy(back);
    ivra_object_destroy(obj_);
    obj_ = nullptr;
    exit(0);
  };
  EXPECT_EXIT(load_elsewhere(), ::testing::ExitedWithCode(0), "");
  const std::string copy = tmp_ + "/other/curve.bin";
  std::ostringstream expected;
  expected << values_of(obj_) << "\n0 " << price() << "\n" << copy;
  EXPECT_EQ(contents(report), expected.str());
  EXPECT_EQ(contents(copy), bytes_);
  // Cleared so that a repeated run of the test in this process saves new files and does not take
  // itself for the child.
  unsetenv("QUORVELTB_SAVED");
  unsetenv("QUORVELTB_LOAD_DIR");
  unsetenv("QUORVELTB_REPORT");
}

}  // namespace
