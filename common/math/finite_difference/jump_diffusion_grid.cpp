// Finite-difference building blocks for a one-dimensional jump diffusion with
// Gaussian log-jumps in the log-price.
#include "common/math/finite_difference/jump_diffusion_grid.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <numbers>
#include <utility>

namespace {

using Buffer = std::unique_ptr<double[]>;

// Returns null instead of throwing when memory runs out, which the callers turn into code 2. The
// trailing parentheses zero the array, and Gaussian_vect and set_boundaryAA rely on that for
// entries they do not write.
Buffer make_buffer(std::size_t n) { return Buffer(new (std::nothrow) double[n]()); }

// sqrt(log(1e7)): the grid's half-width in standard deviations is twice this.
constexpr double kSqrtLog1e7 = 4.0147348170157295;

// Upwind weight: centred when the diffusion dominates the convection over
// one step, else one-sided against the convection's sign.
double upwind_theta(double a, double b, double dx) {
  // Keeps both outer weights of set_weights non-negative when a >= 0. With a = 0.02 and dx = 0.1,
  // b = 0.1 gives 0.01 <= 0.02 and the centred 0.5, while b = 0.5 gives 0.05 and the one-sided 0.
  if (std::fabs(b) * dx <= a) return 0.5;
  return b > 0.0 ? 0.0 : 1.0;
}

// The weights satisfy w1 = c + w0 + w2, so a constant vector is only scaled by c, whatever theta
// is.
void set_weights(PideWeights *w, double dx, double theta, PideCoefficients c) {
  const double dx2 = dx * dx;
  w->w0 = c.a / dx2 + (c.b / dx) * (1.0 - theta);
  w->w1 = c.c + (1.0 - 2.0 * theta) * (c.b / dx) + 2.0 * c.a / dx2;
  w->w2 = c.a / dx2 - (c.b / dx) * theta;
}

bool is_power_of_two(int n) { return n >= 1 && (n & (n - 1)) == 0; }

// Adds scale * c[j] * h * f[i + j] into weights[i + j] for every window of
// len consecutive samples.
void slide_panel(int n, double *weights, const double *f,
                 void (*panel)(const double *, double *, double), int len, double h) {
  // Windows advance by one sample and overlap, so an interior sample collects a contribution from
  // every position in the panel. Fewer than len samples add nothing.
  for (int i = 0; i + len <= n; ++i) panel(f + i, weights + i, h);
}

}  // namespace

// Solves for the distance w from the mean at which the Gaussian density has dropped to 1e-7; v =
// 0.01 gives w of about 0.59. When v is so large that even the peak lies below 1e-7, the logarithm
// is negative, w is NaN and the result is 1. The density is written only after the checks. k is
// the mean relative jump, E[exp(J)] - 1.
int Gaussian_data(JumpDensity *density, double m, double v) {
  if (!(v > 0.0)) return 1;
  const double w =
      std::sqrt(2.0 * v * std::log(1.0 / (std::sqrt(2.0 * std::numbers::pi * v) * 1e-7)));
  if (!std::isfinite(w) || !std::isfinite(m)) return 1;
  density->m = m;
  density->v = v;
  density->k = std::exp(v / 2.0 + m) - 1.0;
  density->lo = m - w;
  density->hi = m + w;
  return 0;
}

// Entry i is the density at lo + i * dx, so Gaussian_data must have filled the density first. The
// table has end entries, with those below start left at zero.
int Gaussian_vect(int start, int end, JumpDensity *density, double dx) {
  if (start < 0 || end < start) return 1;
  Buffer table = make_buffer(static_cast<std::size_t>(end) + (end == 0 ? 1 : 0));
  if (!table) return 2;
  const double v = density->v;
  const double norm = std::sqrt(2.0 * std::numbers::pi * v);
  for (int i = start; i < end; ++i) {
    const double y = i * dx + density->lo - density->m;
    table[i] = std::exp(-y * y / (2.0 * v)) / norm;
  }
  // The old table is released only once the new one is complete, so a failed allocation leaves the
  // density as it was. Ownership then passes to density, and freeDensity must release it.
  freeDensity(density);
  density->table = table.release();
  return 0;
}

void freeDensity(JumpDensity *density) {
  delete[] density->table;
  density->table = nullptr;
}

int set_parameter(JumpDiffusionParams *p, double S0, double K, double T, double r, double sigma,
                  double q, double lambda, double k) {
  p->S0 = S0;
  p->K = K;
  p->T = T;
  p->r = r;
  p->sigma = sigma;
  p->q = q;
  p->lambda = lambda;
  p->k = k;
  return 0;
}

// b is the drift of the log price with its sign reversed, which is the convention upwind_theta and
// set_weights expect. The term lambda * k compensates the mean jump, and lambda in c accounts for
// the probability of leaving the current state by a jump.
int equation(PideCoefficients *coeffs, JumpDiffusionParams p) {
  coeffs->a = p.sigma * p.sigma / 2.0;
  coeffs->b = -(p.r - p.q - p.lambda * p.k - p.sigma * p.sigma / 2.0);
  coeffs->c = p.r + p.lambda;
  return 0;
}

int initgrid_1Dbis(int N, LogPriceGrid *grid, JumpReach *reach, JumpDiffusionProblem pb) {
  if (N < 2) return 1;
  const JumpDiffusionParams &p = pb.params;
  const double x0 = std::log(p.S0);
  const double R = std::fabs(p.T * pb.coeffs.b) + 2.0 * p.sigma * std::sqrt(p.T) * kSqrtLog1e7;
  // Clamping to 0 keeps the margins from shrinking the diffusion range when the whole jump support
  // lies on one side of zero.
  const double lo = std::fmin(pb.density.lo, 0.0);
  const double hi = std::fmax(pb.density.hi, 0.0);
  const double xmin = x0 - R + lo;
  const double xmax = x0 + R + hi;
  const double dx = (xmax - xmin) / (N - 1);
  if (!(dx > 0.0) || !std::isfinite(dx) || !std::isfinite(xmin)) return 1;

  grid->xmin = xmin;
  grid->xmax = xmax;
  grid->dx = dx;
  grid->N = N;
  grid->theta = upwind_theta(pb.coeffs.a, pb.coeffs.b, dx);

  // Counts the whole steps a jump can span on each side. With dx = 0.25, lo = -0.6, hi = 0.8 and N
  // = 101, down is 2 and up is 3, so below = 2, above = 98 and width = 5.
  const int down = static_cast<int>(std::floor(std::fabs(lo) / dx));
  const int up = static_cast<int>(std::floor(hi / dx));
  reach->below = down;
  reach->above = N - up;
  reach->width = down + up;

  // Last node strictly below x0: xmin + k dx < x0 <= xmin + (k + 1) dx.
  int k = -1;
  if (xmin < x0) {
    // Taking the ceiling minus one keeps the inequality strict when x0 falls on a node: xmin = 0,
    // dx = 0.5 and x0 = 1 give k = 1, not 2. The two loops then correct a rounding error in the
    // quotient. If xmin is not below x0, k stays -1.
    k = static_cast<int>(std::ceil((x0 - xmin) / dx)) - 1;
    if (k > N - 1) k = N - 1;
    if (k < 0) k = 0;
    while (k > 0 && !(xmin + k * dx < x0)) --k;
    while (k < N - 1 && xmin + (k + 1) * dx < x0) ++k;
  }
  grid->iS = k;
  return 0;
}

int set_mesh(int N, LogPriceGrid *grid, PideCoefficients coeffs) {
  if (N < 2) return 1;
  grid->dx = (grid->xmax - grid->xmin) / (N - 1);
  // theta depends on dx, so it has to be chosen again whenever the spacing changes.
  grid->theta = upwind_theta(coeffs.a, coeffs.b, grid->dx);
  return 0;
}

int set_weights_espl(LogPriceGrid *grid, PideWeights *w, double T, PideCoefficients coeffs) {
  const double dx = grid->dx;
  const double theta = grid->theta;
  // This dt equals 1 / w1, the step at which 1 - dt * w1 vanishes; a longer one would make that
  // factor negative. With a = 0.02, b = 0, c = 0.05 and dx = 0.1, w1 is 4.05 and dt is 0.247, so T
  // = 1 gives M = 4 after truncation.
  const double dt =
      dx * dx / (dx * coeffs.b * (1.0 - 2.0 * theta) + coeffs.c * dx * dx + 2.0 * coeffs.a);
  const double steps = T / dt;
  // Must precede the cast, because converting a double outside the int range is undefined.
  if (!std::isfinite(steps) || steps >= static_cast<double>(INT_MAX) ||
      steps <= static_cast<double>(INT_MIN))
    return 1;
  grid->dt = dt;
  grid->M = static_cast<int>(steps);
  set_weights(w, dx, theta, coeffs);
  return 0;
}

// dx and theta must already be set in the grid, and M must be positive, as it is used as a divisor
// unchecked.
int set_weights_impl(int M, LogPriceGrid *grid, PideWeights *w, double T, PideCoefficients coeffs) {
  grid->dt = T / M;
  grid->M = M;
  set_weights(w, grid->dx, grid->theta, coeffs);
  return 0;
}

// With flag 0 the values P are copied. Otherwise P is carried through the diffusion equation
// without jumps over time T, and out is assembled from that solution near both ends and zero
// between them.
int set_boundaryAA(int flag, JumpReach reach, const double *P, double *out, GridAndParams gp) {
  const int N = gp.grid.N;
  if (N <= 0) return 0;
  if (flag == 0 || N < 3) {
    for (int i = 0; i < N; ++i) out[i] = P[i];
    return 0;
  }
  const std::size_t len = static_cast<std::size_t>(N);
  Buffer sub = make_buffer(len), diag = make_buffer(len), sup = make_buffer(len);
  Buffer rhs = make_buffer(len), u = make_buffer(len), unew = make_buffer(len);
  if (!sub || !diag || !sup || !rhs || !u || !unew) return 2;

  const JumpDiffusionParams &p = gp.params;
  const double xmin = gp.grid.xmin, xmax = gp.grid.xmax;
  const double a = p.sigma * p.sigma / 2.0;
  const double mu = p.r - p.q - p.sigma * p.sigma / 2.0;
  const double h = (xmax - xmin) / (N - 1);
  // The same upwind choice as upwind_theta with b = -mu, so the tests on the sign of mu appear
  // reversed.
  const double theta = a >= std::fabs(mu) * h ? 0.5 : (mu < 0.0 ? 0.0 : 1.0);
  const double beta = -mu / h;
  const double h2 = h * h;
  const double lower = (1.0 - theta) * beta + a / h2;
  const double upper = a / h2 - beta * theta;
  const double centre = p.r + (1.0 - 2.0 * theta) * beta + 2.0 * a / h2;
  // N steps of length T/N (the node count doubles as the step count).
  const double g = (p.T / N) / 2.0;

  // The first and last rows are identities, their off-diagonal entries still zero from
  // make_buffer, so both end values stay at P throughout.
  diag[0] = 1.0;
  diag[N - 1] = 1.0;
  for (int j = 1; j < N - 1; ++j) {
    sub[j] = -g * lower;
    diag[j] = 1.0 + g * centre;
    sup[j] = -g * upper;
  }
  for (int i = 0; i < N; ++i) u[i] = P[i];
  for (int step = 0; step < N; ++step) {
    rhs[0] = P[0];
    rhs[N - 1] = P[N - 1];
    for (int j = 1; j < N - 1; ++j)
      rhs[j] = g * lower * u[j - 1] + (1.0 - g * centre) * u[j] + g * upper * u[j + 1];
    if (tridiagsystem(sub.get(), diag.get(), sup.get(), rhs.get(), unew.get(), N) != 0) return 2;
    // The solved vector becomes the input of the next step without a copy.
    std::swap(u, unew);
  }

  // Straight lines in the spot from each grid end to the interior's end.
  const double dx = gp.grid.dx;
  auto spot = [&](int i) { return i == N - 1 ? std::exp(xmax) : std::exp(xmin + i * dx); };
  // The clamps give 0 <= below <= above <= N with below at most N - 1, which keeps the reads of u
  // in range. When below is 0 the first branch is never entered, so its zero spot difference is
  // never a divisor.
  const int below = reach.below < 0 ? 0 : (reach.below > N - 1 ? N - 1 : reach.below);
  const int above = reach.above < below ? below : (reach.above > N ? N : reach.above);
  for (int i = 0; i < N; ++i) {
    if (i < below) {
      const double s0 = spot(0), s1 = spot(below);
      out[i] = u[0] + (u[below] - u[0]) * (spot(i) - s0) / (s1 - s0);
    } else if (i < above) {
      // Nodes between the two jump margins contribute no boundary value.
      out[i] = 0.0;
    } else if (above >= N - 1) {
      // Only the last node can arrive here, where the line would have zero length, so its value is
      // taken directly.
      out[i] = u[i];
    } else {
      const double s0 = spot(above), s1 = spot(N - 1);
      out[i] = u[above] + (u[N - 1] - u[above]) * (spot(i) - s0) / (s1 - s0);
    }
  }
  return 0;
}

// Forward elimination followed by back substitution, without pivoting, so every pivot l must be
// non-zero. sub[0] and super[n - 1] are not read. x may be the same array as rhs, since each rhs
// entry is read before that x entry is written. For diagonal 2, 2, off-diagonals 1 and rhs 3, 3,
// the sweep gives x = 1.5, 1 and the back pass corrects it to 1, 1.
int tridiagsystem(const double *sub, const double *diag, const double *super, const double *rhs,
                  double *x, int n) {
  if (n <= 0) return 0;
  Buffer gamma = make_buffer(static_cast<std::size_t>(n));
  if (!gamma) return 2;
  double l = diag[0];
  x[0] = rhs[0] / l;
  for (int i = 0; i < n - 1; ++i) {
    gamma[i + 1] = super[i] / l;
    l = diag[i + 1] - gamma[i + 1] * sub[i + 1];
    x[i + 1] = (rhs[i + 1] - x[i] * sub[i + 1]) / l;
  }
  for (int i = n - 1; i >= 1; --i) x[i - 1] -= gamma[i] * x[i];
  return 0;
}

int tridiag_bis(const double *sub, const double *diag, const double *super, const double *rhs,
                double *x, int n) {
  if (n <= 0) return 0;
  // The shift serves arrays counted from 1; element 0 of each is left alone.
  return tridiagsystem(sub + 1, diag + 1, super + 1, rhs + 1, x + 1, n);
}

double calc_int(int n, const double *a, const double *b) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

void int_trapez(const double *f, double *acc, double h) {
  acc[0] += 0.5 * h * f[0];
  acc[1] += 0.5 * h * f[1];
}

void int_simp(const double *f, double *acc, double h) {
  acc[0] += h / 6.0 * f[0];
  acc[1] += 4.0 * h / 6.0 * f[1];
  acc[2] += h / 6.0 * f[2];
}

void int_nc4(const double *f, double *acc, double h) {
  static const double c[4] = {3.0 / 8.0, 9.0 / 8.0, 9.0 / 8.0, 3.0 / 8.0};
  for (int j = 0; j < 4; ++j) acc[j] += c[j] * h * f[j];
}

void int_nc6(const double *f, double *acc, double h) {
  static const double c[6] = {95.0 / 288.0,  375.0 / 288.0, 250.0 / 288.0,
                              250.0 / 288.0, 375.0 / 288.0, 95.0 / 288.0};
  for (int j = 0; j < 6; ++j) acc[j] += c[j] * h * f[j];
}

// Adds products of coefficient and sample, not bare coefficients, so weights must be cleared
// beforehand if a fresh result is wanted. It must not overlap f, as later windows read the samples
// again. An unknown rule changes nothing.
void d1_intcomp(int n, double *weights, const double *f, int rule, double h) {
  switch (rule) {
    case 1:
      slide_panel(n, weights, f, int_trapez, 2, h);
      break;
    case 2:
      slide_panel(n, weights, f, int_simp, 3, h);
      break;
    case 3:
      // The 3/8 panel spans three intervals: each window adds a third of it.
      slide_panel(n, weights, f, int_nc4, 4, h / 3.0);
      break;
    case 4:
      // The six coefficients sum to 5, so h / 5 makes a window's weights sum to h, as for the
      // other rules.
      slide_panel(n, weights, f, int_nc6, 6, h / 5.0);
      break;
    default:
      break;
  }
}

// Works in place on nn complex numbers stored as real, imaginary pairs in data[1] to data[2 * nn].
// No scaling is applied: transforms with isign 1 and then -1 return the input times nn.
int dfour1(double *data, int nn, int isign) {
  if (!is_power_of_two(nn)) return 1;
  const int n = nn << 1;
  // Bit-reversal reordering of the complex entries.
  int j = 1;
  for (int i = 1; i < n; i += 2) {
    // Swapping only when j is ahead exchanges each pair once; without the test a second swap would
    // undo the first.
    if (j > i) {
      std::swap(data[j], data[i]);
      std::swap(data[j + 1], data[i + 1]);
    }
    // Adds one to j in reversed bit order, the carry moving towards smaller m. For nn = 4, j runs
    // through 1, 5, 3, 7.
    int m = nn;
    while (m >= 2 && j > m) {
      j -= m;
      m >>= 1;
    }
    j += m;
  }
  // Butterflies, twiddles by the recurrence on sin(theta/2) and sin(theta).
  int mmax = 2;
  while (n > mmax) {
    const int istep = mmax << 1;
    const double theta = isign * (6.28318530717959 / mmax);
    double wtemp = std::sin(0.5 * theta);
    // Equals cos(theta) - 1, computed this way to avoid cancellation at small angles.
    const double wpr = -2.0 * wtemp * wtemp;
    const double wpi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    for (int m = 1; m < mmax; m += 2) {
      for (int i = m; i <= n; i += istep) {
        const int k = i + mmax;
        const double tempr = wr * data[k] - wi * data[k + 1];
        const double tempi = wr * data[k + 1] + wi * data[k];
        data[k] = data[i] - tempr;
        data[k + 1] = data[i + 1] - tempi;
        data[i] += tempr;
        data[i + 1] += tempi;
      }
      // wtemp saves the old wr, which the update of wi still needs.
      wtemp = wr;
      wr = wtemp * wpr - wi * wpi + wr;
      wi = wi * wpr + wtemp * wpi + wi;
    }
    mmax = istep;
  }
  return 0;
}

// Treats n reals as n / 2 complex numbers, so one transform of half the length suffices. Forward
// transforms first and then separates; the inverse recombines first and then transforms, returning
// the data times n / 2.
int drealft(double *data, int n, int isign) {
  if (n < 2 || !is_power_of_two(n)) return 1;
  const int half = n >> 1;
  double theta = 3.141592653589793 / static_cast<double>(half);
  const double c1 = 0.5;
  double c2;
  if (isign == 1) {
    c2 = -0.5;
    dfour1(data, half, 1);
  } else {
    c2 = 0.5;
    theta = -theta;
  }
  double wtemp = std::sin(0.5 * theta);
  const double wpr = -2.0 * wtemp * wtemp;
  const double wpi = std::sin(theta);
  double wr = 1.0 + wpr;
  double wi = wpi;
  const int np3 = n + 3;
  // Separates (forward) or recombines (inverse) the two half transforms.
  for (int i = 2; i <= (n >> 2); ++i) {
    // Pairs each bin with its mirror image: i1, i2 hold one and i3, i4 the other. All four values
    // are read into the h terms before any is overwritten. The middle bin is already correct, so
    // the loop stops short of it, and for n = 4 it does not run.
    const int i1 = i + i - 1, i2 = i1 + 1, i3 = np3 - i2, i4 = i3 + 1;
    const double h1r = c1 * (data[i1] + data[i3]);
    const double h1i = c1 * (data[i2] - data[i4]);
    const double h2r = -c2 * (data[i2] + data[i4]);
    const double h2i = c2 * (data[i1] - data[i3]);
    data[i1] = h1r + wr * h2r - wi * h2i;
    data[i2] = h1i + wr * h2i + wi * h2r;
    data[i3] = h1r - wr * h2r + wi * h2i;
    data[i4] = -h1i + wr * h2i + wi * h2r;
    wtemp = wr;
    wr = wtemp * wpr - wi * wpi + wr;
    wi = wi * wpr + wtemp * wpi + wi;
  }
  if (isign == 1) {
    // The first and last bins of a real signal are both real, so they share data[1] and data[2].
    // For n = 2 the input 3, 1 becomes 4, 2, and the inverse branch restores 3, 1.
    const double h1r = data[1];
    data[1] = h1r + data[2];
    data[2] = h1r - data[2];
  } else {
    const double h1r = data[1];
    data[1] = c1 * (h1r + data[2]);
    data[2] = c1 * (h1r - data[2]);
    dfour1(data, half, -1);
  }
  return 0;
}
