// European and American calls and puts on a sequence of rectangular grids in
// (variance, log-spot), one per time step, whose ranges follow the reachable
// set of a four-branch tree: each node's value is the weighted sum of the
// next grid's values, interpolated by a bicubic spline at the node's four
// branch successors. The last step can be replaced by a one-step
// Black-Scholes price, which smooths the payoff's kink.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "kova/kova_interp.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

namespace {

enum { VN_STEPS_T = 0, VN_STEPS_V = 1, VN_STEPS_S = 2, VN_SMOOTHING = 3 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("N steps t", QUORVEL_INTEGERTYPE, 20),
                  quorvel_int_var("N steps V", QUORVEL_INTEGERTYPE, 20),
                  quorvel_int_var("N steps S", QUORVEL_INTEGERTYPE, 200),
                  quorvel_enum_var("Smoothing with BS Formula", &QuorvelEnumBool, 1)});
constexpr auto kVnStepsT = quorvel_param<int>(kParams, VN_STEPS_T, "N steps t");
constexpr auto kVnStepsV = quorvel_param<int>(kParams, VN_STEPS_V, "N steps V");
constexpr auto kVnStepsS = quorvel_param<int>(kParams, VN_STEPS_S, "N steps S");
constexpr auto kVnSmoothing =
    quorvel_param<int>(kParams, VN_SMOOTHING, "Smoothing with BS Formula");

constexpr char kHelp[] = "tr_vellekoop_heston";

// Spot steps of the last level per standard deviation of the log-spot: the
// call holds 5 % with a third of them, the put, the smaller value at
// positive rates, needs them (30 steps of a 20-step tree left it 7 % low).
constexpr double kSpotStepsPerSd = 1.7;

// Branch b: variance and spot shock signs.
constexpr int kSignV[4] = {-1, -1, 1, 1};
constexpr int kSignS[4] = {-1, 1, 1, -1};

// A matrix view of rows x cols doubles (row after row).
KovaMat mat_view(double *a, int rows, int cols) {
  KovaMat m{};
  m.m = rows;
  m.n = cols;
  m.mn = rows * cols;
  m.mem_size = m.mn;
  m.array = a;
  m.owner = 0;
  return m;
}

}  // namespace

double hes1d_vn_terminal(NumFunc_1 *payoff, int american, int smoothing, double S, double V,
                         double dt, double r, double q) {
  const double K = kStdPayoffStrike(payoff->Par);
  double value;
  if (smoothing) {
    const double vol = std::fmax(std::sqrt(std::fmax(V, 0.0)), 1e-10);
    value = kova_bs_put(S, K, dt, r, q, vol);
    if (payoff->Compute == Call) value += S * std::exp(-q * dt) - K * std::exp(-r * dt);
  } else {
    value = payoff->Compute(payoff->Par, S);
  }
  if (american) value = std::fmax(value, payoff->Compute(payoff->Par, S));
  return value;
}

int TrVellekoopNieuwenhuisHeston(const Hes1dInputs &in, int nt, int nV, int nS, int smoothing,
                                 double *ptprice, double *ptdelta) {
  NumFunc_1 *payoff = in.payoff;
  const double T = in.T, r = in.r, q = in.q, mu = r - q, kappa = in.kappa, theta = in.theta;
  const double sigma = in.sigma, rho = in.rho, V0 = in.V0, dt = T / nt;
  // One step of discounting at the interest rate inside each probability:
  // the values of a level are prices at its date, so that the American
  // comparison with the payoff holds with dividends too.
  const double disc = std::exp(-r * dt);
  const double prob[4] = {disc * (1.0 + rho) / 4.0, disc * (1.0 - rho) / 4.0,
                          disc * (1.0 + rho) / 4.0, disc * (1.0 - rho) / 4.0};
  const int rows = nV + 1, cols = nS + 1;
  const size_t nodes = static_cast<size_t>(rows) * cols;
  quorvel_reserve(quorvel_size_product(
      {static_cast<long long>(nodes), static_cast<long long>(24 * sizeof(double))}));
  std::vector<double> Vmin(nt + 1), Vmax(nt + 1), xmin(nt + 1), xmax(nt + 1);
  Vmin[0] = Vmax[0] = V0;
  xmin[0] = xmax[0] = std::log(in.S);
  for (int i = 1; i <= nt; i++) {
    double hi = 0.0, lo = 100.0;
    for (int a = 0; a <= nV; a++) {
      const double V = Vmin[i - 1] + a * (Vmax[i - 1] - Vmin[i - 1]) / nV;
      const double m = V + kappa * (theta - V) * dt, s = sigma * std::sqrt(std::fmax(V, 0.0) * dt);
      hi = std::fmax(hi, m + s);
      lo = std::fmin(lo, m - s);
    }
    Vmax[i] = hi;
    Vmin[i] = lo;
    const double W = Vmax[i - 1], sw = std::sqrt(std::fmax(W, 0.0) * dt);
    xmax[i] = xmax[i - 1] + (mu - W / 2.0) * dt + sw;
    xmin[i] = xmin[i - 1] + (mu - W / 2.0) * dt - sw;
  }
  // The spot axis of the last level, where the payoff's kink lies, against
  // the law: its step within sd / kSpotStepsPerSd, sd the log-spot's standard
  // deviation over the maturity (hes1d_cosine_c2). The axis widens with the
  // steps in time (by the root of their count), so more of them ask for more
  // spot steps.
  {
    const double sd = std::sqrt(std::fabs(hes1d_cosine_c2(T, V0, kappa, theta, sigma, rho)));
    const long long least = quorvel_grid_min_intervals(xmax[nt] - xmin[nt], sd, kSpotStepsPerSd, 2);
    if (int err = quorvel_grid_count_check(
            "TR_VELLEKOOPNIEUWENHUIS_Heston", "N steps S", nS, least, std::max(least, 100000000LL),
            kSpotStepsPerSd, "the log-spot's standard deviation over the maturity", sd))
      return err;
  }
  auto Vnode = [&](int i, int a) { return Vmin[i] + a * (Vmax[i] - Vmin[i]) / nV; };
  auto xnode = [&](int i, int b) { return xmin[i] + b * (xmax[i] - xmin[i]) / nS; };
  const int L = smoothing ? nt - 1 : nt;
  std::vector<double> U(nodes), Unew(nodes), C(16 * static_cast<size_t>(nV) * nS);
  std::vector<double> gx(cols), gy(rows), px(nodes), py(nodes), z(nodes);
  for (int a = 0; a < rows; a++)
    for (int b = 0; b < cols; b++)
      U[a * cols + b] = hes1d_vn_terminal(payoff, in.american, smoothing, std::exp(xnode(L, b)),
                                          Vnode(L, a), dt, r, q);
  for (int i = L - 1; i >= 1; i--) {
    for (int b = 0; b < cols; b++) gx[b] = xnode(i + 1, b);
    for (int a = 0; a < rows; a++) gy[a] = Vnode(i + 1, a);
    KovaVect X = kova_vect_wrap_array(gx.data(), cols), Y = kova_vect_wrap_array(gy.data(), rows);
    const KovaMat Um = mat_view(U.data(), rows, cols);
    if (kova_bicubic_spline(&X, &Y, &Um, C.data(), 1) != 0) return MEMORY_ALLOCATION_FAILURE;
    std::fill(Unew.begin(), Unew.end(), 0.0);
    for (int br = 0; br < 4; br++) {
      for (int a = 0; a < rows; a++) {
        const double V = Vnode(i, a), sV = std::sqrt(std::fmax(V, 0.0) * dt);
        for (int b = 0; b < cols; b++) {
          py[a * cols + b] = V + kappa * (theta - V) * dt + kSignV[br] * sigma * sV;
          px[a * cols + b] = xnode(i, b) + (mu - V / 2.0) * dt + kSignS[br] * sV;
        }
      }
      KovaVect XP = kova_vect_wrap_array(px.data(), static_cast<int>(nodes));
      KovaVect YP = kova_vect_wrap_array(py.data(), static_cast<int>(nodes));
      KovaVect Z = kova_vect_wrap_array(z.data(), static_cast<int>(nodes));
      kova_eval_bicubic(&X, &Y, C.data(), &XP, &YP, &Z, nullptr, nullptr, 1);
      for (size_t j = 0; j < nodes; j++) Unew[j] += prob[br] * z[j];
    }
    if (in.american)
      for (int a = 0; a < rows; a++)
        for (int b = 0; b < cols; b++)
          Unew[a * cols + b] =
              std::fmax(Unew[a * cols + b], payoff->Compute(payoff->Par, std::exp(xnode(i, b))));
    U.swap(Unew);
  }
  // The four corners of level 1 are the branch successors of the root.
  *ptprice =
      prob[0] * U[0] + prob[1] * U[nS] + prob[2] * U[nV * cols + nS] + prob[3] * U[nV * cols];
  const double dV = (Vmax[1] - Vmin[1]) / nV, dx = (xmax[1] - xmin[1]) / nS;
  const int a = std::min(std::max(static_cast<int>(std::floor((V0 - Vmin[1]) / dV)), 0), nV);
  const int k = static_cast<int>(std::floor((std::log(in.S) - xmin[1]) / dx));
  const int k0 = std::min(std::max(k, 0), nS), k1 = std::min(std::max(k + 1, 0), nS);
  *ptdelta = (U[a * cols + k1] - U[a * cols + k0]) * disc /
             (std::exp(xmin[1] + (k + 1) * dx) - std::exp(xmin[1] + k * dx));
  return quorvel_finite({*ptprice, *ptdelta});
}

int CALC_HES1D_STD_TR_VELLEKOOPNIEUWENHUIS_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  if (int err = hes1d_std_zero_vol_of_variance(in.sigma)) return err;
  const int nt = kVnStepsT(met->Par), nV = kVnStepsV(met->Par);
  const int nS = kVnStepsS(met->Par);
  const int smoothing = kVnSmoothing(met->Par) != 0;
  // Level 1 must be computed (terminal or by recursion), and the spline
  // needs two nodes on each axis.
  if (nt < 1 + smoothing || nV < 2 || nS < 2) {
    Fprintf(0, "\"N steps t\" must be at least %d, \"N steps V\" and \"N steps S\" at least 2\n",
            1 + smoothing);
    return STEP_NUMBER_TOO_SMALL;
  }
  if (!(in.V0 > 0.0) || !(std::fabs(in.rho) <= 1.0)) {
    Fprintf(0, "\"Current Variance\" must be positive and \"Rho\" in [-1, 1] for the tree\n");
    return COMPUTATION_FAILED;
  }
  return quorvel_guard([&]() {
    return TrVellekoopNieuwenhuisHeston(in, nt, nV, nS, smoothing, &kResPrice(met->Res),
                                        &kResDelta(met->Res));
  });
}

PricingMethod HES1D_STD_TR_VELLEKOOPNIEUWENHUIS_Heston = quorvel_method(
    "TR_VELLEKOOPNIEUWENHUIS_Heston", kParams, CALC_HES1D_STD_TR_VELLEKOOPNIEUWENHUIS_Heston,
    quorvel_price_delta, quorvel_chk_accepts<quorvel_call_put>, CHK_ok,
    quorvel_method_init_help<kParams, kHelp>);
