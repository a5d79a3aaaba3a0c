// European and American calls and puts by the hybrid tree / finite-difference
// scheme: the variance moves on the recombining tree of common/math/lattice/hybrid_variance_tree.h
// and, at every tree node, the log-price with the variance's influence
// removed, X = log S - (rho/sigma) V, is advanced by one implicit
// finite-difference step whose right side is the tree expectation of the
// next slice.
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/math/lattice/hybrid_variance_tree.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

namespace {

// These are positions in kParams, so reordering that list means renumbering here; the binders
// below also carry each parameter's name.
enum { HT_TIME_STEPS = 0, HT_SPACE_STEPS = 1 };

// The defaults put the American put within 0.5 % of its value at the
// model's defaults (100 / 300 left it 1.4 % low).
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("N steps time", QUORVEL_INTEGERTYPE, 200),
                  quorvel_int_var("N steps space", QUORVEL_INTEGERTYPE, 600)});
constexpr auto kHtTimeSteps = quorvel_param<int>(kParams, HT_TIME_STEPS, "N steps time");
constexpr auto kHtSpaceSteps = quorvel_param<int>(kParams, HT_SPACE_STEPS, "N steps space");

constexpr char kHelp[] = "fd_hybridtree_heston";

}  // namespace

// Works backwards from the payoff at maturity to the tree's root, solving one tridiagonal system
// in X per variance node. It relies on the caller for n >= 1, N >= 3 and a nonzero sigma, since
// rho / sigma is formed at once.
int FDHybridTreeHeston(const Hes1dInputs &in, int n, int N, double *ptprice, double *ptdelta) {
  const double S0 = in.S, T = in.T, r = in.r, q = in.q, kappa = in.kappa, theta = in.theta;
  const double sigma = in.sigma, rho = in.rho, K = in.K();
  NumFunc_1 *payoff = in.payoff;
  Hes1dHybridTree tree;
  hes1d_hybrid_tree(n, T, in.V0, kappa, theta, sigma, &tree);
  const double h = tree.h, ro = rho / sigma;
  // Half-width of the X grid. The caller computes the same expression for its size check, so the
  // two must change together.
  const double L = std::fabs((r - q - 0.25) * T) + 0.5 * 3.393070212207556 * std::sqrt(T);
  const double dx = 2.0 * L / N;
  const size_t w = static_cast<size_t>(n) + 1, rows = static_cast<size_t>(N) + 1;
  quorvel_reserve(quorvel_size_product({static_cast<long long>(rows), static_cast<long long>(w),
                                        static_cast<long long>(2 * sizeof(double))}));
  // Values are stored as [j * w + k], with j the X node and k the variance node. Slice s fills
  // only columns 0 to s.
  std::vector<double> x(rows), P_old(rows * w), P_new(rows * w);
  std::vector<double> rhs(rows), cp(rows), u(rows);
  // The grid is centred on the root's X: with N = 600, node 300 sits at -L + 300 * 2L / 600 = 0
  // from it.
  for (size_t j = 0; j < rows; j++)
    x[j] = std::log(S0) - ro * tree.var(0, 0) - L + static_cast<double>(j) * dx;
  for (int k = 0; k <= n; k++)
    for (size_t j = 0; j < rows; j++)
      P_old[j * w + k] = payoff->Compute(payoff->Par, std::exp(x[j] + ro * tree.var(n, k)));
  const bool call = payoff->Compute == Call;
  const double disc = std::exp(-r * h);
  for (int s = n - 1; s >= 0; s--) {
    const double tau = T - s * h;  // time to maturity of slice s
    for (int i = 0; i <= s; i++) {
      const double v = tree.var(s, i);
      const double a = (1.0 - rho * rho) * v / 2.0;
      // Drift of X: the log-spot drift r - q - v/2 less rho/sigma times the variance drift kappa
      // (theta - v).
      const double b = (r - q) - v / 2.0 - kappa * rho * (theta - v) / sigma;
      // The three coefficients sum to 1, so a constant slice passes through the solve unchanged
      // and only disc shrinks it.
      const double diag = 1.0 + 2.0 * a * h / (dx * dx);
      const double lower = -a * h / (dx * dx) + b * h / (2.0 * dx);
      const double upper = -a * h / (dx * dx) - b * h / (2.0 * dx);
      const double p = tree.p_up(s, i);
      const int ku = tree.k_up(s, i), kd = tree.k_down(s, i);
      // Dirichlet values at the two ends: the asymptotic value of the option
      // with the slice's time to maturity (0 at the far out-of-the-money
      // end), before the step's discounting like the unknowns u.
      const double G0 = std::exp(x[0] + ro * v), GN = std::exp(x[N] + ro * v);
      const double B_low =
          call ? 0.0 : std::fmax(K * std::exp(-r * tau) - G0 * std::exp(-q * tau), 0.0);
      const double B_high =
          call ? std::fmax(GN * std::exp(-q * tau) - K * std::exp(-r * tau), 0.0) : 0.0;
      for (int j = 1; j < N; j++) rhs[j] = (1.0 - p) * P_old[j * w + kd] + p * P_old[j * w + ku];
      // The known end values move to the right side. They are already discounted to slice s while
      // u is not, hence the division by disc.
      rhs[1] -= lower * B_low / disc;
      rhs[N - 1] -= upper * B_high / disc;
      // Thomas elimination of the interior rows 1 .. N-1.
      double beta = diag;
      cp[1] = upper / beta;
      u[1] = rhs[1] / beta;
      for (int j = 2; j < N; j++) {
        beta = diag - lower * cp[j - 1];
        cp[j] = upper / beta;
        u[j] = (rhs[j] - lower * u[j - 1]) / beta;
      }
      // u[N - 1] is already final after elimination, so substitution starts one row below it.
      for (int j = N - 2; j >= 1; j--) u[j] -= cp[j] * u[j + 1];
      for (int j = 0; j <= N; j++) {
        double val = j == 0 ? B_low : j == N ? B_high : u[j] * disc;
        // Early exercise is applied after the linear solve, at the spot this node's own variance
        // gives, and covers both end nodes too.
        if (in.american)
          val = std::fmax(val, payoff->Compute(payoff->Par, std::exp(x[j] + ro * v)));
        P_new[j * w + i] = val;
      }
    }
    // Copied only once the whole slice is done, because every node i still reads columns kd and ku
    // of slice s + 1 from P_old.
    for (size_t j = 0; j < rows; j++)
      for (int i = 0; i <= s; i++) P_old[j * w + i] = P_new[j * w + i];
  }
  // Column 0 of P_new now holds slice 0. Delta is the central difference in X divided by S0, as dS
  // = S dX at fixed variance.
  const int c = N / 2;
  *ptprice = P_new[static_cast<size_t>(c) * w];
  *ptdelta = (P_new[static_cast<size_t>(c + 1) * w] - P_new[static_cast<size_t>(c - 1) * w]) /
             (2.0 * S0 * dx);
  return quorvel_finite({*ptprice, *ptdelta});
}

int CALC_HES1D_STD_FD_HYBRIDTREE_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  if (int err = hes1d_std_zero_vol_of_variance(in.sigma)) return err;
  const int n = kHtTimeSteps(met->Par);
  const int N = kHtSpaceSteps(met->Par);
  // With N = 3 the centre is node 1, and the delta still finds neighbours 0 and 2.
  if (n < 1 || N < 3) {
    Fprintf(0, "\"N steps time\" must be at least 1 and \"N steps space\" at least 3\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  // Written as a negated comparison so that a NaN variance is rejected as well.
  if (!(in.V0 >= 0.0)) {
    Fprintf(0, "\"Current Variance\" must not be negative\n");
    return COMPUTATION_FAILED;
  }
  const double L =
      std::fabs((in.r - in.q - 0.25) * in.T) + 0.5 * 3.393070212207556 * std::sqrt(in.T);
  if (const int err = hes1d_hybrid_sizes_check({.method = "FD_BRIANICARAMELLINOZANETTE",
                                                .time_param = "N steps time",
                                                .space_param = "N steps space",
                                                .n = n,
                                                .N = N,
                                                .length = 2.0 * L,
                                                .per_sd = 6.0,
                                                .T = in.T,
                                                .V0 = in.V0,
                                                .kappa = in.kappa,
                                                .theta = in.theta,
                                                .sigma = in.sigma,
                                                .rho = in.rho}))
    return err;
  // Price and delta are written straight into the method's result slots.
  return quorvel_guard(
      [&]() { return FDHybridTreeHeston(in, n, N, &kResPrice(met->Res), &kResDelta(met->Res)); });
}

PricingMethod HES1D_STD_FD_HYBRIDTREE_Heston =
    quorvel_method("FD_BRIANICARAMELLINOZANETTE", kParams, CALC_HES1D_STD_FD_HYBRIDTREE_Heston,
                   quorvel_price_delta, quorvel_chk_accepts<quorvel_call_put>, CHK_ok,
                   quorvel_method_init_help<kParams, kHelp>);
