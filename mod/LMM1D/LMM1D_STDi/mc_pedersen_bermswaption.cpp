// The Bermudan payer swaption by a backward regression on the rolling bank
// account: the rates are simulated by log-Euler steps under the spot
// measure, every rate stopping once fixed; from the last exercise date back,
// the cash flow of the paths in the money is regressed on Hermite polynomials
// of the bank account (and, from the second exercise date on, on the
// exercise value itself), and a path exercises where its swap value exceeds
// the regressed continuation value.
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/lmm/libor_basis.h"
#include "common/math/utilities/sample_error.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_linalg.h"
#include "kova/kova_rand.h"
#include "mod/LMM1D/LMM1D_STDi/lmm1d_stdi.h"
#include "mod/rate_methods/rate_chkmix.h"

namespace {

enum Param { GENERATOR = 0, TIME_STEPS, PATHS, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  quorvel_int_var("Time Steps", QUORVEL_INTEGERTYPE, 2),
                  quorvel_long_var("N Simulation", QUORVEL_COUNTTYPE, 100000)});
static_assert(kParams.n == NPAR);
constexpr auto kGenerator = quorvel_param<int>(kParams, GENERATOR, "RandomGenerator");
constexpr auto kTimeSteps = quorvel_param<int>(kParams, TIME_STEPS, "Time Steps");
constexpr auto kPaths = quorvel_param<long>(kParams, PATHS, "N Simulation");

constexpr int kCoefs = 4;

// The records of one run, released on scope exit.
struct PedWork {
  Libor *L = nullptr, *state = nullptr;
  Volatility *V = nullptr;
  Swaption *S = nullptr;
  KovaVect *Z = nullptr, *rhs = nullptr;
  KovaMat *A = nullptr;
  ~PedWork() {
    freeLibor(&L);
    freeLibor(&state);
    freeVolatility(&V);
    freeSwaption(&S);
    kova_vect_free(&Z);
    kova_vect_free(&rhs);
    kova_mat_free(&A);
  }
};

// The dates the method can use; refuses the others with their message.
int check_dates(double o, double l, double delta) {
  if (o >= l) {
    Fprintf(2, " swaption maturity must be lower than swap maturity !\n");
    return COMPUTATION_FAILED;
  }
  if (std::fabs(o - std::trunc(o / delta) * delta) > 1e-5) {
    Fprintf(2, " swaption maturity must be a multiple of period\n");
    return COMPUTATION_FAILED;
  }
  if (l - std::trunc(l / delta) * delta != 0.0) {
    Fprintf(2, " swap maturity must be a multiple of period\n");
    return COMPUTATION_FAILED;
  }
  const double p = o + delta;
  if (p < o || p > l - delta) {
    Fprintf(2,
            "payoff_as_Regressor value is not valid, must be within [ swaptionMat  "
            "swapMat-tenor ] \n");
    Fprintf(2,
            "chosing payoff_as_Regressor=swapMat-tenor will not include the payoff in the "
            "basis! \n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

// The swap values and bank accounts of every path at the E exercise
// dates, and the paths' cash flows.
struct PedPaths {
  long P;
  int E;
  std::vector<double> Vt, Bt, C;
  double &V(long p, int c) { return Vt[static_cast<size_t>(p) * E + c]; }
  double &B(long p, int c) { return Bt[static_cast<size_t>(p) * E + c]; }
};

// The rates evolved over every path to the last exercise date, the swap
// values and bank accounts recorded at the exercise dates (from date m of
// the n periods), the cash flow of exercising at the last date.
void simulate_paths(PedWork &r, LiborEvolution evolve, int n, int m, double delta, int time_steps,
                    int gen, PedPaths &pp) {
  const int E = pp.E, F = r.V->nfactors;
  const double dt = delta / time_steps;
  for (long p = 0; p < pp.P; p++) {
    copyLibor(r.L, r.state);
    double *L = r.state->rate->array;
    double bank = 1.0 + delta * L[0];
    // Bank accounts at exercise dates on or before T_1, which the loop
    // below does not reach: B(T_0) = 1, B(T_1) = 1 + delta L_0.
    for (int c = 0; m + c <= 1 && c < E; c++) pp.B(p, c) = m + c == 0 ? 1.0 : bank;
    // An exercise date on the current date sees the initial state.
    if (m == 0) pp.V(p, 0) = computeSwapPrice(r.state, r.S, 0, 0, n);
    double t = 0.0;
    for (int k = 0; k <= n - 2; k++) {
      for (int s = 0; s < time_steps; s++) {
        kova_rand_normal_fill(r.Z->array, F, gen);
        evolve(r.Z, r.state, r.state, r.V, dt, t);
        t += dt;
      }
      bank *= 1.0 + delta * L[k + 1];
      if (m - 2 <= k && k <= n - 3) pp.B(p, k - m + 2) = bank;
      if (k + 1 >= m) pp.V(p, k + 1 - m) = computeSwapPrice(r.state, r.S, k + 1, k + 1, n);
      // A fixed rate stops evolving and leaves the drifts.
      L[k + 1] = 0.0;
    }
    pp.C[p] = std::fmax(pp.V(p, E - 1), 0.0) * pp.B(p, E - 2) / pp.B(p, E - 1);
  }
}

// One exercise date c of the backward induction: the cash flows of the
// in-the-money paths regressed on the bank account (and, from date q on,
// the exercise value in place of the third function), exercise where the
// swap is worth more than the regression, then every cash flow discounted
// to the date before. 0 or COMPUTATION_FAILED after a message.
int regress_date(PedWork &r, LmmBasisFunction basis, int c, int q, PedPaths &pp) {
  const long P = pp.P;
  double beta[kCoefs], phi[kCoefs];
  auto regressors = [&](long p) {
    const double x = pp.B(p, c);
    if (c < q) {
      for (int i = 0; i < kCoefs; i++) phi[i] = basis(&x, i);
    } else {
      phi[0] = pp.V(p, c);
      for (int i = 1; i < kCoefs; i++) phi[i] = basis(&x, i - 1);
    }
  };
  double A[kCoefs][kCoefs] = {}, b[kCoefs] = {};
  long in_money = 0;
  for (long p = 0; p < P; p++) {
    if (!(pp.V(p, c) > 0.0)) continue;
    in_money++;
    regressors(p);
    for (int i = 0; i < kCoefs; i++) {
      b[i] += phi[i] * pp.C[p];
      for (int j = 0; j < kCoefs; j++) A[i][j] += phi[i] * phi[j];
    }
  }
  for (int i = 0; i < kCoefs; i++) beta[i] = 0.0;
  if (in_money > 0) {
    for (int i = 0; i < kCoefs; i++) {
      r.rhs->array[i] = b[i];
      for (int j = 0; j < kCoefs; j++) r.A->array[i * kCoefs + j] = A[i][j];
    }
    if (kova_mat_ls(r.A, r.rhs) != 0) {
      Fprintf(2, "The regression of the continuation values failed!\n");
      return COMPUTATION_FAILED;
    }
    for (int i = 0; i < kCoefs; i++) beta[i] = r.rhs->array[i];
  }
  for (long p = 0; p < P; p++) {
    if (pp.V(p, c) > 0.0) {
      regressors(p);
      double cont = 0.0;
      for (int i = 0; i < kCoefs; i++) cont += beta[i] * phi[i];
      if (pp.V(p, c) > cont) pp.C[p] = pp.V(p, c);
    }
    pp.C[p] = c >= 1 ? pp.C[p] * pp.B(p, c - 1) / pp.B(p, c) : pp.C[p] / pp.B(p, 0);
  }
  return 0;
}

}  // namespace

int CALC_LMM1D_STDi_MC_PED(void *Opt, void *Mod, PricingMethod *met) {
  const Lmm1dInputs in = lmm1d_inputs(Opt, Mod);
  const int gen = kGenerator(met->Par);
  const int time_steps = kTimeSteps(met->Par);
  const long P = kPaths(met->Par);
  double *price = &kLmm1dPrice(met->Res);
  double *error = &kLmm1dErrorPrice(met->Res);
  *error = 0.0;
  return quorvel_guard([&]() -> int {
    const double o = in.o, l = in.l, delta = in.delta;
    // A tenor that is not positive and dates before the current date or
    // beyond the largest grid are refused first.
    int idx = 0;
    if (int err = lmm1d_index(l, delta, LMM1D_TRUNCATE, &idx)) return err;
    if (int err = lmm1d_index(o, delta, LMM1D_TRUNCATE, &idx)) return err;
    if (int err = check_dates(o, l, delta)) return err;
    if (time_steps < 1 || P < 1 || P > INT_MAX) {
      Fprintf(2, "Time Steps must be at least 1, N Simulation between 1 and %d!\n", INT_MAX);
      return COMPUTATION_FAILED;
    }
    std::string msg;
    LmmBasisFunction basis = nullptr;
    LiborEvolution evolve = nullptr;
    Name_To_Basis(msg, "HerD1", &basis, 1);
    Name_To_Measure(msg, "Spot", &evolve);
    if (basis == nullptr || evolve == nullptr) {
      Fprintf(2, "Warning : \n%s\n", msg.c_str());
      return COMPUTATION_FAILED;
    }

    const int n = static_cast<int>(std::trunc(l / delta));
    const int m = static_cast<int>(std::trunc(o / delta));
    const int E = n - m;
    // The rates are simulated up to the last exercise date.
    if (int err = lmm1d_simulation_range(in.sigma, n - 1, delta)) return err;
    PedWork r;
    if (mallocLibor(&r.L, n, delta, in.L0) != 0 || mallocLibor(&r.state, n, delta, in.L0) != 0)
      return MEMORY_ALLOCATION_FAILURE;
    mallocVolatility(&r.V, in.nfactors, in.sigma);
    mallocSwaption(&r.S, o, l, 0.0, in.K, delta);
    if (r.V == nullptr || r.S == nullptr) return MEMORY_ALLOCATION_FAILURE;
    if (int status = kova_rand_init(gen, r.V->nfactors, P)) return status;
    const int F = r.V->nfactors;
    // A time step of a period moves every rate with every factor, over each
    // of the n periods of a path: about 0.6 n^2 F units of work a step.
    if (int err = quorvel_mc_work_check("MC_Pedersen_BermSwaption", "N Simulation", P, 1,
                                        "Time Steps", time_steps, 0.6 * n * n * F))
      return err;

    // The swap values and bank accounts of every path and exercise date, and
    // the cash flows.
    quorvel_reserve(quorvel_bytes((2LL * E + 1) * P, sizeof(double)));
    PedPaths pp{P, E, std::vector<double>(static_cast<size_t>(P) * E),
                std::vector<double>(static_cast<size_t>(P) * E), std::vector<double>(P)};
    r.Z = kova_vect_create(F);
    r.A = kova_mat_create(kCoefs, kCoefs);
    r.rhs = kova_vect_create(kCoefs);
    if (r.Z == nullptr || r.A == nullptr || r.rhs == nullptr) return MEMORY_ALLOCATION_FAILURE;
    simulate_paths(r, evolve, n, m, delta, time_steps, gen, pp);

    // From the second exercise date on, the exercise value replaces h_3.
    const int q = static_cast<int>(std::trunc((o + delta) / delta)) - m;
    for (int c = E - 2; c >= 0; c--)
      if (int err = regress_date(r, basis, c, q, pp)) return err;
    double sum = 0.0, sum2 = 0.0;
    for (long p = 0; p < P; p++) {
      sum += pp.C[p];
      sum2 += pp.C[p] * pp.C[p];
    }
    *price = in.N * sum / static_cast<double>(P);
    *error = in.N * sample_mean_error(sum, sum2, static_cast<double>(P));
    return quorvel_finite({*price, *error});
  });
}

static constexpr QuorvelAccepts LMM1D_STDi_MC_PED_accepts =
    quorvel_accepts({"PayerBermudanSwaption"});

PricingMethod LMM1D_STDi_MC_PED = quorvel_method(
    "MC_Pedersen_BermSwaption", kParams, CALC_LMM1D_STDi_MC_PED, lmm1d_price_error_results,
    quorvel_chk_accepts<LMM1D_STDi_MC_PED_accepts>, CHK_ok, quorvel_method_init<kParams>);
