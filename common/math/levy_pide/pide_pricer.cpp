// Explicit-implicit PIDE pricer of European and American options with out
// barriers under an exponential Levy model.
#include "common/math/levy_pide/pide_pricer.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "common/error_msg.h"
#include "common/math/levy_pide/fourier_helpers.h"
#include "common/math/levy_pide/tridiagonal.h"
#include "common/memory_budget.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Number of time steps beyond which the stability adjustment gives up: the
// step bound is then far below any usable grid (a huge jump drift or
// intensity for the space step).
constexpr long long MAX_TIME_STEPS = 100000000LL;
// Time steps times the transform length times its logarithm: the work of
// a run, at most about a minute of it (a default run does some 1e8).
constexpr double MAX_WORK = 1e10;
// The largest share of the strike's discounted value that the scheme's
// error on the forward may reach at the spot: beyond it a call can no
// longer be told from the forward, and its price rises above the spot.
constexpr double MAX_FORWARD_ERROR_SHARE = 0.1;

int fail(const char *text, int code = COMPUTATION_FAILED) {
  std::fprintf(stderr, "Error: %s\n", text);
  return code;
}

// One-sided or central difference of the jump drift term.
enum class DriftDifference { Decentered, Centered };

// The relative error with which the scheme carries the forward S e^(g t)
// to the maturity: the factor by which one time step multiplies the mode
// e^x (the explicit jump and drift part over the implicit diffusion part),
// raised to the number of steps, against e^(g T).
double forward_error(const PideScheme &s, const Levy_measure &measure, DriftDifference diff,
                     double g) {
  const double h = s.dx;
  const std::vector<double> &nu = *measure.weights;
  double jumps = -s.lambda;
  for (int k = s.kmin; k <= s.kmax; k++) jumps += nu[k - s.kmin] * std::exp(k * h);
  double d1;
  if (diff == DriftDifference::Centered)
    d1 = std::sinh(h) / h;
  else
    d1 = s.alpha >= 0.0 ? -std::expm1(-h) / h : std::expm1(h) / h;
  const double explicit_rate = jumps - s.alpha * d1;
  const double implicit_rate = s.cL * std::exp(-h) + s.cR * std::exp(h) - s.cD;
  const double log_step = std::log1p(s.dt * explicit_rate) - std::log1p(-s.dt * implicit_rate);
  return std::expm1(s.M * log_step - g * s.M * s.dt);
}

bool valid_product(PideProduct product) {
  return product == PideProduct::Call || product == PideProduct::Put ||
         product == PideProduct::Forward;
}
bool valid_barrier(PideBarrier kind) {
  return kind == PideBarrier::None || kind == PideBarrier::UpOut || kind == PideBarrier::DownOut ||
         kind == PideBarrier::BothOut;
}

std::vector<double> run(DriftDifference diff, const Levy_measure &measure, const PideInputs &in,
                        double &price, double &delta, int *status) {
  const PideProduct product = in.product;
  const PideBarrier barrier_kind = in.barrier;
  const double r = in.r, divid = in.divid, S0 = in.S0, K = in.K, rebate = in.rebate, Al = in.Al,
               T = in.T;
  const int N = in.N;
  price = delta = NaN;
  PideScheme s;
  // w, the right-hand side and the jump integral.
  int err = pide_setup(s, measure, in, 3.0 * N);
  if (status != nullptr) *status = err;
  if (err != 0) return {};
  const double g = r - divid;
  if (product == PideProduct::Call || product == PideProduct::Forward) {
    // A call holds the forward: its price is resolved only while the
    // scheme's error on the forward stays well below the strike's value.
    const double eps = std::fabs(forward_error(s, measure, diff, g));
    const double strike_value = K * std::exp(-r * T), forward = S0 * std::exp(-divid * T);
    if (!(forward * eps <= MAX_FORWARD_ERROR_SHARE * strike_value)) {
      char text[400];
      std::snprintf(text, sizeof text,
                    "with this space step the scheme carries the forward with a relative error "
                    "of %.3g, which at the spot %g exceeds a tenth of the strike's discounted "
                    "value %g: the call is resolved for spots up to %.6g with this strike (a "
                    "smaller space step reaches further)",
                    eps, S0, strike_value,
                    MAX_FORWARD_ERROR_SHARE * strike_value * std::exp(divid * T) / eps);
      if (status != nullptr) *status = fail(text);
      return {};
    }
  }
  const double dx = s.dx, dt = s.dt;
  std::vector<double> w(N), v(N), J(N);
  for (int i = 0; i < N; i++) w[i] = init_cond(Al + i * dx, S0, K, product);
  const double lo = -dt * s.cL, di = 1.0 + dt * s.cD, up = -dt * s.cR;
  for (int n = 0; n < s.M; n++) {
    const double tau = n * dt, tau1 = (n + 1) * dt;
    auto outside = [&](double x) {
      return bound_cond(x, S0, K, rebate, tau, g, product, barrier_kind);
    };
    pide_jump_integral(s, w.data(), outside, J.data());
    const double wl = outside(Al - dx), wr = outside(Al + N * dx);
    for (int i = 0; i < N; i++) {
      const double wm = i > 0 ? w[i - 1] : wl;
      const double wp = i < N - 1 ? w[i + 1] : wr;
      double D;
      if (diff == DriftDifference::Centered)
        D = (wp - wm) / (2.0 * dx);
      else
        D = s.alpha >= 0.0 ? (w[i] - wm) / dx : (wp - w[i]) / dx;
      v[i] = w[i] + dt * (J[i] - s.lambda * w[i] - s.alpha * D);
    }
    v[0] += dt * s.cL * bound_cond(Al - dx, S0, K, rebate, tau1, g, product, barrier_kind);
    v[N - 1] += dt * s.cR * bound_cond(Al + N * dx, S0, K, rebate, tau1, g, product, barrier_kind);
    w = progonka(N, lo, di, up, v);
    if (in.american) {
      const double grow = std::exp(r * tau1);
      for (int i = 0; i < N; i++) {
        const double obst = init_cond(Al + i * dx, S0, K, product) * grow;
        if (!(w[i] > obst)) w[i] = obst;
      }
    }
  }
  pide_interpolate(s, w.data(), std::exp(-r * T), S0, price, delta);
  return w;
}

}  // namespace

Grid::Grid(double lower_, double upper_, int n_)
    : lower(lower_), upper(upper_), step(n_ > 1 ? (upper_ - lower_) / (n_ - 1) : 0.0), n(n_) {}

double init_cond(double x, double S0, double K, PideProduct product) {
  const double S = S0 * std::exp(x);
  switch (product) {
    case PideProduct::Call:
      return S > K ? S - K : 0.0;
    case PideProduct::Put:
      return K > S ? K - S : 0.0;
    case PideProduct::Forward:
      return S - K;
    default:
      fail("Invalid product number");
      return NaN;
  }
}

double bound_cond(double x, double S0, double K, double rebate, double tau, double g,
                  PideProduct product, PideBarrier barrier) {
  const bool above = x > 0.0;
  bool knocked;
  switch (barrier) {
    case PideBarrier::None:
      knocked = false;
      break;
    case PideBarrier::UpOut:
      knocked = above;
      break;
    case PideBarrier::DownOut:
      knocked = !above;
      break;
    case PideBarrier::BothOut:
      knocked = true;
      break;
    default:
      fail("Invalid option type number");
      return NaN;
  }
  if (knocked) return rebate * std::exp(g * tau);
  return init_cond(x + g * tau, S0, K, product);
}

int pide_setup(PideScheme &s, const Levy_measure &measure, const PideInputs &in,
               double extra_doubles) {
  const double r = in.r, divid = in.divid, S0 = in.S0, K = in.K, Al = in.Al, Ar = in.Ar, T = in.T;
  const int N = in.N, M = in.M;
  if (measure.status != 0 || !measure.weights ||
      measure.weights->size() != static_cast<std::size_t>(measure.kmax - measure.kmin + 1))
    return fail("the Levy measure was refused: no pricing");
  if (!valid_product(in.product)) return fail("Invalid product number");
  if (!valid_barrier(in.barrier)) return fail("Invalid option type number");
  if (Al > 0.0 || Ar < 0.0) return fail("Error: (Al > 0)  or  (Ar < 0)!");
  if (!(std::isfinite(Al) && std::isfinite(Ar))) return fail("grid bounds must be finite");
  if (N < 3) return fail("at least 3 space nodes are needed (N < 3)");
  const double dx = (Ar - Al) / (N - 1);
  if (!(dx > 0.0)) return fail("Error: dx = 0!");
  if (!(T >= 0.0) || !std::isfinite(T)) return fail("maturity must be finite and not negative");
  if (M < 1) return fail("at least one time step is needed (M < 1)");
  if (!(S0 > 0.0) || !std::isfinite(S0) || !std::isfinite(K) || !std::isfinite(r) ||
      !std::isfinite(divid))
    return fail("spot must be positive; strike and rates finite");

  s.N = N;
  s.Al = Al;
  s.dx = dx;
  s.lambda = measure.jump_intensity;
  s.alpha = measure.jump_drift;
  s.kmin = measure.kmin;
  s.kmax = measure.kmax;

  // Stability of the explicit jump part.
  s.dtmax = dx / (s.lambda * dx + std::fabs(s.alpha));
  if (std::isnan(s.dtmax) || !(s.dtmax > 0.0))
    return fail("no stable time step for this measure and grid");
  long long m = M;
  if (T / static_cast<double>(m) > s.dtmax) {
    std::fprintf(stderr, "Stability Condition is not satisfied!\n");
    std::fprintf(stderr, "Time Discretization Step is changed\n");
    // Jump close to the bound in whole tens, then step by ten as needed.
    const double need = T / s.dtmax;
    if (!(need < static_cast<double>(MAX_TIME_STEPS)))
      return fail(
          "the stable time step needs more than 100000000 steps: refine no further or widen dx");
    const long long tens = static_cast<long long>((need - m) / 10.0);
    if (tens > 1) m += 10 * (tens - 1);
    while (T / static_cast<double>(m) > s.dtmax) m += 10;
  }
  s.M = static_cast<int>(m);
  s.dt = T / s.M;

  // Diffusion weights: central differences when the cell Peclet number is
  // below 1, upwind otherwise.
  const double s2 = measure.diff_var;
  const double drift = r - divid - s2 / 2.0;
  const double d2 = s2 / (2.0 * dx * dx);
  if (dx < s2 / std::fabs(drift)) {
    s.cR = d2 + drift / (2.0 * dx);
    s.cL = d2 - drift / (2.0 * dx);
  } else if (drift > 0.0) {
    s.cR = d2 + drift / dx;
    s.cL = d2;
  } else {
    s.cR = d2;
    s.cL = d2 - drift / dx;
  }
  s.cD = s.cL + s.cR;

  // Transform length: a power of two holding the signal w_kmin..w_(N-1+kmax).
  const long long width = static_cast<long long>(N) + s.kmax - s.kmin;
  long long L = 2;
  while (L < width) L *= 2;
  if (L > (1LL << 30))
    return fail("jump table too long for the transform", MEMORY_ALLOCATION_FAILURE);
  // Each time step costs two transforms of length L.
  const double step_work = static_cast<double>(L) * std::log2(static_cast<double>(L));
  if (static_cast<double>(s.M) * step_work > MAX_WORK) {
    char text[400];
    const double most = std::floor(MAX_WORK / step_work);
    if (s.M > M)
      std::snprintf(text, sizeof text,
                    "the explicit jump part is stable on this grid of %d nodes only with %d time "
                    "steps, more than the %.0f that it takes within about a minute: a larger "
                    "space step needs fewer",
                    N, s.M, most);
    else
      std::snprintf(text, sizeof text,
                    "%d time steps on a grid of %d nodes would take more than a minute: this "
                    "grid takes from 1 to %.0f time steps",
                    s.M, N, most);
    return fail(text);
  }
  const double doubles = 5.0 * static_cast<double>(L) + static_cast<double>(width) + extra_doubles;
  if (!(doubles < 1e18) ||
      quorvel_check_budget(quorvel_bytes(static_cast<long long>(doubles), sizeof(double))) != 0)
    return MEMORY_ALLOCATION_FAILURE;
  s.L = static_cast<int>(L);
  s.ker_re.assign(L, 0.0);
  s.ker_im.assign(L, 0.0);
  s.sig_re.assign(L, 0.0);
  s.sig_im.assign(L, 0.0);
  s.ext.assign(width, 0.0);
  const std::vector<double> &nu = *measure.weights;
  const int nk = s.kmax - s.kmin + 1;
  for (int j = 0; j < nk; j++) s.ker_re[j] = nu[nk - 1 - j];  // nu_kmax first
  fft1d(s.ker_re.data(), s.ker_im.data(), s.L, -1);
  return 0;
}

void pide_jump_integral(PideScheme &s, const double *w,
                        const std::function<double(double)> &outside, double *J) {
  const int width = static_cast<int>(s.ext.size());
  for (int j = 0; j < width; j++) {
    const int m = s.kmin + j;
    s.sig_re[j] = (m < 0 || m >= s.N) ? outside(s.Al + m * s.dx) : w[m];
    s.sig_im[j] = 0.0;
  }
  for (int j = width; j < s.L; j++) s.sig_re[j] = s.sig_im[j] = 0.0;
  fft1d(s.sig_re.data(), s.sig_im.data(), s.L, -1);
  for (int j = 0; j < s.L; j++) {
    const double a = s.sig_re[j], b = s.sig_im[j];
    s.sig_re[j] = a * s.ker_re[j] - b * s.ker_im[j];
    s.sig_im[j] = a * s.ker_im[j] + b * s.ker_re[j];
  }
  fft1d(s.sig_re.data(), s.sig_im.data(), s.L, 1);
  const int off = s.kmax - s.kmin;
  for (int i = 0; i < s.N; i++) J[i] = s.sig_re[i + off];
}

void pide_interpolate(const PideScheme &s, const double *f, double factor, double S0, double &price,
                      double &delta) {
  long i0 = static_cast<long>(std::floor(-s.Al / s.dx));
  if (i0 < 1) i0 = 1;
  if (i0 > s.N - 2) i0 = s.N - 2;
  const double Sa = S0 * std::exp(s.Al + (i0 - 1) * s.dx);
  const double Sb = S0 * std::exp(s.Al + i0 * s.dx);
  const double Sc = S0 * std::exp(s.Al + (i0 + 1) * s.dx);
  const double fa = factor * f[i0 - 1], fb = factor * f[i0], fc = factor * f[i0 + 1];
  const double d1 = (fb - fa) / (Sb - Sa);
  const double d2 = (fc - fa - (Sc - Sa) * d1) / ((Sc - Sa) * (Sc - Sb));
  price = fa + (S0 - Sa) * d1 + (S0 - Sa) * (S0 - Sb) * d2;
  delta = d1 + (2.0 * S0 - Sa - Sb) * d2;
}

std::vector<double> price2(const Levy_measure &measure, const PideInputs &in, double &price,
                           double &delta, int *status) {
  return run(DriftDifference::Decentered, measure, in, price, delta, status);
}

std::vector<double> price2c(const Levy_measure &measure, const PideInputs &in, double &price,
                            double &delta, int *status) {
  return run(DriftDifference::Centered, measure, in, price, delta, status);
}
