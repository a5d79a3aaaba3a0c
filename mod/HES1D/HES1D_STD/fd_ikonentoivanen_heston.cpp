// European and American calls and puts by componentwise splitting: each time
// step applies one-dimensional Crank-Nicolson steps along rows of constant
// variance, along grid diagonals and along columns of constant spot. American
// options are projected onto the payoff before every step, and the row and
// column steps solve obstacle problems by the Brennan-Schwartz algorithm.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "mod/HES1D/HES1D_STD/hes1d_fd.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

namespace {

enum Param { TIME_STEP = 0, SPACE_STEP_S, SPACE_STEP_V, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Time Step", QUORVEL_ATLEASTTWOTYPE, 1000),
                  quorvel_int_var("SpaceStepNumber S", QUORVEL_ATLEASTTWOTYPE, 101),
                  quorvel_int_var("SpaceStepNumber V", QUORVEL_ATLEASTTWOTYPE, 50)});
static_assert(kParams.n == NPAR);

constexpr double kSpotEnd = 800.0;
// Doubles per grid node: values, obstacle, coefficient and line scratch.
constexpr int kArraysPerNode = 4;

// Black-Scholes price of the option's own type at time to maturity t, with
// the degenerate cases (t = 0, zero volatility, zero strike) in closed form.
double bs_boundary(bool call, double s, double K, double t, double r, double q, double vol) {
  if (t <= 0.0 || vol <= 0.0 || K <= 0.0) {
    const double fwd = s * std::exp(-q * t) - K * std::exp(-r * t);
    return std::max(call ? fwd : -fwd, 0.0);
  }
  return call ? kova_bs_call(s, K, t, r, q, vol) : kova_bs_put(s, K, t, r, q, vol);
}

struct Tridiag {
  KovaTridiagMat *m = kova_tridiag_mat_create(1);
  Tridiag() {
    if (m == nullptr) throw std::bad_alloc();
  }
  ~Tridiag() { kova_tridiag_mat_free(&m); }
  Tridiag(const Tridiag &) = delete;
  Tridiag &operator=(const Tridiag &) = delete;
};

struct Vect {
  KovaVect *v = kova_vect_create(1);
  Vect() {
    if (v == nullptr) throw std::bad_alloc();
  }
  ~Vect() { kova_vect_free(&v); }
  Vect(const Vect &) = delete;
  Vect &operator=(const Vect &) = delete;
};

// Pricing on the grids s (m + 1 nodes) and v (NV + 1 nodes).
int ikonen_toivanen(bool american, bool call, double K, int N, const std::vector<double> &s,
                    int NV, double S0, double V0, double T, double r, double q, double sigma,
                    double rho, double kappa, double theta, double *price, double *delta) {
  const int m = static_cast<int>(s.size()) - 1;
  const int w = m + 1;  // row length
  std::vector<double> v(NV + 1);
  for (int j = 0; j <= NV; j++) v[j] = static_cast<double>(j) / NV;
  const int longest = std::max(m, NV) + 1;
  std::vector<double> DL(longest), D(longest), DU(longest), g(w), u(static_cast<size_t>(w) * (NV + 1));
  for (int i = 0; i <= m; i++) g[i] = std::max(call ? s[i] - K : K - s[i], 0.0);
  for (int j = 0; j <= NV; j++) std::copy(g.begin(), g.end(), u.begin() + static_cast<size_t>(j) * w);
  auto U = [&](int i, int j) -> double & { return u[static_cast<size_t>(j) * w + i]; };

  Tridiag P, E;
  Vect line, rhs, obstacle;
  const double dt = T / N;
  auto solve = [&](int n, bool project, bool obstacle_const, double g_const, int g_from) {
    // rhs holds E * line with its last entry set; the result goes to line.
    if (project) {
      kova_vect_resize(obstacle.v, n);
      for (int k = 0; k < n; k++) obstacle.v->array[k] = obstacle_const ? g_const : g[g_from + k];
      return call ? brennan_schwartz_tridiag_call(P.m, n, rhs.v, obstacle.v, line.v)
                  : brennan_schwartz_tridiag_put(P.m, n, rhs.v, obstacle.v, line.v);
    }
    if (kova_tridiag_mat_syslin_inplace(P.m, rhs.v)) return 1;
    std::copy(rhs.v->array, rhs.v->array + n, line.v->array);
    return 0;
  };

  for (int step = 0; step < N; step++) {
    const double t = step * dt;
    if (american)
      for (int j = 0; j <= NV; j++)
        for (int i = 0; i <= m; i++) U(i, j) = std::max(U(i, j), g[i]);
    // Rows of constant variance: 1 .. NV-1, then 0.
    kova_vect_resize(line.v, w);
    kova_vect_resize(rhs.v, w);
    for (int jj = 1; jj <= NV; jj++) {
      const int j = jj < NV ? jj : 0;
      construction_Ax_coefficients(m, s.data(), NV, v.data(), j, DL.data(), r, q, sigma, rho,
                                   D.data(), DU.data());
      construction_splitting_matrix_dirichlet(DL.data(), D.data(), DU.data(), w, P.m, 0.5, dt);
      construction_splitting_matrix_dirichlet(DL.data(), D.data(), DU.data(), w, E.m, -0.5, dt);
      std::copy(&U(0, j), &U(0, j) + w, line.v->array);
      kova_tridiag_mat_mult_vect_inplace(rhs.v, E.m, line.v);
      rhs.v->array[m] = bs_boundary(call, s[m], K, t, r, q, std::sqrt(v[j]));
      if (solve(w, american, false, 0.0, 0)) return COMPUTATION_FAILED;
      std::copy(line.v->array, line.v->array + w, &U(0, j));
    }
    // Diagonals (i - j constant), ordered from the corner (m, NV): the main
    // one, those ending on the right edge, then those ending on the top edge.
    auto diagonal = [&](int ie, int je, bool main) {
      const int n = std::min(ie, je) + 1, i0 = ie - n + 1, j0 = je - n + 1;
      kova_vect_resize(line.v, n);
      kova_vect_resize(rhs.v, n);
      construction_Axy_coefficients(s.data(), i0, v.data(), j0, n, DL.data(), r, sigma, rho,
                                    D.data(), DU.data());
      if (main) {
        construction_splitting_matrix_dirichlet(DL.data(), D.data(), DU.data(), n, P.m, 0.5, dt);
        construction_splitting_matrix_dirichlet(DL.data(), D.data(), DU.data(), n, E.m, -0.5, dt);
      } else {
        construction_splitting_matrix_diagonal_dirichlet(DL.data(), D.data(), DU.data(), n, P.m,
                                                         0.5, dt);
        construction_splitting_matrix_diagonal_dirichlet(DL.data(), D.data(), DU.data(), n, E.m,
                                                         -0.5, dt);
      }
      for (int k = 0; k < n; k++) line.v->array[k] = U(i0 + k, j0 + k);
      kova_tridiag_mat_mult_vect_inplace(rhs.v, E.m, line.v);
      rhs.v->array[n - 1] = ie == m ? bs_boundary(call, s[m], K, t, r, q, std::sqrt(v[je]))
                                    : U(ie, je - 1);
      if (solve(n, false, false, 0.0, 0)) return 1;
      for (int k = 0; k < n; k++) U(i0 + k, j0 + k) = line.v->array[k];
      return 0;
    };
    if (diagonal(m, NV, true)) return COMPUTATION_FAILED;
    for (int je = NV - 1; je >= 1; je--)
      if (diagonal(m, je, false)) return COMPUTATION_FAILED;
    for (int ie = m - 1; ie >= 1; ie--)
      if (diagonal(ie, NV, false)) return COMPUTATION_FAILED;
    // Columns of constant spot: 1 .. m-1, zero slope in v at v = 1.
    kova_vect_resize(line.v, NV + 1);
    kova_vect_resize(rhs.v, NV + 1);
    for (int i = 1; i < m; i++) {
      construction_Ay_coefficients(m, s.data(), i, NV, v.data(), DL.data(), r, kappa, theta,
                                   sigma, rho, D.data(), DU.data());
      construction_splitting_matrix_neumann(DL.data(), D.data(), DU.data(), NV + 1, P.m, 0.5, dt);
      construction_splitting_matrix_neumann(DL.data(), D.data(), DU.data(), NV + 1, E.m, -0.5,
                                            dt);
      for (int j = 0; j <= NV; j++) line.v->array[j] = U(i, j);
      kova_tridiag_mat_mult_vect_inplace(rhs.v, E.m, line.v);
      if (solve(NV + 1, american, true, g[i], 0)) return COMPUTATION_FAILED;
      for (int j = 0; j <= NV; j++) U(i, j) = line.v->array[j];
    }
    // The columns s = 0 and s = s_m.
    for (int j = 0; j <= NV; j++) {
      U(0, j) = call ? 0.0 : K * std::exp(-r * t);
      U(m, j) = bs_boundary(call, s[m], K, t, r, q, std::sqrt(v[j]));
    }
  }

  // Read-off on the cell holding (S0, V0).
  auto cell = [](const std::vector<double> &x, double x0) {
    int best = 0;
    for (int k = 1; k < static_cast<int>(x.size()); k++)
      if (std::fabs(x[k] - x0) <= std::fabs(x[best] - x0)) best = k;
    return x0 < x[best] ? best - 1 : best;
  };
  const int ic = cell(s, S0), jc = cell(v, V0);
  const double u00 = U(ic, jc), u10 = U(ic + 1, jc), u01 = U(ic, jc + 1), u11 = U(ic + 1, jc + 1);
  const double dsm = S0 - s[ic], dsp = s[ic + 1] - S0, hs = dsm + dsp;
  const double dvm = V0 - v[jc], dvp = v[jc + 1] - V0, hv = dvm + dvp;
  const double p = ((u01 * dsp + u11 * dsm) * dvm / hs + (u00 * dsp + u10 * dsm) * dvp / hs) / hv;
  const double right = ((u11 * dvm + u10 * dvp) / hv - p) / dsp;
  double d = right;
  if (dsm > 0.0) d = 0.5 * (right + (p - (u01 * dvm + u00 * dvp) / hv) / dsm);
  *price = p;
  *delta = d;
  return quorvel_finite({p, d});
}

int HES1D_STD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int FDIkonenToivanen_Heston(int american, int is_call, double K, int N, int NS, int NV,
                            double *price, double S0, double V0, double T, double r, double q,
                            double sigma, double rho, double kappa, double theta, double *delta) {
  if (N < 2 || NS < 2 || NV < 2) {
    Fprintf(0, "FD_IkonenToivanen_Heston: the three step numbers must be at least 2\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  for (double x : {K, S0, V0, T, r, q, sigma, rho, kappa, theta})
    if (!std::isfinite(x)) {
      Fprintf(0, "FD_IkonenToivanen_Heston: a parameter is not finite\n");
      return COMPUTATION_FAILED;
    }
  if (!(S0 > 0.0 && S0 < kSpotEnd) || !(K >= 0.0 && K < kSpotEnd) || !(V0 >= 0.0 && V0 < 1.0) ||
      !(T > 0.0) || !(sigma > 0.0)) {
    Fprintf(0,
            "FD_IkonenToivanen_Heston: the grids hold spot and strike below 800 and variance "
            "below 1 (spot, maturity and volatility of variance positive)\n");
    return COMPUTATION_FAILED;
  }
  if (!(std::fabs(rho) / (NV * sigma) < 1.0)) {
    Fprintf(0, "FD_IkonenToivanen_Heston: |Rho| / (SpaceStepNumber V x Volatility of Variance) "
               "must be below 1\n");
    return COMPUTATION_FAILED;
  }
  return quorvel_guard([&]() -> int {
    // Size the spot grid within the memory budget before allocating.
    const long long per_node = quorvel_bytes(static_cast<long long>(NV) + 1,
                                             kArraysPerNode * sizeof(double));
    const long long max_nodes = static_cast<long long>(quorvel_memory_budget() / per_node);
    const std::vector<double> s = hes1d_it_spot_grid(K, NS, NV, sigma, rho, max_nodes);
    if (s.empty()) {
      Fprintf(0, "FD_IkonenToivanen_Heston: the spot grid exceeds the memory budget\n");
      return MEMORY_ALLOCATION_FAILURE;
    }
    return ikonen_toivanen(american != 0, is_call != 0, K, N, s, NV, S0, V0, T, r, q, sigma, rho,
                           kappa, theta, price, delta);
  });
}

int CALC_HES1D_STD_FD_IkonenToivanen_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  if (int err = hes1d_std_zero_vol_of_variance(in.sigma)) return err;
  double price = 0.0, delta = 0.0;
  const int err = FDIkonenToivanen_Heston(
      in.american, in.is_call(), in.K(), met->Par[TIME_STEP].Vvalue.V_INT,
      met->Par[SPACE_STEP_S].Vvalue.V_INT, met->Par[SPACE_STEP_V].Vvalue.V_INT, &price, in.S,
      in.V0, in.T, in.r, in.q, in.sigma, in.rho, in.kappa, in.theta, &delta);
  if (err) return err;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = price;
  met->Res[RES_DELTA].Vvalue.V_DOUBLE = delta;
  return 0;
}

int CHK_OPT_HES1D_STD_FD_IkonenToivanen_Heston(Option *opt, Model *) {
  for (const char *name : {"CallEuro", "PutEuro", "CallAmer", "PutAmer"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod HES1D_STD_FD_IkonenToivanen_Heston = quorvel_method(
    "FD_IkonenToivanen_Heston", kParams, CALC_HES1D_STD_FD_IkonenToivanen_Heston,
    quorvel_price_delta, CHK_OPT_HES1D_STD_FD_IkonenToivanen_Heston, CHK_ok, HES1D_STD_Init);
