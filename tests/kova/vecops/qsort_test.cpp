/*
 * Checks a strided sort that can carry an array of int companions along with the data. A shared
 * helper sorts, compares with std::sort and confirms that the companions still name where their
 * values came from; it is fed random and structured inputs in both directions. The remaining tests
 * cover what that comparison cannot: comparator results for NaN and extreme ints, the order of
 * equal entries in short ranges, the place of NaN entries, and elements larger than a double.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "kova/kova_qsort.h"

namespace {

// Sorts every stride-th entry of data (with companions every tstride-th entry
// of t when use_index) and checks against std::sort of the same values.
template <class T>
void check_against_std_sort(std::vector<T> data, int stride, int tstride, bool use_index,
                            bool increasing, KovaCmpFunc cmp) {
  const int n = static_cast<int>(data.size()) / stride;
  std::vector<T> values(n);
  for (int k = 0; k < n; k++) values[k] = data[k * stride];
  // The extra slot lies past the last companion, so a write beyond the end replaces its -7 and is
  // caught below. It also keeps the array non-empty when n is 0.
  std::vector<int> t(static_cast<std::size_t>(n) * tstride + 1, -7);
  // Each companion starts as its own position, so after the sort it tells which old position its
  // value had.
  for (int k = 0; k < n; k++) t[k * tstride] = k;
  const std::vector<T> before = data;
  const std::vector<int> t_before = t;

  kova_qsort(data.data(), n, sizeof(T), stride, use_index ? t.data() : nullptr, tstride,
             use_index ? 1 : 0, cmp);

  // Equal values cannot be told apart in this comparison, so it holds even though neither sort
  // promises to keep ties in order.
  std::vector<T> expected = values;
  if (increasing)
    std::sort(expected.begin(), expected.end());
  else
    std::sort(expected.begin(), expected.end(), std::greater<T>());
  for (int k = 0; k < n; k++) ASSERT_EQ(data[k * stride], expected[k]) << "n=" << n << " k=" << k;
  // Entries between the strided ones are untouched.
  for (std::size_t p = 0; p < data.size(); p++)
    if (p % stride != 0 || static_cast<int>(p / stride) >= n) {
      ASSERT_EQ(data[p], before[p]);
    }
  if (use_index) {
    // Comparing values alone would accept a companion used twice among ties: with values 4, 4 the
    // companions 0, 0 both name a 4. Counting each source exactly once rules that out.
    std::vector<int> seen(n, 0);
    for (int k = 0; k < n; k++) {
      const int src = t[k * tstride];
      ASSERT_GE(src, 0);
      ASSERT_LT(src, n);
      seen[src]++;
      ASSERT_EQ(data[k * stride], values[src]);  // the companion names the old position
    }
    for (int k = 0; k < n; k++) ASSERT_EQ(seen[k], 1);
    for (std::size_t p = 0; p < t.size(); p++)
      if (p % tstride != 0 || static_cast<int>(p / tstride) >= n) {
        ASSERT_EQ(t[p], t_before[p]);
      }
  } else {
    ASSERT_EQ(t, t_before);
  }
}

TEST(KovaQsort, AgreesWithStdSortOnRandomInputs) {
  std::mt19937 gen(12345);
  // The sizes include the empty and one-entry cases and sit closely around 7, because shorter
  // ranges are handled by insertion sort alone.
  const int sizes[] = {0, 1, 2, 5, 6, 7, 8, 13, 40, 41, 42, 100, 257, 1000};
  for (int n : sizes) {
    for (int spread : {3, 1000000}) {  // many ties, then nearly distinct
      for (int stride : {1, 3}) {
        for (bool use_index : {false, true}) {
          // A spread of 3 leaves only the 7 values from -3 to 3, so 1000 entries are full of ties.
          std::uniform_int_distribution<int> pick(-spread, spread);
          std::vector<double> d(static_cast<std::size_t>(n) * stride);
          std::vector<int> i(static_cast<std::size_t>(n) * stride);
          // Multiples of 0.25 of this size are exact in a double, so the equality checks need no
          // tolerance.
          for (auto &x : d) x = pick(gen) * 0.25;
          for (auto &x : i) x = pick(gen);
          // With a data stride of 3 the companion stride is 2, so code that mixes up the two
          // strides fails.
          const int tstride = stride == 1 ? 1 : 2;
          // The helper takes its data by value, so d and i are still unsorted for the second
          // direction.
          check_against_std_sort(d, stride, tstride, use_index, true, &__kova_cmp_i);
          check_against_std_sort(d, stride, tstride, use_index, false, &__kova_cmp_d);
          check_against_std_sort(i, stride, tstride, use_index, true, &__kova_int_cmp_i);
          check_against_std_sort(i, stride, tstride, use_index, false, &__kova_int_cmp_d);
        }
      }
    }
  }
}

TEST(KovaQsort, StructuredInputs) {
  const int n = 2000;
  std::vector<std::vector<double>> inputs;
  std::vector<double> v(n);
  std::iota(v.begin(), v.end(), 0.0);
  inputs.push_back(v);  // sorted
  std::reverse(v.begin(), v.end());
  inputs.push_back(v);                                       // reversed
  inputs.push_back(std::vector<double>(n, 4.0));             // all equal
  // With n = 2000 the values climb to 1000 at k = 1000 and then fall to 1 at the end, so most
  // values occur twice, far apart.
  for (int k = 0; k < n; k++) v[k] = k < n / 2 ? k : n - k;  // organ pipe
  inputs.push_back(v);
  for (int k = 0; k < n; k++) v[k] = k % 2;  // two values
  inputs.push_back(v);
  for (const auto &in : inputs)
    for (bool use_index : {false, true}) {
      check_against_std_sort(in, 1, 1, use_index, true, &__kova_cmp_i);
      check_against_std_sort(in, 1, 1, use_index, false, &__kova_cmp_d);
    }
}

TEST(KovaQsort, Comparators) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double a, b;
    int inc, dec;
  };
  // Each row holds a, b and the expected results of the increasing and the decreasing comparator.
  // With a NaN on either side both return 1 whichever way the arguments are given, so the sign
  // alone does not tell where a NaN belongs. The two zeros compare equal.
  const Case cases[] = {{1, 2, -1, 1},  {2, 1, 1, -1},  {3, 3, 0, 0},    {0.0, -0.0, 0, 0},
                        {nan, 1, 1, 1}, {1, nan, 1, 1}, {nan, nan, 1, 1}};
  for (const Case &c : cases) {
    EXPECT_EQ(__kova_cmp_i(&c.a, &c.b), c.inc) << c.a << " " << c.b;
    EXPECT_EQ(__kova_cmp_d(&c.a, &c.b), c.dec) << c.a << " " << c.b;
  }
  const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  EXPECT_EQ(__kova_int_cmp_i(&lo, &hi), -1);  // no overflow from a subtraction
  EXPECT_EQ(__kova_int_cmp_i(&hi, &lo), 1);
  EXPECT_EQ(__kova_int_cmp_d(&lo, &hi), 1);
  EXPECT_EQ(__kova_int_cmp_d(&hi, &hi), 0);
}

TEST(KovaQsort, EqualEntriesKeepTheirOrderInShortRanges) {
  // Below 7 entries only insertion sort runs, and it never exchanges equal
  // neighbours: the companions of equal values stay in their original order.
  double x[6] = {2, 1, 2, 1, 2, 1};
  int t[6] = {0, 1, 2, 3, 4, 5};
  // The three ones stood at positions 1, 3, 5 and the twos at 0, 2, 4, so that is the companion
  // order a stable result must show. The 8 is the size of a double.
  kova_qsort(x, 6, 8, 1, t, 1, 1, &__kova_cmp_i);
  const int expected[6] = {1, 3, 5, 0, 2, 4};
  for (int k = 0; k < 6; k++) EXPECT_EQ(t[k], expected[k]);
}

TEST(KovaQsort, NanEntriesGoLastInBothOrders) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937 gen(7);
  for (int n : {5, 50, 500}) {
    for (KovaCmpFunc cmp : {&__kova_cmp_i, &__kova_cmp_d}) {
      std::vector<double> x(n);
      std::uniform_real_distribution<double> u(-1, 1);
      // The first draw only decides, making about one entry in five a NaN, and a second draw gives
      // the value. Numbers below -0.6 therefore still occur.
      for (auto &v : x) v = u(gen) < -0.6 ? nan : u(gen);
      std::vector<int> t(n);
      std::iota(t.begin(), t.end(), 0);
      const std::vector<double> orig = x;
      kova_qsort(x.data(), n, 8, 1, t.data(), 1, 1, cmp);
      // After the sort the numbers must fill positions 0 to nnum - 1 and the NaN entries the rest.
      const int nnum = static_cast<int>(
          std::count_if(orig.begin(), orig.end(), [](double v) { return !std::isnan(v); }));
      for (int k = 0; k < n; k++) {
        EXPECT_EQ(std::isnan(x[k]), k >= nnum);
        if (k >= nnum) {
          // A NaN never equals itself, so the companion is checked with isnan instead of by
          // equality.
          EXPECT_TRUE(std::isnan(orig[t[k]]));
        } else {
          EXPECT_EQ(x[k], orig[t[k]]);
        }
        // The pair is compared only while both entries are numbers, because a comparison with NaN
        // is false and would fail the check.
        if (k > 0 && k < nnum) {
          if (cmp == &__kova_cmp_i)
            EXPECT_LE(x[k - 1], x[k]);
          else
            EXPECT_GE(x[k - 1], x[k]);
        }
      }
    }
  }
}

// Elements of other sizes are exchanged byte by byte.
struct Pair {
  double key;
  // The comparator ignores this field. The test sets it to -key, so an exchange that moves only
  // part of an element breaks the match.
  double payload;
};
int cmp_pair(const void *a, const void *b) {
  const double x = static_cast<const Pair *>(a)->key, y = static_cast<const Pair *>(b)->key;
  return x < y ? -1 : (x > y ? 1 : 0);
}

TEST(KovaQsort, OtherElementSizes) {
  std::mt19937 gen(3);
  std::uniform_int_distribution<int> pick(0, 1000);
  std::vector<Pair> p(300);
  for (auto &e : p) {
    e.key = pick(gen);
    e.payload = -e.key;
  }
  kova_qsort(p.data(), 300, sizeof(Pair), 1, nullptr, 1, 0, &cmp_pair);
  for (std::size_t k = 0; k < p.size(); k++) {
    EXPECT_EQ(p[k].payload, -p[k].key);
    if (k > 0) {
      EXPECT_LE(p[k - 1].key, p[k].key);
    }
  }
}

}  // namespace
