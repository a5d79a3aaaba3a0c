// American fixed-strike Asian call or put under Heston by regression on
// Alfonsi paths with the duality upper bound. A first path set gives the
// lower value P0 by the Longstaff-Schwartz regression on the Black-Scholes
// Asian control features; a second, smaller set builds along each path the
// martingale of the lower-bound policy's value (its conditional
// expectations estimated by nested one-period simulations where the policy
// exercised at the previous date) and averages the largest excess of the
// discounted payoff over it. The result is the midpoint of the two bounds.
#include <climits>
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad_amermc.h"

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
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  quorvel_enum_var("Basis", &QuorvelEnumBasis, 0),
                  quorvel_int_var("Dimension Approximation", QUORVEL_INTEGERTYPE, 10),
                  quorvel_enum_var("Cir Order", &QuorvelEnumCirOrder, 2)});
static_assert(kParams.n == NPAR);
constexpr Hes1dAmPositions kPositions = {
    N_SIM_PRIMAL, N_EXERCISE_DATES,        N_STEPS_PER_PERIOD, RANDOM_GENERATOR,
    BASIS,        DIMENSION_APPROXIMATION, CIR_ORDER};

int HES1D_PAD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

struct Bounds {
  double lower = 0, dual = 0;
};

int price(const Hes1dPadAm &am, long N2, long N3, Bounds *out) {
  const int m = am.s.dates, dims = am.s.dims;
  const long N1 = am.s.paths;
  if (const int st = kova_rand_init(am.s.generator, am.s.steps * m, N1)) return st;
  // The outer paths of the dual phase and one nested set (three tables
  // each).
  if (const int e = quorvel_check_budget(quorvel_size_sum(quorvel_size_product({3LL * m, N2, 8LL}),
                                                          quorvel_size_product({6LL, N3, 8LL}))))
    return e;

  // Primal phase: row i - 1 holds the coefficients of date i.
  std::vector<double> coefs(static_cast<size_t>(m > 2 ? m - 2 : 0) * dims, 0.0);
  double L = 0;
  {
    std::vector<double> Y;
    if (const int st = hes1d_pad_am_backward(am, N1, Y, &coefs)) return st;
    for (const double y : Y) L += y;
    L /= static_cast<double>(N1);
  }
  const double e0 = am.payoff(am.season.S, am.season.S);
  const double P0 = std::fmax(e0, L);

  // Dual phase, the generator's sequence continued.
  Hes1dMatPtr S(kova_mat_new()), V(kova_mat_new()), A(kova_mat_new()), Si(kova_mat_new()),
      Vi(kova_mat_new()), Ai(kova_mat_new());
  Hes1dVectPtr coef(kova_vect_create(dims));
  Hes1dBasisPtr basis(kova_basis_create(am.s.basis, dims, 2));
  if (!S || !V || !A || !Si || !Vi || !Ai || !coef || !basis) return MEMORY_ALLOCATION_FAILURE;
  if (N2 == 0) {
    *out = {P0, 0};
    return 0;
  }
  if (const int st = am.simulate(S.get(), V.get(), A.get(), am.season.S, am.in.V0, am.tau, N2, m))
    return st;
  const double D = std::exp(-am.in.r * am.tau);
  // The mean over N3 inner paths of one period from (S_prev, V_prev) at
  // date i - 1 of value(S, V, A) at date i, where A is the running average
  // since the start: the inner path's own average over the period joined to
  // the outer path's average A_prev up to date i - 1.
  auto inner_mean = [&](int i, double S_prev, double V_prev, double A_prev, auto value,
                        double *mean) {
    if (const int st = am.simulate(Si.get(), Vi.get(), Ai.get(), S_prev, V_prev, am.h, N3, 2))
      return st;
    const double t_prev = (i - 1) * am.h, t_i = i * am.h;
    double sum = 0;
    for (long j = 0; j < N3; j++) {
      const double Sj = kova_mat_get(Si.get(), 1, j);
      const double Aj = (t_prev * A_prev + am.h * kova_mat_get(Ai.get(), 1, j)) / t_i;
      sum += value(Sj, kova_mat_get(Vi.get(), 1, j), Aj);
    }
    *mean = sum / static_cast<double>(N3);
    return 0;
  };
  double dual_sum = 0;
  for (long k = 0; k < N2; k++) {
    double Z = e0, C = L, U = P0, M = P0, G = 0;
    double S_prev = am.season.S, V_prev = am.in.V0, A_prev = am.season.S;
    double Di = 1;
    for (int i = 1; i <= m - 2; i++) {
      Di *= am.disc_step;
      const double t_i = i * am.h;
      std::copy(coefs.begin() + static_cast<long>(i - 1) * dims,
                coefs.begin() + static_cast<long>(i) * dims, coef->array);
      const auto next_value = [&](double Sn, double Vn, double An) {
        double x[2];
        am.features(Sn, Vn, An, t_i, Di, x);
        return std::fmax(Di * am.payoff(Sn, An), kova_basis_eval(basis.get(), coef.get(), x));
      };
      const bool exercised = Z > C;
      double E = U;
      if (exercised && N3 > 0)
        if (const int st = inner_mean(i, S_prev, V_prev, A_prev, next_value, &E)) return st;
      const double Sk = kova_mat_get(S.get(), i, k), Vk = kova_mat_get(V.get(), i, k),
                   Ak = kova_mat_get(A.get(), i, k);
      const double Zi = Di * am.payoff(Sk, Ak);
      double x[2];
      am.features(Sk, Vk, Ak, t_i, Di, x);
      const double Ci = kova_basis_eval(basis.get(), coef.get(), x);
      const double Ui = std::fmax(Zi, Ci);
      M += Ui - E;
      G = std::fmax(G, Zi - M);
      Z = Zi;
      C = Ci;
      U = Ui;
      S_prev = Sk;
      V_prev = Vk;
      A_prev = Ak;
    }
    // Maturity.
    double E = U;
    if (Z > C && N3 > 0) {
      const auto final_value = [&](double Sn, double, double An) { return D * am.payoff(Sn, An); };
      if (const int st = inner_mean(m - 1, S_prev, V_prev, A_prev, final_value, &E)) return st;
    }
    const double ZT =
        D * am.payoff(kova_mat_get(S.get(), m - 1, k), kova_mat_get(A.get(), m - 1, k));
    M += ZT - E;
    G = std::fmax(G, ZT - M);
    dual_sum += G;
  }
  *out = {P0, dual_sum / static_cast<double>(N2)};
  return 0;
}

}  // namespace

int CALC_HES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_hes1d(void *Opt, void *Mod,
                                                             PricingMethod *met) {
  Hes1dPadAm am;
  if (const int err = hes1d_pad_am_start(Opt, Mod, met, kPositions, &am)) return err;
  const long N2 = met->Par[N_SIM_DUAL].Vvalue.V_LONG;
  const long N3 = met->Par[N_SIM_DUAL_INTERNAL].Vvalue.V_LONG;
  if (N2 < 0 || N3 < 0 || N2 > INT_MAX || N3 > INT_MAX) {
    Fprintf(0, "The numbers of dual paths must lie between 0 and %d\n", INT_MAX);
    return COMPUTATION_FAILED;
  }
  const Hes1dPadStrikeSwap strike(am.in.payoff, am.season.K);
  Bounds b;
  if (const int st = quorvel_guard([&] { return price(am, N2, N3, &b); })) return st;
  const double value = b.lower + 0.5 * b.dual;
  if (quorvel_finite({value}) != 0) {
    Fprintf(0, "The simulation gave values that are not numbers for these inputs\n");
    return COMPUTATION_FAILED;
  }
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = value;
  return 0;
}

int CHK_OPT_HES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_hes1d(Option *opt, Model *) {
  return hes1d_pad_am_option(opt);
}

PricingMethod HES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_hes1d = quorvel_method(
    "MC_Am_Asian_Alfonsi_AndersenBroadie_hes1d", kParams,
    CALC_HES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_hes1d,
    quorvel_list({quorvel_result("Price")}),
    CHK_OPT_HES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_hes1d, CHK_ok, HES1D_PAD_Init);
