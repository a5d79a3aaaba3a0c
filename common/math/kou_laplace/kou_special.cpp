/*
 * Evaluates the repeated normal integrals Hh_n, the integrals I_n built on them with their
 * derivatives in c, the normal density and small factorials. Hh0 starts the recursion in Hhn, and
 * I0, In and dIn use one or the other at y = beta c - delta, so a change in Hh0 reaches all of
 * them. branch_of first decides which closed form fits the signs of alpha and beta, and a pair
 * without one is refused.
 */
#include "common/math/kou_laplace/kou_special.h"

#include <cmath>

#include "common/error_msg.h"

const long double SQRTHL = 0.707106781186547524400844362104849039L;

namespace {

// sqrt(2 pi), from 2 pi rounded to double.
const long double SQRT2PI = std::sqrt(static_cast<long double>(6.283185307179586));

const char *const MSG_I0 = "Fonction long double I0, parametres incorrects ";
const char *const MSG_IN = "Fonction long double In : parametres non valides ";
const char *const MSG_FACT = "Fonction int fact(const int & n) : parametre non valide ";

void set_status(int *status, int value) {
  if (status) *status = value;
}

void refuse(const char *msg, int *status) {
  Fprintf(0, "%s\n", msg);
  set_status(status, COMPUTATION_FAILED);
}

// Which closed form of I_n applies to (alpha, beta).
enum class IBranch { Positive, Negative, AlphaZero, Invalid };

// Positive and Negative refer to beta: alpha = -1 with beta = 2 is Positive. For beta < 0 with
// alpha >= 0 the integral over [c, inf) diverges, since Hh_n(beta x - delta) no longer decays, and
// beta = 0 would be a divisor in the closed forms.
IBranch branch_of(long double alpha, long double beta) {
  if (alpha != 0 && beta > 0) return IBranch::Positive;
  if (alpha < 0 && beta < 0) return IBranch::Negative;
  if (alpha == 0 && beta > 0) return IBranch::AlphaZero;
  return IBranch::Invalid;
}

// e^(alpha delta/beta + alpha^2/(2 beta^2))/beta: the factor of the second
// term of the closed forms.
long double second_factor(long double alpha, long double beta, long double delta) {
  return std::exp(alpha * delta / beta + alpha * alpha / (2 * beta * beta)) / beta;
}

// I_0 by the closed form of its branch (Invalid excluded).
long double i0_closed(IBranch br, long double c, long double alpha, long double beta,
                      long double delta, long double h0) {
  // Integration by parts yields the two terms below, and completing the square in the exponent
  // shifts y to z. h0 has to be Hh0(y); it is passed in so that In can reuse the entry Hhn has
  // already computed.
  const long double y = beta * c - delta;
  if (br == IBranch::AlphaZero) return (std::exp(-y * y / 2) - y * h0) / beta;
  const long double z = y - alpha / beta;
  const long double first = -(std::exp(alpha * c) / alpha) * h0;
  const long double second = (beta / alpha) * second_factor(alpha, beta, delta);
  if (br == IBranch::Positive) return first + second * Hh0(z);
  return first - second * Hh0(-z);
}

}  // namespace

long double dnorm(long double x) { return std::exp(-x * x / 2) / SQRT2PI; }

long double Hh0(const long double &x) {
  const long double z = x * SQRTHL;
  const long double az = std::fabs(z);
  long double phi;  // Phi(-x)
  // Taking erfc(az) directly keeps the relative accuracy of a small upper tail, which 1 - erf
  // would lose. For x = -1, az is 0.7071, erfc gives 0.1587 and the mirror step turns it into
  // 0.8413.
  if (az < 0.25L) {
    phi = 0.5L + 0.5L * std::erf(-z);
  } else {
    // Between 0.25 and 1.25 and in the tail alike: the extended-precision
    // complementary error function, mirrored for negative z.
    phi = 0.5L * std::erfc(az);
    if (z < 0) phi = 1.0L - phi;
  }
  return SQRT2PI * phi;
}

std::vector<long double> Hhn(const long double &x, const int &n, int *status) {
  if (n < 1) {
    set_status(status, COMPUTATION_FAILED);
    return {};
  }
  set_status(status, QUORVEL_OK);
  std::vector<long double> h(static_cast<size_t>(n), 0.0L);
  h[0] = Hh0(x);
  long double prev2 = std::exp(-x * x / 2);  // Hh_(-1)
  for (int j = 1; j < n; ++j) {
    const long double g = (prev2 - x * h[j - 1]) / static_cast<double>(j);
    // Hh_j is positive, so a negative g is pure rounding error, and going on would feed it into
    // every later order. At x = 0 the entries run 1.2533, 1, 0.6267.
    if (g < 0) break;  // this entry and every later one stay 0
    h[j] = g;
    prev2 = h[j - 1];
  }
  return h;
}

long double I0(const long double &c, const long double &alpha, const long double &beta,
               const long double &delta, int *status) {
  const IBranch br = branch_of(alpha, beta);
  if (br == IBranch::Invalid) {
    refuse(MSG_I0, status);
    return 0.0L;
  }
  set_status(status, QUORVEL_OK);
  return i0_closed(br, c, alpha, beta, delta, Hh0(beta * c - delta));
}

std::vector<long double> In(const long double &c, const long double &alpha, const long double &beta,
                            const long double &delta, const int &n, int *status) {
  const IBranch br = branch_of(alpha, beta);
  if (n < 1) {
    refuse(MSG_IN, status);
    return {};
  }
  if (br == IBranch::Invalid) {
    refuse(MSG_IN, status);
    return std::vector<long double>(static_cast<size_t>(n), NAN);
  }
  set_status(status, QUORVEL_OK);
  const long double y = beta * c - delta;
  std::vector<long double> out(static_cast<size_t>(n));
  if (br == IBranch::AlphaZero) {
    // Each I_k needs the order above it here, hence n + 1 entries: n = 3 reads h[1] to h[3].
    const std::vector<long double> h = Hhn(y, n + 1);
    for (int k = 0; k < n; ++k) out[k] = h[k + 1] / beta;
    return out;
  }
  const std::vector<long double> h = Hhn(y, n);
  const long double r = beta / alpha;
  const long double e = std::exp(alpha * c) / alpha;
  out[0] = std::fmax(i0_closed(br, c, alpha, beta, delta, h[0]), 0.0L);
  // The integrand is positive, so a negative entry can only be cancellation; the cut value also
  // feeds the next order. With c = delta = 0, alpha = -1 and beta = 1, out[0] is 0.5976 and out[1]
  // = -0.5976 + 1 = 0.4024.
  for (int k = 1; k < n; ++k) out[k] = std::fmax(r * out[k - 1] - e * h[k], 0.0L);
  return out;
}

std::vector<long double> dIn(const long double &c, const long double &alpha,
                             const long double &beta, const long double &delta, const int &n,
                             int *status) {
  const IBranch br = branch_of(alpha, beta);
  if (n < 1) {
    refuse(MSG_IN, status);
    return {};
  }
  if (br == IBranch::Invalid) {
    refuse(MSG_IN, status);
    return std::vector<long double>(static_cast<size_t>(n), NAN);
  }
  set_status(status, QUORVEL_OK);
  const long double y = beta * c - delta;
  const std::vector<long double> h = Hhn(y, n);
  std::vector<long double> out(static_cast<size_t>(n));
  if (br == IBranch::AlphaZero) {
    for (int k = 0; k < n; ++k) out[k] = -h[k];
    return out;
  }
  // Entry k = -E S_k + r E (r^k h_(-1) + T_k) - r^(k+1) beta C phi(z), with
  // S_k = sum_(i<=k) r^(k-i) h_i and T_k = S_(k-1) (T_0 = 0).
  const long double r = beta / alpha;
  const long double E = std::exp(alpha * c);
  const long double C = SQRT2PI * second_factor(alpha, beta, delta);
  const long double hm1 = std::exp(-y * y / 2);
  // In exact arithmetic the hm1 and phiz terms cancel and entry k equals -e^(alpha c) h_k, the
  // negated integrand at c, which is a handy check after a change. The formula is the same for
  // either sign of beta, so no further branch is needed.
  const long double phiz = dnorm(y - alpha / beta);
  long double S_prev = 0.0L;  // S_(k-1), which is T_k
  long double rk = 1.0L;      // r^k
  for (int k = 0; k < n; ++k) {
    const long double S = r * S_prev + h[k];
    out[k] = -E * S + r * E * (rk * hm1 + S_prev) - rk * r * beta * C * phiz;
    // Updated only after out[k] has read the old value as T_k.
    S_prev = S;
    rk *= r;
  }
  return out;
}

uint64_t fact_dia(const int &n, int *status) {
  // 20! is about 2.4e18 and fits in 64 bits, 21! does not. The 0 returned on refusal is no
  // factorial, so bin_dia can test for it.
  if (n < 0 || n > 20) {
    refuse(MSG_FACT, status);
    return 0;
  }
  set_status(status, QUORVEL_OK);
  uint64_t f = 1;
  for (int i = 2; i <= n; ++i) f *= static_cast<uint64_t>(i);
  return f;
}

uint64_t bin_dia(const int &n, const int &k, int *status) {
  set_status(status, QUORVEL_OK);
  if (n < 0 || k < 0 || n < k) return 0;
  if (n == k) return 1;
  const uint64_t fn = fact_dia(n, status);
  if (fn == 0) return 0;
  // The divisor cannot overflow, as it divides fn exactly: C(5, 2) = 120 / (2 * 6) = 10.
  return fn / (fact_dia(k) * fact_dia(n - k));
}
