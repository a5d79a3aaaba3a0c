// European puts as a one-dimensional real integral: the inverse transform
// of the put is moved onto a branch cut of the tempered stable exponent,
// where it becomes an integral over the half-line evaluated by Simpson's
// rule on [0, U] for U = 1, 2, 3, ... until it settles. Calls follow by
// parity.
#include <cmath>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_specfun.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/temperedstable1d_std.h"

namespace {

constexpr double kTolerance = 1e-8;
// Bounds of the two loops of the quadrature: step halvings per range and
// unit extensions of the range.
constexpr int kMaxHalvings = 22;
constexpr int kMaxRange = 400;

// Integral over (0, infinity) of
// f(nu) = e^(-x y) nu^(1/b1 - 1) sin(a1 s nu) / ((y + l1)(y + l1 + j))
//         exp(-a2 (l1 + l2 + y)^b2 - a1 c nu),  y = nu^(1/b1),
// s = sin(pi b1), c = cos(pi b1). Returns false when a loop reaches its
// bound or an estimate is not finite.
struct BranchIntegrand {
  double a1, a2, l1, l2, b1, b2, j;
};
bool run_nu2(double x, const BranchIntegrand &g, double tol, double *out) {
  const double a1 = g.a1, a2 = g.a2, l1 = g.l1, l2 = g.l2, b1 = g.b1, b2 = g.b2, j = g.j;
  const double s = std::sin(M_PI * b1), c = std::cos(M_PI * b1);
  auto f = [&](double nu) {
    if (nu <= 0.0) return 0.0;
    const double y = std::pow(nu, 1.0 / b1);
    return std::exp(-x * y) * std::pow(nu, 1.0 / b1 - 1.0) * std::sin(a1 * s * nu) /
           ((y + l1) * (y + l1 + j)) * std::exp(-a2 * std::pow(l1 + l2 + y, b2) - a1 * c * nu);
  };
  // Composite Simpson on [0, U], halving the step until two estimates agree.
  auto simpson = [&](double U, double *value) {
    double h = U / 2.0;
    double ends = f(0.0) + f(U), even = 0.0, odd = f(h);
    double prev = (ends + 4.0 * odd) * h / 3.0;
    for (int k = 0; k < kMaxHalvings; k++) {
      even += odd;
      h /= 2.0;
      odd = 0.0;
      const long n = std::lround(U / h);
      for (long i = 1; i < n; i += 2) odd += f(i * h);
      const double next = (ends + 2.0 * even + 4.0 * odd) * h / 3.0;
      if (!std::isfinite(next)) return false;
      if (next != 0.0 && std::fabs(next - prev) <= tol * std::fabs(next)) {
        *value = next;
        return true;
      }
      prev = next;
    }
    return false;
  };
  double previous = 0.0;
  for (int U = 1; U <= kMaxRange; U++) {
    double current;
    if (!simpson(static_cast<double>(U), &current)) return false;
    if (current != 0.0 && std::fabs(previous - current) <= tol * std::fabs(current)) {
      *out = previous;
      return true;
    }
    previous = current;
  }
  return false;
}

}  // namespace

// European put (or call, by parity) under the tempered stable model with
// continuous dividend rate d. 0, or COMPUTATION_FAILED when the quadrature
// does not settle.
int iac_kobol_europut(int is_call, double *ptprice, const Ts1dModelInputs &m, double d, double T,
                      double K, double S0, double tol) {
  const double lambda_plus = m.lambda_plus, lambda_minus = m.lambda_minus;
  const double alpha_plus = m.alpha_plus, alpha_minus = m.alpha_minus;
  const double c_plus = m.c_plus, c_minus = m.c_minus, r = m.r;
  const double gp = c_plus * kova_tgamma(-alpha_plus), gm = c_minus * kova_tgamma(-alpha_minus);
  const double mu =
      r - d +
      gm * (std::pow(lambda_minus, alpha_minus) - std::pow(1.0 + lambda_minus, alpha_minus)) +
      gp * (std::pow(lambda_plus, alpha_plus) - std::pow(lambda_plus - 1.0, alpha_plus));
  const double x = std::log(S0 / K) + mu * T;
  const double G = std::exp(-(gp * std::pow(lambda_plus, alpha_plus) +
                              gm * std::pow(lambda_minus, alpha_minus) + r) *
                            T) /
                   M_PI;
  double I = 0.0, put;
  if (x >= 0.0) {
    if (!run_nu2(x, {-gm * T, -gp * T, lambda_minus, lambda_plus, alpha_minus, alpha_plus, 1.0},
                 tol, &I))
      return COMPUTATION_FAILED;  // its reason printed by each caller, in the caller's terms
    put = K * G * std::exp(-x * lambda_minus) / alpha_minus * I;
  } else {
    if (!run_nu2(-x, {-gp * T, -gm * T, lambda_plus, lambda_minus, alpha_plus, alpha_minus, -1.0},
                 tol, &I))
      return COMPUTATION_FAILED;  // its reason printed by each caller, in the caller's terms
    put = K * (G * std::exp(x * lambda_plus) / alpha_plus * I + std::exp(-r * T)) -
          S0 * std::exp(-d * T);
  }
  *ptprice = is_call ? put + S0 * std::exp(-d * T) - K * std::exp(-r * T) : put;
  return 0;
}

int CALC_TEMPEREDSTABLE1D_STD_AP_IAC(void *Opt, void *Mod, PricingMethod *met) {
  const Ts1dInputs in = ts1d_inputs(Opt, Mod);
  if (const int err = ts1d_check_option(in)) return err;
  if (const int err = ts1d_check_exponent(in.m)) return err;
  const Ts1dModelInputs &m = in.m;
  // On the branch cut the integrand of an index above 1 grows without
  // bound: the real-integral form covers indices below 1 only.
  if (!(m.alpha_plus < 1.0) || !(m.alpha_minus < 1.0)) {
    Fprintf(2, "AP_IAC: AlphaPlus and AlphaMinus must be below 1\n");
    return COMPUTATION_FAILED;
  }
  double &price = kResPrice(met->Res);
  const int status =
      iac_kobol_europut(in.is_call() ? 1 : 0, &price, m, m.d, in.T, in.K(), m.S, kTolerance);
  if (status != 0) {
    Fprintf(2, "AP_IAC: the integral does not settle for these parameters\n");
    return status;
  }
  return quorvel_finite({price});
}

PricingMethod TEMPEREDSTABLE1D_STD_AP_IAC = quorvel_method(
    "AP_IAC", quorvel_no_params, CALC_TEMPEREDSTABLE1D_STD_AP_IAC,
    quorvel_list({quorvel_result("Price")}), quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
