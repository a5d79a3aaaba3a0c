// Non-central chi-square and F laws against Poisson-mixture references in
// 40-digit arithmetic, their solvers' round trips and the plain wrappers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kova/kova_cdf.h"
#include "tests/kova/cdf/cdf_reference.h"

namespace {

double relerr(double got, double want) {
  if (got == want) return 0.0;
  return std::fabs(got - want) / std::fabs(want);
}

TEST(CdfNoncentral, ChiSquareMatchesPoissonMixture) {
  for (const CdfRef &r : kChnRefs) {
    double x = r.arg[0], df = r.arg[1], nc = r.arg[2], p, q;
    cumchn(&x, &df, &nc, &p, &q);
    SCOPED_TRACE(testing::Message() << x << " " << df << " " << nc);
    EXPECT_LT(relerr(p, r.p), 1e-9);
    EXPECT_LT(relerr(q, r.q), 1e-9);
    EXPECT_LT(relerr(kova_cdfchi2n(x, df, nc), r.p), 1e-9);
  }
}

TEST(CdfNoncentral, FMatchesPoissonMixture) {
  for (const CdfRef &r : kFncRefs) {
    double f = r.arg[0], dfn = r.arg[1], dfd = r.arg[2], nc = r.arg[3], p, q;
    cumfnc(&f, &dfn, &dfd, &nc, &p, &q);
    SCOPED_TRACE(testing::Message() << f << " " << dfn << " " << dfd << " " << nc);
    EXPECT_LT(relerr(p, r.p), 1e-9);
    EXPECT_LT(relerr(q, r.q), 1e-9);
  }
}

// Zero non-centrality is the central law; 1e-11 is treated as zero.
TEST(CdfNoncentral, CentralLimit) {
  EXPECT_NEAR(kova_cdfchi2n(3.84, 1, 0), 0.9499564787512949, 1e-15);
  EXPECT_EQ(kova_cdfchi2n(3.84, 1, 1e-11), kova_cdfchi2n(3.84, 1, 0));
  EXPECT_NEAR(kova_cdfchi2n(3.84, 1, 1e-9), 0.94995647863668285, 1e-12);
  EXPECT_EQ(kova_cdfchi2n(0, 3, 2), 0.0);
  EXPECT_EQ(kova_cdfchi2n(std::numeric_limits<double>::infinity(), 3, 2), 1.0);
  double f = std::numeric_limits<double>::infinity(), dfn = 2, dfd = 3, nc = 4, p, q;
  cumfnc(&f, &dfn, &dfd, &nc, &p, &q);
  EXPECT_EQ(p, 1.0);
  for (const CdfRef &r : kFRefs) {
    int w = 1, st = -99;
    double f = r.arg[0], dfn = r.arg[1], dfd = r.arg[2], nc = 0, p, q, bd;
    kova_cdf_fnc(&w, &p, &q, &f, &dfn, &dfd, &nc, &st, &bd);
    EXPECT_EQ(st, 0);
    double pc, qc;
    kova_cdf_f(&w, &pc, &qc, &f, &dfn, &dfd, &st, &bd);
    EXPECT_EQ(p, pc);
  }
}

TEST(CdfNoncentral, SolversRoundTrip) {
  for (const CdfRef &r : kChnRefs) {
    // A non-centrality of 1e-9 is below what the search resolves, and the
    // searched non-centralities end at 1e4.
    const int last = (r.arg[2] < 1e-6 || r.arg[2] > 1e4) ? 3 : 4;
    const double v0[3] = {r.arg[0], r.arg[1], r.arg[2]};
    double v[3] = {v0[0], v0[1], v0[2]}, p, q = 7, bd;
    int w = 1, st = -99;
    kova_cdf_chn(&w, &p, &q, &v[0], &v[1], &v[2], &st, &bd);
    for (w = 2; w <= last; w++) {
      for (int k = 0; k < 3; k++) v[k] = v0[k];
      v[w - 2] = 0.5;
      double qq = 7;  // never read
      kova_cdf_chn(&w, &p, &qq, &v[0], &v[1], &v[2], &st, &bd);
      SCOPED_TRACE(testing::Message()
                   << "chn which " << w << " at " << v0[0] << " " << v0[1] << " " << v0[2]);
      EXPECT_EQ(st, 0);
      // The series' own truncation (relative 1e-9 or so) limits the
      // inverse in a flat direction.
      EXPECT_LT(relerr(v[w - 2], v0[w - 2]), 1e-5);
    }
  }
  for (const CdfRef &r : kFncRefs) {
    const double v0[4] = {r.arg[0], r.arg[1], r.arg[2], r.arg[3]};
    double v[4] = {v0[0], v0[1], v0[2], v0[3]}, p, q, bd;
    int w = 1, st = -99;
    kova_cdf_fnc(&w, &p, &q, &v[0], &v[1], &v[2], &v[3], &st, &bd);
    for (w = 2; w <= 5; w++) {
      // At dfd of 1e8 and more the law no longer depends on dfd to double
      // precision: that inverse is ill-posed.
      if (w == 4 && v0[2] >= 1e8) continue;
      for (int k = 0; k < 4; k++) v[k] = v0[k];
      v[w - 2] = 0.5;
      kova_cdf_fnc(&w, &p, &q, &v[0], &v[1], &v[2], &v[3], &st, &bd);
      SCOPED_TRACE(testing::Message() << "fnc which " << w << " at " << v0[0] << " " << v0[1] << " "
                                      << v0[2] << " " << v0[3]);
      if ((w == 3 || w == 4) && (st == 1 || st == 2)) {
        // Not monotone in the degrees of freedom: a target on the same
        // side at both ends of the range is reported as out of range.
        double lim[2];
        for (int e = 0; e < 2; e++) {
          double u[4] = {v0[0], v0[1], v0[2], v0[3]}, pe, qe, be;
          u[w - 2] = e ? 1e300 : 1e-300;
          int one = 1, se;
          kova_cdf_fnc(&one, &pe, &qe, &u[0], &u[1], &u[2], &u[3], &se, &be);
          lim[e] = pe - p;
        }
        EXPECT_GT(lim[0] * lim[1], 0.0);
        continue;
      }
      EXPECT_EQ(st, 0);
      EXPECT_LT(relerr(v[w - 2], v0[w - 2]), 1e-5);
    }
  }
}

TEST(CdfNoncentral, ScaledWrapper) {
  double res = -1;
  EXPECT_EQ(kova_cdfbchi2n(1, 3, 2, -2, &res), 1.0);
  EXPECT_EQ(res, 1.0);
  EXPECT_EQ(kova_cdfbchi2n(-1, 3, 2, 2, &res), 0.0);
  // P[2X <= 10] = P[X <= 5]; P[-2X <= -10] = P[X >= 5].
  const double p5 = kova_cdfchi2n(5, 2, 1);
  EXPECT_NEAR(kova_cdfbchi2n(10, 2, 1, 2, &res), p5, 1e-15);
  EXPECT_NEAR(kova_cdfbchi2n(-10, 2, 1, -2, &res), 1.0 - p5, 1e-15);
  EXPECT_EQ(kova_cdfbchi2n(1, 3, 2, 0, &res), 1.0);
  EXPECT_EQ(kova_cdfbchi2n(-1, 3, 2, 0, &res), 0.0);
}

// Refused arguments give defined values instead of an unwritten result.
TEST(CdfNoncentral, WrappersOnRefusedArguments) {
  EXPECT_EQ(kova_cdfchi2n(-1, 3, 2), 0.0);
  EXPECT_TRUE(std::isnan(kova_cdfchi2n(1, 0, 2)));
  EXPECT_TRUE(std::isnan(kova_cdfchi2n(1, 3, -2)));
  double res = 0;
  EXPECT_TRUE(std::isnan(kova_cdfbchi2n(1, -3, 2, 1, &res)));
  EXPECT_TRUE(std::isnan(res));
}

}  // namespace
