/*
 * Reads a grid function between its nodes, solves one implicit tridiagonal step on the interior
 * nodes, and checks a grid's fineness against the law it must resolve; the functions share no
 * state beyond the search index and scratch vector that the caller passes in.
 */
#include "common/math/lattice/hybrid_grid_step.h"

#include "common/math/finite_difference/grid_resolution.h"

double hybrid_grid_interpolate(const double *p, const double *z, int M, double x, int *index) {
  if (x <= z[0]) return p[0];
  if (x >= z[M]) return p[M];
  int w = *index;
  while (w < M && x > z[w]) w++;
  *index = w;
  if (w == 0) return p[0];
  if (w <= M - 2) {
    // Newton's divided differences through nodes w-1, w and w+1: the d2 term vanishes at the first
    // two, so it only bends the line to meet the third.
    const double d1 = (p[w] - p[w - 1]) / (z[w] - z[w - 1]);
    const double d2 = (p[w + 1] - p[w - 1] - d1 * (z[w + 1] - z[w - 1])) /
                      ((z[w + 1] - z[w - 1]) * (z[w + 1] - z[w]));
    return p[w - 1] + d1 * (x - z[w - 1]) + d2 * (x - z[w - 1]) * (x - z[w]);
  }
  return p[w - 1] + (p[w] - p[w - 1]) * (x - z[w - 1]) / (z[w] - z[w - 1]);
}

void hybrid_grid_implicit_step(double lower, double diag, double upper, int M, const double *u,
                               double *w, std::vector<double> *work) {
  work->resize(2 * static_cast<std::size_t>(M));
  double *dred = work->data();
  double *rhs = dred + M;
  const int last = M - 1;
  // The condition w[M] = w[M-1] folds upper into the diagonal; with M = 2 this row is also the
  // first, so lower joins it too.
  dred[last] = diag + upper + (last == 1 ? lower : 0.0);
  rhs[last] = u[last];
  for (int m = last - 1; m >= 1; m--) {
    const double d = m == 1 ? diag + lower : diag;
    const double f = upper / dred[m + 1];
    dred[m] = d - f * lower;
    rhs[m] = u[m] - f * rhs[m + 1];
  }
  w[1] = rhs[1] / dred[1];
  for (int m = 2; m <= last; m++) w[m] = (rhs[m] - lower * w[m - 1]) / dred[m];
}

int hybrid_grid_space_check(const char *method, const char *param, long long M, double width,
                            double sd, long long most) {
  const long long least = quorvel_grid_min_intervals(width, sd, kHybridGridStepsPerSd, 2);
  return quorvel_grid_count_check(method, param, M, least, most, kHybridGridStepsPerSd,
                                  "the log-spot's standard deviation over the maturity", sd);
}
