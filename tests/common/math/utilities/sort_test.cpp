/*
 * Checks an in-place ascending sort that works on elements 1 to n of its array, using std::sort as
 * the reference. Every case goes through one helper, which copies the input up by one place and
 * guards the unused element 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "common/math/utilities/sort.h"

namespace {

// Sorts a 1-based copy of v with Sort and compares with std::sort; the
// caller's element 0 must survive untouched.
void check_sorted(const std::vector<double> &v, const char *what) {
  std::vector<double> a(v.size() + 1);
  // Exactly representable, so the equality test below detects any write to element 0.
  a[0] = -12345.5;
  std::copy(v.begin(), v.end(), a.begin() + 1);
  Sort(v.size(), a.data());
  std::vector<double> ref = v;
  std::sort(ref.begin(), ref.end());
  ASSERT_EQ(a[0], -12345.5) << what << " n=" << v.size();
  // Compares with ==, so 0.0 and -0.0 may come out in either order.
  ASSERT_TRUE(std::equal(ref.begin(), ref.end(), a.begin() + 1)) << what << " n=" << v.size();
}

TEST(SortTest, MatchesStdSortOnPatterns) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  // Includes the empty array, where only element 0 exists.
  const size_t sizes[] = {0, 1, 2, 3, 6, 7, 8, 9, 15, 100, 4097, 30001};
  for (size_t n : sizes) {
    std::vector<double> v(n);
    for (auto &x : v) x = uni(rng);
    check_sorted(v, "random");
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    check_sorted(s, "sorted");
    std::reverse(s.begin(), s.end());
    check_sorted(s, "reversed");
    check_sorted(std::vector<double>(n, 3.25), "all equal");
    for (size_t i = 0; i < n; i++) v[i] = static_cast<double>(i % 3);
    check_sorted(v, "three values");
    // For n = 8: 0 1 2 3 4 3 2 1.
    for (size_t i = 0; i < n; i++) v[i] = static_cast<double>(i < n / 2 ? i : n - i);
    check_sorted(v, "organ pipe");
    for (size_t i = 0; i < n; i++) v[i] = static_cast<double>(i % 17);
    check_sorted(v, "sawtooth");
    // For n = 6: 6 1 4 3 2 5.
    for (size_t i = 0; i < n; i++) v[i] = static_cast<double>(i % 2 ? i : n - i);
    check_sorted(v, "interleaved");
  }
}

TEST(SortTest, SortsWithNegativeZeroInfinitiesAndDuplicates) {
  check_sorted({0.0, -0.0, 1e308, -1e308, HUGE_VAL, -HUGE_VAL, 2.0, 2.0, -5.0, 2.0, 0.5, 7.0},
               "mixed");
}

}  // namespace
