// Constraint vectors of the Levy processes and diffusions: the entries of
// each kind on records built by the creators (so that record positions, not
// argument order, are what is read), the dispatchers, and the refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/levy/levy_constraints.h"

namespace {

// Copies the vector's contents out, so that a whole vector can be compared exactly in one
// EXPECT_EQ. The tests use it where a call must leave the old entries untouched.
std::vector<double> entries(const KovaVect *c) {
  return std::vector<double>(c->array, c->array + c->size);
}

// Sizes are compared first because the loop indexes c->array by the length of want. A failed
// ASSERT leaves only this helper: the calling test goes on, and what names the kind that failed.
void expect_entries(const KovaVect *c, const std::vector<double> &want, const char *what) {
  ASSERT_EQ(c->size, static_cast<int>(want.size())) << what;
  for (std::size_t k = 0; k < want.size(); ++k)
    EXPECT_NEAR(c->array[k], want[k], 1e-14) << what << " entry " << k;
}

TEST(LevyConstraints, ProcessKindsAndTheirDispatch) {
  // Most entries are distances to a bound, positive while the parameter is inside it. In kind 4,
  // the value 0.8 gives 0.99 - 0.8 = 0.19 and 0.8 - 0.01 = 0.79, while 1.5 gives 1.99 - 1.5 = 0.49
  // and 1.5 - 0.01 = 1.49. In kind 5, the value -0.1 gives 2.1 and 1.9, its distances to 2 and -2.
  struct Case {
    int type;
    std::vector<double> values;  // record order
    std::vector<double> want;
  } cases[] = {
      {3, {0.5, 0.8, 3.0, 7.0}, {0.4999, 0.7, 1.1, 2.9999, 4.0}},  // C, Y, G, M
      {4, {0.5, 0.7, 2.0, 3.0, 0.8, 1.5}, {0.4, 0.6, 1.8, 2.8, 8.0, 7.0, 0.19, 0.79, 0.49, 1.49}},
      {5, {0.2, -0.1, 0.3}, {0.1999, 2.1, 1.9, 0.2999}},
      {6, {15.0, -3.0, 0.5}, {35.0, 5.0, 2.0, 8.0, 5.0, 5.5}},
      {7, {0.3, -0.5, 0.4}, {0.2999, -0.5001, 0.3999}},
      {8, {0.1, 2.0, 3.0, 0.5}, {0.0999, 1.9999, 2.9999, 0.4999}},
  };
  for (const Case &c : cases) {
    Levy_process *L = Levy_process_create_from_vect(c.type, c.values.data());
    ASSERT_NE(L, nullptr);
    // Starts at size 2, which no case wants, and filled with 42, so the call has to resize the
    // vector and overwrite what it held.
    KovaVect *v = kova_vect_create_from_scalar(2, 42.0);
    EXPECT_EQ(Levy_process_constraints(v, L), 0);
    expect_entries(v, c.want, ("process kind " + std::to_string(c.type)).c_str());
    kova_vect_free(&v);
    Levy_process_free(&L);
  }
  // The typed forms read the same positions (CGMY's creator takes Y last).
  std::int64_t st = 1;
  // Same parameters as kind 3 above in another argument order, so the same five entries must come
  // out. Reading by argument position would take 3.0 for Y.
  CGMY_process *cgmy = CGMY_process_create(&st, 0.5, 3.0, 7.0, 0.8);
  KovaVect *v = kova_vect_create(0);
  EXPECT_EQ(CGMY_process_constraints(v, cgmy), 0);
  expect_entries(v, {0.4999, 0.7, 1.1, 2.9999, 4.0}, "CGMY creator");
  std::free(cgmy);
  kova_vect_free(&v);
}

// These two kinds print a notice, return 0 and leave the vector as it was. A zero status therefore
// does not prove that constraints were written.
TEST(LevyConstraints, BlackScholesAndMertonHaveNoneYet) {
  const double bs[2] = {0.04, 0.05};
  const double merton[5] = {0.04, 0.05, -0.1, 0.2, 1.0};
  // Both arrays decay to pointers inside the pairs, which gives the two pairs one type although
  // the arrays have 2 and 5 elements.
  for (auto [type, values] : {std::pair{1, bs}, std::pair{2, merton}}) {
    Levy_process *L = Levy_process_create_from_vect(type, values);
    KovaVect *v = kova_vect_create_from_scalar(3, 7.0);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(Levy_process_constraints(v, L), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "to do \n");
    EXPECT_EQ(entries(v), (std::vector<double>{7.0, 7.0, 7.0}));
    kova_vect_free(&v);
    Levy_process_free(&L);
  }
}

// One vector serves every kind in turn and starts empty, so each call must set the size itself,
// growing (11 to 17 entries) as well as shrinking (17 to 10).
TEST(LevyConstraints, DiffusionKinds) {
  std::int64_t st = 1;
  KovaVect *v = kova_vect_create(0);

  // st starts at 1, so the check for 0 shows that the creator wrote it. The last of the 11 entries
  // combines three parameters: 2 * 2.0 * 0.04 - 0.3 * 0.3 = 0.07.
  Heston_diffusion *h = Heston_diffusion_create(&st, 0.04, 2.0, -0.5, 0.3, 0.2);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(Heston_diffusion_constraints(v, h), 0);
  expect_entries(v, {4.96, 0.04, 3.0, 2.0, 1.49, 0.49, 0.7, 0.3, 0.8, 0.2, 0.07}, "Heston");
  std::free(h);

  // The creator takes rho before theta; the record holds theta before rho,
  // and the entries follow the record.
  Bates_diffusion *b = Bates_diffusion_create(&st, 0.04, 2.0, -0.5, 0.3, 0.2, -0.1, 0.15, 0.8);
  EXPECT_EQ(Bates_diffusion_constraints(v, b), 0);
  // The 0.3 pair (4.7, 0.3) comes before the -0.5 pair (1.5, -0.5), which is the record's order.
  // An entry may be negative and the status is still 0. The 0.15 enters as given: 0.15 + 0.001 =
  // 0.151.
  expect_entries(v,
                 {0.96, 0.04, 3.0, 2.0, 4.7, 0.3, 1.5, -0.5, 0.79, 1.19, 4.9, 5.1, 0.151, 4.85,
                  0.8001, 9.2, 2.0 * 2.0 * 0.3 - 0.25},
                 "Bates");
  std::free(b);

  BNS_diffusion *n = BNS_diffusion_create(&st, 0.6, -0.4, 2.0, 1.5, 0.2);
  EXPECT_EQ(BNS_diffusion_constraints(v, n), 0);
  // Bounds differ by parameter: 2.0 gives 2.0 and 50 - 2 = 48, while 1.5 gives 1.5 - 0.1 = 1.4 and
  // 5 - 1.5 = 3.5.
  expect_entries(v, {0.55, 0.4, 2.0, 48.0, 1.4, 3.5, 0.2, 0.8, 0.4, 4.6}, "BNS");
  std::free(n);

  // sigma_y = 0.4 and sigma_cy = 0.6 are held as half squares 0.08 and 0.18.
  DPS_diffusion *p = DPS_diffusion_create(&st, {.eta = 0.04,
                                                .kappa = 2.0,
                                                .rho = -0.5,
                                                .theta = 0.3,
                                                .sigma = 0.2,
                                                .mu_y = -0.1,
                                                .sigma_y = 0.4,
                                                .lambda_y = 0.8,
                                                .mu_v = 0.05,
                                                .lambda_v = 0.7,
                                                .mu_cy = -0.2,
                                                .sigma_cy = 0.6,
                                                .mu_cv = 0.1,
                                                .lambda_c = 0.9,
                                                .rho_j = -0.3});
  EXPECT_EQ(DPS_diffusion_constraints(v, p), 0);
  // Positions: eta kappa rho theta sigma mu_y hsy2 lambda_y mu_v lambda_v
  // hscy2 mu_cy mu_cv lambda_c rho_j.
  const double q[15] = {0.04, 2.0, -0.5, 0.3,  0.2, -0.1, 0.08, 0.8,
                        0.05, 0.7, 0.18, -0.2, 0.1, 0.9,  -0.3};
  // Written in terms of q to show which position feeds each of the 30 entries. The one product
  // term is 2 * 2.0 * (-0.5) - 0.09 = -2.09, again negative with status 0.
  expect_entries(v,
                 {1 - q[0],
                  q[0],
                  5 - q[1],
                  q[1],
                  5 - q[2],
                  q[2],
                  1 - q[3],
                  q[3],
                  0.99 - q[4],
                  0.99 + q[4],
                  q[5] + 5,
                  5 - q[5],
                  q[6] + 0.001,
                  5 - q[6],
                  q[7] + 0.0001,
                  10 - q[7],
                  2 * q[1] * q[2] - q[3] * q[3],
                  q[8] + 5,
                  5 - q[8],
                  q[9] + 0.0001,
                  10 - q[9],
                  0.001 + q[10],
                  5 - q[10],
                  q[11] + 5,
                  5 - q[11],
                  q[12] + 5,
                  5 - q[12],
                  0.0001 + q[13],
                  10 - q[13],
                  1 - 0.3},
                 "DPS");
  // Pins the half square as a number: 0.4 * 0.4 / 2 + 0.001 = 0.081. Had the record held sigma_y
  // itself, the entry would be 0.401.
  EXPECT_NEAR(v->array[12], 0.081, 1e-15);
  std::free(p);

  // Clock values then the Variance Gamma record (nu, theta, sigma).
  const double cir[7] = {1.5, 0.6, 0.8, 1.0, 0.2, -0.3, 0.25};
  Levy_diffusion *c = Levy_diffusion_create_from_vect(5, cir);
  EXPECT_EQ(Levy_diffusion_constraints(v, c), 0);
  // Seven clock entries, then three for the Levy record, which here carry no 0.0001 margin and
  // number one fewer than in the process form of kind 5.
  expect_entries(v, {0.4, 0.6, 3.5, 1.5, 4.2, 0.8, 2 * 1.5 * 0.6 - 0.64, 0.2, 1.7, 0.25}, "CIR");
  Levy_diffusion_free(&c);

  const double gou[7] = {1.2, 3.0, 4.0, 0.9, 0.2, 0.3, 0.25};
  Levy_diffusion *g = Levy_diffusion_create_from_vect(6, gou);
  EXPECT_EQ(Levy_diffusion_constraints(v, g), 0);
  // The middle Levy value is now 0.3 where the CIR case had -0.3, yet the entry is 1.7 both times,
  // as 2 - |0.3| gives.
  expect_entries(v, {48.8, 1.2, 7.0, 3.0, 4.0, 6.0, 0.2, 1.7, 0.25}, "Gamma-OU");
  Levy_diffusion_free(&g);

  // The dispatcher gives what the typed form gives.
  const double heston[5] = {0.04, 2.0, -0.5, 0.3, 0.2};
  Levy_diffusion *hd = Levy_diffusion_create_from_vect(1, heston);
  EXPECT_EQ(Levy_diffusion_constraints(v, hd), 0);
  EXPECT_EQ(v->size, 11);
  EXPECT_NEAR(v->array[10], 0.07, 1e-15);
  Levy_diffusion_free(&hd);
  kova_vect_free(&v);
}

TEST(LevyConstraints, UnknownKindsAreRefused) {
  std::int64_t st = 1;
  Heston_diffusion *h = Heston_diffusion_create(&st, 0.04, 2.0, -0.5, 0.3, 0.2);
  // A diffusion assembled from a record and functions gets type 0, so the dispatcher refuses it
  // even though the record inside is a valid Heston one.
  Levy_diffusion *d = Levy_diffusion_create(h, Heston_diffusion_characteristic_exponent,
                                            Heston_diffusion_ln_characteristic_function);
  EXPECT_EQ(d->type, 0);
  VG_process *vg = VG_process_create(&st, 0.2, -0.1, 0.3);
  Levy_process *L =
      Levy_process_create(vg, 3, VG_process_characteristic_exponent, VG_process_update_cast);
  // The single 5.0 is a sentinel: it must survive all three refusals below, which shows that a
  // refused call leaves the output alone.
  KovaVect *v = kova_vect_create_from_scalar(1, 5.0);
  const std::string msg = " constaints do no exists for thhis kind of process \n";
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(Levy_diffusion_constraints(v, d), UNTREATED_CASE);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), msg);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(Levy_process_constraints(v, L), UNTREATED_CASE);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), msg);
  EXPECT_EQ(entries(v), std::vector<double>{5.0});
  // A time-changed record without its clock's Levy record.
  CIR_diffusion *cir = CIR_diffusion_create(nullptr, null_function, &st, 1.5, 0.6, 0.8, 1.0);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(CIR_diffusion_constraints(v, cir), UNTREATED_CASE);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(entries(v), std::vector<double>{5.0});
  std::free(cir);
  // A view on a caller's array of another size is not resized: refused,
  // and the caller's array is left alone.
  double two[2] = {1.0, 2.0};
  KovaVect view = kova_vect_wrap_array(two, 2);
  // This kind needs four entries and the view has room for two. The view wraps a stack array, so
  // it is not passed to kova_vect_free.
  EXPECT_EQ(VG_process_constraints(&view, vg), MEMORY_ALLOCATION_FAILURE);
  EXPECT_EQ(two[1], 2.0);
  kova_vect_free(&v);
  // The wrappers L and d were built around records made by this test, so wrapper and record are
  // released one by one.
  std::free(L);
  std::free(vg);
  std::free(d);
  std::free(h);
}

}  // namespace
