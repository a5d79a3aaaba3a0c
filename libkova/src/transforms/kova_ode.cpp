// Runge-Kutta-Fehlberg 4(5) integrator: driver, one-step entry, stepper and
// Fehlberg step.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>

#include "kova/kova_ode.h"

namespace {

// Integrates a system of ordinary differential equations with adaptive steps, either straight to
// tout or one accepted step per call. Both entry points lay an RkfState over flat work arrays and
// call rkfs, which gets trial solutions from fehl and accepts or shrinks each step by its error
// estimate. The sign of flag selects the mode on entry, and its value reports the outcome on
// return, with 2 meaning tout was reached. In one-step use the arrays carry the derivative, step
// size and counters between calls, so they must be kept unchanged.
const double kRemin = 1.0e-12;                     // relerr is never allowed below 2 eps + kRemin
const int kMaxNfe = 3000;                          // derivative evaluations per budget
const double kDefaultTol = 1.4901161193847656e-8;  // 2^-26

// Pointers into the caller's work arrays.
struct RkfState {
  double *yp, *h, *f1, *f2, *f3, *f4, *f5, *savre, *savae;
  int *nfe, *kop, *init, *jflag, *kflag;
};

RkfState wrap_work(int neqn, double *work, int *iwork) {
  RkfState s;
  // The layout takes 6 neqn + 3 doubles and 5 ints. For neqn = 2, yp is at 0, h at 2, f1 to f5
  // fill 3 to 12, and savre and savae sit at 13 and 14.
  s.yp = work;
  s.h = work + neqn;
  s.f1 = work + neqn + 1;
  s.f2 = s.f1 + neqn;
  s.f3 = s.f2 + neqn;
  s.f4 = s.f3 + neqn;
  s.f5 = s.f4 + neqn;
  s.savre = work + 6 * neqn + 1;
  s.savae = work + 6 * neqn + 2;
  s.nfe = iwork;
  s.kop = iwork + 1;
  s.init = iwork + 2;
  s.jflag = iwork + 3;
  s.kflag = iwork + 4;
  return s;
}

inline void rhs(const KovaODEFunc *f, double t, const double *y, double *yp) {
  f->function(f->neqn, t, y, yp, f->params);
}

// One Fehlberg step of size h from (t, y) with y' = yp; the fifth-order
// solution is left in s (which may be f1).
void fehl(const KovaODEFunc *f, const double *y, double t, double h, const double *yp, double *f1,
          double *f2, double *f3, double *f4, double *f5, double *s) {
  // f5 holds the trial point for the first four evaluations and only then receives a derivative. y
  // is not modified, so a rejected step can be retried from the same point.
  const int n = f->neqn;
  double ch = h / 4.0;
  for (int k = 0; k < n; ++k) f5[k] = y[k] + ch * yp[k];
  rhs(f, t + ch, f5, f1);
  ch = 3.0 * h / 32.0;
  for (int k = 0; k < n; ++k) f5[k] = y[k] + ch * (yp[k] + 3.0 * f1[k]);
  rhs(f, t + 3.0 * h / 8.0, f5, f2);
  ch = h / 2197.0;
  for (int k = 0; k < n; ++k)
    f5[k] = y[k] + ch * (1932.0 * yp[k] + (7296.0 * f2[k] - 7200.0 * f1[k]));
  rhs(f, t + 12.0 * h / 13.0, f5, f3);
  ch = h / 4104.0;
  for (int k = 0; k < n; ++k)
    f5[k] = y[k] + ch * ((8341.0 * yp[k] - 845.0 * f3[k]) + (29440.0 * f2[k] - 32832.0 * f1[k]));
  rhs(f, t + h, f5, f4);
  ch = h / 20520.0;
  for (int k = 0; k < n; ++k)
    f1[k] = y[k] + ch * ((-6080.0 * yp[k] + (9295.0 * f3[k] - 5643.0 * f4[k])) +
                         (41040.0 * f1[k] - 28352.0 * f2[k]));
  rhs(f, t + h / 2.0, f1, f5);
  ch = h / 7618050.0;
  // f1 is no longer read here, which is what lets s share its storage. The weights add up to
  // 7618050, so a constant derivative gives exactly y + h yp, apart from rounding.
  for (int k = 0; k < n; ++k)
    s[k] = y[k] + ch * ((902880.0 * yp[k] + (3855735.0 * f3[k] - 1371249.0 * f4[k])) +
                        (3953664.0 * f2[k] + 277020.0 * f5[k]));
}

// The stepper. Scratch values are locals, so the stepper is re-entrant.
void rkfs(const KovaODEFunc *f, double *y, double *t, double tout, double *relerr, double abserr,
          int *flag, const RkfState &st) {
  const int neqn = f->neqn;
  const double eps = std::numeric_limits<double>::epsilon();  // precision times base
  const double u26 = 26.0 * eps;
  if (neqn < 1 || *relerr < 0.0 || abserr < 0.0) {
    *flag = 8;
    return;
  }
  int mflag = std::abs(*flag);
  if (mflag != 1) {
    // Continuation.
    if (*t == tout && *st.kflag != 3) {
      *flag = 8;
      return;
    }
    bool restore = false;  // set the flag back to the one kept in jflag
    if (mflag == 2) {
      // Outcome 3 has already raised relerr, so the call may go on. A zero init means that no step
      // size has been chosen yet.
      if (*st.kflag == 3 || *st.init == 0) {
        restore = true;
      } else if ((*st.kflag == 6 && *relerr <= *st.savre && abserr <= *st.savae) ||
                 (*st.kflag == 5 && abserr == 0.0)) {
        // The caller did not loosen a tolerance after outcome 6 (or 5): the
        // integration is refused and the previous outcome reported again.
        *flag = *st.kflag;
        return;
      } else if (*st.kflag == 4) {
        *st.nfe = 0;
      }
    } else if (*flag == 3) {
      restore = true;
    } else if (*flag == 4) {
      *st.nfe = 0;
      restore = true;
    } else if (*flag == 5 && abserr > 0.0) {
      restore = true;
    } else {
      return;
    }
    if (restore) {
      *flag = *st.jflag;
      // Without a prior outcome 3, mflag stays 2, so a first one-step call skips the fresh-start
      // branch and uses the derivative already in yp.
      if (*st.kflag == 3) mflag = std::abs(*flag);
    }
  }
  *st.jflag = *flag;
  *st.kflag = 0;
  *st.savre = *relerr;
  *st.savae = abserr;
  const double rer = 2.0 * eps + kRemin;
  // The raised value goes back through the pointer, so the caller can simply call again. Nothing
  // has been integrated at this point.
  if (*relerr < rer) {
    *relerr = rer;
    *flag = 3;
    *st.kflag = 3;
    return;
  }
  double dt = tout - *t;
  double &h = *st.h;
  bool choose_step = false;
  if (mflag == 1) {
    *st.init = 0;
    *st.kop = 0;
    rhs(f, *t, y, st.yp);
    *st.nfe = 1;
    if (*t == tout) {
      *flag = 2;
      return;
    }
    choose_step = true;
  } else if (*st.init == 0) {
    choose_step = true;
  }
  if (choose_step) {
    *st.init = 1;
    h = std::fabs(dt);
    double toln = 0.0;
    for (int k = 0; k < neqn; ++k) {
      const double tol = *relerr * std::fabs(y[k]) + abserr;
      if (tol <= 0.0) continue;
      toln = tol;
      const double ypk = std::fabs(st.yp[k]);
      // Shrinks h until h^5 |y'| fits the tolerance of each component. With |dt| = 1, tol = 1e-5
      // and |y'| = 1, h becomes 0.1.
      if (ypk * std::pow(h, 5) > tol) h = std::pow(tol / ypk, 0.2);
    }
    if (toln <= 0.0) h = 0.0;
    h = std::max(h, u26 * std::max(std::fabs(*t), std::fabs(dt)));
    *st.jflag = (*flag >= 0) ? 2 : -2;
  }
  h = std::copysign(h, dt);
  // Counts calls whose output point cuts the natural step to half or less. The count persists in
  // iwork, and the hundredth such call returns outcome 7.
  if (std::fabs(h) >= 2.0 * std::fabs(dt)) ++*st.kop;
  if (*st.kop == 100) {
    *st.kop = 0;
    *flag = 7;
    return;
  }
  if (std::fabs(dt) <= u26 * std::fabs(*t)) {
    // Output point too close for a step: extrapolate.
    for (int k = 0; k < neqn; ++k) y[k] += dt * st.yp[k];
    rhs(f, tout, y, st.yp);
    ++*st.nfe;
    *t = tout;
    *flag = 2;
    return;
  }
  bool output = false;
  // Scaling by 2 / relerr makes the later test compare the error with relerr times the mean of the
  // old and new magnitudes, plus abserr.
  const double scale = 2.0 / *relerr;
  const double ae = scale * abserr;
  for (;;) {
    bool hfaild = false;
    const double hmin = u26 * std::fabs(*t);
    dt = tout - *t;
    // Looks two steps ahead so that no tiny last step remains. With 1.5 left and h = 1 it takes
    // 0.75 twice instead of 1 and then 0.5.
    if (std::fabs(dt) < 2.0 * std::fabs(h)) {
      if (std::fabs(dt) <= std::fabs(h)) {
        output = true;
        h = dt;
      } else {
        h = 0.5 * dt;
      }
    }
    double esttol;
    for (;;) {
      // Tested before each attempt, so the count can pass the limit by a few evaluations. On this
      // return y and t still hold the last accepted point.
      if (*st.nfe > kMaxNfe) {
        *flag = 4;
        *st.kflag = 4;
        return;
      }
      fehl(f, y, *t, h, st.yp, st.f1, st.f2, st.f3, st.f4, st.f5, st.f1);
      *st.nfe += 5;
      double eeoet = 0.0;
      for (int k = 0; k < neqn; ++k) {
        const double et = std::fabs(y[k]) + std::fabs(st.f1[k]) + ae;
        if (et <= 0.0) {
          *flag = 5;
          *st.kflag = 5;
          return;
        }
        const double ee =
            std::fabs((-2090.0 * st.yp[k] + (21970.0 * st.f3[k] - 15048.0 * st.f4[k])) +
                      (22528.0 * st.f2[k] - 27360.0 * st.f5[k]));
        eeoet = std::max(eeoet, ee / et);
      }
      esttol = std::fabs(h) * eeoet * scale / 752400.0;
      if (esttol <= 1.0) break;
      // Unsuccessful step: reduce the step size and try again.
      hfaild = true;
      output = false;
      // 59049 is 9^5, where 0.9 / 9 equals 0.1, so the two formulas meet and a single cut is never
      // below a tenth.
      const double s = (esttol < 59049.0) ? 0.9 / std::pow(esttol, 0.2) : 0.1;
      h *= s;
      if (!(std::fabs(h) > hmin)) {
        *flag = 6;
        *st.kflag = 6;
        return;
      }
    }
    // Successful step.
    *t += h;
    for (int k = 0; k < neqn; ++k) y[k] = st.f1[k];
    // This derivative serves as the first stage of the next step, so an attempt costs five
    // evaluations and an accepted step one more.
    rhs(f, *t, y, st.yp);
    ++*st.nfe;
    // The threshold is 0.18^5, where 0.9 / 0.18 equals 5, so growth is capped at fivefold. After a
    // rejection in the same step, h may not grow at all.
    double s = (esttol > 1.889568e-4) ? 0.9 / std::pow(esttol, 0.2) : 5.0;
    if (hfaild) s = std::min(s, 1.0);
    h = std::copysign(std::max(s * std::fabs(h), hmin), h);
    if (output) {
      *t = tout;
      *flag = 2;
      return;
    }
    // Zero counts as one-step mode too, because a first call with a zeroed iwork restores flag
    // from a jflag of 0.
    if (*flag <= 0) {
      *flag = -2;
      return;
    }
  }
}

}  // namespace

// Runs a fresh integration with private work arrays and returns 0 only for outcome 2. A zero
// tolerance selects the default.
int kova_ode_rkf45(const KovaODEFunc *f, double *y, double t, double tout, double relerr,
                   double abserr, int *flag) {
  *flag = 1;
  if (relerr == 0.0) relerr = kDefaultTol;
  if (abserr == 0.0) abserr = kDefaultTol;
  const int neqn = f->neqn;
  if (neqn < 1) {
    *flag = 8;
    return 1;
  }
  std::unique_ptr<double[]> work(new (std::nothrow) double[6 * static_cast<size_t>(neqn) + 3]);
  std::unique_ptr<int[]> iwork(new (std::nothrow) int[5]());
  if (!work || !iwork) return 1;
  const RkfState st = wrap_work(neqn, work.get(), iwork.get());
  rkfs(f, y, &t, tout, &relerr, abserr, flag, st);
  return *flag == 2 ? 0 : 1;
}

// Before the first call iwork must be zeroed and the first neqn entries of work must hold the
// derivative at t, since flag -2 bypasses the initial evaluation. The return value is 0 in every
// case, so the outcome must be read from flag. Calling again with t already equal to tout gives 8.
int kova_ode_rkf45_step(const KovaODEFunc *f, double *y, double *t, double tout, double *relerr,
                        double abserr, double *work, int *iwork, int *flag) {
  *flag = -2;
  if (*relerr == 0.0) *relerr = kDefaultTol;
  if (abserr == 0.0) abserr = kDefaultTol;
  const int neqn = f->neqn;
  if (neqn < 1) {
    *flag = 8;
    return 0;
  }
  const RkfState st = wrap_work(neqn, work, iwork);
  rkfs(f, y, t, tout, relerr, abserr, flag, st);
  return 0;
}
