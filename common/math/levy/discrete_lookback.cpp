// Discrete Hilbert projection and the extremum recursion of the lookback
// pricers.
#include "common/math/levy/discrete_lookback.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "common/memory_budget.h"
#include "common/size_limits.h"
#include "kova/kova_fft.h"

namespace {

using cx = std::complex<double>;

// The projection P of order N as a circular convolution of length 4N: the
// transform of its circulant column is computed once and every product then
// costs one forward and one inverse transform.
class HilbertProjection {
 public:
  HilbertProjection(const std::vector<cx> &U, const std::vector<cx> &L)
      : N_(static_cast<int>(U.size())),
        len_(4 * N_),
        column_(static_cast<std::size_t>(len_)),
        work_(static_cast<std::size_t>(len_)),
        wsave_(4 * static_cast<std::size_t>(len_) + 15) {
    column_[0] = 0.5;
    for (int k = 0; k < N_; k++) {
      const int d = 2 * k + 1;
      column_[d] = U[k];
      column_[len_ - d] = L[k];
    }
    cffti(len_, wsave_.data());
    cfftf(len_, reinterpret_cast<double *>(column_.data()), wsave_.data());
  }

  // out = P v; v and out may be the same vector.
  void apply(const std::vector<cx> &v, std::vector<cx> &out) {
    const std::size_t size = 2 * static_cast<std::size_t>(N_) + 1;
    std::copy(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(size), work_.begin());
    std::fill(work_.begin() + static_cast<std::ptrdiff_t>(size), work_.end(), cx(0.0));
    double *w = reinterpret_cast<double *>(work_.data());
    cfftf(len_, w, wsave_.data());
    for (int j = 0; j < len_; j++) work_[j] *= column_[j];
    cfftb(len_, w, wsave_.data());
    out.resize(size);
    const double scale = 1.0 / len_;
    for (std::size_t j = 0; j < size; j++) out[j] = work_[j] * scale;
  }

 private:
  int N_, len_;
  std::vector<cx> column_, work_;
  std::vector<double> wsave_;
};

}  // namespace

std::vector<cx> toep_upper(int N) {
  std::vector<cx> U(static_cast<std::size_t>(N));
  for (int k = 0; k < N; k++) U[k] = cx(0.0, 1.0 / (M_PI * (2.0 * k + 1.0)));
  return U;
}

void toep(const std::vector<cx> &U, const std::vector<cx> &L, const std::vector<cx> &v,
          std::vector<cx> &out) {
  HilbertProjection P(U, L);
  P.apply(v, out);
}

std::size_t discrete_extremum_bytes(long long N) {
  // A, B, two factor vectors (2N + 1 each), U and L (N each), the circulant
  // transform and the work vector (4N each) and the transform workspace.
  const long long grid = 2 * N + 1;
  return quorvel_bytes(4 * grid + 2 * N + 8 * N, sizeof(cx)) +
         quorvel_bytes(16 * N + 15, sizeof(double));
}

cx discrete_extremum_moment(const LevyWalkCf &phi, int N, int n, double x0, double dt, double h,
                            double a) {
  const std::size_t size = 2 * static_cast<std::size_t>(N) + 1;
  const std::vector<cx> U = toep_upper(N);
  std::vector<cx> L(U.size());
  for (std::size_t k = 0; k < U.size(); k++) L[k] = -U[k];
  HilbertProjection P(U, L);

  const cx I(0.0, 1.0);
  const cx phi_a = phi(dt, -I * a);
  // Per-step factors: the tilted characteristic function of -s dX for A and
  // the plain one, over the tilt's normaliser, for the weighted law B.
  std::vector<cx> tilt_A(size), tilt_B(size), A(size), B(size);
  const double x = std::max(x0, 0.0);
  for (std::size_t j = 0; j < size; j++) {
    const double xi = h * (static_cast<double>(j) - N);
    tilt_A[j] = phi(dt, -xi - I * a) / phi_a;
    tilt_B[j] = phi(dt, cx(-xi)) / phi_a;
    A[j] = std::exp(I * (xi * x)) * tilt_A[j];
    B[j] = std::exp((a + I * xi) * x);
  }
  P.apply(A, A);
  for (std::size_t j = 0; j < size; j++) B[j] *= tilt_B[j];
  P.apply(B, B);
  cx c = 1.0 - A[N];
  for (int step = 1; step < n; step++) {
    for (std::size_t j = 0; j < size; j++) {
      A[j] = (A[j] + c) * tilt_A[j];
      B[j] = (B[j] + c) * tilt_B[j];
    }
    P.apply(A, A);
    P.apply(B, B);
    c = 1.0 - A[N];
  }
  return (B[N] + c) * phi(n * dt, -I * a);
}

double discrete_lookback_price(bool floating, bool call, double m0, double K, double S0, double T,
                               double r, double q,
                               const std::function<cx(double a, double x0)> &moment) {
  const double dr = std::exp(-r * T), dq = std::exp(-q * T);
  // The maximum runs for the floating put and the fixed call, the minimum
  // for the floating call and the fixed put.
  const bool maximum = floating ? !call : call;
  // Starting level per unit of spot: the extremum so far, bounded by the
  // strike for the fixed members.
  const double level = (floating ? m0 : (maximum ? std::max(m0, K) : std::min(m0, K))) / S0;
  double R;
  if (maximum) {
    // A level at or below 0 is below every price: the walk starts at 0.
    const double x0 = level > 0.0 ? std::log(level) : 0.0;
    R = moment(1.0, x0).real();
  } else if (level > 0.0) {
    R = moment(-1.0, -std::log(level)).real();
  } else {
    R = level;
  }
  if (floating) return call ? S0 * (dq - dr * R) : S0 * (dr * R - dq);
  return call ? dr * (S0 * R - K) : dr * (K - S0 * R);
}

int lookback_resolved_truncation(const char *method, const char *param, long long N, double spot,
                                 const std::function<bool(long long)> &fits,
                                 const std::function<int(long long, double *)> &price_at,
                                 double *value) {
  constexpr double kTolerance = 0.01;
  constexpr long long kSearchShare = 16;
  const auto settled = [spot](double a, double b) {
    return std::isfinite(a) && std::isfinite(b) &&
           std::fabs(a - b) <= kTolerance * std::max(std::fabs(b), 1e-4 * spot);
  };
  double here = 0.0;
  if (const int err = price_at(N, &here)) return err;
  if (!fits(2 * N)) {
    *value = here;
    return 0;
  }
  bool settled_below = false;
  if (N >= 2) {
    double below = 0.0;
    if (const int err = price_at(N / 2, &below)) return err;
    settled_below = settled(below, here);
  }
  double above = 0.0;
  if (const int err = price_at(2 * N, &above)) return err;
  if (settled_below && settled(here, above)) {
    *value = here;
    return 0;
  }
  // Upwards: a level is resolved once it settles against both neighbours.
  // The search stops at the levels of a sixteenth of the largest that fits,
  // so that a recursion that settles nowhere (a law whose tilted tails no
  // grid within reach holds) is refused in seconds, not after a minute; a
  // larger level asked for is still priced and checked as above.
  const auto searched = [&fits](long long level) {
    return fits(kSearchShare * level);
  };
  long long low = 2 * N;
  bool settled_low = settled(here, above);
  here = above;
  while (searched(2 * low)) {
    double next = 0.0;
    if (const int err = price_at(2 * low, &next)) return err;
    if (settled_low && settled(here, next)) {
      long long top = low;
      while (fits(2 * top)) top *= 2;
      return quorvel_count_range_check(
          method, param, N, low, top,
          "(powers of 2: a smaller level does not resolve the transform of the monitored walk, "
          "its price moving by more than 1% when halved or doubled)");
    }
    settled_low = settled(here, next);
    low *= 2;
    here = next;
  }
  char why[192];
  std::snprintf(why, sizeof why,
                "(the recursion does not settle at the levels searched, up to %lld, a "
                "sixteenth of the largest priced in about a minute on these dates)",
                low);
  return quorvel_count_range_check(method, param, N, 1, 0, why);
}
