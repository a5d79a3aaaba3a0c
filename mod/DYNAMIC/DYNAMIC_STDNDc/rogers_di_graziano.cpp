// CDO tranche spreads when defaults are driven by a four-state Markov
// environment: in each state the names default at the state's intensity,
// and each change of state adds a jump to the cumulative hazard. The
// transform of the environment, E[e^{-rt - u H_t}], is pi e^{M(u) t} 1 for a
// 4 x 4 matrix M(u); the discounted E[(x - L_t)^+] of the loss comes from a
// numerical inversion of its Laplace transform in the loss level x. The discounted outstanding
// fraction of a tranche is the difference of two such values over the
// tranche width; the premium leg sums it at the coupon dates and the
// default leg integrates it by parts.
#include <cmath>
#include <complex>
#include <vector>

#include "common/compute_guard.h"
#include "common/math/cdo/cdo_tranches.h"
#include "common/payoff.h"
#include "kova/kova_laplace.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_quadrature.h"
#include "mod/DYNAMIC/DYNAMIC_STDNDc/dynamic_stdndc.h"
#include "opt/STDNDc/STDNDc.h"

namespace {

constexpr int kStates = 4;
// The generator of the environment chain, row by row.
constexpr double kQ[kStates][kStates] = {{-0.0069, 0.0, 0.0004, 0.0065},
                                         {0.0179, -0.018, 0.0001, 0.0},
                                         {0.0, 0.0, -0.4291, 0.4291},
                                         {0.0, 1.2835, 0.0014, -1.2849}};
// The default intensity in each state.
constexpr double kLambda[kStates] = {0.0545, 0.0134, 0.0, 0.0007};
// The hazard jump at each change of state (the diagonal plays no part).
constexpr double kW[kStates][kStates] = {{0.0, 9.3981, 0.1277, 14.8746},
                                         {0.0, 0.0, 10.0362, 19.6856},
                                         {9.1688, 7.5897, 0.0, 0.0},
                                         {6.4959, 0.0009, 0.7407, 0.0}};
// The starting distribution of the environment.
constexpr double kPi[kStates] = {0.0019, 0.0, 0.9981, 0.0};

// The Euler inversion: terms of the alternating series and the order of
// its averaging.
constexpr int kEulerTerms = 15;
constexpr int kEulerOrder = 11;
// The loss level that stands for 0 in the inversion.
constexpr double kZeroLevel = 0.0001;
// Relative tolerance of the integrals (in y and in time).
constexpr double kIntegralTol = 1e-6;
// The integrals are many times costlier than a coupon date: this many
// dates already take minutes.
constexpr double kMaxCouponDates = 10000;

// pi e^{M(u) t} 1 for M(u) with diagonal Q_ii - rho - lambda_i u and
// off-diagonal Q_ij e^{-w_ij u}.
double environment_transform(double u, double rho, double t) {
  KovaMat *A = kova_mat_create_from_zero(kStates, kStates);
  KovaMat *E = kova_mat_create_from_zero(kStates, kStates);
  double value = std::nan("");
  if (A != nullptr && E != nullptr) {
    for (int i = 0; i < kStates; i++)
      for (int j = 0; j < kStates; j++)
        A->array[i * kStates + j] =
            t * (i == j ? kQ[i][i] - rho - kLambda[i] * u : kQ[i][j] * std::exp(-kW[i][j] * u));
    if (kova_mat_exp(E, A) == 0) {
      value = 0.0;
      for (int i = 0; i < kStates; i++) {
        double row = 0.0;
        for (int j = 0; j < kStates; j++) row += E->array[i * kStates + j];
        value += kPi[i] * row;
      }
    }
  }
  kova_mat_free(&A);
  kova_mat_free(&E);
  return value;
}

// The same transform at a complex u (with the discount rate rho).
std::complex<double> environment_transform(std::complex<double> u, double rho, double t) {
  KovaMatComplex *A = kova_mat_complex_create(kStates, kStates);
  KovaMatComplex *E = kova_mat_complex_create(kStates, kStates);
  std::complex<double> value(std::nan(""), 0.0);
  if (A != nullptr && E != nullptr) {
    for (int i = 0; i < kStates; i++)
      for (int j = 0; j < kStates; j++) {
        const std::complex<double> v =
            t * (i == j ? kQ[i][i] - rho - kLambda[i] * u : kQ[i][j] * std::exp(-kW[i][j] * u));
        A->array[i * kStates + j] = Complex(v.real(), v.imag());
      }
    if (kova_mat_complex_exp(E, A) == 0) {
      value = 0.0;
      for (int i = 0; i < kStates; i++)
        for (int j = 0; j < kStates; j++) {
          const dcomplex e = E->array[i * kStates + j];
          value += kPi[i] * std::complex<double>(e.r, e.i);
        }
    }
  }
  kova_mat_complex_free(&A);
  kova_mat_complex_free(&E);
  return value;
}

// The Laplace transform in the loss level of the discounted E[(x - L_t)^+]:
// E[e^{-rt} e^{-s L_t}] / s^2.
struct LossTransform {
  int n;
  double t, l, r, I;
};
dcomplex loss_transform(dcomplex sc, void *p) {
  const LossTransform &c = *static_cast<const LossTransform *>(p);
  const std::complex<double> s(sc.r, sc.i);
  const std::complex<double> u = static_cast<double>(c.n) * (1.0 - std::exp(-s * c.l)) * c.I;
  const std::complex<double> v = environment_transform(u, c.r, c.t) / (s * s);
  return Complex(v.real(), v.imag());
}

// The inner integrand: the environment transform at u = y, no discount.
struct InnerParams {
  double t;
};
double g(double y, void *p) {
  return environment_transform(y, 0.0, static_cast<const InnerParams *>(p)->t);
}

// The record of the time integrand: rate, pool size, tranche bounds and
// loss per default.
struct TrancheParams {
  double r;
  int n;
  double A, B, L;
};

// The discounted outstanding fraction of the tranche at t.
double f(double t, void *p) {
  const TrancheParams &c = *static_cast<const TrancheParams *>(p);
  return (InverseTransform(c.n, c.B, t, c.L, c.r) - InverseTransform(c.n, c.A, t, c.L, c.r)) /
         (c.B - c.A);
}

}  // namespace

// The inversion is Euler's summation of the Bromwich integral: a
// Gaver-Stehfest inversion (14 terms, real s only) was good to about 3e-4
// of the value at 5 years, and the default leg 1 - f(T) - r J of a thin
// tranche away from the money cancels most of f, which left the 6-10%
// spread 2.3% low at the defaults.
double InverseTransform(int n, double x, double t, double l, double r) {
  InnerParams inner{t};
  const KovaFunc G{g, &inner};
  double I = 0.0, err = 0.0;
  int neval = 0;
  kova_integration_GK(&G, 0.0, 1.0, 0.0, kIntegralTol, &I, &err, &neval);
  LossTransform c{n, t, l, r, I};
  const KovaCmplxFunc F{loss_transform, &c};
  return kova_ilap_euler(&F, x == 0.0 ? kZeroLevel : x, kEulerTerms, kEulerOrder);
}

int CALC_DYNAMIC_STDNDc_RogersDiGraziano(void *Opt, void *Mod, PricingMethod *met) {
  DynamicCdoInputs in{};
  if (int err = DYNAMIC_STDNDc_cdo_inputs("RogersDiGraziano", Opt, Mod, kMaxCouponDates, &in))
    return err;
  const double T = in.T, r = in.r, R = in.R;
  const KovaVect *points = in.points;
  const int per_year = in.per_year, n = in.n, d = in.d, m = in.m;
  if (int err = DYNAMIC_STDNDc_leg_results(met, m)) return err;
  return quorvel_guard([&]() -> int {
    const double delta = 1.0 / per_year;
    for (int j = 0; j < m; j++) {
      TrancheParams c{r, n, points->array[j], points->array[j + 1], (1.0 - R) / n};
      const KovaFunc F{f, &c};
      double J = 0.0, err = 0.0;
      int neval = 0;
      kova_integration_GK(&F, 0.0, T, 0.0, kIntegralTol, &J, &err, &neval);
      double P = 0.0, t = 0.0;
      for (int i = 1; i <= d; i++) {
        t += delta;
        P += delta * f(t, &c);
      }
      const double D = 1.0 - f(T, &c) - r * J;
      if (int e = DYNAMIC_STDNDc_store_legs(met, j, D, P)) return e;
    }
    return QUORVEL_OK;
  });
}

int CHK_OPT_DYNAMIC_STDNDc_RogersDiGraziano(Option *opt, Model *) {
  return DYNAMIC_STDNDc_homogeneous_cdo(opt);
}

PricingMethod DYNAMIC_STDNDc_RogersDiGraziano = quorvel_method(
    "RogersDiGraziano", quorvel_no_params, CALC_DYNAMIC_STDNDc_RogersDiGraziano,
    DYNAMIC_CDO_LEG_RESULTS, CHK_OPT_DYNAMIC_STDNDc_RogersDiGraziano, CHK_ok, DYNAMIC_STDNDc_Init);
