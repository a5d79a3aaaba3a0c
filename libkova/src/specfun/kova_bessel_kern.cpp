// Bessel kernels for Re z >= 0: power series, Miller recurrence, large-|z|
// expansion and ratios for I; Temme series and Miller recurrence for K; the
// Wronskian normalisation and the one-member continuation used by Ai.
#include "kova/kova_bessel.h"
#include "specfun/kova_bessel_common.h"
#include "specfun/kova_bessel_tables.h"

using namespace kova_bessel_detail;

int amos_zseri(double *zr, double *zi, double *fnu, int *kode, int *n, double *yr, double *yi,
               int *nz, double *tol, double *elim, double *alim) {
  const cd z(*zr, *zi);
  const int N = *n;
  *nz = 0;
  const double az = cabs_(z);
  double arm = 1.0e3 * kova_d1mach(1);
  auto set_zero_arg = [&]() {
    yr[0] = (*fnu == 0.0) ? 1.0 : 0.0;
    yi[0] = 0.0;
    for (int i = 1; i < N; ++i) yr[i] = yi[i] = 0.0;
  };
  if (az == 0.0) {
    set_zero_arg();
    return 0;
  }
  const double rtr1 = std::sqrt(arm);
  double crscr = 1.0;
  int iflag = 0;
  // Below arm, members of nonzero order are flushed to zero and counted, so N = 3 with fnu = 0
  // gives nz = 2. An argument of exactly zero leaves nz at 0, because its zeros are true values.
  if (az < arm) {
    *nz = N;
    if (*fnu == 0.0) *nz -= 1;
    set_zero_arg();
    return 0;
  }
  const cd hz = 0.5 * z;
  cd cz(0.0, 0.0);
  // At or below rtr1 the square of hz would underflow, so cz stays zero. The test on acz further
  // down then skips the sum and the leading term stands alone.
  if (az > rtr1) cz = cmul_(hz, hz);
  const double acz = cabs_(cz);
  int nn = N;
  const cd ck = clog_(hz);
  double ascle = 0.0;
  cd w[2];
  // Each pass tries member nn, the highest order not yet dropped. On success the lower members
  // follow by recurrence and the function returns; on underflow the member is zeroed and nn drops
  // by one.
  for (;;) {
    double dfnu = *fnu + (nn - 1);
    double fnup = dfnu + 1.0;
    // The leading term (z/2)^dfnu / Gamma(dfnu + 1) is formed as a logarithm, so underflow is seen
    // before exp is called.
    cd ak1 = ck * dfnu;
    double akr = ak1.real() - gamln_(fnup);
    if (*kode == 2) akr -= *zr;
    ak1 = cd(akr, ak1.imag());
    bool underflow = true;
    if (ak1.real() > -*elim) {
      double ss = 1.0;
      if (ak1.real() <= -*alim) {
        iflag = 1;
        ss = 1.0 / *tol;
        crscr = *tol;
        ascle = arm * ss;
      }
      const double aa0 = std::exp(ak1.real()) * ss;
      cd coef(aa0 * std::cos(ak1.imag()), aa0 * std::sin(ak1.imag()));
      const double atol = *tol * acz / fnup;
      const int il = std::min(2, nn);
      underflow = false;
      for (int i = 1; i <= il; ++i) {
        dfnu = *fnu + (nn - i);
        fnup = dfnu + 1.0;
        cd s1(1.0, 0.0);
        if (acz >= *tol * fnup) {
          cd t(1.0, 0.0);
          // Term k of the sum divides by k(dfnu + k). s holds that product and grows by ak, which
          // itself grows by 2: for dfnu = 0, s runs through 1, 4, 9. aa bounds the size of the
          // terms and ends the loop.
          double ak = fnup + 2.0, s = fnup, aa = 2.0;
          do {
            const double rs = 1.0 / s;
            t = cmul_(t, cz) * rs;
            s1 += t;
            s += ak;
            ak += 2.0;
            aa = aa * acz * rs;
          } while (aa > atol);
        }
        const cd s2 = cmul_(s1, coef);
        w[i - 1] = s2;
        if (iflag == 1 && zuchk_(s2, ascle, *tol) != 0) {
          underflow = true;
          break;
        }
        put(yr, yi, nn - i, s2 * crscr);
        // Multiplying by dfnu and dividing by z/2 turns the leading term of order dfnu into that
        // of order dfnu - 1, so no second gamma value is needed.
        if (i != il) coef = cdiv_(coef, hz) * dfnu;
      }
      if (!underflow) {
        if (nn <= 2) return 0;
        // k is a one-based member number: put at k - 1 fills it, while get at k and k + 1 reads
        // the two higher orders. For nn = 5 the first step fills member 3 from members 4 and 5.
        int k = nn - 2;
        double ak = k;
        const double raz = 1.0 / az;
        const cd rz(2.0 * *zr * raz * raz, -2.0 * *zi * raz * raz);
        int ib = 3;
        if (iflag == 1) {
          cd s1 = w[0], s2 = w[1];
          for (int l = 3; l <= nn; ++l) {
            const cd t = s2;
            s2 = s1 + cmul_((ak + *fnu) * rz, s2);
            s1 = t;
            const cd c = s2 * crscr;
            put(yr, yi, k - 1, c);
            ak -= 1.0;
            k -= 1;
            // Once a stored value exceeds ascle, the remaining members can be computed from the
            // stored array itself, so ib marks where the plain loop takes over.
            if (cabs_(c) > ascle) {
              ib = l + 1;
              break;
            }
            ib = nn + 1;
          }
          if (ib > nn) return 0;
        }
        for (int i = ib; i <= nn; ++i) {
          put(yr, yi, k - 1, cmul_((ak + *fnu) * rz, get(yr, yi, k)) + get(yr, yi, k + 1));
          ak -= 1.0;
          k -= 1;
        }
        return 0;
      }
    }
    // Member nn underflows.
    *nz += 1;
    yr[nn - 1] = yi[nn - 1] = 0.0;
    // Here z^2/4 is large against the order, so the routine stops. The negated count says how many
    // members at the top were zeroed; the lower ones have not been computed.
    if (acz > dfnu) {
      *nz = -*nz;
      return 0;
    }
    nn -= 1;
    if (nn == 0) return 0;
  }
}

int amos_zmlri(double *zr, double *zi, double *fnu, int *kode, int *n, double *yr, double *yi,
               int *nz, double *tol) {
  const cd z(*zr, *zi);
  const int N = *n;
  const double scle = kova_d1mach(1) / *tol;
  *nz = 0;
  const double az = cabs_(z);
  const int iaz = (int)az;
  const int ifnu = (int)*fnu;
  const int inu = ifnu + N - 1;
  double at = iaz + 1.0;
  const double raz = 1.0 / az;
  const cd cz(*zr * raz, -*zi * raz);  // conj(z)/|z|
  cd ck = cz * (at * raz);
  const cd rz = cz * (2.0 * raz);
  cd p1(0.0, 0.0), p2(1.0, 0.0);
  double ack = (at + 1.0) * raz;
  // at + 1 exceeds az, so ack is above 1, the square root is real and rho - 1 in the next divisor
  // is positive.
  double rho = ack + std::sqrt(ack * ack - 1.0);
  double rho2 = rho * rho;
  double tst = (rho2 + rho2) / ((rho2 - 1.0) * (rho - 1.0));
  tst /= *tol;
  double ak = at;
  int i = 1;
  bool ok = false;
  for (i = 1; i <= 80; ++i) {
    const cd pt = p2;
    p2 = p1 - cmul_(ck, pt);
    p1 = pt;
    ck += rz;
    if (cabs_(p2) > tst * ak * ak) {
      ok = true;
      break;
    }
    ak += 1.0;
  }
  if (!ok) {
    *nz = -2;
    return 0;
  }
  i += 1;
  int k = 0;
  if (inu >= iaz) {
    p1 = cd(0.0, 0.0);
    p2 = cd(1.0, 0.0);
    at = inu + 1.0;
    ck = cz * (at * raz);
    ack = at * raz;
    tst = std::sqrt(ack / *tol);
    int itime = 1;
    ok = false;
    for (k = 1; k <= 80; ++k) {
      const cd pt = p2;
      p2 = p1 - cmul_(ck, pt);
      p1 = pt;
      ck += rz;
      const double ap = cabs_(p2);
      if (ap < tst) continue;
      if (itime == 2) {
        ok = true;
        break;
      }
      // The first crossing of tst only refines the test: rho is the smaller of the predicted and
      // the observed growth rate, and tst is adjusted with it once. The second crossing ends the
      // search.
      ack = cabs_(ck);
      const double flam = ack + std::sqrt(ack * ack - 1.0);
      const double fkap = ap / cabs_(p1);
      rho = std::min(flam, fkap);
      tst *= std::sqrt(rho / (rho * rho - 1.0));
      itime = 2;
    }
    if (!ok) {
      *nz = -2;
      return 0;
    }
  }
  // k is still 0 when the second search was skipped. The start is therefore at least inu + 1, and
  // km below is at least 1.
  const int kk = std::max(i + iaz, k + 1 + inu);
  double fkk = kk;
  p1 = cd(0.0, 0.0);
  // A tiny start value leaves room for growth on the way down; the final normalisation cancels it.
  p2 = cd(scle, 0.0);
  const double fnf = *fnu - ifnu;
  const double tfnf = fnf + fnf;
  double bk = std::exp(gamln_(fkk + tfnf + 1.0) - gamln_(fkk + 1.0) - gamln_(tfnf + 1.0));
  cd sum(0.0, 0.0);
  // One downward step that also adds to the normalising sum. bk is a ratio of gamma functions,
  // updated by the factor fkk / (fkk + tfnf) instead of being recomputed. For integer fnu, tfnf is
  // 0, bk stays 1 and each term added here has weight 2.
  auto step = [&]() {
    const cd pt = p2;
    p2 = p1 + cmul_((fkk + fnf) * rz, pt);
    p1 = pt;
    const double a = 1.0 - tfnf / (fkk + tfnf);
    const double ac = bk * a;
    sum += (ac + bk) * p1;
    bk = ac;
    fkk -= 1.0;
  };
  const int km = kk - inu;
  // The first km steps reach the highest wanted order, the next N - 1 fill the array from the
  // back, and the last ifnu go on to order fnf. Nothing is stored in that last stretch, but the
  // sum needs its terms.
  for (int j = 1; j <= km; ++j) step();
  put(yr, yi, N - 1, p2);
  for (int j = 2; j <= N; ++j) {
    step();
    put(yr, yi, N - j, p2);
  }
  for (int j = 1; j <= ifnu; ++j) step();
  cd pt = z;
  if (*kode == 2) pt = cd(0.0, pt.imag());
  p1 = pt - fnf * clog_(rz);
  pt = cd(p1.real() - gamln_(1.0 + fnf), p1.imag());
  // The last value belongs to order fnf and enters with weight one, unlike the terms summed in
  // step.
  p2 += sum;
  const double ap = cabs_(p2);
  const double rap = 1.0 / ap;
  // Computes cexp_(pt) / p2 as a product with the conjugate, dividing by the modulus twice, so the
  // square of |p2| is never formed and cannot leave the range.
  const cd cnorm = cmul_(cexp_(pt) * rap, std::conj(p2) * rap);
  for (int j = 0; j < N; ++j) put(yr, yi, j, cmul_(get(yr, yi, j), cnorm));
  return 0;
}

// Sums the large-|z| series for the top one or two orders and recurs down to fnu. cs1 collects the
// terms with alternating signs and cs2 the same terms unsigned, for the part that carries
// exp(-2z). nz is -1 when the exponential would overflow and -2 when jl terms do not reach the
// tolerance.
int amos_zasyi(double *zr, double *zi, double *fnu, int *kode, int *n, double *yr, double *yi,
               int *nz, double *rl, double *tol, double *elim, double *alim) {
  const double rtpi = 0.159154943091895336;
  const cd z(*zr, *zi);
  const int N = *n;
  *nz = 0;
  const double az = cabs_(z);
  const double arm = 1.0e3 * kova_d1mach(1);
  const double rtr1 = std::sqrt(arm);
  const int il = std::min(2, N);
  const double dfnu = *fnu + (N - il);
  const double raz = 1.0 / az;
  cd ak1 = csqrt_(cd(rtpi * *zr * raz * raz, -rtpi * *zi * raz * raz));
  cd cz = z;
  if (*kode == 2) cz = cd(0.0, *zi);
  if (std::fabs(cz.real()) > *elim) {
    *nz = -1;
    return 0;
  }
  const double dnu2 = dfnu + dfnu;
  int koded = 1;
  // With more than two members and an exponent beyond alim, the exponential is held back so the
  // recurrence runs on moderate values, and it is multiplied in at the end. One or two members
  // need no recurrence and take it at once.
  if (!(std::fabs(cz.real()) > *alim && N > 2)) {
    koded = 0;
    ak1 = cmul_(ak1, cexp_(cz));
  }
  double fdn = 0.0;
  // fdn is 4 dfnu^2. When dnu2 is at or below rtr1 its square would underflow or be negligible, so
  // zero is kept.
  if (dnu2 > rtr1) fdn = dnu2 * dnu2;
  const cd ez = 8.0 * z;
  const double aez = 8.0 * az;
  const double s = *tol / aez;
  const int jl = (int)(*rl + *rl) + 2;
  cd p1(0.0, 0.0);
  if (*zi != 0.0) {
    int inu = (int)*fnu;
    const double arg = (*fnu - inu) * PI;
    inu = inu + N - il;
    // p1 is the phase exp(i pi (order + 1/2)), conjugated for Im z < 0. Only the fraction of fnu
    // goes through sin and cos; the whole part contributes a sign. For real z, p1 stays zero and
    // the exp(-2z) part drops out.
    double bk = std::cos(arg);
    if (*zi < 0.0) bk = -bk;
    p1 = cd(-std::sin(arg), bk);
    if (inu % 2 == 1) p1 = -p1;
  }
  for (int k = 1; k <= il; ++k) {
    double sqk = fdn - 1.0;
    const double atol = s * std::fabs(sqk);
    double sgn = 1.0;
    cd cs1(1.0, 0.0), cs2(1.0, 0.0), ck(1.0, 0.0);
    double ak = 0.0, aa = 1.0, bb = aez;
    cd dk = ez;
    bool conv = false;
    for (int j = 1; j <= jl; ++j) {
      ck = cdiv_(ck, dk) * sqk;
      cs2 += ck;
      sgn = -sgn;
      cs1 += sgn * ck;
      dk += ez;
      aa = aa * std::fabs(sqk) / bb;
      bb += aez;
      // Subtracting 8, 16, 24 and so on takes sqk from 4v^2 - 1 to 4v^2 - 9, then 4v^2 - 25, the
      // factors of successive terms.
      ak += 8.0;
      sqk -= ak;
      if (aa <= atol) {
        conv = true;
        break;
      }
    }
    if (!conv) {
      *nz = -2;
      return 0;
    }
    cd s2 = cs1;
    if (*zr + *zr < *elim) {
      const cd e = cexp_(-2.0 * z);
      s2 += cmul_(cmul_(e, p1), cs2);
    }
    // Since 4(v + 1)^2 = 4v^2 + 8v + 4, this moves fdn to the next order. The phase p1 changes
    // sign for the same reason.
    fdn = fdn + 8.0 * dfnu + 4.0;
    p1 = -p1;
    put(yr, yi, N - il + k - 1, cmul_(s2, ak1));
  }
  if (N <= 2) return 0;
  int k = N - 2;
  double ak = k;
  const cd rz(2.0 * *zr * raz * raz, -2.0 * *zi * raz * raz);
  for (int i = 3; i <= N; ++i) {
    put(yr, yi, k - 1, cmul_((ak + *fnu) * rz, get(yr, yi, k)) + get(yr, yi, k + 1));
    ak -= 1.0;
    k -= 1;
  }
  if (koded == 0) return 0;
  const cd e = cexp_(cz);
  for (int i = 0; i < N; ++i) put(yr, yi, i, cmul_(get(yr, yi, i), e));
  return 0;
}

// Sets entry i, counted from zero, to I(fnu+i+1) / I(fnu+i) without ever knowing the size of I. A
// forward pass finds how far out to begin, a backward pass gives the top ratio, and the others
// follow from it. amos_zwrsk supplies the missing size. z must not be zero.
int kova_zrati(double *zr, double *zi, double *fnu, int *n, double *cyr, double *cyi, double *tol) {
  const double rt2 = 1.41421356237309505;
  const int N = *n;
  const double az = amos_azabs(zr, zi);
  const int inu = (int)*fnu;
  const int idnu = inu + N - 1;
  const int magz = (int)az;
  const double amagz = magz + 1;
  const double fdnu = idnu;
  const double fnup = std::max(amagz, fdnu);
  int id = idnu - magz - 1;
  int itime = 1;
  int k = 1;
  const double ptr = 1.0 / az;
  const cd rz(2.0 * *zr * ptr * ptr, -2.0 * *zi * ptr * ptr);
  cd t1 = rz * fnup;
  cd p2 = -t1;
  cd p1(1.0, 0.0);
  t1 += rz;
  // The forward pass starts at the larger of magz + 1 and idnu. When |z| is the larger, -id is the
  // gap that the backward pass must also cover: idnu = 2 and magz = 10 give id = -9, nine extra
  // steps.
  if (id > 0) id = 0;
  double ap2 = cabs_(p2);
  double ap1 = cabs_(p1);
  const double test1 = std::sqrt((ap2 + ap2) / (ap1 * *tol));
  double test = test1;
  const double rap1 = 1.0 / ap1;
  p1 *= rap1;
  p2 *= rap1;
  ap2 *= rap1;
  for (;;) {
    ++k;
    ap1 = ap2;
    const cd pt = p2;
    p2 = p1 - cmul_(t1, pt);
    p1 = pt;
    t1 += rz;
    ap2 = cabs_(p2);
    if (ap1 <= test) continue;
    if (itime == 2) break;
    // As in amos_zmlri, the first crossing only adjusts the test by the growth rate and the second
    // one ends the loop.
    const double ak = cabs_(t1) * 0.5;
    const double flam = ak + std::sqrt(ak * ak - 1.0);
    const double rho = std::min(ap2 / ap1, flam);
    test = test1 * std::sqrt(rho / (rho * rho - 1.0));
    itime = 2;
  }
  const int kk = k + 1 - id;
  double tr = kk;
  const double dfnu = *fnu + (N - 1);
  p1 = cd(1.0 / ap2, 0.0);
  p2 = cd(0.0, 0.0);
  for (int i = 1; i <= kk; ++i) {
    const cd pt = p1;
    p1 = cmul_(rz * (dfnu + tr), pt) + p2;
    p2 = pt;
    tr -= 1.0;
  }
  // An exact zero denominator is replaced by a tiny value so that the quotient stays finite. The
  // loop below does the same, where tol * rt2 is the modulus of (tol, tol).
  if (p1.real() == 0.0 && p1.imag() == 0.0) p1 = cd(*tol, *tol);
  put(cyr, cyi, N - 1, cdiv_(p2, p1));
  if (N == 1) return 0;
  k = N - 1;
  double ak = k;
  const cd cdfnu = *fnu * rz;
  for (int i = 2; i <= N; ++i) {
    // Uses r = 1 / (2v/z + next ratio) with v = fnu + k. The ratio one order higher must already
    // be stored, hence the downward order.
    cd pt = cdfnu + ak * rz + get(cyr, cyi, k);
    double a = cabs_(pt);
    if (a == 0.0) {
      pt = cd(*tol, *tol);
      a = *tol * rt2;
    }
    const double rak = 1.0 / a;
    put(cyr, cyi, k - 1, std::conj(pt) * rak * rak);
    ak -= 1.0;
    k -= 1;
  }
  return 0;
}

// Builds both results from one set of real functions, using sinh(x + iy) = sinh x cos y + i cosh x
// sin y and the matching identity for cosh.
int amos_zshch(double *zr, double *zi, double *cshr, double *cshi, double *cchr, double *cchi) {
  const double sh = std::sinh(*zr), ch = std::cosh(*zr);
  const double sn = std::sin(*zi), cn = std::cos(*zi);
  *cshr = sh * cn;
  *cshi = ch * sn;
  *cchr = ch * cn;
  *cchi = sh * sn;
  return 0;
}

// Takes K values that still carry the factor exp(zr), removes it and finds where the run rises out
// of underflow. K grows with order, so the zeros belong at the front and nz counts them. Survivors
// are returned divided by tol; amos_zbknu multiplies that back and continues from the first two of
// them.
int amos_zkscl(double *zrr, double *zri, double *fnu, int *n, double *yr, double *yi, int *nz,
               double *rzr, double *rzi, double *ascle, double *tol, double *elim) {
  const int N = *n;
  *nz = 0;
  int ic = 0;
  const int nn = std::min(2, N);
  cd cy[2];
  for (int i = 1; i <= nn; ++i) {
    const cd s1 = get(yr, yi, i - 1);
    cy[i - 1] = s1;
    const double as = cabs_(s1);
    // This is the logarithm of the true size, so hopeless members are rejected before exp is
    // called.
    const double acs = -*zrr + std::log(as);
    *nz += 1;
    put(yr, yi, i - 1, cd(0.0, 0.0));
    if (acs < -*elim) continue;
    cd cs = clog_(s1) - cd(*zrr, *zri);
    const double e = std::exp(cs.real()) / *tol;
    cs = cd(e * std::cos(cs.imag()), e * std::sin(cs.imag()));
    if (zuchk_(cs, *ascle, *tol) == 0) {
      put(yr, yi, i - 1, cs);
      *nz -= 1;
      ic = i;
    }
  }
  if (N == 1) return 0;
  // A lone survivor in first place is dropped too, because the recurrence needs two neighbours and
  // the zeros must be contiguous from the front.
  if (ic <= 1) {
    put(yr, yi, 0, cd(0.0, 0.0));
    *nz = 2;
  }
  if (N == 2) return 0;
  if (*nz == 0) return 0;
  const cd rz(*rzr, *rzi);
  cd ck = (*fnu + 1.0) * rz;
  cd s1 = cy[0], s2 = cy[1];
  const double helim = 0.5 * *elim;
  const double elm = std::exp(-*elim);
  double zdr = *zrr;
  const double zdi = *zri;
  int kk = 0;
  bool pair = false;
  for (int i = 3; i <= N; ++i) {
    kk = i;
    const cd cs0 = s2;
    s2 = cmul_(ck, cs0) + s1;
    s1 = cs0;
    ck += rz;
    const double as = cabs_(s2);
    const double alas = std::log(as);
    const double acs = -zdr + alas;
    *nz += 1;
    put(yr, yi, i - 1, cd(0.0, 0.0));
    if (acs >= -*elim) {
      cd cs = clog_(s2) - cd(zdr, zdi);
      const double e = std::exp(cs.real()) / *tol;
      cs = cd(e * std::cos(cs.imag()), e * std::sin(cs.imag()));
      if (zuchk_(cs, *ascle, *tol) == 0) {
        put(yr, yi, i - 1, cs);
        *nz -= 1;
        // ic is the last member found in range. If it is the direct neighbour, the caller has a
        // pair to restart from: members 4 and 5 passing give kk = 5 and nz = 3.
        if (ic == kk - 1) {
          pair = true;
          break;
        }
        ic = kk;
        continue;
      }
    }
    // s1 and s2 carry exp(zd) and may grow large while the true member is still tiny. Multiplying
    // both by exp(-elim) and lowering zdr by elim leaves the true value unchanged.
    if (alas >= helim) {
      zdr -= *elim;
      s1 *= elm;
      s2 *= elm;
    }
  }
  if (pair) {
    *nz = kk - 2;
  } else {
    *nz = N;
    // Only the last member came into range, so it is kept although it has no partner.
    if (ic == N) *nz = N - 1;
  }
  for (int k = 0; k < *nz; ++k) put(yr, yi, k, cd(0.0, 0.0));
  return 0;
}

// `count` steps of the forward recurrence s2 <- ck s2 + s1 (ck += rz after
// each) on values held at scale level kflag (1-based): while below the top
// level, a value whose unscaled size passes the level's bound moves both
// values up one level. *ascle is left at the bound of the final level.
static void forward_scaled(int count, cd &s1, cd &s2, cd &ck, cd rz, int &kflag, double &ascle,
                           const double *csr, const double *css, const double *bry) {
  double p1r = csr[kflag - 1];
  ascle = bry[kflag - 1];
  for (int i = 0; i < count; ++i) {
    const cd st = s2;
    s2 = cmul_(ck, st) + s1;
    s1 = st;
    ck += rz;
    if (kflag >= 3) continue;
    const cd p2 = s2 * p1r;
    if (maxabs(p2) <= ascle) continue;
    kflag += 1;
    ascle = bry[kflag - 1];
    // p1r still belongs to the old level here. s1 is unscaled with it before the new factor goes
    // on, and p2 is already unscaled, so p1r must be refreshed last.
    s1 = s1 * p1r * css[kflag - 1];
    s2 = p2 * css[kflag - 1];
    p1r = csr[kflag - 1];
  }
}

// Finds K at orders dnu and dnu + 1, where dnu lies in [-0.5, 0.5), then recurs upward to fnu and
// through the N members. A series serves |z| <= 2 unless dnu is -0.5; otherwise a backward
// recurrence with its own normalising sum is used. iflag = 1 marks values that still carry exp(z)
// although kode 1 was asked for, and these go through amos_zkscl. nz = -2 means no starting index
// was found.
int amos_zbknu(double *zr, double *zi, double *fnu, int *kode, int *n, double *yr, double *yi,
               int *nz, double *tol, double *elim, double *alim) {
  const double *cc = bessel_zbknu_cc;
  const double rthpi = 1.25331413731550025, spi = 1.90985931710274403, fpi = 1.89769999331517738,
               tth = 0.666666666666666666;
  const int N = *n;
  const cd z(*zr, *zi);
  const double caz = cabs_(z);
  const double csclr = 1.0 / *tol, crscr = *tol;
  // css puts a value on a level and csr takes the factor off. Level 1 holds small values divided
  // by tol, level 2 plain ones, level 3 large ones times tol; bry is the size at which a level is
  // left.
  const double css[3] = {csclr, 1.0, crscr};
  const double csr[3] = {crscr, 1.0, csclr};
  double bry[3];
  bry[0] = 1.0e3 * kova_d1mach(1) / *tol;
  bry[1] = 1.0 / bry[0];
  bry[2] = kova_d1mach(2);
  *nz = 0;
  int iflag = 0;
  int koded = *kode;
  const double rcaz = 1.0 / caz;
  const cd rz(2.0 * (*zr * rcaz) * rcaz, 2.0 * (-*zi * rcaz) * rcaz);
  int inu = (int)(*fnu + 0.5);
  const double dnu = *fnu - inu;
  double dnu2 = 0.0;
  if (std::fabs(dnu) > *tol) dnu2 = dnu * dnu;
  int kflag = 2;  // 1-based level
  cd s1, s2, ck;
  cd cy[2];
  cd zd = z;
  double ascle;
  enum { OUT, UNSCALE } next;
  int kk = 3;
  double tp1r = 1.0;

  if (std::fabs(dnu) != 0.5 && caz <= 2.0) {
    // Temme's series.
    double fc = 1.0;
    cd smu = clog_(rz);
    const cd fmu = smu * dnu;
    double cshr, cshi, cchr, cchi;
    double fr = fmu.real(), fi = fmu.imag();
    amos_zshch(&fr, &fi, &cshr, &cshi, &cchr, &cchi);
    const cd csh(cshr, cshi), cch(cchr, cchi);
    // fc equals Gamma(1 - dnu) Gamma(1 + dnu), so t1 below becomes 1 / Gamma(1 - dnu) without a
    // second gamma call. For dnu = 0, fc stays 1 and smu stays log(2/z), the limit of sinh(dnu
    // log(2/z)) / dnu.
    if (dnu != 0.0) {
      fc = dnu * PI;
      fc = fc / std::sin(fc);
      smu = csh / dnu;
    }
    const double t2 = std::exp(-gamln_(1.0 + dnu));
    const double t1 = 1.0 / (t2 * fc);
    double g1;
    // For small dnu, t1 and t2 nearly agree and their difference loses digits. Up to 0.1 the
    // quotient therefore comes from a power series in dnu2.
    if (std::fabs(dnu) > 0.1) {
      g1 = (t1 - t2) / (dnu + dnu);
    } else {
      double ak = 1.0, s = cc[0];
      for (int k = 2; k <= 8; ++k) {
        ak *= dnu2;
        const double tm = cc[k - 1] * ak;
        s += tm;
        if (std::fabs(tm) < *tol) break;
      }
      g1 = -s;
    }
    const double g2 = (t1 + t2) * 0.5;
    cd f = fc * (cmul_(cch, cd(g1, 0.0)) + cmul_(smu, cd(g2, 0.0)));
    const cd ep = cexp_(fmu);
    cd p = ep * (0.5 / t2);
    cd q = cdiv_(cd(0.5, 0.0), ep) / t1;
    s1 = f;
    s2 = p;
    double ak = 1.0, a1 = 1.0, bk = 1.0 - dnu2;
    cd ckk(1.0, 0.0);
    // The series of K(fnu) in s1 and, when `both`, of K(fnu + 1) in s2
    // (the latter before its factor 2/z).
    const auto small_z_series = [&](bool both) {
      if (caz < *tol) return;
      const cd cz = cmul_(z, z) * 0.25;
      const double tt = 0.25 * caz * caz;
      do {
        f = (f * ak + p + q) / bk;
        p = p / (ak - dnu);
        q = q / (ak + dnu);
        const double rak = 1.0 / ak;
        ckk = cmul_(ckk, cz) * rak;
        s1 += cmul_(ckk, f);
        if (both) s2 += cmul_(ckk, p - f * ak);
        a1 = a1 * tt * rak;
        // Adding 2k + 1 moves bk from k^2 - dnu^2 to the next square: 1 - dnu2, 4 - dnu2, 9 -
        // dnu2.
        bk = bk + ak + ak + 1.0;
        ak += 1.0;
      } while (a1 > *tol);
    };
    if (inu == 0 && N == 1) {
      small_z_series(false);
      if (koded == 2) s1 = cmul_(s1, cexp_(z));
      put(yr, yi, 0, s1);
      return 0;
    }
    small_z_series(true);
    kflag = 2;
    // The product estimates the exponent reached by order fnu. Beyond alim the pair starts on
    // level 3, so the upward recurrence keeps headroom.
    if ((*fnu + 1.0) * std::fabs(smu.real()) > *alim) kflag = 3;
    s2 = cmul_(s2 * css[kflag - 1], rz);
    s1 = s1 * css[kflag - 1];
    if (koded != 1) {
      const cd e = cexp_(z);
      s1 = cmul_(s1, e);
      s2 = cmul_(s2, e);
    }
  } else {
    // Large |z| (or half-odd-integer order).
    cd coef = cdiv_(cd(rthpi, 0.0), csqrt_(z));
    kflag = 2;
    if (koded != 2) {
      // exp(-z) would be close to underflow, so it is left out and the values are treated as
      // scaled until the unscale step.
      if (*zr > *alim) {
        koded = 2;
        iflag = 1;
      } else {
        const double e = std::exp(-*zr);
        coef = cmul_(coef, cd(e * std::cos(*zi), -e * std::sin(*zi)));
      }
    }
    double ak = std::fabs(std::cos(PI * dnu));
    double fhs = std::fabs(0.25 - dnu2);
    // With dnu = -0.5 the two starting orders are -1/2 and 1/2. K is even in its order, so both
    // equal coef and no recurrence is needed.
    if (std::fabs(dnu) == 0.5 || ak == 0.0 || fhs == 0.0) {
      s1 = coef;
      s2 = coef;
    } else {
      double t1 = (amos_i1mach(14) - 1) * kova_d1mach(5) * 3.321928094;
      t1 = std::max(t1, 12.0);
      t1 = std::min(t1, 60.0);
      const double t2 = tth * t1 - 6.0;
      if (*zr != 0.0)
        t1 = std::fabs(std::atan(*zi / *zr));
      else
        t1 = HPI;
      double fk;
      // From |z| = t2 upward, a short real recurrence of at most 30 steps measures the starting
      // index; nearer the origin a fitted formula gives it.
      if (t2 <= caz) {
        const double etest = ak / (PI * caz * *tol);
        fk = 1.0;
        if (etest >= 1.0) {
          double fks = 2.0, ckr = caz + caz + 2.0, p1r = 0.0, p2r = 1.0;
          bool ok = false;
          for (int i = 1; i <= 30; ++i) {
            const double a = fhs / fks;
            const double cb = ckr / (fk + 1.0);
            const double pt = p2r;
            p2r = cb * p2r - p1r * a;
            p1r = pt;
            ckr += 2.0;
            fks = fks + fk + fk + 2.0;
            fhs = fhs + fk + fk;
            fk += 1.0;
            if (etest < std::fabs(p2r) * fk) {
              ok = true;
              break;
            }
          }
          if (!ok) {
            *nz = -2;
            return 0;
          }
          fk += spi * t1 * std::sqrt(t2 / caz);
          // The search above changed fhs, and the backward loop needs its initial value again.
          fhs = std::fabs(0.25 - dnu2);
        }
      } else {
        ak = fpi * ak / (*tol * std::sqrt(std::sqrt(caz)));
        const double aa = 3.0 * t1 / (1.0 + caz);
        const double bb = 14.7 * t1 / (28.0 + caz);
        ak = (std::log(ak) + caz * std::cos(aa) / (1.0 + 0.008 * caz)) / std::cos(bb);
        fk = 0.12125 * ak * ak / caz + 1.5;
      }
      const int k = (int)fk;
      fk = k;
      double fks = fk * fk;
      cd p1(0.0, 0.0), p2(*tol, 0.0), cs = p2;
      for (int i = 1; i <= k; ++i) {
        const double a1 = fks - fk;
        const double a = (fks + fk) / (a1 + fhs);
        const double rak = 2.0 / (fk + 1.0);
        const cd cb((fk + *zr) * rak, *zi * rak);
        const cd pt = p2;
        p2 = (cmul_(pt, cb) - p1) * a;
        p1 = pt;
        cs += p2;
        // With a1 = k^2 - k, this yields (k - 1)^2 without squaring.
        fks = a1 - fk + 1.0;
        fk -= 1.0;
      }
      double tm = cabs_(cs);
      double pt = 1.0 / tm;
      s1 = p2 * pt;
      cs = std::conj(cs) * pt;
      s1 = cmul_(coef, cmul_(s1, cs));
      if (inu > 0 || N > 1) {
        tm = cabs_(p2);
        pt = 1.0 / tm;
        const cd q1 = p1 * pt;
        const cd q2 = std::conj(p2) * pt;
        const cd ptc = cmul_(q1, q2);
        // K of order dnu + 1 follows from K of order dnu and the ratio p1/p2 left by the backward
        // loop, so no second sum is needed.
        const cd st = cdiv_(cd(dnu + 0.5, 0.0) - ptc, z);
        s2 = cmul_(s1, cd(1.0, 0.0) + st);
      } else {
        // One member of order below one half.
        zd = z;
        if (iflag == 1) {
          put(yr, yi, 0, s1);
          goto unscale;
        }
        put(yr, yi, 0, s1 * csr[kflag - 1]);
        return 0;
      }
    }
  }
  // Step 5: forward recurrence up to order fnu.
  ck = (dnu + 1.0) * rz;
  // The pair already covers two orders, so a single member needs one step less. For fnu = 2.7, inu
  // is 3 and dnu is -0.3; two steps take the pair from orders -0.3, 0.7 to 1.7, 2.7, and s2 is the
  // answer.
  if (N == 1) inu -= 1;
  if (inu <= 0) {
    if (N <= 1) s1 = s2;
    zd = z;
    next = (iflag == 1) ? UNSCALE : OUT;
  } else if (iflag == 1) {
    // Step 8: recurrence on values scaled by exp(z).
    const double helim = 0.5 * *elim;
    const double elm = std::exp(-*elim);
    ascle = bry[0];
    zd = z;
    // j alternates between the two cy slots, so they hold the latest two values that passed. ic =
    // -1 cannot match i - 1 on the first step.
    int ic = -1, j = 2;
    bool pair = false;
    int i;
    for (i = 1; i <= inu; ++i) {
      const cd st = s2;
      s2 = cmul_(st, ck) + s1;
      s1 = st;
      ck += rz;
      const double as = cabs_(s2);
      const double alas = std::log(as);
      const double p2r = -zd.real() + alas;
      if (p2r >= -*elim) {
        cd p2 = clog_(s2) - zd;
        const double e = std::exp(p2.real()) / *tol;
        p2 = cd(e * std::cos(p2.imag()), e * std::sin(p2.imag()));
        if (zuchk_(p2, ascle, *tol) == 0) {
          j = 3 - j;
          cy[j - 1] = p2;
          if (ic == i - 1) {
            pair = true;
            break;
          }
          ic = i;
          continue;
        }
      }
      if (alas >= helim) {
        zd = cd(zd.real() - *elim, zd.imag());
        s1 *= elm;
        s2 *= elm;
      }
    }
    // Both cy values have lost exp(z) and are divided by tol, which is exactly level 1, so the
    // ordinary recurrence can resume there.
    if (pair) {
      kflag = 1;
      const int inub = i + 1;
      s2 = cy[j - 1];
      j = 3 - j;
      s1 = cy[j - 1];
      if (inub <= inu) forward_scaled(inu - inub + 1, s1, s2, ck, rz, kflag, ascle, csr, css, bry);
      if (N == 1) s1 = s2;
      next = OUT;
    } else {
      if (N == 1) s1 = s2;
      next = UNSCALE;
    }
  } else {
    forward_scaled(inu, s1, s2, ck, rz, kflag, ascle, csr, css, bry);
    if (N == 1) s1 = s2;
    next = OUT;
  }
  if (next == UNSCALE) {
    put(yr, yi, 0, s1);
    if (N > 1) put(yr, yi, 1, s2);
    goto unscale;
  }
  // Step 6: output members.
  {
    put(yr, yi, 0, s1 * csr[kflag - 1]);
    if (N == 1) return 0;
    put(yr, yi, 1, s2 * csr[kflag - 1]);
    if (N == 2) return 0;
    kk = 3;
  tail:
    // Reached with the starting pair at member 3, or from the unscale step with its first two
    // survivors. kflag differs between the routes, so both factors are loaded here.
    tp1r = csr[kflag - 1];
    ascle = bry[kflag - 1];
    for (int i = kk; i <= N; ++i) {
      const cd p2s = s2;
      s2 = cmul_(ck, p2s) + s1;
      s1 = p2s;
      ck += rz;
      const cd p2 = s2 * tp1r;
      put(yr, yi, i - 1, p2);
      if (kflag >= 3) continue;
      if (maxabs(p2) <= ascle) continue;
      kflag += 1;
      ascle = bry[kflag - 1];
      s1 = s1 * tp1r * css[kflag - 1];
      s2 = p2 * css[kflag - 1];
      tp1r = csr[kflag - 1];
    }
    return 0;
  unscale:
    // Step 7: bring values scaled by exp(z) back with underflow tests.
    {
      double zdr = zd.real(), zdi = zd.imag(), rzr = rz.real(), rzi = rz.imag();
      double asc = bry[0];
      amos_zkscl(&zdr, &zdi, fnu, n, yr, yi, nz, &rzr, &rzi, &asc, tol, elim);
      const int left = N - *nz;
      if (left <= 0) return 0;
      int k1 = *nz + 1;
      s1 = get(yr, yi, k1 - 1);
      put(yr, yi, k1 - 1, s1 * csr[0]);
      if (left == 1) return 0;
      k1 = *nz + 2;
      s2 = get(yr, yi, k1 - 1);
      put(yr, yi, k1 - 1, s2 * csr[0]);
      if (left == 2) return 0;
      // k1 is the one-based number of the second survivor. For nz = 3 it is 5, ck belongs to order
      // fnu + 4 and the tail goes on with member 6.
      ck = (*fnu + (k1 - 1)) * rz;
      kflag = 1;
      kk = k1 + 1;
      goto tail;
    }
  }
}

int amos_zwrsk(double *zr, double *zi, double *fnu, int *kode, int *n, double *yr, double *yi,
               int *nz, double *cwr, double *cwi, double *tol, double *elim, double *alim) {
  *nz = 0;
  int two = 2, nw = 0;
  amos_zbknu(zr, zi, fnu, kode, &two, cwr, cwi, &nw, tol, elim, alim);
  if (nw != 0) {
    *nz = (nw == -2) ? -2 : -1;
    return 0;
  }
  kova_zrati(zr, zi, fnu, n, yr, yi, tol);
  cd cinu(1.0, 0.0);
  if (*kode != 1) cinu = cd(std::cos(*zi), std::sin(*zi));
  const double acw = amos_azabs(&cwr[1], &cwi[1]);
  const double ascle = 1.0e3 * kova_d1mach(1) / *tol;
  double cscl = 1.0;
  if (acw <= ascle)
    cscl = 1.0 / *tol;
  else if (acw >= 1.0 / ascle)
    cscl = *tol;
  const cd c1 = cd(cwr[0], cwi[0]) * cscl;
  const cd c2 = cd(cwr[1], cwi[1]) * cscl;
  cd st = get(yr, yi, 0);
  cd ct = cmul_(cd(*zr, *zi), cmul_(st, c1) + c2);
  const double act = cabs_(ct);
  const double ract = 1.0 / act;
  ct = std::conj(ct) * ract;
  cinu = cmul_(cinu * ract, ct);
  put(yr, yi, 0, cinu * cscl);
  for (int i = 2; i <= *n; ++i) {
    // Ratios and results share yr and yi. st holds the previous ratio, and the next one must be
    // read before its place is overwritten.
    cinu = cmul_(st, cinu);
    st = get(yr, yi, i - 1);
    put(yr, yi, i - 1, cinu * cscl);
  }
  return 0;
}

int amos_zacai(double *zr, double *zi, double *fnu, int *kode, int *mr, int *n, double *yr,
               double *yi, int *nz, double *rl, double *tol, double *elim, double *alim) {
  *nz = 0;
  double znr = -*zr, zni = -*zi;
  const double az = amos_azabs(zr, zi);
  const int nn = *n;
  const double dfnu = *fnu + (nn - 1);
  int nw = 0;
  // The power series also serves beyond |z| = 2 while z^2/4 is at most dfnu + 1. For one member
  // with fnu = 1/3 and |z| = 2.1, 1.1025 is below 1.333, so it is used.
  if (az <= 2.0 || az * az * 0.25 <= dfnu + 1.0) {
    amos_zseri(&znr, &zni, fnu, kode, n, yr, yi, &nw, tol, elim, alim);
  } else {
    if (az < *rl)
      amos_zmlri(&znr, &zni, fnu, kode, n, yr, yi, &nw, tol);
    else
      amos_zasyi(&znr, &zni, fnu, kode, n, yr, yi, &nw, rl, tol, elim, alim);
    if (nw < 0) {
      *nz = (nw == -2) ? -2 : -1;
      return 0;
    }
  }
  double cyr[2], cyi[2];
  int one = 1;
  amos_zbknu(&znr, &zni, fnu, kode, &one, cyr, cyi, &nw, tol, elim, alim);
  if (nw != 0) {
    *nz = (nw == -2) ? -2 : -1;
    return 0;
  }
  const double fmr = *mr;
  const double sgn = (fmr >= 0.0) ? -PI : PI;
  cd csgn(0.0, sgn);
  if (*kode != 1) csgn = cd(-sgn * std::sin(*zi), sgn * std::cos(*zi));
  const int inu = (int)*fnu;
  const double arg = (*fnu - inu) * sgn;
  cd cspn(std::cos(arg), std::sin(arg));
  // Only the fraction of fnu goes through cos and sin; an odd whole part is a plain change of
  // sign, which keeps large orders accurate.
  if (inu % 2 != 0) cspn = -cspn;
  double c1r = cyr[0], c1i = cyi[0], c2r = yr[0], c2i = yi[0];
  if (*kode != 1) {
    int iuf = 0;
    double ascle = 1.0e3 * kova_d1mach(1) / *tol;
    amos_zs1s2(&znr, &zni, &c1r, &c1i, &c2r, &c2i, &nw, &ascle, alim, &iuf);
    *nz += nw;
  }
  put(yr, yi, 0, cmul_(cspn, cd(c1r, c1i)) + cmul_(csgn, cd(c2r, c2i)));
  return 0;
}
