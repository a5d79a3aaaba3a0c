// K, H and Y kernels: analytic continuation into the left half plane, the
// uniform expansions for K at large order, and the K, H, Y entry points.
#include "kova/kova_bessel.h"
#include "specfun/kova_bessel_common.h"

using namespace kova_bessel_detail;

namespace {
const double AIC = 1.26551212348464539649;

// Factors for the three levels: css puts a value on a level, csr takes it off, and bry is the size
// at which it should move up. Callers number levels from 1, hence the index kflag - 1. With tol =
// 1e-15, a value of 1e-300 is held on level 1 as 1e-285.
struct Scales {
  double css[3], csr[3], bry[3];
  explicit Scales(double tol) {
    css[0] = 1.0 / tol;
    css[1] = 1.0;
    css[2] = tol;
    csr[0] = tol;
    csr[1] = 1.0;
    csr[2] = 1.0 / tol;
    bry[0] = 1.0e3 * kova_d1mach(1) / tol;
    bry[1] = 1.0 / bry[0];
    bry[2] = kova_d1mach(2);
  }
};

// Exponent of the K term. With kode 2 the result carries exp(zb), and zb - zeta2 would cancel
// badly for large zb. Because zeta2^2 = zb^2 + fn^2, that difference is written as -fn^2 / (zb +
// zeta2).
cd scaled_exp_k(cd zb, cd zeta1, cd zeta2, double fn, int kode) {
  if (kode == 1) return zeta1 - zeta2;
  const cd st = zb + zeta2;
  const double rast = fn / cabs_(st);
  return zeta1 - std::conj(st) * rast * rast;
}
cd scaled_exp_i(cd zb, cd zeta1, cd zeta2, double fn, int kode) {
  if (kode == 1) return -zeta1 + zeta2;
  const cd st = zb + zeta2;
  const double rast = fn / cabs_(st);
  return -zeta1 + std::conj(st) * rast * rast;
}

// Passes both terms of the continuation to amos_zs1s2 and copies back what it makes of them. iuf
// has to live across the members of a run, because later calls depend on its value.
void s1s2(cd zr, cd &c1, cd &c2, int &nw, double ascle, double alim, int &iuf) {
  double zrr = zr.real(), zri = zr.imag(), a = c1.real(), b = c1.imag(), c = c2.real(),
         d = c2.imag(), asc = ascle, al = alim;
  amos_zs1s2(&zrr, &zri, &a, &b, &c, &d, &nw, &asc, &al, &iuf);
  c1 = cd(a, b);
  c2 = cd(c, d);
}

struct UnikSlot {
  cd phi, zeta1, zeta2, sum;
  int init = 0;
  double wr[16] = {0}, wi[16] = {0};
};

// Current slot values go in as well as out, so anything the call leaves alone survives in the
// slot.
void unik_slot(cd z, double fn, int ikflg, int ipmtr, double tol, UnikSlot &s) {
  double zr = z.real(), zi = z.imag(), f = fn, t = tol;
  double pr = s.phi.real(), pi = s.phi.imag(), z1r = s.zeta1.real(), z1i = s.zeta1.imag(),
         z2r = s.zeta2.real(), z2i = s.zeta2.imag(), sr = s.sum.real(), si = s.sum.imag();
  amos_zunik(&zr, &zi, &f, &ikflg, &ipmtr, &t, &s.init, &pr, &pi, &z1r, &z1i, &z2r, &z2i, &sr, &si,
             s.wr, s.wi);
  s.phi = cd(pr, pi);
  s.zeta1 = cd(z1r, z1i);
  s.zeta2 = cd(z2r, z2i);
  s.sum = cd(sr, si);
}

struct UnhjSlot {
  cd phi, arg, zeta1, zeta2, asum, bsum;
};

// Unlike unik_slot this reads nothing from the slot: the outputs start at zero and every field is
// replaced.
void unhj_slot(cd z, double fn, int ipmtr, double tol, UnhjSlot &s) {
  double zr = z.real(), zi = z.imag(), f = fn, t = tol;
  double pr = 0, pi = 0, ar = 0, ai = 0, z1r = 0, z1i = 0, z2r = 0, z2i = 0, asr = 0, asi = 0,
         bsr = 0, bsi = 0;
  amos_zunhj(&zr, &zi, &f, &ipmtr, &t, &pr, &pi, &ar, &ai, &z1r, &z1i, &z2r, &z2i, &asr, &asi, &bsr,
             &bsi);
  s.phi = cd(pr, pi);
  s.arg = cd(ar, ai);
  s.zeta1 = cd(z1r, z1i);
  s.zeta2 = cd(z2r, z2i);
  s.asum = cd(asr, asi);
  s.bsum = cd(bsr, bsi);
}

// id 0 asks for the Airy function and 1 for its derivative, both with kode 2. The exponential left
// out by that scaling is supplied by the callers through the zeta exponents.
cd airy_scaled(cd z, int id) {
  double zr = z.real(), zi = z.imag(), ar = 0.0, ai = 0.0;
  int kode = 2, nz = 0, ierr = 0;
  kova_zairy(&zr, &zi, &id, &kode, &ar, &ai, &nz, &ierr);
  return cd(ar, ai);
}
}  // namespace

int amos_zacon(double *zr, double *zi, double *fnu, int *kode, int *mr, int *n, double *yr,
               double *yi, int *nz, double *rl, double *fnul, double *tol, double *elim,
               double *alim) {
  *nz = 0;
  double znr = -*zr, zni = -*zi;
  const cd zn(znr, zni);
  int nw = 0;
  amos_zbinu(&znr, &zni, fnu, kode, n, yr, yi, &nw, rl, fnul, tol, elim, alim);
  if (nw < 0) {
    *nz = (nw == -2) ? -2 : -1;
    return 0;
  }
  int nn = std::min(2, *n);
  double cyr[2], cyi[2];
  amos_zbknu(&znr, &zni, fnu, kode, &nn, cyr, cyi, &nw, tol, elim, alim);
  if (nw != 0) {
    *nz = (nw == -2) ? -2 : -1;
    return 0;
  }
  cd s1(cyr[0], cyi[0]);
  const double sgn = (*mr >= 0) ? -PI : PI;
  cd csgn(0.0, sgn);
  if (*kode != 1) {
    const double yy = -zni;
    csgn = cmul_(csgn, cd(std::cos(yy), std::sin(yy)));
  }
  const int inu = (int)*fnu;
  const double arg = (*fnu - inu) * sgn;
  cd cspn(std::cos(arg), std::sin(arg));
  if (inu % 2 != 0) cspn = -cspn;
  int iuf = 0;
  cd c1 = s1, c2 = get(yr, yi, 0);
  const double ascle = 1.0e3 * kova_d1mach(1) / *tol;
  cd sc1, sc2;
  if (*kode != 1) {
    s1s2(zn, c1, c2, nw, ascle, *alim, iuf);
    *nz += nw;
    sc1 = c1;
  }
  put(yr, yi, 0, cmul_(cspn, c1) + cmul_(csgn, c2));
  if (*n == 1) return 0;
  // Raising the order by one turns exp(i pi order) by half a circle, so the factor of K changes
  // sign from member to member.
  cspn = -cspn;
  cd s2(cyr[1], cyi[1]);
  c1 = s2;
  c2 = get(yr, yi, 1);
  if (*kode != 1) {
    s1s2(zn, c1, c2, nw, ascle, *alim, iuf);
    *nz += nw;
    sc2 = c1;
  }
  put(yr, yi, 1, cmul_(cspn, c1) + cmul_(csgn, c2));
  if (*n == 2) return 0;
  cspn = -cspn;
  const double raz = 1.0 / cabs_(zn);
  const cd rz = std::conj(zn) * (2.0 * raz * raz);
  cd ck = (*fnu + 1.0) * rz;
  Scales S(*tol);
  const double as2 = cabs_(s2);
  // The size of the second K value picks the level for the pair, so the recurrence starts with
  // headroom on the side it needs.
  int kflag = 2;
  if (as2 <= S.bry[0])
    kflag = 1;
  else if (as2 >= S.bry[1])
    kflag = 3;
  double bscle = S.bry[kflag - 1];
  s1 *= S.css[kflag - 1];
  s2 *= S.css[kflag - 1];
  double csr = S.csr[kflag - 1];
  for (int i = 3; i <= *n; ++i) {
    cd st = s2;
    s2 = cmul_(ck, st) + s1;
    s1 = st;
    c1 = s2 * csr;
    st = c1;
    c2 = get(yr, yi, i - 1);
    // Under kode 2 the terms are adjusted by s1s2 as long as iuf is not negative. When iuf reaches
    // 3, the last two adjusted K values replace the recurrence pair and -4 switches the adjustment
    // off for the rest of the run.
    if (*kode != 1 && iuf >= 0) {
      s1s2(zn, c1, c2, nw, ascle, *alim, iuf);
      *nz += nw;
      sc1 = sc2;
      sc2 = c1;
      if (iuf == 3) {
        iuf = -4;
        s1 = sc1 * S.css[kflag - 1];
        s2 = sc2 * S.css[kflag - 1];
        st = sc2;
      }
    }
    put(yr, yi, i - 1, cmul_(cspn, c1) + cmul_(csgn, c2));
    ck += rz;
    cspn = -cspn;
    if (kflag >= 3) continue;
    if (maxabs(c1) <= bscle) continue;
    ++kflag;
    bscle = S.bry[kflag - 1];
    // csr is still the factor of the old level. s1 is unscaled with it, s2 takes the unscaled copy
    // in st, and only then do both get the new factor.
    s1 *= csr;
    s2 = st;
    s1 *= S.css[kflag - 1];
    s2 *= S.css[kflag - 1];
    csr = S.csr[kflag - 1];
  }
  return 0;
}

// Backward recurrence of the I terms of the continuation (shared tail of the
// two K expansions): members kk, kk-1, ... receive cspn*K + I.
static void continuation_tail(int il, cd s1, cd s2, int iflag, const Scales &S, double fnf, int inu,
                              cd rz, int kode, cd zrr, double alim, int &kk, cd &cspn, int &iuf,
                              int *nz, double *yr, double *yi) {
  double csr = S.csr[iflag - 1];
  double ascle = S.bry[iflag - 1];
  // fn + fnf is the order of the member held in s2. With il = 3 the first step multiplies by 2(fnu
  // + 3)/z and fills member 3, and kk must enter with the value il.
  double fn = inu + il;
  const double asc = S.bry[0];
  for (int i = 1; i <= il; ++i) {
    cd c2 = s2;
    s2 = s1 + cmul_((fn + fnf) * rz, c2);
    s1 = c2;
    fn -= 1.0;
    c2 = s2 * csr;
    // s1s2 may change c2. ck keeps the value from before, which the level test and the rescaled
    // pair must use.
    const cd ck = c2;
    cd c1 = get(yr, yi, kk - 1);
    if (kode != 1) {
      int nw = 0;
      s1s2(zrr, c1, c2, nw, asc, alim, iuf);
      *nz += nw;
    }
    put(yr, yi, kk - 1, cmul_(c1, cspn) + c2);
    --kk;
    cspn = -cspn;
    if (iflag >= 3) continue;
    if (maxabs(ck) <= ascle) continue;
    ++iflag;
    ascle = S.bry[iflag - 1];
    s1 *= csr;
    s2 = ck;
    s1 *= S.css[iflag - 1];
    s2 *= S.css[iflag - 1];
    csr = S.csr[iflag - 1];
  }
}

// Forward recurrence of the K members ib..n from the on-scale pair.
static void forward_tail(int ib, int n, cd s1, cd s2, int kflag, const Scales &S, cd ck, cd rz,
                         double *yr, double *yi) {
  double c1 = S.csr[kflag - 1];
  double ascle = S.bry[kflag - 1];
  for (int i = ib; i <= n; ++i) {
    cd c2 = s2;
    s2 = cmul_(ck, c2) + s1;
    s1 = c2;
    // ck is 2v/z for the order v just used, so adding rz = 2/z prepares it for the next order.
    ck += rz;
    c2 = s2 * c1;
    put(yr, yi, i - 1, c2);
    if (kflag >= 3) continue;
    if (maxabs(c2) <= ascle) continue;
    ++kflag;
    ascle = S.bry[kflag - 1];
    s1 *= c1;
    s2 = c2;
    s1 *= S.css[kflag - 1];
    s2 *= S.css[kflag - 1];
    c1 = S.csr[kflag - 1];
  }
}

int amos_zunk1(double *zr, double *zi, double *fnu, int *kode, int *mr, int *n, double *yr,
               double *yi, int *nz, double *tol, double *elim, double *alim) {
  const int N = *n;
  int kdflg = 1;
  *nz = 0;
  Scales S(*tol);
  const cd zrr = (*zr >= 0.0) ? cd(*zr, *zi) : cd(-*zr, -*zi);
  int j = 2;
  UnikSlot slot[3];
  cd cy[2];
  int kflag = 2;
  int i;
  double fn = *fnu;
  double rs1 = 0.0;
  bool pair = false;
  for (i = 1; i <= N; ++i) {
    j = 3 - j;
    fn = *fnu + (i - 1);
    UnikSlot &sl = slot[j - 1];
    sl.init = 0;
    unik_slot(zrr, fn, 2, 0, *tol, sl);
    cd s1 = scaled_exp_k(zrr, sl.zeta1, sl.zeta2, fn, *kode);
    rs1 = s1.real();
    bool bad = std::fabs(rs1) > *elim;
    if (!bad) {
      // The level is chosen at the first value of a pair only, because both values must share
      // kflag for the recurrence.
      if (kdflg == 1) kflag = 2;
      if (std::fabs(rs1) >= *alim) {
        // Near the limit the bare exponent is too rough, so the logarithm of |phi| is added before
        // deciding between rejection, level 3 and level 1.
        rs1 += std::log(cabs_(sl.phi));
        if (std::fabs(rs1) > *elim) bad = true;
        if (!bad && kdflg == 1) kflag = (rs1 >= 0.0) ? 3 : 1;
      }
    }
    if (!bad) {
      const double c = std::exp(s1.real()) * S.css[kflag - 1];
      const cd s2 =
          cmul_(cmul_(sl.phi, sl.sum), cd(c * std::cos(s1.imag()), c * std::sin(s1.imag())));
      if (kflag == 1 && zuchk_(s2, S.bry[0], *tol) != 0) bad = true;
      if (!bad) {
        cy[kdflg - 1] = s2;
        put(yr, yi, i - 1, s2 * S.csr[kflag - 1]);
        if (kdflg == 2) {
          pair = true;
          break;
        }
        kdflg = 2;
        continue;
      }
    }
    if (rs1 > 0.0 || *zr < 0.0) {
      *nz = -1;
      return 0;
    }
    kdflg = 1;
    put(yr, yi, i - 1, cd(0.0, 0.0));
    *nz += 1;
    if (i == 1) continue;
    // A single good member followed by a bad one is zeroed as well, so the zeros stay together at
    // the front. If member 1 passes and member 2 fails, both are zero and nz is 2.
    if (yr[i - 2] == 0.0 && yi[i - 2] == 0.0) continue;
    yr[i - 2] = yi[i - 2] = 0.0;
    *nz += 1;
  }
  if (!pair) i = N;
  const double raz = 1.0 / cabs_(zrr);
  const cd rz = std::conj(zrr) * (2.0 * raz * raz);
  // fn is the order of the last member evaluated, so ck is the factor that leads to member i + 1.
  cd ck = fn * rz;
  int ib = i + 1;
  if (N >= ib) {
    fn = *fnu + (N - 1);
    const int ipard = (*mr != 0) ? 0 : 1;
    UnikSlot &sd = slot[2];
    sd.init = 0;
    unik_slot(zrr, fn, 2, ipard, *tol, sd);
    const cd s1 = scaled_exp_k(zrr, sd.zeta1, sd.zeta2, fn, *kode);
    rs1 = s1.real();
    bool over = std::fabs(rs1) > *elim;
    if (!over && std::fabs(rs1) >= *alim) {
      rs1 += std::log(cabs_(sd.phi));
      if (std::fabs(rs1) >= *elim) over = true;
    }
    // K grows with order, so the last member decides for the whole run before the recurrence
    // starts: overflow returns -1, underflow zeroes everything.
    if (over) {
      if (rs1 > 0.0 || *zr < 0.0) {
        *nz = -1;
        return 0;
      }
      *nz = N;
      for (int k = 0; k < N; ++k) yr[k] = yi[k] = 0.0;
      return 0;
    }
    forward_tail(ib, N, cy[0], cy[1], kflag, S, ck, rz, yr, yi);
  }
  if (*mr == 0) return 0;
  // Continuation: add the I terms of the reflected argument.
  *nz = 0;
  const double sgn = (*mr > 0) ? -PI : PI;
  const int inu = (int)*fnu;
  const double fnf = *fnu - inu;
  const int ifn = inu + N - 1;
  const double ang = fnf * sgn;
  cd cspn(std::cos(ang), std::sin(ang));
  // The loop below starts at the top order, so the sign comes from ifn and not from inu.
  if (ifn % 2 != 0) cspn = -cspn;
  const double asc = S.bry[0];
  int iuf = 0;
  int kk = N;
  kdflg = 1;
  // ib is now the last member evaluated directly and ic the one before it. For N = 10 with members
  // 1 and 2 as the pair, member 10 uses the third slot, members 9 to 3 a fresh one, and members 2
  // and 1 the alternating slots, unless the loop ends sooner.
  ib -= 1;
  const int ic = ib - 1;
  int iflag = 2;
  int k;
  bool early = false;
  for (k = 1; k <= N; ++k) {
    fn = *fnu + (kk - 1);
    UnikSlot *sp;
    UnikSlot fresh;
    if (N <= 2 || kk == ib || kk == ic) {
      sp = &slot[j - 1];
      j = 3 - j;
    } else if (kk == N && ib < N) {
      sp = &slot[2];
    } else {
      fresh.init = 0;
      sp = &fresh;
    }
    UnikSlot &sd = *sp;
    unik_slot(zrr, fn, 1, 0, *tol, sd);
    const cd s1e = scaled_exp_i(zrr, sd.zeta1, sd.zeta2, fn, *kode);
    rs1 = s1e.real();
    cd s2(0.0, 0.0);
    bool zero = false;
    if (std::fabs(rs1) > *elim) {
      if (rs1 > 0.0) {
        *nz = -1;
        return 0;
      }
      zero = true;
    } else {
      // As in the first part, the level is set at the first value of a pair so that both can enter
      // one recurrence.
      if (kdflg == 1) iflag = 2;
      if (std::fabs(rs1) >= *alim) {
        rs1 += std::log(cabs_(sd.phi));
        if (std::fabs(rs1) > *elim) {
          if (rs1 > 0.0) {
            *nz = -1;
            return 0;
          }
          zero = true;
        } else if (kdflg == 1) {
          iflag = (rs1 >= 0.0) ? 3 : 1;
        }
      }
    }
    if (!zero) {
      const cd str = cmul_(sd.phi, sd.sum);
      s2 = cd(-sgn * str.imag(), sgn * str.real());
      const double c = std::exp(s1e.real()) * S.css[iflag - 1];
      s2 = cmul_(s2, cd(c * std::cos(s1e.imag()), c * std::sin(s1e.imag())));
      if (iflag == 1 && zuchk_(s2, S.bry[0], *tol) != 0) s2 = cd(0.0, 0.0);
    }
    cy[kdflg - 1] = s2;
    const cd c2 = s2;
    s2 *= S.csr[iflag - 1];
    cd s1 = get(yr, yi, kk - 1);
    if (*kode != 1) {
      int nw = 0;
      s1s2(zrr, s1, s2, nw, asc, *alim, iuf);
      *nz += nw;
    }
    put(yr, yi, kk - 1, cmul_(s1, cspn) + s2);
    --kk;
    cspn = -cspn;
    if (c2.real() == 0.0 && c2.imag() == 0.0) {
      kdflg = 1;
      continue;
    }
    if (kdflg == 2) {
      early = true;
      break;
    }
    kdflg = 2;
  }
  if (!early) k = N;
  const int il = N - k;
  if (il == 0) return 0;
  continuation_tail(il, cy[0], cy[1], iflag, S, fnf, inu, rz, *kode, zrr, *alim, kk, cspn, iuf, nz,
                    yr, yi);
  return 0;
}

// Same flow as amos_zunk1, but with the Airy-type expansion of amos_zunhj, used when z lies near
// the imaginary axis. The expansion is evaluated with Im z > 0; for other arguments the conjugate
// is used and each result is conjugated back. nz has the same meaning as in amos_zunk1.
int amos_zunk2(double *zr, double *zi, double *fnu, int *kode, int *mr, int *n, double *yr,
               double *yi, int *nz, double *tol, double *elim, double *alim) {
  static const double cipr[4] = {1.0, 0.0, -1.0, 0.0};
  static const double cipi[4] = {0.0, -1.0, 0.0, 1.0};
  const cd cr1(1.0, 1.73205080756887729), cr2(-0.5, -8.66025403784438647e-01);
  const int N = *n;
  int kdflg = 1;
  *nz = 0;
  Scales S(*tol);
  const cd zrr = (*zr >= 0.0) ? cd(*zr, *zi) : cd(-*zr, -*zi);
  const double yy = zrr.imag();
  // zn is -i times the reflected argument. For yy <= 0, negating its real part gives -i times the
  // conjugate, which matches the conjugated zb.
  cd zn(zrr.imag(), -zrr.real());
  cd zb = zrr;
  if (yy <= 0.0) {
    zn = cd(-zn.real(), zn.imag());
    zb = std::conj(zb);
  }
  const int inu = (int)*fnu;
  const double fnf = *fnu - inu;
  const double ang = -HPI * fnf;
  const double car = std::cos(ang), sar = std::sin(ang);
  const cd c2a(HPI * sar, -HPI * car);
  // cipr and cipi list the powers of -i, so the whole part of the order enters the phase exactly.
  // For inu = 6 the index is 2 and the factor is -1; only the fraction fnf goes through cos and
  // sin.
  int kk = inu % 4;
  cd cs = cmul_(cmul_(cr1, c2a), cd(cipr[kk], cipi[kk]));
  int j = 2;
  UnhjSlot slot[2], sd;
  cd cy[2];
  int kflag = 2;
  int i;
  double fn = *fnu;
  double rs1 = 0.0;
  bool pair = false;
  for (i = 1; i <= N; ++i) {
    j = 3 - j;
    fn = *fnu + (i - 1);
    UnhjSlot &sl = slot[j - 1];
    unhj_slot(zn, fn, 0, *tol, sl);
    cd s1 = scaled_exp_k(zb, sl.zeta1, sl.zeta2, fn, *kode);
    rs1 = s1.real();
    bool bad = std::fabs(rs1) > *elim;
    if (!bad) {
      if (kdflg == 1) kflag = 2;
      if (std::fabs(rs1) >= *alim) {
        // The scaled Airy function falls off like |arg|^(-1/4), so the refined size estimate
        // includes that factor and the constant AIC besides |phi|.
        rs1 = rs1 + std::log(cabs_(sl.phi)) - 0.25 * std::log(cabs_(sl.arg)) - AIC;
        if (std::fabs(rs1) > *elim) bad = true;
        if (!bad && kdflg == 1) kflag = (rs1 >= 0.0) ? 3 : 1;
      }
    }
    if (!bad) {
      const cd c2 = cmul_(sl.arg, cr2);
      const cd ai = airy_scaled(c2, 0);
      const cd dai = airy_scaled(c2, 1);
      cd pt = cmul_(cmul_(dai, sl.bsum), cr2) + cmul_(ai, sl.asum);
      pt = cmul_(pt, sl.phi);
      cd s2 = cmul_(pt, cs);
      const double c = std::exp(s1.real()) * S.css[kflag - 1];
      s2 = cmul_(s2, cd(c * std::cos(s1.imag()), c * std::sin(s1.imag())));
      if (kflag == 1 && zuchk_(s2, S.bry[0], *tol) != 0) bad = true;
      if (!bad) {
        if (yy <= 0.0) s2 = std::conj(s2);
        cy[kdflg - 1] = s2;
        put(yr, yi, i - 1, s2 * S.csr[kflag - 1]);
        // Multiplies the phase by -i for the next order: (a, b) becomes (b, -a).
        cs = cd(cs.imag(), -cs.real());
        if (kdflg == 2) {
          pair = true;
          break;
        }
        kdflg = 2;
        continue;
      }
    }
    if (rs1 > 0.0 || *zr < 0.0) {
      *nz = -1;
      return 0;
    }
    kdflg = 1;
    put(yr, yi, i - 1, cd(0.0, 0.0));
    *nz += 1;
    // The phase has to advance for rejected members too, otherwise the following orders would get
    // the wrong factor.
    cs = cd(cs.imag(), -cs.real());
    if (i == 1) continue;
    if (yr[i - 2] == 0.0 && yi[i - 2] == 0.0) continue;
    yr[i - 2] = yi[i - 2] = 0.0;
    *nz += 1;
  }
  if (!pair) i = N;
  const double raz = 1.0 / cabs_(zrr);
  const cd rz = std::conj(zrr) * (2.0 * raz * raz);
  cd ck = fn * rz;
  int ib = i + 1;
  if (N >= ib) {
    fn = *fnu + (N - 1);
    const int ipard = (*mr != 0) ? 0 : 1;
    // sd keeps the top order apart from the alternating slots, since the second part needs all
    // three.
    unhj_slot(zn, fn, ipard, *tol, sd);
    const cd s1 = scaled_exp_k(zb, sd.zeta1, sd.zeta2, fn, *kode);
    rs1 = s1.real();
    bool over = std::fabs(rs1) > *elim;
    if (!over && std::fabs(rs1) >= *alim) {
      rs1 += std::log(cabs_(sd.phi));
      if (std::fabs(rs1) >= *elim) over = true;
    }
    if (over) {
      if (rs1 > 0.0 || *zr < 0.0) {
        *nz = -1;
        return 0;
      }
      *nz = N;
      for (int k = 0; k < N; ++k) yr[k] = yi[k] = 0.0;
      return 0;
    }
    forward_tail(ib, N, cy[0], cy[1], kflag, S, ck, rz, yr, yi);
  }
  if (*mr == 0) return 0;
  *nz = 0;
  const double sgn = (*mr > 0) ? -PI : PI;
  double csgni = sgn;
  if (yy <= 0.0) csgni = -csgni;
  const int ifn = inu + N - 1;
  const double an = fnf * sgn;
  cd cspn(std::cos(an), std::sin(an));
  if (ifn % 2 != 0) cspn = -cspn;
  {
    const cd c0(sar * csgni, car * csgni);
    const int in = ifn % 4;
    cs = cmul_(c0, cd(cipr[in], -cipi[in]));
  }
  const double asc = S.bry[0];
  int iuf = 0;
  kk = N;
  kdflg = 1;
  ib -= 1;
  const int ic = ib - 1;
  int iflag = 2;
  int k;
  bool early = false;
  for (k = 1; k <= N; ++k) {
    fn = *fnu + (kk - 1);
    UnhjSlot cur;
    if (N <= 2 || kk == ib || kk == ic) {
      cur = slot[j - 1];
      j = 3 - j;
    } else if (kk == N && ib < N) {
      cur = sd;
    } else {
      unhj_slot(zn, fn, 0, *tol, cur);
    }
    const cd s1e = scaled_exp_i(zb, cur.zeta1, cur.zeta2, fn, *kode);
    rs1 = s1e.real();
    cd s2(0.0, 0.0);
    bool zero = false;
    if (std::fabs(rs1) > *elim) {
      if (rs1 > 0.0) {
        *nz = -1;
        return 0;
      }
      zero = true;
    } else {
      if (kdflg == 1) iflag = 2;
      if (std::fabs(rs1) >= *alim) {
        rs1 = rs1 + std::log(cabs_(cur.phi)) - 0.25 * std::log(cabs_(cur.arg)) - AIC;
        if (std::fabs(rs1) > *elim) {
          if (rs1 > 0.0) {
            *nz = -1;
            return 0;
          }
          zero = true;
        } else if (kdflg == 1) {
          iflag = (rs1 >= 0.0) ? 3 : 1;
        }
      }
    }
    if (!zero) {
      const cd ai = airy_scaled(cur.arg, 0);
      const cd dai = airy_scaled(cur.arg, 1);
      cd pt = cmul_(ai, cur.asum) + cmul_(dai, cur.bsum);
      pt = cmul_(pt, cur.phi);
      s2 = cmul_(pt, cs);
      const double c = std::exp(s1e.real()) * S.css[iflag - 1];
      s2 = cmul_(s2, cd(c * std::cos(s1e.imag()), c * std::sin(s1e.imag())));
      if (iflag == 1 && zuchk_(s2, S.bry[0], *tol) != 0) s2 = cd(0.0, 0.0);
    }
    if (yy <= 0.0) s2 = std::conj(s2);
    cy[kdflg - 1] = s2;
    const cd c2 = s2;
    s2 *= S.csr[iflag - 1];
    cd s1 = get(yr, yi, kk - 1);
    if (*kode != 1) {
      int nw = 0;
      s1s2(zrr, s1, s2, nw, asc, *alim, iuf);
      *nz += nw;
    }
    put(yr, yi, kk - 1, cmul_(s1, cspn) + s2);
    --kk;
    cspn = -cspn;
    // Going down one order divides the phase by i, which is again a multiplication by -i, the same
    // operation as going up in the first part.
    cs = cd(cs.imag(), -cs.real());
    if (c2.real() == 0.0 && c2.imag() == 0.0) {
      kdflg = 1;
      continue;
    }
    if (kdflg == 2) {
      early = true;
      break;
    }
    kdflg = 2;
  }
  if (!early) k = N;
  const int il = N - k;
  if (il == 0) return 0;
  continuation_tail(il, cy[0], cy[1], iflag, S, fnf, inu, rz, *kode, zrr, *alim, kk, cspn, iuf, nz,
                    yr, yi);
  return 0;
}

// Divides the plane at about 60 degrees from the real axis. For z = 1 + 2i, 2 exceeds 1.7321 and
// amos_zunk2 is used; for z = 2 + i it is amos_zunk1.
int amos_zbunk(double *zr, double *zi, double *fnu, int *kode, int *mr, int *n, double *yr,
               double *yi, int *nz, double *tol, double *elim, double *alim) {
  *nz = 0;
  if (std::fabs(*zi) > std::fabs(*zr) * 1.7321)
    amos_zunk2(zr, zi, fnu, kode, mr, n, yr, yi, nz, tol, elim, alim);
  else
    amos_zunk1(zr, zi, fnu, kode, mr, n, yr, yi, nz, tol, elim, alim);
  return 0;
}

// Range and small-|z| tests shared by K and H; true: stop with ierr set.
static bool kh_range(double az, double fn, const Limits &L, int *ierr, int *nz) {
  if (range_check(az, fn, L.tol, ierr, nz)) return true;
  const double ufl = 1.0e3 * kova_d1mach(1);
  // K and H grow without bound toward the origin, so an argument this small is reported as
  // overflow with ierr = 2.
  if (az < ufl) {
    *nz = 0;
    *ierr = 2;
    return true;
  }
  return false;
}

// Turns a negative kernel count into an error code: -1 is overflow and becomes 2, other values
// become 5. nz is cleared so that no one reads it as a number of underflows.
static void map_count(int nw, int *nz, int *ierr) {
  *nz = 0;
  *ierr = (nw == -1) ? 2 : 5;
}

// Validates the input, then picks a kernel by order and half plane. ierr = 1 returns before
// anything is computed, and ierr = 2 stands for overflow.
int kova_zbesk(double *zr, double *zi, double *fnu, int *kode, int *n, double *cyr, double *cyi,
               int *nz, int *ierr) {
  *ierr = 0;
  *nz = 0;
  if (*zi == 0.0 && *zr == 0.0) *ierr = 1;
  // The second comparison catches a NaN order, for which fnu < 0 is false.
  if (*fnu < 0.0 || !(*fnu >= 0.0)) *ierr = 1;
  if (*kode < 1 || *kode > 2) *ierr = 1;
  if (*n < 1) *ierr = 1;
  if (std::isnan(*zr) || std::isnan(*zi)) *ierr = 1;
  if (*ierr != 0) return 0;
  Limits L = limits();
  const double az = amos_azabs(zr, zi);
  const double fn = *fnu + (*n - 1);
  if (kh_range(az, fn, L, ierr, nz)) return 0;
  int nn = *n;
  int nw = 0;
  if (*fnu > L.fnul) {
    int mr = 0;
    // mr = 0 asks amos_zbunk for the right half plane only. Otherwise its sign gives the side of
    // the negative real axis, with Im z = 0 counted as the upper side.
    if (*zr < 0.0) mr = (*zi < 0.0) ? -1 : 1;
    amos_zbunk(zr, zi, fnu, kode, &mr, &nn, cyr, cyi, &nw, &L.tol, &L.elim, &L.alim);
    if (nw < 0) {
      map_count(nw, nz, ierr);
      return 0;
    }
    *nz += nw;
    return 0;
  }
  if (fn > 1.0) {
    if (fn > 2.0) {
      int two = 2, nuf = 0;
      // Checks the run for overflow and underflow before any kernel is called. Members it reports
      // as underflowed are taken off nn.
      amos_zuoik(zr, zi, fnu, kode, &two, &nn, cyr, cyi, &nuf, &L.tol, &L.elim, &L.alim);
      if (nuf < 0) {
        *nz = 0;
        *ierr = 2;
        return 0;
      }
      *nz += nuf;
      nn -= nuf;
      if (nn == 0) {
        if (*zr < 0.0) {
          *nz = 0;
          *ierr = 2;
        }
        return 0;
      }
    } else if (az <= L.tol) {
      // K of order fn behaves like |z/2|^(-fn) near the origin, so its logarithm is compared with
      // elim. fn = 2 and az = 1e-20 give about 93.5.
      const double aln = -fn * std::log(0.5 * az);
      if (aln > L.elim) {
        *nz = 0;
        *ierr = 2;
        return 0;
      }
    }
  }
  if (*zr >= 0.0) {
    amos_zbknu(zr, zi, fnu, kode, &nn, cyr, cyi, &nw, &L.tol, &L.elim, &L.alim);
    if (nw < 0) {
      map_count(nw, nz, ierr);
      return 0;
    }
    *nz = nw;
    return 0;
  }
  if (*nz != 0) {
    *nz = 0;
    *ierr = 2;
    return 0;
  }
  int mr = (*zi < 0.0) ? -1 : 1;
  amos_zacon(zr, zi, fnu, kode, &mr, &nn, cyr, cyi, &nw, &L.rl, &L.fnul, &L.tol, &L.elim, &L.alim);
  if (nw < 0) {
    map_count(nw, nz, ierr);
    return 0;
  }
  *nz = nw;
  return 0;
}

// Computes H as K at zn, with zn = -iz for m = 1 and iz for m = 2, then multiplies by a phase that
// depends on the order. The choice of kernel follows kova_zbesk, with the sign of Re zn in place
// of Re z.
int kova_zbesh(double *zr, double *zi, double *fnu, int *kode, int *m, int *n, double *cyr,
               double *cyi, int *nz, int *ierr) {
  *ierr = 0;
  *nz = 0;
  if (*zr == 0.0 && *zi == 0.0) *ierr = 1;
  if (*fnu < 0.0 || !(*fnu >= 0.0)) *ierr = 1;
  if (*m < 1 || *m > 2) *ierr = 1;
  if (*kode < 1 || *kode > 2) *ierr = 1;
  if (*n < 1) *ierr = 1;
  if (std::isnan(*zr) || std::isnan(*zi)) *ierr = 1;
  if (*ierr != 0) return 0;
  int nn = *n;
  Limits L = limits();
  const double fn = *fnu + (nn - 1);
  // Maps m = 1 to 1 and m = 2 to -1. For z = 1 + 2i and m = 1, zn is 2 - i, which lies in the
  // right half plane and needs no continuation.
  const int mm = 3 - *m - *m;
  const double fmm = mm;
  double znr = fmm * *zi, zni = -fmm * *zr;
  const double az = amos_azabs(zr, zi);
  if (kh_range(az, fn, L, ierr, nz)) return 0;
  int nw = 0;
  if (*fnu > L.fnul) {
    int mr = 0;
    // Besides Re zn < 0, the negative imaginary axis is treated as left half plane when m = 2,
    // which settles on which side of the cut that ray belongs.
    if (znr < 0.0 || (znr == 0.0 && zni < 0.0 && *m == 2)) {
      mr = -mm;
      // On that ray Re zn is zero, so the expansions would not reflect the argument themselves. It
      // is negated here, while mr still requests the continuation.
      if (!(znr != 0.0 || zni >= 0.0)) {
        znr = -znr;
        zni = -zni;
      }
    }
    amos_zbunk(&znr, &zni, fnu, kode, &mr, &nn, cyr, cyi, &nw, &L.tol, &L.elim, &L.alim);
    if (nw < 0) {
      map_count(nw, nz, ierr);
      return 0;
    }
    *nz += nw;
  } else {
    if (fn > 1.0) {
      if (fn > 2.0) {
        int two = 2, nuf = 0;
        amos_zuoik(&znr, &zni, fnu, kode, &two, &nn, cyr, cyi, &nuf, &L.tol, &L.elim, &L.alim);
        if (nuf < 0) {
          *nz = 0;
          *ierr = 2;
          return 0;
        }
        *nz += nuf;
        nn -= nuf;
        if (nn == 0) {
          if (znr < 0.0) {
            *nz = 0;
            *ierr = 2;
          }
          return 0;
        }
      } else if (az <= L.tol) {
        // The same growth test as for K, made before any kernel is called.
        const double aln = -fn * std::log(0.5 * az);
        if (aln > L.elim) {
          *nz = 0;
          *ierr = 2;
          return 0;
        }
      }
    }
    if (znr < 0.0 || (znr == 0.0 && zni < 0.0 && *m == 2)) {
      int mr = -mm;
      amos_zacon(&znr, &zni, fnu, kode, &mr, &nn, cyr, cyi, &nw, &L.rl, &L.fnul, &L.tol, &L.elim,
                 &L.alim);
      if (nw < 0) {
        map_count(nw, nz, ierr);
        return 0;
      }
      *nz = nw;
    } else {
      amos_zbknu(&znr, &zni, fnu, kode, &nn, cyr, cyi, &nw, &L.tol, &L.elim, &L.alim);
      if (nw < 0) {
        map_count(nw, nz, ierr);
        return 0;
      }
      *nz = nw;
    }
  }
  // H(m, fnu, z) = -fmm (2i/pi) exp(-i fmm pi fnu / 2) K(fnu, zn).
  const double sgn = (-fmm >= 0.0) ? HPI : -HPI;
  const int inu = (int)*fnu;
  const int inuh = inu / 2;
  const int ir = inu - 2 * inuh;
  // Whole pairs of orders only flip the sign, so they are left out of the angle. For fnu = 3.25,
  // inuh is 1 and ir is 1; the angle uses 1.25 and the odd inuh negates csgn.
  const double arg = (*fnu - (inu - ir)) * sgn;
  const double rhpi = 1.0 / sgn;
  cd csgn(-rhpi * std::sin(arg), rhpi * std::cos(arg));
  if (inuh % 2 != 0) csgn = -csgn;
  const double rtol = 1.0 / L.tol;
  const double ascle = 1.0e3 * kova_d1mach(1) * rtol;
  for (int i = 0; i < nn; ++i) {
    put(cyr, cyi, i, guarded_mul(get(cyr, cyi, i), csgn, ascle, rtol, L.tol));
    // Multiplies the phase by -i * fmm, the step from one order to the next.
    csgn = cd(fmm * csgn.imag(), -fmm * csgn.real());
  }
  return 0;
}

// Forms Y as (H1 - H2) / (2i) from two calls of kova_zbesh. H1 goes to cyr and cyi and H2 to cwrkr
// and cwrki, so the work arrays need n entries as well. ierr = 3 does not stop the calculation;
// any other nonzero code does.
int kova_zbesy(double *zr, double *zi, double *fnu, int *kode, int *n, double *cyr, double *cyi,
               int *nz, double *cwrkr, double *cwrki, int *ierr) {
  *ierr = 0;
  *nz = 0;
  if (*zr == 0.0 && *zi == 0.0) *ierr = 1;
  if (*fnu < 0.0 || !(*fnu >= 0.0)) *ierr = 1;
  if (*kode < 1 || *kode > 2) *ierr = 1;
  if (*n < 1) *ierr = 1;
  if (std::isnan(*zr) || std::isnan(*zi)) *ierr = 1;
  if (*ierr != 0) return 0;
  int m1 = 1, m2 = 2, nz1 = 0, nz2 = 0;
  kova_zbesh(zr, zi, fnu, kode, &m1, n, cyr, cyi, &nz1, ierr);
  if (*ierr != 0 && *ierr != 3) {
    *nz = 0;
    return 0;
  }
  kova_zbesh(zr, zi, fnu, kode, &m2, n, cwrkr, cwrki, &nz2, ierr);
  if (*ierr != 0 && *ierr != 3) {
    *nz = 0;
    return 0;
  }
  *nz = std::min(nz1, nz2);
  const int N = *n;
  if (*kode != 2) {
    for (int i = 0; i < N; ++i) {
      const double str = cwrkr[i] - cyr[i];
      const double sti = cwrki[i] - cyi[i];
      // Multiplying H2 - H1 = a + ib by i/2 gives (-b + ia)/2, which is the wanted quotient.
      // cyr[i] may be overwritten because both differences were taken first.
      cyr[i] = -sti * 0.5;
      cyi[i] = str * 0.5;
    }
    return 0;
  }
  Limits L = limits();
  const double exr = std::cos(*zr), exi = std::sin(*zr);
  double ey = 0.0;
  // The scaled H1 and H2 carry exp(-iz) and exp(iz), whereas Y is to carry exp(-|Im z|). One of
  // them therefore needs only a phase and the other also exp(-2|Im z|), which is left at zero once
  // 2|Im z| reaches elim.
  const double tay = std::fabs(*zi + *zi);
  if (tay < L.elim) ey = std::exp(-tay);
  cd c1, c2;
  // Below the real axis H2 is the one that takes the small factor ey; on or above it, H1 is.
  if (*zi < 0.0) {
    c1 = cd(exr, exi);
    c2 = cd(exr, -exi) * ey;
  } else {
    c1 = cd(exr * ey, exi * ey);
    c2 = cd(exr, -exi);
  }
  *nz = 0;
  const double rtol = 1.0 / L.tol;
  const double ascle = 1.0e3 * kova_d1mach(1) * rtol;
  for (int i = 0; i < N; ++i) {
    cd st = guarded_mul(cd(cwrkr[i], cwrki[i]), c2, ascle, rtol, L.tol);
    st -= guarded_mul(cd(cyr[i], cyi[i]), c1, ascle, rtol, L.tol);
    cyr[i] = -st.imag() * 0.5;
    cyi[i] = st.real() * 0.5;
    // A zero result is counted as underflow only when ey was flushed to zero as well.
    if (st.real() == 0.0 && st.imag() == 0.0 && ey == 0.0) *nz += 1;
  }
  return 0;
}
