// Discrete Asian call by density recursion on a Gauss-Legendre grid.
#include "common/math/levy/discrete_asian.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

#include "common/error_msg.h"
#include "common/math/functions/cubic_spline.h"
#include "common/math/functions/gauss_legendre.h"
#include "common/math/functions/special_functions.h"
#include "common/math/levy/levy_complex.h"
#include "common/math/levy/levy_increments.h"
#include "common/math/levy_pide/fourier_helpers.h"
#include "common/math/utilities/index_range_arrays.h"
#include "common/memory_budget.h"

using levy_cx::cx;
using levy_cx::from;
using levy_cx::I;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.14159265358979323846;
constexpr long kWideningCap = 100000;
constexpr int kCutoffCap = 200;
// Number of moments and standard deviations of every entry point.
constexpr int kMoments = 10;
constexpr double kStdDevs = 10.0;

// Owners of the index-range arrays, freed on every return.
struct DVec {
  double *v;
  long lo, hi;
  DVec(long l, long h) : v(dvector(l, h)), lo(l), hi(h) {}
  ~DVec() {
    if (v) free_dvector(v, lo, hi);
  }
  DVec(const DVec &) = delete;
  DVec &operator=(const DVec &) = delete;
};
struct DMat {
  double **m;
  long rl, rh, cl, ch;
  DMat(long a, long b, long c, long d) : m(dmatrix(a, b, c, d)), rl(a), rh(b), cl(c), ch(d) {}
  ~DMat() {
    if (m) free_dmatrix(m, rl, rh, cl, ch);
  }
  DMat(const DMat &) = delete;
  DMat &operator=(const DMat &) = delete;
};

inline bool power_of_two(long N) { return N >= 2 && (N & (N - 1)) == 0; }

// Bound on the expected sum beyond the upper limit, relative to E[1 + Z_n]:
// the payoff grows like Z_n, so this bounds the price left out by the cut.
constexpr double kPayoffTailTol = 1e-7;
// Farthest the payoff bound may move the upper limit beyond the probability
// bound (a factor of about 3000 on Z_n): a law whose right tail has almost
// no exponential moment beyond the first keeps a grid fine enough to price.
constexpr double kPayoffTailReach = 8.0;
// Step and largest of the exponents p > 1 tried in the payoff bound (a
// light tail needs a high moment for a tight bound).
constexpr double kExponentStep = 0.25;
constexpr double kMaxExponent = 40.0;
// Mass a column of the transition matrix may carry beyond 1 (the quadrature
// of a resolved density is within some 1e-3 of its integral).
constexpr double kColumnMassSlack = 5e-3;

// Supremum of the exponents p with E[exp(p X)] finite, for the models whose
// transform is finite on a bounded range only (NIG: alpha - beta; CGMY: M;
// double exponential: eta1); infinity otherwise. Values of the transform
// beyond it are not moments (a principal-branch power of a negative number).
double exponential_moment_limit(int code, const double *params) {
  switch (code) {
    case 2:
      return params[1] - params[2];
    case 5:
      return params[3];
    case 6:
      return params[4];
    default:
      return std::numeric_limits<double>::infinity();
  }
}

// log E[exp(p X)] over one step when it is a usable moment (finite,
// positive, real); NaN otherwise.
double log_exponential_moment(int code, const double *params, double r, double Dt, double p) {
  const dcomplex v = cfrn(code, params, r, Dt, dcomplex{0.0, -p});
  if (!std::isfinite(v.r) || !std::isfinite(v.i) || !(v.r > 0.0) || std::fabs(v.i) > 1e-9 * v.r)
    return kNaN;
  return std::log(v.r);
}

// Smallest u for which the bound E[Z_n 1{Z_n > e^u}] <= E[Z_n^p] e^((1 - p) u)
// is at most tol, over the exponents p = 1 + kExponentStep, ... up to
// kMaxExponent and below the law's exponential-moment limit. Z_n is the sum
// over k = 1..n of exp(X_1 + ... + X_k), so by Minkowski's inequality
// E[Z_n^p]^(1/p) <= sum_k E[exp(p X)]^(k/p), which holds for every real
// p >= 1 (the integer moments would confine p to integers, and a heavy right
// tail leaves few of them finite). Infinity when no exponent is usable.
double payoff_tail_limit(int code, int n, const double *params, double r, double Dt, double tol) {
  const double limit = exponential_moment_limit(code, params);
  const double top = std::min(kMaxExponent, limit);
  double best = std::numeric_limits<double>::infinity();
  const int steps = static_cast<int>(std::ceil((top - 1.0) / kExponentStep));
  for (int i = 1; i <= steps; ++i) {
    // The last exponent sits just inside an open moment range.
    const double p = (i == steps) ? (top < limit ? top : 1.0 + (top - 1.0) * (1.0 - 1e-3))
                                  : 1.0 + i * kExponentStep;
    if (!(p > 1.0)) break;
    const double lphi = log_exponential_moment(code, params, r, Dt, p);
    if (std::isnan(lphi)) break;  // beyond the range of finite moments
    // log of sum_k exp(k lphi / p), summed from its largest term.
    const double a = lphi / p;
    const double lead = a > 0.0 ? n * a : a;
    double s = 0.0;
    for (int k = 1; k <= n; ++k) s += std::exp(k * a - lead);
    const double log_moment = p * (lead + std::log(s));
    const double u = (log_moment - std::log(tol)) / (p - 1.0);
    if (u < best) best = u;
  }
  return best;
}

// Bytes of a dmatrix of r x c doubles (elements and row pointers).
std::size_t dmatrix_bytes(long r, long c) {
  return quorvel_size_sum(quorvel_size_bytes(quorvel_size_product({r, c}), sizeof(double)),
                          quorvel_size_bytes(quorvel_size_product({r}), sizeof(double *)));
}

// Working storage of a table of N points: samples and chirp (two sets of 2N
// complex rows), table values and abscissae.
std::size_t table_bytes(long N) {
  const std::size_t rows = dmatrix_bytes(2 * N, 2);
  return quorvel_size_sum(quorvel_size_sum(rows, rows),
                          quorvel_size_bytes(quorvel_size_product({2, N}), sizeof(double)));
}

void set_status(int *status, int code) {
  if (status) *status = code;
}

double fail(int *status, int code, double *delta_out) {
  set_status(status, code);
  if (delta_out) *delta_out = kNaN;
  return kNaN;
}

// Sample of type 1 to 7 of the characteristic function at frequency u.
cx sample(int type, int code, const double *params, double r, double Dt, double u, double alpha) {
  const dcomplex w{u, 0.0};
  switch (type) {
    case 1:
      return from(cfrn(code, params, r, Dt, w));
    case 2:
      return from(cfrncall(code, params, r, Dt, w, alpha));
    case 3:
      return from(cfrncall(code, params, r, Dt, w, -alpha));
    case 4:
      return from(cfCDF(code, params, Dt, w, alpha));
    case 5:
      return from(cfLevy(code, params, Dt, w));
    case 6:
      return from(cfrnshifted(code, params, alpha, r, Dt, w));
    case 7:
      return from(cfrnstandardized(code, params, r, Dt, w));
    default:
      return cx(kNaN, kNaN);
  }
}

// The table value at x from the real part g of the inverse transform.
double table_value(int type, double x, double g, double alpha) {
  switch (type) {
    case 2:
      return std::exp(-alpha * x) * g;
    case 3:
      return std::exp(alpha * x) * g;
    case 4:
      return 1.0 - std::exp(-alpha * x) * g;
    default:
      return g;
  }
}

}  // namespace

// ---- integration limits ---------------------------------------------------

void newmomentsAM(int code, int m, int n, const double *params, double **mom, double r, double Dt) {
  for (int j = 1; j <= m; ++j) mom[1][j] = cfrn(code, params, r, Dt, dcomplex{0.0, -1.0 * j}).r;
  for (int i = 2; i <= n; ++i) {
    for (int j = 1; j <= m; ++j) {
      double s = 1.0;
      for (int k = 1; k <= j; ++k) s += bico(j, k) * mom[i - 1][k];
      mom[i][j] = mom[1][j] * s;
    }
  }
}

void newmomentsArithM(int n, const double *in, double *out) {
  const double scale = n + 1.0;
  for (int k = 1; k <= 5; ++k) {
    double s = 1.0;  // j = 0: C(k, 0) in[0] with in[0] = 1
    for (int j = 1; j <= k; ++j) s += bico(k, j) * in[j];
    out[k] = s / std::pow(scale, k);
  }
}

double boundAM(int m, const double *mom, double x) {
  double bound = 1.0;
  for (int j = 1; j <= m; ++j) {
    const double b = mom[j] * std::exp(-j * x);
    if (b < bound) bound = b;
  }
  return bound;
}

int findlowuplimit(int code, int m, int n, const double *params, double *limits, double r,
                   double Dt, double c_low, double c_up) {
  DMat mom(1, n, 1, m);
  if (mom.m == nullptr) return 0;
  newmomentsAM(code, m, n, params, mom.m, r, Dt);
  const double mu = mom.m[n][1];
  const double v = mom.m[n][2] - mu * mu;
  double upper = std::log(mu + c_up * std::sqrt(v));
  bool capped = false;
  long steps = 0;
  if (std::isfinite(upper)) {
    while (boundAM(m, mom.m[n], upper) > 1e-5) {
      if (++steps > kWideningCap) {
        capped = true;
        break;
      }
      upper += 0.15;
    }
  }
  const double m1 = MomentsLevy(code, 1, params, r, Dt);
  const double s = std::sqrt(MomentsLevy(code, 2, params, r, Dt) - m1 * m1);
  double a = m1 - c_low * s;
  double b = m1 + c_low * s;
  if (std::isfinite(a) && std::isfinite(b)) {
    steps = 0;
    while (BoundLowerTailLevy(code, m, params, -a, r, Dt) > 1e-8) {
      if (++steps > kWideningCap) {
        capped = true;
        break;
      }
      a -= 0.05;
    }
    steps = 0;
    while (BoundUpperTailLevy(code, m, params, b, r, Dt) > 1e-8) {
      if (++steps > kWideningCap) {
        capped = true;
        break;
      }
      b += 0.05;
    }
  }
  const double lower = -std::max(std::fabs(a), b);
  limits[1] = lower;
  limits[2] = upper;
  if (capped || !std::isfinite(lower) || !std::isfinite(upper)) return 0;
  return 1;
}

// ---- tables of the increment's density ------------------------------------

namespace {

// 0 when a table of N points is a power of 2 up to 2^most; otherwise the
// refusal and COMPUTATION_FAILED.
int table_size_check(const char *table, long N, int most) {
  if (power_of_two(N) && N <= (1L << most)) return 0;
  Fprintf(0, "The %s table of the increment has %ld points; it takes a power of 2 up to 2^%d\n",
          table, N, most);
  return COMPUTATION_FAILED;
}

}  // namespace

double find_umax_cf(int code, const double *params, double r, double Dt) {
  double u = 5.0;
  for (int k = 0; k < kCutoffCap; ++k) {
    u *= 1.5;
    if (std::abs(from(cfrn(code, params, r, Dt, dcomplex{u, 0.0}))) <= 1e-10)
      return 0.5 * (u / 1.5 + u);
  }
  return kNaN;
}

int TableIFRT(int type, int code, long N, const double *params, double *f_out, double *x_out,
              double r, double Dt, double L, double alpha) {
  if (const int err = table_size_check("density", N, 29)) return err;
  if (quorvel_check_budget(table_bytes(N)) != 0) return MEMORY_ALLOCATION_FAILURE;
  const double umax = find_umax_cf(code, params, r, Dt);
  if (!std::isfinite(umax)) {
    Fprintf(0,
            "The characteristic function of the increment does not decay below 1e-10 within "
            "its frequency range at these model parameters: no density table\n");
    return COMPUTATION_FAILED;
  }
  const double du = umax / N;
  const double dx = 2.0 * L / N;
  const double beta = dx * du / (2.0 * kPi);
  const long N2 = 2 * N;
  DMat y(0, N2 - 1, 0, 1), v(0, N2 - 1, 0, 1);
  if (y.m == nullptr || v.m == nullptr) return MEMORY_ALLOCATION_FAILURE;
  for (long i = 0; i < N; ++i) {
    const double u = i * du;
    const double weight = (i == 0 || i == N - 1) ? 0.5 : 1.0;
    const cx z =
        sample(type, code, params, r, Dt, u, alpha) * std::exp(I * (u * L)) * (weight * du / kPi);
    const double ph = kPi * beta * static_cast<double>(i) * static_cast<double>(i);
    const cx yi = z * std::exp(-I * ph);
    y.m[i][0] = yi.real();
    y.m[i][1] = yi.imag();
    y.m[N + i][0] = y.m[N + i][1] = 0.0;
    v.m[i][0] = std::cos(ph);
    v.m[i][1] = std::sin(ph);
    const double d = static_cast<double>(N - i);
    const double pv = kPi * beta * d * d;
    v.m[N + i][0] = std::cos(pv);
    v.m[N + i][1] = std::sin(pv);
  }
  fft(static_cast<int>(N2), y.m, -1);
  fft(static_cast<int>(N2), v.m, -1);
  for (long i = 0; i < N2; ++i) {
    const cx p = cx(y.m[i][0], y.m[i][1]) * cx(v.m[i][0], v.m[i][1]);
    y.m[i][0] = p.real();
    y.m[i][1] = p.imag();
  }
  fft(static_cast<int>(N2), y.m, 1);
  for (long l = 0; l < N; ++l) {
    const double ph = kPi * beta * static_cast<double>(l) * static_cast<double>(l);
    const cx g = cx(y.m[l][0], y.m[l][1]) / static_cast<double>(N2) * std::exp(-I * ph);
    const double x = -L + l * dx;
    x_out[l] = x;
    f_out[l] = table_value(type, x, g.real(), alpha);
  }
  return 0;
}

int TableIFT(int type, int code, long N, const double *params, double *f_out, double *x_out,
             double r, double Dt, double dx, double alpha) {
  if (const int err = table_size_check("Fourier", N, 30)) return err;
  if (quorvel_check_budget(dmatrix_bytes(N, 2)) != 0) return MEMORY_ALLOCATION_FAILURE;
  if (type < 1 || type > 6) return 0;
  DMat z(0, N - 1, 0, 1);
  if (z.m == nullptr) return MEMORY_ALLOCATION_FAILURE;
  const double du = 2.0 * kPi / (N * dx);
  for (long i = 0; i < N; ++i) {
    const double weight = (i == 0 || i == N - 1) ? 0.5 : 1.0;
    const double sign = (i % 2 == 0) ? 1.0 : -1.0;
    const cx c = sample(type, code, params, r, Dt, i * du, alpha) * (sign * weight * du / kPi);
    z.m[i][0] = c.real();
    z.m[i][1] = c.imag();
  }
  fft(static_cast<int>(N), z.m, -1);
  if (type == 6) return 0;
  for (long j = 0; j < N; ++j) {
    const double x = j * dx - N * dx / 2.0;
    x_out[j] = x;
    f_out[j] = table_value(type, x, z.m[j][0], alpha);
  }
  return 0;
}

// ---- the recursion --------------------------------------------------------

namespace {

// The recursion; with unresolved given, a grid too coarse for the one-step
// density sets *unresolved and returns NaN before the recursion runs (the
// status and the delta are then not written).
double discrete_asian(int code, const double *params, const DiscreteAsianRun &run, double lower,
                      double upper, bool *unresolved) {
  const int n = run.n, Mq = run.Mq;
  const long N = run.N;
  const double S0 = run.S0, K = run.K, r = run.r, Dt = run.T / run.n;
  double *nodes_out = run.nodes, *density = run.density, *delta_out = run.delta;
  int *status = run.status;
  if (n < 1 || Mq < 1 || !power_of_two(N) || N > (1L << 29))
    return fail(status, COMPUTATION_FAILED, delta_out);
  if (!std::isfinite(lower) || !std::isfinite(upper) || !(lower < upper)) {
    Fprintf(0,
            "The Asian recursion's range of the log of the running sum is not finite at these "
            "model parameters (a very large jump intensity, variance or maturity); lower them\n");
    return fail(status, COMPUTATION_FAILED, delta_out);
  }
  // Transition matrix, table work, spline coefficients, and the vectors.
  std::size_t bytes = quorvel_size_sum(dmatrix_bytes(Mq, Mq), table_bytes(N));
  bytes = quorvel_size_sum(bytes, dmatrix_bytes(N, 3));
  bytes = quorvel_size_sum(bytes, quorvel_bytes(2LL * N + 5LL * Mq + 8, sizeof(double)));
  if (quorvel_check_budget(bytes) != 0) return fail(status, MEMORY_ALLOCATION_FAILURE, delta_out);

  // 1. Nodes and weights, indexed from 1.
  DVec x(1, Mq), w(1, Mq);
  if (x.v == nullptr || w.v == nullptr) return fail(status, MEMORY_ALLOCATION_FAILURE, delta_out);
  gauleg(x.v, w.v, Mq, lower, upper);

  // 2. Half-width of the density table.
  const double L = 1.1 * std::max(std::fabs(lower - std::log1p(std::exp(upper))),
                                  std::fabs(upper - std::log1p(std::exp(lower))));

  // 3. Density of one increment and its spline.
  DVec f(0, N - 1), grid(0, N - 1);
  DMat c(0, N - 1, 0, 2);
  if (f.v == nullptr || grid.v == nullptr || c.m == nullptr)
    return fail(status, MEMORY_ALLOCATION_FAILURE, delta_out);
  const int table = TableIFRT(1, code, N, params, f.v, grid.v, r, Dt, L, 1.5);
  if (table != 0) return fail(status, table, delta_out);
  if (spline(grid.v, f.v, static_cast<int>(N), c.m) > 100)
    return fail(status, COMPUTATION_FAILED, delta_out);
  const int Nt = static_cast<int>(N);
  // The spline's value at y inside (-L, L) where positive, else 0.
  auto dens = [&](double y) {
    if (!(y > -L && y < L)) return 0.0;
    int ec;
    const double s = splevl(Nt, grid.v, f.v, c.m, nullptr, nullptr, y, &ec);
    return s > 0.0 ? s : 0.0;
  };

  // 5. Initial density: that of ln Z_1 = X_1.
  for (int i = 1; i <= Mq; ++i) density[i - 1] = dens(x.v[i]);

  if (n > 1) {
    // 4. Transition matrix P[i][j] = f(x_i - ln(1 + exp(x_j))) w_j.
    DMat P(0, Mq - 1, 0, Mq - 1);
    DVec tmp(0, Mq - 1), shift(1, Mq);
    if (P.m == nullptr || tmp.v == nullptr || shift.v == nullptr)
      return fail(status, MEMORY_ALLOCATION_FAILURE, delta_out);
    for (int j = 1; j <= Mq; ++j) shift.v[j] = std::log1p(std::exp(x.v[j]));
    for (int i = 1; i <= Mq; ++i) {
      double *row = P.m[i - 1];
      for (int j = 1; j <= Mq; ++j) row[j - 1] = dens(x.v[i] - shift.v[j]) * w.v[j];
    }
    // Column j carries the probability that one step from x_j stays on the
    // grid, at most 1. Nodes too far apart for the one-step density (a
    // sharply peaked law over a short step) give columns well above 1, and
    // n - 1 products then multiply that error.
    if (unresolved != nullptr) {
      // Column sums of the weighted rows, in tmp.
      std::fill(tmp.v, tmp.v + Mq, 0.0);
      for (int i = 1; i <= Mq; ++i) {
        const double *row = P.m[i - 1];
        for (int j = 0; j < Mq; ++j) tmp.v[j] += w.v[i] * row[j];
      }
      for (int j = 1; j <= Mq; ++j) {
        if (tmp.v[j - 1] > (1.0 + kColumnMassSlack) * w.v[j]) {
          *unresolved = true;
          return kNaN;
        }
      }
    }
    // 6. n - 1 steps of the recursion.
    for (int k = 1; k < n; ++k) {
      matvec(P.m, Mq, Mq, density, tmp.v);
      std::copy(tmp.v, tmp.v + Mq, density);
    }
  }

  // 7. Price and delta.
  const double D = std::exp(-n * r * Dt);
  double price = 0.0, delta = 0.0;
  for (int j = 1; j <= Mq; ++j) {
    const double ex = std::exp(x.v[j]);
    nodes_out[j - 1] = S0 * ex;
    const double payoff = S0 * (1.0 + ex) / (n + 1.0) - K;
    if (payoff > 0.0) {
      const double mass = w.v[j] * density[j - 1];
      price += mass * payoff;
      delta += mass * (1.0 + ex) / (n + 1.0);
    }
  }
  price *= D;
  delta *= D;
  if (!std::isfinite(price) || !std::isfinite(delta)) {
    Fprintf(0,
            "The Asian recursion's price is not finite at these model parameters (a very large "
            "jump intensity, variance or maturity); lower them\n");
    return fail(status, COMPUTATION_FAILED, delta_out);
  }
  if (delta_out) *delta_out = delta;
  set_status(status, 0);
  return price;
}

}  // namespace

double DiscreteAsian(int code, const double *params, const DiscreteAsianRun &run, double lower,
                     double upper) {
  return discrete_asian(code, params, run, lower, upper, nullptr);
}

// ---- entry points ---------------------------------------------------------

namespace {

// Fills nothing itself: finds the limits for the filled parameter vector and
// runs the recursion over T / n.
double fusai_meucci(int code, const double *params, const DiscreteAsianRun &run) {
  const int n = run.n;
  const double r = run.r;
  if (n < 1) return fail(run.status, COMPUTATION_FAILED, run.delta);
  const double Dt = run.T / n;
  double limits[3] = {0.0, 0.0, 0.0};
  if (findlowuplimit(code, kMoments, n, params, limits, r, Dt, kStdDevs, kStdDevs) != 1) {
    Fprintf(0,
            "The Asian recursion cannot bound the one-period return from its moments at these "
            "model parameters (a very large jump intensity, variance or maturity); lower them\n");
    return fail(run.status, COMPUTATION_FAILED, run.delta);
  }
  // The payoff grows like Z_n, so the probability bound alone may leave out
  // a sizeable expected payoff under a heavy right tail: the upper limit
  // moves on until the expected sum beyond it is small against E[1 + Z_n]
  // (within a bounded reach). A wider grid is used only where its nodes
  // still resolve the one-step density; otherwise the recursion keeps the
  // probability bound's grid.
  const double mean = std::exp(r * Dt) * std::expm1(n * r * Dt) / std::expm1(r * Dt);
  const double E = std::isfinite(mean) && mean > 0.0 ? mean : static_cast<double>(n);
  const double tail = payoff_tail_limit(code, n, params, r, Dt, kPayoffTailTol * (1.0 + E));
  if (tail > limits[2]) {
    const double upper = std::min(tail, limits[2] + kPayoffTailReach);
    bool unresolved = false;
    const double price = discrete_asian(code, params, run, limits[1], upper, &unresolved);
    if (!unresolved) return price;
  }
  return discrete_asian(code, params, run, limits[1], limits[2], nullptr);
}

}  // namespace

double Asian_BS_FusaiMeucci(const DiscreteAsianRun &run, double sigma) {
  const double params[2] = {0.0, sigma};
  return fusai_meucci(1, params, run);
}

double Asian_NIG_FusaiMeucci(const DiscreteAsianRun &run, double alpha, double beta, double delta) {
  const double params[4] = {0.0, alpha, beta, delta};
  return fusai_meucci(2, params, run);
}

double Asian_MERTON_FusaiMeucci(const DiscreteAsianRun &run, double sigma, double mu, double lambda,
                                double delta) {
  const double params[5] = {0.0, sigma, mu, lambda, delta};
  return fusai_meucci(7, params, run);
}

double Asian_CGMY_FusaiMeucci(const DiscreteAsianRun &run, double C, double G, double M, double Y) {
  const double params[5] = {0.0, C, G, M, Y};
  return fusai_meucci(5, params, run);
}

double Asian_DE_FusaiMeucci(const DiscreteAsianRun &run, double sigma, double lambda, double p,
                            double eta1, double eta2) {
  const double params[6] = {0.0, sigma, lambda, p, eta1, eta2};
  return fusai_meucci(6, params, run);
}
