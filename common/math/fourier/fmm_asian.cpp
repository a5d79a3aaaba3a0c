// Fourier-matrix pricer of discretely monitored Asian options (see the
// header).
//
// Fixed strike: with R_i = S_i/S_0 and e0 = b - K'/S', the call is
// S' V_N(e0), V_k(x) = e^(-r k Delta) E[(x + b (R_1 + ... + R_k))^+]. Since
// x + b sum R_i = e^(X_1) (x e^(-X_1) + b + b sum_(i >= 2) R_i/R_1),
// V_k(y) = e^(-r Delta) E[e^X V_(k-1)(y e^(-X) + b)]; the change of
// variable x = y e^(-X) + b turns the expectation into the integral over
// x < b of -(y/(x - b)^2) f(log(y/(x - b))) V_(k-1)(x), f the density of X.
// For y >= 0 the positive part is inactive and V_k is linear in y.
#include "common/math/fourier/fmm_asian.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/math/fourier/fmm_asian_helpers.h"
#include "common/memory_budget.h"
#include "kova/kova_fft.h"
#include "kova/kova_vector.h"

namespace {

typedef std::complex<double> cplx;

// Points of the density table; the chirp transform has twice as many.
constexpr int kTable = 32768;
// Caps of the searches for the density's range and the frequency cut-off.
constexpr int kMaxWidening = 1000;
constexpr int kMaxGrowth = 200;

struct FreeDeleter {
  void operator()(double *p) const { std::free(p); }
};

// The risk-neutral characteristic function of the log-return over Delta:
// phi(u) = e^(iua) psi(u) with E[e^X] = e^((r - d) Delta).
struct OnePeriod {
  const FmmAsianLaw &law;
  double Delta, a;
  OnePeriod(const FmmAsianLaw &l, double r, double d, double h) : law(l), Delta(h) {
    a = ((r - d) * h - std::log(law.psi(h, cplx(0, -1)))).real();
  }
  cplx operator()(cplx u) const { return std::exp(cplx(0, 1) * u * a) * law.psi(Delta, u); }
};

// min over k of E[e^((tilt + k sign) X)] e^(-k sign x): a Chernoff bound of
// E[e^(tilt X); sign X >= sign x], the tail beyond x weighted by e^(tilt X)
// (sign -1 the lower tail, +1 the upper one), over ten exponents below the
// largest exponential moment left beyond the tilt.
double tail_bound(const OnePeriod &phi0, double x, int sign, double moment, double tilt) {
  const double room = moment - sign * tilt;
  const double step = std::isfinite(room) ? std::min(1.0, 0.9 * room / 10) : 1.0;
  double best = INFINITY;
  for (int k = 1; k <= 10; k++) {
    const double kk = k * step;
    // E[e^((tilt + kk sign) X)] = phi0(-i (tilt + kk sign)).
    const double m = phi0(cplx(0, -(tilt + sign * kk))).real();
    const double b = m * std::exp(-sign * kk * x);
    if (std::isfinite(b) && b >= 0) best = std::min(best, b);
  }
  return best;
}

// The recursion's quadrature grid: fixed strike, n Gauss-Legendre nodes on
// [-L, 0] and the same nodes mapped onto [0, b]; floating strike, n nodes on
// [-L, b]. G nodes in all, the first n the rows of the operator.
struct AsianGrid {
  std::vector<double> x, w;
  double b, c, L;
  int n, G;
};

// The grid's span below 0 on N dates.
double grid_span(int N) { return 30.0 / N + 1.5; }

// Mean and standard deviation of one period's log-return at interest r.
void period_moments(const FmmAsianLaw &law, double r, double Delta, double *mu, double *s) {
  const bool own_moments = std::isfinite(law.mean_rate) && std::isfinite(law.var_rate);
  *mu = own_moments
            ? Delta * (r + law.mean_rate)
            : Delta * (r - law.sigma * law.sigma / 2 - law.lambda * (law.mean_exp_jump - 1) +
                       law.lambda * law.mean_jump);
  *s = own_moments ? std::sqrt(Delta * law.var_rate)
                   : std::sqrt(Delta * (law.sigma * law.sigma + law.lambda * law.mean_sq_jump));
}

AsianGrid asian_grid(const FmmAsianInputs &in) {
  const int N = in.N, n = in.n;
  AsianGrid g;
  g.b = in.fixed ? 1.0 / (N + 1) : -1.0 / (N + 1);
  g.c = in.fixed ? 0.0 : -1.0;
  g.L = grid_span(N);
  g.n = n;
  g.G = in.fixed ? 2 * n : n;
  const double b = g.b, L = g.L;
  const int G = g.G;
  quorvel_reserve(quorvel_bytes(7LL * (G + 2) + 4LL * kTable, sizeof(double)) +
                  quorvel_bytes(4LL * kTable, sizeof(cplx)));
  g.x.assign(G, 0.0);
  g.w.assign(G, 0.0);
  std::vector<double> &x = g.x, &w = g.w;
  KovaVect xv = kova_vect_wrap_array(x.data(), G), wv = kova_vect_wrap_array(w.data(), G);
  gauleg_pn(&xv, &wv, n, -L, in.fixed ? 0.0 : b);
  if (in.fixed)
    for (int j = 0; j < n; j++) {
      x[n + j] = (x[j] + L) * b / L;
      w[n + j] = w[j] * b / L;
    }
  return g;
}

// Range [lo, hi] of the one-period log-return from Chernoff bounds of its
// tails. 0 or COMPUTATION_FAILED after a message when it cannot be bounded.
int return_range(const FmmAsianLaw &law, const OnePeriod &phi0, double r, double Delta,
                 double *lo_out, double *hi_out) {
  double mu = 0, s = 0;
  period_moments(law, r, Delta, &mu, &s);
  double lo = mu - 5 * s, hi = mu + 5 * s;
  int j = 6;
  while (tail_bound(phi0, lo, -1, law.down_moment, law.tail_tilt) > 1e-8 && j < kMaxWidening)
    lo = mu - j++ * s;
  const bool lo_found = j < kMaxWidening;
  j = 6;
  while (tail_bound(phi0, hi, 1, law.up_moment, law.tail_tilt) > 1e-8 && j < kMaxWidening)
    hi = mu + j++ * s;
  if (!lo_found || j >= kMaxWidening || !std::isfinite(lo) || !std::isfinite(hi)) {
    Fprintf(0, "The range of the one-period return could not be bounded\n");
    return COMPUTATION_FAILED;
  }
  *lo_out = lo;
  *hi_out = hi;
  return 0;
}

// Frequency cut-off: where |phi| falls below 1e-10. 0 or COMPUTATION_FAILED
// after a message when it does not decay.
int frequency_cutoff(const OnePeriod &phi, double *U_out) {
  double U = 5;
  int growth = 0;
  while (std::abs(phi(cplx(U))) > 1e-10 && growth < kMaxGrowth) {
    U *= 1.5;
    growth++;
  }
  if (growth >= kMaxGrowth || !std::isfinite(U)) {
    Fprintf(0,
            "The characteristic function does not decay: the density of a period's return "
            "cannot be tabulated (is the volatility zero?)\n");
    return COMPUTATION_FAILED;
  }
  *U_out = U;
  return 0;
}

// The density of the one-period return tabulated on M points
// x_k = -1.25 R + k dx, with its cumulative tables.
struct DensityTable {
  int M;
  double dx;
  std::vector<double> xs, fs, cdf, ecdf;

  // The table tab interpolated at z (constant beyond its ends).
  double cumulative(const std::vector<double> &tab, double z) const {
    if (!(z > xs[0])) return tab[0];
    if (!(z < xs[M - 1])) return tab[M - 1];
    const double t = (z - xs[0]) / dx;
    const int k = std::min(static_cast<int>(t), M - 2);
    const double u = t - k;
    return tab[k] + u * (tab[k + 1] - tab[k]);
  }
};

// Density on x_k = -1.25 R + k dx by the chirp transform: the sum over j
// of w_j phi(j du) e^(-i j du x_k) is a convolution once jk is written
// (j^2 + k^2 - (k - j)^2)/2.
void chirp_density(const OnePeriod &phi, double R, double du, double beta, DensityTable *t) {
  const int M = t->M;
  const double dx = t->dx;
  std::vector<double> &xs = t->xs, &fs = t->fs;
  xs.assign(M, 0.0);
  fs.assign(M, 0.0);
  std::vector<cplx> av(2 * M, cplx(0)), cv(2 * M);
  const cplx I(0, 1);
  for (int jj = 0; jj < M; jj++) {
    const double wj = (jj == 0 || jj == M - 1) ? du / 2 : du;
    const double jd = jj;
    av[jj] = wj * std::exp(-I * M_PI * beta * jd * jd) * phi(cplx(jd * du)) *
             std::exp(I * jd * du * 1.25 * R);
    cv[jj] = std::exp(I * M_PI * beta * jd * jd);
    const double m2 = M - jd;  // entry jj + M stands for the offset jj + M - 2M
    cv[jj + M] = std::exp(I * M_PI * beta * m2 * m2);
  }
  std::unique_ptr<double, FreeDeleter> ws(kova_fft_alloc_wspace("kova_fft_inplace", 2 * M));
  if (!ws) throw std::bad_alloc();
  KovaVectComplex a = kova_vect_complex_wrap_array(reinterpret_cast<dcomplex *>(av.data()), 2 * M);
  KovaVectComplex cc = kova_vect_complex_wrap_array(reinterpret_cast<dcomplex *>(cv.data()), 2 * M);
  kova_fft_inplace_with_wspace(&a, ws.get());
  kova_fft_inplace_with_wspace(&cc, ws.get());
  for (int k = 0; k < 2 * M; k++) av[k] *= cv[k];
  kova_ifft_inplace_with_wspace(&a, ws.get());
  for (int k = 0; k < M; k++) {
    const double kd = k;
    xs[k] = -1.25 * R + k * dx;
    fs[k] = (av[k] / (M_PI * std::exp(I * M_PI * beta * kd * kd))).real();
  }
}

// Cumulative tables of the density and of e^z times it, over the
// return's own range [lo, hi] (constant beyond): the operator's weights
// are their differences between nodes. The cut is the return's own
// range, not the symmetric table range: the kernel weighs the density at
// z by about e^z, which would lift the table's round-off far in the
// upper half of a skewed law's table into a visible error.
void cumulative_tables(double lo, double hi, DensityTable *t) {
  const int M = t->M;
  const double dx = t->dx;
  const std::vector<double> &xs = t->xs, &fs = t->fs;
  std::vector<double> &cdf = t->cdf, &ecdf = t->ecdf;
  cdf.assign(M, 0.0);
  ecdf.assign(M, 0.0);
  double c0 = 0, c1 = 0;
  auto fz = [&](int k) { return (xs[k] >= lo && xs[k] <= hi && fs[k] > 0) ? fs[k] : 0.0; };
  auto efz = [&](int k) {
    const double f = fz(k);
    return f > 0 ? f * std::exp(xs[k]) : 0.0;
  };
  cdf[0] = ecdf[0] = 0;
  for (int k = 1; k < M; k++) {
    c0 += 0.5 * dx * (fz(k - 1) + fz(k));
    c1 += 0.5 * dx * (efz(k - 1) + efz(k));
    cdf[k] = c0;
    ecdf[k] = c1;
  }
}

// The banded operator, only its band stored: first[row] the first column
// of row row, coef[row] its weights.
struct AsianBand {
  std::vector<int> first;
  std::vector<std::vector<double>> coef;
};

// The band by point values: row rho (node y = x_rho, the nodes below 0 for
// a fixed strike) holds the columns with lo <= log(y/(x_j - b)) <= hi,
// each the kernel's point value times the discount. Returns whether the
// point rule under-resolves the density over the N steps of the recursion.
bool point_band(const AsianGrid &g, const DensityTable &t, double lo, double hi, double disc, int N,
                AsianBand *band) {
  const std::vector<double> &x = g.x, &w = g.w;
  const int G = g.G, rows = g.n;
  const double b = g.b, L = g.L;
  band->first.assign(rows, 0);
  band->coef.assign(rows, {});
  std::size_t stored = 0;
  int start = 0;
  double missed = 0;
  for (int row = 0; row < rows; row++) {
    const double y = x[row];
    int col = start;
    auto z_of = [&](int jj) { return std::log(y / (x[jj] - b)); };
    while (col < G && !(z_of(col) >= lo && z_of(col) <= hi)) col++;
    // The kernel's mass over the grid, which the point values should
    // reproduce.
    const double exact_mass =
        disc * (t.cumulative(t.ecdf, INFINITY) - t.cumulative(t.ecdf, std::log(y / (-L - b))));
    if (col >= G) {
      band->first[row] = start;
      if (exact_mass > 0) missed += w[row];
      continue;
    }
    band->first[row] = col;
    start = col;
    int end = col;
    while (end < G && z_of(end) >= lo && z_of(end) <= hi) end++;
    stored += end - col;
    quorvel_reserve(quorvel_bytes(static_cast<long long>(stored), sizeof(double)));
    std::vector<double> &coef = band->coef[row];
    coef.resize(end - col);
    int cursor = 0;
    for (int jj = col; jj < end; jj++) {
      double f = interp_lin(t.M, &cursor, t.xs.data(), t.fs.data(), z_of(jj));
      if (!(f > 0)) f = 0;
      const double gap = x[jj] - b;
      coef[jj - col] = -(y / (gap * gap)) * f * disc;
    }
    double point_mass = 0;
    for (int jj = col; jj < end; jj++) point_mass += w[jj] * coef[jj - col];
    if (exact_mass > 0) missed += w[row] * std::fabs(point_mass / exact_mass - 1);
  }
  // Over the N steps of the recursion the point rule's error in the
  // kernel's mass, averaged over the rows, adds up: past 1e-3 the
  // density is too narrow for the nodes (short periods of a law sharp at
  // the origin, many dates), and the band is rebuilt with the hat weights.
  return N * missed / (x[rows - 1] - x[0]) > 1e-3;
}

// The band rebuilt with hat weights. Row rho (node y = x_rho, the nodes
// below 0 for a fixed strike) integrates V against the kernel
// -(y/(x - b)^2) f(log(y/(x - b))) with V linear between the nodes (and
// constant from the last node to the grid's end): with z = log(y/(x -
// b)), increasing in x, the kernel's mass between two nodes is the
// difference of the cumulative of e^z f, and its first moment b times
// that plus y times the difference of the cumulative of f. The weights
// are exact for any width of the density, however narrow beside the
// nodes' spacing (short periods of a law whose density is sharp at the
// origin, many dates), and they are divided by the Gauss weights that
// the recursion multiplies in. Columns whose hat lies outside the
// return's range [lo, hi] carry nothing.
void hat_band(const AsianGrid &g, const DensityTable &t, double lo, double hi, double disc,
              AsianBand *band) {
  const std::vector<double> &x = g.x, &w = g.w;
  const int G = g.G, rows = g.n;
  const double b = g.b;
  std::size_t stored = 0;
  const double x_lo = -g.L, x_hi = b;
  std::vector<double> e0(G + 2), c0(G + 2), xe(G + 2);
  // As y rises towards 0 the argument falls at every node, so both ends of
  // the band move right from row to row.
  int col = 0, end = 0;
  for (int row = 0; row < rows; row++) {
    const double y = x[row];
    // At the upper end x = b the argument is infinite: the whole upper
    // range.
    auto z_of = [&](double xx) { return xx - b < 0 ? std::log(y / (xx - b)) : INFINITY; };
    // Hat supports: [x_(j-1), x_(j+1)], the ends extended to the grid's.
    auto node = [&](int jj) { return jj < 0 ? x_lo : (jj >= G ? x_hi : x[jj]); };
    while (col < G && z_of(node(col + 1)) < lo) col++;
    end = std::max(end, col);
    while (end < G && z_of(node(end - 1)) <= hi) end++;
    band->first[row] = std::min(col, G - 1);
    band->coef[row].clear();
    if (end <= col) continue;
    stored += end - col;
    quorvel_reserve(quorvel_bytes(static_cast<long long>(stored), sizeof(double)));
    // Cumulatives at the nodes col - 1 .. end (the grid's ends for -1, G).
    for (int jj = col - 1; jj <= end; jj++) {
      const double xx = node(jj), z = z_of(xx);
      e0[jj - col + 1] = t.cumulative(t.ecdf, z);
      c0[jj - col + 1] = t.cumulative(t.cdf, z);
      xe[jj - col + 1] = xx;
    }
    // Mass and first moment of the kernel between cumulative points k, k + 1.
    auto mass = [&](int k) { return e0[k + 1] - e0[k]; };
    auto moment = [&](int k) { return b * (e0[k + 1] - e0[k]) + y * (c0[k + 1] - c0[k]); };
    std::vector<double> &coef = band->coef[row];
    coef.assign(end - col, 0.0);
    for (int jj = col; jj < end; jj++) {
      const int k = jj - col + 1;  // the node's index among the cumulative points
      double W = 0;
      // Left part: rising hat from x_(j-1), or constant from the grid's start.
      if (jj == 0)
        W += mass(k - 1);
      else
        W += (moment(k - 1) - xe[k - 1] * mass(k - 1)) / (xe[k] - xe[k - 1]);
      // Right part: falling hat to x_(j+1), or constant to the grid's end.
      if (jj == G - 1)
        W += mass(k);
      else
        W += (xe[k + 1] * mass(k) - moment(k)) / (xe[k + 1] - xe[k]);
      coef[jj - col] = W * disc / w[jj];
    }
  }
}

// The recursion over the N dates from V_0(x) = (x - c)^+: each step weighs
// the values by the Gauss weights and applies the band; for a fixed strike
// the nodes above 0 take the linear V_k there.
std::vector<double> asian_recursion(const AsianGrid &g, const AsianBand &band,
                                    const FmmAsianInputs &in, double Delta) {
  const std::vector<double> &x = g.x, &w = g.w;
  const int G = g.G, rows = g.n, n = g.n, N = in.N;
  const double r = in.r, growth_rate = in.r - in.d, b = g.b;
  std::vector<double> v(G), out(rows);
  for (int jj = 0; jj < G; jj++) v[jj] = std::max(x[jj] - g.c, 0.0);
  double F = 0;
  for (int i = 1; i <= N; i++) {
    for (int jj = 0; jj < G; jj++) v[jj] *= w[jj];
    for (int row = 0; row < rows; row++) {
      // Four partial sums: independent chains the processor overlaps.
      const std::vector<double> &coef = band.coef[row];
      const double *vv = v.data() + band.first[row];
      const std::size_t len = coef.size();
      double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
      std::size_t k = 0;
      for (; k + 4 <= len; k += 4) {
        s0 += coef[k] * vv[k];
        s1 += coef[k + 1] * vv[k + 1];
        s2 += coef[k + 2] * vv[k + 2];
        s3 += coef[k + 3] * vv[k + 3];
      }
      for (; k < len; k++) s0 += coef[k] * vv[k];
      out[row] = (s0 + s1) + (s2 + s3);
    }
    for (int row = 0; row < rows; row++) v[row] = out[row];
    if (in.fixed) {
      F += b * std::exp(growth_rate * i * Delta);
      const double di = std::exp(-r * i * Delta);
      for (int jj = n; jj < G; jj++) v[jj] = (x[jj] + F) * di;
    }
  }
  return v;
}

// The call at e0 = b - K'/S' (fixed) or b (floating) from the recursion's
// values v, checked against its bounds, and the put by parity on the N + 1
// dates. 0 or COMPUTATION_FAILED after a message.
int asian_result(const AsianGrid &g, const std::vector<double> &v, const FmmAsianInputs &in,
                 double Delta, double *price, double *delta) {
  const std::vector<double> &x = g.x;
  const int G = g.G, n = g.n, N = in.N;
  const double S = in.S, K = in.K, r = in.r, d = in.d, b = g.b, L = g.L;
  const double growth_rate = r - d;
  auto value_at = [&](double e) { return interp_lin1(G, x.data(), v.data(), e); };
  double call, call_delta;
  if (in.fixed) {
    const double e0 = b - K / S;
    call = S * value_at(e0);
    double h = std::exp((L + b) / (2 * n));
    if (h >= S) h = S / 2;
    const double Vm = value_at(b - K / (S - h)), Vp = value_at(b - K / (S + h));
    call_delta = ((S + h) * Vp - (S - h) * Vm) / (2 * h);
  } else {
    const double V = value_at(b);
    call = S * V;
    call_delta = V;
  }
  // The discounted forward of the average on the N + 1 dates, per unit of
  // spot: e^(-r tau) b sum_(i=0..N) e^((r - d) i Delta).
  double fwd = 0;
  for (int i = 0; i <= N; i++) fwd += std::exp(growth_rate * i * Delta);
  fwd *= std::exp(-r * in.tau) / (N + 1);
  // The call lies between its intrinsic value on the forwards and the
  // discounted forward of what it receives. A density narrower than the
  // grid's spacing breaks the recursion far outside these bounds; that is
  // refused rather than returned as a price.
  // (A strike already covered by the past average, K < 0, makes the fixed
  // call the forward less the strike.)
  const double upper =
      in.fixed ? S * fwd + std::max(0.0, -K * std::exp(-r * in.tau)) : S * std::exp(-d * in.tau);
  const double lower = std::max(
      0.0, in.fixed ? S * fwd - K * std::exp(-r * in.tau) : S * (std::exp(-d * in.tau) - fwd));
  const double slack = 1e-2 * upper + 1e-8;
  if (!(call >= lower - slack && call <= upper + slack)) {
    Fprintf(0,
            "The Asian pricer's grid cannot resolve the density of one period's return: "
            "raise the number of integration points\n");
    return COMPUTATION_FAILED;
  }
  if (in.call) {
    *price = call;
    *delta = call_delta;
  } else {
    // Parity on the N + 1 dates.
    if (in.fixed) {
      *price = call - (S * fwd - K * std::exp(-r * in.tau));
      *delta = call_delta - fwd;
    } else {
      const double ed = std::exp(-d * in.tau);
      *price = call - S * (ed - fwd);
      *delta = call_delta - (ed - fwd);
    }
  }
  if (quorvel_finite({*price, *delta}) != 0) {
    Fprintf(0, "The Asian pricer gave values that are not numbers for these inputs\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

}  // namespace

long long fmm_asian_min_points(const FmmAsianLaw &law, const FmmAsianInputs &in,
                               double *period_sd) {
  double mu = 0, s = 0;
  if (in.N >= 1 && in.tau > 0) {
    const double Delta = in.tau / in.N;
    period_moments(law, in.r, Delta, &mu, &s);
    // A law with heavy tails has a core much narrower than its standard
    // deviation, and the core is what the grid must resolve: its width is
    // 1/u at the frequency u where |psi| falls to e^(-1/2) (the standard
    // deviation of a normal law), found by bisection in log u; twice that
    // width caps the scale.
    const auto modulus = [&](double u) { return std::abs(law.psi(Delta, cplx(u))); };
    double lo = 1e-8, hi = 1e8;
    if (modulus(hi) < std::exp(-0.5) && modulus(lo) > std::exp(-0.5)) {
      for (int i = 0; i < 200 && hi / lo > 1.0 + 1e-6; i++) {
        const double mid = std::sqrt(lo * hi);
        (modulus(mid) > std::exp(-0.5) ? lo : hi) = mid;
      }
      s = std::min(s, 2.0 / hi);
    }
  }
  *period_sd = s;
  return quorvel_grid_min_intervals(grid_span(in.N), s, FMM_ASIAN_POINTS_PER_SD, 2);
}

int fmm_asian_price(const FmmAsianLaw &law, const FmmAsianInputs &in, double *price,
                    double *delta) {
  const int N = in.N, n = in.n;
  if (N < 1 || n < 2 || !(in.tau > 0)) {
    Fprintf(0, "The Asian pricer needs at least 1 date, 2 points and a positive maturity\n");
    return UNTREATED_CASE;
  }
  return quorvel_guard([&]() -> int {
    const double Delta = in.tau / N;
    const double r = in.r, d = in.d;
    const AsianGrid g = asian_grid(in);

    // Range of the one-period log-return from Chernoff bounds of its tails.
    const OnePeriod phi(law, r, d, Delta), phi0(law, r, 0.0, Delta);
    double lo = 0, hi = 0;
    if (const int err = return_range(law, phi0, r, Delta, &lo, &hi)) return err;
    const double R = std::max(std::fabs(lo), hi);

    // Frequency cut-off.
    double U = 0;
    if (const int err = frequency_cutoff(phi, &U)) return err;
    DensityTable t;
    t.M = kTable;
    const double du = ((U / 1.5 + U) / 2) / t.M;
    t.dx = 2.5 * R / t.M;
    const double beta = t.dx * du / (2 * M_PI);
    chirp_density(phi, R, du, beta, &t);
    cumulative_tables(lo, hi, &t);

    // The banded operator, by point values or, where they under-resolve
    // the density, by hat weights.
    const double disc = std::exp(-r * Delta);
    AsianBand band;
    if (point_band(g, t, lo, hi, disc, N, &band)) hat_band(g, t, lo, hi, disc, &band);

    const std::vector<double> v = asian_recursion(g, band, in, Delta);
    return asian_result(g, v, in, Delta, price, delta);
  });
}
