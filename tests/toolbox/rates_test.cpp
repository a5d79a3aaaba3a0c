// Interest-rate problems through the loaded plug-in: a Vasicek zero-coupon
// bond priced once and over grids of its model's parameters (against the
// closed form written out here), and a squared-Gaussian problem with a
// curve file saved and loaded in another process.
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

#include "tests/toolbox/toolbox_fixture.h"
#include "toolbox/quorveltb.h"

namespace {

using lite::call;
using lite::call_method;
using lite::num;
using lite::str;

namespace fs = std::filesystem;

// These casts rely on each host type starting with the common object header, so that one address
// serves for both views.
IvraObj *as_obj(IvraList *list) { return reinterpret_cast<IvraObj *>(list); }
IvraList *as_list(IvraObj *obj) { return reinterpret_cast<IvraList *>(obj); }
const IvraMatrix *as_matrix(const IvraObj *obj) {
  return reinterpret_cast<const IvraMatrix *>(obj);
}
// List positions count from 1. In a value list, position 1 holds the type, 2 the name and 3 the
// value. An element without text makes at(0) throw, which fails the test.
std::string text_at(IvraList *e, int i) { return lite::strings(ivra_list_get_element(e, i)).at(0); }

// Vasicek bond price P(0, T) at short rate r.
double vasicek_bond(double r, double a, double sigma, double b, double T) {
  // The mean reversion a must not be zero, as it divides here and below. With a = 0.15 and T = 1,
  // B is about 0.9286, and the default parameters then give a price of about 0.95265.
  const double B = (1 - std::exp(-a * T)) / a;
  const double A =
      std::exp((b - sigma * sigma / (2 * a * a)) * (B - T) - sigma * sigma * B * B / (4 * a));
  return A * std::exp(-B * r);
}

IvraMatrix *row(const std::vector<double> &x) {
  IvraMatrix *m = ivra_matrix_create("", 'r', 1, static_cast<int>(x.size()));
  for (size_t k = 0; k < x.size(); k++) m->R[k] = x[k];
  return m;
}

// Sets the four choices in the order they depend on each other: asset, model, option, method. The
// checks are EXPECT because ASSERT returns without a value and cannot be used in a function that
// returns one.
IvraObj *problem(const char *model, const char *option, const char *method) {
  lite::Result r = call("quorvel_create");
  EXPECT_EQ(r.rc, 1) << r.err;
  IvraObj *obj = r.take(0);
  EXPECT_EQ(call_method(obj, "set_asset", {}, {{"str", str("interest")}}).rc, 0);
  EXPECT_EQ(call_method(obj, "set_model", {}, {{"str", str(model)}}).rc, 0);
  EXPECT_EQ(call_method(obj, "set_option", {}, {{"str", str(option)}}).rc, 0);
  lite::Result m = call_method(obj, "set_method", {}, {{"str", str(method)}});
  EXPECT_EQ(m.rc, 0) << m.err;
  return obj;
}

// Gives the model parameter named name the value (a number or a row).
void set_model(IvraObj *obj, const std::string &name, IvraObj *value) {
  // The list is rebuilt instead of edited because the new value may be a row where a number stood:
  // the matching element is made afresh and the others are copied. The name has to match one
  // element, otherwise the old values are sent back unchanged.
  lite::Result got = call_method(obj, "get_model_values");
  ASSERT_EQ(got.rc, 1) << got.err;
  IvraList *list = as_list(got.take(0));
  IvraList *fresh = ivra_list_create("X");
  for (int k = 1; k <= ivra_list_length(list); k++) {
    IvraObj *e = ivra_list_get_element(list, k);
    if (text_at(as_list(e), 2) == name)
      ivra_list_end_insert(
          fresh, as_obj(BuildListFromArgs("lel", IVRA_KIND_STRING, "DOUBLE", IVRA_KIND_STRING,
                                          name.c_str(), IVRA_KIND_OBJECT, value, IVRA_KIND_BOOL, 1,
                                          IVRA_KIND_END)));
    else
      ivra_list_end_insert(fresh, e->basetype->copy(e));
  }
  // The new list holds copies, so the one taken from the result can be destroyed before the new
  // one is passed on.
  ivra_list_destroy(list);
  lite::Result r = call_method(obj, "set_model_values", {as_obj(fresh)});
  ASSERT_EQ(r.rc, 0) << r.err;
}

double price(IvraObj *obj) {
  lite::Result r = call_method(obj, "get_method_results");
  EXPECT_EQ(r.rc, 1) << r.err;
  IvraList *list = as_list(r.values.at(0));
  // No results gives NaN, which fails every EXPECT_NEAR it reaches. Otherwise the price is the
  // first number in the value of the first result.
  if (ivra_list_length(list) == 0) return NAN;
  return as_matrix(ivra_list_get_element(as_list(ivra_list_get_element(list, 1)), 3))->R[0];
}

class Rates : public Toolbox {};

TEST_F(Rates, VasicekBondOnceAndOverGrids) {
  IvraObj *obj = problem("Vasicek1d", "ZeroCouponBond", "CF_Vasicek1d_ZCBond");
  ASSERT_EQ(call_method(obj, "compute").rc, 0);
  // Half a unit in the seventh decimal, to match a constant written with seven digits. The next
  // check compares with the formula at nearly full precision.
  EXPECT_NEAR(price(obj), 0.9526494, 5e-8);
  EXPECT_NEAR(price(obj), vasicek_bond(0.05, 0.15, 0.1, 0.05, 1), 1e-12);
  lite::Result err = call_method(obj, "get_compute_err");
  EXPECT_EQ(lite::rows(err.values.at(0)), 0);

  const std::vector<double> rates{0.01, 0.02, 0.03, 0.04, 0.05};
  // A row in place of a number makes the parameter a grid axis, and compute then prices the bond
  // once for each value in it.
  set_model(obj, "Current Rate", &row(rates)->h);
  ASSERT_EQ(call_method(obj, "compute").rc, 0);
  lite::Result one = call_method(obj, "get_method_results_iter", {}, {}, 2);
  ASSERT_EQ(one.rc, 2) << one.err;
  IvraList *grid = as_list(one.values[0]);
  // With one axis the list holds the axis and then the prices. Each further axis comes before the
  // prices, which is why the two-axis case below reads them at position 3.
  ASSERT_EQ(ivra_list_length(grid), 2);
  const IvraMatrix *x = as_matrix(ivra_list_get_element(grid, 1));
  const IvraMatrix *z = as_matrix(ivra_list_get_element(grid, 2));
  // The axis went in as a row of five and comes back as a column of five.
  EXPECT_EQ(x->m, 5);
  EXPECT_EQ(x->n, 1);
  ASSERT_EQ(z->m, 5);
  EXPECT_EQ(z->n, 1);
  for (int i = 0; i < 5; i++)
    EXPECT_NEAR(z->R[i], vasicek_bond(rates[i], 0.15, 0.1, 0.05, 1), 1e-12) << rates[i];
  EXPECT_EQ(lite::strings(one.values[1]), std::vector<std::string>{"Current Rate"});

  // Three rates by four volatilities: Z(i, j) at position i + 3 j.
  const std::vector<double> three{0.02, 0.04, 0.06}, sigmas{0.05, 0.1, 0.15, 0.2};
  // This replaces the row of five rates set above, so the new grid has 3 by 4 points.
  set_model(obj, "Current Rate", &row(three)->h);
  set_model(obj, "Volatility", &row(sigmas)->h);
  ASSERT_EQ(call_method(obj, "compute").rc, 0);
  lite::Result two = call_method(obj, "get_method_results_iter", {}, {}, 2);
  ASSERT_EQ(two.rc, 2) << two.err;
  // The prices are stored column by column: index 5 is i = 2, j = 1, so rate 0.06 with volatility
  // 0.1.
  z = as_matrix(ivra_list_get_element(as_list(two.values[0]), 3));
  ASSERT_EQ(z->m, 3);
  ASSERT_EQ(z->n, 4);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++)
      EXPECT_NEAR(z->R[i + 3 * j], vasicek_bond(three[i], 0.15, sigmas[j], 0.05, 1), 1e-12);
  EXPECT_EQ(lite::strings(two.values[1]), (std::vector<std::string>{"Current Rate", "Volatility"}));
  ivra_object_destroy(obj);
}

// The curve choice of the squared-Gaussian model set to the file member
// with the given path, in the model's value list.
void choose_curve_file(IvraObj *obj, const std::string &path) {
  lite::Result got = call_method(obj, "get_model_values");
  ASSERT_EQ(got.rc, 1) << got.err;
  IvraList *list = as_list(got.take(0));
  bool found = false;
  for (int k = 1; k <= ivra_list_length(list); k++) {
    IvraList *e = as_list(ivra_list_get_element(list, k));
    if (text_at(e, 1) != "ENUM" || text_at(e, 2) != "Initial Yield Curve") continue;
    // The choice is a key held as a number, and 1 is the key of the file member.
    reinterpret_cast<IvraMatrix *>(ivra_list_get_element(e, 3))->R[0] = 1;
    // The member lists follow the keys; the file member's one element.
    IvraList *members = as_list(ivra_list_get_element(e, 7));
    // Keys and member lists run in parallel, but the keys count from 0 and the list from 1, hence
    // m + 1 below. The key is searched for, so the order of the members does not matter.
    const IvraMatrix *keys = as_matrix(ivra_list_get_element(e, 6));
    for (int m = 0; m < keys->mn; m++) {
      if (keys->R[m] != 1) continue;
      IvraList *file =
          as_list(ivra_list_get_element(as_list(ivra_list_get_element(members, m + 1)), 1));
      ASSERT_EQ(text_at(file, 1), "FILENAME");
      IvraSMatrix *s = reinterpret_cast<IvraSMatrix *>(ivra_list_get_element(file, 3));
      // The string matrix owns its strings, so the old one is released and the new one is
      // allocated by the host's own copy function.
      ivra_string_destroy(&s->S[0]);
      s->S[0] = ivra_string_copy(path.c_str());
      found = true;
    }
  }
  // Without this check a missing entry would leave the flat curve in place, and the test would go
  // on without a curve file.
  ASSERT_TRUE(found);
  lite::Result r = call_method(obj, "set_model_values", {as_obj(list)});
  ASSERT_EQ(r.rc, 0) << r.err;
}

std::string contents(const std::string &path) {
  // Binary mode and stream buffer iterators keep every byte, including white space and zeros. A
  // file that cannot be opened reads as empty.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every value list of the problem printed, the curve file's path left out.
std::string values_of(IvraObj *obj, const std::string &path) {
  std::string all;
  for (const char *getter : {"get_model_values", "get_option_values", "get_method_values"}) {
    lite::Result r = call_method(obj, getter);
    EXPECT_EQ(r.rc, 1) << r.err;
    std::string text = lite::print(r.values.at(0), "X", 9);
    // The two processes keep the curve under different paths, so each is replaced by the same mark
    // before comparing. An empty path would match at position 0 for ever, so it is excluded first.
    for (size_t at; !path.empty() && (at = text.find(path)) != std::string::npos;)
      text.replace(at, path.size(), "<curve>");
    all += text;
  }
  return all;
}

// A problem with a curve file of every byte value, computed on the flat
// curve first (those bytes are no curve), saved, then loaded in a new run
// of this program with its own IVRA_TMPDIR.
TEST_F(Rates, SquaredGaussianWithACurveFileLoadsInAnotherProcess) {
  // In this style the child process starts the program again and runs this test from the top until
  // it reaches EXPECT_EXIT, so everything before that point runs twice.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  IvraObj *obj = problem("SquaredGaussian1d", "ZeroCouponBond", "CF_SquareGaussian1d_ZCBond");
  ASSERT_EQ(call_method(obj, "compute").rc, 0);
  const double computed = price(obj);
  EXPECT_TRUE(std::isfinite(computed));
  // The environment variable carries the directory to the child, which inherits it and so skips
  // the creation of a second one.
  if (getenv("QUORVELTB_RATES_DIR") == nullptr) {
    char pattern[] = "/tmp/quorveltb-rates-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    fs::create_directories(dir + "/load");
    std::string bytes;
    for (int b = 0; b < 256; b++) bytes.push_back(static_cast<char>(b));
    std::ofstream(dir + "/curve.bin", std::ios::binary) << bytes;
    setenv("QUORVELTB_RATES_DIR", dir.c_str(), 1);
  }
  const std::string dir = getenv("QUORVELTB_RATES_DIR");
  const std::string curve = dir + "/curve.bin", copy = dir + "/load/curve.bin";
  choose_curve_file(obj, curve);
  // The child finds the file already there and does not save again, so it loads the bytes written
  // by the parent.
  if (!fs::exists(dir + "/saved.bin")) {
    IvraSerial *serial = lite::serialize(obj);
    ASSERT_NE(serial, nullptr);
    // The length is passed explicitly because the data may contain zero bytes. The unnamed stream
    // closes at the end of the statement, so the file is complete before the child reads it.
    std::ofstream(dir + "/saved.bin", std::ios::binary) << std::string(serial->val, serial->nbytes);
    ivra_object_destroy(&serial->h);
  }
  auto load_elsewhere = [&] {
    // Set only in the child and before loading, so that the curve file is written to load/ and
    // does not overwrite the original.
    setenv("IVRA_TMPDIR", (dir + "/load").c_str(), 1);
    const std::string data = contents(dir + "/saved.bin");
    IvraSerial *serial = ivra_serial_create("", "", 0);
    // The empty buffer is swapped for one from malloc, so that destroying the serial object can
    // release it in the same way.
    free(serial->val);
    serial->val = static_cast<char *>(malloc(data.size()));
    memcpy(serial->val, data.data(), data.size());
    serial->nbytes = static_cast<int>(data.size());
    IvraObj *back = ivra_object_unserialize(serial);
    ivra_object_destroy(&serial->h);
    if (back == nullptr) {
      fprintf(stderr, "no object: %s", lite::errors().c_str());
      exit(1);
    }
    std::ofstream out(dir + "/report.txt", std::ios::binary);
    std::ostringstream p;
    // Seventeen significant digits identify a double exactly, so equal text means equal prices.
    p.precision(17);
    // The price is read without calling compute, so it must have come with the saved object.
    p << price(back);
    out << values_of(back, copy) << "\n"
        << reinterpret_cast<QuorvelModelObj *>(back)->problem->compute_err << " " << p.str();
    // exit does not destroy local objects, so the report would stay unflushed without this close.
    out.close();
    ivra_object_destroy(back);
    ivra_object_destroy(obj);
    exit(0);
  };
  EXPECT_EXIT(load_elsewhere(), ::testing::ExitedWithCode(0), "");
  std::ostringstream p;
  p.precision(17);
  p << computed;
  // The report is the value lists, a line break, the error code 0, a space and the price, as in "0
  // 0.95".
  EXPECT_EQ(contents(dir + "/report.txt"), values_of(obj, curve) + "\n0 " + p.str());
  std::string bytes;
  for (int b = 0; b < 256; b++) bytes.push_back(static_cast<char>(b));
  EXPECT_EQ(contents(copy), bytes);
  ivra_object_destroy(obj);
  std::error_code ec;
  fs::remove_all(dir, ec);
  // Removing the variable lets a repeated run in this process make a new directory instead of
  // using the deleted one.
  unsetenv("QUORVELTB_RATES_DIR");
}

}  // namespace
