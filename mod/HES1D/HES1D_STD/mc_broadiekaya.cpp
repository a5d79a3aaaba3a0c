// The simulator of the exact method of Broadie and Kaya for the European
// call or put: the variance at the end of each step from its non-central
// chi-square law, its time integral over the step by inverting the
// conditional distribution function rebuilt from its Fourier series, and the
// log-price given both.
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/math/stochastic_vol/cir_integrated_variance.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"

namespace {

constexpr int kCoefficients = 10000;
constexpr double kCutoff = 1e-6;

}  // namespace

int MCBroadieKaya(NumFunc_1 *payoff, long M, int N, int generator, const Hes1dMcModel &m,
                  double alpha, Hes1dMcOut *out) {
  const double h = m.T / N, s2 = m.sigma * m.sigma;
  const double d = 4.0 * m.kappa * m.theta / s2;
  const double E = std::exp(-m.kappa * h), c = s2 * (1.0 - E) / (4.0 * m.kappa);
  ESM_update_const_char(m.kappa, m.sigma, h, d);
  const double z = hes1d_mc_z(alpha);
  const int status = kova_rand_init(generator, 1, M);
  std::vector<double> coef(kCoefficients);
  const double L0 = std::log(m.S0), growth = std::exp((m.r - m.q) * m.T);
  const double ro = m.rho / m.sigma, rb = std::sqrt(1.0 - m.rho * m.rho);
  *out = hes1d_mc_run(payoff, M, m.S0, m.T, m.r, z, [&]() {
    double L = L0, V = m.V0;
    for (int j = 0; j < N; j++) {
      const double U = kova_rand_uni(generator);
      const double Z = kova_rand_normal(generator);
      const double Vn = hes1d_exact_variance(c, d, V * E / c, generator);
      double mean = 0, var = 0;
      Moments_ESM(&mean, &var, V, Vn, m.sigma);
      const double hf = M_PI / (mean + 5.0 * std::sqrt(var));
      int count = 0;
      values_all_ESM(kCoefficients, &count, coef.data(), V, Vn, m.kappa, m.sigma, h, kCutoff, hf);
      const double IV = inverse_ESM(count, coef.data(), U, hf);
      L += ro * (Vn - V - m.kappa * m.theta * h) + (m.kappa * ro - 0.5) * IV +
           rb * std::sqrt(IV) * Z;
      V = Vn;
    }
    return std::exp(L) * growth;
  });
  return status;
}
