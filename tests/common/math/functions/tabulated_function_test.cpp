// Tabulated functions, Gaussian smoothing, support and bound searches,
// minimisation and array products, against closed forms and direct
// characterisations of the results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/functions/tabulated_function.h"

namespace {

double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// A table of f on [a, a + (n - 1) h].
template <class F>
void Tabulate(discrete_fct *t, double a, double h, int n, F f) {
  ASSERT_NE(Set_discrete_fct(t, a, h, n), nullptr);
  for (int i = 0; i < n; i++) t->val[i] = f(a + i * h);
}

struct Table {
  discrete_fct f;
  ~Table() { Delete_discrete_fct(&f); }
};

// The smoothing at 0 of the table with values below index `from` zeroed,
// summed directly: sum over panels of the mean value times the kernel at the
// panel's left node.
double TailAtZero(const discrete_fct &t, double v, int from) {
  double s = 0.0;
  for (int i = 0; i + 1 < t.xnumber; i++) {
    const double a = i >= from ? t.val[i] : 0.0, b = i + 1 >= from ? t.val[i + 1] : 0.0;
    const double y = t.xleft + i * t.xstep;
    s += 0.5 * (a + b) * std::exp(-y * y / (2 * v)) / std::sqrt(2 * M_PI * v) * t.xstep;
  }
  return s;
}

TEST(TabulatedFunction, InterpolationAndEnds) {
  Table t;
  Tabulate(&t.f, -1.0, 0.25, 9, [](double x) { return 3.0 * x + 1.0; });
  const double right = 1.0;
  struct {
    double x, want;
  } cases[] = {
      {-1.0, -2.0},         // xleft: val[0]
      {right, 4.0},         // the right end: the last value
      {right + 0.25, 0.0},  // one step beyond
      {-1.25, 0.0},         // one step before
      {right + 1e-12, 0.0},
      {std::nan(""), 0.0},
      {-0.9, 3.0 * -0.9 + 1.0},  // linear data is reproduced inside
      {0.3, 3.0 * 0.3 + 1.0},
      {0.999999, 3.0 * 0.999999 + 1.0},
  };
  for (const auto &c : cases) EXPECT_NEAR(InterpolDiscreteFct(&t.f, c.x), c.want, 1e-12) << c.x;
  // Between the nodes of a non-linear table: the chord.
  Table q;
  Tabulate(&q.f, 0.0, 0.5, 5, [](double x) { return x * x; });
  EXPECT_DOUBLE_EQ(InterpolDiscreteFct(&q.f, 0.75), 0.5 * (0.25 + 1.0));
  // One value: defined only at xleft.
  Table one;
  Tabulate(&one.f, 2.0, 0.1, 1, [](double) { return 7.0; });
  EXPECT_EQ(InterpolDiscreteFct(&one.f, 2.0), 7.0);
  EXPECT_EQ(InterpolDiscreteFct(&one.f, 2.05), 0.0);
}

TEST(TabulatedFunction, SetAndDelete) {
  discrete_fct t;
  ASSERT_NE(Set_discrete_fct(&t, 0.5, 0.1, 4), nullptr);
  EXPECT_EQ(t.xleft, 0.5);
  EXPECT_EQ(t.xstep, 0.1);
  EXPECT_EQ(t.xnumber, 4);
  // A second table replaces the first without a leak.
  ASSERT_NE(Set_discrete_fct(&t, 0.0, 1.0, 10), nullptr);
  EXPECT_EQ(t.xnumber, 10);
  EXPECT_EQ(Set_discrete_fct(&t, 0.0, 1.0, 0), nullptr);
  EXPECT_EQ(t.xnumber, 0);
  Delete_discrete_fct(&t);
  EXPECT_EQ(t.val, nullptr);
  Delete_discrete_fct(&t);  // twice is harmless
}

TEST(TabulatedFunction, SmoothingAgainstClosedForms) {
  // The indicator of [-1, 1] smoothed with variance v is
  // Phi((x + 1)/s) - Phi((x - 1)/s); the kernel at the left node of each
  // panel makes the error of order xstep.
  const double v = 0.04, s = std::sqrt(v);
  Table ind;
  Tabulate(&ind.f, -1.0, 0.001, 2001, [](double) { return 1.0; });
  for (double x : {-1.5, -1.0, -0.3, 0.0, 0.7, 1.0, 1.2}) {
    const double want = Phi((x + 1) / s) - Phi((x - 1) / s);
    EXPECT_NEAR(NormalTab(x, v, &ind.f), want, 3e-3) << x;
  }
  // Linear data: the smoothing of y over a wide window is x itself.
  Table lin;
  Tabulate(&lin.f, -10.0, 0.001, 20001, [](double y) { return y; });
  for (double x : {-2.0, 0.0, 0.5, 3.0}) EXPECT_NEAR(NormalTab(x, 1.0, &lin.f), x, 3e-3) << x;
  // Fewer than two values: 0.
  Table one;
  Tabulate(&one.f, 0.0, 0.1, 1, [](double) { return 5.0; });
  EXPECT_EQ(NormalTab(0.0, 1.0, &one.f), 0.0);

  // Normal smooths a plain function over a window of width w.
  auto id = [](double y) { return y; };
  auto unit = [](double) { return 1.0; };
  for (double x : {-1.0, 0.0, 2.5}) {
    EXPECT_NEAR(Normal(x, 0.25, unit, 2.0, 4000), Phi(2.0) - Phi(-2.0), 2e-3) << x;
    EXPECT_NEAR(Normal(x, 1.0, id, 16.0, 16000), x, 3e-3) << x;
  }
  EXPECT_EQ(Normal(0.0, 1.0, unit, 1.0, 0), 0.0);
}

TEST(TabulatedFunction, SetNfFindsTheSupportOfTheSmoothing) {
  const double v = 0.01;
  // Coarse (0.01) and fine (0.0005) source steps; the support of g > 1e-7
  // is [-1 - z s, 1 + z s] with Phi(-z) = 1e-7, z = 5.1993.
  for (double step : {0.01, 0.0005}) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    Table src, out;
    const int n = static_cast<int>(std::lround(2.0 / step)) + 1;
    Tabulate(&src.f, -1.0, step, n, [](double) { return 1.0; });
    ASSERT_EQ(SetNf(&out.f, v, &src.f), 0);
    EXPECT_EQ(out.f.xnumber, n);
    const double edge = 1.0 + 5.1993 * 0.1;
    EXPECT_NEAR(out.f.xleft, -edge, 0.01);
    const double right = out.f.xleft + (n - 1) * out.f.xstep;
    EXPECT_NEAR(right, edge, 0.01);
    // Both ends lie above the level, one source step outside them below it.
    EXPECT_GT(NormalTab(out.f.xleft, v, &src.f), 1e-7);
    EXPECT_GT(NormalTab(right, v, &src.f), 1e-7);
    EXPECT_LE(NormalTab(out.f.xleft - step, v, &src.f), 1e-7);
    EXPECT_LE(NormalTab(right + step, v, &src.f), 1e-7);
    // Values are the smoothing at the new nodes.
    for (int i : {0, n / 3, n / 2, n - 1})
      EXPECT_DOUBLE_EQ(out.f.val[i], NormalTab(out.f.xleft + i * out.f.xstep, v, &src.f)) << i;
  }
  // The result may replace its source.
  Table same;
  Tabulate(&same.f, -1.0, 0.01, 201, [](double) { return 1.0; });
  const double mid = NormalTab(0.0, v, &same.f);
  ASSERT_EQ(SetNf(&same.f, v, &same.f), 0);
  EXPECT_NEAR(same.f.xleft, -1.52, 0.01);
  EXPECT_NEAR(InterpolDiscreteFct(&same.f, 0.0), mid, 1e-6);
}

TEST(TabulatedFunction, SetNfWithoutSupportReturnsAnError) {
  struct Case {
    const char *name;
    double v, step;
    int n;
    double value;
  } cases[] = {
      {"zero table", 0.01, 0.01, 100, 0.0},
      {"one value", 0.01, 0.01, 1, 1.0},
      {"support beyond 20", 0.01, 0.01, 100, -1.0},  // placed at 30 below
      {"negative variance", -1.0, 0.01, 100, 1.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Table src, out;
    const double a = c.value < 0 ? 30.0 : 0.0;
    Tabulate(&src.f, a, c.step, c.n, [&](double) { return std::fabs(c.value); });
    testing::internal::CaptureStdout();
    EXPECT_EQ(SetNf(&out.f, c.v, &src.f), COMPUTATION_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Problem in SetNf !\n");
    EXPECT_EQ(out.f.val, nullptr);
  }
}

TEST(TabulatedFunction, UpperBoundSearch) {
  testing::internal::CaptureStdout();
  Table t;
  Tabulate(&t.f, -5.0, 0.01, 1001, [](double) { return 1.0; });
  EXPECT_EQ(NfUpBound(&t.f, 1.0, -0.5), 20.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Stupid call of NfUpBounds !\n");

  // The tail from the bound contributes less than eps to g(0), the tail from
  // one node lower at least eps; for the constant table that is
  // 1 - Phi(bound) ~ eps.
  const std::vector<double> before(t.f.val, t.f.val + t.f.xnumber);
  for (double eps : {0.3, 0.01, 1e-4}) {
    SCOPED_TRACE(eps);
    const double u = NfUpBound(&t.f, 1.0, eps);
    const int i = static_cast<int>(std::lround((u - t.f.xleft) / t.f.xstep));
    EXPECT_NEAR(u, t.f.xleft + i * t.f.xstep, 1e-9);
    EXPECT_LT(TailAtZero(t.f, 1.0, i), eps);
    EXPECT_GE(TailAtZero(t.f, 1.0, i - 1), eps);
    EXPECT_NEAR(1.0 - Phi(u), eps, 0.01 * std::max(eps, 0.01) + 0.005);
  }
  // The table is left as it was.
  for (int i = 0; i < t.f.xnumber; i++) ASSERT_EQ(t.f.val[i], before[i]);

  // eps = 0 cannot be met by zeroing: the message names the last block.
  testing::internal::CaptureStdout();
  const double u = NfUpBound(&t.f, 1.0, 0.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "1000  Problem in NfUpBounds !\n");
  EXPECT_DOUBLE_EQ(u, t.f.xleft + t.f.xnumber * t.f.xstep);
}

TEST(TabulatedFunction, LowerBoundSearch) {
  Table t;
  Tabulate(&t.f, -5.0, 0.01, 1001, [](double) { return 1.0; });
  // Restoring from the top stops once the restored part gives g(0) > eps;
  // the bound is one node below the lowest restored value.
  for (double eps : {0.5, 0.9}) {
    SCOPED_TRACE(eps);
    const double lo = NfLoBound(&t.f, 1.0, eps);
    const int i = static_cast<int>(std::lround((lo - t.f.xleft) / t.f.xstep));
    EXPECT_NEAR(lo, t.f.xleft + i * t.f.xstep, 1e-9);
    EXPECT_GT(TailAtZero(t.f, 1.0, i + 1), eps);
    EXPECT_LE(TailAtZero(t.f, 1.0, i + 2), eps);
    EXPECT_NEAR(Phi(5.0) - Phi(lo), eps, 0.01);
  }
  testing::internal::CaptureStdout();
  NfLoBound(&t.f, 1.0, 2.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Problem in NfLoBounds !\n");
}

TEST(TabulatedFunction, TextOutput) {
  Table t;
  Tabulate(&t.f, 0.5, 0.25, 3, [](double x) { return 2.0 * x; });
  testing::internal::CaptureStdout();
  ShowDiscreteFct(&t.f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "xleft   = 0.500000\nxstep   = 0.250000\nxnumber = 3\n(xright = 1.000000)\n\n");
  testing::internal::CaptureStdout();
  ShowDiscreteFctVal(&t.f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "xleft   = 0.500000\nxstep   = 0.250000\nxnumber = 3\n\n"
            "val[0] = 1.000000e+00\nval[1] = 1.500000e+00\nval[2] = 2.000000e+00\n");

  const std::string dir = testing::TempDir();
  const std::string p1 = dir + "tabulated_fct.txt", p2 = dir + "tabulated_array.txt";
  ASSERT_EQ(SaveDiscreteFctToFile(&t.f, p1.c_str()), 0);
  ASSERT_EQ(SaveArrayToFile(t.f.val, t.f.xnumber, p2.c_str()), 0);
  auto slurp = [](const std::string &p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(slurp(p1), "0.500000  1.000000\n0.750000  1.500000\n1.000000  2.000000\n");
  EXPECT_EQ(slurp(p2), "0  1.000000\n1  1.500000\n2  2.000000\n");
  std::remove(p1.c_str());
  std::remove(p2.c_str());
  // An impossible path is reported, not a crash.
  EXPECT_EQ(SaveDiscreteFctToFile(&t.f, "/nonexistent-dir/x/y.txt"), UNABLE_TO_OPEN_FILE);
  EXPECT_EQ(SaveArrayToFile(t.f.val, 3, "/nonexistent-dir/x/y.txt"), UNABLE_TO_OPEN_FILE);
}

// Function objects for the minimisation tests.
struct Quadratic : NumFct1D {
  double m;
  explicit Quadratic(double c) : m(c) {}
  double operator()(double x) override { return (x - m) * (x - m) + 1.0; }
};
struct Cosh : NumFct1D {
  double m;
  explicit Cosh(double c) : m(c) {}
  double operator()(double x) override { return std::cosh(5.0 * (x - m)); }
};
// Flat on [0, 0.2], then down to its minimum at 0.3.
struct FlatThenDip : NumFct1D {
  double operator()(double x) override { return x < 0.2 ? 0.01 : (x - 0.3) * (x - 0.3); }
};
struct Decreasing : NumFct1D {
  double operator()(double x) override { return std::exp(-x); }
};

TEST(TabulatedFunction, ShiftsAndSign) {
  double a = 1, b = 2, c = 3;
  SHFT(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  SHFT(a, b, c, 9);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(c, 9);
  EXPECT_EQ(SiGn(-2.0, 1.0), 2.0);
  EXPECT_EQ(SiGn(2.0, 0.0), -2.0);
  EXPECT_EQ(SiGn(2.0, -1.0), -2.0);
}

TEST(TabulatedFunction, BracketingAndGoldenSection) {
  // Downhill bracketing from either side of a minimum near the start.
  struct {
    double a, b, m;
  } brackets[] = {{0.0, 1.0, 3.0}, {5.0, 4.0, 3.0}, {4.0, 3.5, 2.5}, {0.0, 0.1, 0.3}};
  for (const auto &c : brackets) {
    Quadratic f(c.m);
    double a = c.a, b = c.b, x = 0;
    EXPECT_EQ(InitialMinBracket(f, a, b, x), 0) << c.m;
    EXPECT_LT(a, b);
    EXPECT_LT(b, x);
    EXPECT_LE(a, c.m);
    EXPECT_GE(x, c.m);
    EXPECT_LT(f(b), f(a));
    EXPECT_LT(f(b), f(x));
  }
  // The parabolic step is limited to 1.2 times the last interval: each
  // limited step shrinks the interval fivefold, so a minimum several
  // intervals away is not reached, and the routine says so.
  {
    Quadratic f(3.0);
    double a = 10.0, b = 9.0, x = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(InitialMinBracket(f, a, b, x), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Pbm in InitialMinBracket: f(b) is not the strict min. !!\n"),
              std::string::npos);
    EXPECT_GT(a, 3.0);
  }
  // No minimum: the search gives up and says so.
  Decreasing d;
  double a = 0, b = 1, c = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(InitialMinBracket(d, a, b, c), 1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "Pbm in InitialMinBracket: f(b) is not the strict min. !!\na = "),
            std::string::npos);

  // Golden section from the small-step bracket at 0.
  Quadratic q1(0.05), q2(0.08);
  Cosh c1(0.03);
  FlatThenDip flat;
  struct {
    NumFct1D *f;
    double m;
  } mins[] = {{&q1, 0.05}, {&q2, 0.08}, {&c1, 0.03}, {&flat, 0.3}};
  for (const auto &c : mins) {
    double xmin = -1;
    EXPECT_EQ(GoldenSectionMin1D(*c.f, 0.0, 0.0, xmin), 0) << c.m;
    EXPECT_NEAR(xmin, c.m, 2e-4 * c.m) << c.m;
  }
  // The flat start goes through the equal-values branch of the bracketing.
  double fa = 0.0, fb = 0.0, fc = 0.0;
  EXPECT_EQ(InitialMinBracketSB(flat, fa, fb, fc), 0);
  EXPECT_GT(fa, 0.19);
  EXPECT_LT(fa, 0.3);
  EXPECT_GT(fc, 0.3);
  // Started past 0.2 the halvings end after a bounded number of rounds
  // (b stays at a) and the equal-values branch walks on to the minimum.
  Quadratic far(0.9);
  double sa = 0.5, sb = 0, sc = 0, xmin = 0;
  EXPECT_EQ(InitialMinBracketSB(far, sa, sb, sc), 0);
  EXPECT_LT(sa, 0.9);
  EXPECT_GT(sc, 0.9);
  EXPECT_EQ(GoldenSectionMin1D(far, 0.5, 0.0, xmin), 0);
  EXPECT_NEAR(xmin, 0.9, 2e-4);
  // A function without a minimum: the bracket is reported as not valid.
  testing::internal::CaptureStdout();
  sa = 0.0;
  EXPECT_EQ(InitialMinBracketSB(d, sa, sb, sc), 1);
  EXPECT_EQ(GoldenSectionMin1D(d, 0.0, 0.0, xmin), 1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("f(b) is not the strict min"),
            std::string::npos);
}

TEST(TabulatedFunction, ArrayProducts) {
  EXPECT_EQ(ScalarProd({}, {1.0}), 0.0);
  EXPECT_EQ(ScalarProd({1, 2, 3}, {4, 5, 6}), 32.0);
  std::vector<double> outer(4, -1.0);
  VectorProd({1, 2, 3}, outer);
  EXPECT_EQ(outer, (std::vector<double>{1, 2, 3, 2, 4, 6, 3, 6, 9}));
  // Size 6 over size 4: one row.
  const auto y = MatrixVectorProd({1, 2, 3, 4, 5, 6}, {1, 1, 1, 2});
  ASSERT_EQ(y.size(), 1u);
  EXPECT_EQ(y[0], 1 + 2 + 3 + 8.0);
  EXPECT_EQ(MatrixVectorProd({1, 2, 3, 4, 5, 6}, {1, -1}), (std::vector<double>{-1, -1, -1}));
  EXPECT_TRUE(MatrixVectorProd({1, 2}, {}).empty());
}

}  // namespace
