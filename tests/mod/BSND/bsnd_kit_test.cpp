// The European closed forms used as control variates and the simulation kit
// of the N-dimensional Black-Scholes methods, against independent formulas,
// the two-asset closed forms and sample moments.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "kova/kova_vector.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"
#include "mod/BSND/BSND_STDND/bsnd_closed_forms.h"
#include "mod/BSND/BSND_STDND/bsnd_simulation.h"

namespace {

struct Vect {
  KovaVect *v;
  explicit Vect(const std::vector<double> &x)
      : v(kova_vect_create_from_ptr(static_cast<int>(x.size()), x.data())) {}
  ~Vect() { kova_vect_free(&v); }
  Vect(const Vect &) = delete;
  Vect &operator=(const Vect &) = delete;
};

NumFunc_nd payoff(double (*f)(VAR *, const KovaVect *), double K) {
  NumFunc_nd p{};
  p.Compute = f;
  p.Par[PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
  return p;
}

std::vector<double> equicorrelation(int d, double rho) {
  std::vector<double> C(static_cast<size_t>(d) * d, rho);
  for (int i = 0; i < d; i++) C[i * d + i] = 1.0;
  return C;
}

// The geometric mean of log-normal assets is log-normal: its log has mean
// the mean of log S_i + (r - q_i - sigma_i^2/2) tau and variance
// sigma' C sigma tau / d^2. Black's formula on that law.
double geometric_reference(bool call, const std::vector<double> &S, const std::vector<double> &q,
                           const std::vector<double> &sig, const std::vector<double> &C, double K,
                           double tau, double r) {
  const int d = static_cast<int>(S.size());
  double m = 0.0, v = 0.0;
  for (int i = 0; i < d; i++) {
    m += (std::log(S[i]) + (r - q[i] - 0.5 * sig[i] * sig[i]) * tau) / d;
    for (int j = 0; j < d; j++) v += sig[i] * sig[j] * C[i * d + j] * tau / (double(d) * d);
  }
  const double sd = std::sqrt(v), fwd = std::exp(m + 0.5 * v);
  const double d1 = (std::log(fwd / K) + 0.5 * v) / sd, d2 = d1 - sd;
  const double c = std::exp(-r * tau) * (fwd * cdf_nor(d1) - K * cdf_nor(d2));
  return call ? c : c - std::exp(-r * tau) * (fwd - K);
}

struct GeomCase {
  std::vector<double> S, q, sig;
  double rho, K, tau, r;
};
const std::vector<GeomCase> kGeomCases = {
    {{100}, {0.0}, {0.2}, 0.0, 100, 1.0, 0.05},
    {{90, 110, 105}, {0.01, 0.03, 0.0}, {0.2, 0.3, 0.25}, 0.5, 100, 0.75, 0.04},
    {{100, 80}, {0.02, 0.0}, {0.4, 0.15}, -0.6, 95, 2.0, 0.03},
    {{50, 60, 70, 80, 90},
     {0.0, 0.0, 0.01, 0.02, 0.0},
     {0.1, 0.2, 0.3, 0.2, 0.1},
     0.2,
     65,
     0.1,
     0.0},
};

TEST(BsndClosedForms, GeometricCallAndPutAgainstTheLogNormalLawOfTheMean) {
  for (const GeomCase &c : kGeomCases) {
    const int d = static_cast<int>(c.S.size());
    SCOPED_TRACE(d);
    const std::vector<double> C = equicorrelation(d, c.rho);
    Vect x(c.S), q(c.q), sig(c.sig);
    for (bool call : {true, false}) {
      NumFunc_nd p = payoff(call ? CallGeom_nd : PutGeom_nd, c.K);
      BsndControlVariate cv;
      CheckParameterOP(&p, q.v, sig.v, C.data(), &cv);
      ASSERT_FALSE(cv.none);
      const double ref = geometric_reference(call, c.S, c.q, c.sig, C, c.K, c.tau, c.r);
      EXPECT_NEAR(cv(&p, x.v, q.v, sig.v, C.data(), c.tau, c.r), ref, 1e-10 * (1.0 + ref));
      const double unit = European_call_put_geometric_mean(
          {.S0 = x.v, .d = d, .delta = q.v, .sigma = c.sig.data(), .C = C.data()}, call ? 1 : 0,
          0.0, c.tau, c.K, c.r);
      EXPECT_NEAR(unit, ref, 1e-10 * (1.0 + ref));
      // The basket's geometric control is the same closed form.
      NumFunc_nd b = payoff(call ? CallBasket_nd : PutBasket_nd, c.K);
      BsndControlVariate cb;
      CheckParameterOP(&b, q.v, sig.v, C.data(), &cb);
      EXPECT_NEAR(cb(&b, x.v, q.v, sig.v, C.data(), c.tau, c.r), ref, 1e-10 * (1.0 + ref));
    }
    if (d == 1) {
      // One asset: the Black-Scholes call, and the aggregated constants are
      // the asset's own volatility.
      NumFunc_nd p = payoff(CallGeom_nd, c.K);
      BsndControlVariate cv;
      CheckParameterOP(&p, q.v, sig.v, C.data(), &cv);
      EXPECT_DOUBLE_EQ(cv.k.beta_BS_Correlation, c.sig[0]);
      EXPECT_DOUBLE_EQ(cv.k.sigma_BS_Volatility, c.sig[0]);
      EXPECT_NEAR(cv(&p, x.v, q.v, sig.v, C.data(), c.tau, c.r),
                  kova_bs_call(c.S[0], c.K, c.tau, c.r, c.q[0], c.sig[0]), 1e-10);
    }
  }
}

TEST(BsndClosedForms, AtMaturityTheFormsReturnTheirOwnPayoff) {
  const std::vector<double> S = {90, 120, 100};
  const std::vector<double> C = equicorrelation(3, 0.3);
  Vect x(S), q({0, 0, 0}), sig({0.2, 0.2, 0.2});
  const double geo = std::cbrt(90.0 * 120.0 * 100.0), mean = (90.0 + 120.0 + 100.0) / 3.0;
  const struct {
    double (*f)(VAR *, const KovaVect *);
    double K, expected;
  } table[] = {{CallGeom_nd, 95, geo - 95},
               {PutGeom_nd, 110, 110 - geo},
               {CallBasket_nd, 95, mean - 95},
               {PutBasket_nd, 110, 110 - mean}};
  for (const auto &t : table) {
    NumFunc_nd p = payoff(t.f, t.K);
    BsndControlVariate cv;
    CheckParameterOP(&p, q.v, sig.v, C.data(), &cv);
    EXPECT_NEAR(cv(&p, x.v, q.v, sig.v, C.data(), 0.0, 0.05), t.expected, 1e-12);
  }
}

TEST(BsndClosedForms, PutMinimumOfTwoAssetsIsTheTwoAssetClosedForm) {
  const struct {
    double S1, S2, K, tau, r, q1, q2, s1, s2, rho;
  } table[] = {{100, 100, 100, 1.0, 0.05, 0.0, 0.0, 0.2, 0.3, 0.5},
               {90, 110, 100, 0.5, 0.03, 0.02, 0.01, 0.25, 0.15, -0.7},
               {120, 80, 90, 2.0, 0.0, 0.0, 0.04, 0.4, 0.2, 0.0},
               {100, 105, 110, 1.5, 0.06, 0.03, 0.0, 0.3, 0.3, 0.95}};
  for (const auto &t : table) {
    Vect x({t.S1, t.S2}), q({t.q1, t.q2}), sig({t.s1, t.s2});
    const std::vector<double> C = equicorrelation(2, t.rho);
    NumFunc_nd p = payoff(PutMin_nd, t.K);
    BsndControlVariate cv;
    CheckParameterOP(&p, q.v, sig.v, C.data(), &cv);
    ASSERT_FALSE(cv.none);
    double ref = 0.0, d1 = 0.0, d2 = 0.0;
    PutMinAn({t.S1, t.S2, t.K, t.tau, t.r, t.q1, t.q2, t.s1, t.s2, t.rho}, &ref, &d1, &d2);
    EXPECT_NEAR(cv(&p, x.v, q.v, sig.v, C.data(), t.tau, t.r), ref, 1e-10) << t.rho;
  }
  // Perfectly correlated twins: the put on the asset with the smaller
  // discounted forward.
  Vect x({100, 95}), q({0.0, 0.0}), sig({0.25, 0.25});
  const std::vector<double> C = equicorrelation(2, 1.0);
  NumFunc_nd p = payoff(PutMin_nd, 100);
  EXPECT_NEAR(CFPutMin({}, &p, x.v, q.v, sig.v, C.data(), 1.0, 0.05),
              kova_bs_put(95, 100, 1.0, 0.05, 0.0, 0.25), 1e-12);
}

TEST(BsndClosedForms, OtherPayoffsGetNoControlVariate) {
  const std::vector<double> C = equicorrelation(3, 0.2);
  Vect x({100, 100, 100}), q({0, 0, 0}), sig({0.2, 0.2, 0.2});
  for (auto f : {CallMax_nd, PutMin_nd, CallMultiSpread_nd, PutMultiSpread_nd}) {
    NumFunc_nd p = payoff(f, 100);
    BsndControlVariate cv;
    CheckParameterOP(&p, q.v, sig.v, C.data(), &cv);
    EXPECT_TRUE(cv.none);
    EXPECT_EQ(cv(&p, x.v, q.v, sig.v, C.data(), 1.0, 0.05), 0.0);
  }
}

// ---------------------------------------------------------------- simulation kit

TEST(BsndSimulationKit, FactorAndDriftTerms) {
  BsndSimulation sim;
  const std::vector<double> sig = {0.2, 0.3, 0.4}, q = {0.01, 0.0, 0.02};
  const double r = 0.05;
  // Correlation 0: L = diag(sigma), each asset on its own coordinate.
  std::vector<double> C = equicorrelation(3, 0.0);
  ASSERT_EQ(sim.Init_BS(3, sig.data(), C.data(), q.data(), r), 0);
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++)
      EXPECT_DOUBLE_EQ(kova_mat_get(sim.sigma_factor(), i, j), i == j ? sig[i] : 0.0);
    EXPECT_NEAR(sim.aux_bs()[i], 0.5 * sig[i] * sig[i] - r + q[i], 1e-15);
  }
  // A second initialisation with another model replaces the factor: L L' is
  // the new covariance.
  C = equicorrelation(3, 0.6);
  ASSERT_EQ(sim.Init_BS(3, sig.data(), C.data(), q.data(), r), 0);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      double c = 0.0;
      for (int k = 0; k < 3; k++)
        c += kova_mat_get(sim.sigma_factor(), i, k) * kova_mat_get(sim.sigma_factor(), j, k);
      EXPECT_NEAR(c, sig[i] * sig[j] * C[i * 3 + j], 1e-14);
      EXPECT_NEAR(sim.aux_dbs()[i * 3 + j], 0.5 * c, 1e-15);
    }
  // An indefinite covariance is an error, not a silent factor.
  C = equicorrelation(3, -0.6);
  EXPECT_EQ(sim.Init_BS(3, sig.data(), C.data(), q.data(), r), NON_DEFINITE_MATRIX);
  EXPECT_EQ(sim.sigma_factor(), nullptr);
}

TEST(BsndSimulationKit, TransitionDensityIsTheCorrelatedLogNormalDensity) {
  BsndSimulation sim;
  const std::vector<double> sig = {0.2, 0.35}, q = {0.01, 0.03};
  const double r = 0.04, rho = -0.4, dt = 0.5;
  const std::vector<double> C = equicorrelation(2, rho);
  ASSERT_EQ(sim.Init_BS(2, sig.data(), C.data(), q.data(), r), 0);
  ASSERT_EQ(sim.BS_Transition_Allocation(2, dt), 0);
  const double x[2] = {100, 90};
  for (const auto &y : {std::vector<double>{105, 80}, std::vector<double>{95, 120}}) {
    double z[2];
    for (int j = 0; j < 2; j++)
      z[j] = (std::log(y[j] / x[j]) - (r - q[j] - 0.5 * sig[j] * sig[j]) * dt) /
             (sig[j] * std::sqrt(dt));
    const double quad = (z[0] * z[0] - 2 * rho * z[0] * z[1] + z[1] * z[1]) / (1 - rho * rho);
    const double ref = std::exp(-0.5 * quad) /
                       (2 * M_PI * std::sqrt(1 - rho * rho) * sig[0] * sig[1] * dt * y[0] * y[1]);
    EXPECT_NEAR(sim.BS_TD(x, y.data(), 2, dt), ref, 1e-12 * ref);
  }
  const double zero[2] = {105, 0.0};
  EXPECT_EQ(sim.BS_TD(x, zero, 2, dt), -1.0);
  sim.BS_Transition_Liberation();
}

TEST(BsndSimulationKit, PathsHaveTheModelsMeanAndCovarianceThroughTheNormalisation) {
  BsndSimulation sim;
  const int d = 2, N = 20000;
  const std::vector<double> sig = {0.2, 0.3}, q = {0.0, 0.02};
  const double r = 0.05, t = 1.0;
  const std::vector<double> C = equicorrelation(d, 0.5);
  ASSERT_EQ(sim.Init_BS(d, sig.data(), C.data(), q.data(), r), 0);
  Vect S0({100, 80}), delta(q);
  ASSERT_EQ(sim.Compute_Inv_Sqrt_BS_Dispersion(d, S0.v, delta.v, t, r), 0);
  ASSERT_EQ(kova_rand_init(0, d, N), 0);
  std::vector<double> W(static_cast<size_t>(N) * d), S(W.size()), Z(W.size());
  Init_Brownian_Bridge(W.data(), N, d, 0, t);
  sim.Backward_Path(S.data(), W.data(), S0.v->array, N, d, t);
  sim.NormalisedPaths(S.data(), Z.data(), N, d);
  // The normalisation is an affine map M (x - mean): the normalised sample
  // has mean 0 and covariance M Cov M', with Cov the log-normal covariance
  // of the prices (a few times 1/sqrt(N) of sampling error). The dispersion
  // the kit normalises by uses half the covariance rate in the exponent, so
  // M Cov M' is not the identity.
  double m[2] = {0, 0}, c[2][2] = {{0, 0}, {0, 0}};
  for (int i = 0; i < N; i++)
    for (int j = 0; j < 2; j++) {
      m[j] += Z[2 * i + j] / N;
      for (int k = 0; k < 2; k++) c[j][k] += Z[2 * i + j] * Z[2 * i + k] / N;
    }
  double cov[2][2];
  for (int j = 0; j < 2; j++)
    for (int k = 0; k < 2; k++)
      cov[j][k] = S0.v->array[j] * S0.v->array[k] * std::exp((2 * r - q[j] - q[k]) * t) *
                  std::expm1((j == k ? 1.0 : 0.5) * sig[j] * sig[k] * t);
  const KovaMat *M = sim.inv_sqrt_dispersion();
  for (int j = 0; j < 2; j++) {
    EXPECT_NEAR(sim.mean()[j], S0.v->array[j] * std::exp((r - q[j]) * t), 1e-12);
    EXPECT_NEAR(m[j], 0.0, 0.04);
    EXPECT_EQ(kova_mat_get(M, 0, 1), 0.0);
    for (int k = 0; k < 2; k++) {
      double e = 0.0;
      for (int a = 0; a < 2; a++)
        for (int b = 0; b < 2; b++) e += kova_mat_get(M, j, a) * cov[a][b] * kova_mat_get(M, k, b);
      EXPECT_NEAR(c[j][k], e, 0.05 * (1.0 + std::fabs(e))) << j << k;
    }
  }
  // The mean of one-asset calls.
  const double avg = sim.European_call_price_average(S0.v, d, delta.v, 0.0, t, 90, r);
  const double ref =
      0.5 * (kova_bs_call(100, 90, t, r, q[0], sig[0]) + kova_bs_call(80, 90, t, r, q[1], sig[1]));
  EXPECT_NEAR(avg, ref, 1e-12);
}

TEST(BsndSimulationKit, BridgeAndAntitheticDraws) {
  const int d = 3, N = 5;
  std::vector<double> w(static_cast<size_t>(N) * d, 0.7);
  ASSERT_EQ(kova_rand_init(0, d, N), 0);
  // Bridging back to time 0 pins every value to 0.
  Compute_Brownian_Bridge(w.data(), d, N, 0, 0.0, 0.25);
  for (double x : w) EXPECT_EQ(x, 0.0);
  // Antithetic pairs mirror each other; the odd last point draws afresh.
  Init_Brownian_Bridge_A(w.data(), N, d, 0, 4.0);
  for (int p = 0; p < N / 2; p++)
    for (int j = 0; j < d; j++) EXPECT_EQ(w[(2 * p + 1) * d + j], -w[2 * p * d + j]);
  for (int j = 0; j < d; j++)
    EXPECT_NE(std::fabs(w[(N - 1) * d + j]), std::fabs(w[(N - 2) * d + j]));
  // A bridge step keeps the mirror: c w +- s Z of one draw.
  Compute_Brownian_Bridge_A(w.data(), d, N, 0, 1.0, 3.0);
  for (int p = 0; p < N / 2; p++)
    for (int j = 0; j < d; j++) EXPECT_NEAR(w[(2 * p + 1) * d + j], -w[2 * p * d + j], 1e-15);
  EXPECT_DOUBLE_EQ(Discount(0.05, 2.0), std::exp(-0.1));
}

TEST(BsndSimulationKit, ForwardStepsCompoundToTheTransformationOfTheSummedIncrements) {
  // Stepping forward n - 1 times with increments sqrt(dt) Z lands where the
  // one-shot transformation of the summed increments lands: the same draws,
  // the same drift over the whole horizon.
  BsndSimulation sim;
  const int d = 3, n = 6;
  const std::vector<double> sig = {0.2, 0.3, 0.25}, q = {0.01, 0.0, 0.02};
  const double r = 0.03, dt = 0.1;
  const std::vector<double> C = equicorrelation(d, 0.4);
  ASSERT_EQ(sim.Init_BS(d, sig.data(), C.data(), q.data(), r), 0);
  const double x0[3] = {100, 90, 110};
  std::vector<double> path(static_cast<size_t>(n) * d), inc(static_cast<size_t>(n - 1) * d);
  ASSERT_EQ(kova_rand_init(0, d, n), 0);
  sim.ForwardPath(path.data(), x0, 0, n, d, 0, dt, std::sqrt(dt));
  ASSERT_EQ(kova_rand_init(0, d, n), 0);
  Compute_Brownian_Paths(inc.data(), d, n - 1, 0, std::sqrt(dt));
  double W[3] = {0, 0, 0};
  for (int i = 0; i < n - 1; i++)
    for (int j = 0; j < d; j++) W[j] += inc[i * d + j];
  double end[3];
  sim.BlackScholes_Transformation(end, W, d, x0, (n - 1) * dt);
  for (int j = 0; j < d; j++) {
    EXPECT_EQ(path[j], x0[j]);
    EXPECT_NEAR(path[(n - 1) * d + j], end[j], 1e-12 * end[j]);
  }
}

}  // namespace
