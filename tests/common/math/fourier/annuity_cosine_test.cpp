// The cosine terms the guarantee methods take: refused below one term per
// deviation of the range (1.5 under Heston), the defaults accepted, and the
// fee at the lowest count accepted within 5% of a fine expansion away from
// the defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "common/error_msg.h"
#include "common/math/fourier/annuity_cosine.h"
#include "mod/BS1D/BS1D_STDa/bs1d_stda.h"
#include "mod/HES1D/HES1D_STDa/hes1d_stda.h"
#include "mod/HES1D/HES1D_STDa/hes1d_stda_cosine.h"

namespace {

struct CosineCase {
  const char *name;
  int lowest;                             // the lowest count accepted
  std::function<int(int, double *)> fee;  // the fee at N terms
};

// Away from the defaults: a low volatility over three years under
// Black-Scholes, a strong volatility of variance under Heston.
const CosineCase kCases[] = {
    {"GMMB_BS", 40,
     [](int N, double *f) {
       return AP_FourierCosine_GMMB_BS(
           N, f, {.S = 100, .sigma = 0.1, .r = std::log(1.1), .q = 0, .t0 = 0}, 3, 1, 0);
     }},
    {"GMIB_BS", 40,
     [](int N, double *f) {
       return AP_FourierCosine_GMIB_BS(
           N, f, 30, 0.101, {.S = 100, .sigma = 0.1, .r = std::log(1.1), .q = 0, .t0 = 0}, 3, 1, 0);
     }},
    {"GMDB_BS", 40,
     [](int N, double *f) {
       return AP_FourierCosine_GMDB_BS(
           N, f, {.S = 100, .sigma = 0.1, .r = std::log(1.1), .q = 0, .t0 = 0}, 3, 1, 0, 0.05);
     }},
    {"GMMB_HES", 60,
     [](int N, double *f) {
       return AP_FourierCosine_GMMB_Hes({std::log(1.1), 0.04, 2, 0.04, 0.6, 0.5}, 100, 3, 1, 0, N,
                                        f);
     }},
    {"GMIB_HES", 60,
     [](int N, double *f) {
       return AP_FourierCosine_GMIB_Hes({std::log(1.1), 0.04, 2, 0.04, 0.6, 0.5}, 100, 3, 30, 0.101,
                                        1, 0, N, f);
     }},
    {"GMDB_HES", 60,
     [](int N, double *f) {
       return AP_FourierCosine_GMDB_Hes({std::log(1.1), 0.04, 2, 0.04, 0.6, 0.5}, 100, 3, 1, 0,
                                        0.009, N, f);
     }},
};

TEST(AnnuityCosineTerms, RefusedBelowTheRangeAcceptedAtTheDefaultAndResolvedAtTheLowest) {
  InitErrorMsg();
  for (const CosineCase &c : kCases) {
    SCOPED_TRACE(c.name);
    double fee = NAN;
    EXPECT_EQ(c.fee(c.lowest - 1, &fee), COMPUTATION_FAILED);
    EXPECT_EQ(c.fee(2, &fee), COMPUTATION_FAILED);
    double fine = NAN, lowest = NAN;
    ASSERT_EQ(c.fee(256, &fine), 0);  // the default
    ASSERT_EQ(c.fee(c.lowest, &lowest), 0);
    EXPECT_NEAR(lowest, fine, 0.05 * fine);
  }
}

TEST(AnnuityCosineTerms, TheRangeFollowsTheTermsPerDeviationAndTheWork) {
  InitErrorMsg();
  EXPECT_EQ(annuity_cosine_terms_check("m", 40, 1.0, 32.0), 0);
  EXPECT_EQ(annuity_cosine_terms_check("m", 39, 1.0, 32.0), COMPUTATION_FAILED);
  EXPECT_EQ(annuity_cosine_terms_check("m", 60, 1.5, 32.0), 0);
  EXPECT_EQ(annuity_cosine_terms_check("m", 59, 1.5, 32.0), COMPUTATION_FAILED);
  // A count past a minute's work is refused before any term is summed.
  EXPECT_EQ(annuity_cosine_terms_check("m", 2147483647LL, 1.0, 102000.0), COMPUTATION_FAILED);
}

}  // namespace
