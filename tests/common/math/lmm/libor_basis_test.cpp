// Regression bases of the LIBOR Monte Carlo: lookup by name and its messages,
// the normalised Hermite polynomials against their recurrence, the
// multi-index tables.
#include "common/math/lmm/libor_basis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(LiborBasis, LookupByNameAndItsMessages) {
  std::string msg;
  LmmBasisFunction f = nullptr;
  EXPECT_EQ(Name_To_Basis(msg, "HerD2", &f, 21), 1);
  EXPECT_EQ(f, HermiteD2);
  EXPECT_EQ(msg, "");
  EXPECT_EQ(Name_To_Basis(msg, "HerD2", &f, 22), 1);
  EXPECT_EQ(f, HermiteD2);
  EXPECT_EQ(msg, "BasisDimensionErrorHerD2 : 21)");

  msg.clear();
  f = nullptr;
  EXPECT_EQ(Name_To_Basis(msg, "HerD11", &f, 5), 0);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(msg, "Basis_Error(HerD11)");

  msg.clear();
  EXPECT_EQ(Name_To_Basis(msg, "CanD10", &f, 0), 1);
  EXPECT_EQ(f, CanoniqueD10);
  EXPECT_EQ(msg, "#Error : basis dimension must be >0");

  // Every family and its largest size.
  const struct {
    const char *name;
    LmmBasisFunction f;
    int max;
  } fams[] = {{"HerD1", HermiteD1, 6},    {"HerD3", HermiteD3, 20},   {"HerD4", HermiteD4, 21},
              {"HerD5", HermiteD5, 20},   {"HerD6", HermiteD6, 19},   {"HerD7", HermiteD7, 20},
              {"HerD8", HermiteD8, 23},   {"HerD9", HermiteD9, 26},   {"HerD10", HermiteD10, 29},
              {"CanD1", CanoniqueD1, 20}, {"CanD2", CanoniqueD2, 21}, {"CanD3", CanoniqueD3, 20},
              {"CanD4", CanoniqueD4, 21}, {"CanD5", CanoniqueD5, 20}, {"CanD6", CanoniqueD6, 19},
              {"CanD7", CanoniqueD7, 20}, {"CanD8", CanoniqueD8, 23}, {"CanD9", CanoniqueD9, 26}};
  for (const auto &fam : fams) {
    msg.clear();
    EXPECT_EQ(Name_To_Basis(msg, fam.name, &f, fam.max), 1);
    EXPECT_EQ(f, fam.f) << fam.name;
    EXPECT_EQ(msg, "") << fam.name;
    EXPECT_EQ(CheckBasisDimension(msg, fam.name, fam.max + 1), 1);
    EXPECT_EQ(
        msg, std::string("BasisDimensionError") + fam.name + " : " + std::to_string(fam.max) + ")");
  }
  msg.clear();
  EXPECT_EQ(TestBasisDimension(msg, "HerD1", "HerD2", 100, 1), 0);
  EXPECT_EQ(msg, "");
}

// h_e = H_e / sqrt(2^e e!) with H_(e+1) = 2 x H_e - 2 e H_(e-1).
TEST(LiborBasis, HermiteFunctionsAreTheNormalisedPolynomials) {
  const double one = 1.0;
  EXPECT_NEAR(HermiteD1(&one, 1), 1.414213562, 1e-15);
  EXPECT_NEAR(HermiteD1(&one, 2), 0.707106781, 1e-15);
  EXPECT_EQ(HermiteD1(&one, 6), 1.0);
  for (double x : {-1.7, -0.3, 0.0, 0.8, 2.5}) {
    double Hm = 1.0, H = 2 * x, fact = 1.0;
    EXPECT_EQ(HermiteD1(&x, 0), 1.0);
    for (int e = 1; e <= 5; e++) {
      fact *= e;
      EXPECT_NEAR(HermiteD1(&x, e), H / std::sqrt(std::pow(2.0, e) * fact),
                  5e-9 * (1 + std::pow(std::fabs(x), e)))
          << "x " << x << " degree " << e;
      const double Hn = 2 * x * H - 2 * e * Hm;
      Hm = H;
      H = Hn;
    }
    EXPECT_EQ(CanoniqueD1(&x, 0), 1.0);
    EXPECT_EQ(CanoniqueD1(&x, -2), 1.0);
    EXPECT_NEAR(CanoniqueD1(&x, 3), x * x * x, 1e-15);
  }
  const double xyz[3] = {0.5, -1.2, 2.0};
  EXPECT_NEAR(HermiteD3(xyz, 10), std::pow(1.414213562, 3) * 0.5 * -1.2 * 2.0, 1e-15);
  EXPECT_NEAR(CanoniqueD3(xyz, 11), 0.25 * -1.2, 1e-15);  // row 210
}

TEST(LiborBasis, MultiIndexTables) {
  const int rows[11] = {0, 0, 21, 20, 21, 20, 19, 20, 23, 26, 29};
  const std::vector<double> x(10, 1.7);
  for (int d = 2; d <= 10; d++) {
    std::multiset<std::vector<int>> seen;
    for (int k = 0; k < rows[d]; k++) {
      std::vector<int> e(d, -1);
      for (int i = 0; i < d; i++) Tensor_Delta(k, i, d, &e[i]);
      for (int i = 0; i < d; i++) ASSERT_GE(e[i], 0) << d << " " << k;
      seen.insert(e);
      // The monomial of the row at a point of equal coordinates.
      int total = 0;
      for (int v : e) total += v;
      LmmBasisFunction can[11] = {nullptr,     CanoniqueD1, CanoniqueD2, CanoniqueD3,
                                  CanoniqueD4, CanoniqueD5, CanoniqueD6, CanoniqueD7,
                                  CanoniqueD8, CanoniqueD9, CanoniqueD10};
      EXPECT_NEAR(can[d](x.data(), k), std::pow(1.7, total), 1e-12);
    }
    // Rows are distinct, except the zero row repeated in dimension 6.
    EXPECT_EQ(static_cast<int>(std::set<std::vector<int>>(seen.begin(), seen.end()).size()),
              rows[d] - (d == 6 ? 1 : 0));
    int out = -5;
    Tensor_Delta(rows[d], 0, d, &out);  // beyond the table
    EXPECT_EQ(out, -5);
  }
  // Dimension 5: rows 11 .. 14 are the blocks of two.
  int e = -1;
  Tensor_Delta(14, 3, 5, &e);
  EXPECT_EQ(e, 1);
  Tensor_Delta(14, 2, 5, &e);
  EXPECT_EQ(e, 0);
  // Dimension 6, function 18 is the constant 1 like function 0.
  const double y[6] = {0.3, -2, 1.5, 0.7, 4, -1};
  EXPECT_EQ(HermiteD6(y, 18), 1.0);
  EXPECT_EQ(HermiteD6(y, 0), 1.0);
  EXPECT_NEAR(HermiteD6(y, 17), std::pow(1.414213562, 6) * 0.3 * -2 * 1.5 * 0.7 * 4 * -1, 1e-12);
  // Dimension 10: the last row is coordinates 1 to 9.
  const double z[10] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 5};
  EXPECT_EQ(CanoniqueD10(z, 28), 512.0);
  EXPECT_EQ(CanoniqueD10(z, 29), 1.0);  // beyond the table: 1, no read past it
  Tensor_Delta(7, 0, 1, &e);
  EXPECT_EQ(e, 7);
  Tensor_Delta(1, 0, 11, &e);
  EXPECT_EQ(e, 7);
}

}  // namespace
