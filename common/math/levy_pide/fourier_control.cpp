#include "common/math/levy_pide/fourier_control.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/error_msg.h"
#include "common/math/fourier/fourier_batch.h"
#include "common/math/levy/levy_complex.h"
#include "kova/kova_normal.h"

namespace {

using levy_cx::cx;

constexpr int kNodes = 2048;
constexpr int kHalf = kNodes / 2;
// Frequency step 2 pi/(2048 * 0.01): a log-strike step of 0.01.
constexpr double kStep = 0.30679615757712825;
// Volatility of the control and sigma0^2/2.
constexpr double kSigma0 = 0.2;
constexpr double kHalfVar0 = 0.02;

// The positive frequencies v_m = (m + 1/2) h, m = 0 .. 1023: node
// j = 1024 + m of the composite rule and its mirror 1023 - m carry the
// weights 2 (4/3 + 2/3) except the last pair (2/3 + 1/3).
// The weights, 1/v_m and 1/(1 + v_m^2), computed once.
struct NodeFactors {
  double weight[kHalf], inv_u[kHalf], inv_1u2[kHalf];
  NodeFactors() {
    for (int m = 0; m < kHalf; m++) {
      const double u = (m + 0.5) * kStep;
      weight[m] = m == kHalf - 1 ? 1.0 : 2.0;
      inv_u[m] = 1.0 / u;
      inv_1u2[m] = 1.0 / (1.0 + u * u);
    }
  }
};
const NodeFactors &node_factors() {
  static const NodeFactors factors;
  return factors;
}

// Factors of a grid of n positive frequencies (n > kHalf): weight 2, the
// last 1, 1/v_m and 1/(1 + v_m^2).
struct GridFactors {
  std::vector<double> weight, inv_u, inv_1u2;
  explicit GridFactors(int n) : weight(n, 2.0), inv_u(n), inv_1u2(n) {
    weight[n - 1] = 1.0;
    for (int m = 0; m < n; m++) {
      const double u = (m + 0.5) * kStep;
      inv_u[m] = 1.0 / u;
      inv_1u2[m] = 1.0 / (1.0 + u * u);
    }
  }
};

// Largest grid: 2^19 positive frequencies reach v = 160000, enough for a
// log-price variance over the maturity down to about 2.5e-9 (and for the
// slow power-law decay of a Variance Gamma law down to a tenth of a year).
constexpr int kMaxHalf = 1 << 19;
// The sum is complete when what it leaves out, estimated as 8 times the
// terms of the last eighth of the grid (the rest of a sum whose terms fall
// like v^-2 is 8 times that), is at most this share of the forward for the
// price and this amount for the delta.
constexpr double kPriceTail = 1e-7, kDeltaTail = 1e-5;

// Node m of a grid: its frequency u = v_m, its weight, 1/u and 1/(1 + u^2).
struct Node {
  double u, weight, inv_u, inv_1u2;
};

// Node m's terms from the model's term w = e^(i v x) phi(v - i), by the
// library's functions (for nodes the line kernels leave out).
void scalar_terms(cx w, const Node &node, double x, double a, double *Z, double *Y) {
  const double u = node.u, weight = node.weight, inv_u = node.inv_u, inv_1u2 = node.inv_1u2;
  const cx d = w - std::exp(-a * u * u) * std::polar(1.0, u * (x + a));
  const double zr = d.imag() * inv_u;
  *Z = weight * zr;
  *Y = weight * (zr - d.real()) * inv_1u2;
}

// The price from the two sums: z = w/(i u) and y = z/(1 + i u) summed over
// the nodes, of which only the real parts count.
FourierControlResult finish(double Z, double Y, double S, double K, double T, double r, double d,
                            bool put) {
  const double F = S * std::exp(-d * T);
  const double disc = std::exp(-r * T);
  const double scale = kStep / (2.0 * M_PI);
  const double sd = kSigma0 * std::sqrt(T);
  const double d1 = (std::log(F / K) + (r + kHalfVar0) * T) / sd;
  const double d2 = d1 - sd;
  FourierControlResult res;
  res.price = F * cdf_nor(d1) - K * disc * cdf_nor(d2) + F * scale * Y;
  res.delta = std::exp(-d * T) * (cdf_nor(d1) + scale * Z);
  if (put) {
    res.price = res.price + K * disc - F;
    res.delta = res.delta - std::exp(-d * T);
  }
  return res;
}

// Log of the forward over the strike, the control's a = sigma0^2 T/2.
inline double log_moneyness(double S, double K, double T, double r, double d) {
  return r * T - std::log(K / (S * std::exp(-d * T)));
}

// The sums over the grid of 1024 positive frequencies. At short maturities
// the characteristic functions (the model's and the control's) have not
// decayed by its last frequency: the grid is then doubled until the terms
// of its last eighth are negligible; when even the largest grid is not
// enough the result is NaN, after a message. values(line, re, im) writes
// the model's values over the line (phi, or its logarithm with log_form),
// scalar(re, im, u, x) gives a node's term w from its values as the line
// kernels do.
template <class Values, class Scalar>
FourierControlResult control_sum(Values values, Scalar scalar, bool log_form,
                                 const FourierControlInputs &in) {
  const double S = in.S, K = in.K, T = in.T, r = in.r, d = in.d;
  const bool put = in.put;
  const double x = log_moneyness(S, K, T, r, d), a = kHalfVar0 * T;
  const double scale = kStep / (2.0 * M_PI);
  std::vector<double> work;
  for (int n = kHalf;; n *= 2) {
    const FourierLine line{0.5 * kStep, kStep, -1.0, n};
    std::unique_ptr<GridFactors> grid;
    const double *weight = node_factors().weight, *inv_u = node_factors().inv_u,
                 *inv_1u2 = node_factors().inv_1u2;
    if (n > kHalf) {
      grid = std::make_unique<GridFactors>(n);
      weight = grid->weight.data(), inv_u = grid->inv_u.data(), inv_1u2 = grid->inv_1u2.data();
    }
    work.assign(4 * static_cast<std::size_t>(n), std::nan(""));
    double *re = work.data(), *im = re + n, *Zt = im + n, *Yt = Zt + n;
    values(line, re, im);
    control_terms(re, im, log_form, line, x, a, weight, inv_u, inv_1u2, Zt, Yt);
    for (int m = 0; m < n; m++)
      if (std::isnan(Zt[m]) || std::isnan(Yt[m])) {
        const double u = (m + 0.5) * kStep;
        scalar_terms(scalar(re[m], im[m], u, x),
                     {.u = u, .weight = weight[m], .inv_u = inv_u[m], .inv_1u2 = inv_1u2[m]}, x, a,
                     &Zt[m], &Yt[m]);
      }
    double Z = 0.0, Y = 0.0, tail_Z = 0.0, tail_Y = 0.0;
    for (int m = 0; m < n; m++) {
      Z += Zt[m];
      Y += Yt[m];
      if (m >= n - n / 8) {
        tail_Z += std::fabs(Zt[m]);
        tail_Y += std::fabs(Yt[m]);
      }
    }
    // A non-finite term leaves the sums as they are (the caller sees it).
    if (!(8.0 * scale * tail_Y > kPriceTail || 8.0 * scale * tail_Z > kDeltaTail))
      return finish(Z, Y, S, K, T, r, d, put);
    if (2 * n > kMaxHalf) {
      Fprintf(0,
              "The characteristic function does not decay within the Fourier grid at the "
              "maturity %g: no accurate price\n",
              T);
      return {std::nan(""), std::nan("")};
    }
  }
}

}  // namespace

int fourier_control_check(const char *method, double variance) {
  if (variance <= FOURIER_CONTROL_MAX_VARIANCE) return 0;
  Fprintf(0,
          "%s: the log-price's variance over the maturity, %g, is too large for the method's "
          "Fourier grid (at most %g)\n",
          method, variance, FOURIER_CONTROL_MAX_VARIANCE);
  return COMPUTATION_FAILED;
}

FourierControlResult fourier_control_price(const Levy_measure &measure, double S, double K,
                                           double T, double r, double d, bool put) {
  return control_sum(
      [&](const FourierLine &line, double *re, double *im) {
        for (int m = 0; m < line.n; m++) {
          const dcomplex phi = measure.cf(T, dcomplex{line.v0 + m * line.dv, -1.0});
          re[m] = phi.r;
          im[m] = phi.i;
        }
      },
      [](double re, double im, double u, double x) { return cx(re, im) * std::polar(1.0, u * x); },
      false, {.S = S, .K = K, .T = T, .r = r, .d = d, .put = put});
}

FourierControlResult fourier_control_price_ln(FourierControlLnCf ln_cf,
                                              FourierControlLnCfLine ln_cf_line, const void *ctx,
                                              const FourierControlInputs &in) {
  const double T = in.T;
  return control_sum(
      [&](const FourierLine &line, double *re, double *im) {
        if (ln_cf_line != nullptr) ln_cf_line(ctx, T, line, re, im);
        for (int m = 0; m < line.n; m++)
          if (std::isnan(re[m]) || std::isnan(im[m])) {
            const dcomplex l = ln_cf(ctx, T, dcomplex{line.v0 + m * line.dv, -1.0});
            re[m] = l.r;
            im[m] = l.i;
          }
      },
      [](double re, double im, double u, double x) {
        return levy_cx::exp_finite(cx(re, im + u * x));
      },
      true, in);
}
