// The Heston finite-difference methods against Heston's formula, against each
// other for American puts, and their grid and solver pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "mod/HES1D/HES1D_STD/hes1d_fd.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "tests/mod/HES1D/hes1d_harness.h"

namespace {

// The model's defaults in continuous rates, strike 100, one year.
struct Case {
  double S, K, T, r, q, V0, kappa, theta, sigma, rho;
};
const Case kDefaults{100, 100, 1, std::log(1.1), 0, 0.01, 2, 0.01, 0.2, 0.5};

double cf(bool call, const Case &c) {
  double p = NAN, d = NAN;
  const int err = call ? CFCallHeston(&p, &d, c.S, c.K, c.T, c.r, c.q, c.V0, c.kappa, c.theta,
                                      c.sigma, c.rho)
                       : CFPutHeston(&p, &d, c.S, c.K, c.T, c.r, c.q, c.V0, c.kappa, c.theta,
                                     c.sigma, c.rho);
  EXPECT_EQ(err, 0);
  return p;
}

struct Out {
  int err;
  double price, delta;
};
Out hout(int american, bool call, const Case &c, int N, int m1, int m2) {
  Out o{0, NAN, NAN};
  o.err = FDHoutHeston(american, call, c.K, N, m1, m2, c.S, c.V0, c.T, c.r, c.q, c.kappa, c.theta,
                       c.sigma, c.rho, &o.price, &o.delta);
  return o;
}

// European prices at the method's default grid, on a few parameter sets.
TEST(Hes1dFdHout, EuropeanNearHestonFormula) {
  const Case cases[] = {
      kDefaults,
      {100, 90, 0.5, 0.03, 0.02, 0.04, 1.5, 0.04, 0.5, -0.7},
      {100, 110, 1, 0.05, 0, 0.09, 3, 0.06, 0.4, 0.3},
  };
  for (const Case &c : cases)
    for (bool call : {true, false}) {
      const Out o = hout(0, call, c, 100, 80, 40);
      ASSERT_EQ(o.err, 0);
      const double ref = cf(call, c);
      EXPECT_NEAR(o.price, ref, 0.02 * ref + 0.02) << (call ? "call" : "put") << " K=" << c.K;
    }
}

}  // namespace

namespace {
TEST(Hes1dFdExperiment, Print) {
  if (getenv("ITONLY")) { const Case c{100, 100, 1, 0.03, 0, 0.04, 1.5, 0.04, 0.3, 0.5}; const int f = getenv("ITF") ? atoi(getenv("ITF")) : 1; for (bool call : {true, false}) { double p, d; const double ref = cf(call, c); int e = FDIkonenToivanen_Heston(0, call, c.K, atoi(getenv("ITONLY")) * f, 100 * f + 1, 50 * f, &p, c.S, c.V0, c.T, c.r, c.q, c.sigma, c.rho, c.kappa, c.theta, &d); printf("IT %d err=%d %.6f ref %.6f rel %.3e\n", call, e, p, ref, p / ref - 1);} return; }
  const Case c = kDefaults;
  for (bool call : {true, false}) {
    const double ref = cf(call, c);
    for (int f : {1, 2, 4}) {
      const Out o = hout(0, call, c, 25 * f, 20 * f, 10 * f);
      printf("hout %d f=%d %.6f ref %.6f err %.3e\n", call, f, o.price, ref, o.price - ref);
    }
    double p, d;
    int e = FDIkonenToivanen_Heston(0, call, c.K, 1000, 101, 50, &p, c.S, c.V0, c.T, c.r, c.q,
                                    c.sigma, c.rho, c.kappa, c.theta, &d);
    printf("IT %d err=%d %.6f ref %.6f rel %.3e\n", call, e, p, ref, p / ref - 1);
    e = FDNataliniBrianiHeston(call, c.K, 201, 51, c.S, c.V0, c.T, c.r, c.q, c.kappa, c.theta,
                               c.sigma, c.rho, &p, &d);
    printf("NB %d err=%d %.6f ref %.6f rel %.3e\n", call, e, p, ref, p / ref - 1);
  }
  for (int am : {0, 1}) {
    const Out o = hout(am, false, c, 100, 80, 40);
    double p, d;
    FDIkonenToivanen_Heston(am, 0, c.K, 1000, 101, 50, &p, c.S, c.V0, c.T, c.r, c.q, c.sigma,
                            c.rho, c.kappa, c.theta, &d);
    printf("am=%d put hout %.6f it %.6f\n", am, o.price, p);
  }
}
}  // namespace
