// European call or put by Andersen's log-price step with a martingale
// correction for the exactly drawn variance, the non-central chi-square
// being drawn as a Poisson mixture from stored chi-square quantile tables
// (Haastrecht and Pelsser).
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_cdf.h"
#include "kova/kova_rand.h"
#include "kova/kova_specfun.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"

namespace {

// Positions in kParams, so they must move with the order of that list.
enum { PELSSER_THRESHOLD = 3, PELSSER_CONFIDENCE = 4 };

// The largest Poisson count with a stored table.
constexpr int kMaxTabulated = 40;

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("N iterations", QUORVEL_INTEGERTYPE, 120000),
                  quorvel_int_var("TimeStepNumber", QUORVEL_INTEGERTYPE, 4), hes1d_mc_generator(),
                  quorvel_real_var("THRESHOLD", QUORVEL_REALTYPE, 1.5), hes1d_mc_confidence()});
// Both counts are declared as ints: read through an int slot, a count
// read from the long field would take the neighbouring bytes as its high
// half.
constexpr auto kIterations = quorvel_param<int>(kParams, HES1D_MC_ITERATIONS, "N iterations");
constexpr auto kSteps = quorvel_param<int>(kParams, HES1D_MC_STEPS, "TimeStepNumber");
constexpr auto kPelsserGenerator =
    quorvel_param<int>(kParams, HES1D_MC_GENERATOR, "RandomGenerator");
constexpr auto kPelsserConfidence =
    quorvel_param<double>(kParams, PELSSER_CONFIDENCE, "Confidence Value");

// The first argument, which = 1, asks the library for p from x, shape and a unit rate.
double gamma_cdf(double x, double a) {
  int which = 1, status = 0;
  double p = 0, q = 0, shape = a, rate = 1.0, bound = 0;
  kova_cdf_gam(&which, &p, &q, &x, &shape, &rate, &status, &bound);
  return p;
}

}  // namespace

// Fills out[j] with b times the gamma(a) quantile at j/n, for j = 0 to n - 1. The quantile at 1 is
// infinite and has no node.
void cdf_gamma_Qinv_unif_grid(int n, double *out, double a, double b) {
  out[0] = 0.0;
  const double lg = kova_lgamma(a);
  // Near zero the gamma distribution function behaves as a power x^a, which gives the starting
  // scale for the first quantile. Each later search starts from the quantile just found, so the
  // nodes must be filled in increasing order.
  double x = std::pow(std::exp(lg) / n, 1.0 / a);
  for (int j = 1; j < n; j++) {
    const double target = static_cast<double>(j) / n;
    for (int it = 0; it < 35; it++) {
      const double f = gamma_cdf(x, a) - target;
      const double dens = std::exp((a - 1.0) * std::log(x) - x - lg);
      // A Newton step whose denominator is floored so that it never exceeds x/2, even where the
      // density is almost zero.
      double step = -f / std::fmax(2.0 * std::fabs(f / x), dens);
      const double corr = -((a - 1.0) / x - 1.0) * step * step / 4.0;
      // The curvature term is kept only while smaller than the Newton step, so it cannot reverse
      // its direction.
      if (std::fabs(corr) < std::fabs(step)) step += corr;
      double next = x + step;
      // x must stay positive for the logarithm and the divisions above.
      if (next <= 0.0) next = x / 2.0;
      const bool done = std::fabs(step) < 1e-10 * x;
      x = next;
      if (done) break;
    }
    out[j] = b * x;
  }
}

Hes1dPelsserVariance::Hes1dPelsserVariance(double d_, int max_tabulated_)
    : d(d_), max_tabulated(max_tabulated_) {
  // One table for each Poisson count from 0 to max_tabulated, so 40 gives 41; a negative value
  // gives none and every draw is inverted directly.
  const int n = max_tabulated < 0 ? 0 : max_tabulated + 1;
  quorvel_reserve(sizeof(double) * static_cast<std::size_t>(n) * kGrid);
  tables.resize(n);
  for (int k = 0; k < n; k++) {
    tables[k].resize(kGrid);
    // A gamma of shape (2k + d)/2 and scale 2 is a chi-square with 2k + d degrees of freedom: d =
    // 1 and k = 3 give shape 3.5, hence 7 degrees.
    cdf_gamma_Qinv_unif_grid(kGrid, tables[k].data(), (2.0 * k + d) / 2.0, 2.0);
  }
}

// Returns c times the chi-square quantile at U with 2P + d degrees of freedom, P being the Poisson
// count already drawn.
double Hes1dPelsserVariance::draw(double c, long P, double U) const {
  if (P > max_tabulated) {
    int which = 2, status = 0;
    double p = U, q = 1.0 - U, x = 0, df = 2.0 * static_cast<double>(P) + d, bound = 0;
    kova_cdf_chi(&which, &p, &q, &x, &df, &status, &bound);
    return c * x;
  }
  const std::vector<double> &t = tables[P];
  const double x = kGrid * U;
  int j = static_cast<int>(std::floor(x));
  // The last node is kGrid - 1, so the top cell extends the line through the last two nodes: x =
  // kGrid - 0.5 gives weights 1.5 and -0.5.
  if (j > kGrid - 2) j = kGrid - 2;
  return c * ((x - j) * t[j + 1] + (j + 1 - x) * t[j]);
}

int MCPelsser(NumFunc_1 *payoff, long M, int N, int generator, const Hes1dMcModel &m, double alpha,
              int max_tabulated, Hes1dMcOut *out) {
  const double h = m.T / N, s2 = m.sigma * m.sigma;
  // Degrees of freedom of the variance's chi-square law; kappa 2, theta 0.01 and sigma 0.2 give d
  // = 2. Sigma and kappa both divide here or below, so neither may be zero.
  const double d = 4.0 * m.kappa * m.theta / s2;
  const double E = std::exp(-m.kappa * h), c = s2 * (1.0 - E) / (4.0 * m.kappa);
  const double K2 = h / 2.0 * (m.kappa * m.rho / m.sigma - 0.5) + m.rho / m.sigma;
  const double K3 = h / 2.0 * (1.0 - m.rho * m.rho);
  const double A = K2 + K3 / 2.0;
  // Given V, the mean of exp(A Vn) is exp(lambda A c / (1 - 2Ac)) (1 - 2Ac)^(-d/2), finite for 2Ac
  // < 1. The terms g and G0 are minus its logarithm, split into the part proportional to lambda
  // and the constant.
  const double g = -A * c / (1.0 - 2.0 * A * c), G0 = d / 2.0 * std::log(1.0 - 2.0 * A * c);
  const Hes1dPelsserVariance variance(d, max_tabulated);
  const double z = hes1d_mc_z(alpha);
  const int status = kova_rand_init(generator, 1, M);
  const double L0 = std::log(m.S0), growth = std::exp((m.r - m.q) * m.T);
  *out = hes1d_mc_run(payoff, M, m.S0, m.T, m.r, z, [&]() {
    double L = L0, V = m.V0;
    for (int j = 0; j < N; j++) {
      // The uniform, normal and Poisson draws share one generator, so changing their order changes
      // the simulated paths.
      const double U = kova_rand_uni(generator);
      const double Z = kova_rand_normal(generator);
      const double lambda = V * E / c;
      const long P = kova_rand_poisson(lambda / 2.0, generator);
      const double Vn = variance.draw(c, P, U);
      // The usual coefficient of V cancels against the martingale correction, leaving only -K3/2
      // V. Both variances enter, so V is replaced only afterwards.
      L += lambda * g + G0 - K3 / 2.0 * V + K2 * Vn + std::sqrt(K3 * (V + Vn)) * Z;
      V = Vn;
    }
    // The steps carry no drift; r - q is applied once over the whole maturity.
    return std::exp(L) * growth;
  });
  return status;
}

int CALC_HES1D_STD_MC_Pelsser_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  const long M = kIterations(met->Par);
  const long N = kSteps(met->Par);
  const int generator = kPelsserGenerator(met->Par);
  // Checked first because N divides the maturity and is narrowed to int in the call below.
  if (N < 1 || N > HES1D_MC_MAX_STEPS) {
    Fprintf(0, "\"TimeStepNumber\" must be between 1 and %ld\n", HES1D_MC_MAX_STEPS);
    return COMPUTATION_FAILED;
  }
  if (int err = hes1d_mc_guard(in, M, generator, true)) return err;
  if (int err = quorvel_confidence_check(met)) return err;
  Hes1dMcOut out;
  // The quantile tables are allocated inside the guarded call.
  const int status = quorvel_guard([&]() {
    return MCPelsser(in.payoff, M, N, generator, hes1d_mc_model(in), kPelsserConfidence(met->Par),
                     kMaxTabulated, &out);
  });
  return hes1d_mc_finish(met, out, status);
}

PricingMethod HES1D_STD_MC_Pelsser_Heston = quorvel_method(
    "MC_Pelsser", kParams, CALC_HES1D_STD_MC_Pelsser_Heston, quorvel_mc_results,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc, quorvel_method_init<kParams>);
