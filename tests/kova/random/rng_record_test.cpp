// The generator record: names, creation and initialisation, copies, clones,
// the static generators.
#include "kova/kova_rng.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// KOVA_RNG_NB_IDS bounds the loop, so it must not exceed the 15 entries of names, or the loop
// reads past the array. Ids 6 and 7 share the name MERSENNE, so a name alone does not identify a
// generator.
TEST(RngRecord, NamesByIndex) {
  const char *names[] = {"Knuth",      "MRGK3",    "MRGK5",    "SHUFL",        "LECUYER",
                         "TAUSWORTHE", "MERSENNE", "MERSENNE", "SQTR",         "HALTON",
                         "FAURE",      "SOBOL_I4", "SOBOL_I8", "NIEDERREITER", "DCMT"};
  for (int id = 0; id < KOVA_RNG_NB_IDS; ++id) EXPECT_STREQ(kova_rng_get_name(id), names[id]);
  for (int id : {15, -1, -100, 1 << 30}) EXPECT_STREQ(kova_rng_get_name(id), "Undefined generator");
}

TEST(RngRecord, CreateUnknownIdPrintsAndGivesNull) {
  for (int id : {15, -1}) {
    testing::internal::CaptureStdout();
    KovaRng *rng = kova_rng_create(id);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown generator type\n");
    EXPECT_EQ(rng, nullptr);
  }
}

TEST(RngRecord, CreateFillsFromTheGeneratorTable) {
  // Sizes are byte counts written as literals rather than sizeof, so a change in the layout of a
  // state structure shows up here.
  const struct {
    int id, kind, size;
    KovaRngStepFunc step;
  } table[] = {{0, KOVA_MC, 464, KNUTH},         {1, KOVA_MC, 48, MRGK3},
               {2, KOVA_MC, 80, MRGK5},          {3, KOVA_MC, 272, SHUFL},
               {4, KOVA_MC, 280, LECUYER},       {5, KOVA_MC, 32, TAUS},
               {6, KOVA_MC, 5000, MERSENNE},     {7, KOVA_MC, 5000, MERSENNE},
               {8, KOVA_QMC, 3600, SQRT},        {9, KOVA_QMC, 1200, HALTON},
               {10, KOVA_QMC, 4, FAURE},         {11, KOVA_QMC, 137772, I4_SOBOL},
               {12, KOVA_QMC, 559960, I8_SOBOL}, {13, KOVA_QMC, 136, NIEDERREITER},
               {14, KOVA_MC, 224, DYNAMIC_MT}};
  for (const auto &row : table) {
    KovaRng *rng = kova_rng_create(row.id);
    ASSERT_NE(rng, nullptr);
    EXPECT_EQ(rng->object.type, KOVA_RNG_TYPE);
    EXPECT_EQ(rng->object.parent_type, KOVA_RNG_TYPE);
    EXPECT_STREQ(rng->object.label, "KovaRng");
    EXPECT_EQ(rng->object.nref, 0);
    EXPECT_EQ(rng->object.destroy, reinterpret_cast<KovaDestroyFunc>(&kova_rng_free));
    EXPECT_EQ(rng->type, row.id);
    EXPECT_EQ(rng->rand_or_quasi, row.kind);
    EXPECT_EQ(rng->size_state, row.size);
    EXPECT_EQ(rng->dimension, 0);
    EXPECT_EQ(rng->counter, 0);
    const unsigned char *st = static_cast<const unsigned char *>(rng->state);
    std::vector<unsigned char> zero(static_cast<size_t>(row.size), 0);
    // Comparing all size_state bytes, not single fields, shows that a freshly created generator
    // has an entirely zero state, whatever its id.
    EXPECT_EQ(std::memcmp(st, zero.data(), zero.size()), 0);
    EXPECT_EQ(rng->Compute, row.step);
    kova_rng_free(&rng);
    EXPECT_EQ(rng, nullptr);
  }
  KovaRng *none = nullptr;
  kova_rng_free(&none);  // a null pointer is accepted
  EXPECT_EQ(none, nullptr);
}

TEST(RngRecord, NewIsUninitialisedAndReinitDoesNotLeak) {
  // Type -1 with a null state and a null Compute marks a record that is not initialised; it cannot
  // be drawn from until kova_rng_init has succeeded.
  KovaRng *rng = kova_rng_new();
  ASSERT_NE(rng, nullptr);
  EXPECT_EQ(rng->type, -1);
  EXPECT_EQ(rng->state, nullptr);
  EXPECT_EQ(rng->Compute, nullptr);
  // Re-initialising releases the previous block (checked by the leak detector).
  kova_rng_init(rng, 11);
  kova_rng_init(rng, 6);
  EXPECT_EQ(rng->size_state, 5000);
  testing::internal::CaptureStdout();
  // A failed initialisation does not keep the generator 6 set up before: the record goes back to
  // the values kova_rng_new gave it, and kova_rng_free must still accept it.
  kova_rng_init(rng, 99);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown generator type\n");
  EXPECT_EQ(rng->type, -1);
  EXPECT_EQ(rng->state, nullptr);
  kova_rng_free(&rng);
}

TEST(RngRecord, StaticGenerators) {
  EXPECT_EQ(KovaRngArray[14], nullptr);
  EXPECT_EQ(kova_rng_get_from_id(3), &KovaRngShufl);
  EXPECT_EQ(kova_rng_get_from_id(14), nullptr);
  KovaRng *const expected[] = {
      &KovaRngKnuth,   &KovaRngMrgk3,       &KovaRngMrgk5,    &KovaRngShufl,
      &KovaRngLecuyer, &KovaRngTausworthe,  &KovaRngMersenne, &KovaRngMersenneRandomSeed,
      &KovaRngSqrt,    &KovaRngHalton,      &KovaRngFaure,    &KovaRngSobolI4,
      &KovaRngSobolI8, &KovaRngNiederreiter};
  // The loop stops before id 14, whose slot is null and would be dereferenced below.
  for (int id = 0; id < 14; ++id) {
    KovaRng *rng = KovaRngArray[id];
    EXPECT_EQ(rng, expected[id]);
    EXPECT_EQ(rng->type, id);
    EXPECT_EQ(rng->object.type, KOVA_RNG_TYPE);
    EXPECT_NE(rng->Compute, nullptr);
    EXPECT_NE(rng->state, nullptr);
    EXPECT_EQ(rng->rand_or_quasi, id >= 8 ? KOVA_QMC : KOVA_MC);
  }
  EXPECT_EQ(KovaRngSobolI8.Compute, &I8_SOBOL);
  EXPECT_EQ(KovaRngSobolI4.size_state, 137772);
  // Releasing a static generator is refused and leaves it usable.
  KovaRng *s = &KovaRngKnuth;
  kova_rng_free(&s);
  // For a created generator the pointer would now be null; here it must keep its value.
  EXPECT_EQ(s, &KovaRngKnuth);
}

// A copy (and a clone) of a generator that has been drawn from continues the
// same sequence, for both kinds.
TEST(RngRecord, CopyAndCloneContinueTheSequence) {
  for (int id : {0, 3, 6, 9, 11, 13}) {
    KovaRng *rng = kova_rng_create(id);
    ASSERT_NE(rng, nullptr);
    // Only the first dim values are compared: one value per call for the pseudo-random generators,
    // three coordinates for the quasi-random ones.
    const int dim = rng->rand_or_quasi == KOVA_QMC ? 3 : 1;
    if (rng->rand_or_quasi == KOVA_QMC)
      ASSERT_EQ(kova_rng_sdim(rng, dim), 0);
    else
      kova_rng_sseed(rng, 12345);
    std::vector<double> a(3), b(3), c(3);
    // Drawing 17 times first moves the state away from its start, so a copy that merely restarted
    // the sequence would differ at the first comparison.
    for (int i = 0; i < 17; ++i) rng->Compute(rng, a.data());
    KovaRng *copy = kova_rng_copy(rng);
    ASSERT_NE(copy, nullptr);
    // The target starts as generator 2 with an 80-byte state, so cloning has to change both its
    // type and its state size, for example to 5000 bytes for id 6.
    KovaRng *clone = kova_rng_create(2);
    kova_rng_clone(clone, rng);
    EXPECT_EQ(copy->dimension, rng->dimension);
    EXPECT_EQ(copy->counter, rng->counter);
    EXPECT_EQ(clone->type, id);
    // The three generators advance in turn. If they shared one state block, rng would take draw 18
    // and copy draw 19, and the comparison would fail.
    for (int i = 0; i < 40; ++i) {
      rng->Compute(rng, a.data());
      copy->Compute(copy, b.data());
      clone->Compute(clone, c.data());
      for (int k = 0; k < dim; ++k) {
        EXPECT_EQ(a[k], b[k]) << id;
        EXPECT_EQ(a[k], c[k]) << id;
      }
    }
    kova_rng_free(&rng);
    kova_rng_free(&copy);
    kova_rng_free(&clone);
  }
}

TEST(RngRecord, SeedAndDimensionAdvice) {
  KovaRng *h = kova_rng_create(9);
  ASSERT_EQ(kova_rng_sdim(h, 2), 0);
  double x[2];
  h->Compute(h, x);
  h->Compute(h, x);
  testing::internal::CaptureStdout();
  kova_rng_sseed(h, 7);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "For KOVA_QMC rng, You should use kova_rng_sdim instead of kova_rng_sseed\n");
  // Two points were drawn already, so without a restart this would be point 3, (0.75, 1/9). Point
  // 1 has the single digit 1 in bases 2 and 3, which gives 1/2 and 1/3.
  h->Compute(h, x);  // restarts at point 1
  EXPECT_EQ(x[0], 0.5);
  EXPECT_DOUBLE_EQ(x[1], 1.0 / 3.0);
  kova_rng_free(&h);

  KovaRng *k = kova_rng_create(0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(kova_rng_sdim(k, 3), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "For KOVA_MC rng, you shoud use kova_rng_sseed instead of kova_rng_sdim\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(kova_rng_sdim(k, 0), 1);  // no message for a non-positive dimension
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  kova_rng_free(&k);
}
