// What the regression Monte Carlo methods for American options under Bates
// share.
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_amermc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/alfonsi_scheme.h"
#include "common/memory_budget.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

double Merhes1dAm::discount(int i) const {
  return i == s.dates - 1 ? std::exp(-m.r * T) : std::exp(-m.r * i * h);
}

void Merhes1dAm::regressors(double S, double V, double A, int i, double x[2]) const {
  const double t_i = i * h, tau = T - t_i, D = discount(i);
  double P = 0, Delta = 0;
  if (asian != nullptr) {
    const double var = m.theta + (V - m.theta) * std::exp(-m.kappa * tau);
    Ap_FixedAsian_BlackScholes(asian, &P, &Delta, S, A, t_i, T, m.r, m.q,
                               std::sqrt(std::fmax(var, 0.0)));
  } else {
    ApAlosHeston(vanilla, &P, &Delta, S, tau, m.r, m.q, V, m.kappa, m.theta, m.sigma, m.rho);
  }
  x[0] = P * D / m.S;
  x[1] = Delta * D * S * std::sqrt(std::fmax(V, 0.0)) / m.S;
}

int Merhes1dAm::simulate(KovaMat *S, KovaMat *V, KovaMat *A, double S0, double V0, double len,
                         long paths, int dates) const {
  return BatesSimulation_Alfonsi(1, S, 1, V, is_asian() ? 1 : 0, A, S0, len, m.r, m.q, V0, m.kappa,
                                 m.theta, m.sigma, m.rho, m.m, m.v, m.lambda, paths, dates, s.steps,
                                 s.generator, s.order);
}

int merhes1d_am_prepare(Merhes1dAm *am) {
  if (!(am->m.S > 0) || !(am->T > 0)) {
    Fprintf(0, "\"Spot\" and the time to maturity must be positive\n");
    return COMPUTATION_FAILED;
  }
  if (const int err = merhes1d_check_inputs(am->m)) return err;
  // Alos' approximation of the vanilla regressors divides by the mean
  // reversion.
  if (!am->is_asian() && !(am->m.kappa > 0.0)) {
    Fprintf(0, "This Monte Carlo method needs a positive \"Mean Reversion\"\n");
    return COMPUTATION_FAILED;
  }
  const Hes1dInputs h{am->m.S,   am->m.r, am->m.q, am->m.V0, am->m.kappa, am->m.theta, am->m.sigma,
                      am->m.rho, am->T,   nullptr, 1};
  if (const int err = hes1d_am_check(h, am->s, true)) return err;
  am->h = am->T / (am->s.dates - 1);
  return 0;
}

int merhes1d_am_backward(const Merhes1dAm &am, long n, std::vector<double> *Y,
                         std::vector<double> *coefs) {
  const int dates = am.s.dates, dims = am.s.dims;
  // The path tables, the regressors, the targets and the cash flows.
  const long long tables = am.is_asian() ? 3 : 2;
  if (const int e = quorvel_check_budget(quorvel_size_product({tables * dates + 4, n, 8LL})))
    return e;
  Hes1dMatPtr S(kova_mat_new()), V(kova_mat_new()), A(kova_mat_new()),
      X(kova_mat_create(static_cast<int>(n), 2));
  Hes1dVectPtr target(kova_vect_create(static_cast<int>(n))), coef(kova_vect_create(dims));
  Hes1dBasisPtr basis(kova_basis_create(am.s.basis, dims, 2));
  if (!S || !V || !A || !X || !target || !coef || !basis) return MEMORY_ALLOCATION_FAILURE;
  if (const int st = am.simulate(S.get(), V.get(), A.get(), am.m.S, am.m.V0, am.T, n, dates))
    return st;
  const auto average = [&](int i, long k) {
    return am.is_asian() ? kova_mat_get(A.get(), i, static_cast<int>(k)) : 0.0;
  };
  Y->assign(static_cast<size_t>(n), 0.0);
  const double DT = am.discount(dates - 1);
  for (long k = 0; k < n; k++)
    (*Y)[k] = DT * am.payoff(kova_mat_get(S.get(), dates - 1, static_cast<int>(k)),
                             average(dates - 1, k));
  for (int i = dates - 2; i >= 1; i--) {
    const double D = am.discount(i);
    for (long k = 0; k < n; k++) {
      am.regressors(kova_mat_get(S.get(), i, static_cast<int>(k)),
                    kova_mat_get(V.get(), i, static_cast<int>(k)), average(i, k), i,
                    X->array + 2 * k);
      target->array[k] = (*Y)[k];
    }
    if (kova_basis_fit_ls(basis.get(), coef.get(), X.get(), target.get()) != 0) {
      Fprintf(0, "The regression of the continuation values failed\n");
      return COMPUTATION_FAILED;
    }
    if (coefs != nullptr)
      std::copy(coef->array, coef->array + dims, coefs->begin() + static_cast<long>(i - 1) * dims);
    for (long k = 0; k < n; k++) {
      const double e = D * am.payoff(kova_mat_get(S.get(), i, static_cast<int>(k)), average(i, k));
      if (e > 0 && e > kova_basis_eval(basis.get(), coef.get(), X->array + 2 * k)) (*Y)[k] = e;
    }
  }
  return 0;
}

int merhes1d_am_dual(const Merhes1dAm &am, const std::vector<double> &coefs, double lhat,
                     long outer, long inner, double *gap, long *inner_runs) {
  const int dates = am.s.dates, dims = am.s.dims;
  *gap = 0;
  if (outer <= 0) return 0;
  // The outer path tables and one inner set of two dates.
  const long long tables = am.is_asian() ? 3 : 2;
  if (const int e =
          quorvel_check_budget(quorvel_size_sum(quorvel_size_product({tables * dates, outer, 8LL}),
                                                quorvel_size_product({2 * tables, inner, 8LL}))))
    return e;
  Hes1dMatPtr S(kova_mat_new()), V(kova_mat_new()), A(kova_mat_new()), Si(kova_mat_new()),
      Vi(kova_mat_new()), Ai(kova_mat_new());
  Hes1dVectPtr coef(kova_vect_create(dims));
  Hes1dBasisPtr basis(kova_basis_create(am.s.basis, dims, 2));
  if (!S || !V || !A || !Si || !Vi || !Ai || !coef || !basis) return MEMORY_ALLOCATION_FAILURE;
  if (const int st = am.simulate(S.get(), V.get(), A.get(), am.m.S, am.m.V0, am.T, outer, dates))
    return st;

  // The continuation of the state (S, V, A) at t_i, 1 <= i <= dates - 2,
  // with the coefficients of that date.
  const auto continuation = [&](int i, double S_, double V_, double A_) {
    double x[2];
    am.regressors(S_, V_, A_, i, x);
    std::copy(coefs.begin() + static_cast<long>(i - 1) * dims,
              coefs.begin() + static_cast<long>(i) * dims, coef->array);
    return kova_basis_eval(basis.get(), coef.get(), x);
  };
  // The value max(e_i, c_i) at t_i (e_i at maturity) of a state.
  const auto value = [&](int i, double S_, double V_, double A_) {
    const double e = am.discount(i) * am.payoff(S_, A_);
    return i == dates - 1 ? e : std::fmax(e, continuation(i, S_, V_, A_));
  };

  const double e0 = am.payoff(am.m.S, am.m.S);
  double sum = 0;
  for (long k = 0; k < outer; k++) {
    const int col = static_cast<int>(k);
    double e_prev = e0, c_prev = lhat, U_prev = std::fmax(e0, lhat);
    double S_prev = am.m.S, V_prev = am.m.V0, A_prev = am.m.S;
    double M = U_prev, g = std::fmax(0.0, e0 - U_prev);
    for (int i = 1; i <= dates - 1; i++) {
      // Where exercise was preferred at t_(i-1), the conditional expectation
      // of the next value by `inner` paths over one period. An inner path's
      // running average since the start joins the outer path's average up
      // to t_(i-1) with the inner path's own average over the period.
      double E = U_prev;
      if (e_prev > c_prev && inner > 0) {
        if (inner_runs != nullptr) ++*inner_runs;
        if (const int st =
                am.simulate(Si.get(), Vi.get(), Ai.get(), S_prev, V_prev, am.h, inner, 2))
          return st;
        const double t_prev = (i - 1) * am.h, t_i = i * am.h;
        double s = 0;
        for (long j = 0; j < inner; j++) {
          const int c = static_cast<int>(j);
          const double Aj =
              am.is_asian() ? (t_prev * A_prev + am.h * kova_mat_get(Ai.get(), 1, c)) / t_i : 0.0;
          s += value(i, kova_mat_get(Si.get(), 1, c), kova_mat_get(Vi.get(), 1, c), Aj);
        }
        E = s / static_cast<double>(inner);
      }
      const double Sk = kova_mat_get(S.get(), i, col), Vk = kova_mat_get(V.get(), i, col);
      const double Ak = am.is_asian() ? kova_mat_get(A.get(), i, col) : 0.0;
      const double e = am.discount(i) * am.payoff(Sk, Ak);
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
  }
  *gap = sum / static_cast<double>(outer);
  return 0;
}

int merhes1d_am_longstaff_schwartz(Merhes1dAm *am, double confidence, Merhes1dAmLower *out) {
  if (const int err = merhes1d_am_prepare(am)) return err;
  const long n = am->s.paths;
  if (n < 2) {
    Fprintf(0, "\"N Simulations\" must be at least 2 for a standard error\n");
    return COMPUTATION_FAILED;
  }
  if (!(confidence > 0.0 && confidence < 1.0)) {
    Fprintf(0, "\"Confidence Value\" must lie strictly between 0 and 1\n");
    return COMPUTATION_FAILED;
  }
  if (const int st = kova_rand_init(am->s.generator, am->s.dates * am->s.steps, n)) return st;
  std::vector<double> Y;
  if (const int st = quorvel_guard([&] { return merhes1d_am_backward(*am, n, &Y, nullptr); }))
    return st;
  const double e0 = am->payoff(am->m.S, am->m.S);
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

int primal_dual(const Merhes1dAm &am, long outer, long inner, Merhes1dAmBounds *out,
                long *inner_runs) {
  const long n = am.s.paths;
  if (const int st = kova_rand_init(am.s.generator, am.s.dates * am.s.steps, n)) return st;
  // Primal phase: row i - 1 of coefs holds the coefficients of date t_i.
  std::vector<double> coefs(static_cast<size_t>(am.s.dates > 2 ? am.s.dates - 2 : 0) * am.s.dims,
                            0.0);
  double lhat = 0;
  {
    std::vector<double> Y;
    if (const int st = merhes1d_am_backward(am, n, &Y, &coefs)) return st;
    for (const double y : Y) lhat += y;
    lhat /= static_cast<double>(n);
  }
  out->lower = std::fmax(am.payoff(am.m.S, am.m.S), lhat);
  // Dual phase, the generator's stream continued.
  return merhes1d_am_dual(am, coefs, lhat, outer, inner, &out->gap, inner_runs);
}

}  // namespace

int merhes1d_am_bounds(Merhes1dAm *am, long outer, long inner, Merhes1dAmBounds *out,
                       long *inner_runs) {
  if (const int err = merhes1d_am_prepare(am)) return err;
  if (outer < 0 || inner < 0 || outer > INT_MAX || inner > INT_MAX) {
    Fprintf(0, "The numbers of dual paths must lie between 0 and %d\n", INT_MAX);
    return COMPUTATION_FAILED;
  }
  if (const int st = quorvel_guard([&] { return primal_dual(*am, outer, inner, out, inner_runs); }))
    return st;
  if (quorvel_finite({out->lower, out->gap}) != 0) {
    Fprintf(0, "The simulation gave values that are not numbers for these inputs\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

int merhes1d_pad_am_start(const void *Opt, const void *Mod, Merhes1dAm *am,
                          Hes1dPadSeason *season) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  am->m = merhes1d_model_inputs(Mod);
  am->T = opt[PAD_MATURITY].Vvalue.V_DOUBLE - am->m.t0;
  am->asian = opt[PAD_PAYOFF].Vvalue.V_NUMFUNC_2;
  // The season needs only the dates, the spot, the strike and the average
  // so far.
  Hes1dPadInputs in{};
  in.S = am->m.S;
  in.t = am->m.t0;
  in.T = am->T;
  in.payoff = am->asian;
  in.path = opt[PAD_PATH_DEP].Vvalue.V_NUMFUNC_2;
  in.kind = opt[PAD_PATH_KIND].Vvalue.V_INT;
  if (const int err = hes1d_pad_season(in, season)) return err;
  am->m.S = season->S;
  return 0;
}

int merhes1d_pad_am_option(Option *opt) {
  return std::strcmp(opt->Name, "AsianCallFixedAmer") == 0 ||
                 std::strcmp(opt->Name, "AsianPutFixedAmer") == 0
             ? 0
             : 1;
}
