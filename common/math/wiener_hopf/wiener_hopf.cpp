// Packed real transforms, the implicit-step symbols of the Levy exponents and
// their Wiener-Hopf factorisation.
#include "common/math/wiener_hopf/wiener_hopf.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "common/math/wiener_hopf/wh_packed.h"
#include "kova/kova_fft.h"

namespace {

// The library's real transform leaves R0, Re1, Im1, ..., Re(N/2-1),
// Im(N/2-1), R(N/2) with Im of exp(-i..); the packed layout wants R0, R(N/2),
// then Re and minus that Im per frequency.
void library_to_packed(double *a, int N) {
  const double nyquist = a[N - 1];
  for (int l = N - 1; l >= 3; l -= 2) {
    a[l] = -a[l - 1];
    a[l - 1] = a[l - 2];
  }
  a[1] = nyquist;
}

void packed_to_library(double *a, int N) {
  const double nyquist = a[1];
  for (int i = 0; i <= N - 4; i += 2) {
    a[i + 1] = a[i + 2];
    a[i + 2] = -a[i + 3];
  }
  a[N - 1] = nyquist;
}

enum class DriftTerm { none, upwind, exact };

struct SymbolArgs {
  double drift, diffusion, lambda_minus, lambda_plus, nu_plus, nu_minus, c_plus, c_minus, q, h;
};

SymbolArgs symbol_args(const WhSymbolInputs &s) {
  return {s.drift,    s.diffusion, s.lambda_minus, s.lambda_plus, s.nu_plus,
          s.nu_minus, s.c_plus,    s.c_minus,      s.q,           s.h};
}

// Upwind difference of the drift at xi; at the Nyquist frequency cos(xi h)
// is -1 and sin(xi h) is 0 exactly.
void add_upwind(const SymbolArgs &a, double xi, bool nyquist, double *re, double *im) {
  const double c = nyquist ? -1.0 : std::cos(xi * a.h);
  const double s = nyquist ? 0.0 : std::sin(xi * a.h);
  *re += std::fabs(a.drift) / a.h * (1.0 - c);
  *im -= a.drift / a.h * s;
}

// Z(xi) = q + psi(xi) of the exponent code; false for an unknown code.
bool symbol_value(int model, const SymbolArgs &a, DriftTerm drift, double xi, bool nyquist,
                  double *re, double *im) {
  switch (model) {
    case 1: {
      const double A0 = a.q + a.c_minus * std::pow(a.lambda_plus, a.nu_minus) +
                        a.c_plus * std::pow(-a.lambda_minus, a.nu_plus);
      const double m1 = std::pow(a.lambda_plus * a.lambda_plus + xi * xi, 0.5 * a.nu_minus);
      const double t1 = a.nu_minus * std::atan(xi / a.lambda_plus);
      const double m2 = std::pow(a.lambda_minus * a.lambda_minus + xi * xi, 0.5 * a.nu_plus);
      const double t2 = a.nu_plus * std::atan(xi / a.lambda_minus);
      *re = A0 - a.c_minus * m1 * std::cos(t1) - a.c_plus * m2 * std::cos(t2);
      *im = -a.c_minus * m1 * std::sin(t1) - a.c_plus * m2 * std::sin(t2);
      if (drift == DriftTerm::upwind) add_upwind(a, xi, nyquist, re, im);
      if (drift == DriftTerm::exact) *im -= a.drift * xi;
      return true;
    }
    case 2:
    case 3: {
      const double rz = xi * xi - a.lambda_minus * a.lambda_plus;
      const double iz = -(a.lambda_minus + a.lambda_plus) * xi;
      const double angle = std::atan(iz / rz);
      if (model == 2) {
        const double mod = std::pow(rz * rz + iz * iz, 0.25);
        *re = a.q - a.c_minus * std::sqrt(-a.lambda_minus * a.lambda_plus) +
              a.c_plus * mod * std::cos(0.5 * angle);
        *im = a.c_minus * mod * std::sin(0.5 * angle);
      } else {
        *re = a.q + a.c_minus * (0.5 * std::log(rz * rz + iz * iz) -
                                 std::log(-a.lambda_minus * a.lambda_plus));
        *im = a.c_minus * angle - a.drift * xi;
      }
      return true;
    }
    case 4: {
      const double dp = a.lambda_plus * a.lambda_plus + xi * xi;
      const double dm = a.lambda_minus * a.lambda_minus + xi * xi;
      *re = a.q + xi * xi * (0.5 * a.diffusion * a.diffusion + a.c_minus / dp + a.c_plus / dm);
      *im = xi * (a.lambda_plus * a.c_minus / dp + a.lambda_minus * a.c_plus / dm - a.drift);
      return true;
    }
    case 6: {
      if (drift != DriftTerm::upwind) return false;
      const double half = 0.5 * a.diffusion;
      *re = a.q + half * xi * xi;
      *im = 0.0;
      if (half > 1e-5)
        *im = -a.drift * xi;
      else
        add_upwind(a, xi, nyquist, re, im);
      return true;
    }
    default:
      return false;
  }
}

// Packed q/Z(xi_k) into out[1..2n]. False (out untouched) for an unknown
// code.
bool fill_symbol(int model, int n, KovaVect *out, const SymbolArgs &a, DriftTerm drift) {
  const int N = 2 * n;
  std::vector<double> z(N + 1);  // pairs of Z; Re and Im at xi_n in 1 and N
  z[0] = a.q;
  const double dxi = -M_PI / (n * a.h);
  double xi = 0.0;
  for (int k = 1; k <= n; ++k) {
    xi += dxi;
    double re, im;
    if (!symbol_value(model, a, drift, xi, k == n, &re, &im)) return false;
    if (k < n) {
      z[2 * k] = re;
      z[2 * k + 1] = im;
    } else {
      z[1] = re;
      z[N] = im;
    }
  }
  double *o = out->array + 1;
  o[0] = 1.0;  // q/Z(xi_0) = q/q
  o[1] = a.q * z[1] / (z[1] * z[1] + z[N] * z[N]);
  for (int k = 1; k < n; ++k) {
    const double re = z[2 * k], im = z[2 * k + 1];
    const double norm = re * re + im * im;
    o[2 * k] = a.q * re / norm;
    o[2 * k + 1] = -a.q * im / norm;
  }
  return true;
}

// (1 + i xi/c)^e on the frequency grid, packed, with Im at xi_n in slot 2n.
void regulariser(int n, double h, double c, double e, std::vector<double> &R) {
  const int N = 2 * n;
  R.assign(N + 1, 0.0);
  R[0] = 1.0;
  const double norm = std::pow(std::fabs(c), e);
  const double dxi = -M_PI / (n * h);
  double xi = 0.0;
  for (int k = 1; k <= n; ++k) {
    xi += dxi;
    const double mod = std::pow(c * c + xi * xi, 0.5 * e) / norm;
    const double angle = e * std::atan(xi / c);
    const int re = k < n ? 2 * k : 1, im = k < n ? 2 * k + 1 : N;
    R[re] = mod * std::cos(angle);
    R[im] = mod * std::sin(angle);
  }
}

// Principal argument in (-pi, pi], with the value -pi/2 at the origin.
double principal_arg(double re, double im) {
  if (re > 0) return std::atan(im / re);
  if (re < 0) return im >= 0 ? std::atan(im / re) + M_PI : std::atan(im / re) - M_PI;
  return im > 0 ? M_PI_2 : -M_PI_2;
}

// v <- v R on packed entries 0..N-1 (entry 1: real part of R at xi_n).
void mul_reg(double *v, const std::vector<double> &R, int N) { wh_packed_mul(v, R.data(), N); }

}  // namespace

WhPackedFft::WhPackedFft(int N) : N_(N), wsave_(4 * static_cast<std::size_t>(N) + 15) {
  rffti(N_, wsave_.data());
}

void WhPackedFft::forward(double *v) {
  rfftf(N_, v, wsave_.data());
  library_to_packed(v, N_);
}

void WhPackedFft::inverse(double *v) {
  packed_to_library(v, N_);
  rfftb(N_, v, wsave_.data());
  const double scale = 1.0 / N_;
  for (int j = 0; j < N_; ++j) v[j] *= scale;
}

void wh_packed_mul(double *v, const double *c, int N) {
  v[0] *= c[0];
  v[1] *= c[1];
  for (int k = 2; k < N; k += 2) {
    const double re = v[k] * c[k] - v[k + 1] * c[k + 1];
    const double im = v[k] * c[k + 1] + v[k + 1] * c[k];
    v[k] = re;
    v[k + 1] = im;
  }
}

void fft_real(KovaVect *v, int N, int sign) {
  if (v == nullptr || N < 2 || N % 2 != 0 || N > v->size) return;
  if (sign == -1) {
    kova_real_fft_inplace(v->array, N);
    library_to_packed(v->array, N);
  } else if (sign == 1) {
    packed_to_library(v->array, N);
    kova_real_ifft_inplace(v->array, N);
  }
}

int findcoefnew(const WhSymbolInputs &s, int n, KovaVect *out) {
  return fill_symbol(static_cast<int>(s.exponent), n, out, symbol_args(s), DriftTerm::upwind) ? 1
                                                                                              : 0;
}

int findcoef_mc(const WhSymbolInputs &s, int n, KovaVect *out) {
  if (s.exponent == WhExponent::Brownian) return 0;
  return fill_symbol(static_cast<int>(s.exponent), n, out, symbol_args(s), DriftTerm::exact) ? 1
                                                                                             : 0;
}

void findcoef(const WhSymbolInputs &s, int n, KovaVect *out) {
  fill_symbol(static_cast<int>(s.exponent), n, out, symbol_args(s), DriftTerm::none);
}

int findfactor(int n, KovaVect *phi, KovaVect *phi_minus, KovaVect *phi_plus, double a, double b,
               double h, double lambda_plus, double lambda_minus) {
  const int N = 2 * n;
  // Exponents of the two regularisers.
  double ea = 0.0, eb = 0.0;
  if (a == b) {
    ea = 0.5 * a;
    eb = 0.5 * b;
  } else if (a > b) {
    ea = a;
  } else {
    eb = b;
  }
  std::vector<double> Ra, Rb;
  regulariser(n, h, lambda_plus, ea, Ra);
  regulariser(n, h, lambda_minus, eb, Rb);

  // Regularised symbol phi Ra Rb; the Nyquist entry takes the real part of
  // Ra Rb there.
  double *p = phi->array;
  const double nyquist_reg = Ra[1] * Rb[1] - Ra[N] * Rb[N];
  const double p1 = p[1];
  mul_reg(p, Rb, N);
  mul_reg(p, Ra, N);
  p[1] = p1 * nyquist_reg;

  // Reciprocals of the regularisers.
  for (std::vector<double> *R : {&Ra, &Rb}) {
    std::vector<double> &r = *R;
    r[0] = 1.0 / r[0];
    r[1] = r[1] / (r[1] * r[1] + r[N] * r[N]);
    for (int k = 2; k < N; k += 2) {
      const double norm = r[k] * r[k] + r[k + 1] * r[k + 1];
      r[k] = r[k] / norm;
      r[k + 1] = -r[k + 1] / norm;
    }
  }

  // Logarithm of the regularised symbol, then back to the grid.
  std::vector<double> ell(N);
  ell[0] = std::log(p[0]);
  const bool negative_nyquist = p[1] < 0;
  ell[1] = std::log(std::fmax(std::fabs(p[1]), DBL_MIN));
  for (int k = 2; k < N; k += 2) {
    ell[k] = 0.5 * std::log(p[k] * p[k] + p[k + 1] * p[k + 1]);
    ell[k + 1] = principal_arg(p[k], p[k + 1]);
  }
  WhPackedFft fft(N);
  fft.inverse(ell.data());

  // Projections on the positive offsets (A) and on the negative ones (B),
  // each summing to zero.
  std::vector<double> A(N, 0.0), B(N, 0.0);
  double sum_a = 0.0, sum_b = 0.0;
  for (int j = 1; j < n; ++j) {
    A[j] = ell[j];
    sum_a += ell[j];
  }
  for (int j = n; j < N; ++j) {
    B[j] = ell[j];
    sum_b += ell[j];
  }
  A[0] = -sum_a;
  B[0] = -sum_b;
  fft.forward(A.data());
  fft.forward(B.data());

  double *pm = phi_minus->array, *pp = phi_plus->array;
  for (int side = 0; side < 2; ++side) {
    const std::vector<double> &S = side == 0 ? A : B;
    double *f = side == 0 ? pm : pp;
    f[0] = std::exp(S[0]);
    f[1] = std::exp(S[1]);
    for (int k = 2; k < N; k += 2) {
      const double m = std::exp(S[k]);
      f[k] = m * std::cos(S[k + 1]);
      f[k + 1] = m * std::sin(S[k + 1]);
    }
    mul_reg(f, side == 0 ? Ra : Rb, N);
  }
  if (negative_nyquist) {
    if (ea >= eb)
      pm[1] = -pm[1];
    else
      pp[1] = -pp[1];
  }
  return 1;
}
