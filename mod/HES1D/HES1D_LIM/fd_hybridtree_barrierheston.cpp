// Knock-out barrier options, European or American, by the hybrid tree /
// finite-difference scheme: the variance moves on the recombining tree of
// common/math/lattice/hybrid_variance_tree.h and, at every tree node, X = log S - (rho/sigma) V is
// advanced by one implicit finite-difference step on a grid of its own whose
// first (down barrier) or last (up barrier) node is the barrier. The grids of
// neighbouring variance nodes do not line up, so the tree expectation reads
// the successor's values by quadratic interpolation.
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/math/lattice/hybrid_variance_tree.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_LIM/hes1d_lim.h"

namespace {

enum { HT_TIME_STEPS = 0, HT_SPACE_STEPS = 1 };

// The defaults put the down-and-out put within 0.2 % of its value at the
// model's and the option's defaults (300 space steps left it 1.4 % high).
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("N steps time", QUORVEL_INTEGERTYPE, 100),
                  quorvel_int_var("N steps space", QUORVEL_INTEGERTYPE, 600)});
constexpr auto kHtTimeSteps = quorvel_param<int>(kParams, HT_TIME_STEPS, "N steps time");
constexpr auto kHtSpaceSteps = quorvel_param<int>(kParams, HT_SPACE_STEPS, "N steps space");

constexpr char kHelp[] = "fd_hybridtree_barrierheston";

}  // namespace

double hes1d_lim_quadratic_interpolation(const double *y, const double *P, int N, double x,
                                         int *current_index) {
  if (x <= y[0]) return P[0];
  if (x >= y[N]) return P[N];
  int m = *current_index < 1 ? 1 : *current_index;
  while (m < N && x > y[m]) m++;
  *current_index = m;
  if (m < N - 1) {
    const double s = (P[m] - P[m - 1]) / (y[m] - y[m - 1]);
    const double c2 = (P[m + 1] - P[m - 1] - s * (y[m + 1] - y[m - 1])) /
                      ((y[m + 1] - y[m - 1]) * (y[m + 1] - y[m]));
    return P[m - 1] + s * (x - y[m - 1]) + c2 * (x - y[m - 1]) * (x - y[m]);
  }
  return P[m - 1] + (P[m] - P[m - 1]) * (x - y[m - 1]) / (y[m] - y[m - 1]);
}

double hes1d_lim_hybrid_width(double S0, double T, double r, double q) {
  const double standard = std::fabs((r - q - 0.25) * T) + 0.5 * 3.393070212207556 * std::sqrt(T);
  double W = standard;
  if (T > 10.0)
    W = std::log(S0);
  else if (T > 3.0)
    W = std::log(S0 / 2.0);
  // A spot too small for the logarithmic widths keeps the standard one.
  return W > 0.0 ? W : standard;
}

void hes1d_lim_hybrid_grid(const Hes1dLimInputs &in, double v, int N, double *y) {
  const double ro = in.m.rho / in.m.sigma;
  const double W = hes1d_lim_hybrid_width(in.m.S, in.m.T, in.m.r, in.m.q);
  const double xb = std::log(in.L) - ro * v, xs = std::log(in.m.S) - ro * v;
  const double start = in.up ? xs - W : xb, end = in.up ? xb : xs + W;
  const double dy = (end - start) / N;
  for (int j = 0; j < N; j++) y[j] = start + j * dy;
  y[N] = end;  // the barrier (up) or the far end (down), exactly
}

int FDHybridTreeBarrierHeston(const Hes1dLimInputs &in, int n, int N, double *ptprice,
                              double *ptdelta) {
  const Hes1dInputs &m = in.m;
  const double S0 = m.S, T = m.T, r = m.r, q = m.q, kappa = m.kappa, theta = m.theta;
  const double sigma = m.sigma, rho = m.rho, K = m.K(), R = in.R;
  NumFunc_1 *payoff = m.payoff;
  const bool call = payoff->Compute == Call;
  Hes1dHybridTree tree;
  hes1d_hybrid_tree(n, T, m.V0, kappa, theta, sigma, &tree);
  const double h = tree.h, ro = rho / sigma, disc = std::exp(-r * h);
  const size_t rows = static_cast<size_t>(N) + 1, cols = static_cast<size_t>(n) + 1;
  quorvel_reserve(quorvel_size_product({static_cast<long long>(rows), static_cast<long long>(cols),
                                        static_cast<long long>(4 * sizeof(double))}));
  // Column k (variance node k) holds rows 0 .. N.
  std::vector<double> y_old(rows * cols), y_new(rows * cols), P_old(rows * cols),
      P_new(rows * cols);
  std::vector<double> rhs(rows), cp(rows), u(rows);
  const auto col = [rows](std::vector<double> &a, int k) { return a.data() + k * rows; };
  const auto pay = [&](double S) { return payoff->Compute(payoff->Par, S); };
  for (int k = 0; k <= n; k++) {
    const double v = tree.var(n, k);
    double *y = col(y_old, k), *P = col(P_old, k);
    hes1d_lim_hybrid_grid(in, v, N, y);
    for (int j = 0; j <= N; j++) P[j] = pay(std::exp(y[j] + ro * v));
    if (!m.american) P[in.up ? N : 0] = R;
  }
  for (int s = n - 1; s >= 0; s--) {
    const double tau = T - s * h;  // time to maturity of slice s
    for (int l = 0; l <= s; l++) {
      const double v = tree.var(s, l);
      double *y = col(y_new, l), *P = col(P_new, l);
      hes1d_lim_hybrid_grid(in, v, N, y);
      // The barrier end holds the rebate (an American option may be
      // exercised there instead); the far end the value of the option
      // without barrier far from the strike: the discounted forward
      // intrinsic value, at least the payoff when American.
      const double G0 = std::exp(y[0] + ro * v), GN = std::exp(y[N] + ro * v);
      const auto far = [&](double G) {
        const double fwd = call ? std::fmax(G * std::exp(-q * tau) - K * std::exp(-r * tau), 0.0)
                                : std::fmax(K * std::exp(-r * tau) - G * std::exp(-q * tau), 0.0);
        return m.american ? std::fmax(fwd, pay(G)) : fwd;
      };
      double u0, uN;
      if (in.up) {
        u0 = far(G0);
        uN = m.american ? std::fmax(R, pay(GN)) : R;
      } else {
        u0 = m.american ? std::fmax(R, pay(G0)) : R;
        uN = far(GN);
      }
      const double a = (1.0 - rho * rho) * v / 2.0;
      const double b = (r - q) - v / 2.0 - kappa * rho * (theta - v) / sigma;
      const double dy = (y[N] - y[0]) / N;
      const double diag = 1.0 + 2.0 * a * h / (dy * dy);
      const double lower = -a * h / (dy * dy) + b * h / (2.0 * dy);
      const double upper = -a * h / (dy * dy) - b * h / (2.0 * dy);
      const double pu = tree.p_up(s, l);
      const int ku = tree.k_up(s, l), kd = tree.k_down(s, l);
      int current_index = 0;
      for (int j = 1; j < N; j++)
        rhs[j] = pu * hes1d_lim_quadratic_interpolation(col(y_old, ku), col(P_old, ku), N, y[j],
                                                        &current_index);
      current_index = 0;
      for (int j = 1; j < N; j++)
        rhs[j] += (1.0 - pu) * hes1d_lim_quadratic_interpolation(col(y_old, kd), col(P_old, kd), N,
                                                                 y[j], &current_index);
      // The unknowns are the values before the step's discounting.
      rhs[1] -= lower * u0 / disc;
      rhs[N - 1] -= upper * uN / disc;
      double beta = diag;
      cp[1] = upper / beta;
      u[1] = rhs[1] / beta;
      for (int j = 2; j < N; j++) {
        beta = diag - lower * cp[j - 1];
        cp[j] = upper / beta;
        u[j] = (rhs[j] - lower * u[j - 1]) / beta;
      }
      for (int j = N - 2; j >= 1; j--) u[j] -= cp[j] * u[j + 1];
      P[0] = u0;
      P[N] = uN;
      for (int j = 1; j < N; j++) P[j] = u[j] * disc;
      if (m.american)
        for (int j = 0; j <= N; j++) P[j] = std::fmax(P[j], pay(std::exp(y[j] + ro * v)));
    }
    for (int l = 0; l <= s; l++)
      for (size_t j = 0; j < rows; j++) {
        col(y_old, l)[j] = col(y_new, l)[j];
        col(P_old, l)[j] = col(P_new, l)[j];
      }
  }
  const double w0 = tree.var(0, 0), X0 = std::log(S0) - ro * w0;
  const double *y = col(y_old, 0), *P = col(P_old, 0);
  int i = N - 1;
  for (int j = 0; j <= N - 2; j++)
    if (X0 <= y[j]) {
      i = j;
      break;
    }
  const int k = i < 1 ? 1 : i;
  const double G0 = std::exp(y[k - 1] + ro * w0), G1 = std::exp(y[k] + ro * w0),
               G2 = std::exp(y[k + 1] + ro * w0);
  const double s1 = (P[k] - P[k - 1]) / (G1 - G0), s2 = (P[k + 1] - P[k]) / (G2 - G1);
  const double c2 = (s2 - s1) / (G2 - G0);
  *ptprice = P[k - 1] + (S0 - G0) * s1;
  *ptdelta = s2 + c2 * (2.0 * S0 - G1 - G2);
  return quorvel_finite({*ptprice, *ptdelta});
}

int CALC_HES1D_LIM_FD_HYBRIDTREE_BarrierHeston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dLimInputs in = hes1d_lim_inputs(Opt, Mod);
  if (int err = hes1d_std_zero_vol_of_variance(in.m.sigma)) return err;
  const int n = kHtTimeSteps(met->Par);
  const int N = kHtSpaceSteps(met->Par);
  if (n < 1 || N < 3) {
    Fprintf(0, "\"N steps time\" must be at least 1 and \"N steps space\" at least 3\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  if (!(in.m.V0 >= 0.0)) {
    Fprintf(0, "\"Current Variance\" must not be negative\n");
    return COMPUTATION_FAILED;
  }
  if (!(in.L > 0.0) || !std::isfinite(in.L)) {
    Fprintf(0, "The limit must be positive\n");
    return COMPUTATION_FAILED;
  }
  double *price = &kResPrice(met->Res), *delta = &kResDelta(met->Res);
  if (hes1d_lim_spot_knocked_out(in)) {
    *price = in.R;
    *delta = 0.0;
    return 0;
  }
  // The grid reaches from the barrier past the spot by the width.
  const double length =
      std::fabs(std::log(in.L / in.m.S)) + hes1d_lim_hybrid_width(in.m.S, in.m.T, in.m.r, in.m.q);
  if (const int err = hes1d_hybrid_sizes_check({.method = "FD_BRIANICARAMELLINOZANETTE",
                                                .time_param = "N steps time",
                                                .space_param = "N steps space",
                                                .n = n,
                                                .N = N,
                                                .length = length,
                                                .per_sd = 12.0,
                                                .T = in.m.T,
                                                .V0 = in.m.V0,
                                                .kappa = in.m.kappa,
                                                .theta = in.m.theta,
                                                .sigma = in.m.sigma,
                                                .rho = in.m.rho}))
    return err;
  return quorvel_guard([&]() { return FDHybridTreeBarrierHeston(in, n, N, price, delta); });
}

int CHK_OPT_HES1D_LIM_FD_HYBRIDTREE_BarrierHeston(Option *opt, Model *) {
  return hes1d_lim_knock_out(opt);
}

PricingMethod HES1D_LIM_FD_HYBRIDTREE_BarrierHeston = quorvel_method(
    "FD_BRIANICARAMELLINOZANETTE", kParams, CALC_HES1D_LIM_FD_HYBRIDTREE_BarrierHeston,
    quorvel_price_delta, CHK_OPT_HES1D_LIM_FD_HYBRIDTREE_BarrierHeston, CHK_ok,
    quorvel_method_init_help<kParams, kHelp>);
