// LIBOR state records: construction, zero-coupon prices and swap rates of a
// state, Black's swaption formula, numeraire tables, the measure lookup and
// one spot-measure step, the rate-list reader.
#include "common/math/lmm/libor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "common/error_msg.h"
#include "kova/kova_normal.h"

namespace {

// Each test gets a fresh flat state, four rates of 5% over half-year periods, so one period
// discounts by 1 / 1.025 and tests may change rates freely. mallocLibor reports success as 0,
// while mallocVolatility returns 1.
struct LiborFixture : ::testing::Test {
  Libor *L = nullptr;
  void SetUp() override { ASSERT_EQ(mallocLibor(&L, 4, 0.5, 0.05), 0); }
  void TearDown() override { freeLibor(&L); }
};

// Black's payer swaption written out from the state's bond prices.
double black_payer(const Libor *L, int a, int b, double K, double v) {
  // P runs down the curve as P(0, T_j). Pa keeps its value at j = a, or stays 1 when a is 0, and
  // the annuity takes only the payment dates a + 1 to b.
  double P = 1.0, Pa = 1.0, annuity = 0.0;
  for (int j = 1; j <= b; j++) {
    P /= 1.0 + L->tenor * L->rate->array[j - 1];
    if (j == a) Pa = P;
    if (j > a) annuity += L->tenor * P;
  }
  const double R = (Pa - P) / annuity;
  // v is the total standard deviation, sigma times the root of the option maturity, so callers
  // scale it themselves. It must not be 0, and R / K must be positive.
  const double d1 = std::log(R / K) / v + 0.5 * v;
  return annuity * (R * cdf_nor(d1) - K * cdf_nor(d1 - v));
}

TEST_F(LiborFixture, StateHoldsMaturitiesAndItsZeroCouponCurve) {
  EXPECT_EQ(L->n, 4);
  EXPECT_DOUBLE_EQ(L->tenor, 0.5);
  for (int i = 0; i < 4; i++) {
    // Entry i is the date rate i starts from, so the last one is 1.5 although the curve reaches
    // T_4 = 2.0.
    EXPECT_DOUBLE_EQ(L->maturity->array[i], 0.5 * i);
    EXPECT_DOUBLE_EQ(L->rate->array[i], 0.05);
  }
  KovaVect *P = kova_vect_new();
  Libor_To_ZeroCoupon(L, P);
  // Four rates give five prices, because entry 0 is the bond maturing today. The size must hold
  // before the loop indexes up to 4.
  ASSERT_EQ(P->size, 5);
  for (int k = 0; k <= 4; k++) EXPECT_NEAR(P->array[k], std::pow(1.025, -k), 1e-15);
  kova_vect_free(&P);

  // A bond maturing on or before the valuation date counts as 1, whatever the rates.
  EXPECT_EQ(computeZeroCoupon(L, 3, 3), 1.0);
  EXPECT_EQ(computeZeroCoupon(L, 4, 2), 1.0);
  EXPECT_NEAR(computeZeroCoupon(L, 1, 4), std::pow(1.025, -3), 1e-15);
  EXPECT_TRUE(std::isnan(computeZeroCoupon(L, 0, 5)));  // beyond the last rate
  EXPECT_NEAR(Sum_ZC(L, 1, 3), 1 / 1.025 + std::pow(1.025, -2) + std::pow(1.025, -3), 1e-15);
  // Valued at T_1 over maturities 2 to 3, so the exponents are 1 and 2. Unlike Sum_ZC, the sum
  // carries the factor tenor. An empty range, first maturity above the last, gives 0.
  EXPECT_NEAR(computeZeroCouponSum(L, 1, 2, 3), 0.5 * (1 / 1.025 + std::pow(1.025, -2)), 1e-15);
  EXPECT_EQ(computeZeroCouponSum(L, 0, 3, 2), 0.0);
}

TEST_F(LiborFixture, SwapRateOfAFlatStateIsTheRateFromEveryDate) {
  for (int i = 0; i <= 1; i++)
    for (int a = i; a < 4; a++)
      for (int b = a + 1; b <= 4; b++) EXPECT_NEAR(computeSwapRate(L, i, a, b), 0.05, 1e-15);
  Swaption *S = nullptr;
  mallocSwaption(&S, 0.5, 2.0, 0.0, 0.05, 0.5);
  // The count is 2.0 / 0.5, measured from time 0, not the three periods between option and swap
  // maturity.
  EXPECT_EQ(S->nperiods, 4);
  EXPECT_NEAR(computeSwapPrice(L, S, 0, 1, 4), 0.0, 1e-15);  // at the money
  S->strike = 0.04;
  // The payer value is (R - K) times the annuity. The swap starts at T_1, so its first payment is
  // at T_2.
  EXPECT_NEAR(computeSwapPrice(L, S, 0, 1, 4), 0.01 * computeZeroCouponSum(L, 0, 2, 4), 1e-15);
  freeSwaption(&S);
  EXPECT_EQ(S, nullptr);
}

TEST_F(LiborFixture, CopyAndZeroingKeepTheRecordsConsistent) {
  L->rate->array[2] = 0.07;
  Libor *D = nullptr;
  mallocLibor(&D, 1, 1.0, 0.0);  // smaller: copy resizes it
  EXPECT_EQ(copyLibor(L, D), 1);
  EXPECT_EQ(D->n, 4);
  EXPECT_DOUBLE_EQ(D->tenor, 0.5);
  EXPECT_DOUBLE_EQ(D->rate->array[2], 0.07);
  EXPECT_DOUBLE_EQ(D->maturity->array[3], 1.5);
  putLiborToZero(D, 2);
  EXPECT_EQ(D->rate->array[2], 0.0);
  // The rate just zeroed is overwritten too, so initLibor brings an expired entry back to life.
  initLibor(D, 0.03);
  EXPECT_EQ(D->rate->array[2], 0.03);
  freeLibor(&D);
  EXPECT_EQ(D, nullptr);
}

TEST(LiborRecords, RefusesAStateWithoutRates) {
  // A non-null start value, never dereferenced, shows that the failing call itself clears the
  // pointer.
  Libor *L = reinterpret_cast<Libor *>(1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(mallocLibor(&L, 0, 0.5, 0.05), COMPUTATION_FAILED);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(L, nullptr);
}

TEST(LiborVolatility, FactorsAndTheirLimits) {
  Volatility *V = nullptr;
  testing::internal::CaptureStdout();
  // A request for three factors is cut to two and still returns 1, so callers must read nfactors
  // rather than trust their own count.
  EXPECT_EQ(mallocVolatility(&V, 3, 0.2), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "only two factors allowed !!!");
  ASSERT_EQ(V->nfactors, 2);
  EXPECT_EQ(evalVolatility(V, 0, 0.0, 1.0), 0.2);
  EXPECT_EQ(evalVolatility(V, 0, 1.0, 1.0), 0.0);  // f1 at t = T
  // The numerator is 0.01 - 0.0452 = -0.0352, giving about -0.176: the second factor can be
  // negative. The divisor 0.2 is not the sigma passed above, since f2_lmm takes no sigma and gives
  // the same value.
  EXPECT_NEAR(evalVolatility(V, 1, 0.0, 1.0), (0.01 - 0.05 * std::exp(-0.1)) / 0.2, 1e-15);
  EXPECT_NEAR(f2_lmm(0.0, 1.0), (0.01 - 0.05 * std::exp(-0.1)) / 0.2, 1e-15);
  EXPECT_EQ(f2_lmm(2.0, 1.0), 0.0);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(std::isnan(evalVolatility(V, 2, 0.0, 1.0)));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "not enough factors!");

  Volatility *W = nullptr;
  mallocVolatility(&W, 1, 0.3);
  EXPECT_EQ(W->nfactors, 1);
  testing::internal::CaptureStdout();
  // The bound is the record's own factor count: index 1 is valid for V but gives NaN for W.
  EXPECT_TRUE(std::isnan(evalVolatility(W, 1, 0.0, 1.0)));
  testing::internal::GetCapturedStdout();
  copyVolatility(V, W);  // one factor grows to two without writing past the array
  EXPECT_EQ(W->nfactors, 2);
  EXPECT_EQ(evalVolatility(W, 0, 0.0, 1.0), 0.2);
  EXPECT_EQ(evalVolatility(W, 1, 0.5, 3.0), f2_lmm(0.5, 3.0));
  freeVolatility(&V);
  freeVolatility(&W);
  EXPECT_EQ(V, nullptr);

  testing::internal::CaptureStdout();
  mallocVolatility(&V, 0, 0.2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "at least one factor needed, one factor used");
  EXPECT_EQ(V->nfactors, 1);
  freeVolatility(&V);
}

TEST(LiborVolatility, IntegerFactorsWorkOnPeriodIndices) {
  Volatility *V = nullptr;
  EXPECT_EQ(mallocVolatilityInteger(&V, 2, 0.5f, 0.2), 1);
  // Both times fall in period 0, yet the first factor is still sigma: equal period indices do not
  // count as expired here.
  EXPECT_EQ(evalVolatility(V, 0, 0.3, 0.4), 0.2);
  // i_t = 1, i_T = 4: the hump of f2_lmm on the indices.
  const double expect = (0.01 - 0.05 * std::exp(-0.1 * 3)) / std::sqrt(0.04 + 0.00075 * 1);
  // With periods of 0.5, 0.7 / 0.5 = 1.4 and 2.2 / 0.5 = 4.4 are cut to 1 and 4, so the exponent
  // uses 3 whole periods, not the 1.5 years between the times.
  EXPECT_NEAR(evalVolatility(V, 1, 0.7, 2.2), expect, 1e-15);
  EXPECT_NEAR(fd2_lmm(0.7, 2.2), expect, 1e-15);
  EXPECT_EQ(fd2_lmm(2.2, 0.7), 0.0);
  freeVolatility(&V);
  Volatility *W = nullptr;
  // Period indices come from dividing by the tenor, so a tenor of 0 is refused and no record is
  // handed back.
  EXPECT_EQ(mallocVolatilityInteger(&W, 2, 0.0f, 0.2), 0);
  EXPECT_EQ(W, nullptr);
}

TEST(LiborRecords, ProductRecordsPrintTheirFields) {
  Swaption *S = nullptr;
  Caplet *C = nullptr;
  ZeroBond *Z = nullptr;
  mallocSwaption(&S, 1.0, 3.0, 0.5, 0.04, 0.5);
  mallocCaplet(&C, 2.0, 0.25, 0.03);
  mallocZeroBond(&Z, 2, 0.5);
  EXPECT_EQ(Z->value[0], 0.0);
  // Only the second value is set, so the printout shows both a fresh zero and a stored price.
  // Entry i is printed with maturity (i + 1) times the tenor.
  Z->value[1] = 0.9;
  testing::internal::CaptureStdout();
  printSwaption(S);
  printCaplet(C);
  printZeroBond(Z);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "swaption maturity 1.000000\nswap maturity  3.000000\nprice  0.500000\n"
            "swaption strike 0.040000\n\n"
            "option maturity 2.000000\nprice  0.250000\nstrike 0.030000\n\n"
            "maturity 0.500000 value 0.000000 \nmaturity 1.000000 value 0.900000 \n\n");
  freeSwaption(&S);
  freeCaplet(&C);
  EXPECT_EQ(freeZeroBond(&Z), 1);  // frees the record too (leak detection runs)
  EXPECT_EQ(Z, nullptr);
  EXPECT_EQ(C, nullptr);
}

TEST_F(LiborFixture, BlackFormulaMatchesTheClosedFormEverywhere) {
  Swaption *S = nullptr;
  mallocSwaption(&S, 0.5, 2.0, 0.0, 0.05, 0.5);
  // Uneven rates inside the swap's span make a shifted index show up, which a flat curve would
  // hide.
  L->rate->array[1] = 0.045;
  L->rate->array[3] = 0.055;
  EXPECT_NEAR(BSFormula(S, L, 0.0, 0.2), black_payer(L, 1, 4, 0.05, 0.2 * std::sqrt(0.5)), 1e-15);
  // Deep in the money: the intrinsic value, not 0 and no message.
  const double H = computeZeroCouponSum(L, 0, 2, 4), R = computeSwapRate(L, 0, 1, 4);
  S->strike = 0.001;
  testing::internal::CaptureStdout();
  // The total deviation is 0.05 * sqrt(0.5), about 0.035, and ln(R / K) is about 3.9, so d1 is
  // near 110 and both normal probabilities are 1. At strike 1 below, d1 is near -85 and the price
  // vanishes.
  const double itm = BSFormula(S, L, 0.0, 0.05);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_NEAR(itm, H * (R - 0.001), 1e-15);
  S->strike = 1.0;
  EXPECT_NEAR(BSFormula(S, L, 0.0, 0.05), 0.0, 1e-300);
  // No variance: intrinsic value.
  S->strike = 0.04;
  // Here d1 would divide by a zero deviation, so the limit has to be taken as a case of its own.
  EXPECT_NEAR(BSFormula(S, L, 0.0, 0.0), H * (R - 0.04), 1e-15);
  freeSwaption(&S);
}

TEST_F(LiborFixture, NumeraireTablePositions) {
  Libor *B = nullptr;
  mallocLibor(&B, 8, 0.5, 0.04);
  Swaption *S = nullptr;
  mallocSwaption(&S, 1.5, 4.0, 0.0, 0.04, 0.5);  // m = 3, n - m = 5
  // Two paths of n - m = 5 slots each. The -1 fill marks the slots that no call has written.
  double table[10];
  for (double &v : table) v = -1.0;
  // i runs past both ends of the accepted range on purpose. For path 1, i = 0 would land in slot 4
  // of path 0, and i = 6 in slot 10, past the table.
  for (int i = 0; i < 8; i++) computeNumeraire("Spot", B, S, table, i, 1, 100.0 + i);
  // i from m - 2 = 1 to n - 3 = 5 at (i - 1) + 5.
  for (int i = 1; i <= 5; i++) EXPECT_EQ(table[i - 1 + 5], 100.0 + i);
  for (int k = 0; k < 5; k++) EXPECT_EQ(table[k], -1.0);
  for (double &v : table) v = -1.0;
  // The last argument is 0 and is not what gets stored: under "Fwd" the entry is a bond price
  // computed from B, 7 - i periods of 1.02.
  for (int i = 0; i < 8; i++) computeNumeraire("Fwd", B, S, table, i, 0, 0.0);
  // i from m - 1 = 2 to 7: P(T_(i+1), T_8) at i - 2.
  for (int i = 2; i <= 6; i++) EXPECT_NEAR(table[i - 2], std::pow(1.02, -(7 - i)), 1e-15);
  EXPECT_NEAR(table[5], 1.0, 0.0);  // i = 7: P(T_8, T_8), at the start of path 1
  freeSwaption(&S);
  freeLibor(&B);
}

TEST(LiborHelpers, SmallArithmetic) {
  const double a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
  EXPECT_EQ(ps_lmm(3, a, b), 32.0);
  EXPECT_EQ(maxi(1.0, 2.0), 2.0);
  EXPECT_EQ(ppos(-1.0), 0.0);
  EXPECT_EQ(ppos(2.0), 2.0);
  double buf[3] = {1, 1, 1};
  // Only the first two entries are cleared; the third shows that the count is respected.
  EXPECT_EQ(Set_to_Zero(buf, 2), 1);
  EXPECT_EQ(buf[0], 0.0);
  EXPECT_EQ(buf[2], 1.0);
}

TEST(LiborMeasure, NamesAndTheirErrors) {
  std::string msg;
  LiborEvolution ev = nullptr;
  EXPECT_EQ(Name_To_Measure(msg, "Spot", &ev), 1);
  EXPECT_EQ(ev, evolutionUnderSpotMeasure);
  EXPECT_EQ(Name_To_Measure(msg, "Fwd", &ev), 1);
  EXPECT_EQ(ev, evolutionUnderForwardMeasure);
  EXPECT_EQ(msg, "");
  // The lookup is case-sensitive. A failed one returns 0, writes the message and leaves the
  // earlier function in ev, so callers must test the result before using it.
  EXPECT_EQ(Name_To_Measure(msg, "spot", &ev), 0);
  EXPECT_EQ(ev, evolutionUnderForwardMeasure);
  EXPECT_EQ(msg, "Measure Error:(spot) is not good. Please, try with a valid Measure Name");
}

TEST_F(LiborFixture, SpotStepHasTheSummedDriftAndKeepsExpiredRates) {
  Volatility *V = nullptr;
  mallocVolatility(&V, 1, 0.2);
  putLiborToZero(L, 1);
  Libor *N = nullptr;
  // The -1 fill tells an entry the step skips from one it writes.
  mallocLibor(&N, 4, 0.5, -1.0);
  // The draw is a standard normal; the step multiplies it by sqrt(dt) itself.
  KovaVect *Z = kova_vect_create_from_scalar(1, 0.3);
  const double dt = 0.1, s = 0.2, dl = 0.5 * 0.05;
  EXPECT_EQ(evolutionUnderSpotMeasure(Z, L, N, V, dt, 0.0), 1);
  EXPECT_EQ(N->rate->array[0], -1.0);  // rate 0 is not written
  EXPECT_EQ(N->rate->array[1], 0.0);   // an expired rate stays expired
  // mu_i = sum over j = 1 .. i of delta L_j s^2 / (1 + delta L_j); L_1 = 0.
  for (int i = 2; i < 4; i++) {
    // The expired L_1 adds nothing, leaving i - 1 equal terms: one for rate 2, two for rate 3.
    // Each term is 0.025 * 0.04 / 1.025, about 0.000976.
    const double mu = (i - 1) * dl * s * s / (1.0 + dl);
    EXPECT_NEAR(N->rate->array[i],
                0.05 * std::exp((mu - 0.5 * s * s) * dt + std::sqrt(dt) * s * 0.3), 1e-15);
  }
  // In place gives the same state.
  evolutionUnderSpotMeasure(Z, L, L, V, dt, 0.0);
  // This holds only if drifts use the rates from before the step: the sum for rate 3 contains L_2,
  // which the same step overwrites. Rate 0 is left out because N still has its -1 there.
  for (int i = 1; i < 4; i++) EXPECT_EQ(L->rate->array[i], N->rate->array[i]);
  Libor *F = nullptr;
  mallocLibor(&F, 4, 0.5, 0.01);
  EXPECT_EQ(evolutionUnderForwardMeasure(Z, N, F, V, dt, 0.0), 1);
  // The forward step leaves the last rate unwritten, so the 0.01 from the allocation remains.
  EXPECT_EQ(F->rate->array[3], 0.01);
  kova_vect_free(&Z);
  freeLibor(&N);
  freeLibor(&F);
  freeVolatility(&V);
}

// The file name carries the test's name, so tests run side by side do not overwrite each other's
// list. TearDown removes it even after a failed assertion.
class LiborFile : public ::testing::Test {
 protected:
  std::string path;
  void SetUp() override {
    path = std::string("libor_list_") +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dat";
  }
  void TearDown() override { std::remove(path.c_str()); }
  void write(const char *text) {
    // Mode "w" truncates, so a test can call write repeatedly and each text replaces the last.
    std::FILE *f = std::fopen(path.c_str(), "w");
    std::fputs(text, f);
    std::fclose(f);
  }
};

TEST_F(LiborFile, ReadsRatesAndMaturities) {
  write("0.0412345678901234 t=0.5\n0.0423 t=1.0\n\n0.0434 t=1.5\n");
  Libor *L = nullptr;
  // The record starts with a single rate, so the reader has to make room for the three in the
  // file.
  mallocLibor(&L, 1, 1.0, 0.0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(readLiborFromFile(&L, path.c_str()), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(L->n, 3);
  EXPECT_DOUBLE_EQ(L->tenor, 0.5);
  EXPECT_DOUBLE_EQ(L->rate->array[0], 0.0412345678901234);
  EXPECT_DOUBLE_EQ(L->rate->array[2], 0.0434);
  // Maturities are the t values of the file, so entry 1 is 1.0, where mallocLibor would have set
  // 0.5.
  EXPECT_DOUBLE_EQ(L->maturity->array[1], 1.0);
  freeLibor(&L);
}

TEST_F(LiborFile, WarnsOnUnevenTenorAndRefusesBadContent) {
  Libor *L = nullptr;
  mallocLibor(&L, 2, 0.5, 0.05);
  write("0.04 t=0.5\n0.04 t=1.0\n0.04 t=2.0\n");
  testing::internal::CaptureStdout();
  // Gaps of 0.5 and then 1.0 only cause a warning. The list is still loaded, which is why the
  // refusals below must leave three rates.
  EXPECT_EQ(readLiborFromFile(&L, path.c_str()), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING, NO CONSTANT TENOR IN LIBOR LIST!");

  // In turn: a single line, which gives no spacing to take a tenor from; a line that does not
  // parse; times that decrease; and a time without its "t=".
  const char *bad[] = {"0.04 t=0.5\n", "0.04 t=0.5\nrubbish\n", "0.04 t=1\n0.04 t=0.5\n",
                       "0.04 t=0.5\n0.04 0.5\n"};
  for (const char *text : bad) {
    write(text);
    testing::internal::CaptureStdout();
    EXPECT_EQ(readLiborFromFile(&L, path.c_str()), 0) << text;
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(L->n, 3);  // left as it was
  }
  std::string many;
  // The spacing is even and every line is well formed, so the number of lines is the only ground
  // for refusal.
  for (int i = 1; i <= 101; i++) many += "0.04 t=" + std::to_string(i) + "\n";
  write(many.c_str());
  testing::internal::CaptureStdout();
  EXPECT_EQ(readLiborFromFile(&L, path.c_str()), 0);
  testing::internal::GetCapturedStdout();

  testing::internal::CaptureStdout();
  EXPECT_EQ(readLiborFromFile(&L, "no/such/libor.dat"), UNABLE_TO_OPEN_FILE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Le FICHIER N'A PU ETRE OUVERT. VERIFIER LE CHEMIN");
  freeLibor(&L);
}

}  // namespace
