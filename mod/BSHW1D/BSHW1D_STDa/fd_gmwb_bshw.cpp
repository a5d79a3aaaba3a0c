// Guaranteed minimum withdrawal benefit under Hull-White rates: for each
// level of the remaining guarantee, the contract's value solves a
// two-dimensional equation in the account value W and the short rate r,
// stepped back between the withdrawal dates by a Douglas alternating-
// direction scheme (weight one half) on stretched grids. At a date the
// holder takes the withdrawal worth most. The fair fee, at which the
// contract is worth the premium, comes from the secant method, first on a
// coarse time grid and then on the full one.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/math/rates/hybrid_rate_tree.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/BSHW1D/BSHW1D_STDa/bshw1d_gmwb.h"
#include "mod/BSHW1D/BSHW1D_STDa/bshw1d_stda.h"

namespace {

enum Param { TIMESTEP_FOR_YEAR = 0, SPACE_STEP_NUMBER_W, SPACE_STEP_NUMBER_R, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Timestep_for_year", QUORVEL_ATLEASTTWOTYPE, 10),
                  quorvel_int_var("SpaceStepNumber W", QUORVEL_ATLEASTTWOTYPE, 150),
                  quorvel_int_var("SpaceStepNumber r", QUORVEL_ATLEASTTWOTYPE, 40)});
static_assert(kParams.n == NPAR);
constexpr auto kTimestepForYear =
    quorvel_param<int>(kParams, TIMESTEP_FOR_YEAR, "Timestep_for_year");
constexpr auto kSpaceStepNumberW =
    quorvel_param<int>(kParams, SPACE_STEP_NUMBER_W, "SpaceStepNumber W");
constexpr auto kSpaceStepNumberR =
    quorvel_param<int>(kParams, SPACE_STEP_NUMBER_R, "SpaceStepNumber r");

enum Result { FAIR_FEE = 0, NRES };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Fair fee")});
constexpr auto kResultFairFee = quorvel_param<double>(kResults, FAIR_FEE, "Fair fee");
static_assert(kResults.n == NRES);

// Stopping rule and step bounds of the fee search.
constexpr double kFeeTolerance = 1e-8;
constexpr int kCoarseSteps = 3;
constexpr int kFullSteps = 100;
// A fee (a year) that takes the whole account within the first period.
constexpr double kAccountGoneFee = 50;
// Largest number of withdrawal multiples a date may offer.
constexpr int kMaxMultiples = 10000;

int refuse(const char *why) {
  Fprintf(2, "FD_GMWB_BSHW: %s\n", why);
  return COMPUTATION_FAILED;
}

constexpr char kHelp[] = "fd_gmwb_bshw";

// Three-point weights of the first and second derivatives at point k of the
// grid x; at an end the missing neighbour lies at the distance of the
// existing one and takes the value at k.
struct Stencil {
  double d1[3], d2[3];
  bool lower_inside, upper_inside;
};

Stencil stencil(const std::vector<double> &x, int k) {
  const int n = static_cast<int>(x.size()) - 1;
  const double hm = k > 0 ? x[k] - x[k - 1] : x[1] - x[0];
  const double hp = k < n ? x[k + 1] - x[k] : x[n] - x[n - 1];
  return {{-hp / (hm * (hm + hp)), (hp - hm) / (hm * hp), hm / (hp * (hm + hp))},
          {2 / (hm * (hm + hp)), -2 / (hm * hp), 2 / (hp * (hm + hp))},
          k > 0,
          k < n};
}

// The operator diff d2 + drift d1 + c at a point, the weights of points
// outside the grid folded into the centre.
struct Row {
  double lo, c, up;
};

Row operator_row(const Stencil &s, double diff, double drift, double c) {
  Row w{diff * s.d2[0] + drift * s.d1[0], diff * s.d2[1] + drift * s.d1[1] + c,
        diff * s.d2[2] + drift * s.d1[2]};
  if (!s.lower_inside) w.c += w.lo, w.lo = 0.0;
  if (!s.upper_inside) w.c += w.up, w.up = 0.0;
  return w;
}

// Tridiagonal system lo x[k-1] + c x[k] + up x[k+1], factorised once and
// solved in place on vectors of a given stride.
class Tridiagonal {
 public:
  void factor(const Row *rows, std::size_t n) {
    lo_.resize(n), inv_.resize(n), up_.resize(n);
    for (std::size_t k = 0; k < n; k++) {
      const double d = k == 0 ? rows[0].c : rows[k].c - rows[k].lo * up_[k - 1];
      lo_[k] = rows[k].lo;
      inv_[k] = 1.0 / d;
      up_[k] = rows[k].up * inv_[k];
    }
  }
  void solve(double *b, std::size_t stride) const {
    const std::size_t n = inv_.size();
    b[0] *= inv_[0];
    for (std::size_t k = 1; k < n; k++)
      b[k * stride] = (b[k * stride] - lo_[k] * b[(k - 1) * stride]) * inv_[k];
    for (std::size_t k = n - 1; k-- > 0;) b[k * stride] -= up_[k] * b[(k + 1) * stride];
  }

 private:
  std::vector<double> lo_, inv_, up_;
};

// The initial forward curve: the flat yield r0, or the prices of a curve
// file interpolated linearly (from (0, 1) to the second point, flat after
// the last) and differenced on a fine grid of n_fine intervals over [0, T].
struct ForwardCurve {
  bool flat = true;
  double r0 = 0.0;
  std::vector<double> tm, Pm;  // the file's points
  long long n_fine = 0;        // intervals of the fine grid on [0, T]
  double T = 0.0;

  double price(double u) const {
    const std::size_t n = tm.size();
    if (u <= tm[1]) return (tm[1] - u) / tm[1] + u * Pm[1] / tm[1];
    if (u >= tm[n - 1]) return Pm[n - 1];
    const std::size_t j = std::upper_bound(tm.begin(), tm.end(), u) - tm.begin() - 1;
    return ((u - tm[j]) * Pm[j + 1] + (tm[j + 1] - u) * Pm[j]) / (tm[j + 1] - tm[j]);
  }
  // Forward and its derivative at the fine point i (repeated at the last).
  double forward(long long i) const {
    i = std::min(i, n_fine - 1);
    const double du = T / n_fine;
    return -(std::log(price((i + 1) * du)) - std::log(price(i * du))) / du;
  }
  double derivative(long long i) const {
    if (i >= n_fine - 1) return 0.0;
    return (forward(i + 1) - forward(i)) / (T / n_fine);
  }
  // f and f' at the first fine point not before t.
  void at(double t, double *f, double *df) const {
    const double du = T / n_fine;
    long long j = static_cast<long long>(std::ceil(t / du));
    while (j > 0 && (j - 1) * du >= t) j--;
    while (j < n_fine && j * du < t) j++;
    j = std::min(j, n_fine);
    *f = forward(j);
    *df = derivative(j);
  }
};

// a theta(t) of the Hull-White drift a (theta(t) - r) at the times k T / Ns,
// k = 0 .. Ns: a f(t) + f'(t) + sigma_r^2 (1 - exp(-2 a t)) / (2 a), with
// f = r0 and f' = 0 for the flat curve (the last term is sigma_r^2 t when
// a = 0).
std::vector<double> drift_levels(const ForwardCurve &fc, double a, double sigma_r, double T,
                                 int Ns) {
  std::vector<double> H(static_cast<std::size_t>(Ns) + 1);
  for (int k = 0; k <= Ns; k++) {
    const double t = k * T / Ns;
    const double g = a > 0.0 ? -std::expm1(-2 * a * t) / (2 * a) : t;
    double f = fc.r0, df = 0.0;
    if (!fc.flat) fc.at(t, &f, &df);
    H[k] = a * f + df + sigma_r * sigma_r * g;
  }
  return H;
}

// Charge in force at time t: the entry of SC after the number of the first
// six ST strictly below t.
double charge_at(const double *SC, const double *ST, double t) {
  int k = 0;
  for (int l = 0; l < 6; l++)
    if (ST[l] < t) k++;
  return SC[k];
}

// The contract, its grids and what every valuation shares.
struct HybridGmwb {
  double S0, T, r0, sigma, alpha_m, a, sigma_r, rho;
  int Nm;
  HybridGmwbTerms terms;
  std::vector<double> W, R, kappa;  // grids; charge at each date p = 0 .. Nm
  std::vector<double> cross;        // nine weights per grid point
};

// Value at time 0 of the contract for the fee f, at (A = S0, W = S0, r =
// r0), with sp steps per period; H holds a theta at the Nm sp + 1 times.
double compute_price(const HybridGmwb &c, double f, int sp, const std::vector<double> &H) {
  const int Nw = static_cast<int>(c.W.size()) - 1;
  const int Nr = static_cast<int>(c.R.size()) - 1, Nm = c.Nm;
  const std::size_t nW = Nw + 1, nR = Nr + 1, plane = nW * nR;
  const double dt = c.T / Nm / sp, s2 = c.sigma * c.sigma, half = 0.5 * dt;
  const double G = c.terms.G;
  const std::vector<double> &A = c.terms.levels, &W = c.W, &R = c.R;

  // The account operator (the same at every time) and its implicit systems.
  std::vector<Row> opW(plane), rows(std::max(nW, nR));
  std::vector<Tridiagonal> solveW(nR);
  for (std::size_t i = 0; i < nR; i++) {
    for (std::size_t j = 0; j < nW; j++) {
      opW[i * nW + j] = operator_row(stencil(W, static_cast<int>(j)), 0.5 * s2 * W[j] * W[j],
                                     (R[i] - f) * W[j], -0.5 * R[i]);
      const Row &o = opW[i * nW + j];
      rows[j] = {-half * o.lo, 1.0 - half * o.c, -half * o.up};
    }
    solveW[i].factor(rows.data(), nW);
  }
  std::vector<Stencil> stR(nR);
  for (std::size_t i = 0; i < nR; i++) stR[i] = stencil(R, static_cast<int>(i));
  auto rate_ops = [&](double h, std::vector<Row> *op) {
    for (std::size_t i = 0; i < nR; i++)
      (*op)[i] = operator_row(stR[i], 0.5 * c.sigma_r * c.sigma_r, h - c.a * R[i], -0.5 * R[i]);
  };

  std::vector<double> V(plane * (Nm + 1)), Vd(V.size()), Ar(plane), col(nR);
  // Maturity.
  for (int l = 0; l <= Nm; l++) {
    const double floor_value = A[l] - c.kappa[Nm] * std::max(A[l] - G, 0.0);
    for (std::size_t p = 0; p < plane; p++) V[l * plane + p] = std::max(W[p % nW], floor_value);
  }

  const HybridGmwbMoves moves = hybrid_gmwb_moves(W, c.terms);

  std::vector<Row> opR_new(nR), opR_old(nR);
  Tridiagonal solveR;
  for (int p = Nm; p >= 1; p--) {
    // The best withdrawal at date p, read from the values before it.
    if (p < Nm) hybrid_gmwb_withdraw(c.terms, moves, nR, c.kappa[p], c.S0, &V, &Vd);
    // The period back to date p - 1.
    for (int s = p * sp; s > (p - 1) * sp; s--) {
      rate_ops(H[s], &opR_new);
      rate_ops(H[s - 1], &opR_old);
      for (std::size_t i = 0; i < nR; i++)
        rows[i] = {-half * opR_old[i].lo, 1.0 - half * opR_old[i].c, -half * opR_old[i].up};
      solveR.factor(rows.data(), nR);
      for (int l = 0; l <= Nm; l++) {
        double *U = &V[l * plane], *Y = &Vd[l * plane];
        for (std::size_t i = 0; i < nR; i++) {
          const std::size_t id = i > 0 ? i - 1 : 0, iu = i < nR - 1 ? i + 1 : i;
          const Row &rr = opR_new[i];
          for (std::size_t j = 0; j < nW; j++) {
            const std::size_t jd = j > 0 ? j - 1 : 0, ju = j < nW - 1 ? j + 1 : j;
            const double u = U[i * nW + j];
            const Row &rw = opW[i * nW + j];
            const double aw = rw.lo * U[i * nW + jd] + rw.c * u + rw.up * U[i * nW + ju];
            const double ar = rr.lo * U[id * nW + j] + rr.c * u + rr.up * U[iu * nW + j];
            double ax = 0.0;
            if (c.rho != 0.0) {
              const double *x = &c.cross[(i * nW + j) * 9];
              const std::size_t is[3] = {id, i, iu}, js[3] = {jd, j, ju};
              for (int b = 0; b < 3; b++)
                for (int q = 0; q < 3; q++) ax += x[b * 3 + q] * U[is[b] * nW + js[q]];
            }
            Ar[i * nW + j] = ar;
            Y[i * nW + j] = u + dt * (ax + aw + ar + c.alpha_m * W[j]) - half * aw;
          }
          solveW[i].solve(&Y[i * nW], 1);
        }
        for (std::size_t p2 = 0; p2 < plane; p2++) Y[p2] -= half * Ar[p2];
        for (std::size_t j = 0; j < nW; j++) solveR.solve(&Y[j], nW);
      }
      V.swap(Vd);
    }
  }

  return hybrid_gmwb_read(c.terms.levels, W, R, c.S0, c.r0, V);
}

}  // namespace

HybridGmwbTerms hybrid_gmwb_terms(double max_rate, int Nm, double T, double S0) {
  HybridGmwbTerms t;
  t.G = max_rate / std::floor(Nm / T);
  t.K = static_cast<int>(std::floor(S0 / t.G));
  t.levels.resize(static_cast<std::size_t>(Nm) + 1);
  for (int l = 0; l <= Nm; l++) t.levels[l] = l * S0 / Nm;
  return t;
}

std::vector<double> hybrid_gmwb_account_grid(double S0, double T, int Nw) {
  const double c = S0 / 20, lo = 0.8 * S0, hi = 1.2 * S0, top = 5 * T * S0;
  const double x0 = std::asinh(-16.0), dx = (std::asinh((top - hi) / c) + 8 - x0) / Nw;
  std::vector<double> W(static_cast<std::size_t>(Nw) + 1);
  for (int j = 0; j <= Nw; j++) {
    const double x = x0 + j * dx;
    W[j] = x < 0 ? lo + c * std::sinh(x) : (x <= 8 ? lo + c * x : hi + c * std::sinh(x - 8));
  }
  W[0] = 0.0;
  W[Nw] = top;
  return W;
}

int hybrid_gmwb_account_check(const char *method, int Nw, double S0, double T, double vol,
                              double period, double G, double per_deviation, long long most) {
  // The uniform step is c dx with dx the span of the sinh coordinate over
  // Nw (as the grid above builds it).
  const double c = S0 / 20, hi = 1.2 * S0, top = 5 * T * S0;
  const double span = c * (std::asinh((top - hi) / c) + 8 - std::asinh(-16.0));
  const double scale = std::fmin(S0 * vol * std::sqrt(period), G);
  return quorvel_grid_count_check(
      method, "SpaceStepNumber W", Nw, quorvel_grid_min_intervals(span, scale, per_deviation, 2),
      most, per_deviation,
      "the smaller of the withdrawal of a date and the premium times the volatility times the "
      "square root of the withdrawal period",
      scale);
}

std::vector<double> hybrid_gmwb_rate_grid(double r0, int Nr, double spread) {
  const double x0 = std::asinh(-440.0), dx = (std::asinh(360.0) - x0) / Nr;
  // The ends lie at r0 - 11 scale and r0 + 9 scale: ten times r0 either
  // side, or five standard deviations of the rate when that is wider.
  const double scale = std::max(r0, 5 * spread / 10) / 40;
  std::vector<double> R(static_cast<std::size_t>(Nr) + 1);
  for (int i = 0; i <= Nr; i++) R[i] = r0 + scale * std::sinh(x0 + i * dx);
  int k = 0;
  for (int i = 1; i <= Nr; i++)
    if (std::fabs(R[i] - r0) < std::fabs(R[k] - r0)) k = i;
  if (R[k] > r0 && k > 0) k--;
  R[k] = r0;
  return R;
}

double hybrid_gmwb_cash(int k, double G, double kappa) {
  return k <= 1 ? k * G : k * G * (1 - kappa) + kappa * G;
}

HybridGmwbMoves hybrid_gmwb_moves(const std::vector<double> &W, const HybridGmwbTerms &t) {
  const std::size_t nW = W.size();
  const int K = t.K;
  HybridGmwbMoves m;
  m.cell.resize(nW * (K + 1));
  m.weight.resize(m.cell.size());
  for (std::size_t j = 0; j < nW; j++)
    for (int k = 0; k <= K; k++) {
      const double w = std::max(W[j] - k * t.G, 0.0);
      const std::size_t J = std::lower_bound(W.begin(), W.end(), w) - W.begin();
      const std::size_t id = j * (K + 1) + k;
      if (J == 0) {  // at or below the first point: its value
        m.cell[id] = 0, m.weight[id] = 0.0;
      } else {
        const std::size_t lo = std::min(J, nW - 1) - 1;
        m.cell[id] = static_cast<int>(lo);
        m.weight[id] = (w - W[lo]) / (W[lo + 1] - W[lo]);
      }
    }
  return m;
}

void hybrid_gmwb_withdraw(const HybridGmwbTerms &t, const HybridGmwbMoves &moves,
                          std::size_t n_second, double charge, double S0, std::vector<double> *V,
                          std::vector<double> *scratch) {
  const std::vector<double> &A = t.levels;
  const int M = static_cast<int>(A.size()) - 1, K = t.K;
  const std::size_t nW = moves.cell.size() / (K + 1), plane = nW * n_second;
  const double eps = 1e-9 * S0;
  scratch->swap(*V);
  const std::vector<double> &from_all = *scratch;
  std::fill(V->begin(), V->end(), -std::numeric_limits<double>::infinity());
  for (int l = 0; l <= M; l++)
    for (int k = 0; k <= K && k * t.G <= A[l] + eps; k++) {
      // The level left: the first not below A - k G.
      const int lk = std::min(
          static_cast<int>(std::lower_bound(A.begin(), A.end(), A[l] - k * t.G - eps) - A.begin()),
          M);
      const double cash = hybrid_gmwb_cash(k, t.G, charge);
      for (std::size_t i = 0; i < n_second; i++) {
        const double *from = &from_all[lk * plane + i * nW];
        double *to = &(*V)[l * plane + i * nW];
        for (std::size_t j = 0; j < nW; j++) {
          const std::size_t id = j * (K + 1) + k;
          const int m = moves.cell[id];
          const double u = moves.weight[id];
          const double v = u == 0.0 ? from[m] : (1 - u) * from[m] + u * from[m + 1];
          to[j] = std::max(to[j], cash + v);
        }
      }
    }
}

double hybrid_gmwb_read(const std::vector<double> &A, const std::vector<double> &W,
                        const std::vector<double> &Y, double S0, double y0,
                        const std::vector<double> &V) {
  const std::size_t nW = W.size(), plane = nW * Y.size();
  // The node nearest to x (the higher on a tie), lowered by one when above
  // x, and kept below the last so that it starts a cell.
  auto bracket = [](const std::vector<double> &x, double target, bool cell) {
    const int n = static_cast<int>(x.size()) - 1;
    int k = 0;
    for (int m = 1; m <= n; m++)
      if (std::fabs(x[m] - target) <= std::fabs(x[k] - target)) k = m;
    if (x[k] > target && k > 0) k--;
    return cell ? std::min(k, n - 1) : k;
  };
  const int top = bracket(A, S0, false), j = bracket(W, S0, true), i = bracket(Y, y0, true);
  const double u = (S0 - W[j]) / (W[j + 1] - W[j]), v = (y0 - Y[i]) / (Y[i + 1] - Y[i]);
  const double *Vt = &V[top * plane];
  return (1 - u) * (1 - v) * Vt[i * nW + j] + u * (1 - v) * Vt[i * nW + j + 1] +
         (1 - u) * v * Vt[(i + 1) * nW + j] + u * v * Vt[(i + 1) * nW + j + 1];
}

int hybrid_gmwb_secant(const std::function<double(double)> &value, double target, double x0,
                       double x1, double tol, int max_steps, double *fee, const char *method) {
  double v0 = value(x0), v1 = value(x1);
  int step = 0;
  for (; std::isfinite(v0) && std::isfinite(v1) && !(std::fabs(v1 - target) <= tol); step++) {
    const double next = x1 - (x1 - x0) * (v1 - target) / (v1 - v0);
    if (step == max_steps || !std::isfinite(next)) break;
    x0 = x1, v0 = v1, x1 = next;
    v1 = value(x1);
  }
  if (std::isfinite(v1) && std::fabs(v1 - target) <= tol) {
    *fee = x1;
    return QUORVEL_OK;
  }
  Fprintf(2,
          "%s: the fee search did not converge: after %d secant steps no fee gives "
          "the premium.\n",
          method, step);
  return COMPUTATION_FAILED;
}

int CALC_BSHW1D_STDa_FD_GMWB_BSHW(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Bshw1dModelInputs md = bshw1d_model_inputs(static_cast<const VAR *>(Mod));
  const double T = kStdaMaturity(opt) - md.t0;
  const double S0 = md.S0, max_rate = kStdaMaximumWithdrawalRate(opt);
  const int Nm = kStdaNumberOfMonitoringDates(opt);
  const int m = kTimestepForYear(met->Par);
  const int Nw = kSpaceStepNumberW(met->Par);
  const int Nr = kSpaceStepNumberR(met->Par);
  const KovaVect *SC = kStdaSurrenderCharges(opt);
  const KovaVect *ST = kStdaSurrenderTimes(opt);
  if (SC == nullptr || ST == nullptr || SC->size < 7 || ST->size < 6)
    return refuse("\"SurrenderCharges\" needs 7 entries and \"SurrenderTimes\" 6.");
  if (!(S0 > 0.0) || !std::isfinite(S0) || !(md.sigma >= 0.0) || !std::isfinite(md.sigma) ||
      !(T > 0.0) || !std::isfinite(T))
    return refuse("the spot and the maturity must be positive, the volatility not negative.");
  if (!(md.r0 > 0.0) || !std::isfinite(md.r0))
    return refuse("the rate grid is centred on the \"Yield Value\", which must be positive.");
  if (m < 1 || Nw < 2 || Nr < 2) return refuse("the grids need at least 2 intervals.");
  if (Nm < 1 || std::floor(Nm / T) < 1.0)
    return refuse("the withdrawal dates must be at least one a year.");
  if (!(max_rate > 0.0) || !std::isfinite(max_rate))
    return refuse("the \"MaximumWithdrawalRate\" must be positive.");
  const double steps = std::floor(m * T);
  if (steps > 1e6) return refuse("the time grid must have at most 1000000 steps.");
  if (steps < Nm) return refuse("the time grid needs at least one step between two dates.");
  HybridGmwb c;
  c.terms = hybrid_gmwb_terms(max_rate, Nm, T, S0);
  if (!(c.terms.G > 0.0) || S0 / c.terms.G > kMaxMultiples)
    return refuse("the withdrawal of a period must be at least 1/10000 of the premium.");
  return quorvel_guard([&]() -> int {
    const long long plane = (static_cast<long long>(Nw) + 1) * (static_cast<long long>(Nr) + 1);
    quorvel_reserve(quorvel_size_sum(quorvel_size_product({3LL * (Nm + 1) + 9 + 8, plane, 8LL}),
                                     quorvel_size_product({(Nw + 1LL), c.terms.K + 1LL, 16LL})));
    c.S0 = S0, c.T = T, c.r0 = md.r0, c.sigma = md.sigma, c.alpha_m = kStdaAlphaM(opt);
    c.a = md.a, c.sigma_r = md.sigma_r, c.rho = md.rho, c.Nm = Nm;
    c.W = hybrid_gmwb_account_grid(S0, T, Nw);
    // Standard deviation of the Hull-White short rate at the maturity.
    const double spread = c.a > 0 ? c.sigma_r * std::sqrt(-std::expm1(-2 * c.a * T) / (2 * c.a))
                                  : c.sigma_r * std::sqrt(T);
    c.R = hybrid_gmwb_rate_grid(md.r0, Nr, spread);
    c.kappa.resize(static_cast<std::size_t>(Nm) + 1);
    for (int p = 0; p <= Nm; p++) c.kappa[p] = charge_at(SC->array, ST->array, p * T / Nm);
    // The cross term rho sigma sigma_r W d2/dW dr: products of the first-
    // derivative weights, those of points outside the grid on the centre.
    const std::size_t nW = Nw + 1, nR = Nr + 1;
    c.cross.assign(nW * nR * 9, 0.0);
    for (std::size_t i = 0; i < nR; i++) {
      const Stencil sr = stencil(c.R, static_cast<int>(i));
      for (std::size_t j = 0; j < nW; j++) {
        const Stencil sw = stencil(c.W, static_cast<int>(j));
        const double k = c.rho * c.sigma * c.sigma_r * c.W[j];
        double *x = &c.cross[(i * nW + j) * 9];
        for (int b = 0; b < 3; b++)
          for (int q = 0; q < 3; q++) {
            const bool out = (b == 0 && !sr.lower_inside) || (b == 2 && !sr.upper_inside) ||
                             (q == 0 && !sw.lower_inside) || (q == 2 && !sw.upper_inside);
            x[out ? 4 : b * 3 + q] += k * sr.d1[b] * sw.d1[q];
          }
      }
    }

    // The forward curve.
    const int sp = static_cast<int>(steps) / Nm, sp_coarse = sp < 20 ? 1 : sp / 20;
    ForwardCurve fc;
    fc.r0 = md.r0;
    fc.T = T;
    if (md.curve_key != BSHW1D_FLAT_CURVE) {
      fc.flat = false;
      if (const int st = read_curve_points(md.curve_path, &fc.tm, &fc.Pm); st != QUORVEL_OK)
        return st;
      for (double P : fc.Pm)
        if (!(P > 0.0)) return refuse("the prices of the curve file must be positive.");
      const double t_last = fc.tm.back();
      if (t_last < T)
        Fprintf(2, "\nError : Maturity bigger than the last time value entered in %s\n\n",
                md.curve_path);
      const double per_year = std::max(std::min(1000.0 * sp, 1e6), steps);
      fc.n_fine = static_cast<long long>(std::clamp(std::floor(per_year * t_last), 2.0, 1e12));
    }
    const std::vector<double> H_full = drift_levels(fc, c.a, c.sigma_r, T, Nm * sp);
    const std::vector<double> H_coarse = drift_levels(fc, c.a, c.sigma_r, T, Nm * sp_coarse);

    // The value falls as the fee grows, towards the value of the withdrawal
    // and surrender choices alone once the fee takes the whole account. When
    // that is above the premium no fee makes the contract fair: with a
    // volatile short rate their timing is worth that much (100.53 for 100
    // at the model's defaults, rate volatility 0.3, converged in the rate
    // and time steps).
    const double floor_value = compute_price(c, kAccountGoneFee, sp, H_full);
    if (std::isfinite(floor_value) && !(floor_value < S0)) {
      Fprintf(2,
              "FD_GMWB_BSHW: the contract is worth more than the premium whatever the fee "
              "(%g for %g when the fee takes the whole account): with an \"Interest Rate "
              "Volatility\" of %g the withdrawal and surrender choices alone are worth more "
              "than the premium, so no fee makes it fair.\n",
              floor_value, S0, c.sigma_r);
      return COMPUTATION_FAILED;
    }
    // The fee: a few secant steps on the coarse grid, then the full grid.
    auto coarse = [&](double f) { return compute_price(c, f, sp_coarse, H_coarse); };
    double prev = 0.0, cur = 0.02, v0 = coarse(prev), v1 = coarse(cur);
    for (int it = 0; it < kCoarseSteps && std::fabs(S0 - v1) > kFeeTolerance; it++) {
      const double next = cur - (cur - prev) * (v1 - S0) / (v1 - v0);
      if (!std::isfinite(next)) break;
      prev = cur, v0 = v1, cur = next;
      v1 = coarse(cur);
    }
    double fee = 0.0;
    auto full = [&](double f) { return compute_price(c, f, sp, H_full); };
    if (const int st = hybrid_gmwb_secant(full, S0, prev, cur, kFeeTolerance, kFullSteps, &fee);
        st != QUORVEL_OK)
      return st;
    kResultFairFee(met->Res) = fee;
    return quorvel_finite({fee});
  });
}

static constexpr QuorvelAccepts BSHW1D_STDa_FD_GMWB_BSHW_accepts = quorvel_accepts({"GMWB"});

PricingMethod BSHW1D_STDa_FD_GMWB_BSHW =
    quorvel_method("FD_GMWB_BSHW", kParams, CALC_BSHW1D_STDa_FD_GMWB_BSHW, kResults,
                   quorvel_chk_accepts<BSHW1D_STDa_FD_GMWB_BSHW_accepts>, CHK_split,
                   quorvel_method_init_help<kParams, kHelp>);
