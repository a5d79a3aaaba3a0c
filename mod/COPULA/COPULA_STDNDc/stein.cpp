// Stein method: the expected excess loss E[(L(t) - K)^+] of the portfolio is
// computed conditionally on the copula factor by a Gaussian approximation of
// the conditional loss with a Stein correction of third order (a Poisson
// approximation with a correction when few defaults are expected, for a
// homogeneous portfolio), integrated over the factor with the copula's
// quadrature. The tranche legs follow on a fine time grid.
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/size_limits.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "kova/kova_vector.h"
#include "mod/COPULA/COPULA_STDNDc/copula_stdndc.h"
#include "mod/COPULA/copula.h"
#include "mod/COPULA/stdndc_option_slots.h"
#include "opt/STDNDc/STDNDc.h"

namespace {

constexpr double kSqrt2Pi = 2.5066282746310002;
constexpr double kSixSqrt2Pi = 15.039769647786002;
constexpr double kTiny = 1e-18;
// Below this expected number of defaults the approximation of a count of
// defaults is Poisson; its first-order correction applies to levels up to
// kPoissonTerms defaults.
constexpr double kPoissonBelow = 10.0;
constexpr int kPoissonTerms = 100;
// The Poisson sums stop this many terms above the larger of the level and
// the mean (below 10): the mass left is under 1e-40.
constexpr double kPoissonTail = 60.0;

struct CopulaFree {
  void operator()(copula *c) const { free_copula(&c); }
};
struct ProbFree {
  void operator()(double *p) const { delete[] p; }
};

// sigma (phi(o) - (1 - Phi(o)) o) + correction: E[(X - K)^+] of a normal X
// of standard deviation sigma with o = (K - mean) / sigma.
double normal_excess(double sigma, double o) {
  const double phi = std::exp(-0.5 * o * o) / kSqrt2Pi;
  return sigma * (phi - (1.0 - cdf_nor(o)) * o);
}

}  // namespace

namespace {

// e^-mu mu^k / k!, for k >= 0.
double poisson_mass(double mu, double k) {
  if (k < 0.0) return 0.0;
  if (mu == 0.0) return k == 0.0 ? 1.0 : 0.0;
  return std::exp(k * std::log(mu) - mu - std::lgamma(k + 1.0));
}

// E[(Y - k)^+] for Y Poisson(mu), k >= 0, with the first-order correction
// that turns it into an approximation of E[(B - k)^+] for B a sum of
// Bernoulli variables of mean mu and variance var: (var - mu) / 2 times
// E[h(Y + 2) - 2 h(Y + 1) + h(Y)], h the call payoff, which is (m + 1 - k)
// P(Y = m - 1) + (k - m) P(Y = m) with m = floor(k) (0 at k = 0, where the
// payoff is linear over the law's support).
double corrected_poisson_call(double mu, double var, double k) {
  double S = 0.0;
  const double first = std::ceil(k), last = std::ceil(std::fmax(k, mu)) + kPoissonTail;
  for (double j = first; j <= last; j++) S += (j - k) * poisson_mass(mu, j);
  if (k <= 0.0) return S;
  const double m = std::floor(k);
  const double second = (m + 1.0 - k) * poisson_mass(mu, m - 1.0) + (k - m) * poisson_mass(mu, m);
  return S + 0.5 * (var - mu) * second;
}

}  // namespace

double esperance_V(const SteinPortfolio &pf, double R, double K, bool correct, double q) {
  const double n = pf.n, l = 1.0 - R, lambda = n * q;
  if (std::isnan(lambda)) return 0.0;
  // Every name defaults: the loss is l. None does: no loss.
  if (q >= 1.0) return std::fmax(l - K, 0.0);
  if (q <= 0.0) return std::fmax(-K, 0.0);
  if (lambda >= kPoissonBelow) {
    const double sq = std::sqrt(q * (1.0 - q));
    const double sigma = l * sq / std::sqrt(n);
    const double o = (K - l * q) * std::sqrt(n) / (l * sq);
    return normal_excess(sigma, o) +
           (1.0 - 2.0 * q) * l * o * std::exp(-0.5 * o * o) / (6.0 * n * kSqrt2Pi);
  }
  // The loss exceeds K by l/n times (defaults - kp)^+; the Poisson law is
  // summed whole (cut at the pool size it would lose the mass that stands
  // for many defaults when most names are likely to default).
  const double kp = K * n / l, var = n * q * (1.0 - q);
  return l * corrected_poisson_call(lambda, correct ? var : lambda, kp) / n;
}

double esperance_homo(const SteinPortfolio &pf, const copula *cop, double R, double K, double t,
                      int *status) {
  // The first-order correction applies up to kPoissonTerms defaults.
  const double kstar = pf.n * K / (1.0 - R);
  const bool correct = kstar > 0.0 && kstar <= kPoissonTerms;
  const double p = 1.0 - std::exp(-t * pf.intensity);
  std::unique_ptr<double, ProbFree> q(cop->compute_prob(cop, p));
  if (!q) {
    *status = COMPUTATION_FAILED;
    return 0.0;
  }
  const int c = cop->size;
  double sum = 0.0;
  if (cop->nfactor == 1) {
    for (int v = 0; v < c; v++) sum += cop->weights[v] * esperance_V(pf, R, K, correct, q.get()[v]);
    return sum;
  }
  for (int i = 0; i < c; i++) {
    double inner = 0.0;
    for (int j = 0; j < c; j++)
      inner += cop->weights[j] * esperance_V(pf, R, K, correct, q.get()[i * c + j]);
    sum += cop->weights[c + i] * inner;
  }
  return sum;
}

int for_pr_Hmat(const copula *cop, int N, int D, int n, const double *intensity, SteinTable *table,
                double T) {
  const int M = N * D;
  const double h = T / M;
  const int Q = cop->nfactor == 2 ? cop->size * cop->size : cop->size;
  table->Q = Q;
  table->n = n;
  table->times = M + 1;
  table->p.assign(static_cast<size_t>(Q) * n * (M + 1), 0.0);
  for (int i = 0; i < n; i++)
    for (int j = 0; j <= M; j++) {
      std::unique_ptr<double, ProbFree> q(
          cop->compute_prob(cop, 1.0 - std::exp(-j * intensity[i] * h)));
      if (!q) {
        Fprintf(0, "Stein: the copula's conditional default probabilities of name %d at time "
                   "step %d cannot be computed\n", i, j);
        return COMPUTATION_FAILED;
      }
      for (int k = 0; k < Q; k++) table->at(k, i, j) = q.get()[k];
    }
  return 0;
}

double esperance_aux(double K, int k, int j, int n, const double *nominal, const double *recovery,
                     const SteinTable &table) {
  double mu = 0.0, s2 = 0.0, k3 = 0.0, lambda = 0.0, var = 0.0;
  const double G0 = nominal[0] * (1.0 - recovery[0]);
  bool equal = true;
  for (int i = 0; i < n; i++) {
    const double w = table.at(k, i, j), G = nominal[i] * (1.0 - recovery[i]);
    equal = equal && G == G0;
    mu += G * w;
    s2 += G * G * w * (1.0 - w);
    lambda += w;
    var += w * (1.0 - w);
    if (w > kTiny) k3 += (1.0 - 2.0 * w) * G * G * G * w * (1.0 - w);
  }
  // No spread left: the loss is its mean.
  if (s2 <= kTiny) return std::fmax(mu - K, 0.0);
  // Names that all lose the same G (the intensities alone differ) and few
  // expected defaults: the loss is G times a count of defaults, taken as
  // Poisson with its first-order correction, as in the homogeneous pool.
  if (equal && lambda < kPoissonBelow && G0 > 0.0)
    return G0 * corrected_poisson_call(lambda, var, std::fmax(K, 0.0) / G0);
  const double sd = std::sqrt(s2), o = (K - mu) / sd;
  return normal_excess(sd, o) + k3 * o * std::exp(-0.5 * o * o) / (s2 * kSixSqrt2Pi);
}

double esperance(const copula *cop, int j, int n, const double *nominal, const double *recovery,
                 const SteinTable &table, double K) {
  const int c = cop->size;
  double sum = 0.0;
  if (cop->nfactor == 1) {
    for (int k = 0; k < c; k++)
      sum += cop->weights[k] * esperance_aux(K, k, j, n, nominal, recovery, table);
    return sum;
  }
  for (int i = 0; i < c; i++) {
    double inner = 0.0;
    for (int jj = 0; jj < c; jj++)
      inner += cop->weights[jj] * esperance_aux(K, i * c + jj, j, n, nominal, recovery, table);
    sum += cop->weights[c + i] * inner;
  }
  return sum;
}

double stein_default_leg(const std::vector<double> &E, int M, double r, double T) {
  const double h = T / M;
  double leg = 0.0;
  for (int k = 0; k < M; k++) leg += (E[k + 1] - E[k]) * std::exp(-r * (k + 0.5) * h);
  return leg;
}

double stein_payment_leg(const std::vector<double> &E, int D, int N, double r, double a, double b,
                         double T) {
  const int M = N * D;
  const double P = T / D, h = T / M;
  double leg = 0.0;
  for (int p = 1; p <= D; p++) leg += P * ((b - a) - E[p * N]) * std::exp(-r * p * P);
  for (int k = 0; k < M; k++) {
    const double s = (k + 0.5) * h;
    leg += (s - P * std::trunc(s / P)) * (E[k + 1] - E[k]) * std::exp(-r * s);
  }
  return leg;
}

int CALC_COPULA_STDNDc_Stein(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  // The inputs and their checks are the driver's: nominals, intensities,
  // recovery, copula, tranches, the number of payment periods D.
  CdoPricingInputs in;
  if (int err = cdo_prepare_inputs(Opt, Mod, met, &in)) return err;
  return quorvel_guard([&]() -> int {
    const int m = in.m, n = in.n;
    // The Gaussian and Poisson laws stand for the loss of many names; a
    // handful of names is priced exactly, and fast, by the recursions.
    if (n < COPULA_STEIN_MIN_NAMES) {
      Fprintf(0,
              "Stein: the approximation of the pool's loss needs at least %d names (the pool has "
              "%d); Laurent_Gregory and Hull_White price small pools exactly\n",
              COPULA_STEIN_MIN_NAMES, n);
      return COMPUTATION_FAILED;
    }
    const int gen = kCopulaSteinGenerator(met->Par);
    const int N = kCopulaSteinSubdivisions(met->Par);
    const double T = kStdndcMaturity(opt);
    const int D = static_cast<int>(in.dates.size());
    // The excess losses of every attachment point at the M + 1 times.
    // The excess losses take (m + 2) (N D + 1) doubles: the most
    // subdivisions within the memory budget (and an int of steps).
    const double per_subdivision = (m + 2.0) * D * sizeof(double);
    double most = std::floor(static_cast<double>(quorvel_memory_budget()) / per_subdivision) - 1.0;
    most = std::fmin(most, std::floor((INT_MAX - 1.0) / D));
    // Beyond the budget the refusal states the range, as a memory failure.
    if (N >= 1 &&
        quorvel_count_range_check("Stein", met->Par[COPULA_STEIN_SUBDIVISIONS].Vname, N, 1,
                                  most >= 1.0 ? static_cast<long long>(most) : 0,
                                  "(the excess losses of every subdivision of every period fill "
                                  "the memory budget beyond)") != 0)
      return MEMORY_ALLOCATION_FAILURE;
    const long long steps = static_cast<long long>(N) * D;
    const int M = static_cast<int>(steps);
    if (int err = quorvel_check_budget(
            quorvel_size_product({m + 2LL, M + 1LL, static_cast<long long>(sizeof(double))})))
      return err;
    SteinPortfolio pf{static_cast<double>(n), kCopulaInterest(mod),
                      in.intensities[0]};
    if (kova_rand_init(gen, 1, 0) != 0) {
      Fprintf(0, "Stein: random generator %d cannot be used\n", gen);
      return COMPUTATION_FAILED;
    }
    std::unique_ptr<copula, CopulaFree> cop(init_copula(in.copula_key, in.copula_params.data()));
    if (!cop) {
      Fprintf(0, "The copula parameters are outside the copula's model\n");
      return COMPUTATION_FAILED;
    }
    // The work: every attachment point at every time and factor point, a
    // Poisson sum or a pass over the names, and the names' probabilities.
    const double Q = cop->nfactor == 2 ? static_cast<double>(cop->size) * cop->size : cop->size;
    const double points = (m + 1.0) * (M + 1.0) * Q;
    const double work = in.homogeneous ? points * (kPoissonTail + 10.0)
                                       : points * n + static_cast<double>(n) * (M + 1.0) * Q;
    if (int err = cdo_check_work("Stein", work)) return err;
    // Expected excess losses at every attachment point and time t_j = j h.
    std::vector<std::vector<double>> excess(m + 1, std::vector<double>(M + 1, 0.0));
    const double h = T / M;
    if (in.homogeneous) {
      const double R = in.recovery[0];
      for (int a = 0; a <= m; a++)
        for (int j = 0; j <= M; j++) {
          int status = 0;
          excess[a][j] = esperance_homo(pf, cop.get(), R, in.tranches[a], j * h, &status);
          if (status != 0) return status;
        }
    } else {
      std::vector<double> recovery(n, in.recovery[0]);
      if (in.recovery_key == COPULA_RECOVERY_UNIFORM) {
        KovaVect *v = kova_vect_create_from_zero(n);
        if (v == nullptr) return MEMORY_ALLOCATION_FAILURE;
        kova_vect_rand_uni(v, n, in.recovery[0], in.recovery[1], gen);
        recovery.assign(v->array, v->array + n);
        kova_vect_free(&v);
      }
      const long long Q =
          cop->nfactor == 2 ? static_cast<long long>(cop->size) * cop->size : cop->size;
      if (int err = quorvel_check_budget(
              quorvel_size_product({Q, n, M + 1LL, static_cast<long long>(sizeof(double))})))
        return err;
      SteinTable table;
      if (int err = for_pr_Hmat(cop.get(), N, D, n, in.intensities.data(), &table, T)) return err;
      for (int a = 0; a <= m; a++)
        for (int j = 0; j <= M; j++)
          excess[a][j] = esperance(cop.get(), j, n, in.nominals.data(), recovery.data(), table,
                                   in.tranches[a]);
    }
    double *spreads = kCopulaResPrice(met->Res)->array;
    double *dlegs = kCopulaResDleg(met->Res)->array;
    double *plegs = kCopulaResPleg(met->Res)->array;
    std::vector<double> E(M + 1);
    for (int t = 0; t < m; t++) {
      for (int j = 0; j <= M; j++) E[j] = excess[t][j] - excess[t + 1][j];
      dlegs[t] = stein_default_leg(E, M, pf.r, T);
      plegs[t] = stein_payment_leg(E, D, N, pf.r, in.tranches[t], in.tranches[t + 1], T);
      spreads[t] = 10000.0 * dlegs[t] / plegs[t];
      if (int e = quorvel_finite({spreads[t], dlegs[t], plegs[t]})) return e;
    }
    return 0;
  });
}

static constexpr QuorvelAccepts COPULA_STDNDc_Stein_accepts = quorvel_accepts({"CDO"});

PricingMethod COPULA_STDNDc_Stein =
    quorvel_method("Stein", COPULA_STEIN_PARAMS, CALC_COPULA_STDNDc_Stein, COPULA_STDNDC_RESULTS,
                   quorvel_chk_accepts<COPULA_STDNDc_Stein_accepts>, COPULA_STDNDc_check_counts,
                   COPULA_STDNDc_Init);
