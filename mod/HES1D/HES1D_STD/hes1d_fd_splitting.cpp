// The one-dimensional pieces of the Ikonen-Toivanen splitting of the Heston
// operator: the spot grid, the line coefficients along rows, columns and
// diagonals, the step matrices, and the Brennan-Schwartz obstacle solvers.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "common/error_msg.h"
#include "mod/HES1D/HES1D_STD/hes1d_fd.h"

namespace {

constexpr double kAtan2 = 1.1071487177940906;  // atan(2)
constexpr double kFar = 1e10;                  // spacing beyond the last line

// Cross weight of the mixed-derivative split at node (i, j), one per node
// and shared by the three operators so that the seven-point stencil stays
// consistent. With rho >= 0 the stencil uses the lower-left and upper-right
// corner differences and w is the lower-left one's share: next to the far
// edges only the lower-left difference is used, next to s = 0 only the
// upper-right one. With rho < 0 it uses the upper-left and lower-right
// corners (the lines i + j constant) and w is the upper-left one's share:
// 0 next to s = 0 and next to the top row, which is not stepped.
double cross_weight(int i, int j, int m, int NV, double rho) {
  if (rho < 0.0) return (i == 1 || j >= NV - 1) ? 0.0 : 0.5;
  if (i >= m - 1 || j >= NV - 1) return 1.0;
  if (i == 1) return 0.0;
  return 0.5;
}

// The three-scheme choice at an interior node: forward if t1 >= 0, backward
// if t2 >= 0 (backward wins), central otherwise; a the diffusion and b the
// convection coefficient of the node.
struct NodeTerms {
  double a, b, t1, t2;
};
void three_scheme(double hm, double hp, const NodeTerms &c, double r3, double *dl, double *d,
                  double *du) {
  const double a = c.a, b = c.b, t1 = c.t1, t2 = c.t2;
  const double H = hm + hp;
  if (t2 >= 0.0) {
    *dl = 2 * a / (H * hm) - b / hm;
    *d = b / hm - 2 * a / (hp * hm) + r3;
    *du = 2 * a / (H * hp);
  } else if (t1 >= 0.0) {
    *dl = 2 * a / (H * hm);
    *d = -b / hp - 2 * a / (hp * hm) + r3;
    *du = 2 * a / (H * hp) + b / hp;
  } else {
    *dl = (2 * a - b * hp) / (H * hm);
    *d = -b * (hm / hp - hp / hm) / H - 2 * a / (hp * hm) + r3;
    *du = (2 * a + b * hm) / (H * hp);
  }
}

enum class LastRow { DIRICHLET, NEUMANN, DIAGONAL };

void splitting_matrix(const double *DL, const double *D, const double *DU, int n,
                      KovaTridiagMat *out, double c, double dt, LastRow rule) {
  kova_tridiag_mat_resize(out, n);
  const double f = c * dt;
  for (int k = 0; k < n; k++) out->D[k] = 1.0 + f * D[k];
  for (int k = 0; k + 1 < n; k++) {
    out->DL[k] = f * DL[k];
    out->DU[k] = f * DU[k];
  }
  if (n == 1 && rule == LastRow::DIAGONAL) {
    out->D[0] = 1.0;
    return;
  }
  out->D[n - 1] = c < 0.0 ? 0.0 : 1.0;
  if (n >= 2) out->DL[n - 2] = (c > 0.0 && rule == LastRow::NEUMANN) ? -1.0 : 0.0;
}

}  // namespace

double hes1d_variance_grid_end(double V0, double kappa, double theta, double sigma, double T,
                               double width) {
  const double m = std::max(V0, theta);
  // Var(v_t) <= m sigma^2 (1 - e^(-2 kappa t)) / (2 kappa), increasing in t.
  const double g = kappa != 0.0 ? -std::expm1(-2 * kappa * T) / (2 * kappa) : T;
  return m + width * std::fabs(sigma) * std::sqrt(m * g);
}

std::vector<double> hes1d_it_spot_grid(double K, int NS, double dv, double s_end, double sigma,
                                       double rho, double s_first, long long max_nodes) {
  std::vector<double> s;
  if (!(s_end > 0.0) || !(K >= 0.0 && K < s_end) || NS < 2 || !(dv > 0.0) || !(sigma > 0.0) ||
      !(s_first > 0.0 && s_first < s_end))
    return s;
  const double ar = std::fabs(rho);
  if (!(ar * dv / sigma < 1.0)) return s;
  const double a = (s_end - K) / 2;
  const double c = (std::atan(2 * K / (s_end - K)) + kAtan2) * (2 / (s_end - K)) / (NS - 1);
  const double inf = std::numeric_limits<double>::infinity();
  auto h = [&](double x) {
    const double lower = dv * x * 1.1 * (ar / sigma) / (1 - dv * ar / sigma);
    const double upper = ar > 0.0 ? 0.9 * dv * x / (sigma * ar) : inf;
    return std::min(std::max(c * ((x - K) * (x - K) + a * a), lower), upper);
  };
  // One pass that counts (and stops at the node limit), one that fills.
  long long count = 2;
  for (double x = s_first; x < s_end; x += h(x))
    if (++count > max_nodes) return s;
  s.reserve(static_cast<size_t>(count));
  s.push_back(0.0);
  for (double x = s_first;; x += h(x)) {
    s.push_back(x);
    if (x >= s_end) break;
  }
  return s;
}

// With rho < 0 the corner differences are those of the lines i + j
// constant: the row operator takes the upper-left corner's correction (share
// w) through the variance spacing above and the lower-right one's through
// the spacing below, which is the rho > 0 form with |rho| and the two
// variance spacings exchanged; the column operator is the rho > 0 form with
// |rho|, the share 1 - w and the two spot spacings exchanged.
void construction_Ax_coefficients(const Hes1dItGrid &g, int j, const Hes1dItModel &md,
                                  const Hes1dItLine &out) {
  const int m = g.NS, NV = g.NV;
  const double *s = g.s, *v = g.v;
  const double r = md.r, q = md.q, sigma = md.sigma, rho = md.rho;
  double *DL = out.DL, *D = out.D, *DU = out.DU;
  const double vj = v[j];
  double kp = j < NV ? v[j + 1] - vj : kFar;
  double km = j > 0 ? vj - v[j - 1] : kFar;
  if (rho < 0.0) std::swap(kp, km);
  const double e = std::fabs(rho) * sigma * vj;
  for (int i = 1; i < m; i++) {
    const double x = s[i], hm = x - s[i - 1], hp = s[i + 1] - x, H = hm + hp;
    const double w = cross_weight(i, j, m, NV, rho);
    const double c1 = w * e, c2 = (1 - w) * e;
    const double a = x * c2 * hp / (2 * kp) + x * c1 * hm / (2 * km) - 0.5 * vj * x * x;
    const double b = x * c2 / kp - (r - q) * x - x * c1 / km;
    const double t1 = r * hp + c1 * H / km - vj * x;
    const double t2 = c2 * H / kp - vj * x - r * hm;
    three_scheme(hm, hp, {a, b, t1, t2}, r / 3, &DL[i - 1], &D[i], &DU[i]);
  }
  D[0] = 0.0;
  DU[0] = 0.0;
  D[m] = 0.0;
  DL[m - 1] = 0.0;
}

void construction_Ay_coefficients(const Hes1dItGrid &g, int i, const Hes1dItModel &md,
                                  const Hes1dItLine &out) {
  const int m = g.NS, NV = g.NV;
  const double *s = g.s, *v = g.v;
  const double r = md.r, kappa = md.kappa, theta = md.theta, sigma = md.sigma, rho = md.rho;
  double *DL = out.DL, *D = out.D, *DU = out.DU;
  const double x = s[i];
  double sp = i < m ? s[i + 1] - x : kFar;
  double sm = x - s[i - 1];
  if (rho < 0.0) std::swap(sp, sm);
  for (int j = 1; j < NV; j++) {
    const double vj = v[j], hm = vj - v[j - 1], hp = v[j + 1] - vj, H = hm + hp;
    const double wn = cross_weight(i, j, m, NV, rho);
    const double w = rho < 0.0 ? 1 - wn : wn;
    const double e = std::fabs(rho) * sigma * vj * x;
    const double c1 = w * e, c2 = (1 - w) * e, d = kappa * (theta - vj);
    const double a = c2 * hp / (2 * sp) + c1 * hm / (2 * sm) - 0.5 * sigma * sigma * vj;
    const double b = c2 / sp - d - c1 / sm;
    const double t1 = d * hp + w * (2 * e) * H / sm - sigma * sigma * vj;
    const double t2 = (1 - w) * (2 * e) * H / sp - sigma * sigma * vj - d * hm;
    three_scheme(hm, hp, {a, b, t1, t2}, r / 3, &DL[j - 1], &D[j], &DU[j]);
  }
  const double d0 = kappa * (theta - v[0]), dv0 = v[1] - v[0];
  D[0] = d0 / dv0 + r / 3;
  DU[0] = -d0 / dv0;
  D[NV] = 0.0;
  DL[NV - 1] = 0.0;
}

void construction_Axy_coefficients(const Hes1dItGrid &g, int i0, int j0, int n,
                                   const Hes1dItModel &md, const Hes1dItLine &out) {
  const double *s = g.s, *v = g.v;
  const double r = md.r, sigma = md.sigma, rho = md.rho;
  double *DL = out.DL, *D = out.D, *DU = out.DU;
  if (n <= 0) return;
  if (n == 1) {
    D[0] = 0.0;
    return;
  }
  // Node k is (i0 + k, j0 + k), or (i0 + k, j0 - k) with rho < 0; kp and km
  // are the variance spacings towards the next and the previous node.
  const int dj = rho < 0.0 ? -1 : 1;
  for (int k = 1; k <= n - 2; k++) {
    const int i = i0 + k, j = j0 + dj * k;
    const double hp = s[i + 1] - s[i], hm = s[i] - s[i - 1];
    const double kp = std::fabs(v[j + dj] - v[j]), km = std::fabs(v[j] - v[j - dj]);
    // The node weights of the other two operators: k = n - 2 is next to
    // the right or the top edge (rho >= 0); with rho < 0, k = 1 is next to
    // s = 0 or to the top row, the line starting on one of those edges.
    const double w =
        rho < 0.0 ? ((k == 1 || i == 1) ? 0.0 : 0.5) : (k == n - 2 ? 1.0 : (i == 1 ? 0.0 : 0.5));
    const double e = std::fabs(rho) * sigma * v[j] * s[i];
    DL[k - 1] = -e * w / (km * hm);
    D[k] = (1 - w) * e / (hp * kp) + w * e / (hm * km) + r / 3;
    DU[k] = -e * (1 - w) / (kp * hp);
  }
  D[0] = s[i0] > 0.0 ? r / 3 : 0.0;
  DU[0] = 0.0;
  D[n - 1] = 0.0;
  DL[n - 2] = 0.0;
}

void construction_splitting_matrix_dirichlet(const double *DL, const double *D, const double *DU,
                                             int n, KovaTridiagMat *out, double c, double dt) {
  splitting_matrix(DL, D, DU, n, out, c, dt, LastRow::DIRICHLET);
}

void construction_splitting_matrix_neumann(const double *DL, const double *D, const double *DU,
                                           int n, KovaTridiagMat *out, double c, double dt) {
  splitting_matrix(DL, D, DU, n, out, c, dt, LastRow::NEUMANN);
}

void construction_splitting_matrix_diagonal_dirichlet(const double *DL, const double *D,
                                                      const double *DU, int n, KovaTridiagMat *out,
                                                      double c, double dt) {
  splitting_matrix(DL, D, DU, n, out, c, dt, LastRow::DIAGONAL);
}

void construction_splitting_matrix_diagonal_neumann(const double *DL, const double *D,
                                                    const double *DU, int n, KovaTridiagMat *out,
                                                    double c, double dt) {
  splitting_matrix(DL, D, DU, n, out, c, dt, LastRow::DIAGONAL);
}

namespace {

// Elimination from the first row, projected substitution from the last. The
// reversed flag reads A, b and g (and writes x) in reverse order.
int brennan_schwartz(const KovaTridiagMat *A, int n, const KovaVect *b, const KovaVect *g,
                     KovaVect *x, bool reversed) {
  if (n <= 0) return 0;
  auto at = [&](int k) { return reversed ? n - 1 - k : k; };
  // Reversed: R(k, k) = A(n-1-k, n-1-k), R(k, k+1) = A(n-1-k, n-2-k) = DL[n-2-k],
  // R(k, k-1) = A(n-1-k, n-k) = DU[n-1-k].
  auto diag = [&](int k) { return A->D[at(k)]; };
  auto upper = [&](int k) { return reversed ? A->DL[n - 2 - k] : A->DU[k]; };
  auto lower = [&](int k) { return reversed ? A->DU[n - 1 - k] : A->DL[k - 1]; };  // R(k, k-1)
  std::vector<double> U(n), y(n);
  U[0] = diag(0);
  y[0] = b->array[at(0)];
  const auto bad_pivot = [&](int k) {
    Fprintf(0, "Brennan-Schwartz solve: zero or non-finite pivot (%g) at row %d of %d\n", U[k], k,
            n);
    return 1;
  };
  for (int k = 1; k < n; k++) {
    if (U[k - 1] == 0.0 || !std::isfinite(U[k - 1])) return bad_pivot(k - 1);
    const double l = lower(k) / U[k - 1];
    U[k] = diag(k) - upper(k - 1) * l;
    y[k] = b->array[at(k)] - l * y[k - 1];
  }
  if (U[n - 1] == 0.0 || !std::isfinite(U[n - 1])) return bad_pivot(n - 1);
  // b may be x: y holds everything still needed from b.
  double next = std::max(g->array[at(n - 1)], y[n - 1] / U[n - 1]);
  x->array[at(n - 1)] = next;
  for (int k = n - 2; k >= 0; k--) {
    next = std::max(g->array[at(k)], (y[k] - upper(k) * next) / U[k]);
    x->array[at(k)] = next;
  }
  return 0;
}

}  // namespace

int brennan_schwartz_tridiag_call(const KovaTridiagMat *A, int n, const KovaVect *b,
                                  const KovaVect *g, KovaVect *x) {
  return brennan_schwartz(A, n, b, g, x, false);
}

int brennan_schwartz_tridiag_put(const KovaTridiagMat *A, int n, const KovaVect *b,
                                 const KovaVect *g, KovaVect *x) {
  return brennan_schwartz(A, n, b, g, x, true);
}
