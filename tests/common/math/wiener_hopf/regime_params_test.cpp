// Regime file readers: the transition check and completion, the generator
// against the closed-form logarithm of a two-state transition matrix, the
// negated column, the layout independence, and the refusals of files that
// cannot be read or priced from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/math/wiener_hopf/regime_switching.h"
#include "kova/kova_matrix.h"

namespace {

struct TempFile {
  std::string path;
  explicit TempFile(const std::string &text) {
    char name[] = "/tmp/regime_params_XXXXXX";
    const int fd = mkstemp(name);
    path = name;
    FILE *f = fdopen(fd, "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  ~TempFile() { std::remove(path.c_str()); }
};

// The results of one Kou read.
struct KouRead {
  int status = -1, n = -7;
  KovaVect *col[7] = {};
  KovaMat *gen = nullptr;
  std::string out;
  explicit KouRead(const char *path) {
    testing::internal::CaptureStdout();
    RegimeColumns read;
    read.n = n;
    status = readparamskou_rs(&read, path);
    n = read.n;
    for (int c = 0; c < 7; ++c) col[c] = read.col[c];
    gen = read.generator;
    out = testing::internal::GetCapturedStdout();
  }
  ~KouRead() {
    for (KovaVect *&v : col) kova_vect_free(&v);
    kova_mat_free(&gen);
  }
  bool all_null() const {
    for (KovaVect *v : col)
      if (v) return false;
    return gen == nullptr;
  }
};

const char kKouRows[] =
    "4 1 0.2 12 6 1.5 0.4\n"
    "5 0 0.3 8 4 2.0 0.3\n";

TEST(RegimeParams, OneRegimeGivesTheZeroGenerator) {
  // The single matrix entry is ignored, whatever its value.
  TempFile f("1\n4 1 0.2 12 6 1.5 0.4\n-3.5\n");
  KouRead r(f.path.c_str());
  ASSERT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.n, 1);
  ASSERT_NE(r.gen, nullptr);
  EXPECT_EQ(r.gen->m, 1);
  EXPECT_EQ(r.gen->n, 1);
  EXPECT_NEAR(r.gen->array[0], 0.0, 1e-15);
  EXPECT_EQ(r.col[0]->size, 2);
  const double expected[7] = {4, 1, 0.2, -12, 6, 1.5, 0.4};
  for (int c = 0; c < 7; ++c) EXPECT_DOUBLE_EQ(r.col[c]->array[0], expected[c]) << c;
  EXPECT_EQ(r.out, "");
}

// log [[1 - a, a], [b, 1 - b]] = -ln(1 - a - b)/(a + b) [[-a, a], [b, -b]].
TEST(RegimeParams, GeneratorIsTheLogarithmOfTheCompletedMatrix) {
  struct Case {
    const char *matrix;
    double a, b;
  };
  const Case cases[] = {
      {"0.7 0.999\n0.0005 -2\n", 0.999, 0.0005},  // 0.999 accepted, diagonal 0.001
      {"0 0.1 0.2 0\n", 0.1, 0.2},                // any layout, diagonals ignored
      {"5\n0.3\n\n0.25\n9\n", 0.3, 0.25},
  };
  for (const Case &c : cases) {
    TempFile f(std::string("2 ") + kKouRows + c.matrix);
    KouRead r(f.path.c_str());
    ASSERT_EQ(r.status, 1) << c.matrix << r.out;
    const double s = c.a + c.b, k = -std::log(1 - s) / s;
    const double expected[4] = {-k * c.a, k * c.a, k * c.b, -k * c.b};
    ASSERT_EQ(r.gen->m, 2);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(r.gen->array[j], expected[j], 1e-9 * k) << c.matrix;
  }
}

TEST(RegimeParams, LayoutDoesNotMatter) {
  TempFile a(std::string("2\n") + kKouRows + "0 0.1\n0.2 0\n");
  TempFile b("  2 4\n1\t0.2 12 6 1.5\n0.4 5 0 0.3 8 4 2.0 0.3 0 0.1 0.2\n\n0");
  KouRead ra(a.path.c_str()), rb(b.path.c_str());
  ASSERT_EQ(ra.status, 1);
  ASSERT_EQ(rb.status, 1);
  for (int c = 0; c < 7; ++c)
    for (int i = 0; i < 2; ++i) EXPECT_EQ(ra.col[c]->array[i], rb.col[c]->array[i]);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(ra.gen->array[j], rb.gen->array[j]);
  EXPECT_EQ(ra.col[3]->array[1], -8.0);
}

TEST(RegimeParams, RejectedTransitionMatricesFreeEverything) {
  const char *matrices[] = {
      "0 1\n0.2 0\n",      // a row summing to exactly 1
      "0 0.1\n-0.01 0\n",  // a negative probability
      "0 nan\n0.2 0\n",    // not a number
      "0 0.7\n1.5 0\n",    // second row over 1
  };
  for (const char *m : matrices) {
    TempFile f(std::string("2 ") + kKouRows + m);
    KouRead r(f.path.c_str());
    EXPECT_EQ(r.status, 0) << m;
    EXPECT_EQ(r.out, "Incorrect transition probabilities!\n") << m;
    EXPECT_EQ(r.n, 2) << m;
    EXPECT_TRUE(r.all_null()) << m;
  }
}

TEST(RegimeParams, FilesThatCannotBeUsedAreRefused) {
  {
    KouRead r("/nonexistent/dir/KOU_Transition_probabilities.dat");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Cannot open file /nonexistent/dir/KOU_Transition_probabilities.dat\n");
    EXPECT_EQ(r.n, -7);  // not written
  }
  // Eigenvalue 1 - 0.6 - 0.6 < 0: the completed matrix has no real logarithm.
  {
    TempFile f(std::string("2 ") + kKouRows + "0 0.6 0.6 0");
    KouRead r(f.path.c_str());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Transition probabilities have no generator!\n");
    EXPECT_TRUE(r.all_null());
  }
  const char *bad[] = {
      "",                                                      // empty
      "0\n",                                                   // no regime
      "101\n",                                                 // too many regimes
      "2.5 4 1 0.2 12 6 1.5 0.4",                              // count not an integer
      "2 4 1 0.2 12 6 1.5 0.4 5 0 0.3 8 4 2.0",                // short row
      "2 4 1 0.2 12 6 1.5 0.4 5 0 0.3 8 4 2.0 0.3 0 0.1 0.2",  // short matrix
      "1 4 1 0.2 12x 6 1.5 0.4 0",                             // malformed number
  };
  for (const char *text : bad) {
    TempFile f(text);
    KouRead r(f.path.c_str());
    EXPECT_EQ(r.status, 0) << text;
    EXPECT_EQ(r.out, "Incorrect data in file " + f.path + "\n") << text;
    EXPECT_TRUE(r.all_null()) << text;
  }
}

TEST(RegimeParams, TemperedStableReaderNegatesTheFifthColumn) {
  TempFile f("2\n4 1 0.5 0.6 12 6 0.3 0.4\n5 0 0.7 0.8 9 5 0.2 0.1\n0 0.1 0.2 0\n");
  RegimeColumns read;
  ASSERT_EQ(readparamstsl_rs(&read, f.path.c_str()), 1);
  KovaVect **col = read.col;
  KovaMat *&gen = read.generator;
  EXPECT_EQ(read.n, 2);
  const double expected[8] = {5, 0, 0.7, 0.8, -9, 5, 0.2, 0.1};
  for (int c = 0; c < 8; ++c) EXPECT_DOUBLE_EQ(col[c]->array[1], expected[c]) << c;
  EXPECT_EQ(gen->m, 2);
  EXPECT_EQ(gen->n, 2);
  const double k = -std::log(1 - 0.3) / 0.3;
  EXPECT_NEAR(gen->array[1], 0.1 * k, 1e-12);
  for (KovaVect *&v : read.col) kova_vect_free(&v);
  kova_mat_free(&gen);
}

}  // namespace
