// Credit value at risk and conditional tail expectation of a loan portfolio
// under the static one-factor Merton model. Given the factor the borrowers
// default independently, so the generating function of the loss is a
// product, integrated over the factor on a fixed grid. Its values on a circle
// of radius 0.9995 give the distribution function of the loss on a lattice
// of N = 2^M points by a cosine sum; the quantile is found by a bisection
// over the lattice.
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_normal.h"
#include "mod/STATIC_MERTON/STATIC_MERTON_STDr/static_merton_stdr.h"
#include "opt/STDr/STDr.h"

namespace {

using cplx = std::complex<double>;

enum Param { SCALE = 0, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Approximation Scale", QUORVEL_INTEGERTYPE, 10)});
static_assert(kParams.n == NPAR);

enum Result { RES_VAR = 0, RES_CTE = 1, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Value At Risk"), quorvel_result("Conditional Tail Expectation")});
static_assert(kResults.n == NRES);

int STATIC_MERTON_STDr_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "AP_MASDEMONTORTIZ";
  return 0;
}

constexpr double kRadius = 0.9995;
constexpr int kFactorNodes = 100;
constexpr double kFactorStart = -5.0;
constexpr double kFactorStep = 0.1;
constexpr double kInvSqrt2Pi = 0.3989422804014327;
constexpr double kPi = 3.141592653589793;
// 2^30 lattice points is past any memory budget already.
constexpr int kMaxScale = 30;

// Probability of default given the factor value y.
double conditional_pd(double c, double y, double rho) {
  const double idio = std::sqrt(1.0 - rho);
  const double shifted = c - y * std::sqrt(rho);
  if (idio == 0.0) return shifted > 0.0 ? 1.0 : 0.0;
  return kova_cdfnor(shifted / idio);
}

// The lattice transform: ReQ_s, s = 0..m, and the evaluation of the scaled
// distribution function F~(j) from it.
struct Lattice {
  int m;
  double N, sqrtN;
  std::vector<double> reQ;

  double cdf_scaled(long j) const {
    double sum = reQ[0] + reQ[m] * std::cos(kPi * static_cast<double>(j));
    for (int s = 1; s < m; s++)
      sum += 2.0 * reQ[s] * std::cos(s * kPi / m * static_cast<double>(j));
    return sum / (std::pow(kRadius, static_cast<double>(j)) * m);
  }

  // Sum of F~(j) over j = a..b by the geometric sums of the cosine terms.
  double cdf_scaled_sum(long a, long b) const {
    if (a > b) return 0.0;
    double total = 0.0;
    for (int s = 0; s <= m; s++) {
      const cplx q = std::polar(1.0 / kRadius, s * kPi / m);
      const cplx geom =
          (std::pow(q, static_cast<double>(a)) - std::pow(q, static_cast<double>(b + 1))) /
          (1.0 - q);
      total += (s == 0 || s == m ? 1.0 : 2.0) * reQ[s] * geom.real();
    }
    return total / m;
  }
};

}  // namespace

int static_merton_credit_var(double rho, double alpha, int n, double p, int M,
                             StaticMertonRisk *out) {
  if (M < 1 || M > kMaxScale) {
    Fprintf(0, "AP_MASDEMONTORTIZ: Approximation Scale must be between 1 and %d\n", kMaxScale);
    return COMPUTATION_FAILED;
  }
  if (!(alpha < 1.0)) {
    Fprintf(0, "AP_MASDEMONTORTIZ: the tail expectation needs a Confidence Level below 1\n");
    return COMPUTATION_FAILED;
  }
  if (n < 1) {
    Fprintf(0, "AP_MASDEMONTORTIZ: the portfolio needs at least one borrower\n");
    return COMPUTATION_FAILED;
  }
  const long Nl = 1L << M;
  if (int err = quorvel_check_budget(
          quorvel_bytes(Nl + 1 + 2LL * n + 2LL * kFactorNodes, sizeof(double))))
    return err;
  return quorvel_guard([&] {
    Lattice L;
    L.m = static_cast<int>(Nl);
    L.N = static_cast<double>(Nl);
    L.sqrtN = std::sqrt(L.N);
    const int m = L.m;

    // Exposures 1/k normalised to a total of 1.
    std::vector<double> E(n);
    double harmonic = 0.0;
    for (int k = 1; k <= n; k++) harmonic += 1.0 / k;
    for (int k = 1; k <= n; k++) E[k - 1] = (1.0 / k) / harmonic;

    // Factor grid, its weights and the conditional default probabilities
    // (every borrower has the same threshold).
    double weight[kFactorNodes], q[kFactorNodes];
    const double c = p <= 0.0 ? -INFINITY : p >= 1.0 ? INFINITY : kova_inv_cdfnor(p);
    for (int j = 0; j < kFactorNodes; j++) {
      const double y = kFactorStart + kFactorStep * j;
      weight[j] = kFactorStep * kInvSqrt2Pi * std::exp(-y * y / 2.0);
      q[j] = p <= 0.0 ? 0.0 : p >= 1.0 ? 1.0 : conditional_pd(c, y, rho);
    }

    // The generating function on the circle.
    L.reQ.assign(m + 1, 0.0);
    std::vector<cplx> zk(n);
    const double logR = std::log(kRadius);
    for (int s = 0; s <= m; s++) {
      const double theta = s * kPi / m;
      const cplx logz(logR, theta);
      const cplx z = std::exp(logz);
      for (int k = 0; k < n; k++) zk[k] = std::exp(L.N * E[k] * logz);
      cplx G = 0.0;
      for (int j = 0; j < kFactorNodes; j++) {
        cplx prod = 1.0;
        for (int k = 0; k < n; k++) prod *= (1.0 - q[j]) + q[j] * zk[k];
        G += weight[j] * prod;
      }
      const cplx zN = std::exp(L.N * logz);
      L.reQ[s] = ((G - zN) / (L.sqrtN * (1.0 - z))).real();
    }

    // Bisection over the lattice, keeping the closest trial point.
    long t = Nl / 2, step = Nl / 2;
    double Ft = L.cdf_scaled(t);
    long best = t;
    double best_err = std::fabs(L.sqrtN * Ft - alpha);
    for (int it = 0; it < M - 1; it++) {
      step /= 2;
      t = Ft > alpha / L.sqrtN ? t - step : t + step;
      Ft = L.cdf_scaled(t);
      const double err = std::fabs(L.sqrtN * Ft - alpha);
      if (err < best_err) {
        best = t;
        best_err = err;
      }
    }

    const double var = (2.0 * best + 1.0) / (2.0 * L.N);
    const double tail = L.cdf_scaled_sum(best + 1, Nl - 1);
    const double cte =
        (1.0 - var * alpha - tail / L.sqrtN - L.cdf_scaled(best) / (2.0 * L.sqrtN)) / (1.0 - alpha);
    if (int err = quorvel_finite({var, cte})) return err;
    out->var = var;
    out->cte = cte;
    return 0;
  });
}

int CALC_STATIC_MERTON_STDr_AP_MASDEMONTORTIZ(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  StaticMertonRisk risk{};
  const int err = static_merton_credit_var(
      mod[STATIC_MERTON_CORRELATION].Vvalue.V_DOUBLE, opt[STDR_CONFIDENCE_LEVEL].Vvalue.V_DOUBLE,
      opt[STDR_NUMBER_OF_BORROWERS].Vvalue.V_INT, opt[STDR_DEFAULT_PROBABILITY].Vvalue.V_DOUBLE,
      met->Par[SCALE].Vvalue.V_INT, &risk);
  if (err != 0) return err;
  met->Res[RES_VAR].Vvalue.V_DOUBLE = risk.var;
  met->Res[RES_CTE].Vvalue.V_DOUBLE = risk.cte;
  return 0;
}

int CHK_OPT_STATIC_MERTON_STDr_AP_MASDEMONTORTIZ(Option *opt, Model *) {
  return std::strcmp(opt->Name, "CreditVaRisk") == 0 ? 0 : 1;
}

PricingMethod STATIC_MERTON_STDr_AP_MASDEMONTORTIZ = quorvel_method(
    "AP_MASDEMONTORTIZ", kParams, CALC_STATIC_MERTON_STDr_AP_MASDEMONTORTIZ, kResults,
    CHK_OPT_STATIC_MERTON_STDr_AP_MASDEMONTORTIZ, CHK_split, STATIC_MERTON_STDr_Init);
