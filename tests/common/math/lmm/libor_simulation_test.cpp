// LIBOR path simulation: matrix layouts, a volatility of 0 that keeps every
// rate, the numeraire, the swaption payoff, and prices by simulation under
// both measures against Black's formula, the exact caplet formula, the
// initial swap value (deflated bonds are martingales) and Rebonato's
// approximation.
#include "common/math/lmm/libor_simulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"
#include "tests/catalogue_lookup.h"

namespace {

constexpr int kGen = KOVA_RNG_MERSENNE;

NumFunc_1 payoff_record(double (*f)(VAR *, double), double strike) {
  NumFunc_1 p{};
  p.Compute = f;
  p.Par[PAYOFF_STRIKE].Vname = "Strike";
  p.Par[PAYOFF_STRIKE].Vtype = QUORVEL_REALTYPE;
  p.Par[PAYOFF_STRIKE].Vvalue.V_DOUBLE = strike;
  return p;
}

struct Records {
  Libor *L = nullptr;
  Volatility *V = nullptr;
  Swaption *S = nullptr;
  Records(int n, double delta, double L0, int nf, double sigma) {
    mallocLibor(&L, n, delta, L0);
    testing::internal::CaptureStdout();
    mallocVolatility(&V, nf, sigma);
    testing::internal::GetCapturedStdout();
  }
  ~Records() {
    freeLibor(&L);
    freeVolatility(&V);
    if (S != nullptr) freeSwaption(&S);
  }
};

struct McPrice {
  double price, se;
};

// Numeraire(0) times the mean deflated payoff over the final states, with
// its standard error.
McPrice simulate_price(const Records &r, const NumFunc_1 &payoff, int spot, int npaths,
                       int nsteps) {
  const int m = static_cast<int>(r.S->T_option / r.L->tenor);
  kova_rand_init(kGen, r.V->nfactors, npaths);
  KovaMat *paths = kova_mat_new();
  EXPECT_EQ(Sim_Libor_Glasserman(
                0, m, r.L, r.V,
                {.gen = kGen, .npaths = npaths, .nsteps = nsteps, .save_all = 0, .draw_mode = 0},
                paths, nullptr, spot),
            1);
  Libor *work = nullptr;
  mallocLibor(&work, r.L->n, r.L->tenor, 0.0);
  double sum = 0.0, sum2 = 0.0;
  for (int p = 0; p < npaths; p++) {
    for (int k = 0; k < r.L->n; k++) work->rate->array[k] = kova_mat_get(paths, p, k);
    const double x = Swaption_Payoff_Discounted(work, r.S, &payoff, spot);
    sum += x;
    sum2 += x * x;
  }
  freeLibor(&work);
  kova_mat_free(&paths);
  const double mean = sum / npaths, var = sum2 / npaths - mean * mean;
  const double num0 = Numeraire(0, r.L, spot);
  return {num0 * mean, num0 * std::sqrt(var / npaths)};
}

TEST(LiborNumeraire, SpotAndTerminal) {
  Records r(4, 0.5, 0.05, 1, 0.2);
  r.L->rate->array[2] = 0.06;
  EXPECT_EQ(Numeraire(0, r.L, 1), 1.0);
  EXPECT_NEAR(Numeraire(3, r.L, 1), 1.025 * 1.025 * 1.03, 1e-15);
  EXPECT_EQ(Numeraire(4, r.L, 0), 1.0);
  EXPECT_NEAR(Numeraire(0, r.L, 0), computeZeroCoupon(r.L, 0, 4), 1e-15);
  EXPECT_NEAR(Numeraire(2, r.L, 0), 1.0 / (1.03 * 1.025), 1e-15);
}

TEST(LiborPayoff, DeflatedSwapValuesAndTheRecordStaysAsItWas) {
  Records r(5, 0.5, 0.05, 1, 0.2);
  const double rates[5] = {0.04, 0.045, 0.05, 0.055, 0.06};
  for (int k = 0; k < 5; k++) r.L->rate->array[k] = rates[k];
  mallocSwaption(&r.S, 1.0, 2.0, 0.0, 0.05, 0.5);  // a = 2, b = 4
  NumFunc_1 call = payoff_record(Call, 0.05), put = payoff_record(Put, 0.05);
  const double P2 = computeZeroCoupon(r.L, 0, 2), P3 = computeZeroCoupon(r.L, 0, 3),
               P4 = computeZeroCoupon(r.L, 0, 4), P5 = computeZeroCoupon(r.L, 0, 5);
  const double x_spot = P4 + 0.5 * 0.05 * (P3 + P4) - P2;  // receiver, deflated by B(T_2)
  EXPECT_NEAR(Swaption_Payoff_Discounted(r.L, r.S, &call, 1), std::fmax(x_spot, 0.0), 1e-15);
  EXPECT_NEAR(Swaption_Payoff_Discounted(r.L, r.S, &put, 1), std::fmax(-x_spot, 0.0), 1e-15);
  const double x_term = x_spot / P5;  // Q_j = P(0, T_j) / P(0, T_5) on this state
  EXPECT_NEAR(Swaption_Payoff_Discounted(r.L, r.S, &put, 0), std::fmax(-x_term, 0.0), 1e-15);
  // The option's own strike is left as it was.
  EXPECT_EQ(par_value<double>(put, "Strike"), 0.05);
  EXPECT_EQ(par_value<double>(call, "Strike"), 0.05);
  // One period (a = b - 1) under the spot measure: P_b (1 + delta K) - P_a.
  r.S->T_swap = 1.5;
  EXPECT_NEAR(Swaption_Payoff_Discounted(r.L, r.S, &call, 1), std::fmax(P3 * 1.025 - P2, 0.0),
              1e-15);
  // A swap beyond the state's rates is not defined.
  r.S->T_swap = 3.0;
  EXPECT_TRUE(std::isnan(Swaption_Payoff_Discounted(r.L, r.S, &call, 1)));
}

TEST(LiborSimulation, ZeroVolatilityReproducesTheRatesInEveryLayout) {
  Records r(6, 0.5, 0.05, 1, 0.0);
  const double rates[6] = {0.03, 0.035, 0.04, 0.05, 0.045, 0.055};
  for (int k = 0; k < 6; k++) r.L->rate->array[k] = rates[k];
  kova_rand_init(kGen, 1, 3);
  for (int spot = 0; spot <= 1; spot++)
    for (int save_all = 0; save_all <= 1; save_all++) {
      KovaMat *paths = kova_mat_new(), *draws = kova_mat_new();
      ASSERT_EQ(Sim_Libor_Glasserman(
                    1, 4, r.L, r.V,
                    {.gen = kGen, .npaths = 3, .nsteps = 2, .save_all = save_all, .draw_mode = 1},
                    paths, draws, spot),
                1);
      ASSERT_EQ(paths->m, save_all ? 3 * 3 + 1 : 3);
      ASSERT_EQ(paths->n, 6);
      EXPECT_EQ(draws->m, save_all ? 9 : 3);
      for (int row = 0; row < paths->m; row++)
        for (int k = 0; k < 6; k++)
          EXPECT_NEAR(kova_mat_get(paths, row, k), rates[k], 1e-15)
              << "spot " << spot << " save_all " << save_all << " row " << row << " rate " << k;
      for (int row = 0; row < 9 && row < draws->m; row++)
        EXPECT_NE(kova_mat_get(draws, row, 0), 0.0);  // the draws are made all the same
      EXPECT_EQ(r.L->rate->array[3], 0.05);           // the state is read only
      kova_mat_free(&paths);
      kova_mat_free(&draws);
    }
}

TEST(LiborSimulation, EndAtStartWritesOnlyTheInitialRow) {
  Records r(4, 0.5, 0.05, 1, 0.2);
  kova_rand_init(kGen, 1, 5);
  for (int spot = 0; spot <= 1; spot++) {
    KovaMat *paths = kova_mat_create_from_scalar(2, 2, 7.0), *draws = kova_mat_new();
    ASSERT_EQ(
        Sim_Libor_Glasserman(2, 2, r.L, r.V,
                             {.gen = kGen, .npaths = 5, .nsteps = 3, .save_all = 1, .draw_mode = 1},
                             paths, draws, spot),
        1);
    ASSERT_EQ(paths->m, 1);
    for (int k = 0; k < 4; k++) EXPECT_EQ(kova_mat_get(paths, 0, k), 0.05);
    EXPECT_EQ(draws->m, 0);
    kova_mat_free(&paths);
    kova_mat_free(&draws);
  }
}

// The same seed under every layout: the rows of one layout are rows of the
// other, and the accumulated draws have variance (periods) delta.
TEST(LiborSimulation, LayoutsOfPathsAndDraws) {
  Records r(6, 0.5, 0.05, 2, 0.2);
  const int P = 400, m = 3, ns = 2, start = 1;
  for (int spot = 0; spot <= 1; spot++) {
    KovaMat *all = kova_mat_new(), *fin = kova_mat_new();
    KovaMat *d2 = kova_mat_new(), *d1 = kova_mat_new(), *dfin = kova_mat_new();
    kova_rand_init(kGen, 2, P);
    ASSERT_EQ(
        Sim_Libor_Glasserman(
            start, start + m, r.L, r.V,
            {.gen = kGen, .npaths = P, .nsteps = ns, .save_all = 1, .draw_mode = 2}, all, d2, spot),
        1);
    kova_rand_init(kGen, 2, P);
    ASSERT_EQ(
        Sim_Libor_Glasserman(
            start, start + m, r.L, r.V,
            {.gen = kGen, .npaths = P, .nsteps = ns, .save_all = 1, .draw_mode = 1}, all, d1, spot),
        1);
    kova_rand_init(kGen, 2, P);
    ASSERT_EQ(Sim_Libor_Glasserman(
                  start, start + m, r.L, r.V,
                  {.gen = kGen, .npaths = P, .nsteps = ns, .save_all = 0, .draw_mode = 1}, fin,
                  dfin, spot),
              1);
    ASSERT_EQ(all->m, P * m + 1);
    ASSERT_EQ(d2->m, P * m * ns);
    ASSERT_EQ(d1->m, P * m);
    ASSERT_EQ(dfin->m, P);
    ASSERT_EQ(d2->n, 2);
    double w2 = 0.0;
    for (int p = 0; p < P; p++) {
      for (int k = 1; k <= m; k++)
        for (int f = 0; f < 2; f++)
          EXPECT_EQ(kova_mat_get(d1, p * m + k - 1, f),
                    kova_mat_get(d2, (p * m + k - 1) * ns + ns - 1, f));
      for (int f = 0; f < 2; f++) {
        EXPECT_EQ(kova_mat_get(dfin, p, f), kova_mat_get(d1, p * m + m - 1, f));
        w2 += kova_mat_get(dfin, p, f) * kova_mat_get(dfin, p, f);
      }
      // The final state: every column under the spot measure; under the
      // terminal one the columns converted in the last period.
      for (int k = spot ? 0 : m; k < 6; k++)
        EXPECT_EQ(kova_mat_get(fin, p, k), kova_mat_get(all, p * m + m, k)) << p << " " << k;
      EXPECT_EQ(kova_mat_get(fin, p, 0), 0.05);
    }
    // E|W|^2 = 2 factors * m delta = 3; the mean of 2P squares has sd 3 sqrt(2 / P) ~ 0.2.
    EXPECT_NEAR(w2 / P, 3.0, 0.7);
    kova_mat_free(&all);
    kova_mat_free(&fin);
    kova_mat_free(&d2);
    kova_mat_free(&d1);
    kova_mat_free(&dfin);
  }
}

TEST(LiborSimulation, RefusesUnusableArguments) {
  Records r(4, 0.5, 0.05, 2, 0.2);
  KovaMat *paths = kova_mat_new(), *draws = kova_mat_new();
  kova_rand_init(kGen, 2, 10);
  struct Case {
    int start, end, gen, npaths, nsteps, draw_mode;
    KovaMat *draws;
  } cases[] = {{-1, 2, kGen, 10, 2, 0, nullptr}, {2, 1, kGen, 10, 2, 0, nullptr},
               {0, 2, kGen, 0, 2, 0, nullptr},   {0, 2, kGen, 10, 0, 0, nullptr},
               {0, 2, kGen, 10, 2, 3, draws},    {0, 2, kGen, 10, 2, 1, nullptr},
               {0, 2, 14, 10, 2, 0, nullptr},    {0, 2, -1, 10, 2, 0, nullptr}};
  for (const Case &c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(Sim_Libor_Glasserman(c.start, c.end, r.L, r.V,
                                   {.gen = c.gen,
                                    .npaths = c.npaths,
                                    .nsteps = c.nsteps,
                                    .save_all = 1,
                                    .draw_mode = c.draw_mode},
                                   paths, c.draws, 1),
              0);
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(paths->m, 0);  // nothing written
  }
  // A quasi-random generator dimensioned for one factor is refused, not
  // drawn from.
  kova_rand_init(KOVA_RNG_SOBOL_I4, 1, 10);
  testing::internal::CaptureStdout();
  EXPECT_EQ(
      Sim_Libor_Glasserman(
          0, 2, r.L, r.V,
          {.gen = KOVA_RNG_SOBOL_I4, .npaths = 10, .nsteps = 2, .save_all = 1, .draw_mode = 0},
          paths, nullptr, 0),
      0);
  testing::internal::GetCapturedStdout();
  // A rate with 1 + delta L <= 0.
  r.L->rate->array[2] = -3.0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(
      Sim_Libor_Glasserman(0, 2, r.L, r.V,
                           {.gen = kGen, .npaths = 10, .nsteps = 2, .save_all = 1, .draw_mode = 0},
                           paths, nullptr, 0),
      0);
  testing::internal::GetCapturedStdout();
  r.L->rate->array[2] = 0.05;
  // Over the memory budget.
  testing::internal::CaptureStdout();
  EXPECT_EQ(Sim_Libor_Glasserman(
                0, 4, r.L, r.V,
                {.gen = kGen, .npaths = 200000000, .nsteps = 2, .save_all = 1, .draw_mode = 2},
                paths, draws, 1),
            0);  // more rows than an int count holds
  EXPECT_EQ(Sim_Libor_Glasserman(
                0, 4, r.L, r.V,
                {.gen = kGen, .npaths = 100000000, .nsteps = 1, .save_all = 1, .draw_mode = 0},
                paths, nullptr, 1),
            MEMORY_ALLOCATION_FAILURE);
  testing::internal::GetCapturedStdout();
  // A quasi-random generator of the right dimension is drawn from.
  kova_rand_init(KOVA_RNG_SOBOL_I4, 2, 10);
  EXPECT_EQ(
      Sim_Libor_Glasserman(
          0, 2, r.L, r.V,
          {.gen = KOVA_RNG_SOBOL_I4, .npaths = 10, .nsteps = 2, .save_all = 1, .draw_mode = 0},
          paths, nullptr, 0),
      1);
  kova_mat_free(&paths);
  kova_mat_free(&draws);
}

// A caplet is a one-period swaption, priced exactly by Black's formula in
// this model; a receiver swaption deep in the money is the receiver swap,
// whose value the deflated bonds being martingales fixes for any step.
TEST(LiborSimulation, CapletAndSwapValueUnderBothMeasures) {
  Records r(6, 0.5, 0.05, 1, 0.2);
  r.L->rate->array[3] = 0.055;
  r.L->rate->array[4] = 0.045;
  mallocSwaption(&r.S, 1.0, 1.5, 0.0, 0.05, 0.5);  // caplet on L_2, paid at T_3
  NumFunc_1 put = payoff_record(Put, 0.05), call = payoff_record(Call, 0.05);
  const double black = BSFormula(r.S, r.L, 0.0, 0.2);
  const double P3 = computeZeroCoupon(r.L, 0, 3), v = 0.2;
  const double d1 = std::log(0.05 / 0.05) / v + v / 2;
  EXPECT_NEAR(black, 0.5 * P3 * 0.05 * (cdf_nor(d1) - cdf_nor(d1 - v)), 1e-15);
  for (int spot = 0; spot <= 1; spot++) {
    const McPrice mc = simulate_price(r, put, spot, 40000, 2);
    EXPECT_NEAR(mc.price, black, 3 * mc.se) << "spot " << spot << " se " << mc.se;
    EXPECT_LT(mc.se, 0.01 * black);
  }
  // Receiver swap from T_2 to T_6 at strike 0.3: always in the money.
  r.S->T_swap = 3.0;
  r.S->strike = 0.3;
  const double swap = -computeSwapPrice(r.L, r.S, 0, 2, 6);
  for (int spot = 0; spot <= 1; spot++) {
    const McPrice mc = simulate_price(r, call, spot, 20000, 1);
    EXPECT_NEAR(mc.price, swap, 3 * mc.se) << "spot " << spot << " se " << mc.se;
  }
}

TEST(LiborSimulation, SwaptionUnderBothMeasuresAgreesWithBlackAndRebonato) {
  Records r(6, 0.5, 0.05, 1, 0.2);
  mallocSwaption(&r.S, 1.0, 3.0, 0.0, 0.05, 0.5);  // 1 year into 2 years
  NumFunc_1 put = payoff_record(Put, 0.05), call = payoff_record(Call, 0.05);
  const double black = BSFormula(r.S, r.L, 0.0, 0.2);
  const double reb = european_swaption_ap_rebonato(&put, r.L, r.V, r.S, 0.0);
  const double A = computeZeroCouponSum(r.L, 0, 3, 6), R = computeSwapRate(r.L, 0, 2, 6);
  // One flat factor: the integrated variance is sigma^2 T_option but for the
  // trapezoidal rule's last node, where the first rate has just fixed
  // (volatility 0): with w_0 the first weight, v^2 = sigma^2 (T - h (2 w_0 -
  // w_0^2) / 2), h = T / 40.
  const double w0 =
      (1 / 1.025) / (1 / 1.025 + std::pow(1.025, -2) + std::pow(1.025, -3) + std::pow(1.025, -4));
  const double v = 0.2 * std::sqrt(1.0 - 0.5 / 40 * (2 * w0 - w0 * w0));
  EXPECT_NEAR(R, 0.05, 1e-15);
  EXPECT_NEAR(reb, A * 0.05 * (cdf_nor(v / 2) - cdf_nor(-v / 2)), 1e-15);
  EXPECT_NEAR(reb, black, 0.005 * black);
  EXPECT_NEAR(reb - european_swaption_ap_rebonato(&call, r.L, r.V, r.S, 0.0), A * (R - 0.05),
              1e-15);

  const McPrice spot = simulate_price(r, put, 1, 40000, 2);
  const McPrice term = simulate_price(r, put, 0, 40000, 2);
  EXPECT_NEAR(spot.price, term.price, 3 * std::hypot(spot.se, term.se));
  EXPECT_LT(spot.se, 0.01 * black);
  // The swap rate is not exactly lognormal in this model: allow 1% beside
  // the sampling error.
  EXPECT_NEAR(spot.price, black, 3 * spot.se + 0.01 * black) << spot.price << " " << black;
  EXPECT_NEAR(term.price, black, 3 * term.se + 0.01 * black) << term.price << " " << black;
  // Receiver side: parity with the forward swap.
  const McPrice rec = simulate_price(r, call, 1, 40000, 2);
  EXPECT_NEAR(spot.price - rec.price, A * (R - 0.05), 3 * std::hypot(spot.se, rec.se));
}

TEST(LiborSimulation, TwoFactorSwaptionUnderBothMeasuresAndRebonato) {
  Records r(8, 0.5, 0.04, 2, 0.15);
  mallocSwaption(&r.S, 1.0, 4.0, 0.0, 0.045, 0.5);
  NumFunc_1 put = payoff_record(Put, 0.045);
  const double reb = european_swaption_ap_rebonato(&put, r.L, r.V, r.S, 0.0);
  Records one(8, 0.5, 0.04, 1, 0.15);
  mallocSwaption(&one.S, 1.0, 4.0, 0.0, 0.045, 0.5);
  EXPECT_GT(reb, european_swaption_ap_rebonato(&put, one.L, one.V, one.S,
                                               0.0));  // the hump adds variance
  const McPrice spot = simulate_price(r, put, 1, 40000, 2);
  const McPrice term = simulate_price(r, put, 0, 40000, 2);
  EXPECT_NEAR(spot.price, term.price, 3 * std::hypot(spot.se, term.se));
  EXPECT_NEAR(spot.price, reb, 3 * spot.se + 0.02 * reb) << spot.price << " " << reb;
}

}  // namespace
