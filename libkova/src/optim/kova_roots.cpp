// Root finders: Brent, Newton with bisection, damped Newton, bisection and
// damped Newton for systems.
#include <cmath>
#include <cstdio>
#include <limits>

#include "kova/kova_linalg.h"
#include "kova/kova_object.h"
#include "kova/kova_roots.h"
#include "kova/kova_text_io.h"
#include "kova/kova_vector_ops.h"

namespace {

// Finds zeros of scalar functions and of square nonlinear systems. The bracketing solvers start
// from a sign change and shrink an interval around it, while the damped Newton solvers start from
// one point and halve each step until the residual drops. Brent's method returns the root and
// reports the bracket width through its tolerance argument; the others return 0 on success and 1
// on failure and write the root to an output argument. No state survives between calls.
const double kEps = std::numeric_limits<double>::epsilon();  // 2^-52
const int kBrentMaxIter = 100;

// A zero has no sign here, so a bracket test does not refuse an endpoint that is itself a root.
inline bool same_strict_sign(double u, double v) {
  return (u > 0.0 && v > 0.0) || (u < 0.0 && v < 0.0);
}

inline double feval(const KovaFunc *F, double x) { return F->function(x, F->params); }

void print_block(int iter, const KovaVect *x, const KovaVect *fx) {
  std::printf("iter = %d\n", iter);
  std::printf("\tx = ");
  kova_vect_print_asrow(x);
  std::printf("\tf(x) = ");
  kova_vect_print_asrow(fx);
  std::printf("\t|f(x)| = %f\n", kova_vect_norm_two(fx));
}

// A combined FDF takes precedence. F and DF are called only without it, which is why
// kova_multiroot_newton demands both when FDF is null.
void eval_system(const KovaFuncRnRmDeriv *func, const KovaVect *x, KovaVect *fx, KovaMat *J) {
  if (func->FDF != nullptr) {
    func->FDF(x, fx, J, func->params);
  } else {
    func->F(x, fx, func->params);
    func->DF(x, J, func->params);
  }
}

}  // namespace

// On entry *tol is the wanted bracket width; on return it is the width reached, or 0 for an exact
// endpoint. An unbracketed call returns NaN and leaves *tol alone. Running out of iterations
// raises no error, so *tol is the caller's only sign of it.
double kova_root_brent(const KovaFunc *F, double x1, double x2, double *tol) {
  double fa = feval(F, x1);
  double fb = feval(F, x2);
  if (same_strict_sign(fa, fb)) {
    kova_error_soft("Roots must be bracketed", "kova_root_brent");
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (fa == 0.0) {
    *tol = 0.0;
    return x1;
  }
  if (fb == 0.0) {
    *tol = 0.0;
    return x2;
  }
  double a = x1, b = x2, c = x1, fc = fa;
  for (int iter = 0; iter < kBrentMaxIter; ++iter) {
    const double e = b - a;  // the last step
    // Keeps the smaller residual in b and the opposite sign in c. After the exchange a equals c,
    // so the next interpolation is a secant.
    if (std::fabs(fb) > std::fabs(fc)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    if (fb == 0.0) {
      *tol = std::fabs(c - b);
      return b;
    }
    // The rounding term keeps the tolerance above zero for a nonzero b even when *tol is 0.
    const double tol1 = 0.5 * *tol + 2.0 * kEps * std::fabs(b);
    const double xm = 0.5 * (c - b);
    if (std::fabs(xm) <= tol1) {
      *tol = std::fabs(c - b);
      return b;
    }
    double d = xm;
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      const double s = fb / fa;
      double p, q;
      // With two distinct points this is a secant, with three an inverse quadratic. For x^2 - 4 on
      // [0, 3] the exchange gives b = 0 and a = c = 3, so s = -0.8, p = -2.4, q = 1.8 and the step
      // is 2.4 / 1.8 = 1.333.
      if (a == c) {
        p = 2.0 * xm * s;
        q = 1.0 - s;
      } else {
        const double u = fa / fc, v = fb / fc;
        p = s * (2.0 * xm * u * (u - v) - (b - a) * (v - 1.0));
        q = (u - 1.0) * (v - 1.0) * (s - 1.0);
      }
      if (p > 0.0) q = -q;
      p = std::fabs(p);
      // The step p / q is taken only if it heads towards c, stays within about three quarters of
      // the way there and is under half the last step; otherwise d remains the bisection step.
      const double min1 = 3.0 * xm * q - std::fabs(tol1 * q);
      const double min2 = std::fabs(e * q);
      if (2.0 * p < min1 && 2.0 * p < min2) d = p / q;
    }
    a = b;
    fa = fb;
    // Moving by at least tol1 stops b from creeping towards the root in negligible steps.
    if (std::fabs(d) >= tol1)
      b += d;
    else
      b += (d > 0.0) ? tol1 : -tol1;
    fb = feval(F, b);
    // When b and c agree in sign, the root lies between b and the previous b, which therefore
    // becomes c.
    if (same_strict_sign(fb, fc)) {
      c = a;
      fc = fa;
    }
  }
  *tol = std::fabs(c - b);
  return b;
}

// Convergence is judged by the last step, not by the residual. Every return of 1 leaves *res
// unwritten.
int kova_root_newton_bisection(const KovaFuncDeriv *F, double x_min, double x_max, double tol,
                               int N_max, double *res) {
  double fl, fh, f, df;
  F->function(x_min, &fl, &df, F->params);
  if (fl == 0.0) {
    *res = x_min;
    return 0;
  }
  F->function(x_max, &fh, &df, F->params);
  if (fh == 0.0) {
    *res = x_max;
    return 0;
  }
  if (same_strict_sign(fl, fh)) return 1;
  double xl, xh;
  // xl is the end where f is negative, so it can be larger than xh.
  if (fl < 0.0) {
    xl = x_min;
    xh = x_max;
  } else {
    xl = x_max;
    xh = x_min;
  }
  double rts = 0.5 * (x_min + x_max);
  F->function(rts, &f, &df, F->params);
  if (N_max < 1) return 1;
  double dx = std::fabs(x_max - x_min), dxold = dx;
  for (int j = 1; j <= N_max; ++j) {
    // Bisects when the Newton point would leave the bracket, or when the step would exceed half of
    // dxold, the step before last. A zero df makes the product f * f, which also selects
    // bisection, so the division below never sees it.
    if (((rts - xh) * df - f) * ((rts - xl) * df - f) >= 0.0 ||
        std::fabs(2.0 * f) > std::fabs(dxold * df)) {
      dxold = dx;
      dx = 0.5 * (xh - xl);
      rts = xl + dx;
    } else {
      dxold = dx;
      dx = f / df;
      rts -= dx;
    }
    if (std::fabs(dx) < tol) {
      *res = rts;
      return 0;
    }
    F->function(rts, &f, &df, F->params);
    if (f < 0.0)
      xl = rts;
    else
      xh = rts;
  }
  return 1;
}

// Each Newton step is halved until |f| falls by a fraction 1e-4 * lambda. *res is written on every
// path, and N_max = 0 stores x0 and returns 1.
int kova_root_newton(const KovaFuncDeriv *F, double x0, double x_eps, double fx_eps, int N_max,
                     double *res) {
  double x = x0, f, df;
  F->function(x, &f, &df, F->params);
  int i = 0;
  if (N_max > 0) {
    for (;;) {
      if (df == 0.0) {
        kova_error_soft("div by zero", "kova_root_newton");
        *res = x;
        return 1;
      }
      const double dx = f / df;
      const double f_old = std::fabs(f);
      double lambda = 1.0;
      do {
        const double xt = x - lambda * dx;
        F->function(xt, &f, &df, F->params);
        if (std::fabs(f) < (1.0 - 1e-4 * lambda) * f_old) {
          x = xt;
          break;
        }
        lambda *= 0.5;
      } while (lambda > kEps);
      // Leaving before the increment matters: convergence in the last allowed iteration still has
      // i < N_max and returns 0.
      if (fx_eps > std::fabs(f) || x_eps * std::fabs(x) > std::fabs(dx)) break;
      ++i;
      if (i == N_max) break;
    }
  }
  *res = x;
  return i == N_max ? 1 : 0;
}

// *res gets the final midpoint even when N_max runs out, and NaN without a sign change. With
// epsrel 0, a width of 1 and epsabs 1e-3 it takes 10 halvings, since 1/512 is too wide and 1/1024
// is not.
int kova_root_bisection(const KovaFunc *F, double xmin, double xmax, double epsrel, double epsabs,
                        int N_max, double *res) {
  const double fmin = feval(F, xmin);
  const double fmax = feval(F, xmax);
  if (same_strict_sign(fmin, fmax)) {
    kova_error_soft("Root must be bracketed", "kova_root_bisection");
    *res = std::numeric_limits<double>::quiet_NaN();
    return 1;
  }
  double u, v;
  if (fmin > 0.0) {
    u = xmax;
    v = xmin;
  } else {
    u = xmin;
    v = xmax;
  }
  bool met = false;
  for (int k = 0; k < N_max; ++k) {
    const double m = 0.5 * (u + v);
    if (feval(F, m) < 0.0)
      u = m;
    else
      v = m;
    // The ends can run in either direction, hence the absolute difference.
    if (std::fabs(v - u) < epsrel * std::fabs(u) + epsabs) {
      met = true;
      break;
    }
  }
  *res = 0.5 * (u + v);
  return met ? 0 : 1;
}

// Solves J dx = f and moves to x - lambda dx, halving lambda until the norm of f drops enough. x
// is resized to match x0 and serves as the working iterate, so it changes even when the call
// fails.
int kova_multiroot_newton(const KovaFuncRnRmDeriv *func, const KovaVect *x0, double x_eps,
                          double fx_eps, int N_max, int verbose, KovaVect *x) {
  const int n = x0->size;
  if (kova_vect_resize(x, n) != 0 || x->size != n) return 1;
  for (int i = 0; i < n; ++i) x->array[i] = x0->array[i];
  if (func->FDF == nullptr && (func->F == nullptr || func->DF == nullptr)) return 1;
  KovaVect *dx = kova_vect_create(n);
  KovaVect *xt = kova_vect_create(n);
  KovaVect *fx = kova_vect_create(n);
  KovaMat *J = kova_mat_create(n, n);
  int iter = 0, status = 0;
  if (dx == nullptr || xt == nullptr || fx == nullptr || J == nullptr) {
    status = 1;
  } else {
    eval_system(func, x, fx, J);
    while (iter < N_max) {
      if (verbose == 1) print_block(iter, x, fx);
      if (kova_mat_syslin(dx, J, fx) != 0) {
        kova_error_soft("Non invertible Jacobian", "kova_multiroot_newton");
        status = 1;
        break;
      }
      const double nf = kova_vect_norm_two(fx);
      double lambda = 1.0, nt;
      int k = 1;
      for (;;) {
        kova_vect_clone(xt, x);
        kova_vect_axpby(-lambda, dx, 1.0, xt);
        // The trial evaluation overwrites fx and J, so an accepted point enters the next iteration
        // with both already computed.
        eval_system(func, xt, fx, J);
        nt = kova_vect_norm_two(fx);
        if (nt < (1.0 - 1e-4 * lambda) * nf) {
          for (int i = 0; i < n; ++i) x->array[i] = xt->array[i];
          break;
        }
        lambda *= 0.5;
        ++k;
        if (!(lambda > kEps)) break;
      }
      if (verbose == 1 && k >= 2) std::printf("\tNeed to redude step size %d times.\n", k);
      if (fx_eps > nt || x_eps * kova_vect_norm_two(x) > kova_vect_norm_two(dx)) break;
      ++iter;
    }
    if (status == 0 && verbose == 1) print_block(iter, x, fx);
  }
  kova_vect_free(&dx);
  kova_vect_free(&xt);
  kova_vect_free(&fx);
  kova_mat_free(&J);
  if (status != 0) return 1;
  return iter == N_max ? 1 : 0;
}
