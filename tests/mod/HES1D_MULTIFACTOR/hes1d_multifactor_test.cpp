// The multifactor Heston model: the factor-size setter and the Fourier
// pricing, checked against Heston's formula for one factor and against
// Black-Scholes when the factor has no volatility.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/var.h"
#include "kova/kova_bs.h"
#include "kova/kova_matrix.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HES1D_MULTIFACTOR/HES1D_MULTIFACTOR_STD/hes1d_multifactor_std.h"
#include "mod/HES1D_MULTIFACTOR/hes1d_multifactor.h"

namespace {

// A d x d diagonal matrix from its diagonal, freed with the test.
struct Diag {
  explicit Diag(const std::vector<double> &diag) {
    const int d = static_cast<int>(diag.size());
    m = kova_mat_create_from_zero(d, d);
    for (int i = 0; i < d; i++) m->array[i * d + i] = diag[i];
  }
  ~Diag() { kova_mat_free(&m); }
  Diag(const Diag &) = delete;
  Diag &operator=(const Diag &) = delete;
  KovaMat *m;
};

void expect_diagonal(const KovaMat *m, int d, double diag) {
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->m, d);
  ASSERT_EQ(m->n, d);
  for (int i = 0; i < d; i++)
    for (int j = 0; j < d; j++) EXPECT_EQ(m->array[i * d + j], i == j ? diag : 0.0) << i << j;
}

TEST(Hes1dMultifactorModel, VolatilitySizeResizesMatricesAndRaisesBeta) {
  Model &m = HES1D_MULTIFACTOR_model;
  HES1D_MULTIFACTOR_Init(&m);
  VAR *p = m.ModelParams;
  ASSERT_EQ(m.nvar, HES1D_MULTIFACTOR_NVAR);
  EXPECT_EQ(p[HES1D_MULTIFACTOR_VOL_SIZE].Vvalue.V_INT, 2);
  EXPECT_EQ(p[HES1D_MULTIFACTOR_BETA].Vvalue.V_DOUBLE, 3.0);
  expect_diagonal(p[HES1D_MULTIFACTOR_SIGMA0].Vvalue.V_MAT, 2, 0.01);

  // An edited matrix of the current size survives a second pass of the
  // setter and of the initialiser.
  p[HES1D_MULTIFACTOR_DRIFT].Vvalue.V_MAT->array[1] = 0.5;
  set_vol_size(p);
  HES1D_MULTIFACTOR_Init(&m);
  EXPECT_EQ(p[HES1D_MULTIFACTOR_DRIFT].Vvalue.V_MAT->array[1], 0.5);

  struct Case {
    int d;
    double beta;
  };
  for (const Case c : {Case{3, 3.0}, Case{5, 6.0}, Case{1, 6.0}}) {
    p[HES1D_MULTIFACTOR_VOL_SIZE].Vvalue.V_INT = c.d;
    set_vol_size(p);
    EXPECT_EQ(p[HES1D_MULTIFACTOR_BETA].Vvalue.V_DOUBLE, c.beta) << c.d;
    expect_diagonal(p[HES1D_MULTIFACTOR_SIGMA0].Vvalue.V_MAT, c.d, 0.01);
    expect_diagonal(p[HES1D_MULTIFACTOR_CORRELATION].Vvalue.V_MAT, c.d, -0.7);
    expect_diagonal(p[HES1D_MULTIFACTOR_VOL_OF_VARIANCE].Vvalue.V_MAT, c.d, 0.25);
    expect_diagonal(p[HES1D_MULTIFACTOR_DRIFT].Vvalue.V_MAT, c.d, -3.0);
  }
  free_quorvel_model(&m);
  m.init = 0;
}

// With one factor the model is Heston's: V = Sigma, kappa = -2M,
// kappa theta = beta Q^2, sigma = 2Q, rho = R.
TEST(Hes1dMultifactorFft, OneFactorMatchesHestonFormula) {
  struct Params {
    double V0, R, Q, M, beta;
  };
  const double S0 = 100.0, r = std::log(1.1);
  for (const Params &p : {Params{0.01, -0.7, 0.25, -3.0, 2.0}, Params{0.04, -0.3, 0.3, -1.5, 2.5},
                          Params{0.09, 0.5, 0.2, -0.5, 3.0}}) {
    Diag s0({p.V0}), R({p.R}), Q({p.Q}), M({p.M});
    const Hes1dMultifactorInputs in{S0, r, s0.m, R.m, Q.m, M.m, p.beta};
    const double kappa = -2.0 * p.M, theta = p.beta * p.Q * p.Q / kappa, sigma = 2.0 * p.Q;
    for (double T : {0.25, 2.0})
      for (double K : {70.0, 97.3, 125.0}) {
        // Out of the money: puts below the spot, calls above.
        const bool call = K > S0;
        double price = NAN, ref = NAN, delta = NAN;
        ASSERT_EQ(ApFftWishart(in, K, T, call, &price), 0);
        (call ? CFCallHeston : CFPutHeston)({.S = S0,
                                             .K = K,
                                             .T = T,
                                             .r = r,
                                             .divid = 0.0,
                                             .v = p.V0,
                                             .kappa = kappa,
                                             .theta = theta,
                                             .sigma = sigma,
                                             .rho = p.R},
                                            &ref, &delta);
        EXPECT_NEAR(price, ref, 2e-6 * S0)
            << "V0 " << p.V0 << " T " << T << " K " << K << " call " << call;
      }
  }
}

// Without volatility of variance the factor is deterministic,
// Sigma(t) = e^(Mt) Sigma0 e^(M^T t), and the price is Black-Scholes' with
// the integrated trace as total variance (here for two factors).
TEST(Hes1dMultifactorFft, DeterministicFactorGivesBlackScholes) {
  Diag s0({0.04, 0.02}), R({-0.7, 0.4}), Q({0.0, 0.0}), M({-1.0, -2.0});
  const double S0 = 100.0, r = 0.05;
  const Hes1dMultifactorInputs in{S0, r, s0.m, R.m, Q.m, M.m, 3.0};
  for (double T : {0.5, 1.5})
    for (double K : {80.0, 120.0}) {
      // Out of the money: a put below the spot, a call above.
      const bool call = K > S0;
      const double var = 0.04 * (1 - std::exp(-2 * T)) / 2 + 0.02 * (1 - std::exp(-4 * T)) / 4;
      double price = NAN, ref = NAN, delta = NAN;
      ASSERT_EQ(ApFftWishart(in, K, T, call, &price), 0);
      kova_cf_call_bs(S0, K, T, r, 0.0, std::sqrt(var / T), &ref, &delta);
      if (!call) ref += K * std::exp(-r * T) - S0;
      EXPECT_NEAR(price, ref, 2e-6 * S0) << T << " " << K;
    }
}

TEST(Hes1dMultifactorFft, RefusesInconsistentInputs) {
  Diag s0({0.01, 0.01}), R({-0.7, -0.7}), Q({0.25, 0.25}), M({-3.0, -3.0}), M1({-3.0});
  const Hes1dMultifactorInputs good{100.0, 0.05, s0.m, R.m, Q.m, M.m, 3.0};
  Hes1dMultifactorInputs bad = good;
  bad.M = M1.m;
  double price = 0.0;
  EXPECT_EQ(ApFftWishart(bad, 100.0, 1.0, true, &price), UNTREATED_CASE);
  EXPECT_EQ(ApFftWishart(good, 0.0, 1.0, true, &price), UNTREATED_CASE);
  EXPECT_EQ(ApFftWishart(good, NAN, 1.0, true, &price), UNTREATED_CASE);
  // A strike far above the spot is still on the grid: a call worth nothing.
  ASSERT_EQ(ApFftWishart(good, std::exp(25.0), 1.0, true, &price), 0);
  EXPECT_NEAR(price, 0.0, 1e-6);
  // A spot far above the strike: the call by the transform and the put by
  // parity keep their digits up to a ratio of e^10 (against the forward
  // bound and the call's parity value), and are refused beyond.
  for (double ratio : {1e2, 1e4}) {
    SCOPED_TRACE(ratio);
    double call = NAN, put = NAN;
    ASSERT_EQ(ApFftWishart(good, 100.0 / ratio, 1.0, true, &call), 0);
    ASSERT_EQ(ApFftWishart(good, 100.0 / ratio, 1.0, false, &put), 0);
    EXPECT_NEAR(call, 100.0 - 100.0 / ratio * std::exp(-0.05), 1e-7);
    EXPECT_NEAR(put, 0.0, 1e-7);
  }
  for (double S0 : {1e7, 1e12}) {
    Hes1dMultifactorInputs far = good;
    far.S0 = S0;
    price = -7.0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ApFftWishart(far, 100.0, 1.0, true, &price), UNTREATED_CASE);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("it must be at most 10"),
              std::string::npos);
    EXPECT_EQ(price, -7.0);
  }
}

}  // namespace
