// Regression Monte Carlo of moving-average options: the European limit, a
// Bermudan put on the spot itself against a binomial tree, repeatability
// and the refused path parameters.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/mod/bs1d_pad_sampling/pad_fixture.h"

namespace {

double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

void set_path(Option *o, int dates, int window, int delay) {
  path_par<int>(o, "Nb Dates") = dates;
  path_par<int>(o, "Window") = window;
  path_par<int>(o, "Delay") = delay;
}

PricingMethod &method(long paths) {
  PricingMethod &m = PadSampling::fresh(BS1D_PAD_MC_MovingAverage_BernhartTankovWarin);
  par_value<long>(m, "N iterations") = paths;
  return m;
}

// Put exercisable at the dates k T/dates, k = 1..dates, on a binomial tree
// of steps_per_date steps per period (S = K = 100, sigma 0.2, r = ln 1.1).
double bermudan_put(int dates, int steps_per_date) {
  const int n = dates * steps_per_date;
  const double r = std::log(1.1), dt = 1.0 / n, u = std::exp(0.2 * std::sqrt(dt)), d = 1 / u;
  const double p = (std::exp(r * dt) - d) / (u - d), disc = std::exp(-r * dt);
  std::vector<double> v(n + 1);
  for (int j = 0; j <= n; j++) v[j] = std::max(100 - 100 * std::pow(u, n - 2 * j), 0.0);
  for (int i = n - 1; i >= 0; i--)
    for (int j = 0; j <= i; j++) {
      v[j] = disc * (p * v[j] + (1 - p) * v[j + 1]);
      if (i % steps_per_date == 0 && i > 0)
        v[j] = std::max(v[j], 100 - 100 * std::pow(u, i - 2 * j));
    }
  return v[0];
}

}  // namespace

TEST_F(PadSampling, MovingAverageWithoutExerciseDatesIsTheEuropeanPayoff) {
  // One date and a window of one: the moving average at maturity is S_T and
  // no earlier date carries one, so the fixed call and put are the
  // Black-Scholes ones; the floating-strike payoffs vanish.
  const double r = std::log(1.1), d1 = (r + 0.02) / 0.2, d2 = d1 - 0.2;
  const double call = 100 * ncdf(d1) - 100 * std::exp(-r) * ncdf(d2);
  const double put = call - 100 + 100 * std::exp(-r);
  struct Case {
    Option *o;
    double price, sd;  // sd: deviation of the discounted payoff, roughly
  };
  const Case cases[] = {{&PAD_MovingAverageCallFixedAmer, call, 16},
                        {&PAD_MovingAveragePutFixedAmer, put, 7},
                        {&PAD_MovingAverageCallFloatingAmer, 0, 0},
                        {&PAD_MovingAveragePutFloatingAmer, 0, 0}};
  const long N = 20000;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.o->Name);
    set_path(c.o, 1, 1, 0);
    const Run res = run(method(N), c.o);
    ASSERT_EQ(res.status, 0) << res.out;
    EXPECT_NEAR(res.price(), c.price, 4 * c.sd / std::sqrt(double(N)) + 1e-12);
  }
  // Window + delay beyond the dates: the average at maturity is the mean of
  // the first window, and a larger path count does not change the rule.
  set_path(&PAD_MovingAverageCallFixedAmer, 10, 4, 7);
  EXPECT_EQ(run(method(500), &PAD_MovingAverageCallFixedAmer).status, 0);
}

TEST_F(PadSampling, MovingAverageOfOneSpotIsTheBermudanPut) {
  // With a window of one and no delay the moving average is the spot: the
  // fixed put is a put exercisable at the dates 1..D. The regression rule is
  // sub-optimal, so the estimate lies a little below the tree.
  set_path(&PAD_MovingAveragePutFixedAmer, 10, 1, 0);
  const long N = 8000;
  const Run r = run(method(N), &PAD_MovingAveragePutFixedAmer);
  ASSERT_EQ(r.status, 0) << r.out;
  const double ref = bermudan_put(10, 100), sd = 6 / std::sqrt(double(N));
  EXPECT_LT(r.price(), ref + 4 * sd);
  EXPECT_GT(r.price(), ref - 0.08 - 4 * sd);
  // Early exercise is worth something: the European put is well below.
  const double rr = std::log(1.1), d1 = (rr + 0.02) / 0.2;
  const double euro = 100 * std::exp(-rr) * ncdf(-(d1 - 0.2)) - 100 * ncdf(-d1);
  EXPECT_GT(r.price(), euro + 0.3);
}

TEST_F(PadSampling, MovingAverageRepeatsForEverySeededGenerator) {
  for (int gen = 0; gen <= 7; gen++) {
    SCOPED_TRACE(gen);
    PricingMethod &m = method(300);
    par_value<int>(m, "RandomGenerator") = gen;
    const Run a = run(m, &PAD_MovingAverageCallFloatingAmer);
    const Run b = run(m, &PAD_MovingAverageCallFloatingAmer);
    ASSERT_EQ(a.status, 0) << a.out;
    EXPECT_TRUE(std::isfinite(a.price()));
    // The generator seeded from the clock may differ between runs.
    if (gen != 7) {
      EXPECT_EQ(a.price(), b.price());
    }
  }
}

TEST_F(PadSampling, MovingAverageRefusesPathParametersWithoutAnAverage) {
  struct Case {
    const char *what;
    long paths;
    int dates, window, delay, degree;
  };
  const Case cases[] = {
      {"no path", 0, 50, 5, 0, 3},
      {"a delay that looks ahead", 100, 50, 5, -2, 3},
      {"no date carries an average", 100, 10, 8, 4, 3},
      {"negative degree", 100, 50, 5, 0, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    set_path(&PAD_MovingAverageCallFixedAmer, c.dates, c.window, c.delay);
    PricingMethod &m = method(c.paths);
    par_value<int>(m, "Approximation degree") = c.degree;
    const Run r = run(m, &PAD_MovingAverageCallFixedAmer);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.price(), -777);
  }
  EXPECT_EQ(BS1D_PAD_MC_MovingAverage_BernhartTankovWarin.ChkOpt(&PAD_MovingAveragePutFloatingAmer,
                                                                 &BS1D_model),
            0);
  EXPECT_NE(
      BS1D_PAD_MC_MovingAverage_BernhartTankovWarin.ChkOpt(&PAD_AsianCallFixedAmer, &BS1D_model),
      0);
}
