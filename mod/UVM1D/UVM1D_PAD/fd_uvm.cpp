// The cliquet under the uncertain volatility model by finite differences.
// The state is the running sum of clipped returns Z, the reference spot of
// the running period and the spot; between two reset dates the value solves
// the Black-Scholes-Barenblatt equation in the spot on the row of every (Z,
// reference) pair, and at each reset date the sum takes the period's clipped
// return and the reference becomes the spot, by interpolation on the grids.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_specfun.h"
#include "kova/kova_tridiag.h"
#include "kova/kova_vector.h"
#include "mod/UVM1D/UVM1D_PAD/uvm1d_pad.h"
#include "opt/PAD/PAD.h"

namespace {

enum FdUvmParam { FDUVM_TIME_STEPS = 0, FDUVM_SPACE_S = 1, FDUVM_SPACE_Z = 2, FDUVM_NPAR = 3 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("TimeStepforYear", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_int_var("SpaceStep S", QUORVEL_ATLEASTTWOTYPE, 64),
                  quorvel_int_var("SpaceStep Z", QUORVEL_ATLEASTTWOTYPE, 20)});
static_assert(kParams.n == FDUVM_NPAR);
constexpr auto kFduvmTimeSteps = quorvel_param<int>(kParams, FDUVM_TIME_STEPS, "TimeStepforYear");
constexpr auto kFduvmSpaceS = quorvel_param<int>(kParams, FDUVM_SPACE_S, "SpaceStep S");
constexpr auto kFduvmSpaceZ = quorvel_param<int>(kParams, FDUVM_SPACE_Z, "SpaceStep Z");

// Policy iteration of the uncertain branch.
constexpr double kTheta = 0.5;
constexpr int kMaxIter = 10;
constexpr double kTol = 1e-7;

// The tridiagonal solver's matrix and right-hand side, reused for every
// solve of one size.
struct Solver {
  explicit Solver(int N) : mat(kova_tridiag_mat_create(N)), rhs(kova_vect_create(N)) {
    if (mat == nullptr || rhs == nullptr) {
      release();
      throw std::bad_alloc();
    }
  }
  ~Solver() { release(); }
  Solver(const Solver &) = delete;
  Solver &operator=(const Solver &) = delete;
  void release() {
    if (mat != nullptr) kova_tridiag_mat_free(&mat);
    if (rhs != nullptr) kova_vect_free(&rhs);
  }
  // Solves (I s + c A) u = b for the system held in A (s, c scalars), into u.
  bool solve(const Uvm1dTridiag &A, double s, double c, const std::vector<double> &b,
             std::vector<double> *u) {
    const int N = mat->size;
    for (int j = 0; j < N; j++) {
      mat->D[j] = s + c * A.diag[j];
      if (j + 1 < N) {
        mat->DU[j] = c * A.upper[j];
        mat->DL[j] = c * A.lower[j + 1];
      }
      rhs->array[j] = b[j];
    }
    if (kova_tridiag_mat_syslin_inplace(mat, rhs) != 0) return false;
    for (int j = 0; j < N; j++) (*u)[j] = rhs->array[j];
    return std::all_of(u->begin(), u->end(), [](double v) { return std::isfinite(v); });
  }
  KovaTridiagMat *mat = nullptr;
  KovaVect *rhs = nullptr;
};

// The vectors of one row's solve, reused for every row.
struct RowWork {
  explicit RowWork(int N)
      : A{std::vector<double>(N, 0.0), std::vector<double>(N, 0.0), std::vector<double>(N, 0.0)},
        V(N),
        b(N),
        U(N),
        next(N) {}
  Uvm1dTridiag A;
  std::vector<double> V, b, U, next;
};

// b = (I - t A) V.
void explicit_product(const Uvm1dTridiag &A, double t, const double *V, int N,
                      std::vector<double> *b) {
  for (int j = 0; j < N; j++) {
    double av = A.diag[j] * V[j];
    if (j > 0) av += A.lower[j] * V[j - 1];
    if (j + 1 < N) av += A.upper[j] * V[j + 1];
    (*b)[j] = V[j] - t * av;
  }
}

// The rollback of one row over tau in L steps with the constant volatility
// sigma.
struct ConstantRollback {
  int L;
  double tau, r, sigma;
};

// Crank-Nicolson with the constant volatility roll.sigma over roll.tau in
// roll.L steps.
bool constant_volatility_solve(const double *x, int N, double *V, const ConstantRollback &roll,
                               Solver *solver, RowWork *w) {
  const int L = roll.L;
  const double tau = roll.tau, r = roll.r, sigma = roll.sigma;
  const double dt = tau / L, rho = r * dt / 2.0;
  // A holds the implicit matrix minus I; the explicit matrix is I - A.
  Uvm1dTridiag &A = w->A;
  const double b0 = r * dt * x[0] / (2.0 * (x[1] - x[0]));
  A.diag[0] = rho + b0;
  A.upper[0] = -b0;
  for (int j = 1; j < N - 1; j++) {
    const double a = 1.0 / (x[j] - x[j - 1]), b = 1.0 / (x[j + 1] - x[j]);
    const double c = 2.0 / (x[j + 1] - x[j - 1]);
    const double D = (dt / 2.0) * sigma * sigma * x[j] * x[j] / 2.0;
    A.lower[j] = a * x[j] * rho / 2.0 - a * D * c;
    A.diag[j] = (a + b) * D * c - (a - b) * x[j] * rho / 2.0 + rho;
    A.upper[j] = -b * D * c - b * x[j] * rho / 2.0;
  }
  const double b1 = r * dt * x[N - 1] / (2.0 * (x[N - 1] - x[N - 2]));
  A.lower[N - 1] = b1;
  A.diag[N - 1] = -b1 + rho;
  for (int step = 0; step < L; step++) {
    explicit_product(A, 1.0, V, N, &w->b);
    if (!solver->solve(A, 1.0, 1.0, w->b, &w->U)) return false;
    std::copy(w->U.begin(), w->U.end(), V);
  }
  return true;
}

// The linear interpolation at t between (t0, f0) and (t1, f1); the average
// when t0 = t1.
double lerp(double t0, double t1, double f0, double f1, double t) {
  if (t0 == t1) return 0.5 * (f0 + f1);
  return f0 + (f1 - f0) * (t - t0) / (t1 - t0);
}

}  // namespace

void matrix_of_newton_system_new(const double *x, int N, const double *U, int flag, Uvm1dTridiag *A,
                                 const Uvm1dSchemeStep &step) {
  const double dt = step.dt, r = step.r, sigma_min = step.sigma_min, sigma_max = step.sigma_max,
               theta = step.theta;
  A->diag[0] = r * dt;
  A->upper[0] = 0.0;
  for (int j = 1; j < N - 1; j++) {
    const double a = 1.0 / (x[j] - x[j - 1]), b = 1.0 / (x[j + 1] - x[j]);
    const double c = 2.0 / (x[j + 1] - x[j - 1]);
    const double gamma = c * ((U[j + 1] - U[j]) * b + (U[j - 1] - U[j]) * a);
    const double sigma = gamma > 0.0 ? sigma_min : sigma_max;
    const double s2 = sigma * sigma * x[j];
    double lo, up;
    if (sigma_min * sigma_min * x[j] * a >= r) {
      lo = (x[j] * c * dt / 2.0) * (a * s2 - r);
      up = (x[j] * c * dt / 2.0) * (b * s2 + r);
    } else {
      lo = dt * a * c * s2 * x[j] / 2.0;
      up = dt * b * x[j] * (c * s2 / 2.0 + r);
    }
    A->lower[j] = -lo;
    A->diag[j] = lo + up + r * dt;
    A->upper[j] = -up;
  }
  const double q = r * dt / (x[N - 1] - x[N - 2]);
  if (flag == 1) {
    if (theta == 0.0) {
      A->lower[N - 1] = A->diag[N - 1] = 0.0;
    } else {
      A->lower[N - 1] = (1.0 - x[N - 1] * q * theta) / theta;
      A->diag[N - 1] = (1.0 + x[N - 2] * q * theta) / theta;
    }
  } else if (flag == -1) {
    if (theta == 1.0) {
      A->lower[N - 1] = A->diag[N - 1] = 0.0;
    } else {
      const double t = 1.0 - theta;
      A->lower[N - 1] = (-1.0 - x[N - 1] * q * t) / t;
      A->diag[N - 1] = (x[N - 2] * q * t - 1.0) / t;
    }
  }
}

namespace {

int uncertain_solve(const double *x, int N, const double *V_in, double *V_out,
                    const UncertainRollback &roll, Solver *solver, RowWork *w) {
  const int L = roll.L, max_iter = roll.max_iter;
  const double tau = roll.tau, r = roll.r, sigma_min = roll.sigma_min, sigma_max = roll.sigma_max,
               tol = roll.tol;
  double theta = roll.theta;
  const double dt = tau / L;
  Uvm1dTridiag &A = w->A;
  std::vector<double> &V = w->V, &b = w->b, &U = w->U, &next = w->next;
  std::copy(V_in, V_in + N, V.begin());
  // The first two steps after a date are fully implicit (theta 0): the
  // value there has the kinks of the clipped returns, which Crank-Nicolson
  // steps long for the grid carry on as an oscillation that decays slowly;
  // implicit steps damp it at once. A single step is fully implicit too
  // (an explicit step of a whole period is unstable).
  const double theta_cn = theta;
  for (int step = 0; step < L; step++) {
    theta = step < 2 ? 0.0 : theta_cn;
    const Uvm1dSchemeStep scheme{
        .dt = dt, .r = r, .sigma_min = sigma_min, .sigma_max = sigma_max, .theta = theta};
    matrix_of_newton_system_new(x, N, V.data(), -1, &A, scheme);
    explicit_product(A, theta, V.data(), N, &b);
    U = b;
    for (int it = 1; it <= max_iter; it++) {
      // From the second solve on, the explicit half takes the volatilities
      // of the current iterate too: each solve is then a Crank-Nicolson step
      // of one fixed choice, which cannot grow. Explicit and implicit halves
      // with different choices amplify the sawtooth a kink leaves when the
      // step is long for the grid.
      if (it > 1 && theta < 1.0) {
        matrix_of_newton_system_new(x, N, U.data(), -1, &A, scheme);
        explicit_product(A, theta, V.data(), N, &b);
      }
      matrix_of_newton_system_new(x, N, U.data(), 1, &A, scheme);
      if (!solver->solve(A, 1.0, 1.0 - theta, b, &next)) {
        Fprintf(0, "FD_UVM: the policy iteration's linear system of %d nodes is singular\n", N);
        return COMPUTATION_FAILED;
      }
      double e = 0.0;
      for (int j = 0; j < N; j++)
        e = std::max(e, std::fabs(next[j] - U[j]) / std::max(1.0, std::fabs(next[j])));
      U.swap(next);
      if (e <= tol) break;
    }
    V.swap(U);
  }
  std::copy(V.begin(), V.end(), V_out);
  return QUORVEL_OK;
}

}  // namespace

int resolution_pde_sigma_uncertain_implicit(const double *x, int N, const double *V_in,
                                            double *V_out, const UncertainRollback &roll) {
  if (N < 3 || roll.L < 1) return UNTREATED_CASE;
  return quorvel_guard([&]() -> int {
    Solver solver(N);
    RowWork work(N);
    return uncertain_solve(x, N, V_in, V_out, roll, &solver, &work);
  });
}

double interpolation_xy(const Uvm1dCell &cell, double x, double y) {
  const double at_y0 = lerp(cell.x0, cell.x1, cell.f00, cell.f10, x),
               at_y1 = lerp(cell.x0, cell.x1, cell.f01, cell.f11, x);
  return lerp(cell.y0, cell.y1, at_y0, at_y1, y);
}

double interpolation_diagonal(const Uvm1dCell &cell, double x, double y) {
  if (!(std::fabs(x - y) < 1e-5 * std::fabs(x))) return 0.0;
  return lerp(cell.y0, cell.y1, cell.f00, cell.f11, y);
}

int uvm1d_fd_cliquet(const Uvm1dCliquetInputs &in, int NT, int space_steps, int M, double *price,
                     double *delta) {
  const double S0 = in.S0, r = in.r, sigma_min = in.sigma_min, sigma_max = in.sigma_max, T = in.T,
               Fg = in.Fg, Cg = in.Cg, Fl = in.Fl, Cl = in.Cl;
  const int band = uvm1d_check_band("FD_UVM", sigma_min, sigma_max);
  if (band != QUORVEL_OK) return band;
  if (!(S0 > 0.0) || !(T >= 0.5) || NT < 2 || space_steps < 2 || M < 2) {
    Fprintf(0, "FD_UVM: the spot must be positive and the maturity at least one year\n");
    return UNTREATED_CASE;
  }
  const long long N = space_steps % 2 == 1 ? space_steps : space_steps + 1LL;
  // Each yearly period rolls back every (sum, reference) row, M N of them,
  // over N spot nodes: M N^2 node updates a time step. A maturity whose
  // periods take over a minute with the fewest steps is refused, then the
  // steps a year that the periods leave.
  const double periods = std::round(T);
  const double per_step = static_cast<double>(M) * static_cast<double>(N) * static_cast<double>(N);
  if (!(periods * per_step * 2.0 <= QUORVEL_GRID_MAX_WORK)) {
    Fprintf(0,
            "FD_UVM: the maturity is %g years; with these space steps it takes at most %.0f "
            "(more periods would take over a minute)\n",
            T, std::max(1.0, std::floor(QUORVEL_GRID_MAX_WORK / (2.0 * per_step))));
    return UNTREATED_CASE;
  }
  if (int err = quorvel_grid_steps_check("FD_UVM", "TimeStepforYear", NT, 2, periods * per_step))
    return err;
  // The spot grid (below) has a fixed shape: its step at the spot is
  // S0 spread / (N - 1), spread about 1.28. A period's value is smoothed over the spot's
  // law in one year, of scale sigma_min; a step wider than half of it
  // misses the kinks of the clipped returns (over 5% at sigma_min 0.2 with
  // 11 nodes).
  {
    const double A = std::atanh(-0.9), u = 8.0 / (0.01 - 1.0);
    const double w = std::tanh(A * u), xi_c = (w - 0.9) / 2.0;
    const double spread = 0.99 / std::fabs(A) / (1.0 - xi_c * xi_c) * (w + 0.9);
    const double need = std::ceil(spread / (0.5 * sigma_min) - 1e-9);
    // An even count is raised by one node: the smallest count giving at
    // least `need` intervals.
    const long long lo = static_cast<long long>(need) % 2 == 0 ? static_cast<long long>(need)
                                                                : static_cast<long long>(need) + 1;
    char why[160];
    std::snprintf(why, sizeof why,
                  "(the spot step must stay within half the yearly scale %g of the spot's law)",
                  sigma_min);
    if (int err = quorvel_count_range_check("FD_UVM", "SpaceStep S", space_steps, lo,
                                            std::numeric_limits<int>::max(), why))
      return err;
  }
  // The running sum takes one clipped return in [Fl, Cl] a period; a sum
  // step wider than that range smears the global floor and cap over more
  // than one period's move: at least n (Cl - min(Fl, 0)) / (Cl - Fl) steps.
  if (Cl > Fl) {
    const double need = std::ceil(std::round(T) * (Cl - std::min(Fl, 0.0)) / (Cl - Fl) - 1e-9);
    const long long lo = std::max(2LL, static_cast<long long>(need) + 1);
    if (int err = quorvel_count_range_check(
            "FD_UVM", "SpaceStep Z", M, lo, std::numeric_limits<int>::max(),
            "(the sum step must stay within a period's range of clipped returns)"))
      return err;
  }
  return quorvel_guard([&]() -> int {
    quorvel_reserve(quorvel_size_product({2 * static_cast<long long>(M) + 2, N, N, 8}));
    const int n = kova_iround(T), Nn = static_cast<int>(N), c = (Nn - 1) / 2;
    // Spot levels: a tanh-stretched grid, densest a little below the spot,
    // shifted so that the middle node is the spot.
    const double A = std::atanh(-0.9), u = (9.0 * S0 - S0) / (S0 / 100.0 - S0);
    const double w = std::tanh(A * u), xi_c = (w - 0.9) / 2.0;
    std::vector<double> S(Nn);
    for (int j = 0; j < Nn; j++) {
      const double xi = -0.9 + j * (w + 0.9) / (Nn - 1);
      S[j] = S0 + (S0 / 100.0 - S0) * (std::atanh(xi) - std::atanh(xi_c)) / A;
    }
    S[c] = S0;
    // Row i: spots S_i S_j / S0.
    std::vector<double> X(N * N);
    for (int i = 0; i < Nn; i++)
      for (int j = 0; j < Nn; j++) X[i * N + j] = S[i] * S[j] / S0;
    X[c * N + c] = S0;
    // Running-sum nodes.
    const double Z0 = std::min(Fl, 0.0), dz = n * (Cl - Z0) / (M - 1);
    std::vector<double> Z(M);
    for (int m = 0; m < M; m++) Z[m] = Z0 + m * dz;
    // The node pair (p, p + 1) used to interpolate at z: p nearest to z
    // (ties up), one lower at the last node.
    auto sum_pair = [&](double z) {
      long p = M - 1;
      if (dz > 0.0) p = std::clamp<long>(std::lround(std::floor((z - Z0) / dz + 0.5)), 0, M - 1);
      return static_cast<int>(std::min<long>(p, M - 2));
    };
    const std::size_t slab = N * N;
    std::vector<double> cur(static_cast<std::size_t>(M) * slab), next(cur.size());
    for (int m = 0; m < M; m++)
      std::fill(cur.begin() + m * slab, cur.begin() + (m + 1) * slab,
                std::max(Fg, std::min(Cg, Z[m])));
    // The reference bracket of every spot of every row: index q of the first
    // level above it (N when none), the weight of level q.
    std::vector<int> qi(N * N);
    std::vector<double> qw(N * N);
    for (std::size_t ij = 0; ij < slab; ij++) {
      const double s = X[ij];
      const int q = static_cast<int>(std::upper_bound(S.begin(), S.end(), s) - S.begin());
      qi[ij] = q;
      qw[ij] =
          (q == 0 || q == Nn) ? 1.0 : (S[q] == S[q - 1] ? 0.5 : (s - S[q - 1]) / (S[q] - S[q - 1]));
    }
    auto diag_value = [&](int p, std::size_t ij) {
      const double *V = cur.data() + p * slab;
      const int q = qi[ij];
      if (q == 0) return V[c];
      if (q == Nn) return V[(N - 1) * N + c];
      const double w1 = qw[ij];
      return (1.0 - w1) * V[(q - 1) * N + c] + w1 * V[q * N + c];
    };
    Solver solver(Nn);
    RowWork work(Nn);
    const double tau = T / n;
    for (int k = n; k >= 1; k--) {
      // Reset: the period's return joins the sum, the spot becomes the
      // reference.
      for (int m = 0; m < M; m++)
        for (int j = 0; j < Nn; j++) {
          const double rho = std::max(Fl, std::min(Cl, S[j] / S0 - 1.0));
          const double z = Z[m] + rho;
          const int p = sum_pair(z);
          for (int i = 0; i < Nn; i++) {
            const std::size_t ij = i * N + j;
            next[m * slab + ij] = lerp(Z[p], Z[p + 1], diag_value(p, ij), diag_value(p + 1, ij), z);
          }
        }
      // The period: every (sum, reference) row rolled back to the last reset.
      for (int m = 0; m < M; m++)
        for (int i = 0; i < Nn; i++) {
          double *V = next.data() + m * slab + i * N;
          const double *x = X.data() + i * N;
          if (sigma_min != sigma_max) {
            const int status = uncertain_solve(
                x, Nn, V, V, {NT / 2, tau, r, sigma_min, sigma_max, kTheta, kMaxIter, kTol},
                &solver, &work);
            if (status != QUORVEL_OK) return status;
          } else if (!constant_volatility_solve(x, Nn, V,
                                                {.L = NT, .tau = tau, .r = r, .sigma = sigma_min},
                                                &solver, &work)) {
            Fprintf(0, "FD_UVM: the Crank-Nicolson system of %d nodes is singular\n", Nn);
            return COMPUTATION_FAILED;
          }
        }
      cur.swap(next);
    }
    // Read at Z = 0, reference and spot S0.
    long p = M - 1;
    if (dz > 0.0) p = std::clamp<long>(std::lround(std::floor(-Z0 / dz + 0.5)), 0, M - 1);
    if (Z[p] > 0.0) p = std::max<long>(p - 1, 0);
    auto at = [&](int j) {
      const double v0 = cur[p * slab + c * N + j];
      if (Z[p] == 0.0) return v0;
      const long p1 = std::min<long>(p + 1, M - 1);
      return lerp(Z[p], Z[p1], v0, cur[p1 * slab + c * N + j], 0.0);
    };
    *price = at(c);
    *delta = (at(c + 1) - at(c - 1)) / (X[c * N + c + 1] - X[c * N + c - 1]);
    return quorvel_finite({*price, *delta});
  });
}

// The cliquet's maturity, a count of years, and its bounds on the returns
// (the family gives no slots for these: other PAD options keep a date and
// other values there).
constexpr QuorvelParam<int> kCliquetYears{PAD_MATURITY, "Maturity(in years)"};
constexpr QuorvelParam<double> kCliquetGlobalFloor{PAD_PATH_DEP_GLOBAL_FLOOR, nullptr};
constexpr QuorvelParam<double> kCliquetGlobalCap{PAD_PATH_DEP_GLOBAL_CAP, nullptr};
constexpr QuorvelParam<double> kCliquetLocalFloor{PAD_PATH_DEP_LOCAL_FLOOR, nullptr};

int CALC_UVM1D_PAD_FD_UVM(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const NumFunc_2 *path = kPadPathDep(opt);
  const double r = std::log(1.0 + kUvm1dR(mod) / 100.0);
  const Uvm1dCliquetInputs in{kUvm1dSpot(mod),
                              r,
                              kUvm1dSigmaMin(mod),
                              kUvm1dSigmaMax(mod),
                              static_cast<double>(kCliquetYears(opt)),
                              kCliquetGlobalFloor(path->Par),
                              kCliquetGlobalCap(path->Par),
                              kCliquetLocalFloor(path->Par),
                              kPadPathDepLocalCap(path->Par)};
  return uvm1d_fd_cliquet(in, kFduvmTimeSteps(met->Par), kFduvmSpaceS(met->Par),
                          kFduvmSpaceZ(met->Par), &kResPrice(met->Res), &kResDelta(met->Res));
}

static constexpr QuorvelAccepts UVM1D_PAD_FD_UVM_accepts = quorvel_accepts({"Cliquet"});

PricingMethod UVM1D_PAD_FD_UVM = quorvel_method(
    "FD_UVM", kParams, CALC_UVM1D_PAD_FD_UVM, quorvel_price_delta,
    quorvel_chk_accepts<UVM1D_PAD_FD_UVM_accepts>, CHK_ok, quorvel_method_init<kParams>);
