// European and American calls and puts under Bates by the hybrid tree: the
// variance on its recombining tree (nodes may jump several levels), and at
// every tree node the option value as a function of the decorrelated
// log-price x = ln S - (rho/sigma) V on a fixed grid. One backward step at a
// node mixes the successors' values, takes the jump integral explicitly (a
// circular convolution by FFT with the tabulated Merton measure) and the
// diffusion implicitly by finite differences.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/lattice/hybrid_variance_tree.h"
#include "common/math/levy_pide/fourier_helpers.h"
#include "common/math/levy_pide/levy_measure.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_hybrid.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

namespace {

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 0.01),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 50)});
static_assert(kParams.n == MERHES1D_FDHT_NPAR);
constexpr auto kMerhes1dFdhtSpaceStep =
    quorvel_param<double>(kParams, MERHES1D_FDHT_SPACE_STEP, "Space Discretization Step");
constexpr auto kMerhes1dFdhtSteps =
    quorvel_param<int>(kParams, MERHES1D_FDHT_STEPS, "TimeStepNumber");

constexpr char kHelp[] = "fd_hybridTree_bates";

constexpr double kLn1p5 = 0.40546510810816444;
constexpr double kLn2 = 0.6931471805599453;
// Volatility of the diffusion part handed to the jump measure: it only sizes
// the grid through the measure's mean and variance rates.
constexpr double kGridVolatility = 0.5;

// One backward step at a tree node: the grid of the decorrelated log-price
// (Nx + 1 nodes from xmin in steps of dx), the transformed jump kernel of
// the Merton measure (entry t the weight of jump jmax - t, length Ls), the
// model's rates, and the buffers of the step.
struct BatesNodeStep {
  NumFunc_1 *payoff;
  bool american, is_call;
  double K;
  double r = 0, q = 0, kappa = 0, theta = 0, sigma = 0, rho = 0, b_rs = 0, dt = 0, disc = 0;
  double lam_t = 0, c = 0;  // the jumps' intensity and drift on the grid
  int Nx = 0, jmin = 0, jmax = 0, span = 0;
  std::size_t Ls = 0;
  double xmin = 0, dx = 0;
  const std::vector<double> *xs = nullptr;
  std::vector<double> ker_re, ker_im, val_re, val_im;
  std::vector<double> ut, rhs, sol, P, cc, dd;

  BatesNodeStep(NumFunc_1 *pay, bool amer, bool call, double strike)
      : payoff(pay), american(amer), is_call(call), K(strike) {}
  void set_model(double r_, double q_, double kappa_, double theta_, double sigma_, double rho_,
                 double dt_, const Merton_measure &measure) {
    r = r_;
    q = q_;
    kappa = kappa_;
    theta = theta_;
    sigma = sigma_;
    rho = rho_;
    b_rs = rho / sigma;
    dt = dt_;
    disc = std::exp(-r * dt);
    lam_t = measure.jump_intensity;
    c = measure.jump_drift;
  }
  // The grid x of Nx + 1 nodes and the jumps jmin..jmax; buffers sized.
  void set_grid(int Nx_, int jmin_, int jmax_, std::size_t Ls_, double xmin_, double dx_,
                const std::vector<double> *x) {
    Nx = Nx_;
    jmin = jmin_;
    jmax = jmax_;
    span = jmax - jmin;
    Ls = Ls_;
    xmin = xmin_;
    dx = dx_;
    xs = x;
    ker_re.assign(Ls, 0.0);
    ker_im.assign(Ls, 0.0);
    val_re.assign(Ls, 0.0);
    val_im.assign(Ls, 0.0);
    for (std::vector<double> *v : {&ut, &rhs, &sol, &P, &cc, &dd}) v->assign(Nx + 1, 0.0);
  }

  // The jump integral P of the mixed values ut at a node of price factor E,
  // by a circular convolution; values outside the computed range are the
  // payoff at their point.
  void jump_integral(double E) {
    auto outside = [&](long long m) {
      const double S = std::exp(xmin + static_cast<double>(m) * dx) * E;
      return is_call ? std::fmax(S - K, 0.0) : std::fmax(K - S, 0.0);
    };
    auto value = [&](long long m) { return (m < 0 || m >= Nx) ? outside(m) : ut[m]; };
    std::fill(val_re.begin(), val_re.end(), 0.0);
    std::fill(val_im.begin(), val_im.end(), 0.0);
    for (int t = 0; t <= Nx - 2; t++) val_re[t] = value(static_cast<long long>(t) + jmax + 1);
    for (int s = 0; s <= span; s++)
      val_re[Ls - span - 1 + s] = value(static_cast<long long>(jmin) + s);
    fft1d(val_re.data(), val_im.data(), static_cast<int>(Ls), -1);
    for (std::size_t t = 0; t < Ls; t++) {
      const double re = val_re[t] * ker_re[t] - val_im[t] * ker_im[t];
      const double im = val_re[t] * ker_im[t] + val_im[t] * ker_re[t];
      val_re[t] = re;
      val_im[t] = im;
    }
    fft1d(val_re.data(), val_im.data(), static_cast<int>(Ls), 1);
    P[0] = val_re[Ls - 1];
    for (int i = 1; i < Nx; i++) P[i] = val_re[i - 1];
  }

  // Implicit diffusion step at variance V: rows i = 1..Nx-1 with the two
  // known ends e0 and eN, eliminated from the highest row down, substituted
  // upwards into sol.
  void diffusion(double V, double e0, double eN) {
    const double alpha = (1.0 - rho * rho) * V / 2.0;
    const double beta = (r - q) - V / 2.0 - kappa * rho * (theta - V) / sigma;
    const double A = -alpha * dt / (dx * dx) + beta * dt / (2.0 * dx);
    const double C = -alpha * dt / (dx * dx) - beta * dt / (2.0 * dx);
    const double B = 1.0 + 2.0 * alpha * dt / (dx * dx);
    // Row i reduced to dd[i] u_i + A u_(i-1) = cc[i].
    dd[Nx - 1] = B;
    cc[Nx - 1] = rhs[Nx - 1] - C * eN;
    for (int i = Nx - 2; i >= 1; i--) {
      const double f = C / dd[i + 1];
      dd[i] = B - f * A;
      cc[i] = rhs[i] - f * cc[i + 1];
    }
    sol[0] = e0;
    for (int i = 1; i < Nx; i++) sol[i] = (cc[i] - A * sol[i - 1]) / dd[i];
  }

  // The node's new values wk at time to maturity tau from the successors'
  // values uu (up, probability pu) and ud: the mixture, the explicit jump
  // step, the implicit diffusion, the discount and the early exercise.
  void node(double V, double pu, const double *uu, const double *ud, double tau, double *wk) {
    const std::vector<double> &x = *xs;
    const double E = std::exp(b_rs * V);
    for (int i = 0; i <= Nx; i++) ut[i] = pu * uu[i] + (1.0 - pu) * ud[i];
    jump_integral(E);
    // Edge values.
    double lo, hi;
    if (is_call) {
      lo = 0.0;
      hi = std::exp(x[Nx]) * E * std::exp(-q * tau) - K * std::exp(-r * tau);
    } else {
      lo = K * std::exp(-r * tau) - std::exp(x[0]) * E * std::exp(-q * tau);
      hi = 0.0;
    }
    // Explicit jump step.
    for (int i = 1; i < Nx; i++) {
      const double D = c < 0.0 ? ut[i + 1] - ut[i] : ut[i] - ut[i - 1];
      rhs[i] = ut[i] + dt * (P[i] - c * D / dx - lam_t * ut[i]);
    }
    const double e0 = lo + dt * (P[0] - c * (ut[1] - lo) / dx - lam_t * lo);
    const double eN = hi + dt * (P[0] - c * (hi - ut[Nx - 1]) / dx - lam_t * ut[Nx - 1]);
    diffusion(V, e0, eN);
    wk[0] = 0.0;
    wk[Nx] = 0.0;
    for (int i = 1; i < Nx; i++) {
      wk[i] = disc * sol[i];
      if (american) wk[i] = std::fmax(wk[i], payoff->Compute(payoff->Par, std::exp(x[i]) * E));
    }
  }
};

// Log-price grid steps per standard deviation of the log-price over the
// maturity.
constexpr double kStepsPerSd = 4.0;

}  // namespace

int FdHybridTreeBates(const Merhes1dInputs &bates, int american, int N, double h, double *price,
                      double *delta) {
  NumFunc_1 *payoff = bates.payoff;
  const double T = bates.T, S0 = bates.m.S, r = bates.m.r, q = bates.m.q, V0 = bates.m.V0,
               kappa = bates.m.kappa, theta = bates.m.theta, sigma = bates.m.sigma,
               rho = bates.m.rho, lambda = bates.m.lambda, muJ = bates.m.m, vJ = bates.m.v;
  if (!(h > 0.0) || !std::isfinite(h)) {
    Fprintf(0, "\"Space Discretization Step\" must be positive\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  if (N < 2) {
    Fprintf(0, "\"TimeStepNumber\" must be at least 2\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  if (!(sigma > 0.0)) {
    Fprintf(0, "\"Volatility of Variance\" must be positive\n");
    return COMPUTATION_FAILED;
  }
  const Merton_measure measure(muJ, std::sqrt(vJ), lambda, kGridVolatility, h);
  if (measure.status != 0) return measure.status;
  const std::vector<double> &wj = *measure.weights;
  const int jmin = measure.kmin, jmax = measure.kmax, span = jmax - jmin;
  const double m1 = measure.mean_rate, m2 = measure.var_rate;

  // The step against the log-price's law: within a quarter of its standard
  // deviation over the maturity, the Heston part's (hes1d_cosine_c2) and the
  // jumps' lambda (muJ^2 + vJ) T together (a step of 0.4 of it leaves the put 6 to 12 %
  // low).
  {
    const double sd = std::sqrt(std::fabs(hes1d_cosine_c2(T, V0, kappa, theta, sigma, rho)) +
                                std::fabs(lambda) * (muJ * muJ + std::fabs(vJ)) * T);
    if (!(h <= sd / kStepsPerSd)) {
      char rule[160];
      std::snprintf(rule, sizeof rule,
                    "it takes a step above 0 and at most %.4g (1/%g of the log-price's standard "
                    "deviation %.4g over the maturity)",
                    sd / kStepsPerSd, kStepsPerSd, sd);
      return quorvel_refuse_param("FD_BRIANICARAMELLINOZANETTE", "Space Discretization Step", h,
                                  rule);
    }
  }
  // Grid reach below and above the spot, at least one step on each side.
  const double reach_lo = std::fmin(30.0, 3.0 * std::sqrt(m2 * T) + kLn1p5 - m1 * T);
  const double reach_hi = std::fmin(30.0, r * T + kLn2 + 3.0 * std::sqrt(m2 * T));
  const double a_d = std::ceil(reach_lo / h), b_d = std::ceil(reach_hi / h);
  const double limit = 1e8;
  if (!(a_d < limit && b_d < limit)) return quorvel_check_budget(static_cast<std::size_t>(-1));
  const int a = std::max(1, static_cast<int>(a_d)), b = std::max(1, static_cast<int>(b_d));
  const int Nx = a + b;
  long long L = 2;
  while (L < static_cast<long long>(Nx) + span) L *= 2;

  return quorvel_guard([&]() -> int {
    const long long rows = static_cast<long long>(Nx) + 1, nodes = static_cast<long long>(N) + 1;
    quorvel_reserve(quorvel_size_sum(
        quorvel_size_product({2, nodes, rows, static_cast<long long>(sizeof(double))}),
        quorvel_size_sum(quorvel_bytes(8 * rows, sizeof(double)),
                         quorvel_bytes(6 * L, sizeof(double)))));
    Hes1dHybridTree tree;
    hes1d_hybrid_tree(N, T, V0, kappa, theta, sigma, &tree);
    const double dt = tree.h;
    const double b_rs = rho / sigma;

    // The decorrelated log-price grid.
    const double xhat = std::log(S0) - b_rs * V0;
    const double xmin = xhat - a * h;
    const double dx = (xhat + b * h - xmin) / Nx;
    std::vector<double> x(rows);
    for (int i = 0; i <= Nx; i++) x[i] = xmin + i * dx;

    // Values read (level n + 1) and values computed (level n), per node.
    // One contiguous array per level, node j at offset j (Nx + 1).
    const std::size_t stride = static_cast<std::size_t>(rows);
    std::vector<double> u(static_cast<std::size_t>(nodes) * stride),
        w(static_cast<std::size_t>(nodes) * stride);
    auto at = [stride](std::vector<double> &v, int j) { return v.data() + j * stride; };
    for (int j = 0; j <= N; j++) {
      const double E = std::exp(b_rs * tree.var(N, j));
      double *uj = at(u, j);
      for (int i = 0; i <= Nx; i++) uj[i] = payoff->Compute(payoff->Par, std::exp(x[i]) * E);
    }

    // Transformed jump kernel: entry t holds the weight of jump jmax - t.
    const std::size_t Ls = static_cast<std::size_t>(L);
    BatesNodeStep st{payoff, american != 0, payoff->Compute == Call, kStdPayoffStrike(payoff->Par)};
    st.set_model(r, q, kappa, theta, sigma, rho, dt, measure);
    st.set_grid(Nx, jmin, jmax, Ls, xmin, dx, &x);
    for (int t = 0; t <= span; t++) st.ker_re[t] = wj[static_cast<std::size_t>(span - t)];
    fft1d(st.ker_re.data(), st.ker_im.data(), static_cast<int>(L), -1);

    for (int n = N - 1; n >= 0; n--) {
      const double tau = (N - n) * dt;
      for (int k = 0; k <= n; k++)
        st.node(tree.var(n, k), tree.p_up(n, k), at(u, tree.k_up(n, k)), at(u, tree.k_down(n, k)),
                tau, at(w, k));
      for (int k = 0; k <= n; k++)
        std::memcpy(at(u, k) + 1, at(w, k) + 1, sizeof(double) * (Nx - 1));
    }

    // Interpolation in the spot at the level-0 node.
    const double *w0 = at(w, 0);
    int istar = 0;
    while (istar < Nx && x[istar] < xhat) istar++;
    const int p = std::max(istar, 1);
    const double E = std::exp(b_rs * V0);
    const double SL = std::exp(x[p - 1]) * E, SR = std::exp(x[p]) * E, Ss = std::exp(xhat) * E;
    const double pr = w0[p - 1] + (w0[p] - w0[p - 1]) * (Ss - SL) / (SR - SL);
    const double de = (w0[p] - w0[p - 1]) / (SR - SL);
    if (const int err = quorvel_finite({pr, de})) return err;
    *price = pr;
    *delta = de;
    return 0;
  });
}

int CALC_MERHES1D_STD_FD_HybridTree_Bates(void *Opt, void *Mod, PricingMethod *met) {
  const Merhes1dInputs in = merhes1d_inputs(Opt, Mod);
  const Merhes1dModelInputs &m = in.m;
  if (const int err = merhes1d_check_inputs(m)) return err;
  const VAR *opt = static_cast<const VAR *>(Opt);
  return FdHybridTreeBates(
      in, kStdExercise(opt), kMerhes1dFdhtSteps(met->Par),
      kMerhes1dFdhtSpaceStep(met->Par), &kResPrice(met->Res),
      &kResDelta(met->Res));
}

PricingMethod MERHES1D_STD_FD_HybridTree_Bates =
    quorvel_method("FD_BRIANICARAMELLINOZANETTE", kParams, CALC_MERHES1D_STD_FD_HybridTree_Bates,
                   quorvel_price_delta, quorvel_chk_accepts<quorvel_call_put>, CHK_split,
                   quorvel_method_init_help<kParams, kHelp>);
