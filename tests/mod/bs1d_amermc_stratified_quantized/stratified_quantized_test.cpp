// Barraquand-Martineau stratification and random quantization prices of
// American options: accuracy against a fine tree, exact reductions in small
// configurations recomputed here from the same random numbers, repeatability
// and refusal of bad inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/bs1d_harness.h"

namespace {

const double kR = std::log(1.1), kSigma = 0.2, kT = 1.0;

// The label of the methods' exercise date count.
constexpr const char *kDates = "Number of Exercise Dates (0->Geske Johnson Formulae";

class StratQuantTest : public Bs1dHarness {
 protected:
  void SetUp() override { reset({&BM(), &RQ()}); }
  static PricingMethod &BM() { return BS1D_STD_MC_BarraquandMartineau; }
  static PricingMethod &RQ() { return BS1D_STD_MC_RandomQuantization; }
  // Barraquand-Martineau parameters: N, generator, cells, pilot size, dates.
  static void bm(long N, int gen, int C, int P, int M) {
    par_value<long>(BM(), "N iterations") = N;
    par_value<int>(BM(), "RandomGenerator") = gen;
    par_value<int>(BM(), "Number of Cells") = C;
    par_value<int>(BM(), "Size of grid initialising sample") = P;
    par_value<int>(BM(), kDates) = M;
  }
  // Random quantization parameters: N, generator, dates, tesselation size.
  static void rq(long N, int gen, int M, int w) {
    par_value<long>(RQ(), "N iterations") = N;
    par_value<int>(RQ(), "RandomGenerator") = gen;
    par_value<int>(RQ(), kDates) = M;
    par_value<int>(RQ(), "Tesselation Size") = w;
  }
  // One path step of length dt, drawing from gen (q: dividend rate).
  static double step(double s, double dt, int gen, double q = 0.0) {
    return s * std::exp(kSigma * std::sqrt(dt) * kova_rand_normal(gen) -
                        (0.5 * kSigma * kSigma - kR + q) * dt);
  }
  // Binomial value with exercise allowed only at the M dates 0, T/(M-1),
  // ..., T: k tree steps between consecutive dates.
  static double bermudan_tree(Option *opt, double s0, int M, int k) {
    NumFunc_1 *f = opt->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
    const int n = (M - 1) * k;
    const double dt = kT / n, u = std::exp(kSigma * std::sqrt(dt)), d = 1.0 / u;
    const double p = (std::exp(kR * dt) - d) / (u - d), disc = std::exp(-kR * dt);
    std::vector<double> v(n + 1);
    for (int i = 0; i <= n; i++) v[i] = f->Compute(f->Par, s0 * std::pow(u, 2 * i - n));
    for (int t = n - 1; t >= 0; t--)
      for (int i = 0; i <= t; i++) {
        v[i] = disc * (p * v[i + 1] + (1.0 - p) * v[i]);
        if (t % k == 0) v[i] = std::fmax(v[i], f->Compute(f->Par, s0 * std::pow(u, 2 * i - t)));
      }
    return v[0];
  }
  static double put(double s, double K) { return std::fmax(K - s, 0.0); }
  static void skip(long n, int gen) {
    for (long i = 0; i < n; i++) kova_rand_normal(gen);
  }
  static double geske_johnson(double q2, double q3, double q4) {
    return q4 + 3.5 * (q4 - q3) - 0.5 * (q3 - q2);
  }

  // The stratification price with a single cell per date, drawing from the
  // current generator state: the chain reduces to the mean payoff per date,
  // value_i = max(mean_i, disc value_(i+1)), no exercise at the start when
  // no_start is set.
  static double one_cell_bama(long N, int P, int M, double s0, double K, int gen, bool no_start) {
    const double dt = kT / (M - 1), disc = std::exp(-kR * dt);
    skip(static_cast<long>(P) * (M - 1), gen);  // pilot sample: P single paths
    std::vector<double> mean(M, 0.0);
    for (long n = 0; n < N; n++) {
      double s = s0;
      mean[0] += put(s, K);
      for (int j = 1; j < M; j++) {
        s = step(s, dt, gen);
        mean[j] += put(s, K);
      }
    }
    double v = mean[M - 1] / N;
    for (int i = M - 2; i >= 0; i--) {
      const double k = disc * v;
      v = (i == 0 && no_start) ? k : std::fmax(mean[i] / N, k);
    }
    return v;
  }
  static double one_cell_bama_price(long N, int P, int M, double s0, double K, int gen) {
    if (M != 0) return one_cell_bama(N, P, M, s0, K, gen, false);
    const double q4 = one_cell_bama(N, P, 4, s0, K, gen, true);
    const double q3 = one_cell_bama(N, P, 3, s0, K, gen, true);
    const double q2 = one_cell_bama(N, P, 2, s0, K, gen, true);
    return geske_johnson(q2, q3, q4);
  }

  // The stratification price of a call of strike K, payoffs all distinct
  // and positive so that each payoff lies inside one cell: averaged sorted
  // pilot payoffs, midpoints of consecutive averages but the last, cells
  // found by a plain scan, visit and transition counts, dynamic programming.
  static double call_bama(long N, int C, int P, int M, double s0, double K, double q, int gen) {
    const double dt = kT / (M - 1), disc = std::exp(-kR * dt);
    auto pay = [&](double s) { return std::fmax(s - K, 0.0); };
    std::vector<std::vector<double>> b(M, std::vector<double>(C + 1, 0.0));
    std::vector<double> spot(C), po(C);
    for (int p = 0; p < P; p++) {
      spot.assign(C, s0);
      for (int j = 1; j < M; j++) {
        for (int k = 0; k < C; k++) {
          spot[k] = step(spot[k], dt, gen, q);
          po[k] = pay(spot[k]);
        }
        std::sort(po.begin(), po.end());
        for (int k = 0; k < C; k++) b[j][k + 1] += po[k] / P;
      }
    }
    for (int j = 1; j < M; j++) {
      const std::vector<double> avg = b[j];
      for (int k = 1; k <= C - 2; k++) b[j][k] = 0.5 * (avg[k] + avg[k + 1]);
      b[j][0] = 0.0;
    }
    for (int j = 0; j < M; j++) b[j][C] = std::numeric_limits<double>::max();
    auto cell = [&](int j, double v) {
      int m = 0;
      while (!(b[j][m] <= v && v <= b[j][m + 1])) m++;
      return m;
    };
    std::vector<std::vector<double>> w(M, std::vector<double>(C, 0.0)), sum = w, val = w;
    std::vector<std::vector<std::vector<double>>> tr(
        M, std::vector<std::vector<double>>(C, std::vector<double>(C, 0.0)));
    for (long n = 0; n < N; n++) {
      double s = s0;
      int c = cell(0, pay(s));
      for (int j = 0; j < M; j++) {
        w[j][c] += 1;
        sum[j][c] += pay(s);
        if (j == M - 1) break;
        s = step(s, dt, gen, q);
        const int c_next = cell(j + 1, pay(s));
        tr[j][c][c_next] += 1;
        c = c_next;
      }
    }
    for (int j = M - 1; j >= 0; j--)
      for (int a = 0; a < C; a++) {
        if (w[j][a] == 0) continue;
        double cont = 0.0;
        if (j < M - 1)
          for (int l = 0; l < C; l++) cont += tr[j][a][l] * val[j + 1][l];
        val[j][a] = std::fmax(sum[j][a] / w[j][a], disc * cont / w[j][a]);
      }
    return val[0][cell(0, pay(s0))];
  }

  // The quantization price with a single point per date, drawing from the
  // current generator state: every path falls in the cell of the first
  // path, so both estimates follow that path alone.
  static double one_point_raq(long N, int M, double s0, double K, int gen, bool no_start) {
    const double dt = kT / (M - 1), disc = std::exp(-kR * dt);
    std::vector<double> pay(M), tv(M, 0.0);
    double s = s0;
    pay[0] = put(s, K);
    for (int j = 1; j < M; j++) {
      s = step(s, dt, gen);
      pay[j] = put(s, K);
    }
    skip(2 * (N - 1) * (M - 1), gen);  // transition paths and low-estimate paths
    for (int j = M - 2; j >= 1; j--)
      tv[j] = std::fmax(0.0, disc * (pay[j + 1] + tv[j + 1]) - pay[j]);
    double U = disc * (pay[1] + tv[1]);
    if (!no_start) U = std::fmax(U, pay[0]);
    tv[0] = U - pay[0];
    int j = 0;
    while (tv[j] > 0.0) j++;
    const double low = (tv[j] + pay[j]) * std::exp(-kR * j * dt);
    return 0.5 * (U + low);
  }
  static double one_point_raq_price(long N, int M, double s0, double K, int gen) {
    if (M != 0) return one_point_raq(N, M, s0, K, gen, false);
    const double q2 = one_point_raq(N, 2, s0, K, gen, true);
    const double q3 = one_point_raq(N, 3, s0, K, gen, true);
    const double q4 = one_point_raq(N, 4, s0, K, gen, true);
    return geske_johnson(q2, q3, q4);
  }
};

TEST_F(StratQuantTest, RecordsDefaultsAndOptionChecks) {
  PricingMethod &b = BM();
  EXPECT_STREQ(b.Name, "MC_BarraquandMartineau");
  const char *b_labels[] = {"N iterations",
                            "RandomGenerator",
                            "Delta Increment Rel",
                            "Number of Cells",
                            "Size of grid initialising sample",
                            kDates};
  EXPECT_EQ(labels(par_entries(b)),
            std::vector<std::string>(std::begin(b_labels), std::end(b_labels)));
  EXPECT_EQ(par_value<long>(b, "N iterations"), 50000);
  EXPECT_EQ(par_value<int>(b, "RandomGenerator"), 0);
  EXPECT_EQ(par_of(b, "RandomGenerator").Venum, &QuorvelEnumMCRNGs);
  EXPECT_EQ(par_value<double>(b, "Delta Increment Rel"), 0.01);
  EXPECT_EQ(par_value<int>(b, "Number of Cells"), 100);
  EXPECT_EQ(par_value<int>(b, "Size of grid initialising sample"), 300);
  EXPECT_EQ(par_value<int>(b, kDates), 10);

  PricingMethod &q = RQ();
  EXPECT_STREQ(q.Name, "MC_RandomQuantization");
  const char *q_labels[] = {"N iterations", "RandomGenerator", "Delta Increment Rel", kDates,
                            "Tesselation Size"};
  EXPECT_EQ(labels(par_entries(q)),
            std::vector<std::string>(std::begin(q_labels), std::end(q_labels)));
  EXPECT_EQ(par_value<long>(q, "N iterations"), 25000);
  EXPECT_EQ(par_of(q, "RandomGenerator").Venum, &QuorvelEnumMCRNGs);
  EXPECT_EQ(par_value<double>(q, "Delta Increment Rel"), 0.01);
  EXPECT_EQ(par_value<int>(q, kDates), 200);
  EXPECT_EQ(par_value<int>(q, "Tesselation Size"), 300);

  // A second Init keeps edited values.
  par_value<int>(b, "Number of Cells") = 7;
  b.Init(&b, &STD_PutAmer);
  EXPECT_EQ(par_value<int>(b, "Number of Cells"), 7);

  for (PricingMethod *m : {&b, &q}) {
    EXPECT_EQ(labels(res_entries(*m)), (std::vector<std::string>{"Price", "Delta", "Error Price"}));
    for (Option *o : {&STD_PutAmer, &STD_CallAmer, &STD_CallSpreadAmer, &STD_DigitAmer})
      EXPECT_EQ(m->ChkOpt(o, &BS1D_model), 0) << o->Name;
    for (Option *o : {&STD_PutEuro, &STD_CallEuro, &STD_ButterflyEuro})
      EXPECT_NE(m->ChkOpt(o, &BS1D_model), 0) << o->Name;
  }
}

// Both methods at the money against the fine tree: stratification at its
// default size, quantization at its default dates and cells on 20000 paths.
TEST_F(StratQuantTest, DefaultSizesNearFineTree) {
  const Run ref = tree(&STD_PutAmer);
  const Run b = run(BM(), &STD_PutAmer);
  ASSERT_EQ(b.status, 0);
  EXPECT_NEAR(b.price, ref.price, 0.02 * ref.price);
  par_value<long>(RQ(), "N iterations") = 20000;
  const Run q = run(RQ(), &STD_PutAmer);
  ASSERT_EQ(q.status, 0);
  EXPECT_NEAR(q.price, ref.price, 0.02 * ref.price);
  // The quantization delta shares its random numbers with the price.
  EXPECT_NEAR(q.delta, ref.delta, 0.05);
  // The stratification delta comes from two independent samples: only its
  // sign and size are meaningful.
  EXPECT_LT(b.delta, 0.0);
  EXPECT_GT(b.delta, -1.0);
}

// In and out of the money, and the other American payoffs, at reduced sizes
// against a fine tree that exercises on the same dates. The stratification
// keeps only the payoff as state and estimates its transitions on the paths
// it prices with, which biases it upwards; its band is shifted accordingly.
// For the digital the payoff takes two values, so each date has one cell of
// zero payoffs whose paths cross the strike more often than those that
// stayed below it: a large upward bias, checked only for its direction and
// size. The digital's payoffs all sit on cell bounds, which the cell search
// must place.
TEST_F(StratQuantTest, OtherStrikesAndPayoffsNearBermudanTree) {
  struct Case {
    Option *opt;
    double K;
    double bm_lo, bm_hi, rq_tol;
  };
  const Case cases[] = {
      {&STD_PutAmer, 90.0, -0.05, 0.25, 0.15},  {&STD_PutAmer, 100.0, -0.05, 0.35, 0.25},
      {&STD_PutAmer, 110.0, -0.05, 0.35, 0.25}, {&STD_CallSpreadAmer, 100.0, -0.05, 0.3, 0.15},
      {&STD_DigitAmer, 110.0, 0.2, 1.2, 0.35},
  };
  const int M = 10;
  for (const Case &c : cases) {
    strike(c.opt) = c.K;
    const double ref = bermudan_tree(c.opt, 100.0, M, 200);
    bm(20000, 1, 50, 100, M);
    const Run b = run(BM(), c.opt);
    ASSERT_EQ(b.status, 0) << c.opt->Name;
    EXPECT_GT(b.price, ref + c.bm_lo) << c.opt->Name << " K=" << c.K;
    EXPECT_LT(b.price, ref + c.bm_hi) << c.opt->Name << " K=" << c.K;
    rq(8000, 2, M, 80);
    const Run q = run(RQ(), c.opt);
    ASSERT_EQ(q.status, 0) << c.opt->Name;
    EXPECT_NEAR(q.price, ref, c.rq_tol) << c.opt->Name << " K=" << c.K;
  }
}

// Without dividends the American call is worth the European call.
TEST_F(StratQuantTest, CallWithoutDividendsIsEuropean) {
  const double euro = kova_bs_call(100.0, 100.0, kT, kR, 0.0, kSigma);
  bm(20000, 4, 50, 100, 10);
  const Run b = run(BM(), &STD_CallAmer);
  ASSERT_EQ(b.status, 0);
  EXPECT_NEAR(b.price, euro, 0.3);
  rq(8000, 4, 10, 80);
  const Run q = run(RQ(), &STD_CallAmer);
  ASSERT_EQ(q.status, 0);
  EXPECT_NEAR(q.price, euro, 0.3);
}

// One exercise date after the start: max(payoff now, discounted mean
// terminal payoff of the main sample), whatever the cells, recomputed from
// the normals that follow the pilot sample.
TEST_F(StratQuantTest, StratificationTwoDatesIsEuropeanOnOwnPaths) {
  const long N = 3000;
  const int P = 20, gen = 3;
  const double disc = std::exp(-kR * kT);
  for (double s0 : {100.0, 60.0}) {
    model_value("Spot") = s0;
    for (int C : {1, 2, 3, 25}) {
      kova_rand_init(gen, 1, N);
      skip(static_cast<long>(P) * C, gen);
      double sum = 0.0;
      for (long n = 0; n < N; n++) sum += put(step(s0, kT, gen), 100.0);
      const double own = std::fmax(100.0 - s0, disc * sum / N);
      bm(N, gen, C, P, 2);
      const Run b = run(BM(), &STD_PutAmer);
      ASSERT_EQ(b.status, 0);
      EXPECT_NEAR(b.price, own, 1e-12 * own) << "s0=" << s0 << " C=" << C;
      if (s0 == 60.0) {
        EXPECT_EQ(b.price, 40.0);
      }
    }
  }
}

// A single cell per date reduces the chain to mean payoffs per date; with
// it the dynamic programming, the Geske-Johnson combination (runs with 4, 3
// and 2 dates) and the bumped run continuing the stream are recomputed
// exactly.
TEST_F(StratQuantTest, StratificationOneCellChain) {
  const long N = 2000;
  const int P = 10, gen = 5;
  const double h = 0.01;
  // At 70 the mean payoff beats the continuation at the later dates, and
  // the payoff now beats the continuation at the start.
  for (double s0 : {100.0, 70.0}) {
    model_value("Spot") = s0;
    for (int M : {10, 0}) {
      kova_rand_init(gen, 1, N);
      const double price = one_cell_bama_price(N, P, M, s0, 100.0, gen);
      const double bumped = one_cell_bama_price(N, P, M, s0 * (1.0 + h), 100.0, gen);
      bm(N, gen, 1, P, M);
      const Run b = run(BM(), &STD_PutAmer);
      ASSERT_EQ(b.status, 0);
      EXPECT_NEAR(b.price, price, 1e-10) << "s0=" << s0 << " M=" << M;
      EXPECT_NEAR(b.delta, (bumped - price) / (s0 * h), 1e-8) << "s0=" << s0 << " M=" << M;
    }
  }
}

// The full chain, cell bounds included, recomputed for a call in the money
// on every path, with a dividend so that early exercise matters.
TEST_F(StratQuantTest, StratificationChainOfDistinctPayoffs) {
  const long N = 600;
  const int gen = 4, P = 3, M = 5;
  const double q = std::log(1.08), h = 0.01;
  model_value("Annual Dividend Rate") = 8.0;
  strike(&STD_CallAmer) = 50.0;
  for (int C : {1, 2, 3, 6}) {
    kova_rand_init(gen, 1, N);
    const double price = call_bama(N, C, P, M, 100.0, 50.0, q, gen);
    const double bumped = call_bama(N, C, P, M, 100.0 * (1.0 + h), 50.0, q, gen);
    bm(N, gen, C, P, M);
    const Run b = run(BM(), &STD_CallAmer);
    ASSERT_EQ(b.status, 0);
    EXPECT_NEAR(b.price, price, 1e-10) << "C=" << C;
    EXPECT_NEAR(b.delta, (bumped - price) / (100.0 * h), 1e-8) << "C=" << C;
  }
}

// One exercise date after the start: the high estimate is the payoff now or
// the discounted mean of the cell payoffs weighted by their visits; the low
// estimate pays every path its cell's payoff. Recomputed here from the
// normals: w quantizer paths, N - w transition paths, N - w more paths.
TEST_F(StratQuantTest, QuantizationTwoDatesOnOwnPaths) {
  const long N = 1500;
  const int w = 30, gen = 6;
  const double disc = std::exp(-kR * kT);
  for (double s0 : {100.0, 60.0}) {
    model_value("Spot") = s0;
    kova_rand_init(gen, 1, N);
    std::vector<double> q(w);
    for (int i = 0; i < w; i++) q[i] = step(s0, kT, gen);
    auto nearest = [&](double s) {
      int best = 0;
      for (int i = 1; i < w; i++)
        if (std::fabs(s - q[i]) < std::fabs(s - q[best])) best = i;
      return best;
    };
    std::vector<long> visits(w, 0);
    for (long n = 0; n < N - w; n++) visits[nearest(step(s0, kT, gen))]++;
    double cont = 0.0;
    for (int i = 0; i < w; i++) cont += put(q[i], 100.0) * visits[i];
    cont *= disc / (N - w);
    const double p0 = put(s0, 100.0);
    const double U = std::fmax(p0, cont);
    double low = 0.0;
    if (U > p0) {
      for (int i = 0; i < w; i++) low += disc * put(q[i], 100.0);
      for (long n = 0; n < N - w; n++) low += disc * put(q[nearest(step(s0, kT, gen))], 100.0);
    } else {
      low = N * U;  // every path exercised at the start
    }
    rq(N, gen, 2, w);
    const Run r = run(RQ(), &STD_PutAmer);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, 0.5 * (U + low / N), 1e-12 * r.price) << "s0=" << s0;
    if (s0 == 60.0) {
      EXPECT_EQ(r.price, 40.0);
    }
  }
}

// A single quantizer point per date: both estimates follow the first path.
// Recomputes the time values, the exercise search, the Geske-Johnson
// combination (runs with 2, 3 and 4 dates) and the bumped run on the same
// random numbers.
TEST_F(StratQuantTest, QuantizationOnePointTree) {
  const long N = 300;
  const int gen = 1;
  const double h = 0.01;
  for (double K : {100.0, 120.0}) {
    strike(&STD_PutAmer) = K;
    for (int M : {12, 0}) {
      kova_rand_init(gen, 1, N);
      const double price = one_point_raq_price(N, M, 100.0, K, gen);
      kova_rand_init(gen, 1, N);
      const double bumped = one_point_raq_price(N, M, 100.0 * (1.0 + h), K, gen);
      rq(N, gen, M, 1);
      const Run r = run(RQ(), &STD_PutAmer);
      ASSERT_EQ(r.status, 0);
      EXPECT_NEAR(r.price, price, 1e-10) << "K=" << K << " M=" << M;
      EXPECT_NEAR(r.delta, (bumped - price) / (100.0 * h), 1e-8) << "K=" << K << " M=" << M;
    }
  }
}

// Deep in the money at the start the put is exercised at once by the
// quantization tree, and the stratification never pays less than the payoff.
TEST_F(StratQuantTest, DeepInTheMoneyPaysAtLeastThePayoff) {
  model_value("Spot") = 50.0;
  bm(5000, 0, 30, 50, 10);
  const Run b = run(BM(), &STD_PutAmer);
  ASSERT_EQ(b.status, 0);
  EXPECT_GE(b.price, 50.0);
  EXPECT_LT(b.price, 50.5);
  rq(3000, 0, 10, 50);
  const Run q = run(RQ(), &STD_PutAmer);
  ASSERT_EQ(q.status, 0);
  EXPECT_EQ(q.price, 50.0);
}

TEST_F(StratQuantTest, RepeatsExactlyWithTheSameGenerator) {
  for (int M : {8, 0}) {
    bm(3000, 5, 20, 30, M);
    const Run b1 = run(BM(), &STD_PutAmer);
    const Run b2 = run(BM(), &STD_PutAmer);
    ASSERT_EQ(b1.status, 0);
    EXPECT_EQ(b1.price, b2.price);
    EXPECT_EQ(b1.delta, b2.delta);
    rq(2000, 5, M, 40);
    const Run q1 = run(RQ(), &STD_PutAmer);
    const Run q2 = run(RQ(), &STD_PutAmer);
    ASSERT_EQ(q1.status, 0);
    EXPECT_EQ(q1.price, q2.price);
    EXPECT_EQ(q1.delta, q2.delta);
  }
}

TEST_F(StratQuantTest, BadInputsReturnAnErrorIndex) {
  struct Case {
    long N;
    int gen, size, P, M;
    double h;
  };
  // size is the number of cells or the tesselation size.
  const Case cases[] = {
      {0, 0, 10, 20, 10, 0.01},      {-5, 0, 10, 20, 10, 0.01},    {1000, 0, 0, 20, 10, 0.01},
      {1000, 0, -3, 20, 10, 0.01},   {1000, 0, 10, 0, 10, 0.01},   {1000, 0, 10, -1, 10, 0.01},
      {1000, 0, 10, 20, 1, 0.01},    {1000, 0, 10, 20, -2, 0.01},  {1000, 0, 10, 20, 10, 0.0},
      {1000, 0, 10, 20, 10, -0.1},   {1000, 8, 10, 20, 10, 0.01},  {1000, 13, 10, 20, 10, 0.01},
      {1000, 99, 10, 20, 10, 0.01},  {1000, -1, 10, 20, 10, 0.01}, {1000, 0, 1000, 20, 10, 0.01},
      {1000, 0, 5000, 20, 10, 0.01},
  };
  for (const Case &c : cases) {
    if (c.size < 1000) {  // a cell count may exceed the path count
      bm(c.N, c.gen, c.size, c.P, c.M);
      par_value<double>(BM(), "Delta Increment Rel") = c.h;
      const Run b = run(BM(), &STD_PutAmer);
      EXPECT_NE(b.status, 0) << "BM N=" << c.N << " gen=" << c.gen << " C=" << c.size
                             << " P=" << c.P << " M=" << c.M << " h=" << c.h;
      EXPECT_EQ(b.price, -777);
      EXPECT_EQ(b.delta, -777);
    }
    if (c.P < 1) continue;  // no pilot size in the quantization method
    rq(c.N, c.gen, c.M, c.size);
    par_value<double>(RQ(), "Delta Increment Rel") = c.h;
    const Run q = run(RQ(), &STD_PutAmer);
    EXPECT_NE(q.status, 0) << "RQ N=" << c.N << " gen=" << c.gen << " w=" << c.size << " M=" << c.M
                           << " h=" << c.h;
    EXPECT_EQ(q.price, -777);
    EXPECT_EQ(q.delta, -777);
  }
  // The smallest accepted sizes still price.
  bm(1, 0, 1, 1, 2);
  par_value<double>(BM(), "Delta Increment Rel") = 0.01;
  EXPECT_EQ(run(BM(), &STD_PutAmer).status, 0);
  rq(2, 0, 2, 1);
  par_value<double>(RQ(), "Delta Increment Rel") = 0.01;
  EXPECT_EQ(run(RQ(), &STD_PutAmer).status, 0);
}

// Spots so large that the paths overflow: the cell search has no cell for
// an infinite payoff and the tree no nearest point; both refuse instead of
// searching forever or reporting a meaningless price.
TEST_F(StratQuantTest, OverflowingPathsAreRefused) {
  model_value("Spot") = 1e308;
  bm(200, 0, 10, 10, 5);
  const Run b = run(BM(), &STD_CallAmer);
  EXPECT_EQ(b.status, COMPUTATION_FAILED);
  EXPECT_EQ(b.price, -777);
  rq(200, 0, 5, 10);
  const Run q = run(RQ(), &STD_CallAmer);
  EXPECT_EQ(q.status, COMPUTATION_FAILED);
  EXPECT_EQ(q.price, -777);
}

// Storage that cannot be sized is reported, not attempted.
TEST_F(StratQuantTest, OversizedStorageIsAnAllocationFailure) {
  bm(10, 0, INT_MAX, 1, 10);
  const Run b = run(BM(), &STD_PutAmer);
  EXPECT_EQ(b.status, MEMORY_ALLOCATION_FAILURE);
  EXPECT_EQ(b.price, -777);
  rq(LONG_MAX, 0, 20, INT_MAX);
  const Run q = run(RQ(), &STD_PutAmer);
  EXPECT_EQ(q.status, MEMORY_ALLOCATION_FAILURE);
  EXPECT_EQ(q.price, -777);
}

// The standard error that the American methods without per-path prices
// report, against the scatter of their prices over five pseudo-random
// generators at reduced sizes: the stratification's and the mesh's from
// independent sections of their samples (for the cell chain an estimate
// from above), the quantization's from the low estimate's paths, the
// stochastic approximation's from batches of its targets. They reported
// none.
TEST_F(StratQuantTest, ReportedErrorsMatchTheScatterOverGenerators) {
  struct Case {
    PricingMethod *m;
    std::vector<NamedValue> sizes;
    double lo, hi;  // bounds of the scatter over the mean reported error
  };
  const Case cases[] = {
      {&BS1D_STD_MC_BarraquandMartineau, {{"N iterations", 20000}}, 0.25, 2.0},
      {&BS1D_STD_MC_RandomQuantization,
       {{"N iterations", 20000}, {"Tesselation Size", 100}, {kDates, 20}},
       0.4,
       2.5},
      {&BS1D_STD_MC_BroadieGlassermann, {{"N iterations", 2000}, {"Mesh Size", 400}}, 0.3, 2.5},
      {&BS1D_STD_MC_BGRS, {{"N iterations", 20000}}, 0.25, 2.5},
  };
  for (const Case &c : cases) {
    std::vector<double> prices;
    double mean = 0, mean_error = 0;
    for (int gen : {1, 2, 3, 4, 6}) {
      c.m->init = 0;
      c.m->Init(c.m, &STD_PutAmer);
      set_pars(*c.m, c.sizes);
      par_value<int>(*c.m, "RandomGenerator") = gen;
      testing::internal::CaptureStdout();
      const Run r = run(*c.m, &STD_PutAmer);
      testing::internal::GetCapturedStdout();
      ASSERT_EQ(r.status, 0) << c.m->Name;
      prices.push_back(r.price);
      mean += r.price / 5;
      mean_error += res_value<double>(*c.m, "Error Price") / 5;
    }
    double scatter = 0;
    for (double p : prices) scatter += (p - mean) * (p - mean) / 4;
    scatter = std::sqrt(scatter);
    EXPECT_GT(mean_error, 0.0) << c.m->Name;
    EXPECT_GT(scatter, c.lo * mean_error) << c.m->Name << " " << scatter;
    EXPECT_LT(scatter, c.hi * mean_error) << c.m->Name << " " << scatter;
  }
}

}  // namespace
