// Basis record, life cycle, registry and the built-in families.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "kova_basis.h"

TEST(BasisRecord, NewFillsHeaderAndEmptyFields) {
  KovaBasis *B = kova_basis_new();
  ASSERT_NE(B, nullptr);
  EXPECT_EQ(B->object.type, KOVA_BASIS_TYPE);
  EXPECT_EQ(B->object.parent_type, KOVA_BASIS_TYPE);
  EXPECT_STREQ(B->object.label, "KovaBasis");
  EXPECT_EQ(B->object.nref, 0);
  EXPECT_EQ(reinterpret_cast<void *>(B->object.destroy), reinterpret_cast<void *>(&kova_basis_free));
  EXPECT_EQ(reinterpret_cast<void *>(B->object.constructor), reinterpret_cast<void *>(&kova_basis_new));
  EXPECT_EQ(reinterpret_cast<void *>(B->object.copy), reinterpret_cast<void *>(&kova_basis_copy));
  EXPECT_EQ(reinterpret_cast<void *>(B->object.clone), reinterpret_cast<void *>(&kova_basis_clone));
  EXPECT_EQ(B->id, 0);
  EXPECT_STREQ(B->label, "");
  EXPECT_EQ(B->nb_variates, 0);
  EXPECT_EQ(B->nb_func, 0);
  EXPECT_EQ(B->len_T, 0);
  EXPECT_EQ(B->isreduced, 0);
  EXPECT_EQ(B->len_func_list, 0);
  EXPECT_EQ(B->T, nullptr);
  EXPECT_EQ(B->SpT, nullptr);
  EXPECT_EQ(B->center, nullptr);
  EXPECT_EQ(B->scale, nullptr);
  EXPECT_EQ(B->func_list, nullptr);
  // The registry exists once a basis has been made.
  ASSERT_NE(KovaBasisTypeTab, nullptr);
  EXPECT_GE(kova_basis_type_next, 3);
  // The header's destroy operation releases the basis and nulls the pointer.
  B->object.destroy(&B);
  EXPECT_EQ(B, nullptr);
  kova_basis_free(&B);  // null pointer: nothing
  kova_basis_free(nullptr);
}
