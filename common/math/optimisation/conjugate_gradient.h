// Unconstrained minimisation by Polak-Ribiere conjugate gradients. Each line
// search brackets a minimum downhill from the steps 0 and 1 (parabolic and
// golden extrapolation), then refines it by Brent's parabolic interpolation.
// Header-only: the cost and its gradient are the caller's lambdas.
#ifndef QUORVEL_COMMON_MATH_OPTIMISATION_CONJUGATE_GRADIENT_H
#define QUORVEL_COMMON_MATH_OPTIMISATION_CONJUGATE_GRADIENT_H

#include <algorithm>
#include <cmath>
#include <vector>

namespace conjugate_gradient {

inline constexpr double kGold = 1.618034;      // golden-ratio growth of the bracket
inline constexpr double kCGold = 0.381966;     // golden-section step of Brent
inline constexpr double kGrowthLimit = 200.0;  // largest parabolic extrapolation
inline constexpr double kTiny = 1e-20;
inline constexpr double kEps = 2.220446049250313e-16;
inline constexpr int kBracketSteps = 1000;
inline constexpr int kBrentIterations = 1000;
inline constexpr double kBrentTolerance = 1e-10;
inline constexpr int kIterations = 20000;
inline constexpr double kTolerance = 1e-15;
inline constexpr double kToleranceFloor = 1e-18;

inline double with_sign(double a, double b) { return b >= 0 ? std::fabs(a) : -std::fabs(a); }

// Minimum of f along a line: bracket from 0 and 1, then Brent. Writes the
// abscissa of the minimum to *xmin and returns f there; *converged is false
// when Brent spent its iterations (the best point found is returned).
template <class F>
double line_minimum(F &&f, double *xmin, bool *converged) {
  double ax = 0, bx = 1, fa = f(ax), fb = f(bx);
  if (fb > fa) {
    std::swap(ax, bx);
    std::swap(fa, fb);
  }
  double cx = bx + kGold * (bx - ax), fc = f(cx);
  // A function that keeps decreasing is given up on after a bounded search.
  for (int step = 0; fb > fc && step < kBracketSteps; step++) {
    const double r = (bx - ax) * (fb - fc), q = (bx - cx) * (fb - fa);
    double u = bx - ((bx - cx) * q - (bx - ax) * r) /
                        (2 * with_sign(std::max(std::fabs(q - r), kTiny), q - r));
    const double ulim = bx + kGrowthLimit * (cx - bx);
    double fu;
    if ((bx - u) * (u - cx) > 0) {
      fu = f(u);
      if (fu < fc) {
        ax = bx;
        bx = u;
        fa = fb;
        fb = fu;
        break;
      }
      if (fu > fb) {
        cx = u;
        fc = fu;
        break;
      }
      u = cx + kGold * (cx - bx);
      fu = f(u);
    } else if ((cx - u) * (u - ulim) > 0) {
      fu = f(u);
      if (fu < fc) {
        bx = cx;
        cx = u;
        u = cx + kGold * (cx - bx);
        fb = fc;
        fc = fu;
        fu = f(u);
      }
    } else if ((u - ulim) * (ulim - cx) >= 0) {
      u = ulim;
      fu = f(u);
    } else {
      u = cx + kGold * (cx - bx);
      fu = f(u);
    }
    ax = bx;
    bx = cx;
    cx = u;
    fa = fb;
    fb = fc;
    fc = fu;
  }
  // Brent on the bracket (ax, bx, cx).
  double a = std::min(ax, cx), b = std::max(ax, cx);
  double x = bx, w = bx, v = bx, fx = f(x), fw = fx, fv = fx, d = 0, e = 0;
  *converged = false;
  for (int it = 0; it < kBrentIterations; it++) {
    const double xm = (a + b) / 2, tol1 = kBrentTolerance * std::fabs(x) + kEps, tol2 = 2 * tol1;
    if (std::fabs(x - xm) <= tol2 - (b - a) / 2) {
      *converged = true;
      break;
    }
    if (std::fabs(e) > tol1) {
      const double r = (x - w) * (fx - fv);
      double q = (x - v) * (fx - fw);
      double p = (x - v) * q - (x - w) * r;
      q = 2 * (q - r);
      if (q > 0) p = -p;
      q = std::fabs(q);
      const double etemp = e;
      e = d;
      if (std::fabs(p) >= std::fabs(q * etemp / 2) || p <= q * (a - x) || p >= q * (b - x)) {
        e = x >= xm ? a - x : b - x;
        d = kCGold * e;
      } else {
        d = p / q;
        const double u = x + d;
        if (u - a < tol2 || b - u < tol2) d = with_sign(tol1, xm - x);
      }
    } else {
      e = x >= xm ? a - x : b - x;
      d = kCGold * e;
    }
    const double u = std::fabs(d) >= tol1 ? x + d : x + with_sign(tol1, d);
    const double fu = f(u);
    if (fu <= fx) {
      if (u >= x)
        a = x;
      else
        b = x;
      v = w;
      w = x;
      x = u;
      fv = fw;
      fw = fx;
      fx = fu;
    } else {
      if (u < x)
        a = u;
      else
        b = u;
      if (fu <= fw || w == x) {
        v = w;
        w = u;
        fv = fw;
        fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  *xmin = x;
  return fx;
}

// Minimises cost from the point p (moved to the minimum): cost(p) returns
// the value, gradient(p, g) writes the gradient into g (sized like p).
// Stops when one line search lowers the value by less than the relative
// tolerance, or when the gradient vanishes. warn(text) receives "Too many
// iterations in min1dim\n" for each line search that spent its iterations
// and "Too many iterations in optigc\n" when the cap is reached. Returns
// the value at p.
template <class Cost, class Gradient, class Warn>
double polak_ribiere(Cost &&cost, Gradient &&gradient, std::vector<double> &p, Warn &&warn) {
  const size_t m = p.size();
  std::vector<double> g(m), h(m), xi(m), trial(m);
  double fp = cost(p), fret = fp;
  gradient(p, xi);
  for (size_t j = 0; j < m; j++) h[j] = g[j] = -xi[j];
  for (int it = 0; it < kIterations; it++) {
    auto along = [&](double lambda) {
      for (size_t j = 0; j < m; j++) trial[j] = p[j] + lambda * h[j];
      return cost(trial);
    };
    double lambda = 0;
    bool converged = true;
    fret = line_minimum(along, &lambda, &converged);
    if (!converged) warn("Too many iterations in min1dim\n");
    for (size_t j = 0; j < m; j++) {
      h[j] *= lambda;
      p[j] += h[j];
    }
    if (2 * std::fabs(fret - fp) <=
        kTolerance * (std::fabs(fret) + std::fabs(fp) + kToleranceFloor))
      return fret;
    fp = fret;
    gradient(p, xi);
    double gg = 0, dgg = 0;
    for (size_t j = 0; j < m; j++) {
      gg += g[j] * g[j];
      dgg += (xi[j] + g[j]) * xi[j];
    }
    if (gg == 0) return fret;
    const double gamma = dgg / gg;
    for (size_t j = 0; j < m; j++) {
      g[j] = -xi[j];
      h[j] = g[j] + gamma * h[j];
    }
  }
  warn("Too many iterations in optigc\n");
  return fret;
}

}  // namespace conjugate_gradient

#endif
