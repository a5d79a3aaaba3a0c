// The simulator of Smith's almost-exact method for the European call or
// put: as Broadie and Kaya, but the distribution function of the variance
// integral is tabulated once per run on a grid of the mean endpoint and
// rescaled to the step's conditional mean and variance.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/stochastic_vol/cir_integrated_variance.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"

namespace {

constexpr int kGrid = 2000;
constexpr int kCoefficients = 10000;
constexpr double kCutoff = 1e-6;

// Quantile at 1 - 1e-5 of V_t given V_0 (Sankaran's approximation of the
// non-central chi-square law).
double variance_quantile(double V0, double t, double kappa, double sigma, double d) {
  const double e = std::exp(-kappa * t), s2 = sigma * sigma;
  const double u = 2.0 * kappa * V0 * e / (s2 * (1.0 - e));
  const double p = (u + d / 4.0) / ((d / 2.0 + u) * (d / 2.0 + u));
  const double H = 1.0 - 2.0 / 3.0 * (d / 2.0 + u) * (3.0 * u + d / 2.0) /
                             ((2.0 * u + d / 2.0) * (2.0 * u + d / 2.0));
  const double m3 = (H - 1.0) * (1.0 - 3.0 * H);
  const double zq = kova_inv_cdfnor(1e-5);
  const double base = 1.0 - zq * H * std::sqrt(2.0 * p * (1.0 + m3 * p)) -
                      H * p * (1.0 - H + (2.0 - H) * m3 * p / 2.0);
  return s2 * (1.0 - e) / (2.0 * kappa) * (d / 2.0 + u) * std::pow(base, 1.0 / H);
}

}  // namespace

int MCSmith(NumFunc_1 *payoff, long M, int N, int generator, const Hes1dMcModel &m, double alpha,
            Hes1dMcOut *out) {
  const double h = m.T / N, s2 = m.sigma * m.sigma;
  const double d = 4.0 * m.kappa * m.theta / s2;
  const double E = std::exp(-m.kappa * h), c = s2 * (1.0 - E) / (4.0 * m.kappa);
  double B = m.V0;
  for (int k = 1; k <= N; k++)
    B = std::fmax(B, variance_quantile(m.V0, k * h, m.kappa, m.sigma, d));

  quorvel_reserve(sizeof(double) * (static_cast<std::size_t>(kGrid) * kCoefficients + 3 * kGrid));
  std::vector<double> means(kGrid), vars(kGrid), steps(kGrid), storage;
  std::vector<int> counts(kGrid);
  storage.resize(static_cast<std::size_t>(kGrid) * kCoefficients);
  std::vector<double *> tables(kGrid);
  for (int i = 0; i < kGrid; i++)
    tables[i] = storage.data() + static_cast<std::size_t>(i) * kCoefficients;
  ESM_update_const_char(m.kappa, m.sigma, h, d);
  const QuorvelNumericsWatch watch;
  values_all_AESM(kCoefficients, kGrid, B, m.kappa, m.sigma, h, kCutoff,
                  {.means = means.data(),
                   .variances = vars.data(),
                   .steps = steps.data(),
                   .counts = counts.data(),
                   .tables = tables.data()});
  // The library reported a failed evaluation in the tables (the Bessel
  // functions of a step of many years): no path is drawn.
  if (watch.reported()) {
    Fprintf(0,
            "MC_Smith: the tables of the integrated variance's law failed (the numerical "
            "library's report above) at a time step of %g years; more time steps or a shorter "
            "maturity\n",
            h);
    return COMPUTATION_FAILED;
  }

  const double z = hes1d_mc_z(alpha);
  const int status = kova_rand_init(generator, 1, M);
  const double L0 = std::log(m.S0), growth = std::exp((m.r - m.q) * m.T);
  const double ro = m.rho / m.sigma, rb = std::sqrt(1.0 - m.rho * m.rho);
  *out = hes1d_mc_run(payoff, M, m.S0, m.T, m.r, z, [&]() {
    double L = L0, V = m.V0;
    for (int j = 0; j < N; j++) {
      const double U = kova_rand_uni(generator);
      const double Z = kova_rand_normal(generator);
      const double Vn = hes1d_exact_variance(c, d, V * E / c, generator);
      const double g = std::floor((V + Vn) / 2.0 * kGrid / B);
      const int i = g >= kGrid - 1 ? kGrid - 1 : static_cast<int>(g);
      const double x = inverse_ESM(counts[i], tables[i], U, steps[i]);
      double mean = 0, var = 0;
      Moments_ESM(&mean, &var, V, Vn, m.sigma);
      const double IV = std::fmax(0.0, mean + (x - means[i]) * std::sqrt(var / vars[i]));
      L += ro * (Vn - V - m.kappa * m.theta * h) + (m.kappa * ro - 0.5) * IV +
           rb * std::sqrt(IV) * Z;
      V = Vn;
    }
    return std::exp(L) * growth;
  });
  return status;
}
