// European calls and puts from an optimal quantizer of the spot at maturity:
// a grid of N points and the probabilities of their Voronoi cells. The grid
// solves the stationarity conditions of the quadratic distortion (each point
// the conditional mean of its cell) by Newton's method; the cell
// probabilities, first moments and boundary densities come from Fourier
// inversion of the characteristic function of the log-price by Simpson's
// rule.
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "common/error_msg.h"
#include "common/size_limits.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_linalg.h"
#include "kova/kova_quadrature.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

namespace {

using cplx = std::complex<double>;

enum { QU_GRID_SIZE = 0 };
enum { QU_PRICE = 0 };

// Fewest points, and points per unit of the option's exercise probability:
// the price sums the payoff over the cells beyond the strike, and each
// carries about 1/N of the mass, so an option needs a few cells in the
// money. Six points hold the at-the-money call within 5% (four leave it 3 to
// 6% off at maturities 0.25 to 3); an out-of-the-money put with exercise
// probability p needs about 3/p (3-year put, p = 0.06: 20 points are 19%
// low, 50 within 0.5%).
constexpr int kMinPoints = 6;
constexpr double kPointsPerProbability = 3.0;

constexpr int kIterations = 15;
constexpr double kStopNorm = 0.01;

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Size of the quantization grid", QUORVEL_INTEGERTYPE, 50)});
constexpr auto kQuGridSize =
    quorvel_param<int>(kParams, QU_GRID_SIZE, "Size of the quantization grid");

constexpr char kHelp[] = "TR_QUANTIZATION_CFG";

struct QuModel {
  double S0, r, q, V0, kappa, theta, sigma, rho, T;
};

// Characteristic function of ln S_T at real u.
cplx charfunction(const QuModel &m, double u) {
  const cplx i(0.0, 1.0);
  const double s2 = m.sigma * m.sigma;
  const cplx e = m.kappa - i * m.rho * m.sigma * u;
  const cplx d = std::sqrt(e * e + s2 * (i * u + u * u));
  const cplx g = (e - d) / (e + d), X = std::exp(-d * m.T);
  const cplx C =
      i * u * (m.r - m.q) * m.T +
      (m.kappa * m.theta / s2) * ((e - d) * m.T - 2.0 * std::log((1.0 - g * X) / (1.0 - g)));
  const cplx D = (e - d) * (1.0 - X) / (s2 * (1.0 - g * X));
  return std::exp(C + D * m.V0 + i * u * std::log(m.S0));
}

// The three integrands at the boundary point z.
struct Integrand {
  const QuModel *m;
  double lnz;
  int which;  // 1, 2 or 3
};
double integrand(double u, void *params) {
  const Integrand &p = *static_cast<const Integrand *>(params);
  const cplx i(0.0, 1.0);
  const cplx e = charfunction(*p.m, u) * std::exp(-i * u * p.lnz);
  if (p.which == 1) return e.real();
  if (p.which == 2) return (e * (1.0 + i * u) / (1.0 + u * u)).real();
  return (e / (i * u)).real();
}

double integral(const QuModel &m, double z, int which, double ubar, int n) {
  Integrand p{&m, std::log(z), which};
  KovaFunc F{integrand, &p};
  return kova_integration(&F, 1e-10, ubar, n, "simpson");
}

// Upper cell boundaries of the grid x (the last one halfway to 10 S0) and
// lower boundaries (the first one halfway to 0.001).
void boundaries(const std::vector<double> &x, double S0, std::vector<double> &up,
                std::vector<double> &lo) {
  const size_t N = x.size();
  for (size_t l = 0; l + 1 < N; l++) up[l] = (x[l] + x[l + 1]) / 2.0;
  up[N - 1] = (10.0 * S0 + x[N - 1]) / 2.0;
  lo[0] = (x[0] + 0.001) / 2.0;
  for (size_t l = 1; l < N; l++) lo[l] = up[l - 1];
}

}  // namespace

int TrQuantizationHeston(const Hes1dInputs &in, int N, double *ptprice, std::vector<double> *grid,
                         std::vector<double> *probs) {
  const double r = in.r, q = in.q, S0 = in.S, T = in.T, V0 = in.V0, kappa = in.kappa;
  const double theta = in.theta, sigma = in.sigma, rho = in.rho;
  NumFunc_1 *payoff = in.payoff;
  const QuModel m{S0, r, q, V0, kappa, theta, sigma, rho, T};
  const double ubar = T < 0.2 ? 400.0 : 100.0;
  const double ga = T < 0.3 ? 0.98 : 0.95, gb = T < 0.3 ? 1.02 : 1.05;
  const size_t n = static_cast<size_t>(N);
  quorvel_reserve(quorvel_size_product({static_cast<long long>(n), static_cast<long long>(n + 16),
                                        static_cast<long long>(sizeof(double))}));
  std::vector<double> x(n), up(n), lo(n), I1(n + 1), I2(n + 1), I3(n + 1), g(n), A(n * n), p(n);
  for (size_t l = 0; l < n; l++) x[l] = ga * S0 + l * (gb - ga) * S0 / (N - 1);
  for (int it = 1; it <= kIterations; it++) {
    boundaries(x, S0, up, lo);
    // The N + 1 distinct boundaries: lo_0, then up_0 .. up_{N-1}; entry
    // l + 1 is up_l and entry l is lo_l.
    for (size_t b = 0; b <= n; b++) {
      const double z = b == 0 ? lo[0] : up[b - 1];
      I1[b] = integral(m, z, 1, ubar, 200);
      I2[b] = integral(m, z, 2, ubar, 200);
      I3[b] = integral(m, z, 3, ubar, 200);
    }
    std::fill(A.begin(), A.end(), 0.0);
    for (size_t l = 0; l < n; l++) {
      const double U1 = I1[l + 1], U2 = I2[l + 1], U3 = I3[l + 1];
      const double L1 = I1[l], L2 = I2[l], L3 = I3[l];
      g[l] = up[l] * U2 - lo[l] * L2 - (L3 - U3) * x[l];
      A[l * n + l] = (1.0 - x[l] / up[l]) * U1 / 2.0 + U3 - (1.0 - x[l] / lo[l]) * L1 / 2.0 - L3;
      if (l >= 1) A[l * n + l - 1] = -(1.0 - x[l] / lo[l]) * L1 / 2.0;
      if (l + 1 < n) A[l * n + l + 1] = (1.0 - x[l] / up[l]) * U1 / 2.0;
    }
    double norm = 0.0;
    for (double v : g) norm += v * v;
    norm = std::sqrt(norm);
    KovaMat Am{};
    Am.m = Am.n = N;
    Am.mn = Am.mem_size = N * N;
    Am.array = A.data();
    KovaVect step = kova_vect_wrap_array(g.data(), N);
    // A singular system or values that are not finite end the iterations
    // with the grid reached so far.
    if (!std::isfinite(norm) || kova_mat_syslin_inplace(&Am, &step) != 0) break;
    bool finite = true;
    for (double v : g) finite = finite && std::isfinite(v);
    if (!finite) break;
    for (size_t l = 0; l < n; l++) x[l] -= g[l];
    std::sort(x.begin(), x.end());
    if (norm <= kStopNorm) break;
  }
  boundaries(x, S0, up, lo);
  I3[0] = integral(m, lo[0], 3, ubar, 300);
  for (size_t l = 0; l < n; l++) I3[l + 1] = integral(m, up[l], 3, ubar, 300);
  const double K = kStdPayoffStrike(payoff->Par);
  const bool call = payoff->Compute == Call;
  double sum = 0.0;
  for (size_t l = 0; l < n; l++) {
    p[l] = (I3[l] - I3[l + 1]) / M_PI;
    sum += p[l] * (call ? std::fmax(x[l] - K, 0.0) : std::fmax(K - x[l], 0.0));
  }
  *ptprice = std::exp(-r * T) * sum;
  if (grid != nullptr) *grid = x;
  if (probs != nullptr) *probs = p;
  return quorvel_finite({*ptprice});
}

int CALC_HES1D_STD_TR_QUANTIZATION_CFG(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  const int N = kQuGridSize(met->Par);
  if (N < 2) {
    Fprintf(0, "\"Size of the quantization grid\" must be at least 2\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  // The characteristic function divides by sigma.
  if (in.sigma == 0.0) {
    Fprintf(0, "\"Volatility of Variance\" must not be 0 for the quantizer\n");
    return COMPUTATION_FAILED;
  }
  if (!(in.S > 0.0)) {
    Fprintf(0, "The quantizer needs a positive \"Spot\"\n");
    return COMPUTATION_FAILED;
  }
  {
    // The exercise probability under a normal log-price of the model's
    // mean and variance over the maturity.
    const double c2 = in.kappa != 0.0
                          ? hes1d_cosine_c2(in.T, in.V0, in.kappa, in.theta, in.sigma, in.rho)
                          : in.V0 * in.T;
    const double sd = std::sqrt(std::fmax(c2, 1e-300));
    const double K = kStdPayoffStrike(in.payoff->Par);
    const double d = (std::log(in.S / K) + (in.r - in.q) * in.T - 0.5 * c2) / sd;
    const double p = 0.5 * std::erfc((in.payoff->Compute == Call ? -d : d) / M_SQRT2);
    const double need = std::ceil(kPointsPerProbability / std::fmax(p, 1e-12));
    const long long least = need > kMinPoints ? (need < 1e9 ? static_cast<long long>(need) : 1000000000LL)
                                              : kMinPoints;
    char why[160];
    std::snprintf(why, sizeof why,
                  "(%g points per unit of the option's exercise probability, %.3g, and at least "
                  "%d: fewer leave the cells beyond the strike too few)",
                  kPointsPerProbability, p, kMinPoints);
    if (int err = quorvel_count_range_check("TR_QUANTIZATION_CallegaroFiorinGrasselli",
                                            "Size of the quantization grid", N, least,
                                            std::max(least, 1000000000LL), why))
      return err;
  }
  return quorvel_guard([&]() {
    return TrQuantizationHeston(in, N, &kResPrice(met->Res));
  });
}

PricingMethod HES1D_STD_TR_QUANTIZATION_CFG = quorvel_method(
    "TR_QUANTIZATION_CallegaroFiorinGrasselli", kParams, CALC_HES1D_STD_TR_QUANTIZATION_CFG,
    quorvel_list({quorvel_result("Price")}), quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
    quorvel_method_init_help<kParams, kHelp>);
