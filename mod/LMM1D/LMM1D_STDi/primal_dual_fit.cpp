// The regression pass shared by the two primal-dual Bermudan methods: the
// continuation value of each exercise date (and, for the regressed
// martingale, the integrands of its Brownian factors) fitted on the
// cumulative Brownian vector of the path, and the lower bound of the policy
// the fit defines.
#include <climits>
#include <cmath>

#include "common/error_msg.h"
#include "common/math/utilities/sample_error.h"
#include "common/memory_budget.h"
#include "mod/LMM1D/LMM1D_STDi/lmm1d_stdi.h"

int primal_dual_grid(const Lmm1dInputs &in, PrimalDualGrid *g) {
  // n reads the contract maturity with a tenth of a period of slack, N and m
  // truncate; N <= n always.
  if (int err = lmm1d_index(in.l + 0.1 * in.delta, in.delta, LMM1D_TRUNCATE, &g->n)) return err;
  if (int err = lmm1d_index(in.l, in.delta, LMM1D_TRUNCATE, &g->N)) return err;
  if (int err = lmm1d_index(in.o, in.delta, LMM1D_TRUNCATE, &g->m)) return err;
  if (g->N > g->n) g->N = g->n;
  if (g->m < 1) {
    Fprintf(2,
            "The first exercise date must lie at least one reset period after the current "
            "date!\n");
    return COMPUTATION_FAILED;
  }
  if (g->N - g->m < 2) {
    Fprintf(2, "The swaption needs at least two exercise dates!\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

double basis_value(const KovaBasis *B, const double *coef, const double *x) {
  double s = 0.0;
  for (int i = 0; i < B->nb_func; i++) s += coef[i] * kova_basis_i(B, x, i);
  return s;
}

namespace {

// The least-squares fit of y on the rows of x into row, nb values.
int fit_row(const KovaBasis *B, KovaVect *coef, const KovaMat *x, const KovaVect *y, double *row) {
  if (kova_basis_fit_ls(B, coef, x, y) != 0) {
    Fprintf(2, "The regression of the continuation values failed!\n");
    return COMPUTATION_FAILED;
  }
  for (int i = 0; i < B->nb_func; i++) row[i] = coef->array[i];
  return 0;
}

// Owned work vectors and matrices of the fit.
struct FitWork {
  KovaMat *draws = nullptr, *x = nullptr;
  KovaVect *C = nullptr, *y = nullptr, *coef = nullptr;
  ~FitWork() {
    kova_mat_free(&draws);
    kova_mat_free(&x);
    kova_vect_free(&C);
    kova_vect_free(&y);
    kova_vect_free(&coef);
  }
};

}  // namespace

int primal_dual_fit(Lmm1dWork &w, const Lmm1dInputs &in, const PrimalDualGrid &g, KovaBasis *B,
                    const Lmm1dPaths &sim, bool with_gamma, PrimalDualFit *fit) {
  const int gen = sim.gen, steps = sim.steps, spot = sim.spot;
  const long P = sim.P;
  const int m = g.m, N = g.N, F = in.nfactors, nb = B->nb_func, periods = N - 1;
  if (P < 1 || P > INT_MAX) {
    Fprintf(2, "The path count must lie between 1 and %d!\n", INT_MAX);
    return COMPUTATION_FAILED;
  }
  fit->m = m;
  fit->N = N;
  fit->F = F;
  fit->nb = nb;
  const long long rows = N - m - 1;
  // Regressors, cash flows, the fitted values and the coefficient tables.
  quorvel_reserve(quorvel_size_sum(quorvel_bytes((F + 2LL) * P, sizeof(double)),
                                   quorvel_bytes(rows * (1 + F) * nb, sizeof(double))));
  fit->beta.assign(static_cast<size_t>(rows) * nb, 0.0);
  fit->gamma.assign(with_gamma ? static_cast<size_t>(rows) * F * nb : 0, 0.0);

  FitWork fw;
  fw.draws = kova_mat_new();
  if (fw.draws == nullptr) return MEMORY_ALLOCATION_FAILURE;
  if (int err = lmm1d_simulation_range(w.V->level, periods, w.L->tenor)) return err;
  const int r = Sim_Libor_Glasserman(
      0, periods, w.L, w.V,
      {.gen = gen, .npaths = static_cast<int>(P), .nsteps = steps, .save_all = 1, .draw_mode = 1},
      w.paths, fw.draws, spot);
  if (int err = lmm1d_sim_status(r)) return err;
  fw.x = kova_mat_create(static_cast<int>(P), F);
  fw.C = kova_vect_create(static_cast<int>(P));
  fw.y = kova_vect_create(static_cast<int>(P));
  fw.coef = kova_vect_create(nb);
  if (fw.x == nullptr || fw.C == nullptr || fw.y == nullptr || fw.coef == nullptr)
    return MEMORY_ALLOCATION_FAILURE;
  // W of path p at the end of period k (k >= 1).
  auto W = [&](long p, int k) { return fw.draws->array + (p * periods + k - 1) * F; };
  double *C = fw.C->array;

  w.set_swaption(N - 1, N);
  for (long p = 0; p < P; p++) {
    w.load(lmm1d_row(static_cast<int>(p), periods, N - 1));
    C[p] = w.payoff(in, spot);
  }
  for (int e = N - 2; e >= m; e--) {
    for (long p = 0; p < P; p++)
      for (int f = 0; f < F; f++) fw.x->array[p * F + f] = W(p, e)[f];
    double *beta = &fit->beta[static_cast<size_t>(e - m) * nb];
    if (int err = fit_row(B, fw.coef, fw.x, fw.C, beta)) return err;
    if (with_gamma) {
      // The integrand of factor f: the conditional mean of the residual
      // cash flow times the factor's increment over the period, per unit
      // time.
      for (int f = 0; f < F; f++) {
        for (long p = 0; p < P; p++) {
          const double res = C[p] - basis_value(B, beta, W(p, e));
          fw.y->array[p] = res * (W(p, e + 1)[f] - W(p, e)[f]) / in.delta;
        }
        double *gamma = &fit->gamma[(static_cast<size_t>(e - m) * F + f) * nb];
        if (int err = fit_row(B, fw.coef, fw.x, fw.y, gamma)) return err;
      }
    }
    w.set_swaption(e, N);
    for (long p = 0; p < P; p++) {
      w.load(lmm1d_row(static_cast<int>(p), periods, e));
      const double Z = w.payoff(in, spot);
      if (Z > 0.0 && Z > basis_value(B, beta, W(p, e))) C[p] = Z;
    }
  }
  double sum = 0.0, sum2 = 0.0;
  for (long p = 0; p < P; p++) {
    sum += C[p];
    sum2 += C[p] * C[p];
  }
  fit->lower = sum / static_cast<double>(P);
  fit->lower_error = sample_mean_error(sum, sum2, static_cast<double>(P));
  return 0;
}
