// Reverse-communication root finders of the distribution solvers: dinvr
// steps outward from a start value until the answer is bracketed, then
// relays to dzror, which narrows the bracket by secant, three-point and
// bisection steps. The function is evaluated by the caller between calls.
#include <algorithm>
#include <cmath>

#include "kova/kova_cdf.h"

namespace {

// Caps on the number of function values one search may ask for. Stepping
// by a factor 5 crosses [1e-300, 1e300] in about 430 steps; the zero finder
// takes a bisection step at least every fifth value, so even a bracket of
// width 1e300 narrowed to 1e-50 needs well under 10000 values.
constexpr int STEP_CAP = 2000;
constexpr int ZERO_CAP = 20000;

struct ZeroState {
  double xxlo = 0, xxhi = 0, abstol = 0, reltol = 0;
  double a = 0, b = 0, c = 0, d = 0, fa = 0, fb = 0, fc = 0, fd = 0, mb = 0, w = 0;
  int ext = 0;
  bool first = true;
  int point = 0;
  int count = 0;
};

struct StepState {
  double small = 0, big = 0, absstp = 0, relstp = 0, stpmul = 0, abstol = 0, reltol = 0;
  double xsave = 0, fsmall = 0, step = 0, xlb = 0, xub = 0, xlo = 0, xhi = 0;
  bool qincr = false;
  int point = 0;
  int count = 0;
  int zstatus = 0;
};

ZeroState zs;
StepState ss;

// Continues dzror from its step 4 (new contrapoint) or step 5 (keep it);
// either asks for a new value (status 1) or ends the search.
void zero_iterate(bool new_contrapoint, int *status, double *x, double *xlo, double *xhi,
                  int *qleft, int *qhi) {
  if (new_contrapoint) {
    zs.c = zs.a;
    zs.fc = zs.fa;
    zs.ext = 0;
  }
  if (std::fabs(zs.fc) < std::fabs(zs.fb)) {
    if (zs.c != zs.a) {
      zs.d = zs.a;
      zs.fd = zs.fa;
    }
    zs.a = zs.b;
    zs.fa = zs.fb;
    *xlo = zs.c;
    zs.b = zs.c;
    zs.fb = zs.fc;
    zs.c = zs.a;
    zs.fc = zs.fa;
  }
  double tol = 0.5 * std::max(zs.abstol, zs.reltol * std::fabs(*xlo));
  zs.mb = (zs.c + zs.b) * 0.5 - zs.b;
  if (std::fabs(zs.mb) <= tol) {
    *xhi = zs.c;
    const bool sign_change = (zs.fc >= 0.0 && zs.fb <= 0.0) || (zs.fc < 0.0 && zs.fb >= 0.0);
    *status = sign_change ? 0 : -1;
    *qleft = 0;
    *qhi = zs.fb > 0.0;
    zs.point = 0;
    return;
  }
  if (++zs.count > ZERO_CAP) {
    *status = -2;
    zs.point = 0;
    return;
  }
  if (zs.ext > 3) {
    zs.w = zs.mb;
  } else {
    tol = std::copysign(tol, zs.mb);
    double p = (zs.b - zs.a) * zs.fb, q;
    if (zs.first) {
      q = zs.fa - zs.fb;
      zs.first = false;
    } else {
      const double fdb = (zs.fd - zs.fb) / (zs.d - zs.b);
      const double fda = (zs.fd - zs.fa) / (zs.d - zs.a);
      p = fda * p;
      q = fdb * zs.fa - fda * zs.fb;
    }
    if (p < 0.0) {
      p = -p;
      q = -q;
    }
    if (zs.ext == 3) p *= 2.0;
    if (p == 0.0 || p <= q * tol)
      zs.w = tol;
    else if (p < zs.mb * q)
      zs.w = p / q;
    else
      zs.w = zs.mb;
  }
  zs.d = zs.a;
  zs.fd = zs.fa;
  zs.a = zs.b;
  zs.fa = zs.fb;
  zs.b = zs.b + zs.w;
  *xlo = zs.b;
  *x = zs.b;
  zs.point = 3;
  *status = 1;
}

// Hands the bracket [xlb, xub] of dinvr to dzror and relays its first ask.
void step_handover(int *status, double *x, double *fx, int *qleft, int *qhi) {
  double lo = ss.xlb, hi = ss.xub, at = ss.abstol, rt = ss.reltol;
  dstzr(&lo, &hi, &at, &rt);
  ss.zstatus = 0;
  dzror(&ss.zstatus, x, fx, &ss.xlo, &ss.xhi, qleft, qhi);
  ss.point = 6;
  *status = 1;
}

void step_ask(double v, int point, int *status, double *x) {
  *x = v;
  ss.point = point;
  *status = 1;
}

void step_end(int st, double xv, bool ql, bool qh, int *status, double *x, int *qleft, int *qhi) {
  *status = st;
  *x = xv;
  *qleft = ql;
  *qhi = qh;
  ss.point = 0;
}

}  // namespace

void dstzr(double *xlo, double *xhi, double *abstol, double *reltol) {
  zs.xxlo = *xlo;
  zs.xxhi = *xhi;
  zs.abstol = *abstol;
  zs.reltol = *reltol;
}

void dzror(int *status, double *x, double *fx, double *xlo, double *xhi, int *qleft, int *qhi) {
  if (*status == 0) {
    *xlo = zs.xxlo;
    *xhi = zs.xxhi;
    zs.b = *xlo;
    zs.count = 0;
    *x = zs.b;
    zs.point = 1;
    *status = 1;
    return;
  }
  switch (zs.point) {
    case 1:
      zs.fb = *fx;
      zs.a = *xhi;
      *xlo = *xhi;
      *x = zs.a;
      zs.point = 2;
      *status = 1;
      return;
    case 2:
      if (zs.fb < 0.0 && *fx < 0.0) {
        *status = -1;
        *qleft = *fx < zs.fb;
        *qhi = 0;
        zs.point = 0;
        return;
      }
      if (zs.fb > 0.0 && *fx > 0.0) {
        *status = -1;
        *qleft = *fx > zs.fb;
        *qhi = 1;
        zs.point = 0;
        return;
      }
      zs.fa = *fx;
      zs.first = true;
      zero_iterate(true, status, x, xlo, xhi, qleft, qhi);
      return;
    case 3:
      zs.fb = *fx;
      // fc fb >= 0, tested on the signs: the product of two tiny values
      // (tail probabilities near 1e-200) underflows to 0.
      if (!((zs.fc < 0.0 && zs.fb > 0.0) || (zs.fc > 0.0 && zs.fb < 0.0))) {
        zero_iterate(true, status, x, xlo, xhi, qleft, qhi);
      } else {
        zs.ext = (zs.w == zs.mb) ? 0 : zs.ext + 1;
        zero_iterate(false, status, x, xlo, xhi, qleft, qhi);
      }
      return;
    default:
      // Called with status 1 outside a search: nothing to resume.
      *status = -2;
      return;
  }
}

void dstinv(double *small, double *big, double *absstp, double *relstp, double *stpmul,
            double *abstol, double *reltol) {
  ss.small = *small;
  ss.big = *big;
  ss.absstp = *absstp;
  ss.relstp = *relstp;
  ss.stpmul = *stpmul;
  ss.abstol = *abstol;
  ss.reltol = *reltol;
}

void dinvr(int *status, double *x, double *fx, int *qleft, int *qhi) {
  if (*status == 0) {
    // A start value outside the range is moved to the nearer end; one that
    // is not a number cannot start a search.
    if (std::isnan(*x)) {
      step_end(-2, *x, false, false, status, x, qleft, qhi);
      return;
    }
    ss.xsave = std::clamp(*x, ss.small, ss.big);
    ss.count = 0;
    step_ask(ss.small, 1, status, x);
    return;
  }
  const double yy = *fx;
  switch (ss.point) {
    case 1:
      ss.fsmall = yy;
      step_ask(ss.big, 2, status, x);
      return;
    case 2: {
      const double fbig = yy;
      ss.qincr = fbig > ss.fsmall;
      if (ss.qincr) {
        if (ss.fsmall > 0.0) return step_end(-1, *x, true, true, status, x, qleft, qhi);
        if (fbig < 0.0) return step_end(-1, *x, false, false, status, x, qleft, qhi);
      } else {
        if (ss.fsmall < 0.0) return step_end(-1, *x, true, false, status, x, qleft, qhi);
        if (fbig > 0.0) return step_end(-1, *x, false, true, status, x, qleft, qhi);
      }
      ss.step = std::max(ss.absstp, ss.relstp * std::fabs(ss.xsave));
      step_ask(ss.xsave, 3, status, x);
      return;
    }
    case 3:
      if (yy == 0.0) return step_end(0, ss.xsave, false, false, status, x, qleft, qhi);
      if ((ss.qincr && yy < 0.0) || (!ss.qincr && yy > 0.0)) {
        ss.xlb = ss.xsave;
        ss.xub = std::min(ss.xsave + ss.step, ss.big);
        step_ask(ss.xub, 4, status, x);
      } else {
        ss.xub = ss.xsave;
        ss.xlb = std::max(ss.xsave - ss.step, ss.small);
        step_ask(ss.xlb, 5, status, x);
      }
      return;
    case 4:
      if ((ss.qincr && yy >= 0.0) || (!ss.qincr && yy <= 0.0))
        return step_handover(status, x, fx, qleft, qhi);
      if (ss.xub >= ss.big) return step_end(-1, ss.big, false, !ss.qincr, status, x, qleft, qhi);
      if (++ss.count > STEP_CAP) return step_end(-2, *x, false, false, status, x, qleft, qhi);
      ss.step *= ss.stpmul;
      ss.xlb = ss.xub;
      ss.xub = std::min(ss.xlb + ss.step, ss.big);
      step_ask(ss.xub, 4, status, x);
      return;
    case 5:
      if ((ss.qincr && yy <= 0.0) || (!ss.qincr && yy >= 0.0))
        return step_handover(status, x, fx, qleft, qhi);
      if (ss.xlb <= ss.small) return step_end(-1, ss.small, true, ss.qincr, status, x, qleft, qhi);
      if (++ss.count > STEP_CAP) return step_end(-2, *x, false, false, status, x, qleft, qhi);
      ss.step *= ss.stpmul;
      ss.xub = ss.xlb;
      ss.xlb = std::max(ss.xub - ss.step, ss.small);
      step_ask(ss.xlb, 5, status, x);
      return;
    case 6:
      dzror(&ss.zstatus, x, fx, &ss.xlo, &ss.xhi, qleft, qhi);
      if (ss.zstatus == 1) {
        *status = 1;
        return;
      }
      if (ss.zstatus == -2) return step_end(-2, *x, false, false, status, x, qleft, qhi);
      // The zero finder's best point, also when its last bracket holds no
      // sign change (a function with a jump).
      step_end(0, ss.xlo, *qleft, *qhi, status, x, qleft, qhi);
      return;
    default:
      *status = -2;
      return;
  }
}
