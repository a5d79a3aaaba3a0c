// Block draws: a fill of n normals or uniforms is the same stream, draw for
// draw and bit for bit, as n single draws, and leaves the generator (state,
// counter, spare normal) exactly where the single draws leave it.
#include "tests/kova/draws/draws_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Same bits (NaN-safe), so that a difference in the last digit fails.
bool same_bits(const std::vector<double> &a, const std::vector<double> &b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

void expect_same_record(const KovaRng *a, const KovaRng *b, const std::string &what) {
  EXPECT_EQ(a->counter, b->counter) << what;
  EXPECT_EQ(a->has_gauss, b->has_gauss) << what;
  EXPECT_EQ(std::memcmp(&a->gauss, &b->gauss, sizeof(double)), 0) << what;
  ASSERT_EQ(a->size_state, b->size_state) << what;
  if (a->size_state > 0) {
    EXPECT_EQ(std::memcmp(a->state, b->state, static_cast<size_t>(a->size_state)), 0) << what;
  }
}

// Every generator of the table that single draws are defined on: the
// pseudo-random ids, a created twister, and the quasi-random ids in
// dimension 1.
std::vector<std::pair<std::string, RngPtr>> all_generators() {
  std::vector<std::pair<std::string, RngPtr>> g;
  for (int id = KOVA_RNG_KNUTH; id <= KOVA_RNG_MERSENNE_RANDOM_SEED; ++id)
    g.emplace_back("id " + std::to_string(id), make_pseudo(id, 4357));
  RngPtr dcmt(kova_rng_dcmt_create_id(3, 4172));
  if (dcmt) kova_rng_sseed(dcmt.get(), 4172);
  g.emplace_back("dcmt", std::move(dcmt));
  for (int id = KOVA_RNG_SQRT; id <= KOVA_RNG_NIEDERREITER; ++id)
    g.emplace_back("quasi id " + std::to_string(id), make_quasi(id, 1));
  return g;
}

// One operation of a mixed sequence, applied either as a block or as the
// equivalent single draws.
struct Op {
  bool normal;
  long n;
};

std::vector<double> apply_block(KovaRng *g, const std::vector<Op> &ops) {
  std::vector<double> out;
  for (const Op &op : ops) {
    std::vector<double> v(static_cast<size_t>(op.n > 0 ? op.n : 0));
    if (op.normal)
      kova_rng_normal_fill(v.data(), op.n, g);
    else
      kova_rng_uni_fill(v.data(), op.n, g);
    out.insert(out.end(), v.begin(), v.end());
  }
  return out;
}

std::vector<double> apply_single(KovaRng *g, const std::vector<Op> &ops) {
  std::vector<double> out;
  for (const Op &op : ops)
    for (long k = 0; k < op.n; ++k) out.push_back(op.normal ? kova_rng_normal(g) : kova_rng_uni(g));
  return out;
}

TEST(BlockDraws, SameStreamAsSingleDrawsOnEveryGenerator) {
  // Odd and even counts, with and without a spare held at the start, a fill
  // that only takes the spare, empty and negative counts, fills mixed with
  // single draws and with uniform fills (which never touch the spare).
  const std::vector<std::vector<Op>> sequences = {
      {{true, 1000}},
      {{true, 1001}},
      {{true, 1}, {true, 2}, {true, 3}, {true, 4}},
      {{true, 3}, {true, 1}, {true, 0}, {true, -2}, {true, 5}},
      {{true, 7}, {false, 3}, {true, 1}, {false, 1}, {true, 2}},
      {{false, 501}, {true, 9}, {false, 0}, {true, 8}},
  };
  auto gens = all_generators();
  ASSERT_NE(gens[7].second, nullptr);  // the created twister
  for (auto &[name, g] : gens) {
    for (size_t s = 0; s < sequences.size(); ++s) {
      const std::string what = name + ", sequence " + std::to_string(s);
      RngPtr ref(kova_rng_copy(g.get()));
      // Block ops against single draws, then one single draw on each side
      // reads the spare or the next number from the same place.
      std::vector<double> block = apply_block(g.get(), sequences[s]);
      std::vector<double> single = apply_single(ref.get(), sequences[s]);
      EXPECT_TRUE(same_bits(block, single)) << what;
      expect_same_record(g.get(), ref.get(), what);
      std::vector<double> next_block = {kova_rng_normal(g.get())};
      std::vector<double> next_single = {kova_rng_normal(ref.get())};
      EXPECT_TRUE(same_bits(next_block, next_single)) << what;
    }
  }
}

// A step that delivers zeros between its values: the uniform fill and the
// first uniform of each Box-Muller pair redraw them as the single draws do.
void zero_laden_step(KovaRng *rng, double *out) {
  static const double cycle[] = {0.0, 0.5, 0.0, 0.0, 0.25, 0.875, 0.0, 0.125, 0.625};
  *out = cycle[rng->counter % 9];
  ++rng->counter;
}

TEST(BlockDraws, ZeroDrawsAreRedrawnAsInSingleDraws) {
  auto make = [] {
    RngPtr g(kova_rng_new());
    g->type = KOVA_RNG_KNUTH;
    g->Compute = zero_laden_step;
    g->rand_or_quasi = KOVA_MC;
    g->dimension = 1;
    g->counter = 1;
    return g;
  };
  const std::vector<Op> ops = {{false, 11}, {true, 5}, {true, 6}, {false, 2}, {true, 3}};
  RngPtr a = make(), b = make();
  std::vector<double> block = apply_block(a.get(), ops);
  std::vector<double> single = apply_single(b.get(), ops);
  EXPECT_TRUE(same_bits(block, single));
  for (size_t k = 0; k < 11; ++k) EXPECT_NE(block[k], 0.0) << k;
  EXPECT_EQ(a->counter, b->counter);
  EXPECT_EQ(a->has_gauss, b->has_gauss);
}

TEST(BlockDraws, IndexedFillsMatchIndexedSingleDraws) {
  // Slot 7 is seeded with the calendar time and is left out.
  for (int gen = 0; gen < 14; ++gen) {
    if (gen == KOVA_RNG_MERSENNE_RANDOM_SEED) continue;
    for (long n : {1L, 2L, 999L}) {
      ASSERT_EQ(kova_rand_init(gen, 1, n), 0);
      std::vector<double> block(static_cast<size_t>(2 * n)), single;
      kova_rand_normal_fill(block.data(), n, gen);
      kova_rand_uni_fill(block.data() + n, n, gen);
      const double after_block = kova_rand_normal(gen);
      ASSERT_EQ(kova_rand_init(gen, 1, n), 0);
      for (long k = 0; k < n; ++k) single.push_back(kova_rand_normal(gen));
      for (long k = 0; k < n; ++k) single.push_back(kova_rand_uni(gen));
      EXPECT_TRUE(same_bits(block, single)) << gen << " " << n;
      EXPECT_EQ(after_block, kova_rand_normal(gen)) << gen << " " << n;
    }
  }
  // The Gaussian cache fill draws the same stream as well.
  ASSERT_EQ(kova_rand_init(KOVA_RNG_KNUTH, 1, 5), 0);
  std::vector<double> cache;
  for (int k = 0; k < 5; ++k)
    cache.push_back(kova_rand_gauss(5, k == 0 ? 0 : 1, k, KOVA_RNG_KNUTH));
  cache.push_back(kova_rand_normal(KOVA_RNG_KNUTH));
  ASSERT_EQ(kova_rand_init(KOVA_RNG_KNUTH, 1, 5), 0);
  std::vector<double> single;
  for (int k = 0; k < 6; ++k) single.push_back(kova_rand_normal(KOVA_RNG_KNUTH));
  EXPECT_TRUE(same_bits(cache, single));
}

TEST(BlockDrawsDeathTest, QuasiRandomDimensionCheckedOnce) {
  const char *msg = "dimension cannot be changed for KOVA_QMC";
  EXPECT_DEATH(
      {
        RngPtr h = make_quasi(KOVA_RNG_HALTON, 2);
        double v[4];
        kova_rng_normal_fill(v, 4, h.get());
      },
      msg);
  EXPECT_DEATH(
      {
        RngPtr h = make_quasi(KOVA_RNG_SOBOL_I4, 3);
        double v[4];
        kova_rng_uni_fill(v, 4, h.get());
      },
      msg);
  // An empty fill draws nothing and so checks nothing, like zero single draws.
  RngPtr h = make_quasi(KOVA_RNG_HALTON, 2);
  const int c = h->counter;
  kova_rng_normal_fill(nullptr, 0, h.get());
  kova_rng_uni_fill(nullptr, 0, h.get());
  EXPECT_EQ(h->counter, c);
}

}  // namespace
