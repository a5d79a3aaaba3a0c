// Dynamically created Mersenne twisters: refused exponents and ids, record
// fields, determinism, the period of the found parameters (checked
// independently through the minimal polynomial of the output bits), seeding
// and the generator records of id 14.
#include "kova/kova_rng.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Minimal polynomial of a bit sequence over GF(2) (Berlekamp-Massey);
// coefficient i of the result multiplies s[n - i].
std::vector<int> berlekamp_massey(const std::vector<int> &s) {
  std::vector<int> c{1}, b{1};
  int L = 0, m = 1;
  for (size_t n = 0; n < s.size(); ++n) {
    int d = s[n];
    for (int i = 1; i <= L; ++i) d ^= c[i] & s[n - i];
    if (d == 0) {
      ++m;
      continue;
    }
    std::vector<int> t = c;
    if (c.size() < b.size() + m) c.resize(b.size() + m, 0);
    for (size_t i = 0; i < b.size(); ++i) c[i + m] ^= b[i];
    if (2 * L <= static_cast<int>(n)) {
      L = static_cast<int>(n) + 1 - L;
      b = t;
      m = 1;
    } else {
      ++m;
    }
  }
  c.resize(static_cast<size_t>(L) + 1, 0);
  return c;
}

constexpr int P = 521;
using Poly = std::bitset<2 * P + 2>;

// a mod f, f of degree P given with bit P set.
Poly reduce(Poly a, const Poly &f) {
  for (int i = 2 * P; i >= P; --i)
    if (a[i]) a ^= f << (i - P);
  return a;
}

// True when x^(2^P) = x modulo f: with 2^P - 1 prime, f of degree P is then
// irreducible and primitive, so the sequence has the full period 2^P - 1.
bool full_period(const std::vector<int> &conn) {
  if (conn.size() != P + 1) return false;
  // Characteristic polynomial x^L + c1 x^(L-1) + ... + cL.
  Poly f;
  for (int i = 0; i <= P; ++i)
    if (conn[i]) f.set(P - i);
  Poly x;
  x.set(1);
  Poly y = x;
  for (int k = 0; k < P; ++k) {
    Poly sq;
    for (int i = 0; i < P; ++i)
      if (y[i]) sq.set(2 * i);
    y = reduce(sq, f);
  }
  return y == x;
}

std::vector<int> output_bits(KovaDcmt *d, int bit, int n) {
  std::vector<int> s(static_cast<size_t>(n));
  for (int &v : s) v = static_cast<int>((kova_dcmt_genrand(d) >> bit) & 1u);
  return s;
}

}  // namespace

TEST(Dcmt, RefusedExponentsAndIds) {
  const struct {
    int p;
    const char *msg;
  } table[] = {{520, "\"p\" is too small.\n"},
               {44498, "\"p\" is too large.\n"},
               {1000, "\"p\" is not a Mersenne exponent.\n"},
               // A valid Mersenne exponent whose state does not fit the record.
               {607, "\"p\" is too large.\n"}};
  for (const auto &row : table) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(get_mt_parameter_st(row.p, 4172), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), row.msg);
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(kova_dcmt_get_parameter_id(65536, 1), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\"id\" must be less than 65536\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(kova_dcmt_get_parameter_id(-1, 1), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\"id\" must be positive\n");
  int created = 7;
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_mt_parameters_st(3, 2, 1, &created), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\"id\" error\n");
  EXPECT_EQ(created, 0);
  // A failed creation gives no generator at all.
  testing::internal::CaptureStdout();
  EXPECT_EQ(kova_rng_dcmt_create_id(70000, 1), nullptr);
  testing::internal::GetCapturedStdout();
}

TEST(Dcmt, RecordFieldsDeterminismAndFullPeriod) {
  KovaDcmt *a = kova_dcmt_get_parameter_id(65535, 3128);
  KovaDcmt *b = kova_dcmt_get_parameter_id(65535, 3128);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::memcmp(a, b, sizeof(KovaDcmt)), 0);
  EXPECT_EQ(a->twist & 0xffffu, 65535u);
  EXPECT_TRUE((a->twist >> 31) & 1u);
  EXPECT_LT(a->twist, 1ul << 32);
  EXPECT_EQ(a->mid, 8);
  EXPECT_EQ(a->words, 17);
  EXPECT_EQ(a->sep_bits, 23);
  EXPECT_EQ(a->word_bits, 32);
  EXPECT_EQ(a->word_mask, 0xffffffffu);
  EXPECT_EQ(a->upper_mask, 0xff800000u);
  EXPECT_EQ(a->lower_mask, 0x007fffffu);
  EXPECT_EQ(a->shift_u, 12);
  EXPECT_EQ(a->shift_l, 18);
  EXPECT_EQ(a->shift_s, 7);
  EXPECT_EQ(a->shift_t, 15);
  EXPECT_NE(a->mask_b, 0u);
  EXPECT_NE(a->mask_c, 0u);
  EXPECT_LT(a->mask_b, 1ul << 32);
  EXPECT_LT(a->mask_c, 1ul << 32);

  // Seeding: 0 means 4357, and the first draw regenerates the words.
  kova_dcmt_sseed(a, 0);
  kova_dcmt_sseed(b, 4357);
  EXPECT_EQ(a->pos, 17);
  EXPECT_EQ(std::memcmp(a, b, sizeof(KovaDcmt)), 0);
  EXPECT_EQ(a->state_words[0], 4357u);

  // Independent period check: every output bit sequence of a full-period
  // twister has a primitive minimal polynomial of degree 521.
  for (int bit : {0, 17, 31}) {
    const std::vector<int> conn = berlekamp_massey(output_bits(a, bit, 4 * P));
    EXPECT_EQ(conn.size(), static_cast<size_t>(P + 1)) << bit;
    EXPECT_TRUE(full_period(conn)) << bit;
  }
  kova_dcmt_free(&a);
  kova_dcmt_free(&b);
  EXPECT_EQ(a, nullptr);
  kova_dcmt_free(&a);  // null accepted
}

TEST(Dcmt, SearchWithoutId) {
  KovaDcmt *c = kova_dcmt_get_parameter(3128);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE((c->twist >> 31) & 1u);
  kova_dcmt_sseed(c, 1);
  EXPECT_TRUE(full_period(berlekamp_massey(output_bits(c, 5, 4 * P))));
  for (int i = 0; i < 10000; ++i) ASSERT_LT(kova_dcmt_genrand_double(c), 1.0);
  kova_dcmt_free(&c);
}

TEST(Dcmt, ArraysOfGenerators) {
  int created = 0;
  KovaRng **rngs = kova_rng_dcmt_create_array(2, 4172, &created);
  ASSERT_NE(rngs, nullptr);
  ASSERT_EQ(created, 2);
  std::vector<std::vector<double>> streams;
  for (int i = 0; i < 2; ++i) {
    KovaRng *r = rngs[i];
    EXPECT_EQ(r->type, KOVA_RNG_DCMT);
    EXPECT_EQ(r->size_state, 224);
    const KovaDcmt *d = static_cast<const KovaDcmt *>(r->state);
    EXPECT_EQ(d->twist & 0xffffu, static_cast<uint64_t>(i));
    kova_rng_sseed(r, 99);  // same seed, different parameters
    std::vector<double> s(50);
    for (double &x : s) r->Compute(r, &x);
    streams.push_back(s);
  }
  EXPECT_NE(streams[0], streams[1]);
  for (int i = 0; i < 2; ++i) kova_rng_free(&rngs[i]);
  std::free(rngs);

  // An empty id range creates nothing.
  created = 5;
  testing::internal::CaptureStdout();
  EXPECT_EQ(kova_dcmt_create_array(0, 4172, &created), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\"id\" error\n");
  EXPECT_EQ(created, 0);
  kova_dcmt_free_array(nullptr, 3);
}

TEST(Dcmt, GeneratorOfId14) {
  // Created by id: the record replaces the zero block.
  KovaRng *r = kova_rng_dcmt_create_id(0, 3128);
  ASSERT_NE(r, nullptr);
  kova_rng_sseed(r, 0);
  KovaDcmt ref = *static_cast<KovaDcmt *>(r->state);
  double x;
  for (int i = 0; i < 100; ++i) {
    r->Compute(r, &x);
    ASSERT_EQ(x, kova_dcmt_genrand_double(&ref));
  }
  KovaRng *copy = kova_rng_copy(r);
  double y;
  r->Compute(r, &x);
  copy->Compute(copy, &y);
  EXPECT_EQ(x, y);
  kova_rng_free(&copy);
  kova_rng_free(&r);

  // Created empty: the first seeding creates the parameters.
  KovaRng *e = kova_rng_create(KOVA_RNG_DCMT);
  kova_rng_sseed(e, 5);
  const KovaDcmt *d = static_cast<const KovaDcmt *>(e->state);
  EXPECT_EQ(d->words, 17);
  EXPECT_TRUE((d->twist >> 31) & 1u);
  EXPECT_EQ(d->pos, 17);
  kova_rng_free(&e);

  // A twister record without parameters is never stepped past its words.
  KovaRng *z = kova_rng_create(KOVA_RNG_DCMT);
  z->Compute(z, &x);
  EXPECT_TRUE(std::isnan(x));
  kova_rng_free(&z);
}
