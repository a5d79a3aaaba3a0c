// Regression Monte Carlo for American options on Alfonsi paths.
#include "common/math/mc_regression/alfonsi_amer_mc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mc_regression/regression_size.h"
#include "common/math/stochastic_vol/alfonsi_scheme.h"
#include "common/memory_budget.h"
#include "common/size_limits.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"

int alfonsi_am_check_settings(const AlfonsiAmSettings &s, bool with_basis) {
  if (s.paths < 1 || s.paths > INT_MAX ||
      static_cast<long long>(s.dates) * s.paths > static_cast<long long>(INT_MAX)) {
    Fprintf(0, "The number of paths must be at least 1 and the paths must fit in memory\n");
    return COMPUTATION_FAILED;
  }
  if (s.steps < 1 || static_cast<long long>(s.dates) * s.steps > INT_MAX) {
    Fprintf(0, "\"N Steps per Period\" must be at least 1\n");
    return COMPUTATION_FAILED;
  }
  if (s.generator < 0 || s.generator > 13 || kova_rand_or_quasi(s.generator) != 0) {
    Fprintf(0, "This method needs a pseudo-random generator\n");
    return COMPUTATION_FAILED;
  }
  if (s.order != 1 && s.order != 2) {
    Fprintf(0, "Unknown \"Cir Order\" %d\n", s.order);
    return COMPUTATION_FAILED;
  }
  if (with_basis && (s.basis < 0 || s.basis > 2 || s.dims < 1)) {
    Fprintf(0, "Unknown \"Basis\" or fewer than 1 basis function\n");
    return COMPUTATION_FAILED;
  }
  if (with_basis && quorvel_count_range_check(s.method, "Dimension Approximation", s.dims, 1,
                                              QUORVEL_MOST_REGRESSION_FUNCTIONS,
                                              QUORVEL_REGRESSION_FUNCTIONS_WHY) != 0)
    return COMPUTATION_FAILED;
  // A least-squares fit of the continuation needs more paths than basis
  // functions: with fewer it is undetermined and its exercise policy
  // arbitrary (5 paths priced an American call at 129.4 on a spot of 100).
  if (with_basis && s.paths <= s.dims) {
    Fprintf(0,
            "The number of paths (%ld) must exceed the number of basis functions (%d) of the "
            "regression\n",
            static_cast<long>(s.paths), s.dims);
    return COMPUTATION_FAILED;
  }
  return 0;
}

double AlfonsiAmProblem::discount(int i) const {
  return i == s.dates - 1 ? std::exp(-model.r * T) : std::exp(-model.r * i * period());
}

int AlfonsiAmProblem::simulate(KovaMat *S, KovaMat *V, KovaMat *A, double S0, double V0, double len,
                               long paths, int dates) const {
  const AlfonsiAmModel &m = model;
  // The settings' order (1 or 2, checked) is the order's value.
  const AlfonsiPaths p{.S0 = S0,
                       .T = len,
                       .r = m.r,
                       .q = m.q,
                       .V0 = V0,
                       .kappa = m.kappa,
                       .theta = m.theta,
                       .sigma = m.sigma,
                       .rho = m.rho,
                       .m = m.jump_mean,
                       .delta2 = m.jump_var,
                       .lambda = m.lambda,
                       .N = paths,
                       .M = dates,
                       .L = s.steps,
                       .gen = s.generator,
                       .order = static_cast<AlfonsiOrder>(s.order)};
  const AlfonsiMatrices out{.S = S, .V = V, .A = with_average ? A : nullptr};
  return m.jumps ? BatesSimulation_Alfonsi(p, out) : HestonSimulation_Alfonsi(p, out);
}

int alfonsi_am_backward(const AlfonsiAmProblem &p, long n, std::vector<double> *Y,
                        std::vector<double> *coefs) {
  const int dates = p.s.dates, dims = p.s.dims;
  // The path tables, the regressors (twice: per path and as the design),
  // the targets and the cash flows.
  const long long tables = p.with_average ? 3 : 2;
  if (const int e = quorvel_check_budget(quorvel_size_product({tables * dates + 6, n, 8LL})))
    return e;
  AlfonsiAmMatPtr S(kova_mat_new()), V(kova_mat_new()), A(kova_mat_new()),
      X(kova_mat_create(static_cast<int>(n), 2));
  AlfonsiAmVectPtr target(kova_vect_create(static_cast<int>(n))), coef(kova_vect_create(dims));
  AlfonsiAmBasisPtr basis(kova_basis_create(p.s.basis, dims, 2));
  if (!S || !V || !A || !X || !target || !coef || !basis) return MEMORY_ALLOCATION_FAILURE;
  if (const int st = p.simulate(S.get(), V.get(), A.get(), p.model.S0, p.model.V0, p.T, n, dates))
    return st;
  const auto state = [&](int i, long k, double *S_, double *V_, double *A_) {
    const int c = static_cast<int>(k);
    *S_ = kova_mat_get(S.get(), i, c);
    *V_ = kova_mat_get(V.get(), i, c);
    *A_ = p.with_average ? kova_mat_get(A.get(), i, c) : 0.0;
  };
  Y->assign(static_cast<size_t>(n), 0.0);
  const double DT = p.discount(dates - 1);
  for (long k = 0; k < n; k++) {
    double Sk, Vk, Ak;
    state(dates - 1, k, &Sk, &Vk, &Ak);
    (*Y)[k] = DT * p.payoff(Sk, Ak);
  }
  std::vector<double> x(2 * static_cast<size_t>(n)), e(static_cast<size_t>(n));
  for (int i = dates - 2; i >= 1; i--) {
    const double D = p.discount(i);
    int rows = 0;
    for (long k = 0; k < n; k++) {
      double Sk, Vk, Ak;
      state(i, k, &Sk, &Vk, &Ak);
      e[k] = D * p.payoff(Sk, Ak);
      if (p.in_the_money_only && !(e[k] > 0)) continue;
      p.regressors(Sk, Vk, Ak, i, D, &x[2 * k]);
      X->array[2 * rows] = x[2 * k];
      X->array[2 * rows + 1] = x[2 * k + 1];
      target->array[rows] = (*Y)[k];
      rows++;
    }
    // No path in the regression set: no candidate for exercise at this date.
    if (rows == 0) continue;
    const KovaVect targets = kova_vect_wrap_subvect(target.get(), 0, rows);
    if (kova_basis_fit_ls(basis.get(), coef.get(), X.get(), &targets) != 0) {
      Fprintf(0, "The regression of the continuation values failed\n");
      return COMPUTATION_FAILED;
    }
    if (coefs != nullptr)
      std::copy(coef->array, coef->array + dims, coefs->begin() + static_cast<long>(i - 1) * dims);
    for (long k = 0; k < n; k++)
      if (e[k] > 0 && e[k] > kova_basis_eval(basis.get(), coef.get(), &x[2 * k])) (*Y)[k] = e[k];
  }
  return 0;
}

int alfonsi_am_dual(const AlfonsiAmProblem &p, const std::vector<double> &coefs, double lhat,
                    long outer, long inner, double *gap, long *inner_runs, double *gap_error) {
  const int dates = p.s.dates, dims = p.s.dims;
  *gap = 0;
  if (gap_error != nullptr) *gap_error = 0;
  if (outer <= 0) return 0;
  // The outer path tables and one inner set of two dates.
  const long long tables = p.with_average ? 3 : 2;
  if (const int e =
          quorvel_check_budget(quorvel_size_sum(quorvel_size_product({tables * dates, outer, 8LL}),
                                                quorvel_size_product({2 * tables, inner, 8LL}))))
    return e;
  AlfonsiAmMatPtr S(kova_mat_new()), V(kova_mat_new()), A(kova_mat_new()), Si(kova_mat_new()),
      Vi(kova_mat_new()), Ai(kova_mat_new());
  AlfonsiAmVectPtr coef(kova_vect_create(dims));
  AlfonsiAmBasisPtr basis(kova_basis_create(p.s.basis, dims, 2));
  if (!S || !V || !A || !Si || !Vi || !Ai || !coef || !basis) return MEMORY_ALLOCATION_FAILURE;
  const AlfonsiAmModel &m = p.model;
  if (const int st = p.simulate(S.get(), V.get(), A.get(), m.S0, m.V0, p.T, outer, dates))
    return st;
  const double h = p.period();
  // The discount factors of the dates, and the date whose coefficients are
  // in `coef` (the inner paths read one date many times over).
  std::vector<double> disc(static_cast<size_t>(dates));
  for (int i = 0; i < dates; i++) disc[static_cast<size_t>(i)] = p.discount(i);
  int loaded = -1;

  // The continuation of the state (S, V, A) at t_i, 1 <= i <= dates - 2,
  // with the coefficients of that date.
  const auto continuation = [&](int i, double S_, double V_, double A_) {
    double x[2];
    p.regressors(S_, V_, A_, i, disc[static_cast<size_t>(i)], x);
    if (loaded != i) {
      std::copy(coefs.begin() + static_cast<long>(i - 1) * dims,
                coefs.begin() + static_cast<long>(i) * dims, coef->array);
      loaded = i;
    }
    return kova_basis_eval(basis.get(), coef.get(), x);
  };
  // The value max(e_i, c_i) at t_i (e_i at maturity) of a state.
  const auto value = [&](int i, double S_, double V_, double A_) {
    const double e = disc[static_cast<size_t>(i)] * p.payoff(S_, A_);
    return i == dates - 1 ? e : std::fmax(e, continuation(i, S_, V_, A_));
  };

  const double e0 = p.payoff(m.S0, m.S0);
  double sum = 0, sum2 = 0;
  for (long k = 0; k < outer; k++) {
    const int col = static_cast<int>(k);
    double e_prev = e0, c_prev = lhat, U_prev = std::fmax(e0, lhat);
    double S_prev = m.S0, V_prev = m.V0, A_prev = m.S0;
    double M = U_prev, g = std::fmax(0.0, e0 - U_prev);
    for (int i = 1; i <= dates - 1; i++) {
      // Where exercise was preferred at t_(i-1), the conditional expectation
      // of the next value by `inner` paths over one period. An inner path's
      // running average since the start joins the outer path's average up
      // to t_(i-1) with the inner path's own average over the period.
      double E = U_prev;
      if (e_prev > c_prev && inner > 0) {
        if (inner_runs != nullptr) ++*inner_runs;
        if (const int st = p.simulate(Si.get(), Vi.get(), Ai.get(), S_prev, V_prev, h, inner, 2))
          return st;
        const double t_prev = (i - 1) * h, t_i = i * h;
        double s = 0;
        for (long j = 0; j < inner; j++) {
          const int c = static_cast<int>(j);
          const double Aj =
              p.with_average ? (t_prev * A_prev + h * kova_mat_get(Ai.get(), 1, c)) / t_i : 0.0;
          s += value(i, kova_mat_get(Si.get(), 1, c), kova_mat_get(Vi.get(), 1, c), Aj);
        }
        E = s / static_cast<double>(inner);
      }
      const double Sk = kova_mat_get(S.get(), i, col), Vk = kova_mat_get(V.get(), i, col);
      const double Ak = p.with_average ? kova_mat_get(A.get(), i, col) : 0.0;
      const double e = disc[static_cast<size_t>(i)] * p.payoff(Sk, Ak);
      const double c = i == dates - 1 ? 0.0 : continuation(i, Sk, Vk, Ak);
      const double U = i == dates - 1 ? e : std::fmax(e, c);
      M += U - E;
      g = std::fmax(g, e - M);
      e_prev = e;
      c_prev = c;
      U_prev = U;
      S_prev = Sk;
      V_prev = Vk;
      A_prev = Ak;
    }
    sum += g;
    sum2 += g * g;
  }
  const double n = static_cast<double>(outer);
  *gap = sum / n;
  if (gap_error != nullptr && outer > 1)
    *gap_error = std::sqrt(std::fmax(sum2 / n - *gap * *gap, 0.0) / (n - 1));
  return 0;
}

int alfonsi_am_longstaff_schwartz(const AlfonsiAmProblem &p, double confidence,
                                  AlfonsiAmLower *out) {
  const long n = p.s.paths;
  if (n < 2) {
    Fprintf(0, "\"N Simulations\" must be at least 2 for a standard error\n");
    return COMPUTATION_FAILED;
  }
  if (const int err = quorvel_confidence_level_check(p.s.method, confidence)) return err;
  if (const int st = kova_rand_init(p.s.generator, p.s.dates * p.s.steps, n)) return st;
  std::vector<double> Y;
  if (const int st = quorvel_guard([&] { return alfonsi_am_backward(p, n, &Y, nullptr); }))
    return st;
  const double e0 = p.payoff(p.model.S0, p.model.S0);
  double sum = 0, sum2 = 0;
  for (const double y : Y) {
    sum += y;
    sum2 += y * y;
  }
  const double N = static_cast<double>(n);
  const double P = std::fmax(e0, sum / N);
  // The second moment floored at e0^2 keeps the variance non-negative when
  // immediate exercise wins.
  const double M2 = std::fmax(sum2 / N, e0 * e0);
  const double eP = std::sqrt(std::fmax(M2 - P * P, 0.0) / (N - 1));
  const double z = kova_inv_cdfnor((1 + confidence) / 2);
  if (quorvel_finite({P, eP, z}) != 0) {
    Fprintf(0, "The simulation gave values that are not numbers for these inputs\n");
    return COMPUTATION_FAILED;
  }
  *out = {P, eP, P - z * eP, P + z * eP};
  return 0;
}

namespace {

int primal_dual(const AlfonsiAmProblem &p, long outer, long inner, AlfonsiAmBounds *out,
                long *inner_runs) {
  const long n = p.s.paths;
  if (const int st = kova_rand_init(p.s.generator, p.s.dates * p.s.steps, n)) return st;
  // Primal phase: row i - 1 of coefs holds the coefficients of date t_i.
  std::vector<double> coefs(static_cast<size_t>(p.s.dates > 2 ? p.s.dates - 2 : 0) * p.s.dims, 0.0);
  double lhat = 0, second = 0;
  {
    std::vector<double> Y;
    if (const int st = alfonsi_am_backward(p, n, &Y, &coefs)) return st;
    for (const double y : Y) {
      lhat += y;
      second += y * y;
    }
    lhat /= static_cast<double>(n);
    second /= static_cast<double>(n);
  }
  const double e0 = p.payoff(p.model.S0, p.model.S0);
  out->lower = std::fmax(e0, lhat);
  out->lower_error =
      lhat >= e0 && n > 1
          ? std::sqrt(std::fmax(second - lhat * lhat, 0.0) / static_cast<double>(n - 1))
          : 0.0;
  // Dual phase, the generator's stream continued.
  return alfonsi_am_dual(p, coefs, lhat, outer, inner, &out->gap, inner_runs, &out->gap_error);
}

}  // namespace

double AlfonsiAmBounds::midpoint_error() const {
  return std::sqrt(lower_error * lower_error + 0.25 * gap_error * gap_error);
}

int alfonsi_am_bounds(const AlfonsiAmProblem &p, long outer, long inner, AlfonsiAmBounds *out,
                      long *inner_runs) {
  if (outer < 0 || inner < 0 || outer > INT_MAX || inner > INT_MAX) {
    Fprintf(0, "The numbers of dual paths must lie between 0 and %d\n", INT_MAX);
    return COMPUTATION_FAILED;
  }
  // The dual phase values every state it meets with the fitted
  // continuation, which a fit on the paths in the money leaves unfounded out
  // of the money: the bounds fit on every path.
  AlfonsiAmProblem all = p;
  all.in_the_money_only = false;
  if (const int st = quorvel_guard([&] { return primal_dual(all, outer, inner, out, inner_runs); }))
    return st;
  if (quorvel_finite({out->lower, out->gap, out->lower_error, out->gap_error}) != 0) {
    Fprintf(0, "The simulation gave values that are not numbers for these inputs\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}
