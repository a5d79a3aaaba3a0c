// European calls and puts on the integrated variance I by inverting the
// Laplace transform of the put value, E[exp(-lambda I)]/lambda^2, along the
// line Re(lambda) = a with one inverse FFT (Simpson weights), the call by
// parity; the value is reported in annual volatility points.
#include <cmath>
#include <complex>
#include <vector>

#include "common/defaults_once.h"
#include "common/error_msg.h"
#include "common/math/fourier/bromwich_put.h"
#include "common/math/levy_pide/fourier_helpers.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "mod/HES1D/HES1D_VOL/hes1d_vol.h"

namespace {

using cplx = std::complex<double>;

enum RealVarParam { RV_SHIFT = 0, RV_STEP = 1, RV_LOG_POINTS = 2 };

// Largest "The log of Nb of points for Laplace transform".
constexpr int kMaxLogPoints = 26;

constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_real_var("Shifting parameter for Laplace transform:", QUORVEL_REALTYPE, 10.0),
     quorvel_real_var("Step of discretization for Laplace transform: ", QUORVEL_UNITRANGETYPE, 0.5),
     quorvel_int_var("The log of Nb of points for Laplace transform", QUORVEL_INTEGERTYPE, 12)});
constexpr auto kRvShift =
    quorvel_param<double>(kParams, RV_SHIFT, "Shifting parameter for Laplace transform:");
constexpr auto kRvStep =
    quorvel_param<double>(kParams, RV_STEP, "Step of discretization for Laplace transform: ");
constexpr auto kRvLogPoints =
    quorvel_param<int>(kParams, RV_LOG_POINTS, "The log of Nb of points for Laplace transform");

constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price, in annual volatility points")});
constexpr auto kResultPrice =
    quorvel_param<double>(kResults, RES_PRICE, "Price, in annual volatility points");

cplx cphi(double y, double x, double V0, double kappa, double theta, double sigma, double T) {
  const cplx lambda(x, y);
  const cplx gamma = std::sqrt(kappa * kappa + 2 * sigma * sigma * lambda);
  const cplx eg = std::exp(-gamma * T);
  const cplx D = 1.0 + kappa / gamma + (1.0 - kappa / gamma) * eg;
  return std::exp(-2 * V0 * lambda * (1.0 - eg) / (gamma * D) +
                  2 * kappa * theta / (sigma * sigma) *
                      ((kappa - gamma) * T / 2.0 + M_LN2 - std::log(D)));
}

}  // namespace

void hes1d_vol_laplace(double y, double x, double V0, double kappa, double theta, double sigma,
                       double T, double *re, double *im) {
  const cplx v = cphi(y, x, V0, kappa, theta, sigma, T);
  *re = v.real();
  *im = v.imag();
}

int CALC_HES1D_VOL_AP_HES_REALVAR(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dVolInputs in = hes1d_vol_inputs(Opt, Mod);
  const double a = kRvShift(met->Par);
  const double U = kRvStep(met->Par);
  const int n = kRvLogPoints(met->Par);
  if (n < 1 || n > kMaxLogPoints) {
    Fprintf(0, "\"The log of Nb of points for Laplace transform\" must be between 1 and %d\n",
            kMaxLogPoints);
    return UNTREATED_CASE;
  }
  if (!(a > 0)) {
    // The line Re(lambda) = a must pass right of the double pole at 0.
    return quorvel_refuse_param("AP_HES_REALVAR", "Shifting parameter for Laplace transform:", a,
                                "it must be positive");
  }
  if (!(U > 0)) {
    Fprintf(0, "\"Step of discretization for Laplace transform: \" must be positive\n");
    return UNTREATED_CASE;
  }
  const int N = 1 << n;
  if (int err = quorvel_check_budget(quorvel_bytes(3LL * N, sizeof(double)))) return err;
  const double T = in.T, kappa = in.kappa;
  const double L = N * U / 2;
  const double K0 = in.K() * in.K() * T / 10000.0;
  const double Dc = std::exp(-in.r * T);

  std::vector<double> re(N), im(N);
  for (int j = 0; j < N; j++) {
    const double w = (j == 0 || j == N - 1) ? 1.0 / 3 : (j % 2 == 1 ? 4.0 / 3 : 2.0 / 3);
    const cplx lambda(a, -L + j * U);
    const cplx f = w * Dc * cphi(lambda.imag(), a, in.V0, kappa, in.theta, in.sigma, T) /
                   (lambda * lambda) * std::exp(cplx(0.0, j * U * K0));
    re[j] = f.real();
    im[j] = f.imag();
  }
  fft1d(re.data(), im.data(), N, 1);

  // The value at the option's own strike, the first point of the grid.
  const cplx g(re[0], im[0]);
  double value = L / M_PI * (g * std::exp(cplx(a, -L) * K0)).real();
  // The call less the put, undiscounted.
  double parity = 0.0;
  if (in.payoff->Compute == Call) {
    const double mean =
        (kappa * T != 0 ? -std::expm1(-kappa * T) / kappa : T) * (in.V0 - in.theta) + in.theta * T;
    parity = mean - K0;
    value += parity * Dc;
  }
  if (int err = hes1d_vol_finite("AP_HES_REALVAR", {value})) return err;
  if (!(value > 0)) {
    Fprintf(0,
            "AP_HES_REALVAR: the option value %g is not positive and has no volatility "
            "equivalent\n",
            value);
    return UNTREATED_CASE;
  }
  // The points and the step against the transform's decay and the value.
  const auto laplace = [&](cplx s) {
    return cphi(s.imag(), s.real(), in.V0, kappa, in.theta, in.sigma, T);
  };
  if (int err = quorvel_bromwich_sizes_check(
          "AP_HES_REALVAR", "Step of discretization for Laplace transform: ",
          "The log of Nb of points for Laplace transform", laplace, a, K0, U, n, kMaxLogPoints,
          value / Dc, parity))
    return err;
  kResultPrice(met->Res) = 100.0 * std::sqrt(value / T);
  return 0;
}

static constexpr QuorvelAccepts HES1D_VOL_AP_HES_REALVAR_accepts =
    quorvel_accepts({"CallRealVarEuro", "PutRealVarEuro"});

PricingMethod HES1D_VOL_AP_HES_REALVAR = quorvel_method(
    "AP_HES_REALVAR", kParams, CALC_HES1D_VOL_AP_HES_REALVAR, kResults,
    quorvel_chk_accepts<HES1D_VOL_AP_HES_REALVAR_accepts>, CHK_ok, jump_method_init_once<kParams>);
