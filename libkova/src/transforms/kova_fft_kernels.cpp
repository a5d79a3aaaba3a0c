// Mixed-radix FFT kernels.
//
// The complex transform is a self-sorting (Stockham) decimation in
// frequency: each stage with factor ip reads cc(ido, ip, l1), runs l1*ido
// DFTs of length ip and writes ch(ido, l1, ip) multiplied by the stage's
// twiddles; source and destination swap between the data and the scratch
// area. Factors 2, 3, 4 and 5 have dedicated butterflies, any other factor
// takes a general O(ip^2) butterfly.
//
// The real transforms of even length n = 2h run one complex transform of
// length h on the samples taken in pairs (even samples as real parts, odd
// samples as imaginary parts) and split its result into the spectrum of the
// real sequence; the real workspace's twiddle area holds the twiddles of that
// half-length transform. Odd real lengths go through a full-length complex
// transform in a temporary buffer.
//
// In the sanitized build this file is compiled without the sanitizers' checks
// of each access (the butterflies are the inner loops of every Fourier,
// Wiener-Hopf and convolution pricer, and those checks made them three times
// slower); each entry below checks instead, once, that the arrays it is given
// are addressable over the lengths its transform walks, and reports a short
// one as the address sanitizer reports any overflow.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#ifdef KOVA_FFT_CHECK_REGIONS
#include <sanitizer/asan_interface.h>
#endif

#include "kova/kova_fft.h"

namespace {

// The decimal value of 2 pi used for every twiddle angle.
constexpr double kTwoPi = 6.28318530717959;
constexpr double kTaur = -0.5, kTaui = 0.866025403784439;
constexpr double kTr11 = 0.309016994374947, kTi11 = 0.951056516295154;
constexpr double kTr12 = -0.809016994374947, kTi12 = 0.587785252292473;

struct cplx {
  double r, i;
};

// The work space of a complex transform of length n holds 4n + 15 doubles,
// that of a real one 2n + 15.
std::size_t complex_wsave_doubles(int n) { return 4 * static_cast<std::size_t>(n) + 15; }
std::size_t real_wsave_doubles(int n) { return 2 * static_cast<std::size_t>(n) + 15; }

// Checks that `doubles` doubles from p may be read and written.
#ifdef KOVA_FFT_CHECK_REGIONS
void check_region(const void *p, std::size_t doubles) {
  void *begin = const_cast<void *>(p);
  if (void *bad = __asan_region_is_poisoned(begin, doubles * sizeof(double)))
    __asan_report_error(__builtin_return_address(0), __builtin_frame_address(0),
                        __builtin_frame_address(0), bad, 1, sizeof(double));
}
#else
void check_region(const void *, std::size_t) {}
#endif

inline cplx operator+(cplx a, cplx b) { return {a.r + b.r, a.i + b.i}; }
inline cplx operator-(cplx a, cplx b) { return {a.r - b.r, a.i - b.i}; }
inline cplx mul(cplx a, cplx b) { return {a.r * b.r - a.i * b.i, a.r * b.i + a.i * b.r}; }

// Factor table of n into ifac: slot 0 n, slot 1 the count, then the
// factors in pass order. The trial list is 3, 4, 2, 5 (complex) or 4, 2, 3, 5
// (real), then 7, 9, 11, ... by steps of 2; a 2 found after other factors
// moves to the front.
void factorize(int n, int *ifac, const int *trials) {
  int nl = n, nf = 0, j = 0, ntry = 0;
  while (nl != 1) {
    ntry = j < 4 ? trials[j] : ntry + 2;
    j++;
    while (nl % ntry == 0) {
      nf++;
      ifac[nf + 1] = ntry;
      nl /= ntry;
      if (ntry == 2 && nf != 1) {
        for (int i = nf; i >= 2; i--) ifac[i + 1] = ifac[i];
        ifac[2] = 2;
      }
    }
  }
  ifac[0] = n;
  ifac[1] = nf;
}

const int kComplexTrials[4] = {3, 4, 2, 5};
const int kRealTrials[4] = {4, 2, 3, 5};

int *factor_slot(double *wsave, int offset) { return reinterpret_cast<int *>(wsave + offset); }

// Twiddles of the complex transform of length n with factor table ifac,
// written as pairs (cos, sin) into wa: 2n doubles.
void complex_twiddles(int n, const int *ifac, double *wa) {
  const double argh = kTwoPi / n;
  int l1 = 1, pos = 0;
  double last_c = 1, last_s = 0;
  for (int k = 0; k < ifac[1]; k++) {
    const int ip = ifac[k + 2];
    const int ido = n / (l1 * ip);
    for (int j = 1; j < ip; j++) {
      const double a = j * l1 * argh;
      const int block = pos;
      wa[pos++] = 1.0;
      wa[pos++] = 0.0;
      for (int f = 1; f < ido; f++) {
        wa[pos++] = std::cos(f * a);
        wa[pos++] = std::sin(f * a);
      }
      last_c = std::cos(ido * a);
      last_s = std::sin(ido * a);
      if (ip > 5) {
        wa[block] = last_c;
        wa[block + 1] = last_s;
      }
    }
    l1 *= ip;
  }
  if (n > 1) {
    wa[pos++] = last_c;
    wa[pos++] = last_s;
  }
}

// One Stockham stage: cc(ido, ip, l1) -> ch(ido, l1, ip), twiddled.
void pass(int ido, int l1, int ip, const cplx *cc, cplx *ch, const cplx *wa, double sign) {
  auto CC = [&](int i, int j, int k) { return cc[i + ido * (j + ip * k)]; };
  auto CH = [&](int i, int k, int m) -> cplx & { return ch[i + ido * (k + l1 * m)]; };
  // Twiddle of output m at position i: the stage's table, sine times sign.
  auto tw = [&](int m, int i, cplx v) {
    if (i == 0 || m == 0) return v;
    const cplx w = wa[(m - 1) * ido + i];
    return mul(v, cplx{w.r, sign * w.i});
  };
  switch (ip) {
    case 2:
      for (int k = 0; k < l1; k++)
        for (int i = 0; i < ido; i++) {
          const cplx a = CC(i, 0, k), b = CC(i, 1, k);
          CH(i, k, 0) = a + b;
          CH(i, k, 1) = tw(1, i, a - b);
        }
      return;
    case 3:
      for (int k = 0; k < l1; k++)
        for (int i = 0; i < ido; i++) {
          const cplx a = CC(i, 0, k), b = CC(i, 1, k), c = CC(i, 2, k);
          const cplx s = b + c, d = b - c;
          const cplx t = {a.r + kTaur * s.r, a.i + kTaur * s.i};
          const cplx rot = {-sign * kTaui * d.i, sign * kTaui * d.r};
          CH(i, k, 0) = a + s;
          CH(i, k, 1) = tw(1, i, t + rot);
          CH(i, k, 2) = tw(2, i, t - rot);
        }
      return;
    case 4:
      for (int k = 0; k < l1; k++)
        for (int i = 0; i < ido; i++) {
          const cplx a = CC(i, 0, k), b = CC(i, 1, k), c = CC(i, 2, k), d = CC(i, 3, k);
          const cplx s0 = a + c, d0 = a - c, s1 = b + d, d1 = b - d;
          // multiplication of d1 by sign * i
          const cplx rot = {-sign * d1.i, sign * d1.r};
          CH(i, k, 0) = s0 + s1;
          CH(i, k, 1) = tw(1, i, d0 + rot);
          CH(i, k, 2) = tw(2, i, s0 - s1);
          CH(i, k, 3) = tw(3, i, d0 - rot);
        }
      return;
    case 5:
      for (int k = 0; k < l1; k++)
        for (int i = 0; i < ido; i++) {
          const cplx a = CC(i, 0, k), b = CC(i, 1, k), c = CC(i, 2, k), d = CC(i, 3, k),
                     e = CC(i, 4, k);
          const cplx s1 = b + e, d1 = b - e, s2 = c + d, d2 = c - d;
          const cplx t1 = {a.r + kTr11 * s1.r + kTr12 * s2.r, a.i + kTr11 * s1.i + kTr12 * s2.i};
          const cplx t2 = {a.r + kTr12 * s1.r + kTr11 * s2.r, a.i + kTr12 * s1.i + kTr11 * s2.i};
          const cplx u1 = {kTi11 * d1.r + kTi12 * d2.r, kTi11 * d1.i + kTi12 * d2.i};
          const cplx u2 = {kTi12 * d1.r - kTi11 * d2.r, kTi12 * d1.i - kTi11 * d2.i};
          const cplx r1 = {-sign * u1.i, sign * u1.r}, r2 = {-sign * u2.i, sign * u2.r};
          CH(i, k, 0) = a + s1 + s2;
          CH(i, k, 1) = tw(1, i, t1 + r1);
          CH(i, k, 4) = tw(4, i, t1 - r1);
          CH(i, k, 2) = tw(2, i, t2 + r2);
          CH(i, k, 3) = tw(3, i, t2 - r2);
        }
      return;
    default: {
      // Roots of unity of order ip: the first pair of each twiddle block.
      auto root = [&](int r) {
        if (r == 0) return cplx{1.0, 0.0};
        const cplx w = wa[(r - 1) * ido];
        return cplx{w.r, sign * w.i};
      };
      for (int k = 0; k < l1; k++)
        for (int i = 0; i < ido; i++)
          for (int m = 0; m < ip; m++) {
            cplx acc = CC(i, 0, k);
            for (int j = 1; j < ip; j++) acc = acc + mul(CC(i, j, k), root((j * m) % ip));
            CH(i, k, m) = tw(m, i, acc);
          }
      return;
    }
  }
}

// w_k = exp(sign * 2 pi i k / n).
cplx unit_root(int k, int n, double sign) {
  const double a = kTwoPi * k / n;
  return cplx{std::cos(a), sign * std::sin(a)};
}

// Successive powers w^k of w = exp(sign * 2 pi i / n), by rotation, taken
// afresh from cos and sin every 32 steps so that rounding cannot build up.
class RootWalker {
 public:
  RootWalker(int n, double sign) : n_(n), sign_(sign), step_(unit_root(1, n, sign)) {}
  cplx next() {
    k_++;
    cur_ = (k_ % 32 == 0 || k_ == 1) ? unit_root(k_, n_, sign_) : mul(cur_, step_);
    return cur_;
  }
  cplx first() { return cplx{1.0, 0.0}; }

 private:
  int n_;
  double sign_;
  cplx step_;
  cplx cur_{1.0, 0.0};
  int k_ = 0;
};

// Real transforms of odd length through a full complex transform.
void real_forward_odd(int n, double *r) {
  std::vector<double> buf(2 * static_cast<std::size_t>(n) + 4 * static_cast<std::size_t>(n) + 15);
  double *c = buf.data(), *w = buf.data() + 2 * n;
  for (int j = 0; j < n; j++) {
    c[2 * j] = r[j];
    c[2 * j + 1] = 0.0;
  }
  cffti(n, w);
  cfftf(n, c, w);
  r[0] = c[0];
  for (int k = 1; 2 * k < n; k++) {
    r[2 * k - 1] = c[2 * k];
    r[2 * k] = c[2 * k + 1];
  }
}

void real_backward_odd(int n, double *r) {
  std::vector<double> buf(2 * static_cast<std::size_t>(n) + 4 * static_cast<std::size_t>(n) + 15);
  double *c = buf.data(), *w = buf.data() + 2 * n;
  c[0] = r[0];
  c[1] = 0.0;
  for (int k = 1; 2 * k < n; k++) {
    c[2 * k] = r[2 * k - 1];
    c[2 * k + 1] = r[2 * k];
    c[2 * (n - k)] = r[2 * k - 1];
    c[2 * (n - k) + 1] = -r[2 * k];
  }
  cffti(n, w);
  cfftb(n, c, w);
  for (int j = 0; j < n; j++) r[j] = c[2 * j];
}

}  // namespace

void cffti(int n, double *wsave) {
  if (n == 1) return;
  check_region(wsave, complex_wsave_doubles(n));
  int *ifac = factor_slot(wsave, 4 * n);
  factorize(n, ifac, kComplexTrials);
  complex_twiddles(n, ifac, wsave + 2 * n);
}

void cfftf1(int n, double *c, double *ch, const double *wa, const int *ifac, int sign) {
  if (n == 1) return;
  // The stages' twiddles add up to n - 1 complex numbers.
  check_region(c, 2 * static_cast<std::size_t>(n));
  check_region(ch, 2 * static_cast<std::size_t>(n));
  check_region(wa, 2 * (static_cast<std::size_t>(n) - 1));
  cplx *src = reinterpret_cast<cplx *>(c);
  cplx *dst = reinterpret_cast<cplx *>(ch);
  const cplx *w = reinterpret_cast<const cplx *>(wa);
  int l1 = 1;
  bool in_scratch = false;
  for (int k = 0; k < ifac[1]; k++) {
    const int ip = ifac[k + 2];
    const int ido = n / (l1 * ip);
    pass(ido, l1, ip, src, dst, w, static_cast<double>(sign));
    std::swap(src, dst);
    in_scratch = !in_scratch;
    w += (ip - 1) * ido;
    l1 *= ip;
  }
  if (in_scratch) std::memcpy(c, ch, sizeof(double) * 2 * static_cast<std::size_t>(n));
}

void cfftf(int n, double *c, double *wsave) {
  if (n == 1) return;
  check_region(wsave, complex_wsave_doubles(n));
  cfftf1(n, c, wsave, wsave + 2 * n, factor_slot(wsave, 4 * n), -1);
}

void cfftb(int n, double *c, double *wsave) {
  if (n == 1) return;
  check_region(wsave, complex_wsave_doubles(n));
  cfftf1(n, c, wsave, wsave + 2 * n, factor_slot(wsave, 4 * n), +1);
}

void rffti(int n, double *wsave) {
  if (n == 1) return;
  check_region(wsave, real_wsave_doubles(n));
  factorize(n, factor_slot(wsave, 2 * n), kRealTrials);
  if (n % 2 == 0) {
    const int h = n / 2;
    int hfac[32];
    factorize(h, hfac, kComplexTrials);
    complex_twiddles(h, hfac, wsave + n);
  }
}

void rfftf(int n, double *r, double *wsave) {
  if (n == 1) return;
  check_region(r, static_cast<std::size_t>(n));
  check_region(wsave, real_wsave_doubles(n));
  if (n % 2 != 0) {
    real_forward_odd(n, r);
    return;
  }
  const int h = n / 2;
  int hfac[32];
  factorize(h, hfac, kComplexTrials);
  // Complex transform of z_j = r(2j) + i r(2j+1), in place.
  cfftf1(h, r, wsave, wsave + n, hfac, -1);
  const cplx *Z = reinterpret_cast<const cplx *>(r);
  double *out = wsave;  // scratch, n doubles
  out[0] = Z[0].r + Z[0].i;
  out[n - 1] = Z[0].r - Z[0].i;
  // X(k) = F(k) + w^k G(k) with F = (Z(k) + conj Z(h-k))/2,
  // G = (Z(k) - conj Z(h-k))/(2i), w = exp(-2 pi i/n).
  RootWalker roots(n, -1.0);
  for (int k = 1; 2 * k <= h; k++) {
    const cplx a = Z[k], b = Z[h - k];
    const cplx F = {0.5 * (a.r + b.r), 0.5 * (a.i - b.i)};
    const cplx G = {0.5 * (a.i + b.i), -0.5 * (a.r - b.r)};
    const cplx w = roots.next();
    const cplx wg = mul(w, G);
    out[2 * k - 1] = F.r + wg.r;
    out[2 * k] = F.i + wg.i;
    if (h - k != k) {
      // X(h-k) = conj(F(k)) - conj(w^k G(k))
      out[2 * (h - k) - 1] = F.r - wg.r;
      out[2 * (h - k)] = -F.i + wg.i;
    }
  }
  std::memcpy(r, out, sizeof(double) * static_cast<std::size_t>(n));
}

void rfftb1(int n, double *c, double *ch, const double *wa, const int *ifac) {
  (void)ifac;  // the half-length factors are derived from n
  if (n == 1) return;
  check_region(c, static_cast<std::size_t>(n));
  if (n % 2 != 0) {
    real_backward_odd(n, c);
    return;
  }
  const int h = n / 2;
  check_region(ch, static_cast<std::size_t>(n));
  check_region(wa, 2 * (static_cast<std::size_t>(h) - 1));
  // X(k) for 0 <= k <= h from the packed order; Z'(k) = 2 Z(k) =
  // (X(k) + conj X(h-k)) + i exp(2 pi i k/n) (X(k) - conj X(h-k)).
  auto X = [&](int k) -> cplx {
    if (k == 0) return cplx{c[0], 0.0};
    if (k == h) return cplx{c[n - 1], 0.0};
    return cplx{c[2 * k - 1], c[2 * k]};
  };
  cplx *Z = reinterpret_cast<cplx *>(ch);
  RootWalker roots(n, +1.0);
  for (int k = 0; k < h; k++) {
    const cplx a = X(k), b = X(h - k);
    const cplx s = {a.r + b.r, a.i - b.i}, d = {a.r - b.r, a.i + b.i};
    const cplx wd = mul(k == 0 ? roots.first() : roots.next(), d);
    Z[k] = cplx{s.r - wd.i, s.i + wd.r};
  }
  std::memcpy(c, ch, sizeof(double) * static_cast<std::size_t>(n));
  int hfac[32];
  factorize(h, hfac, kComplexTrials);
  cfftf1(h, c, ch, wa, hfac, +1);
}

void rfftb(int n, double *r, double *wsave) {
  if (n == 1) return;
  check_region(r, static_cast<std::size_t>(n));
  check_region(wsave, real_wsave_doubles(n));
  rfftb1(n, r, wsave, wsave + n, factor_slot(wsave, 2 * n));
}
