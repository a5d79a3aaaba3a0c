// Grid, factor rows and read-out shared by the regime-switching and
// variance-chain Wiener-Hopf pricers.
#include "common/math/wiener_hopf/wh_chain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/regime_switching.h"
#include "common/math/wiener_hopf/wiener_hopf.h"
#include "common/memory_budget.h"
#include "common/size_limits.h"

namespace {

struct VectDeleter {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};
using VectPtr = std::unique_ptr<KovaVect, VectDeleter>;

}  // namespace

int wh_chain_half_size(double points) {
  if (!std::isfinite(points)) return 0;
  int M = 64;
  while (M < points) {
    if (M >= kWhChainMaxHalfSize) return 0;
    M *= 2;
  }
  return M;
}

bool wh_vect_ok(const KovaVect *v, long n) { return v != nullptr && v->array && v->size >= n; }

double wh_max_change(const double *a, const double *b, int N) {
  double change = 0.0;
  for (int i = 0; i < N; ++i) {
    const double d = std::fabs(a[i] - b[i]);
    if (d > change) change = d;
    if (std::isnan(d)) return HUGE_VAL;
  }
  return change;
}

void wh_apply_row(WhPackedFft &fft, double *v, const double *row) {
  fft.forward(v);
  wh_packed_mul(v, row, fft.size());
  fft.inverse(v);
}

bool wh_state_rows(WhPackedFft &fft, const WhSymbolInputs &s, int M, double dt, double order,
                   bool infimum_first, double omega, WhStateRows *rows) {
  const int N = 2 * M;
  const double h = s.h;
  VectPtr symbol(kova_vect_create_from_zero(N + 2));
  VectPtr F1(kova_vect_create_from_zero(N + 2));
  VectPtr F2(kova_vect_create_from_zero(N + 2));
  if (!symbol || !F1 || !F2) return false;
  if (!findcoefnew(s, M, symbol.get())) return false;
  // Values 1..2M moved down to start at entry 0.
  for (int j = 0; j < N; ++j) symbol->array[j] = symbol->array[j + 1];
  findfactor(M, symbol.get(), F1.get(), F2.get(), order, order, h, s.lambda_plus, s.lambda_minus);
  const KovaVect *first = infimum_first ? F1.get() : F2.get();
  const KovaVect *second = infimum_first ? F2.get() : F1.get();
  rows->first.assign(first->array, first->array + N);
  rows->second.assign(second->array, second->array + N);
  rows->D = s.q * dt;

  // The exponential on the half-line the first row looks at, on a grid with
  // x = 0 at point M - 1.
  std::vector<double> v(N, 0.0);
  for (int i = 0; i < N; ++i) {
    const double x = (i - M + 1) * h;
    if (infimum_first ? x <= 0 : x >= 0) v[i] = std::exp(-omega * x);
  }
  wh_apply_row(fft, v.data(), rows->first.data());
  rows->m = v[M - 1];
  for (double &c : rows->first) c /= rows->D;
  return true;
}

void wh_chain_read(const std::vector<double> &x, const double *V, double level, double spot,
                   double *value, double *derivative) {
  const int count = static_cast<int>(x.size());
  const double target = std::log(spot / level);
  int i = count - 1;  // kept on the grid when the spot lies beyond its last point
  for (int k = 2; k < count; ++k)
    if (x[k] > target) {
      i = k;
      break;
    }
  const double S0 = level * std::exp(x[i - 2]), S1 = level * std::exp(x[i - 1]),
               S2 = level * std::exp(x[i]);
  const double f0 = V[i - 2], f1 = V[i - 1], f2 = V[i];
  const double a1 = (f1 - f0) / (S1 - S0);
  const double a2 = ((f2 - f0) - (S2 - S0) * a1) / ((S2 - S0) * (S2 - S1));
  *value = f0 + a1 * (spot - S0) + a2 * (spot - S0) * (spot - S1);
  *derivative = a1 + a2 * (2 * spot - S0 - S1);
}

double wh_rs_exponent(const WhRsLaw &law, long j, double u) {
  const double up_rate = -law.lambda_minus[j], down_rate = law.lambda_plus[j];
  if (!(u < up_rate) || !(-u < down_rate)) return std::numeric_limits<double>::quiet_NaN();
  const double mu = law.drift[j], cp = law.c_plus[j], cm = law.c_minus[j];
  if (law.exponent == WhExponent::Kou) {
    const double s = law.nu_minus[j];
    return mu * u + 0.5 * s * s * u * u + cp * u / (up_rate - u) - cm * u / (down_rate + u);
  }
  const double ap = law.nu_plus[j], am = law.nu_minus[j];
  return mu * u + cp * (std::pow(up_rate - u, ap) - std::pow(up_rate, ap)) +
         cm * (std::pow(down_rate + u, am) - std::pow(down_rate, am));
}

double wh_rs_tail_distance(const WhRsLaw &law, double T, double theta, int side, double mass) {
  // The strip of the exponent: every regime's u must stay inside it.
  double up_rate = HUGE_VAL, down_rate = HUGE_VAL;
  for (long j = 0; j < law.n; ++j) {
    up_rate = std::min(up_rate, -law.lambda_minus[j]);
    down_rate = std::min(down_rate, law.lambda_plus[j]);
  }
  const double u_max = side > 0 ? up_rate - theta : down_rate + theta;
  if (!(u_max > 0) || !(T > 0)) return HUGE_VAL;
  // The spread of the regimes' exponents at theta: the tilted weights of
  // the regime paths differ by at most exp(T spread).
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (long j = 0; j < law.n; ++j) {
    const double k = wh_rs_exponent(law, j, theta);
    lo = std::min(lo, k);
    hi = std::max(hi, k);
  }
  if (!std::isfinite(lo) || !std::isfinite(hi)) return HUGE_VAL;
  const double log_mass = -std::log(mass);
  // a(u) = (T max(0, max_j k_j(theta + side u) - k_j(theta)) + T spread + log(1/mass)) / u,
  // minimised over u in (0, u_max): convex enough for a fine scan (each
  // point costs an exponent per regime).
  constexpr int kPoints = 400;
  double best = HUGE_VAL;
  for (int k = 1; k <= kPoints; ++k) {
    // Denser near both ends: the optimum sits near u_max for heavy tails.
    const double t = static_cast<double>(k) / (kPoints + 1);
    const double u = u_max * (1.0 - (1.0 - t) * (1.0 - t));
    double g = 0.0;
    for (long j = 0; j < law.n; ++j)
      g = std::max(g, wh_rs_exponent(law, j, theta + side * u) - wh_rs_exponent(law, j, theta));
    if (!std::isfinite(g)) continue;
    best = std::min(best, (T * (g + hi - lo) + log_mass) / u);
  }
  return best;
}

double wh_rs_damping(double omega, double X) {
  if (!(std::fabs(omega) * X > kWhRsMaxDampedRange)) return omega;
  return omega * kWhRsMaxDampedRange / (std::fabs(omega) * X);
}

void wh_rs_rebase_killing(const WhRsLaw &law, double *killing, double omega, double omega2) {
  for (long j = 0; j < law.n; ++j) {
    double change = wh_rs_exponent(law, j, omega) - wh_rs_exponent(law, j, omega2);
    if (law.exponent != WhExponent::Kou) change -= law.drift[j] * (omega - omega2);
    killing[j] += change;
  }
}

namespace {

// Transform work of one time step on a grid of half-size M, per regime: a
// few transforms of length 2M and the sweeps of the coupled regimes.
double wh_rs_step_work(int M) {
  const double N = 2.0 * M;
  return 8.0 * N * std::log2(N);
}

}  // namespace

int wh_rs_work_check(const WhRegimeInputs &in, long lo, double per_step, double fixed_steps, int M,
                     double X) {
  const char *method = in.method;
  const long steps = in.steps, regimes = in.regimes;
  const double h = in.h;
  const double per_regime_step = static_cast<double>(regimes) * wh_rs_step_work(M);
  const double left = kWhRsMaxWork - fixed_steps * per_regime_step;
  const long long most = quorvel_count_within(left, per_step * per_regime_step);
  if (left > 0 && most >= lo) {
    char why[160];
    std::snprintf(why, sizeof why,
                  "(with %d grid points on each side, more would take over a minute)", M);
    return quorvel_count_range_check(method, "TimeStepNumber", steps, lo, most, why);
  }
  // Not one step fits: the grid is too fine. The largest half-size whose
  // step fits gives the finest space step.
  int fit = M;
  const double fewest = per_step * static_cast<double>(lo) + fixed_steps;
  while (fit > 64 && fewest * static_cast<double>(regimes) * wh_rs_step_work(fit) > kWhRsMaxWork)
    fit /= 2;
  char rule[200];
  std::snprintf(rule, sizeof rule,
                "it takes values from %.3g (a finer grid takes over a minute for one time step)",
                X / fit);
  return quorvel_refuse_param(method, "Space Discretization Step", h, rule);
}

int wh_rs_grid(double X, double h, long long tables, int *M, double *step) {
  if (!(X <= kWhRsMaxHalfWidth)) {
    Fprintf(0,
            "The log-price range that the law of the process needs (%g on each side of the "
            "centre) is too wide: the maturity is too long or the spot too far from the strike or "
            "the barrier\n",
            X);
    return COMPUTATION_FAILED;
  }
  const int half = wh_chain_half_size(X / h);
  if (half == 0) {
    Fprintf(0,
            "The log-price grid would need more than %d points on each side: raise the space "
            "discretization step\n",
            kWhChainMaxHalfSize);
    return MEMORY_ALLOCATION_FAILURE;
  }
  if (const int err =
          quorvel_check_budget(quorvel_bytes(tables * (2LL * half + 2), sizeof(double))))
    return err;
  *M = half;
  *step = X / half;
  return 0;
}
