// Distribution solvers: distribution functions against high-precision
// references, inversions round-tripped through every which, the status and
// bound table, and searches that must end on extreme inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "kova/kova_cdf.h"
#include "tests/kova/cdf/cdf_reference.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

double relerr(double got, double want) {
  if (got == want) return 0.0;
  if (want == 0.0) return std::fabs(got);
  return std::fabs(got - want) / std::fabs(want);
}

// One solver behind a uniform call: v holds the arguments after q in the
// solver's order, so which k >= 2 computes v[k - 2].
using Call = std::function<void(int which, double &p, double &q, double *v, int &st, double &bd)>;

struct Law {
  std::string name;
  int nwhich;  // largest valid which
  int nv;      // number of arguments after q
  Call call;
  int pair;                   // index of the complement computed with v[pair - 1], or -1
  std::vector<int> idx = {};  // index in v of the quantity of which 2, 3, ...
  int index(int which) const { return idx.empty() ? which - 2 : idx[which - 2]; }
};

Law bet{"bet",
        4,
        4,
        [](int w, double &p, double &q, double *v, int &st, double &bd) {
          kova_cdf_bet(&w, &p, &q, &v[0], &v[1], &v[2], &v[3], &st, &bd);
        },
        1,
        {0, 2, 3}};
Law bin{"bin",
        4,
        4,
        [](int w, double &p, double &q, double *v, int &st, double &bd) {
          kova_cdf_bin(&w, &p, &q, &v[0], &v[1], &v[2], &v[3], &st, &bd);
        },
        3,
        {0, 1, 2}};
Law chi{"chi", 3, 2,
        [](int w, double &p, double &q, double *v, int &st, double &bd) {
          kova_cdf_chi(&w, &p, &q, &v[0], &v[1], &st, &bd);
        },
        -1};
Law fdist{"f", 4, 3,
          [](int w, double &p, double &q, double *v, int &st, double &bd) {
            kova_cdf_f(&w, &p, &q, &v[0], &v[1], &v[2], &st, &bd);
          },
          -1};
Law gam{"gam", 4, 3,
        [](int w, double &p, double &q, double *v, int &st, double &bd) {
          kova_cdf_gam(&w, &p, &q, &v[0], &v[1], &v[2], &st, &bd);
        },
        -1};
Law nbn{"nbn",
        4,
        4,
        [](int w, double &p, double &q, double *v, int &st, double &bd) {
          kova_cdf_nbn(&w, &p, &q, &v[0], &v[1], &v[2], &v[3], &st, &bd);
        },
        3,
        {0, 1, 2}};
Law poi{"poi", 3, 2,
        [](int w, double &p, double &q, double *v, int &st, double &bd) {
          kova_cdf_poi(&w, &p, &q, &v[0], &v[1], &st, &bd);
        },
        -1};
Law tdist{"t", 3, 2,
          [](int w, double &p, double &q, double *v, int &st, double &bd) {
            kova_cdf_t(&w, &p, &q, &v[0], &v[1], &st, &bd);
          },
          -1};
Law chn{"chn", 4, 3,
        [](int w, double &p, double &q, double *v, int &st, double &bd) {
          kova_cdf_chn(&w, &p, &q, &v[0], &v[1], &v[2], &st, &bd);
        },
        -1};
Law fnc{"fnc", 5, 4,
        [](int w, double &p, double &q, double *v, int &st, double &bd) {
          kova_cdf_fnc(&w, &p, &q, &v[0], &v[1], &v[2], &v[3], &st, &bd);
        },
        -1};

// The solver's arguments for a reference row (complements filled in).
std::vector<double> args_of(const Law &law, const CdfRef &r) {
  if (&law == &bet) return {r.arg[0], 1.0 - r.arg[0], r.arg[1], r.arg[2]};
  if (&law == &bin || &law == &nbn) return {r.arg[0], r.arg[1], r.arg[2], 1.0 - r.arg[2]};
  return {r.arg[0], r.arg[1], r.arg[2], r.arg[3]};
}

struct RefSet {
  const Law *law;
  const CdfRef *rows;
  size_t n;
};

template <size_t N>
RefSet set(const Law &law, const CdfRef (&rows)[N]) {
  return {&law, rows, N};
}

std::vector<RefSet> central_sets() {
  return {set(bet, kBetRefs), set(bin, kBinRefs), set(chi, kChiRefs), set(fdist, kFRefs),
          set(gam, kGamRefs), set(nbn, kNbnRefs), set(poi, kPoiRefs), set(tdist, kTRefs)};
}

std::string row_label(const RefSet &s, size_t i) {
  std::string l = s.law->name + " row " + std::to_string(i) + " (";
  for (int k = 0; k < s.law->nv; k++) l += std::to_string(s.rows[i].arg[k]) + " ";
  return l + ")";
}

// which 1 against the references: both tails, each computed directly, to
// near machine precision relative to itself.
TEST(CdfSolver, DistributionFunctionsMatchReference) {
  for (const RefSet &s : central_sets()) {
    for (size_t i = 0; i < s.n; i++) {
      std::vector<double> v = args_of(*s.law, s.rows[i]);
      double p = NaN, q = NaN, bd = 0;
      int st = -99;
      s.law->call(1, p, q, v.data(), st, bd);
      SCOPED_TRACE(row_label(s, i));
      EXPECT_EQ(st, 0);
      EXPECT_LT(relerr(p, s.rows[i].p), 1e-12);
      EXPECT_LT(relerr(q, s.rows[i].q), 1e-11);
    }
  }
}

// Every inverse recovers the input that produced p and q.
void round_trip(const RefSet &s, double tol) {
  for (size_t i = 0; i < s.n; i++) {
    const std::vector<double> v0 = args_of(*s.law, s.rows[i]);
    std::vector<double> v = v0;
    double p, q, bd = 0;
    int st = -99;
    s.law->call(1, p, q, v.data(), st, bd);
    ASSERT_EQ(st, 0);
    for (int w = 2; w <= s.law->nwhich; w++) {
      SCOPED_TRACE(row_label(s, i) + " which " + std::to_string(w));
      v = v0;
      const int k = s.law->index(w);
      v[k] = 0.123;
      if (s.law->pair >= 0 && k == s.law->pair - 1) v[s.law->pair] = 0.877;
      double pp = p, qq = q;
      s.law->call(w, pp, qq, v.data(), st, bd);
      if (s.law == &fdist && w >= 3 && (st == 1 || st == 2)) {
        // The F law is not monotone in its degrees of freedom: the search
        // checks the ends of its range first and reports a target on the
        // same side at both ends as out of range, though it is reached
        // in between.
        double lim[2];
        for (int e = 0; e < 2; e++) {
          std::vector<double> u = v0;
          u[k] = e ? 1e300 : 1e-300;
          double pe, qe, be;
          int se;
          s.law->call(1, pe, qe, u.data(), se, be);
          lim[e] = pe - p;
        }
        EXPECT_TRUE((lim[0] > 0) == (lim[1] > 0)) << lim[0] << " " << lim[1];
        continue;
      }
      EXPECT_EQ(st, 0);
      if (v0[k] == 0.0 || k == s.law->pair - 1) {
        // A probability found by the zero finder on [0, 1]: its tolerance
        // is relative to the interval, not to the answer.
        EXPECT_LT(std::fabs(v[k] - v0[k]), 1e-8) << v[k] << " vs " << v0[k];
      } else {
        EXPECT_LT(relerr(v[k], v0[k]), tol) << v[k] << " vs " << v0[k];
      }
      if (s.law->pair >= 0 && k == s.law->pair - 1) {
        EXPECT_NEAR(v[k] + v[k + 1], 1.0, 1e-15);
      }
    }
  }
}

TEST(CdfSolver, InversesRoundTrip) {
  for (const RefSet &s : central_sets()) round_trip(s, 1e-7);
}

// Round trips on a grid of each law's arguments (variate, then parameters).
TEST(CdfSolver, InversesRoundTripOnGrid) {
  struct Grid {
    const Law *law;
    std::vector<std::vector<double>> axes;
  };
  const std::vector<Grid> grids = {
      {&bet, {{0.02, 0.3, 0.75, 0.98}, {0.4, 2, 15}, {0.6, 3, 40}}},
      {&bin, {{0, 2, 7.5}, {8, 30, 200}, {0.05, 0.5, 0.9}}},
      {&chi, {{0.01, 0.5, 3, 20, 200}, {0.3, 1, 5, 50}}},
      {&fdist, {{0.05, 0.8, 3, 40}, {1, 4, 30}, {2, 10, 100}}},
      {&gam, {{0.05, 1, 7}, {0.2, 1, 6, 60}, {0.3, 2}}},
      {&nbn, {{0, 3, 40}, {0.5, 2, 20}, {0.1, 0.5, 0.85}}},
      {&poi, {{0, 1, 4.5, 30, 300}, {0.2, 3, 25, 250}}},
      {&tdist, {{-30, -2, -0.3, 0.4, 1.7, 8}, {0.7, 2, 9, 80, 1000}}},
  };
  for (const Grid &g : grids) {
    std::vector<CdfRef> rows;
    std::vector<size_t> at(g.axes.size(), 0);
    while (true) {
      CdfRef r{{0, 0, 0, 0}, 0, 0};
      for (size_t d = 0; d < at.size(); d++) r.arg[d] = g.axes[d][at[d]];
      // Binomial counts beyond the trials are outside the law.
      if (!(g.law == &bin && r.arg[0] >= r.arg[1])) rows.push_back(r);
      size_t d = 0;
      while (d < at.size() && ++at[d] == g.axes[d].size()) at[d++] = 0;
      if (d == at.size()) break;
    }
    // Keep the points whose smaller tail is a usable target.
    std::vector<CdfRef> kept;
    for (CdfRef r : rows) {
      std::vector<double> v = args_of(*g.law, r);
      double p, q, bd;
      int st;
      g.law->call(1, p, q, v.data(), st, bd);
      if (st == 0 && std::fmin(p, q) > 1e-250) kept.push_back(r);
    }
    round_trip({g.law, kept.data(), kept.size()}, 2e-7);
  }
}

TEST(CdfSolver, PublishedValues) {
  int w = 1, st = -99;
  double p, q, bd;
  double x = 3.84, df = 1.0;
  kova_cdf_chi(&w, &p, &q, &x, &df, &st, &bd);
  EXPECT_NEAR(p, 0.94996, 5e-6);
  w = 2;
  p = 0.95;
  q = 0.05;
  kova_cdf_chi(&w, &p, &q, &x, &df, &st, &bd);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(x, 3.841458820694124, 1e-7);  // chi-square(1) 95% quantile

  w = 1;
  double s = 2.0, lam = 1.0;
  kova_cdf_poi(&w, &p, &q, &s, &lam, &st, &bd);
  EXPECT_NEAR(p, 0.9196986029286058, 1e-15);
  w = 2;
  s = 0.0;
  kova_cdf_poi(&w, &p, &q, &s, &lam, &st, &bd);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(s, 2.0, 1e-7);

  w = 1;
  double n = 10.0, pr = 0.5, ompr = 0.5;
  s = 3.0;
  kova_cdf_bin(&w, &p, &q, &s, &n, &pr, &ompr, &st, &bd);
  EXPECT_DOUBLE_EQ(p, 0.171875);
  s = 10.0;
  kova_cdf_bin(&w, &p, &q, &s, &n, &pr, &ompr, &st, &bd);
  EXPECT_EQ(p, 1.0);
  EXPECT_EQ(q, 0.0);

  double t = 0.0;
  df = 10.0;
  kova_cdf_t(&w, &p, &q, &t, &df, &st, &bd);
  EXPECT_EQ(p, 0.5);
  EXPECT_EQ(q, 0.5);
  w = 2;
  p = 0.975;
  q = 0.025;
  kova_cdf_t(&w, &p, &q, &t, &df, &st, &bd);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(t, 2.228138851986274, 1e-6);

  w = 1;
  x = 1.0;
  double shape = 1.0, scale = 2.0;
  kova_cdf_gam(&w, &p, &q, &x, &shape, &scale, &st, &bd);
  EXPECT_NEAR(p, 1.0 - std::exp(-2.0), 1e-15);
}

// Beta which 2 with p > q searches y and sets x = 1 - y.
TEST(CdfSolver, BetaSearchesTheSmallerTail) {
  int w = 2, st = -99;
  double p = 0.999999, q = 0.000001, x = 0.3, y = 0.3, a = 2.0, b = 3.0, bd = 0;
  kova_cdf_bet(&w, &p, &q, &x, &y, &a, &b, &st, &bd);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(x, 1.0 - y);
  w = 1;
  double pp, qq;
  kova_cdf_bet(&w, &pp, &qq, &x, &y, &a, &b, &st, &bd);
  EXPECT_LT(relerr(qq, q), 1e-6);
}

struct StatusCase {
  const Law *law;
  int which;
  double p, q;
  std::vector<double> v;
  int status;
  double bound;
};

TEST(CdfSolver, StatusAndBoundTable) {
  const std::vector<StatusCase> cases = {
      // which out of range
      {&chi, 4, 0.5, 0.5, {1, 1}, -1, 3},
      {&chi, 0, 0.5, 0.5, {1, 1}, -1, 1},
      {&bet, 5, 0.5, 0.5, {0.5, 0.5, 1, 1}, -1, 4},
      {&bin, -3, 0.5, 0.5, {1, 2, 0.5, 0.5}, -1, 1},
      {&fdist, 5, 0.5, 0.5, {1, 1, 1}, -1, 4},
      {&gam, 5, 0.5, 0.5, {1, 1, 1}, -1, 4},
      {&nbn, 5, 0.5, 0.5, {1, 1, 0.5, 0.5}, -1, 4},
      {&poi, 4, 0.5, 0.5, {1, 1}, -1, 3},
      {&tdist, 4, 0.5, 0.5, {1, 1}, -1, 3},
      {&chn, 5, 0.5, 0.5, {1, 1, 1}, -1, 4},
      {&fnc, 6, 0.5, 0.5, {1, 1, 1, 1}, -1, 5},
      // probabilities out of range
      {&tdist, 2, 0.0, 1.0, {0, 3}, -2, 0},
      {&tdist, 2, 1.5, 0.0, {0, 3}, -2, 1},
      {&tdist, 2, 0.5, 0.0, {0, 3}, -3, 0},
      {&chi, 2, -0.1, 1.0, {0, 3}, -2, 0},
      {&chi, 2, 0.5, 0.0, {0, 3}, -3, 0},
      {&bet, 2, 0.5, 1.5, {0, 0, 2, 2}, -3, 1},
      {&bin, 2, 0.5, -0.5, {0, 4, 0.5, 0.5}, -3, 0},
      {&poi, 2, 1.0, 0.0, {0, 3}, -3, 0},
      {&chn, 2, 1.0, 0.0, {0, 3, 1}, -2, 0.9999999999999999},
      {&chn, 2, -1e-3, 0.0, {0, 3, 1}, -2, 0},
      {&fnc, 2, 1.0, 0.0, {0, 3, 1, 1}, -2, 0.9999999999999999},
      // p + q
      {&chi, 2, 0.5, 0.6, {0, 3}, 3, 1},
      {&bet, 2, 0.5, 0.6, {0, 0, 2, 2}, 3, 1},
      {&bin, 2, 0.5, 0.6, {0, 10, 0.5, 0.5}, 3, 1},
      {&fdist, 2, 0.5, 0.6, {0, 1, 1}, 3, 1},
      {&gam, 2, 0.5, 0.6, {0, 1, 1}, 3, 1},
      {&nbn, 2, 0.5, 0.6, {0, 1, 0.5, 0.5}, 3, 1},
      {&poi, 2, 0.5, 0.6, {0, 1}, 3, 1},
      {&tdist, 2, 0.5, 0.6, {0, 1}, 3, 1},
      {&tdist, 2, 0.5, 0.4, {0, 1}, 3, 1},
      // complementary pairs
      {&bin, 1, 0, 0, {3, 10, 0.3, 0.6}, 4, 1},
      {&nbn, 1, 0, 0, {3, 10, 0.3, 0.6}, 4, 1},
      {&bet, 1, 0, 0, {0.3, 0.6, 1, 1}, 4, 1},
      // the variate and the parameters
      {&bet, 1, 0, 0, {-0.1, 1.1, 1, 1}, -4, 0},
      {&bet, 1, 0, 0, {0.1, 1.1, 1, 1}, -5, 1},
      {&bet, 1, 0, 0, {0.5, 0.5, 0, 1}, -6, 0},
      {&bet, 1, 0, 0, {0.5, 0.5, 1, -1}, -7, 0},
      {&bin, 1, 0, 0, {3, 0, 0.5, 0.5}, -5, 0},
      {&bin, 1, 0, 0, {-1, 4, 0.5, 0.5}, -4, 0},
      {&bin, 1, 0, 0, {5, 4, 0.5, 0.5}, -4, 4},
      {&bin, 1, 0, 0, {3, 4, 1.5, -0.5}, -6, 1},
      {&chi, 1, 0, 0, {-1, 1}, -4, 0},
      {&chi, 1, 0, 0, {1, 0}, -5, 0},
      {&fdist, 1, 0, 0, {1, 0, 1}, -5, 0},
      {&fdist, 1, 0, 0, {1, 1, -2}, -6, 0},
      {&gam, 1, 0, 0, {1, 1, 0}, -6, 0},
      {&gam, 1, 0, 0, {1, -1, 1}, -5, 0},
      {&nbn, 1, 0, 0, {1, -1, 0.5, 0.5}, -5, 0},
      {&poi, 1, 0, 0, {-1, 1}, -4, 0},
      {&poi, 1, 0, 0, {1, -1}, -5, 0},
      {&tdist, 1, 0, 0, {1, 0}, -5, 0},
      {&chn, 1, 0, 0, {-1, 1, 1}, -4, 0},
      {&chn, 1, 0, 0, {1, 0, 1}, -5, 0},
      {&chn, 1, 0, 0, {1, 1, -1}, -6, 0},
      {&fnc, 1, 0, 0, {1, 1, 1, -1}, -7, 0},
      {&fnc, 1, 0, 0, {1, 1, 0, 1}, -6, 0},
      // answers outside the searched range
      {&tdist, 3, 0.9, 0.1, {1, 0}, 2, 1e10},
      {&bin, 2, 1e-4, 1 - 1e-4, {0, 10, 0.5, 0.5}, 1, 0},
      {&nbn, 2, 0.1, 0.9, {0, 2, 0.5, 0.5}, 1, 0},
      {&chn, 4, 0.99, 0.1, {10, 3, 0}, 1, 1e-300},
      {&chn, 4, 0.5, 0.1, {10300, 3, 0}, 2, 1e4},
      {&tdist, 2, 0.9, 0.1, {0, 1e-3}, 2, 1e300},
      {&fnc, 5, 0.95, 0.1, {3, 4, 12, 0}, 1, 0},
      {&bet, 2, 0.0, 1.0, {0, 0, 2, 2}, 0, 0},
      {&chi, 2, 0.0, 1.0, {0, 3}, 0, 0},
      {&gam, 4, 0.5, 0.5, {0, 2, 0}, 2, 1e300},
  };
  for (const StatusCase &c : cases) {
    std::vector<double> v = c.v;
    v.resize(4, 0.0);
    double p = c.p, q = c.q, bd = -12345;
    int st = -99;
    c.law->call(c.which, p, q, v.data(), st, bd);
    SCOPED_TRACE(c.law->name + " which " + std::to_string(c.which) + " p " + std::to_string(c.p));
    EXPECT_EQ(st, c.status);
    if (c.status != 0) {
      EXPECT_EQ(bd, c.bound);
    }
  }
}

// A not-a-number passes the range tests; searches that start from it end
// with status 5 rather than running on, and which 1 returns not-a-number.
TEST(CdfSolver, NotANumberArguments) {
  int w = 2, st = -99;
  double p = 0.9, q = 0.1, t = 0, df = NaN, bd = 0;
  kova_cdf_t(&w, &p, &q, &t, &df, &st, &bd);
  EXPECT_EQ(st, 5);
  w = 1;
  double x = NaN;
  df = 3;
  kova_cdf_chi(&w, &p, &q, &x, &df, &st, &bd);
  EXPECT_TRUE(std::isnan(p) || st != 0);
}

// Previously a process end: binomial s with fewer than five trials, and the
// t quantile for tiny df whose start value overflows.
TEST(CdfSolver, StartValuesOutsideTheRangeAreMovedIn) {
  for (double xn : {1.0, 2.5, 4.0}) {
    int w = 1, st = -99;
    double p, q, s = 0.7 * xn, n = xn, pr = 0.4, ompr = 0.6, bd;
    kova_cdf_bin(&w, &p, &q, &s, &n, &pr, &ompr, &st, &bd);
    w = 2;
    s = 0;
    kova_cdf_bin(&w, &p, &q, &s, &n, &pr, &ompr, &st, &bd);
    EXPECT_EQ(st, 0);
    EXPECT_LT(relerr(s, 0.7 * xn), 1e-7);
  }
  // For tiny df the t quantile lies beyond 1e300 (the tail falls like
  // t^-df): the search reports so instead of ending the process.
  for (double df : {1e-30, 1e-80, 1e-300}) {
    int w = 2, st = -99;
    double p = 0.9, q = 0.1, t = 0, d = df, bd = 0;
    kova_cdf_t(&w, &p, &q, &t, &d, &st, &bd);
    SCOPED_TRACE(df);
    EXPECT_EQ(st, 2);
    EXPECT_EQ(bd, 1e300);
  }
  // Small df with the answer in range.
  for (double df : {0.05, 0.2}) {
    int w = 2, st = -99;
    double p = 0.8, q = 0.2, t = 0, d = df, bd = 0, pp, qq;
    kova_cdf_t(&w, &p, &q, &t, &d, &st, &bd);
    ASSERT_EQ(st, 0);
    w = 1;
    kova_cdf_t(&w, &pp, &qq, &t, &d, &st, &bd);
    EXPECT_LT(relerr(qq, 0.2), 1e-6) << df;
  }
}

// Extreme inputs: every search ends (the iteration caps hold) with a
// documented status.
TEST(CdfSolver, ExtremeInputsEnd) {
  struct Extreme {
    const Law *law;
    int which;
    double p, q;
    std::vector<double> v;
  };
  const double tiny = 1e-300, big = 1e300;
  const std::vector<Extreme> cases = {
      {&chi, 2, tiny, 1 - tiny, {0, 1}},
      {&chi, 2, 1 - 1e-16, 1e-16, {0, big}},
      {&chi, 3, 0.5, 0.5, {big, 0}},
      {&chi, 3, 0.5, 0.5, {tiny, 0}},
      {&fdist, 2, 0.5, 0.5, {0, tiny, big}},
      {&fdist, 3, 1e-200, 1 - 1e-200, {big, 0, 1}},
      {&fdist, 4, 0.3, 0.7, {tiny, 1, 0}},
      {&gam, 2, 1e-300, 1, {0, 1e-300, 1}},
      {&gam, 3, 0.5, 0.5, {1e-300, 0, 1e300}},
      {&gam, 4, 0.5, 0.5, {1e300, 1e-5, 0}},
      {&poi, 2, 1e-300, 1, {0, 1e300}},
      {&poi, 3, 0.5, 0.5, {1e300, 0}},
      {&bin, 3, 0.5, 0.5, {1e10, 0, 1e-300, 1}},
      {&bin, 4, 0.5, 0.5, {1e-10, 1e300, 0, 0}},
      {&nbn, 2, 0.999, 0.001, {0, 1e300, 0.5, 0.5}},
      {&nbn, 3, 1e-300, 1, {1e300, 0, 0.5, 0.5}},
      {&bet, 3, 0.5, 0.5, {1e-300, 1, 0, 1e300}},
      {&bet, 4, 0.5, 0.5, {0.5, 0.5, 1e300, 0}},
      {&tdist, 2, 1e-300, 1, {0, 1e-3}},
      {&tdist, 2, 1, 1e-300, {0, 1e300}},
      {&tdist, 3, 0.5 + 1e-12, 0.5 - 1e-12, {1e300, 0}},
      {&chn, 2, 0.5, 0.5, {0, 1e-300, 1e4}},
      {&chn, 2, 0.9999999, 0, {0, 1e300, 1}},
      {&chn, 3, 0.5, 0, {1e300, 0, 1e4}},
      {&chn, 4, 0.5, 0, {1e300, 1e-300, 0}},
      {&fnc, 2, 0.5, 0, {0, 1e-300, 1e300, 1e4}},
      {&fnc, 5, 0.5, 0, {1e300, 1, 1, 0}},
      {&fnc, 4, 0.3, 0, {2, 1e300, 0, 50}},
      {&chi, 2, NaN, NaN, {0, 1}},
      {&poi, 3, 0.5, 0.5, {NaN, 0}},
      {&chn, 2, 0.5, 0, {0, NaN, 1}},
      {&chn, 1, 0, 0, {INF, 1, 1}},
  };
  for (const Extreme &c : cases) {
    std::vector<double> v = c.v;
    v.resize(4, 0.0);
    double p = c.p, q = c.q, bd = 0;
    int st = -99;
    c.law->call(c.which, p, q, v.data(), st, bd);
    SCOPED_TRACE(c.law->name + " which " + std::to_string(c.which));
    EXPECT_TRUE(st == 0 || st == 1 || st == 2 || st == 5 || st == 10) << st;
  }
}

// ---- root finders ----------------------------------------------------

struct Counted {
  std::function<double(double)> f;
  int evals = 0;
};

int run_dinvr_on(Counted &c, double start, double small, double big, double *x) {
  double absstp = 0.5, relstp = 0.5, stpmul = 5, abstol = 1e-50, reltol = 1e-8;
  dstinv(&small, &big, &absstp, &relstp, &stpmul, &abstol, &reltol);
  int st = 0, ql = 0, qh = 0;
  double fx = 0;
  *x = start;
  dinvr(&st, x, &fx, &ql, &qh);
  while (st == 1) {
    fx = c.f(*x);
    c.evals++;
    dinvr(&st, x, &fx, &ql, &qh);
  }
  return st * 100 + ql * 10 + qh;
}

TEST(CdfRootFinder, SteppingSearch) {
  double x;
  Counted pos{[](double v) { return v + 1.0; }};
  EXPECT_EQ(run_dinvr_on(pos, 5, 0, 10, &x), -100 + 11);
  EXPECT_EQ(pos.evals, 2);

  Counted at_start{[](double v) { return v - 5.0; }};
  EXPECT_EQ(run_dinvr_on(at_start, 5, 0, 10, &x), 0);
  EXPECT_EQ(x, 5.0);
  EXPECT_EQ(at_start.evals, 3);

  Counted far{[](double v) { return std::log(v) - std::log(1e200); }};
  EXPECT_EQ(run_dinvr_on(far, 5, 1e-300, 1e300, &x) / 100, 0);
  EXPECT_LT(relerr(x, 1e200), 1e-7);

  Counted dec{[](double v) { return 2.0 - v * v; }};
  EXPECT_EQ(run_dinvr_on(dec, 5, 0, 100, &x) / 100, 0);
  EXPECT_NEAR(x, std::sqrt(2.0), 1e-8);

  // A jump: the search ends with the end of the final bracket that is
  // nearer to zero.
  Counted jump{[](double v) { return v < 3.0 ? -1.0 : 1.0; }};
  EXPECT_EQ(run_dinvr_on(jump, 5, 0, 10, &x) / 100, 0);
  EXPECT_NEAR(x, 3.0, 1e-7);

  // A start outside the range is moved to its nearer end.
  Counted lin{[](double v) { return v - 2.0; }};
  EXPECT_EQ(run_dinvr_on(lin, 50, 0, 4, &x) / 100, 0);
  EXPECT_NEAR(x, 2.0, 1e-8);

  // A start that is not a number cannot run.
  Counted never{[](double v) { return v; }};
  EXPECT_EQ(run_dinvr_on(never, NaN, 0, 4, &x) / 100, -2);
  EXPECT_EQ(never.evals, 0);

  // A function that is never a number ends all the same.
  Counted nan_f{[](double) { return NaN; }};
  const int r = run_dinvr_on(nan_f, 5, -1e300, 1e300, &x) / 100;
  EXPECT_TRUE(r == -1 || r == 0 || r == -2);
}

TEST(CdfRootFinder, ZeroFinder) {
  auto run = [](std::function<double(double)> f, double lo, double hi, int *evals, double *x) {
    double at = 1e-50, rt = 1e-10;
    dstzr(&lo, &hi, &at, &rt);
    int st = 0, ql = 0, qh = 0;
    double fx = 0, xlo, xhi;
    *evals = 0;
    dzror(&st, x, &fx, &xlo, &xhi, &ql, &qh);
    while (st == 1) {
      fx = f(*x);
      ++*evals;
      dzror(&st, x, &fx, &xlo, &xhi, &ql, &qh);
    }
    return st;
  };
  int n;
  double x;
  EXPECT_EQ(run([](double v) { return v * v + 1.0; }, 0, 1, &n, &x), -1);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(run([](double v) { return std::cos(v) - v; }, 0, 1, &n, &x), 0);
  EXPECT_NEAR(x, 0.7390851332151607, 1e-9);
  EXPECT_LT(n, 15);
  EXPECT_EQ(run([](double v) { return std::pow(v - 0.3, 7); }, 0, 1, &n, &x), 0);
  EXPECT_NEAR(x, 0.3, 1e-2);
}

}  // namespace
