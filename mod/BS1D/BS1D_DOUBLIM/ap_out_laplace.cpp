// European double knock-out call without rebate by numerical inversion of
// the Laplace transform of its knocked-out part (Euler-accelerated Fourier
// series in the scaled time sigma^2 T).
#include <cmath>
#include <complex>
#include <cstring>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "kova/kova_specfun.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"

namespace {

using cplx = std::complex<double>;

// k^z for a real k > 0.
cplx real_pow(double k, cplx z) { return std::exp(z * std::log(k)); }

// Adds the two ways out of the corridor: each term weights the payoff's transform restarted at one
// limit by that of reaching this limit first. It holds for k between e^(-x) and e^y, a strike
// between the limits.
cplx transform(cplx lambda, double x, double y, double k, double nu) {
  const cplx g = std::sqrt(2.0 * lambda + nu * nu);
  const cplx whole = std::sinh(g * (x + y));
  const cplx first = real_pow(k, nu + 1.0 - g) * std::exp(-g * x) * std::sinh(g * y) /
                     (g * (g - nu) * (g - nu - 1.0) * whole);
  const cplx bracket =
      2.0 * (std::exp((nu + 1) * y) / (g * g - (nu + 1) * (nu + 1)) -
             k * std::exp(nu * y) / (g * g - nu * nu)) +
      std::exp(-g * y) * real_pow(k, nu + 1.0 + g) / (g * (g + nu) * (g + nu + 1.0));
  return first + std::sinh(g * x) / whole * bracket;
}

constexpr int kBaseTerms = 15;
constexpr int kEulerTerms = 11;

// The inverse transform at the scaled time sigma^2 T.
double inverse(double T, double sigma, double x, double y, double k, double nu) {
  const double scaled = T * sigma * sigma;
  // The abscissa a must exceed the pole g = nu + 1, at lambda = (r - q)/sigma^2; as a =
  // 9.55/(sigma^2 T), this means (r - q) T < 9.55.
  const double a = 19.1 / (2 * scaled), h = M_PI / scaled;
  double partial[kBaseTerms + kEulerTerms + 1];
  double sum = transform(cplx(a, 0), x, y, k, nu).real() / 2;
  for (int j = 1; j <= kBaseTerms + kEulerTerms; j++) {
    const double term = transform(cplx(a, j * h), x, y, k, nu).real();
    // With spacing h the Fourier factor e^(i j h scaled) is (-1)^j, hence the alternating signs.
    sum += (j % 2 == 0 ? term : -term);
    partial[j] = sum / (sigma * sigma);
  }
  double euler = 0;
  // Binomial average of partial sums 15 to 26, which speeds up the alternating series; earlier
  // entries are not read.
  for (int j = 0; j <= kEulerTerms; j++)
    euler += kova_sf_choose(kEulerTerms, j) * partial[kBaseTerms + j];
  // The constant is e^(19.1/2) and must change with the 19.1 in a. The weights sum to 2^11 = 2048,
  // and dividing by T completes the 1/scaled begun in partial.
  return 14044.69467150283 / T * euler / std::pow(2.0, kEulerTerms);
}

}  // namespace

dcomplex fnRf_3(dcomplex lambda, double x, double y, double k, double nu) {
  const cplx f = transform(cplx(lambda.r, lambda.i), x, y, k, nu);
  return Complex(f.real(), f.imag());
}

int CALC_BS1D_DOUBLIM_AP_Out_Laplace(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dDoublimInputs in = bs1d_doublim_inputs(Opt, Mod);
  const double L = in.lower->Compute(in.lower->Par, 0), U = in.upper->Compute(in.upper->Par, 0);
  const double K = in.K(), S = in.S, S1 = 1.00000001 * S;
  const double nu = (in.r - in.q - in.sigma * in.sigma / 2) / (in.sigma * in.sigma);
  // E is undiscounted and per unit of spot; moving the spot changes x, y and k together.
  const double E = inverse(in.T, in.sigma, std::log(S / L), std::log(U / S), K / S, nu);
  const double E1 = inverse(in.T, in.sigma, std::log(S1 / L), std::log(U / S1), K / S1, nu);
  double c1 = 0, c1s = 0, unused = 0;
  kova_cf_call_bs(1, K / S, in.T, in.r, in.q, in.sigma, &c1, &unused);
  kova_cf_call_bs(1, K / S1, in.T, in.r, in.q, in.sigma, &c1s, &unused);
  const double discount = std::exp(-in.r * in.T);
  const double price = S * c1 - S * discount * E;
  kResPrice(met->Res) = price;
  // Product rule on price = S v(S): v is price / S, the vanilla part of S v' goes through the
  // strike ratio K / S, and 1e-8 must match the relative bump in S1.
  kResDelta(met->Res) =
      (price - K * (c1s - c1) / (K / S1 - K / S)) / S - discount * (E1 - E) / 1e-8;
  return 0;
}

// Besides the closed forms' flags, a single-step option.
static int BS1D_DOUBLIM_AP_Out_Laplace_flags(Option *opt, Model *mod) {
  if (kDoublimTwoStep(opt->OptionParams) != 0) return 1;
  // Nonzero refuses the option: here a Parisian one, or one whose rebate flag is not 1.
  return bs1d_doublim_closed_form_flags(opt, mod);
}

static constexpr QuorvelAccepts BS1D_DOUBLIM_AP_Out_Laplace_accepts =
    quorvel_accepts_also(quorvel_accepts({"DoubleCallOutEuro"}), BS1D_DOUBLIM_AP_Out_Laplace_flags);

PricingMethod BS1D_DOUBLIM_AP_Out_Laplace =
    quorvel_method("AP_Out_Laplace", quorvel_no_params, CALC_BS1D_DOUBLIM_AP_Out_Laplace,
                   quorvel_price_delta, quorvel_chk_accepts<BS1D_DOUBLIM_AP_Out_Laplace_accepts>,
                   CHK_ok, quorvel_method_init<quorvel_no_params>);
