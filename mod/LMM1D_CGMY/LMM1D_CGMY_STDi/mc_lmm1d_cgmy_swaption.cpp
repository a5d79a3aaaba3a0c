// European swaptions under the CGMY LIBOR market model by Monte Carlo under
// the measure of the last bond: the jumps larger than a cut-off eps are drawn
// exactly (Poisson times, sizes by inversion of a tabulated Levy measure),
// and between them the LIBORs move by their drift with the small jumps
// replaced by a Gaussian of the same covariance, whose mean and covariance
// are integrated by RK4. The discounted product of (1 + delta L) serves as
// control variate, its expectation being the bond to the option date.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "kova/kova_specfun.h"
#include "mod/LMM1D/LMM1D_STDi/lmm1d_stdi.h"
#include "mod/LMM1D_CGMY/LMM1D_CGMY_STDi/lmm1d_cgmy_stdi.h"

namespace {

enum Param { GENERATOR = 0, PATHS, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  quorvel_long_var("N Simulation", QUORVEL_COUNTTYPE, 1000)});
static_assert(kParams.n == NPAR);
constexpr auto kGenerator = quorvel_param<int>(kParams, GENERATOR, "RandomGenerator");
constexpr auto kPaths = quorvel_param<long>(kParams, PATHS, "N Simulation");

// Cells of the jump-size tables.
constexpr int kCells = 100000;

// Owning holders of the library's vectors and matrices.
struct Vec {
  KovaVect *p;
  explicit Vec(int n) : p(kova_vect_create_from_zero(n)) {}
  ~Vec() { kova_vect_free(&p); }
  Vec(const Vec &) = delete;
  Vec &operator=(const Vec &) = delete;
};
struct Mat {
  KovaMat *p;
  explicit Mat(int n) : p(kova_mat_create_from_zero(n, n)) {}
  ~Mat() { kova_mat_free(&p); }
  Mat(const Mat &) = delete;
  Mat &operator=(const Mat &) = delete;
};

// The most expected large jumps over all paths (some minutes of work at the
// default swap length; 200000 paths at the defaults take about 3 million).
constexpr double kMaxJumps = 1e7;

// The upper end of the jump grid: the smallest whole x >= 2 with
// C e^(-m x) / (x^(1+Y) m) <= 1e-16 (the tail is decreasing in x), or 1
// when C e^(-m) / m is already that small.
double grid_end(double C, double m, double Y) {
  auto small = [&](double x) { return C * std::exp(-m * x) / (std::pow(x, 1.0 + Y) * m) <= 1e-16; };
  if (!(C * std::exp(-m) / m > 1e-16)) return 1.0;
  double lo = 1.0, hi = 2.0;
  while (!small(hi) && hi < 0x1p60) {
    lo = hi;
    hi *= 2.0;
  }
  while (hi - lo > 1.0) {
    const double mid = std::floor(0.5 * (lo + hi));
    (small(mid) ? hi : lo) = mid;
  }
  return hi;
}

// The jump sizes of one sign: grid x_k = eps + k h and the cumulative
// table F_k of the measure without C, each cell integrating x^(-1-Y) exactly
// with the exponential factor frozen at its left end.
struct JumpTable {
  const std::vector<double> *x;
  std::vector<double> F;
  double B, Y;
  void build(const std::vector<double> &grid, double decay, double index) {
    x = &grid;
    B = decay;
    Y = index;
    F.assign(grid.size(), 0.0);
    for (int k = 1; k <= kCells; k++)
      F[k] = F[k - 1] +
             std::exp(-B * grid[k - 1]) * (std::pow(grid[k - 1], -Y) - std::pow(grid[k], -Y)) / Y;
  }
  // The size for the uniform u, by inversion within its cell.
  double size(double u) const {
    const std::vector<double> &g = *x;
    if (u >= 1.0) return g[kCells];
    if (u <= 0.0) return g[0];
    const double target = u * F[kCells];
    int k = static_cast<int>(std::upper_bound(F.begin(), F.end(), target) - F.begin()) - 1;
    k = std::clamp(k, 0, kCells - 1);
    const double r = std::pow(g[k], -Y) - std::exp(B * g[k]) * Y * (target - F[k]);
    const double z = std::pow(r, -1.0 / Y);
    // Rounding at the cell's ends stays inside the cell.
    return std::isfinite(z) ? std::clamp(z, g[k], g[k + 1]) : g[k];
  }
};

// The jump times below T at intensity lambda, then T, into times (cleared).
// False when more than capacity times were drawn.
bool jump_times(double lambda, double T, size_t capacity, int gen, std::vector<double> &times) {
  times.clear();
  double tau = -std::log(kova_rand_uni(gen)) / lambda;
  while (tau < T) {
    if (times.size() + 1 >= capacity) return false;
    times.push_back(tau);
    tau += -std::log(kova_rand_uni(gen)) / lambda;
  }
  times.push_back(T);
  return true;
}

// The run's jump cut-off eps, the rates lp and lm of the positive and
// negative jumps above it, and the capacities of a path's jump-time lists.
struct CgmyRun {
  double eps, lp, lm;
  size_t capacity_p, capacity_m;
};

// The cut-off, refused when its jumps over N paths are too many, and the
// working storage checked against the budget. 0 or an error index.
int cgmy_run(const Lmm1dCgmyInputs &in, long N, CgmyRun *run) {
  const double C = in.C, G = in.G, M = in.M, Y = in.Y, T = in.T;
  const int n = in.n;
  double eps, lp, lm;
  if (int err = lmm1d_cgmy_cutoff(C, G, M, Y, T, &eps, &lp, &lm)) return err;

  // Each large jump stops the moment equations' integration: the expected
  // number of them over all paths bounds the run's time. Decay rates G and
  // M far apart make the jumps of one sign so rare that the cut-off giving
  // five of them leaves a flood of the other sign.
  const double jumps = static_cast<double>(N) * (lp + lm) * T;
  if (!(jumps <= kMaxJumps)) {
    Fprintf(2,
            "MC_Lmm1d_CGMY_Swaption: the jump cut-off that gives five expected jumps of each "
            "sign (G %g, M %g) leaves %g expected large jumps over the %ld paths, more than "
            "the %g the method runs through\n",
            G, M, jumps, N, kMaxJumps);
    return COMPUTATION_FAILED;
  }

  // Working storage: three grid tables, two jump-time lists, the state,
  // the covariance and the RK4 work pairs.
  const double cap_p = std::floor(1000.0 * lp * T), cap_m = std::floor(1000.0 * lm * T);
  if (!(cap_p + cap_m < 1e15)) return quorvel_check_budget(SIZE_MAX);
  const size_t capacity_p = static_cast<size_t>(cap_p) + 2;
  const size_t capacity_m = static_cast<size_t>(cap_m) + 2;
  const size_t cells = static_cast<size_t>(kCells) + 1;
  size_t bytes = quorvel_bytes(static_cast<long long>(3 * cells + capacity_p + capacity_m), 8);
  bytes = quorvel_size_sum(bytes, quorvel_bytes(quorvel_size_product({12, n, n}), 8));
  if (int err = quorvel_check_budget(bytes)) return err;
  *run = {eps, lp, lm, capacity_p, capacity_m};
  return 0;
}

// The sums of the discounted payoff X and of the control Y over the paths.
struct ControlSums {
  double sX = 0, sY = 0, sXX = 0, sYY = 0, sXY = 0;
  void add(double Xp, double Yp) {
    sX += Xp;
    sY += Yp;
    sXX += Xp * Xp;
    sYY += Yp * Yp;
    sXY += Xp * Yp;
  }
  // The controlled mean over N paths (the control's mean is PT) and the
  // half-width of its 95% interval.
  void result(long N, double PT, double *price, double *error) const {
    const double Nd = static_cast<double>(N);
    const double cov = (sXY - sX * sY / Nd) / (Nd - 1.0);
    const double varY = (sYY - sY * sY / Nd) / (Nd - 1.0);
    const double varX = (sXX - sX * sX / Nd) / (Nd - 1.0);
    if (varY > 0.0 && varX > 0.0) {
      *price = sX / Nd - (sY / Nd - PT) * cov / varY;
      const double rho = cov / (std::sqrt(varY) * std::sqrt(varX));
      *error = 1.96 * std::sqrt(std::max(1.0 - rho * rho, 0.0) * varX) / std::sqrt(Nd);
    } else {
      // A payoff or a control without spread: the plain mean.
      *price = sX / Nd;
      *error = 1.96 * std::sqrt(std::max(varX, 0.0) / Nd);
    }
  }
};

// The LIBOR state X of one path with its moment equations' storage: sig2s
// the variance per unit time of the jumps below the cut-off, b minus the
// mean per unit time of those above it.
struct CgmyPath {
  const Lmm1dCgmyInputs &in;
  int gen;
  double sig2s, b;
  Vec X, s, Z, kx1, kx2, sx;
  Mat P, kP1, kP2, sP;

  CgmyPath(const Lmm1dCgmyInputs &inputs, int generator, double small_variance, double drift)
      : in(inputs),
        gen(generator),
        sig2s(small_variance),
        b(drift),
        X(inputs.n),
        s(inputs.n),
        Z(inputs.n),
        kx1(inputs.n),
        kx2(inputs.n),
        sx(inputs.n),
        P(inputs.n),
        kP1(inputs.n),
        kP2(inputs.n),
        sP(inputs.n) {
    for (int i = 0; i < in.n; i++) s.p->array[i] = in.s;
  }

  // Mean and covariance from t_prev to t, then the Gaussian draw. 0 or
  // COMPUTATION_FAILED after a message when the moment equations diverge.
  int diffuse(double t_prev, double t) {
    const int n = in.n;
    const Lmm1dCgmyRk4Work work{kx1.p, kx2.p, sx.p, kP1.p, kP2.p, sP.p};
    for (int k = 0; k < P.p->mn; k++) P.p->array[k] = 0.0;
    RK4(X.p, P.p, t_prev, t, s.p, sig2s, b, {in.delta, in.C, in.G, in.M, in.Y}, work);
    double *Pv = P.p->array;
    for (int i = 0; i < n; i++)
      for (int j = 0; j < i; j++)
        Pv[i * n + j] = Pv[j * n + i] = 0.5 * (Pv[i * n + j] + Pv[j * n + i]);
    bool finite = true;
    for (int k = 0; k < n * n; k++) finite = finite && std::isfinite(Pv[k]);
    for (int i = 0; i < n; i++) finite = finite && std::isfinite(X.p->array[i]);
    if (!finite || multi_rand_normal(Z.p, P.p, gen) != 0) {
      Fprintf(2,
              "MC_Lmm1d_CGMY_Swaption: the moment equations diverged (a negative jump "
              "times the loading below -1 sends a LIBOR below zero)\n");
      return COMPUTATION_FAILED;
    }
    for (int i = 0; i < n; i++) X.p->array[i] += Z.p->array[i];
    return 0;
  }

  // One path from Linit to T: the large jumps at their drawn times, the
  // moment equations between them. 0 or COMPUTATION_FAILED after a message.
  int simulate(double Linit, const CgmyRun &run, const JumpTable &up, const JumpTable &down,
               std::vector<double> &tp, std::vector<double> &tm) {
    const double T = in.T;
    double *x = X.p->array;
    for (int i = 0; i < in.n; i++) x[i] = Linit;
    if (!jump_times(run.lp, T, run.capacity_p, gen, tp) ||
        !jump_times(run.lm, T, run.capacity_m, gen, tm)) {
      Fprintf(2, "MC_Lmm1d_CGMY_Swaption: a path drew more jumps than its lists hold\n");
      return COMPUTATION_FAILED;
    }
    size_t ip = 0, im = 0;
    double t_prev = 0.0;
    for (;;) {
      const bool neg = tm[im] < T && tm[im] <= tp[ip];
      if (!neg && !(tp[ip] < T)) break;
      const double tau = neg ? tm[im++] : tp[ip++];
      const double u = kova_rand_uni(gen);
      const double J = neg ? -down.size(u) : up.size(u);
      if (int err = diffuse(t_prev, tau)) return err;
      for (int i = 0; i < in.n; i++) x[i] += x[i] * in.s * J;
      t_prev = tau;
    }
    return diffuse(t_prev, T);
  }
};

}  // namespace

int CALC_LMM1D_CGMY_STDi_MC_LMM1d_CGMY_SWAPTION(void *Opt, void *Mod, PricingMethod *met) {
  Lmm1dCgmyInputs in = lmm1d_cgmy_inputs(Opt, Mod);
  const int gen = kGenerator(met->Par);
  const long N = kPaths(met->Par);
  double *price = &kLmm1dCgmyPrice(met->Res);
  double *error = &kLmm1dCgmyPriceError(met->Res);
  return quorvel_guard([&]() -> int {
    if (int err = lmm1d_cgmy_check(&in)) return err;
    if (N < 2) {
      Fprintf(2, "MC_Lmm1d_CGMY_Swaption needs at least 2 paths for its error estimate\n");
      return COMPUTATION_FAILED;
    }
    const double C = in.C, G = in.G, M = in.M, Y = in.Y, T = in.T, delta = in.delta;
    const int n = in.n;

    // Flat curve: continuously compounded rate, bonds to the option date
    // and to the swap's end.
    const double f = std::log(1.0 + in.L0 * delta) / delta;
    const double Linit = (std::exp(f * delta) - 1.0) / delta;
    const double PT = std::exp(-f * T);
    double P0n = PT;
    for (int i = 0; i < n; i++) P0n /= 1.0 + delta * Linit;

    CgmyRun run{};
    if (int err = cgmy_run(in, N, &run)) return err;
    const double eps = run.eps;
    if (kova_rand_init(gen, 1, N) != 0 || kova_rand_or_quasi(gen) != 0) {
      Fprintf(2, "MC_Lmm1d_CGMY_Swaption needs a pseudo-random generator\n");
      return COMPUTATION_FAILED;
    }

    // Jump-size tables on one grid.
    const double xmax = grid_end(C, std::min(M, G), Y);
    const double h = (xmax - eps) / kCells;
    std::vector<double> grid(static_cast<size_t>(kCells) + 1);
    for (int k = 0; k <= kCells; k++) grid[k] = eps + k * h;
    JumpTable up, down;
    up.build(grid, M, Y);
    down.build(grid, G, Y);

    // Variance per unit time of the jumps below eps, and minus the mean per
    // unit time of those above it.
    const double g2 = kova_sf_gamma(2.0 - Y);
    const double sig2s = C * (std::pow(G, Y - 2.0) * (g2 - kova_sf_gamma_inc(2.0 - Y, G * eps)) +
                              std::pow(M, Y - 2.0) * (g2 - kova_sf_gamma_inc(2.0 - Y, M * eps)));
    const double b = -C * (std::pow(M, Y - 1.0) * kova_sf_gamma_inc(1.0 - Y, M * eps) -
                           std::pow(G, Y - 1.0) * kova_sf_gamma_inc(1.0 - Y, G * eps));

    CgmyPath path(in, gen, sig2s, b);
    std::vector<double> tp, tm;
    tp.reserve(run.capacity_p);
    tm.reserve(run.capacity_m);
    ControlSums sums;
    for (long p = 0; p < N; p++) {
      if (int err = path.simulate(Linit, run, up, down, tp, tm)) return err;
      // The swap receiving K at the option date and the control.
      const double *x = path.X.p->array;
      double Q = 1.0, Bk = 1.0, SB = 0.0;
      for (int i = 0; i < n; i++) {
        Q *= 1.0 + delta * x[i];
        Bk /= 1.0 + delta * x[i];
        SB += Bk;
      }
      const double v = in.N0 * (in.K * delta * SB - (1.0 - Bk));
      const double payoff = in.receiver ? std::max(v, 0.0) : std::max(-v, 0.0);
      sums.add(payoff * P0n * Q, P0n * Q);
    }
    sums.result(N, PT, price, error);
    return quorvel_finite({*price, *error});
  });
}

PricingMethod LMM1D_CGMY_STDi_MC_LMM1d_CGMY_SWAPTION =
    quorvel_method("MC_Lmm1d_CGMY_Swaption", kParams, CALC_LMM1D_CGMY_STDi_MC_LMM1d_CGMY_SWAPTION,
                   lmm1d_cgmy_results, quorvel_chk_accepts<lmm1d_chk_european>, CHK_ok,
                   quorvel_method_init<kParams>);
