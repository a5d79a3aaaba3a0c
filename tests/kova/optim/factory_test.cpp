// Object factory.
#include <gtest/gtest.h>

#include <cstring>

#include "kova/kova_basis.h"
#include "kova/kova_factory.h"
#include "kova/kova_iterative.h"
#include "kova/kova_rng.h"

namespace {

TEST(ObjectFactory, CreatesEachListedType) {
  for (int id = 2; id <= 32; id++) {
    // Identifier 29 sits inside the range but has no type; the next test expects null for it.
    if (id == 29) continue;
    KovaObject *obj = kova_object_create(id);
    ASSERT_NE(obj, nullptr) << id;
    // Identifier 3 gives the bare vector object.
    EXPECT_EQ(obj->type, id == 3 ? 2 : id);
    // The solvers are released by their own free operations, every other
    // type through its header.
    if (id == 30) {
      // These casts rely on the header being at the start of the solver record.
      auto *s = reinterpret_cast<KovaCgSolver *>(obj);
      kova_cg_solver_free(&s);
    } else if (id == 31) {
      auto *s = reinterpret_cast<KovaBicgSolver *>(obj);
      kova_bicg_solver_free(&s);
    } else if (id == 32) {
      auto *s = reinterpret_cast<KovaGmresSolver *>(obj);
      kova_gmres_solver_free(&s);
    } else {
      ASSERT_NE(obj->destroy, nullptr) << id;
      // destroy need not null the pointer it is given. obj is local to the loop body, so a stale
      // address does not outlive the pass.
      obj->destroy(&obj);
    }
  }
}

TEST(ObjectFactory, LabelsAndSpecialCases) {
  KovaObject *v = kova_object_create(3);
  ASSERT_NE(v, nullptr);
  // Identifier 3 gives the same generic vector as identifier 2, so the label is the generic one as
  // well.
  EXPECT_STREQ(v->label, "KovaVectObject");
  v->destroy(&v);
  KovaObject *bicg = kova_object_create(31);
  EXPECT_EQ(bicg->type, 31);
  auto *s = reinterpret_cast<KovaBicgSolver *>(bicg);
  kova_bicg_solver_free(&s);
  KovaObject *basis_obj = kova_object_create(27);
  ASSERT_NE(basis_obj, nullptr);
  EXPECT_EQ(basis_obj->type, 27);
  EXPECT_STREQ(basis_obj->label, "KovaBasis");
  EXPECT_GT(kova_basis_type_next, 0);  // the first basis fills the family registry
  KovaBasis *basis = reinterpret_cast<KovaBasis *>(basis_obj);
  kova_basis_free(&basis);
  KovaObject *rng_obj = kova_object_create(28);
  ASSERT_NE(rng_obj, nullptr);
  EXPECT_EQ(rng_obj->type, 28);
  KovaRng *rng = reinterpret_cast<KovaRng *>(rng_obj);
  // This field is separate from the header's type, which is 28: a new generator has no kind chosen
  // yet and holds -1.
  EXPECT_EQ(rng->type, -1);
  kova_rng_free(&rng);
  // These are identifiers on both sides of the valid range, the gap at 29 and a negative one. Each
  // must give null, so callers have to check the result.
  for (int id : {0, 1, 29, 33, -1}) EXPECT_EQ(kova_object_create(id), nullptr) << id;
}

}  // namespace
