// Credit value at risk and conditional tail expectation of a loan portfolio
// under the static one-factor Merton model. Given the factor the borrowers
// default independently, so the generating function of the loss is a
// product, integrated over the factor on a fixed grid. Its values on a circle
// give the distribution function of the loss on a lattice of N = 2^M points
// by a cosine sum; the value at risk is the smallest lattice loss at which it
// reaches the confidence level, and the tail expectation follows from it.
//
// Each borrower's exposure is put on the lattice (the cumulated exposures
// rounded to whole cells, so that they still add up to the whole portfolio):
// the generating function is then a polynomial, which the cosine sum inverts
// exactly. With the exposures' own, fractional powers of z it was no
// polynomial, and the inversion smeared every loss over the lattice: the
// tail expectation came out 5% high at a confidence level of 0.9999 and 35%
// high at 0.99999, and a loss that sits on the whole portfolio (a single
// borrower, or a correlation of 1) lay beyond the lattice, where the search
// could not reach it: value at risk 0.5 and tail expectation 1.55.
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/model_domain.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_normal.h"
#include "mod/STATIC_MERTON/STATIC_MERTON_STDr/static_merton_stdr.h"
#include "opt/STDr/STDr.h"

namespace {

using cplx = std::complex<double>;

enum Param { SCALE = 0, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Approximation Scale", QUORVEL_INTEGERTYPE, 10)});
static_assert(kParams.n == NPAR);
constexpr auto kScale = quorvel_param<int>(kParams, SCALE, "Approximation Scale");

enum Result { RES_VAR = 0, RES_CTE = 1, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Value At Risk"), quorvel_result("Conditional Tail Expectation")});
constexpr auto kResultVar = quorvel_param<double>(kResults, RES_VAR, "Value At Risk");
constexpr auto kResultCte =
    quorvel_param<double>(kResults, RES_CTE, "Conditional Tail Expectation");
static_assert(kResults.n == NRES);

constexpr char kHelp[] = "AP_MASDEMONTORTIZ";

// The radius of the circle: 0.9995, or closer to 1 on large lattices, where
// the division by radius^j would otherwise magnify the rounding of the sums
// (at most by e^0.5).
constexpr double kRadius = 0.9995;
double lattice_radius(double N) { return std::fmin(kRadius, std::exp(-0.5 / N)); }
constexpr int kFactorNodes = 100;
constexpr double kFactorStart = -5.0;
constexpr double kFactorStep = 0.1;
constexpr double kInvSqrt2Pi = 0.3989422804014327;
constexpr double kPi = 3.141592653589793;
// 2^30 lattice points is past any memory budget already.
constexpr int kMaxScale = 30;
// Lattice cells below the value at risk that resolve it within 5%.
constexpr long kLeastCells = 20;
// Complex products of the generating function a run may take (some tens of
// seconds).
constexpr double kMaxWork = 2e9;
// The distribution function reaches the confidence level when it is within
// this of it: the rounding of the cosine sums.
constexpr double kLevelTolerance = 1e-12;

// Probability of default given the factor value y.
double conditional_pd(double c, double y, double rho) {
  const double idio = std::sqrt(1.0 - rho);
  const double shifted = c - y * std::sqrt(rho);
  if (idio == 0.0) return shifted > 0.0 ? 1.0 : 0.0;
  return kova_cdfnor(shifted / idio);
}

// The lattice transform: ReQ_s, s = 0..m, and the evaluation of the
// distribution function F(j) = P(L <= j / N) from it.
struct Lattice {
  int m;
  double N, radius;
  std::vector<double> reQ;

  // The cosine coefficient of order j of Re P(radius e^{i theta}) on [0,
  // pi], by the trapezoidal rule on the m + 1 points: radius^j F(j) for j >=
  // 1, twice radius^0 F(0) at j = 0.
  double cosine(long j) const {
    double sum = reQ[0] + reQ[m] * std::cos(kPi * static_cast<double>(j));
    for (int s = 1; s < m; s++)
      sum += 2.0 * reQ[s] * std::cos(s * kPi / m * static_cast<double>(j));
    return sum / (std::pow(radius, static_cast<double>(j)) * m);
  }
  double cdf(long j) const {
    if (j < 0) return 0.0;
    if (j >= m) return 1.0;
    return j == 0 ? 0.5 * cosine(0) : cosine(j);
  }

  // Sum of F(j) over j = a..b (within 0..m-1) by the geometric sums of the
  // cosine terms.
  double cdf_sum(long a, long b) const {
    if (a > b) return 0.0;
    double total = 0.0;
    for (int s = 0; s <= m; s++) {
      const cplx q = std::polar(1.0 / radius, s * kPi / m);
      const cplx geom =
          (std::pow(q, static_cast<double>(a)) - std::pow(q, static_cast<double>(b + 1))) /
          (1.0 - q);
      total += (s == 0 || s == m ? 1.0 : 2.0) * reQ[s] * geom.real();
    }
    // The order 0 enters the sum twice.
    return total / m - (a == 0 ? cdf(0) : 0.0);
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
  // The generating function costs a product over the borrowers at every
  // factor node and point of the circle.
  const double work = (Nl + 1.0) * kFactorNodes * n;
  if (!(work <= kMaxWork)) {
    Fprintf(0,
            "AP_MASDEMONTORTIZ: %d borrowers on 2^%d lattice points are about %.2g complex "
            "products, more than the %.2g that keep a run within a minute; lower the "
            "Approximation Scale\n",
            n, M, work, kMaxWork);
    return COMPUTATION_FAILED;
  }
  if (int err = quorvel_check_budget(
          quorvel_bytes(Nl + 1 + 3LL * n + 2LL * kFactorNodes, sizeof(double))))
    return err;
  return quorvel_guard([&] {
    Lattice L;
    L.m = static_cast<int>(Nl);
    L.N = static_cast<double>(Nl);
    L.radius = lattice_radius(L.N);
    const int m = L.m;

    // Exposures 1/k normalised to a total of 1, in whole cells of 1/N: the
    // cumulated exposures rounded, so that the cells add up to N.
    std::vector<double> cells(n);
    double harmonic = 0.0;
    for (int k = 1; k <= n; k++) harmonic += 1.0 / k;
    double cumulated = 0.0, rounded_before = 0.0;
    for (int k = 1; k <= n; k++) {
      cumulated += 1.0 / k;
      const double rounded = k == n ? L.N : std::round(L.N * cumulated / harmonic);
      cells[k - 1] = rounded - rounded_before;
      rounded_before = rounded;
    }

    // Factor grid, its weights (scaled to add up to 1, so that the
    // generating function is that of a law) and the conditional default
    // probabilities (every borrower has the same threshold).
    double weight[kFactorNodes], q[kFactorNodes], total = 0.0;
    const double c = p <= 0.0 ? -INFINITY : p >= 1.0 ? INFINITY : kova_inv_cdfnor(p);
    for (int j = 0; j < kFactorNodes; j++) {
      const double y = kFactorStart + kFactorStep * j;
      weight[j] = kFactorStep * kInvSqrt2Pi * std::exp(-y * y / 2.0);
      total += weight[j];
      q[j] = p <= 0.0 ? 0.0 : p >= 1.0 ? 1.0 : conditional_pd(c, y, rho);
    }
    for (double &w : weight) w /= total;

    // The generating function on the circle; (G(z) - z^N) / (1 - z) is the
    // polynomial whose coefficients are F(0) .. F(N - 1).
    L.reQ.assign(m + 1, 0.0);
    std::vector<cplx> zk(n);
    const double logR = std::log(L.radius);
    for (int s = 0; s <= m; s++) {
      const double theta = s * kPi / m;
      const cplx logz(logR, theta);
      const cplx z = std::exp(logz);
      for (int k = 0; k < n; k++) zk[k] = std::exp(cells[k] * logz);
      cplx G = 0.0;
      for (int j = 0; j < kFactorNodes; j++) {
        cplx prod = 1.0;
        for (int k = 0; k < n; k++) prod *= (1.0 - q[j]) + q[j] * zk[k];
        G += weight[j] * prod;
      }
      const cplx zN = std::exp(L.N * logz);
      L.reQ[s] = ((G - zN) / (1.0 - z)).real();
    }

    // The value at risk: the smallest lattice loss j / N with F(j) at the
    // confidence level (F(N) = 1: the whole portfolio), by bisection.
    long lo = -1, hi = Nl;
    while (hi - lo > 1) {
      const long mid = lo + (hi - lo) / 2;
      (L.cdf(mid) >= alpha - kLevelTolerance ? hi : lo) = mid;
    }
    const double var = static_cast<double>(hi) / L.N;
    // The tail expectation VaR + E[(L - VaR)^+] / (1 - alpha), with
    // E[(L - j/N)^+] = (1/N) sum over i = j .. N - 1 of (1 - F(i)).
    const double excess =
        hi < Nl ? (static_cast<double>(Nl - hi) - L.cdf_sum(hi, Nl - 1)) / L.N : 0.0;
    const double cte = var + std::fmax(excess, 0.0) / (1.0 - alpha);
    if (int err = quorvel_finite({var, cte})) return err;
    // No loss exceeds the whole portfolio: beyond the rounding of the sums
    // the inversion has failed.
    if (cte > 1.0 + kLevelTolerance * L.N / (1.0 - alpha)) {
      Fprintf(0, "AP_MASDEMONTORTIZ: the tail expectation %g exceeds the whole portfolio\n", cte);
      return static_cast<int>(COMPUTATION_FAILED);
    }
    out->var = var;
    out->cte = std::fmin(cte, 1.0);
    return 0;
  });
}

int CALC_STATIC_MERTON_STDr_AP_MASDEMONTORTIZ(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  StaticMertonRisk risk{};
  const int err = static_merton_credit_var(kStaticMertonCorrelation(mod), kStdrConfidenceLevel(opt),
                                           kStdrNumberOfBorrowers(opt),
                                           kStdrDefaultProbability(opt), kScale(met->Par), &risk);
  if (err != 0) return err;
  // The value at risk is read on the lattice, up to a cell: a lattice of
  // fewer than kLeastCells cells below it leaves it over 5% off (1/8 gave
  // 0.25 for 0.193). A loss of 0 or the whole portfolio is exact.
  const int M = kScale(met->Par);
  const double cells = risk.var * std::ldexp(1.0, M);
  if (cells > 0.5 && cells < kLeastCells && risk.var < 1.0) {
    char why[160];
    std::snprintf(why, sizeof why,
                  "(a lattice step 2^-M of at most 1/%d of the value at risk, about %.3g here)",
                  static_cast<int>(kLeastCells), risk.var);
    const int least = static_cast<int>(std::ceil(std::log2(kLeastCells / risk.var) - 1e-9));
    return quorvel_count_range_check("AP_MASDEMONTORTIZ", "Approximation Scale", M,
                                     least > M ? least : M + 1, kMaxScale, why);
  }
  kResultVar(met->Res) = risk.var;
  kResultCte(met->Res) = risk.cte;
  return 0;
}

namespace {

// The framework's checks of the method's values, then a scale within 1..30.
int check_scale(int mode, Planning *p, PricingMethod *met) {
  int bad = CHK_split(mode, p, met);
  const int M = kScale(met->Par);
  if (M < 1 || M > kMaxScale) {
    quorvel_domain_refuse(met->Par[SCALE].Vname, M,
                          ("between 1 and " + std::to_string(kMaxScale)).c_str());
    bad++;
  }
  return bad;
}

}  // namespace

static constexpr QuorvelAccepts STATIC_MERTON_STDr_AP_MASDEMONTORTIZ_accepts =
    quorvel_accepts({"CreditVaRisk"});

PricingMethod STATIC_MERTON_STDr_AP_MASDEMONTORTIZ =
    quorvel_method("AP_MASDEMONTORTIZ", kParams, CALC_STATIC_MERTON_STDr_AP_MASDEMONTORTIZ,
                   kResults, quorvel_chk_accepts<STATIC_MERTON_STDr_AP_MASDEMONTORTIZ_accepts>,
                   check_scale, quorvel_method_init_help<kParams, kHelp>);
