// American calls and puts by regression on Alfonsi paths with the duality
// upper bound. A first path set gives a lower bound L0 by a backward
// regression on two regressors built from the European price and delta of
// Alos' approximation; a second, smaller set builds along each path the
// martingale of the lower-bound policy's value (its conditional expectations
// estimated by nested one-period simulations where the policy exercised at
// the previous date) and averages the largest excess of the discounted
// payoff over it. The result is the midpoint of the two bounds.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_STD/hes1d_amermc.h"

namespace {

enum Param {
  N_SIM_PRIMAL = 0,
  N_SIM_DUAL,
  N_SIM_DUAL_INTERNAL,
  N_EXERCISE_DATES,
  N_STEPS_PER_PERIOD,
  RANDOM_GENERATOR,
  BASIS,
  DIMENSION_APPROXIMATION,
  CIR_ORDER,
  NPAR
};
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N Sim.Primal", QUORVEL_COUNTTYPE, 50000),
                  quorvel_long_var("N Sim.Dual", QUORVEL_COUNTTYPE, 500),
                  quorvel_long_var("N Sim.Dual Internal", QUORVEL_COUNTTYPE, 500),
                  quorvel_int_var("N Exercise Dates", QUORVEL_INTEGERTYPE, 10),
                  quorvel_int_var("N Steps per Period", QUORVEL_INTEGERTYPE, 1),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_enum_var("Basis", &QuorvelEnumBasis, 0),
                  quorvel_int_var("Dimension Approximation", QUORVEL_INTEGERTYPE, 10),
                  quorvel_enum_var("Cir Order", &QuorvelEnumCirOrder, 2)});
static_assert(kParams.n == NPAR);

int HES1D_STD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

// The regressors of the point (S, V) at remaining maturity tau with the
// discount factor D of its date: the European price and a delta term from
// Alos' approximation, discounted and over S0.
struct Regressors {
  const Hes1dInputs &in;
  void operator()(double S, double V, double tau, double D, double x[2]) const {
    double P = 0.0, Delta = 0.0;
    ApAlosHeston(in.payoff, &P, &Delta, S, tau, in.r, in.q, V, in.kappa, in.theta, in.sigma,
                 in.rho);
    x[0] = P * D / in.S;
    x[1] = Delta * D * S * std::sqrt(V) / in.S;
  }
};

struct Bounds {
  double lower = 0.0, upper = 0.0;
};

int price(const Hes1dInputs &in, const Hes1dAmSettings &s, long M2, long M3, Bounds *out) {
  const int N = s.dates;
  const long M1 = s.paths;
  const int init = kova_rand_init(s.generator, N * s.steps, M1);
  if (init != 0) return init;
  // The first-phase paths, cash flows, regressors and targets; the outer
  // paths and one nested set.
  if (const int e = quorvel_check_budget(
          quorvel_size_sum(quorvel_size_product({N + 5LL, M1, 8LL}),
                           quorvel_size_sum(quorvel_size_product({2LL * N, M2, 8LL}),
                                            quorvel_size_product({4LL, M3, 8LL})))))
    return e;

  NumFunc_1 *p = in.payoff;
  const Regressors regressors{in};
  const double dt = in.T / (N - 1);
  const double disc_step = std::exp(-in.r * dt);
  const int D = s.dims;
  // Row k - 1: the coefficients of the inner date k.
  std::vector<double> coefs(static_cast<size_t>(N > 2 ? N - 2 : 0) * D, 0.0);
  double L = 0.0;
  {
    Hes1dMatPtr S(kova_mat_new()), V(kova_mat_new()), X(kova_mat_create(static_cast<int>(M1), 2));
    Hes1dVectPtr C(kova_vect_create(static_cast<int>(M1))),
        Y(kova_vect_create(static_cast<int>(M1)));
    Hes1dVectPtr coef(kova_vect_create(D));
    Hes1dBasisPtr basis(kova_basis_create(s.basis, D, 2));
    if (!S || !V || !X || !C || !Y || !coef || !basis) return MEMORY_ALLOCATION_FAILURE;
    if (const int st = hes1d_am_simulate(S.get(), V.get(), in, in.S, in.V0, in.T, M1, N, s))
      return st;
    double Dk = std::exp(-in.r * in.T);
    double *cf = C->array;
    for (long j = 0; j < M1; j++) cf[j] = hes1d_am_payoff(p, kova_mat_get(S.get(), N - 1, j)) * Dk;
    for (int k = N - 2; k >= 1; k--) {
      Dk /= disc_step;
      const double tau = in.T - k * dt;
      // Every path enters the regression.
      for (long j = 0; j < M1; j++) {
        double x[2];
        regressors(kova_mat_get(S.get(), k, j), kova_mat_get(V.get(), k, j), tau, Dk, x);
        kova_mat_set(X.get(), static_cast<int>(j), 0, x[0]);
        kova_mat_set(X.get(), static_cast<int>(j), 1, x[1]);
        Y->array[j] = cf[j];
      }
      if (kova_basis_fit_ls(basis.get(), coef.get(), X.get(), Y.get()) != 0) {
        Fprintf(0, "The regression of the continuation values failed\n");
        return COMPUTATION_FAILED;
      }
      std::copy(coef->array, coef->array + D, coefs.begin() + static_cast<long>(k - 1) * D);
      for (long j = 0; j < M1; j++) {
        const double h = hes1d_am_payoff(p, kova_mat_get(S.get(), k, j)) * Dk;
        if (!(h > 0.0)) continue;
        const double *x = X->array + 2 * j;
        if (h > kova_basis_eval(basis.get(), coef.get(), x)) cf[j] = h;
      }
    }
    double sum = 0.0;
    for (long j = 0; j < M1; j++) sum += cf[j];
    L = sum / M1;
  }
  const double h0 = hes1d_am_payoff(p, in.S);
  const double L0 = std::fmax(h0, L);

  // Duality phase.
  double delta_dual = 0.0;
  if (M2 > 0) {
    Hes1dMatPtr S(kova_mat_new()), V(kova_mat_new()), Si(kova_mat_new()), Vi(kova_mat_new());
    Hes1dVectPtr coef(kova_vect_create(D));
    Hes1dBasisPtr basis(kova_basis_create(s.basis, D, 2));
    if (!S || !V || !Si || !Vi || !coef || !basis) return MEMORY_ALLOCATION_FAILURE;
    if (const int st = hes1d_am_simulate(S.get(), V.get(), in, in.S, in.V0, in.T, M2, N, s))
      return st;
    auto continuation = [&](int k, double S_, double V_, double tau, double Dk) {
      double x[2];
      regressors(S_, V_, tau, Dk, x);
      std::copy(coefs.begin() + static_cast<long>(k - 1) * D,
                coefs.begin() + static_cast<long>(k) * D, coef->array);
      return kova_basis_eval(basis.get(), coef.get(), x);
    };
    double sumG = 0.0;
    for (long j = 0; j < M2; j++) {
      double h_prev = h0, c_prev = L, L_prev = L0, M_prev = L0;
      double G = std::fmax(0.0, h0 - L0);
      for (int k = 1; k <= N - 1; k++) {
        const bool last = k == N - 1;
        const double Dk = last ? std::exp(-in.r * in.T) : std::pow(disc_step, k);
        const double tau = in.T - k * dt;
        // The conditional expectation of the next value, by nested
        // simulation where the policy exercised at the previous date.
        double E = L_prev;
        if (h_prev > c_prev && M3 > 0) {
          const double S_prev = kova_mat_get(S.get(), k - 1, static_cast<int>(j));
          const double V_prev = kova_mat_get(V.get(), k - 1, static_cast<int>(j));
          if (const int st =
                  hes1d_am_simulate(Si.get(), Vi.get(), in, S_prev, V_prev, dt, M3, 2, s))
            return st;
          double sum = 0.0;
          for (long i = 0; i < M3; i++) {
            const double Sn = kova_mat_get(Si.get(), 1, static_cast<int>(i));
            const double hn = hes1d_am_payoff(p, Sn) * Dk;
            sum += last ? hn
                        : std::fmax(hn, continuation(k, Sn,
                                                     kova_mat_get(Vi.get(), 1, static_cast<int>(i)),
                                                     tau, Dk));
          }
          E = sum / M3;
        }
        const double Sk = kova_mat_get(S.get(), k, static_cast<int>(j));
        const double h = hes1d_am_payoff(p, Sk) * Dk;
        const double c =
            last ? 0.0
                 : continuation(k, Sk, kova_mat_get(V.get(), k, static_cast<int>(j)), tau, Dk);
        const double Lk = last ? h : std::fmax(h, c);
        const double Mk = M_prev + Lk - E;
        G = std::fmax(G, h - Mk);
        h_prev = h;
        c_prev = c;
        L_prev = Lk;
        M_prev = Mk;
      }
      sumG += G;
    }
    delta_dual = sumG / M2;
  }
  if (const int e = quorvel_finite({L0, delta_dual})) return e;
  out->lower = L0;
  out->upper = L0 + delta_dual;
  return 0;
}

}  // namespace

int CALC_HES1D_STD_MC_AM_Alfonsi_AndersenBroadie(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  Hes1dAmSettings s;
  s.dates = hes1d_am_clamp_dates(met, N_EXERCISE_DATES);
  s.paths = met->Par[N_SIM_PRIMAL].Vvalue.V_LONG;
  s.steps = met->Par[N_STEPS_PER_PERIOD].Vvalue.V_INT;
  s.generator = met->Par[RANDOM_GENERATOR].Vvalue.V_INT;
  s.basis = met->Par[BASIS].Vvalue.V_INT;
  s.dims = met->Par[DIMENSION_APPROXIMATION].Vvalue.V_INT;
  s.order = met->Par[CIR_ORDER].Vvalue.V_INT;
  const long M2 = met->Par[N_SIM_DUAL].Vvalue.V_LONG;
  const long M3 = met->Par[N_SIM_DUAL_INTERNAL].Vvalue.V_LONG;
  if (const int err = hes1d_am_check(in, s, true)) return err;
  // The European approximation divides by the mean reversion.
  if (!(in.kappa > 0.0)) {
    Fprintf(0, "This Monte Carlo method needs a positive \"Mean Reversion\"\n");
    return COMPUTATION_FAILED;
  }
  if (M2 < 0 || M3 < 0 || M2 > INT_MAX || M3 > INT_MAX) {
    Fprintf(0, "The numbers of dual paths must lie between 0 and %d\n", INT_MAX);
    return COMPUTATION_FAILED;
  }
  Bounds b;
  if (const int st = quorvel_guard([&] { return price(in, s, M2, M3, &b); })) return st;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = 0.5 * (b.lower + b.upper);
  return 0;
}

// The regressors come from the European call or put approximation, so only
// the American call and put are priced.
int CHK_OPT_HES1D_STD_MC_AM_Alfonsi_AndersenBroadie(Option *opt, Model *) {
  if (opt->OptionParams[STD_EXERCISE].Vvalue.V_INT != 1) return 1;
  const NumFunc_1 *p = opt->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  return p != nullptr && (p->Compute == Call || p->Compute == Put) ? 0 : 1;
}

PricingMethod HES1D_STD_MC_AM_Alfonsi_AndersenBroadie = quorvel_method(
    "MC_AM_Alfonsi_AndersenBroadie", kParams, CALC_HES1D_STD_MC_AM_Alfonsi_AndersenBroadie,
    quorvel_list({quorvel_result("Price")}), CHK_OPT_HES1D_STD_MC_AM_Alfonsi_AndersenBroadie,
    CHK_ok, HES1D_STD_Init);
