// Pseudo-random generators: MT19937 against the standard library's engine,
// seeding rules, degenerate seeds, and a moment / chi-square sanity check of
// every pseudo-random generator.
#include "kova/kova_rng.h"
#include "random/kova_rng_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

std::vector<double> draws(KovaRng *rng, int n) {
  std::vector<double> out(static_cast<size_t>(n));
  for (double &x : out) rng->Compute(rng, &x);
  return out;
}

std::vector<double> seeded_draws(int id, unsigned long seed, int n) {
  KovaRng *rng = kova_rng_create(id);
  kova_rng_sseed(rng, seed);
  std::vector<double> out = draws(rng, n);
  kova_rng_free(&rng);
  return out;
}

}  // namespace

TEST(MersenneTwister, MatchesStandardEngine) {
  KovaMtState st;
  // The published reference output: the 10000th draw from seed 5489.
  kova_mt_sseed(&st, 5489);
  unsigned long v = 0;
  for (int i = 0; i < 10000; ++i) v = kova_mt_genrand(&st);
  EXPECT_EQ(v, 4123659995ul);

  for (unsigned long seed : {4357ul, 1ul, 0xFFFFFFFFul}) {
    std::mt19937 ref(static_cast<std::mt19937::result_type>(seed));
    kova_mt_sseed(&st, seed);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(kova_mt_genrand(&st), ref()) << seed << " " << i;
  }
  // Generator id 6 is the twister scaled by 2^-32; seed 0 means 4357.
  std::mt19937 ref(4357);
  const std::vector<double> a = seeded_draws(6, 0, 3000);
  const std::vector<double> b = seeded_draws(6, 4357, 3000);
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(a[i], std::ldexp(static_cast<double>(ref()), -32));
    ASSERT_EQ(a[i], b[i]);
  }
  // Only the whole seed 0 selects the default: low word 0 gives mt[0] = 0.
  kova_mt_sseed(&st, 1ul << 32);
  EXPECT_EQ(st.mt[0], 0u);
  EXPECT_EQ(st.mti, 624);
}

TEST(PseudoRandom, SeedZeroSelectsTheDefault) {
  const struct {
    int id;
    unsigned long dflt;
  } table[] = {{0, 161803398}, {3, 1043618065}, {4, 437651926}, {5, 176355}, {6, 4357}};
  for (const auto &row : table)
    EXPECT_EQ(seeded_draws(row.id, 0, 200), seeded_draws(row.id, row.dflt, 200)) << row.id;
}

TEST(PseudoRandom, SeedsReducedIntoRange) {
  // TAUS keeps the low 18 bits (register 0 becomes 1); SHUFL reduces modulo
  // 2^31 - 1.
  EXPECT_EQ(seeded_draws(5, 262144, 100), seeded_draws(5, 1, 100));
  EXPECT_EQ(seeded_draws(5, 262144 + 77, 100), seeded_draws(5, 77, 100));
  EXPECT_EQ(seeded_draws(3, 2147483648ul, 100), seeded_draws(3, 1, 100));
  // Seeds that would put a generator on its fixed point 0 give a live stream.
  for (const auto &[id, seed] :
       {std::pair{3, 2147483647ul}, std::pair{3, 4294967294ul}, std::pair{4, 2147483563ul},
        std::pair{4, 2147483399ul}, std::pair{1, 1ul << 32}, std::pair{2, 1ul << 33},
        std::pair{0, 1ul << 63}, std::pair{0, ~0ul}}) {
    const std::vector<double> x = seeded_draws(id, seed, 1000);
    double mean = 0;
    for (double v : x) {
      ASSERT_TRUE(v >= 0.0 && v <= 1.0) << id;
      mean += v / 1000;
    }
    EXPECT_NEAR(mean, 0.5, 0.05) << id << " seed " << seed;
  }
}

TEST(PseudoRandom, ReseedingRestartsTheSequence) {
  for (int id : {0, 1, 2, 3, 4, 5, 6, 14}) {
    KovaRng *rng = kova_rng_create(id);
    kova_rng_sseed(rng, 987654321);
    const std::vector<double> first = draws(rng, 100);
    draws(rng, 37);
    kova_rng_sseed(rng, 987654321);
    EXPECT_EQ(draws(rng, 100), first) << id;
    EXPECT_EQ(rng->counter, 101);
    kova_rng_sseed(rng, 987654322);
    EXPECT_NE(draws(rng, 100), first) << id;
    kova_rng_free(&rng);
  }
}

TEST(PseudoRandom, EqualComponentsOfTheCombinedRecursions) {
  // With both components equal after a step, MRGK3 gives 0 and MRGK5 gives 1.
  KovaRng *r3 = kova_rng_create(1);
  Mrgk3State *s3 = static_cast<Mrgk3State *>(r3->state);
  for (int i = 0; i < 3; ++i) s3->x1[i] = s3->x2[i] = 0.0;
  r3->counter = 1;
  double x = -1;
  r3->Compute(r3, &x);
  EXPECT_EQ(x, 0.0);
  kova_rng_free(&r3);
  KovaRng *r5 = kova_rng_create(2);
  Mrgk5State *s5 = static_cast<Mrgk5State *>(r5->state);
  for (int i = 0; i < 5; ++i) s5->x1[i] = s5->x2[i] = 0.0;
  r5->Compute(r5, &x);
  EXPECT_EQ(x, 1.0);
  kova_rng_free(&r5);
}

// Mean, variance, 100-bin chi-square and lag-1 correlation over 10^6 draws.
// Thresholds are about five standard deviations, so a sound generator fails
// with negligible probability while a biased or stuck one fails at once.
class PseudoRandomSanity : public testing::TestWithParam<int> {};

TEST_P(PseudoRandomSanity, UniformOverAMillionDraws) {
  const int n = 1000000;
  {
    const int id = GetParam();
    KovaRng *rng = kova_rng_create(id);
    kova_rng_sseed(rng, 0);
    std::vector<long> bins(100, 0);
    double sum = 0, sum2 = 0, lag = 0, prev = 0.5;
    for (int i = 0; i < n; ++i) {
      double u;
      rng->Compute(rng, &u);
      ASSERT_TRUE(u >= 0.0 && u <= 1.0) << id;
      sum += u;
      sum2 += u * u;
      lag += (u - 0.5) * (prev - 0.5);
      prev = u;
      ++bins[static_cast<size_t>(u >= 1.0 ? 99 : static_cast<int>(u * 100))];
    }
    const double mean = sum / n, var = sum2 / n - mean * mean;
    EXPECT_NEAR(mean, 0.5, 5 * std::sqrt(1.0 / 12 / n)) << kova_rng_get_name(id) << id;
    EXPECT_NEAR(var, 1.0 / 12, 5 * std::sqrt(1.0 / 180 / n)) << id;
    EXPECT_NEAR(lag / n, 0.0, 5 * (1.0 / 12) / std::sqrt(n)) << id;
    double chi2 = 0;
    for (long b : bins) chi2 += (b - n / 100.0) * (b - n / 100.0) / (n / 100.0);
    // 99 degrees of freedom: mean 99, sd 14.07.
    EXPECT_LT(chi2, 99 + 5 * 14.07) << id;
    EXPECT_GT(chi2, 99 - 4.5 * 14.07) << id;
    EXPECT_EQ(rng->counter, n + 1);
    kova_rng_free(&rng);
  }
}

INSTANTIATE_TEST_SUITE_P(AllPseudoRandom, PseudoRandomSanity,
                         testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 14));

namespace {

// KNUTH is the published subtractive generator: the test transcribes the
// algorithm (55-entry table seeded from 161803398 - 1 through the 21 i mod 55
// shuffle, four warming passes with lag 31, then
// x_n = x_(n-55) - x_(n-24) mod 10^9) and compares the streams number for
// number. The recursion makes outputs 24 and 55 draws apart exactly
// dependent: u_n < u_(n-55) holds exactly when u_(n-24) < u_(n-55), an event
// pair that independent uniforms make agree with probability 2/3. That is
// what biases simulations whose draws per path meet these lags (the README
// says so); the Mersenne twister shows the independent value.
TEST(PseudoRandom, KnuthIsTheSubtractiveGeneratorWithItsLaggedDependence) {
  constexpr long kBig = 1000000000;
  long ma[56] = {};
  long mj = 161803398 - 1, mk = 1;
  ma[55] = mj;
  for (int i = 1; i <= 54; i++) {
    const int ii = (21 * i) % 55;
    ma[ii] = mk;
    mk = mj - mk;
    if (mk < 0) mk += kBig;
    mj = ma[ii];
  }
  for (int k = 0; k < 4; k++)
    for (int i = 1; i <= 55; i++) {
      ma[i] -= ma[1 + (i + 30) % 55];
      if (ma[i] < 0) ma[i] += kBig;
    }
  int next = 0, nextp = 31;
  KovaRng *knuth = kova_rng_create(KOVA_RNG_KNUTH);
  kova_rng_sseed(knuth, 0);  // the default seed, 161803398
  const std::vector<double> u = draws(knuth, 100000);
  for (size_t n = 0; n < u.size(); n++) {
    if (++next == 56) next = 1;
    if (++nextp == 56) nextp = 1;
    long x = ma[next] - ma[nextp];
    if (x < 0) x += kBig;
    ma[next] = x;
    ASSERT_EQ(u[n], static_cast<double>(x) / kBig) << n;
  }
  kova_rng_free(&knuth);
  const auto agreement = [](const std::vector<double> &v) {
    long same = 0, total = 0;
    for (size_t n = 55; n < v.size(); n++, total++)
      same += (v[n] < v[n - 55]) == (v[n - 24] < v[n - 55]);
    return static_cast<double>(same) / total;
  };
  EXPECT_EQ(agreement(u), 1.0);
  KovaRng *mt = kova_rng_create(KOVA_RNG_MERSENNE);
  kova_rng_sseed(mt, 0);
  EXPECT_NEAR(agreement(draws(mt, 100000)), 2.0 / 3.0, 0.01);
  kova_rng_free(&mt);
}

}  // namespace
