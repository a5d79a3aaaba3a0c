// Uniform asymptotic expansions for large order (Debye and Airy-type forms)
// for I, the overflow/underflow pre-test, the I engine and the I, J entry
// points, and the Airy functions Ai and Bi.
#include "kova/kova_bessel.h"
#include "specfun/kova_bessel_common.h"
#include "specfun/kova_bessel_tables.h"

using namespace kova_bessel_detail;

namespace {
const double AIC = 1.265512123484645396;
// AIC above is log(2 sqrt(pi)), the constant in the leading behaviour Ai(x) ~ exp(-zeta) / (2
// sqrt(pi) x^(1/4)). The magnitude tests subtract it together with a quarter of log|arg|.
const double EX1 = 0.333333333333333333, EX2 = 0.666666666666666667;
const double THPI = 4.71238898038468986;

// Parameters of the Debye form (see amos_zunik), complex-valued convenience form.
void unik(cd z, double fnu, int ikflg, int ipmtr, double tol, int &init, cd &phi, cd &zeta1,
          cd &zeta2, cd &sum, double *wr, double *wi) {
  // The values of the reference arguments are copied in first because amos_zunik leaves some
  // outputs untouched: with ipmtr nonzero sum is not written, so the caller gets its old value
  // back. A nonzero init makes amos_zunik reuse wr and wi from an earlier call with the same z and
  // fnu.
  double zr = z.real(), zi = z.imag(), f = fnu, t = tol;
  double pr = phi.real(), pi = phi.imag(), z1r = zeta1.real(), z1i = zeta1.imag(),
         z2r = zeta2.real(), z2i = zeta2.imag(), sr = sum.real(), si = sum.imag();
  amos_zunik(&zr, &zi, &f, &ikflg, &ipmtr, &t, &init, &pr, &pi, &z1r, &z1i, &z2r, &z2i, &sr, &si,
             wr, wi);
  phi = cd(pr, pi);
  zeta1 = cd(z1r, z1i);
  zeta2 = cd(z2r, z2i);
  sum = cd(sr, si);
}

// Complex wrapper for amos_zunhj. asum and bsum go in with their current values and come back
// unchanged when ipmtr is 1, since the coefficient sums are then skipped.
void unhj(cd z, double fnu, int ipmtr, double tol, cd &phi, cd &arg, cd &zeta1, cd &zeta2, cd &asum,
          cd &bsum) {
  double zr = z.real(), zi = z.imag(), f = fnu, t = tol;
  double pr = 0, pi = 0, ar = 0, ai = 0, z1r = 0, z1i = 0, z2r = 0, z2i = 0, asr = asum.real(),
         asi = asum.imag(), bsr = bsum.real(), bsi = bsum.imag();
  amos_zunhj(&zr, &zi, &f, &ipmtr, &t, &pr, &pi, &ar, &ai, &z1r, &z1i, &z2r, &z2i, &asr, &asi, &bsr,
             &bsi);
  phi = cd(pr, pi);
  arg = cd(ar, ai);
  zeta1 = cd(z1r, z1i);
  zeta2 = cd(z2r, z2i);
  asum = cd(asr, asi);
  bsum = cd(bsr, bsi);
}

// Returns Ai (id 0) or its derivative (id 1) with kode 2, that is, multiplied by exp(2/3 z^(3/2)).
// The removed exponential is already part of the zeta1, zeta2 exponent that the caller applies, so
// using kode 1 here would count it twice.
cd airy_scaled(cd z, int id) {
  double zr = z.real(), zi = z.imag(), ar = 0.0, ai = 0.0;
  int kode = 2, nz = 0, ierr = 0;
  kova_zairy(&zr, &zi, &id, &kode, &ar, &ai, &nz, &ierr);
  return cd(ar, ai);
}

// zeta2 - z (or zeta2 + ... ) without cancellation: conj(st) * (fn/|st|)^2, st = zb + zeta2.
cd scaled_exponent(cd zb, cd zeta2, double fn) {
  // Since zeta2^2 = z^2 + fn^2, the difference zeta2 - z equals fn^2 / (z + zeta2). For |z| much
  // larger than fn the direct subtraction would lose nearly every digit. Dividing by |st| before
  // squaring keeps |st|^2 from being formed on its own.
  const cd st = zb + zeta2;
  const double rast = fn / cabs_(st);
  return std::conj(st) * rast * rast;
}
}  // namespace

int amos_zunik(double *zr, double *zi, double *fnu, int *ikflg, int *ipmtr, double *tol, int *init,
               double *phir, double *phii, double *zeta1r, double *zeta1i, double *zeta2r,
               double *zeta2i, double *sumr, double *sumi, double *cwrkr, double *cwrki) {
  const double *con = bessel_zunik_con;
  const double *c = bessel_debye_c;
  if (*init == 0) {
    const double rfn = 1.0 / *fnu;
    const double test = 1.0e3 * kova_d1mach(1);
    const double ac = *fnu * test;
    // When z / fnu would be too close to underflow, the division by t below is avoided. The
    // returned values give an exponent -zeta1 + zeta2 of -2 |log(test)|, strongly negative, for
    // callers to compare with elim. init stays 0 and sum is not set on this path.
    if (std::fabs(*zr) <= ac && std::fabs(*zi) <= ac) {
      *zeta1r = 2.0 * std::fabs(std::log(test)) + *fnu;
      *zeta1i = 0.0;
      *zeta2r = *fnu;
      *zeta2i = 0.0;
      *phir = 1.0;
      *phii = 0.0;
      return 0;
    }
    const cd t = cd(*zr, *zi) * rfn;
    const cd s = cd(1.0, 0.0) + cmul_(t, t);
    const cd sr = csqrt_(s);
    const cd zn = cdiv_(cd(1.0, 0.0) + sr, t);
    const cd z1 = clog_(zn) * *fnu;
    const cd z2 = sr * *fnu;
    *zeta1r = z1.real();
    *zeta1i = z1.imag();
    *zeta2r = z2.real();
    *zeta2i = z2.imag();
    // tt is 1 / (fnu * sqrt(1 + t^2)). Its powers order the asymptotic series, and its square root
    // is the common factor of phi.
    const cd tt = cdiv_(cd(1.0, 0.0), sr) * rfn;  // rfn / sr
    const cd w16 = csqrt_(tt);
    put(cwrkr, cwrki, 15, w16);
    const cd phi = w16 * con[*ikflg - 1];
    *phir = phi.real();
    *phii = phi.imag();
    // Callers that need the exponent and phi for a size test stop here. init is still 0, so the
    // cached terms must not be treated as ready.
    if (*ipmtr != 0) return 0;
    const cd t2 = cdiv_(cd(1.0, 0.0), s);
    put(cwrkr, cwrki, 0, cd(1.0, 0.0));
    cd crfn(1.0, 0.0);
    double acc = 1.0;
    int l = 1;
    int k;
    // Term k is tt^(k-1) times a polynomial of k coefficients in t2, evaluated by Horner's rule. l
    // runs on through the packed table: k = 2 reads c[1] and c[2], k = 3 reads c[3] to c[5], and k
    // = 15 ends at c[119].
    for (k = 2; k <= 15; ++k) {
      cd ss(0.0, 0.0);
      for (int j = 1; j <= k; ++j) {
        ++l;
        ss = cmul_(ss, t2) + c[l - 1];
      }
      crfn = cmul_(crfn, tt);
      const cd w = cmul_(crfn, ss);
      put(cwrkr, cwrki, k - 1, w);
      acc *= rfn;
      // Both tests are required: the power of 1 / fnu alone may be small while the polynomial
      // factor is still large, and a single small term may be an accident.
      if (acc < *tol && std::fabs(w.real()) + std::fabs(w.imag()) < *tol) break;
    }
    *init = (k > 15) ? 15 : k;
  }
  cd sum(0.0, 0.0);
  // The K expansion uses the same terms with alternating signs, so only the summation differs
  // between the two kinds.
  if (*ikflg == 2) {
    double tr = 1.0;
    for (int i = 1; i <= *init; ++i) {
      sum += tr * get(cwrkr, cwrki, i - 1);
      tr = -tr;
    }
  } else {
    for (int i = 1; i <= *init; ++i) sum += get(cwrkr, cwrki, i - 1);
  }
  *sumr = sum.real();
  *sumi = sum.imag();
  const cd phi = get(cwrkr, cwrki, 15) * con[*ikflg - 1];
  *phir = phi.real();
  *phii = phi.imag();
  return 0;
}

// Gives the parameters of the Airy-type form, J about phi * (Ai(arg) * asum + Ai'(arg) * bsum),
// with the exponential carried by zeta1 and zeta2. ipmtr 1 skips asum and bsum. The work is split
// by the size of 1 - (z / fnu)^2, because the closed formulas divide by its square root w and
// break down near the turning point z = fnu.
int amos_zunhj(double *zr, double *zi, double *fnu, int *ipmtr, double *tol, double *phir,
               double *phii, double *argr, double *argi, double *zeta1r, double *zeta1i,
               double *zeta2r, double *zeta2i, double *asumr, double *asumi, double *bsumr,
               double *bsumi) {
  const double *ar = bessel_zunhj_ar, *br = bessel_zunhj_br, *c = bessel_debye_c,
               *alfa = bessel_zunhj_alfa, *beta = bessel_zunhj_beta, *gama = bessel_zunhj_gama;
  const double rfnu = 1.0 / *fnu;
  const double test = 1.0e3 * kova_d1mach(1);
  const double ac = *fnu * test;
  // A negligible z / fnu takes this exit before the logarithm of (1 + w) / zb can overflow. asum
  // and bsum are not assigned, even with ipmtr 0.
  if (std::fabs(*zr) <= ac && std::fabs(*zi) <= ac) {
    *zeta1r = 2.0 * std::fabs(std::log(test)) + *fnu;
    *zeta1i = 0.0;
    *zeta2r = *fnu;
    *zeta2i = 0.0;
    *phir = 1.0;
    *phii = 0.0;
    *argr = 1.0;
    *argi = 0.0;
    return 0;
  }
  const cd z(*zr, *zi);
  const cd zb = z * rfnu;
  const double rfnu2 = rfnu * rfnu;
  const double fn13 = std::pow(*fnu, EX1);
  const double fn23 = fn13 * fn13;
  const double rfn13 = 1.0 / fn13;
  const cd w2 = cd(1.0, 0.0) - cmul_(zb, zb);
  const double aw2 = cabs_(w2);
  cd phi, arg, zeta1, zeta2, asum, bsum;
  // Near the turning point everything is a power series in w2, which has no singularity there. pr
  // holds the complex powers and ap their moduli; kmax, at most 30, is the number of powers
  // available to the later sums. If |w2| is below tol one term is enough.
  if (aw2 <= 0.25) {
    cd pr[30];
    double ap[30];
    pr[0] = cd(1.0, 0.0);
    cd suma(gama[0], 0.0);
    ap[0] = 1.0;
    int kmax = 1;
    if (aw2 >= *tol) {
      for (int k = 2; k <= 30; ++k) {
        pr[k - 1] = cmul_(pr[k - 2], w2);
        suma += pr[k - 1] * gama[k - 1];
        ap[k - 1] = ap[k - 2] * aw2;
        kmax = k;
        if (ap[k - 1] < *tol) break;
      }
    }
    const cd zeta = cmul_(w2, suma);
    arg = zeta * fn23;
    cd za = csqrt_(suma);
    // Here zeta2 is fnu * w and zeta1 is zeta2 * (1 + 2/3 * zeta * sqrt(suma)), so the small
    // difference between the two comes from the series and not from a logarithm.
    zeta2 = csqrt_(w2) * *fnu;
    zeta1 = cmul_(cd(1.0, 0.0) + cmul_(zeta, za) * EX2, zeta2);
    za = za + za;
    phi = csqrt_(za) * rfn13;
    if (*ipmtr != 1) {
      bsum = cd(0.0, 0.0);
      for (int k = 1; k <= kmax; ++k) bsum += pr[k - 1] * beta[k - 1];
      asum = cd(0.0, 0.0);
      const double btol = *tol * (std::fabs(bsum.real()) + std::fabs(bsum.imag()));
      double atol = *tol, pp = 1.0;
      int ias = 0, ibs = 0;
      if (rfnu2 >= *tol) {
        for (int is = 2; is <= 7; ++is) {
          // Each further block is multiplied by pp = rfnu2^(is-1), so its inner sum may be cut off
          // at a looser tolerance. With fnu = 100, rfnu2 is 1e-4: the first pass uses atol = 1e4 *
          // tol and the second 1e8 * tol.
          atol /= rfnu2;
          pp *= rfnu2;
          if (ias != 1) {
            cd sm(0.0, 0.0);
            // The tables are stored in blocks of 30, one per power of 1 / fnu^2. alfa starts at
            // block 0 because the leading 1 of asum is added afterwards; beta starts at block 1
            // because block 0 was summed before the loop.
            const int l1 = 30 * (is - 2);
            for (int k = 1; k <= kmax; ++k) {
              sm += pr[k - 1] * alfa[l1 + k - 1];
              if (ap[k - 1] < atol) break;
            }
            asum += sm * pp;
            if (pp < *tol) ias = 1;
          }
          if (ibs != 1) {
            cd sm(0.0, 0.0);
            const int l2 = 30 * (is - 1);
            for (int k = 1; k <= kmax; ++k) {
              sm += pr[k - 1] * beta[l2 + k - 1];
              if (ap[k - 1] < atol) break;
            }
            bsum += sm * pp;
            if (pp < btol) ibs = 1;
          }
          if (ias == 1 && ibs == 1) break;
        }
      }
      asum += 1.0;
      bsum = bsum * (rfnu * rfn13);
    }
  } else {
    cd w = csqrt_(w2);
    // Rounding can push w slightly out of the first quadrant when z is on an axis. The clamps here
    // and on the logarithm below keep the principal branch, since a tiny wrong sign would move the
    // angle of zeta to another sheet.
    if (w.real() < 0.0) w = cd(0.0, w.imag());
    if (w.imag() < 0.0) w = cd(w.real(), 0.0);
    cd za = cdiv_(cd(1.0, 0.0) + w, zb);
    cd zc = clog_(za);
    double zcr = zc.real(), zci = zc.imag();
    if (zci < 0.0) zci = 0.0;
    if (zci > HPI) zci = HPI;
    if (zcr < 0.0) zcr = 0.0;
    zc = cd(zcr, zci);
    // zth is zeta^(3/2), equal to 1.5 * (log((1 + w) / zb) - w). zeta is recovered from it through
    // modulus and angle.
    const cd zth = (zc - w) * 1.5;
    zeta1 = zc * *fnu;
    zeta2 = w * *fnu;
    const double azth = cabs_(zth);
    // The angle of zth is taken in the range from 0 to 3 pi / 2 so that two thirds of it lies
    // between 0 and pi. For zth on the negative imaginary axis the angle is 3 pi / 2, giving pi
    // and thus a negative real zeta, as happens for real z above fnu. std::atan alone would return
    // -pi / 2.
    double ang = THPI;
    if (!(zth.real() >= 0.0 && zth.imag() < 0.0)) {
      ang = HPI;
      if (zth.real() != 0.0) {
        ang = std::atan(zth.imag() / zth.real());
        if (zth.real() < 0.0) ang += PI;
      }
    }
    double pp = std::pow(azth, EX2);
    ang *= EX2;
    cd zeta(pp * std::cos(ang), pp * std::sin(ang));
    if (zeta.imag() < 0.0) zeta = cd(zeta.real(), 0.0);
    arg = zeta * fn23;
    // zth / zeta is sqrt(zeta), so phi becomes (4 zeta / w2)^(1/4) / fnu^(1/3) without a separate
    // branch choice for the root of zeta.
    const cd rtzt = cdiv_(zth, zeta);
    za = cdiv_(rtzt, w);
    phi = csqrt_(za + za) * rfn13;
    if (*ipmtr != 1) {
      const double raw = 1.0 / std::sqrt(aw2);
      // The reciprocals of w and zth are formed as conjugate times inverse modulus, with the
      // factor 1 / fnu included, so each later multiplication also lowers the order of the term.
      const cd tfn = std::conj(w) * (raw * raw * rfnu);
      const double razth = 1.0 / azth;
      const cd rzth = std::conj(zth) * (razth * razth * rfnu);
      zc = rzth * ar[1];
      const double raw2 = 1.0 / aw2;
      const cd t2 = std::conj(w2) * (raw2 * raw2);
      // up holds the Debye polynomials times their powers, cr and dr the powers of 1 / zth times
      // table coefficients. The last pass, lr = 12, writes up[13], cr[11] and dr[11], so the array
      // sizes are tied to the loop limit.
      cd up[14], cr[14], dr[14];
      up[1] = cmul_(t2 * c[1] + c[2], tfn);
      bsum = up[1] + zc;
      asum = cd(0.0, 0.0);
      if (rfnu >= *tol) {
        cd przth = rzth, ptfn = tfn;
        up[0] = cd(1.0, 0.0);
        pp = 1.0;
        const double btol = *tol * (std::fabs(bsum.real()) + std::fabs(bsum.imag()));
        int ks = 0, kp1 = 2, l = 3, ias = 0, ibs = 0;
        for (int lr = 2; lr <= 12; lr += 2) {
          const int lrp1 = lr + 1;
          for (int k = lr; k <= lrp1; ++k) {
            ++ks;
            ++kp1;
            ++l;
            cd zz(c[l - 1], 0.0);
            for (int j = 2; j <= kp1; ++j) {
              ++l;
              zz = cmul_(zz, t2) + c[l - 1];
            }
            ptfn = cmul_(ptfn, tfn);
            up[kp1 - 1] = cmul_(ptfn, zz);
            // cr must use przth before it is multiplied and dr after it, because the dr term is
            // one power of rzth higher.
            cr[ks - 1] = przth * br[ks];
            przth = cmul_(przth, rzth);
            dr[ks - 1] = przth * ar[ks + 1];
          }
          pp *= rfnu2;
          if (ias != 1) {
            // Each correction is a convolution: the index into up falls while the index into cr or
            // dr rises, so every product in the sum has the same total power of 1 / fnu. ias and
            // ibs let the two sums stop separately.
            cd sm = up[lrp1 - 1];
            int ju = lrp1;
            for (int jr = 1; jr <= lr; ++jr) {
              --ju;
              sm += cmul_(cr[jr - 1], up[ju - 1]);
            }
            asum += sm;
            const double tst = std::fabs(sm.real()) + std::fabs(sm.imag());
            if (pp < *tol && tst < *tol) ias = 1;
          }
          if (ibs != 1) {
            cd sm = up[lr + 1] + cmul_(up[lrp1 - 1], zc);
            int ju = lrp1;
            for (int jr = 1; jr <= lr; ++jr) {
              --ju;
              sm += cmul_(dr[jr - 1], up[ju - 1]);
            }
            bsum += sm;
            const double tst = std::fabs(sm.real()) + std::fabs(sm.imag());
            if (pp < btol && tst < btol) ibs = 1;
          }
          if (ias == 1 && ibs == 1) break;
        }
      }
      asum += 1.0;
      // bsum was accumulated without its common factor -1 / (fnu^(1/3) * sqrt(zeta)), which is
      // applied once at the end.
      bsum = cdiv_(-bsum * rfn13, rtzt);
    }
  }
  *phir = phi.real();
  *phii = phi.imag();
  *argr = arg.real();
  *argi = arg.imag();
  *zeta1r = zeta1.real();
  *zeta1i = zeta1.imag();
  *zeta2r = zeta2.real();
  *zeta2i = zeta2.imag();
  if (*ipmtr != 1) {
    *asumr = asum.real();
    *asumi = asum.imag();
    *bsumr = bsum.real();
    *bsumi = bsum.imag();
  }
  return 0;
}

int amos_zuoik(double *zr, double *zi, double *fnu, int *kode, int *ikflg, int *n, double *yr,
               double *yi, int *nuf, double *tol, double *elim, double *alim) {
  *nuf = 0;
  // nuf returns 0 when nothing was changed, -1 for overflow, or the number of members set to zero.
  // With ikflg 1 these are the highest orders of the run; with ikflg 2 either the whole run is
  // zeroed or none of it.
  int nn = *n;
  const cd z(*zr, *zi);
  const cd zp = (*zr >= 0.0) ? z : -z;
  const cd zb = zp;
  const double ax = std::fabs(*zr) * 1.7321;
  // The factor 1.7321 is about sqrt(3), so the Airy-type form is chosen when z lies more than 60
  // degrees from the real axis. The same split appears in amos_zbuni.
  const int iform = (std::fabs(*zi) > ax) ? 2 : 1;
  // The first test uses the member with the largest magnitude: the lowest order for I, the highest
  // for K. If that one underflows, so does the whole run, and if it does not overflow the others
  // do not either. Orders below 1 are raised to 1 because the expansions divide by the order.
  double gnu = std::max(*fnu, 1.0);
  if (*ikflg != 1) {
    const double fnn = nn;
    gnu = std::max(*fnu + fnn - 1.0, fnn);
  }
  const double ascle = 1.0e3 * kova_d1mach(1) / *tol;
  // zn is -i * zp, the argument of the equivalent J function. For input in the right half-plane
  // the sign change puts zn in the fourth quadrant: z = 1 - 3i gives (-3, -1) and then (3, -1).
  cd zn(zp.imag(), -zp.real());
  if (*zi <= 0.0) zn = cd(-zn.real(), zn.imag());
  double cwr[16], cwi[16];
  cd phi, arg, zeta1, zeta2, sum, asum, bsum;
  double aarg = 0.0;
  auto exponent = [&](double g) {
    if (iform == 1) {
      int init = 0;
      unik(zp, g, *ikflg, 1, *tol, init, phi, zeta1, zeta2, sum, cwr, cwi);
    } else {
      unhj(zn, g, 1, *tol, phi, arg, zeta1, zeta2, asum, bsum);
      aarg = cabs_(arg);
    }
    cd cz = -zeta1 + zeta2;
    if (*kode == 2) cz -= zb;
    return cz;
  };
  // Exact underflow test on exp(cz) phi (arg^-1/4 e^-aic); true when it underflows.
  auto exact_underflow = [&](cd cz, double rcz) {
    // rcz already includes the logarithms of the moduli, but the phase does not, so the complex
    // logarithms are added to the by-value copy of cz to get the true angle. The value is tested
    // after division by tol, matching the threshold ascle, which has the same factor.
    cz += clog_(phi);
    if (iform == 2) {
      cz -= 0.25 * clog_(arg);
      cz = cd(cz.real() - AIC, cz.imag());
    }
    const double a = std::exp(rcz) / *tol;
    const cd v(a * std::cos(cz.imag()), a * std::sin(cz.imag()));
    return zuchk_(v, ascle, *tol) != 0;
  };
  cd cz = exponent(gnu);
  if (*ikflg == 2) cz = -cz;
  double aphi = cabs_(phi);
  double rcz = cz.real();
  bool underflow = false;
  if (rcz > *elim) {
    *nuf = -1;
    return 0;
  }
  // Between alim and elim the bare exponent is not decisive, so the logarithms of phi and, for the
  // Airy form, of arg^(-1/4) / (2 sqrt(pi)) are added before comparing again. The negative side
  // below follows the same pattern.
  if (rcz >= *alim) {
    rcz += std::log(aphi);
    if (iform == 2) rcz = rcz - 0.25 * std::log(aarg) - AIC;
    if (rcz > *elim) {
      *nuf = -1;
      return 0;
    }
  } else if (rcz < -*elim) {
    underflow = true;
  } else if (rcz <= -*alim) {
    rcz += std::log(aphi);
    if (iform == 2) rcz = rcz - 0.25 * std::log(aarg) - AIC;
    if (rcz <= -*elim)
      underflow = true;
    else
      underflow = exact_underflow(cz, rcz);
  }
  if (underflow) {
    for (int i = 0; i < nn; ++i) yr[i] = yi[i] = 0.0;
    *nuf = nn;
    return 0;
  }
  if (*ikflg == 2 || *n == 1) return 0;
  for (;;) {
    gnu = *fnu + (nn - 1);
    cz = exponent(gnu);
    aphi = cabs_(phi);
    rcz = cz.real();
    if (rcz >= -*elim) {
      if (rcz > -*alim) return 0;
      rcz += std::log(aphi);
      if (iform == 2) rcz = rcz - 0.25 * std::log(aarg) - AIC;
      if (rcz > -*elim && !exact_underflow(cz, rcz)) return 0;
    }
    yr[nn - 1] = yi[nn - 1] = 0.0;
    nn -= 1;
    *nuf += 1;
    if (nn == 0) return 0;
  }
}

int amos_zuni1(double *zr, double *zi, double *fnu, int *kode, int *n, double *yr, double *yi,
               int *nz, int *nlast, double *fnul, double *tol, double *elim, double *alim) {
  const cd z(*zr, *zi);
  *nz = 0;
  int nd = *n;
  *nlast = 0;
  // Three working scales are used, indexed by iflag: 1 multiplies by 1 / tol for values near
  // underflow, 2 leaves them alone, and 3 multiplies by tol near overflow. cssr applies the scale,
  // csrr removes it, and bry gives the size at which the recurrence moves to the next level.
  const double cscl = 1.0 / *tol, crsc = *tol;
  const double cssr[3] = {cscl, 1.0, crsc};
  const double csrr[3] = {crsc, 1.0, cscl};
  double bry[3];
  bry[0] = 1.0e3 * kova_d1mach(1) / *tol;
  bry[1] = 1.0 / bry[0];
  bry[2] = kova_d1mach(2);
  double cwr[16], cwi[16];
  cd phi, zeta1, zeta2, sum;
  double fn = std::max(*fnu, 1.0);
  int init = 0;
  unik(z, fn, 1, 1, *tol, init, phi, zeta1, zeta2, sum, cwr, cwi);
  // With kode 2 only exp(-Re z) belongs in the scaling, but the difference form subtracts all of
  // z. That leaves the real part right for this test; in the loop the imaginary part of z is added
  // back to repair the phase.
  cd s1 = (*kode == 1) ? -zeta1 + zeta2 : -zeta1 + scaled_exponent(z, zeta2, fn);
  double rs1 = s1.real();
  if (std::fabs(rs1) > *elim) {
    if (rs1 > 0.0) {
      *nz = -1;
      return 0;
    }
    *nz = *n;
    for (int i = 0; i < *n; ++i) yr[i] = yi[i] = 0.0;
    return 0;
  }
  // A pass evaluates the two highest remaining orders and recurs down from them. If either
  // underflows, the top order is zeroed and the pass restarts with a shorter run; an overflow ends
  // with nz = -1.
  for (;;) {
    const int nn = std::min(2, nd);
    int iflag = 2;
    cd cy[2];
    bool bad = false;
    for (int i = 1; i <= nn; ++i) {
      fn = *fnu + (nd - i);
      init = 0;
      unik(z, fn, 1, 0, *tol, init, phi, zeta1, zeta2, sum, cwr, cwi);
      if (*kode == 1) {
        s1 = -zeta1 + zeta2;
      } else {
        s1 = -zeta1 + scaled_exponent(z, zeta2, fn) + cd(0.0, *zi);
      }
      rs1 = s1.real();
      if (std::fabs(rs1) > *elim) {
        bad = true;
        break;
      }
      // The scale is chosen by the first, highest order and kept for the second, because the
      // recurrence adds cy[0] and cy[1] and both must carry the same factor.
      if (i == 1) iflag = 2;
      if (std::fabs(rs1) >= *alim) {
        rs1 += std::log(cabs_(phi));
        if (std::fabs(rs1) > *elim) {
          bad = true;
          break;
        }
        if (i == 1) iflag = (rs1 >= 0.0) ? 3 : 1;
      }
      const double c = std::exp(s1.real()) * cssr[iflag - 1];
      const cd e(c * std::cos(s1.imag()), c * std::sin(s1.imag()));
      const cd s2 = cmul_(cmul_(phi, sum), e);
      if (iflag == 1 && zuchk_(s2, bry[0], *tol) != 0) {
        bad = true;
        break;
      }
      cy[i - 1] = s2;
      put(yr, yi, nd - i, s2 * csrr[iflag - 1]);
    }
    if (!bad) {
      if (nd <= 2) return 0;
      const double raz = 1.0 / cabs_(z);
      const cd rz = std::conj(z) * (2.0 * raz * raz);
      cd t1 = cy[0], t2 = cy[1];
      double c1 = csrr[iflag - 1];
      double ascle = bry[iflag - 1];
      int k = nd - 2;
      double fk = k;
      // t1 and t2 hold scaled values of two neighbouring orders. With nd = 5 they start at fnu + 4
      // and fnu + 3, so the first step multiplies by fnu + 3 and stores order fnu + 2 at index 2.
      for (int i = 3; i <= nd; ++i) {
        const cd c2 = t2;
        t2 = t1 + cmul_((*fnu + fk) * rz, c2);
        t1 = c2;
        const cd v = t2 * c1;
        put(yr, yi, k - 1, v);
        --k;
        fk -= 1.0;
        if (iflag >= 3) continue;
        // Once the unscaled result outgrows the current level, both running values move to the
        // next scale together. v is already unscaled, whereas t1 must first lose the old factor
        // c1.
        if (maxabs(v) <= ascle) continue;
        ++iflag;
        ascle = bry[iflag - 1];
        t1 = t1 * c1 * cssr[iflag - 1];
        t2 = v * cssr[iflag - 1];
        c1 = csrr[iflag - 1];
      }
      return 0;
    }
    if (rs1 > 0.0) {
      *nz = -1;
      return 0;
    }
    yr[nd - 1] = yi[nd - 1] = 0.0;
    *nz += 1;
    nd -= 1;
    if (nd == 0) return 0;
    int nuf = 0, one = 1;
    amos_zuoik(zr, zi, fnu, kode, &one, &nd, yr, yi, &nuf, tol, elim, alim);
    if (nuf < 0) {
      *nz = -1;
      return 0;
    }
    nd -= nuf;
    *nz += nuf;
    if (nd == 0) return 0;
    fn = *fnu + (nd - 1);
    // Below fnul the uniform expansion is no longer used. nlast tells the caller that the first nd
    // members still have to be computed by another method.
    if (fn < *fnul) {
      *nlast = nd;
      return 0;
    }
  }
}

int kova_zuni2(double *zr, double *zi, double *fnu, int *kode, int *n, double *yr, double *yi,
               int *nz, int *nlast, double *fnul, double *tol, double *elim, double *alim) {
  // Powers i^0 to i^3, used to apply the integer part of the order exactly instead of through cos
  // and sin of a large angle.
  static const double cipr[4] = {1.0, 0.0, -1.0, 0.0};
  static const double cipi[4] = {0.0, 1.0, 0.0, -1.0};
  const cd z(*zr, *zi);
  *nz = 0;
  int nd = *n;
  *nlast = 0;
  const double cscl = 1.0 / *tol, crsc = *tol;
  const double cssr[3] = {cscl, 1.0, crsc};
  const double csrr[3] = {crsc, 1.0, cscl};
  double bry[3];
  bry[0] = 1.0e3 * kova_d1mach(1) / *tol;
  bry[1] = 1.0 / bry[0];
  bry[2] = kova_d1mach(2);
  // Uses I_v(z) = exp(i pi v / 2) * J_v(-i z). For Im z <= 0 the conjugate problem is solved and
  // the result conjugated back, so zn stays in the fourth quadrant for z in the right half-plane.
  cd zn(*zi, -*zr), zb = z;
  double cidi = -1.0;
  const int inu = (int)*fnu;
  const double ang = HPI * (*fnu - inu);
  const double car = std::cos(ang), sar = std::sin(ang);
  int in = (inu + *n - 1) % 4;
  // c2 is the phase for the highest order. With fnu = 2.5 and n = 2, ang is pi / 4 and in is 3,
  // giving exp(i pi / 4) * i^3, the same as exp(i pi * 3.5 / 2).
  cd c2 = cmul_(cd(car, sar), cd(cipr[in], cipi[in]));
  if (*zi <= 0.0) {
    zn = cd(-zn.real(), zn.imag());
    zb = cd(zb.real(), -zb.imag());
    cidi = -cidi;
    c2 = std::conj(c2);
  }
  cd phi, arg, zeta1, zeta2, asum, bsum;
  double fn = std::max(*fnu, 1.0);
  unhj(zn, fn, 1, *tol, phi, arg, zeta1, zeta2, asum, bsum);
  cd s1 = (*kode == 1) ? -zeta1 + zeta2 : -zeta1 + scaled_exponent(zb, zeta2, fn);
  double rs1 = s1.real();
  if (std::fabs(rs1) > *elim) {
    if (rs1 > 0.0) {
      *nz = -1;
      return 0;
    }
    *nz = *n;
    for (int i = 0; i < *n; ++i) yr[i] = yi[i] = 0.0;
    return 0;
  }
  for (;;) {
    const int nn = std::min(2, nd);
    int iflag = 2;
    cd cy[2];
    bool bad = false;
    for (int i = 1; i <= nn; ++i) {
      fn = *fnu + (nd - i);
      unhj(zn, fn, 0, *tol, phi, arg, zeta1, zeta2, asum, bsum);
      if (*kode == 1) {
        s1 = -zeta1 + zeta2;
      } else {
        // zb has a nonnegative imaginary part after the reflection, so |Im z| rather than Im z is
        // what restores the phase removed by the difference form.
        s1 = -zeta1 + scaled_exponent(zb, zeta2, fn) + cd(0.0, std::fabs(*zi));
      }
      rs1 = s1.real();
      if (std::fabs(rs1) > *elim) {
        bad = true;
        break;
      }
      if (i == 1) iflag = 2;
      if (std::fabs(rs1) >= *alim) {
        rs1 = rs1 + std::log(cabs_(phi)) - 0.25 * std::log(cabs_(arg)) - AIC;
        if (std::fabs(rs1) > *elim) {
          bad = true;
          break;
        }
        if (i == 1) iflag = (rs1 >= 0.0) ? 3 : 1;
      }
      const cd ai = airy_scaled(arg, 0);
      const cd dai = airy_scaled(arg, 1);
      cd s2 = cmul_(phi, cmul_(ai, asum) + cmul_(dai, bsum));
      const double c = std::exp(s1.real()) * cssr[iflag - 1];
      const cd e(c * std::cos(s1.imag()), c * std::sin(s1.imag()));
      s2 = cmul_(s2, e);
      if (iflag == 1 && zuchk_(s2, bry[0], *tol) != 0) {
        bad = true;
        break;
      }
      // The conjugation must come before the multiplication by c2, because c2 was itself
      // conjugated in the setup.
      if (*zi <= 0.0) s2 = std::conj(s2);
      s2 = cmul_(s2, c2);
      cy[i - 1] = s2;
      put(yr, yi, nd - i, s2 * csrr[iflag - 1]);
      // Going down one order divides the phase by i, a multiplication by -i, or by +i in the
      // conjugated case; cidi holds that sign.
      c2 = cd(-c2.imag() * cidi, c2.real() * cidi);
    }
    if (!bad) {
      if (nd <= 2) return 0;
      const double raz = 1.0 / cabs_(z);
      const cd rz = std::conj(z) * (2.0 * raz * raz);
      cd t1 = cy[0], t2 = cy[1];
      double c1 = csrr[iflag - 1];
      double ascle = bry[iflag - 1];
      int k = nd - 2;
      double fk = k;
      for (int i = 3; i <= nd; ++i) {
        const cd cc = t2;
        t2 = t1 + cmul_((*fnu + fk) * rz, cc);
        t1 = cc;
        const cd v = t2 * c1;
        put(yr, yi, k - 1, v);
        --k;
        fk -= 1.0;
        if (iflag >= 3) continue;
        if (maxabs(v) <= ascle) continue;
        ++iflag;
        ascle = bry[iflag - 1];
        t1 = t1 * c1 * cssr[iflag - 1];
        t2 = v * cssr[iflag - 1];
        c1 = csrr[iflag - 1];
      }
      return 0;
    }
    if (rs1 > 0.0) {
      *nz = -1;
      return 0;
    }
    yr[nd - 1] = yi[nd - 1] = 0.0;
    *nz += 1;
    nd -= 1;
    if (nd == 0) return 0;
    int nuf = 0, one = 1;
    amos_zuoik(zr, zi, fnu, kode, &one, &nd, yr, yi, &nuf, tol, elim, alim);
    if (nuf < 0) {
      *nz = -1;
      return 0;
    }
    nd -= nuf;
    *nz += nuf;
    if (nd == 0) return 0;
    fn = *fnu + (nd - 1);
    if (fn < *fnul) {
      *nlast = nd;
      return 0;
    }
    in = (inu + nd - 1) % 4;
    // The top order has changed and the failed pass may already have rotated c2, so the phase is
    // rebuilt from the saved fractional part.
    c2 = cd(car * cipr[in] - sar * cipi[in], car * cipi[in] + sar * cipr[in]);
    if (*zi <= 0.0) c2 = std::conj(c2);
  }
}

int amos_zbuni(double *zr, double *zi, double *fnu, int *kode, int *n, double *yr, double *yi,
               int *nz, int *nui, int *nlast, double *fnul, double *tol, double *elim,
               double *alim) {
  *nz = 0;
  const int iform = (std::fabs(*zi) > std::fabs(*zr) * 1.7321) ? 2 : 1;
  int nw = 0;
  // With nui 0 the highest order is already large enough for the expansions, and the chosen
  // routine fills the output directly, passing its nlast on.
  if (*nui == 0) {
    if (iform == 1)
      amos_zuni1(zr, zi, fnu, kode, n, yr, yi, &nw, nlast, fnul, tol, elim, alim);
    else
      kova_zuni2(zr, zi, fnu, kode, n, yr, yi, &nw, nlast, fnul, tol, elim, alim);
    if (nw < 0) {
      *nz = (nw == -2) ? -2 : -1;
      return 0;
    }
    *nz = nw;
    return 0;
  }
  double fnui = *nui;
  // Otherwise the orders gnu and gnu + 1, raised by nui above the highest wanted order, are
  // evaluated and then recurred down.
  const double dfnu = *fnu + (*n - 1);
  double gnu = dfnu + fnui;
  double cyr[2], cyi[2];
  int two = 2;
  if (iform == 1)
    amos_zuni1(zr, zi, &gnu, kode, &two, cyr, cyi, &nw, nlast, fnul, tol, elim, alim);
  else
    kova_zuni2(zr, zi, &gnu, kode, &two, cyr, cyi, &nw, nlast, fnul, tol, elim, alim);
  if (nw < 0) {
    *nz = (nw == -2) ? -2 : -1;
    return 0;
  }
  // An underflow in either starting value makes them useless for the recurrence, so all n members
  // are handed back through nlast.
  if (nw != 0) {
    *nlast = *n;
    return 0;
  }
  const double str = amos_azabs(&cyr[0], &cyi[0]);
  double bry[3];
  bry[0] = 1.0e3 * kova_d1mach(1) / *tol;
  bry[1] = 1.0 / bry[0];
  bry[2] = bry[1];
  int iflag = 2;
  double ascle = bry[1];
  double cscl = 1.0;
  if (str <= bry[0]) {
    iflag = 1;
    ascle = bry[0];
    cscl = 1.0 / *tol;
  } else if (str >= bry[1]) {
    iflag = 3;
    ascle = bry[2];
    cscl = *tol;
  }
  double cscr = 1.0 / cscl;
  // s1 is the higher order and s2 the lower, the pair the recurrence needs. Both are scaled by
  // cscl, chosen from the size of the value at gnu.
  cd s1 = cd(cyr[1], cyi[1]) * cscl;
  cd s2 = cd(cyr[0], cyi[0]) * cscl;
  const cd z(*zr, *zi);
  const double raz = 1.0 / cabs_(z);
  const cd rz = std::conj(z) * (2.0 * raz * raz);
  auto rescale = [&](cd st) {
    if (iflag >= 3) return;
    if (maxabs(st) <= ascle) return;
    ++iflag;
    ascle = bry[iflag - 1];
    // s1 is unscaled with the old cscr before cscl changes, and s2 is replaced by its unscaled
    // value st. Multiplying cscl by tol then steps it from 1 / tol to 1 or from 1 to tol.
    s1 *= cscr;
    s2 = st;
    cscl *= *tol;
    cscr = 1.0 / cscl;
    s1 *= cscl;
    s2 *= cscl;
  };
  // These nui steps only bring the order down from gnu to dfnu; nothing is stored until the
  // highest wanted order is reached.
  for (int i = 1; i <= *nui; ++i) {
    const cd st = s2;
    s2 = cmul_((dfnu + fnui) * rz, st) + s1;
    s1 = st;
    fnui -= 1.0;
    rescale(s2 * cscr);
  }
  put(yr, yi, *n - 1, s2 * cscr);
  if (*n == 1) return 0;
  const int nl = *n - 1;
  fnui = nl;
  int k = nl;
  for (int i = 1; i <= nl; ++i) {
    const cd st = s2;
    s2 = cmul_((*fnu + fnui) * rz, st) + s1;
    s1 = st;
    const cd v = s2 * cscr;
    put(yr, yi, k - 1, v);
    fnui -= 1.0;
    --k;
    rescale(v);
  }
  return 0;
}

int amos_zbinu(double *zr, double *zi, double *fnu, int *kode, int *n, double *cyr, double *cyi,
               int *nz, double *rl, double *fnul, double *tol, double *elim, double *alim) {
  *nz = 0;
  const double az = amos_azabs(zr, zi);
  int nn = *n;
  double dfnu = *fnu + (*n - 1);
  int nw = 0;
  auto fail = [&]() {
    *nz = (nw == -2) ? -2 : -1;
    return 0;
  };
  // The power series converges quickly when |z|^2 / 4 is no larger than the order plus one: order
  // 24 allows |z| up to 10. A negative nw means that |nw| top members were zeroed and the rest
  // must go to another method with the reduced nn.
  if (az <= 2.0 || az * az * 0.25 <= dfnu + 1.0) {
    amos_zseri(zr, zi, fnu, kode, &nn, cyr, cyi, &nw, tol, elim, alim);
    const int inw = std::abs(nw);
    *nz += inw;
    nn -= inw;
    if (nn == 0) return 0;
    if (nw >= 0) return 0;
    dfnu = *fnu + (nn - 1);
  }
  // The large-argument expansion requires |z| to dominate the square of the order: at order 10 and
  // |z| = 50 the test 100 >= 100 just passes.
  if (az >= *rl && (dfnu <= 1.0 || az + az >= dfnu * dfnu)) {
    amos_zasyi(zr, zi, fnu, kode, &nn, cyr, cyi, &nw, rl, tol, elim, alim);
    if (nw < 0) return fail();
    return 0;
  }
  if (!(az < *rl && dfnu <= 1.0)) {
    int one = 1;
    // Before the remaining methods run, the highest orders that underflow are zeroed and removed.
    // dfnu has to be recomputed from the smaller nn, as it decides the next branch.
    amos_zuoik(zr, zi, fnu, kode, &one, &nn, cyr, cyi, &nw, tol, elim, alim);
    if (nw < 0) return fail();
    *nz += nw;
    nn -= nw;
    if (nn == 0) return 0;
    dfnu = *fnu + (nn - 1);
    if (dfnu > *fnul || az > *fnul) {
      // nui is the number of steps that lifts the top order past fnul. With fnul = 80 and dfnu =
      // 12.5 it is 67 + 1 = 68, so the expansion starts at 80.5. If only |z| exceeds fnul the
      // order may already be larger, and the result is held at 0.
      int nui = (int)(*fnul - dfnu) + 1;
      nui = std::max(nui, 0);
      int nlast = 0;
      amos_zbuni(zr, zi, fnu, kode, &nn, cyr, cyi, &nw, &nui, &nlast, fnul, tol, elim, alim);
      if (nw < 0) return fail();
      *nz += nw;
      if (nlast == 0) return 0;
      nn = nlast;
    }
    if (az > *rl) {
      double cwr[2], cwi[2];
      int two = 2;
      amos_zuoik(zr, zi, fnu, kode, &two, &two, cwr, cwi, &nw, tol, elim, alim);
      if (nw < 0) {
        *nz = nn;
        for (int i = 0; i < nn; ++i) cyr[i] = cyi[i] = 0.0;
        return 0;
      }
      if (nw > 0) {
        *nz = -1;
        return 0;
      }
      amos_zwrsk(zr, zi, fnu, kode, &nn, cyr, cyi, &nw, cwr, cwi, tol, elim, alim);
      if (nw < 0) return fail();
      return 0;
    }
  }
  // Moderate |z| that none of the tests above claimed is handled by the Miller algorithm, which
  // normalizes a backward recurrence with a series.
  amos_zmlri(zr, zi, fnu, kode, &nn, cyr, cyi, &nw, tol);
  if (nw < 0) return fail();
  return 0;
}

int kova_zbesi(double *zr, double *zi, double *fnu, int *kode, int *n, double *cyr, double *cyi,
               int *nz, int *ierr) {
  *ierr = 0;
  *nz = 0;
  if (*fnu < 0.0 || *kode < 1 || *kode > 2 || *n < 1) *ierr = 1;
  if (!(*fnu >= 0.0)) *ierr = 1;  // NaN order
  if (std::isnan(*zr) || std::isnan(*zi)) *ierr = 1;
  if (*ierr != 0) return 0;
  Limits L = limits();
  const double az = amos_azabs(zr, zi);
  const double fn = *fnu + (*n - 1);
  if (range_check(az, fn, L.tol, ierr, nz)) return 0;
  double znr = *zr, zni = *zi;
  cd csgn(1.0, 0.0);
  // For Re z < 0 the value is computed at -z and multiplied by exp(+-i pi fnu), the sign following
  // Im z. Only the fractional part of fnu goes into cos and sin; the integer part gives a sign.
  // For fnu = 3.5 the factor is i, negated to -i.
  if (*zr < 0.0) {
    znr = -*zr;
    zni = -*zi;
    const int inu = (int)*fnu;
    double arg = (*fnu - inu) * PI;
    if (*zi < 0.0) arg = -arg;
    csgn = cd(std::cos(arg), std::sin(arg));
    if (inu % 2 == 1) csgn = -csgn;
  }
  amos_zbinu(&znr, &zni, fnu, kode, n, cyr, cyi, nz, &L.rl, &L.fnul, &L.tol, &L.elim, &L.alim);
  if (*nz < 0) {
    *ierr = (*nz == -2) ? 5 : 2;
    *nz = 0;
    return 0;
  }
  if (*zr >= 0.0) return 0;
  // The last nz members are zero and need no phase. The factor changes sign from one order to the
  // next because exp(i pi) is -1.
  const int nn = *n - *nz;
  const double rtol = 1.0 / L.tol;
  const double ascle = kova_d1mach(1) * rtol * 1.0e3;
  for (int i = 0; i < nn; ++i) {
    put(cyr, cyi, i, guarded_mul(get(cyr, cyi, i), csgn, ascle, rtol, L.tol));
    csgn = -csgn;
  }
  return 0;
}

int kova_zbesj(double *zr, double *zi, double *fnu, int *kode, int *n, double *cyr, double *cyi,
               int *nz, int *ierr) {
  *ierr = 0;
  *nz = 0;
  if (*fnu < 0.0 || *kode < 1 || *kode > 2 || *n < 1) *ierr = 1;
  if (!(*fnu >= 0.0)) *ierr = 1;
  if (std::isnan(*zr) || std::isnan(*zi)) *ierr = 1;
  if (*ierr != 0) return 0;
  Limits L = limits();
  const double az = amos_azabs(zr, zi);
  const double fn = *fnu + (*n - 1);
  if (range_check(az, fn, L.tol, ierr, nz)) return 0;
  double cii = 1.0;
  const int inu = (int)*fnu;
  const int inuh = inu / 2;
  const int ir = inu - 2 * inuh;
  // The order is reduced by its largest even integer before taking pi / 2 times it, and each
  // removed 2 counts as a sign. For fnu = 3.5, arg is 1.5 * pi / 2 = 0.75 pi and the negation
  // makes it 1.75 pi, which is 3.5 * pi / 2.
  const double arg = (*fnu - (inu - ir)) * HPI;
  cd csgn(std::cos(arg), std::sin(arg));
  if (inuh % 2 == 1) csgn = -csgn;
  double znr = *zi, zni = -*zr;
  if (*zi < 0.0) {
    znr = -znr;
    zni = -zni;
    csgn = std::conj(csgn);
    cii = -cii;
  }
  amos_zbinu(&znr, &zni, fnu, kode, n, cyr, cyi, nz, &L.rl, &L.fnul, &L.tol, &L.elim, &L.alim);
  if (*nz < 0) {
    *ierr = (*nz == -2) ? 5 : 2;
    *nz = 0;
    return 0;
  }
  const int nl = *n - *nz;
  const double rtol = 1.0 / L.tol;
  const double ascle = kova_d1mach(1) * rtol * 1.0e3;
  for (int i = 0; i < nl; ++i) {
    put(cyr, cyi, i, guarded_mul(get(cyr, cyi, i), csgn, ascle, rtol, L.tol));
    // The next order needs one more factor of i, or of -i when Im z < 0; cii holds the sign.
    csgn = cd(-csgn.imag() * cii, csgn.real() * cii);
  }
  return 0;
}

// Shared power series of Ai and Bi for |z| <= 1: s1, s2 as defined by the sums.
static void airy_series(cd z, double az, double fid, double tol, cd &s1, cd &s2) {
  s1 = cd(1.0, 0.0);
  s2 = cd(1.0, 0.0);
  const double aa = az * az;
  // When |z|^3 is below tol the next term cannot change the sums. The division assumes az is not
  // zero, which both callers ensure by handling az < tol themselves.
  if (aa < tol / az) return;
  cd trm1(1.0, 0.0), trm2(1.0, 0.0);
  double atrm = 1.0;
  const cd z3 = cmul_(cmul_(z, z), z);
  const double az3 = az * aa;
  double ak = 2.0 + fid, bk = 3.0 - fid - fid, ck = 4.0 - fid, dk = 3.0 + fid + fid;
  // d1 and d2 are the divisors of successive terms. For fid = 0 they start at 6 and 12, then add
  // 24 and 30 to become 30 and 42, the products 5 * 6 and 6 * 7. For fid = 1 they start at 15 and
  // 3, the divisors of the differentiated series.
  double d1 = ak * dk, d2 = bk * ck;
  double ad = std::min(d1, d2);
  ak = 24.0 + 9.0 * fid;
  bk = 30.0 - 9.0 * fid;
  for (int k = 1; k <= 25; ++k) {
    trm1 = cmul_(trm1, z3) / d1;
    s1 += trm1;
    trm2 = cmul_(trm2, z3) / d2;
    s2 += trm2;
    atrm = atrm * az3 / ad;
    d1 += ak;
    d2 += bk;
    ad = std::min(d1, d2);
    // atrm bounds the larger of the two terms, as it uses the smaller divisor. Because |z| <= 1,
    // the next term is below tol once this holds.
    if (atrm < tol * ad) break;
    ak += 18.0;
    bk += 18.0;
  }
}

int kova_zairy(double *zr, double *zi, int *id, int *kode, double *air, double *aii, int *nz,
               int *ierr) {
  const double tth = 0.666666666666666667, c1 = 0.35502805388781723926,
               c2 = 0.258819403792806798405, coef = 0.183776298473930683;
  *ierr = 0;
  *nz = 0;
  if (*id < 0 || *id > 1) *ierr = 1;
  if (*kode < 1 || *kode > 2) *ierr = 1;
  if (std::isnan(*zr) || std::isnan(*zi)) *ierr = 1;
  if (*ierr != 0) return 0;
  const cd z(*zr, *zi);
  const double az = cabs_(z);
  const double tol = std::max(kova_d1mach(4), 1.0e-18);
  const double fid = *id;
  cd ai;
  if (az <= 1.0) {
    // Here the value at the origin plus one correction is exact to working precision. The
    // correction is dropped when z, or z^2 for the derivative, would be near underflow.
    if (az < tol) {
      double aa = 1.0e3 * kova_d1mach(1);
      if (*id == 0) {
        cd s1(0.0, 0.0);
        if (az > aa) s1 = c2 * z;
        ai = cd(c1, 0.0) - s1;
      } else {
        ai = cd(-c2, 0.0);
        aa = std::sqrt(aa);
        if (az > aa) ai += c1 * (cmul_(z, z) * 0.5);
      }
      put(air, aii, 0, ai);
      return 0;
    }
    cd s1, s2;
    airy_series(z, az, fid, tol, s1, s2);
    if (*id == 0) {
      ai = s1 * c1 - c2 * cmul_(z, s2);
    } else {
      ai = -s2 * c2;
      if (az > tol) ai += (c1 / (1.0 + fid)) * cmul_(cmul_(z, s1), z);
    }
    if (*kode == 2) {
      const cd zta = cmul_(z, csqrt_(z)) * tth;
      ai = cmul_(ai, cexp_(zta));
    }
    put(air, aii, 0, ai);
    return 0;
  }
  // Outside the unit disk Ai comes from K of order 1/3 and its derivative from K of order 2/3,
  // both at zta = 2/3 z^(3/2).
  double fnu = (1.0 + fid) / 3.0;
  Limits L = limits();
  const double alaz = std::log(az);
  double aa = 0.5 / tol;
  const double bb = amos_i1mach(9) * 0.5;
  aa = std::min(aa, bb);
  aa = std::pow(aa, tth);
  // zta grows like |z|^(3/2), so the limit on its size is raised to the power 2/3 to bound |z|.
  // Beyond it ierr is 4 and no value is written. Beyond its square root ierr is 3 as a warning of
  // lost precision, and the computation goes on.
  if (az > aa) {
    *ierr = 4;
    *nz = 0;
    return 0;
  }
  aa = std::sqrt(aa);
  if (az > aa) *ierr = 3;
  const cd csq = csqrt_(z);
  cd zta = cmul_(z, csq) * tth;
  int iflag = 0;
  double sfac = 1.0;
  // For Re z < 0 the exact real part of zta is not positive, and on the negative real axis it is
  // zero. Rounding could give the other sign and select the wrong branch below.
  if (*zr < 0.0) zta = cd(-std::fabs(zta.real()), zta.imag());
  if (*zi == 0.0 && *zr <= 0.0) zta = cd(0.0, zta.imag());
  aa = zta.real();
  double cyr[1], cyi[1];
  double ztr = zta.real(), zti = zta.imag();
  int one = 1;
  if (aa >= 0.0 && *zr > 0.0) {
    if (*kode != 2 && aa >= L.alim) {
      // Near the limit the size is estimated as exp(-Re zta) * |z|^(-1/4). If that underflows,
      // zero is returned with nz = 1; otherwise the later products are formed with the factor 1 /
      // tol so they do not underflow on the way.
      aa = -aa - 0.25 * alaz;
      iflag = 2;
      sfac = 1.0 / tol;
      if (aa < -L.elim) {
        *nz = 1;
        *air = 0.0;
        *aii = 0.0;
        return 0;
      }
    }
    amos_zbknu(&ztr, &zti, &fnu, kode, &one, cyr, cyi, nz, &L.tol, &L.elim, &L.alim);
    if (*nz < 0) {
      *ierr = (*nz == -1) ? 2 : 5;
      *nz = 0;
      return 0;
    }
  } else {
    if (*kode != 2 && aa <= -L.alim) {
      aa = -aa + 0.25 * alaz;
      iflag = 1;
      sfac = tol;
      if (aa > L.elim) {
        *ierr = 2;
        *nz = 0;
        return 0;
      }
    }
    // In the left half-plane K has to be continued analytically, and mr gives the direction of the
    // rotation from the sign of Im z.
    int mr = (*zi < 0.0) ? -1 : 1;
    int nn = 0;
    amos_zacai(&ztr, &zti, &fnu, kode, &mr, &one, cyr, cyi, &nn, &L.rl, &L.tol, &L.elim, &L.alim);
    if (nn < 0) {
      *ierr = (nn == -1) ? 2 : 5;
      *nz = 0;
      return 0;
    }
    *nz += nn;
  }
  cd s1 = cd(cyr[0], cyi[0]) * coef;
  if (iflag == 0) {
    // Ai is coef * sqrt(z) * K and Ai' is -coef * z * K, with coef = 1 / (pi * sqrt(3)).
    ai = (*id == 0) ? cmul_(csq, s1) : -cmul_(z, s1);
  } else {
    s1 *= sfac;
    ai = (*id == 0) ? cmul_(s1, csq) / sfac : -cmul_(s1, z) / sfac;
  }
  put(air, aii, 0, ai);
  return 0;
}

int kova_zbiry(double *zr, double *zi, int *id, int *kode, double *bir, double *bii, int *ierr) {
  const double tth = 0.666666666666666667, c1 = 0.614926627446000736, c2 = 0.448288357353826359,
               coef = 0.577350269189625765;
  *ierr = 0;
  if (*id < 0 || *id > 1) *ierr = 1;
  if (*kode < 1 || *kode > 2) *ierr = 1;
  if (std::isnan(*zr) || std::isnan(*zi)) *ierr = 1;
  if (*ierr != 0) return 0;
  const cd z(*zr, *zi);
  const double az = cabs_(z);
  const double tol = std::max(kova_d1mach(4), 1.0e-18);
  const double fid = *id;
  cd bi;
  if (az <= 1.0) {
    if (az < tol) {
      *bir = c1 * (1.0 - fid) + fid * c2;
      *bii = 0.0;
      return 0;
    }
    cd s1, s2;
    airy_series(z, az, fid, tol, s1, s2);
    if (*id == 0) {
      bi = s1 * c1 + c2 * cmul_(z, s2);
    } else {
      bi = s2 * c2;
      if (az > tol) bi += (c1 / (1.0 + fid)) * cmul_(cmul_(z, s1), z);
    }
    if (*kode == 2) {
      const cd zta = cmul_(z, csqrt_(z)) * tth;
      // Scaled Bi uses the real factor exp(-|Re zta|), unlike Ai, whose scaling multiplies by the
      // full complex exp(zta).
      bi *= std::exp(-std::fabs(zta.real()));
    }
    put(bir, bii, 0, bi);
    return 0;
  }
  double fnu = (1.0 + fid) / 3.0;
  Limits L = limits();
  double aa = 0.5 / tol;
  const double bb0 = amos_i1mach(9) * 0.5;
  aa = std::min(aa, bb0);
  aa = std::pow(aa, tth);
  if (az > aa) {
    *ierr = 4;
    return 0;
  }
  aa = std::sqrt(aa);
  if (az > aa) *ierr = 3;
  const cd csq = csqrt_(z);
  cd zta = cmul_(z, csq) * tth;
  double sfac = 1.0;
  if (*zr < 0.0) zta = cd(-std::fabs(zta.real()), zta.imag());
  if (*zi == 0.0 && *zr <= 0.0) zta = cd(0.0, zta.imag());
  aa = zta.real();
  if (*kode != 2) {
    double bb = std::fabs(aa);
    // Bi grows like exp(|Re zta|), so a large exponent is refined with a quarter of log|z| and
    // either rejected as overflow or handled with values reduced by tol until the last division.
    if (bb >= L.alim) {
      bb += 0.25 * std::log(az);
      sfac = tol;
      if (bb > L.elim) {
        *ierr = 2;
        return 0;
      }
    }
  }
  double fmr = 0.0;
  // amos_zbinu is given an argument in the right half-plane, so zta is negated here and the
  // rotation by fmr is put back as a phase proportional to the order.
  if (aa < 0.0 || *zr <= 0.0) {
    fmr = PI;
    if (*zi < 0.0) fmr = -PI;
    zta = -zta;
  }
  double ztr = zta.real(), zti = zta.imag();
  double cyr[2], cyi[2];
  int nz = 0, one = 1, two = 2;
  amos_zbinu(&ztr, &zti, &fnu, kode, &one, cyr, cyi, &nz, &L.rl, &L.fnul, &L.tol, &L.elim, &L.alim);
  if (nz < 0) {
    *ierr = (nz == -1) ? 2 : 5;
    return 0;
  }
  aa = fmr * fnu;
  cd s1 = cmul_(cd(std::cos(aa), std::sin(aa)), cd(cyr[0], cyi[0])) * sfac;
  fnu = (2.0 - fid) / 3.0;
  amos_zbinu(&ztr, &zti, &fnu, kode, &two, cyr, cyi, &nz, &L.rl, &L.fnul, &L.tol, &L.elim, &L.alim);
  if (nz < 0) {
    *ierr = (nz == -1) ? 2 : 5;
    return 0;
  }
  const cd cy0 = cd(cyr[0], cyi[0]) * sfac, cy1 = cd(cyr[1], cyi[1]) * sfac;
  const cd s2 = cdiv_(cy0 * (fnu + fnu), zta) + cy1;
  // fnu - 1 is the negative order just reached, so its phase turns opposite to the one applied to
  // s1. s1 and s2 both carry sfac here and can be added.
  aa = fmr * (fnu - 1.0);
  s1 = (s1 + cmul_(s2, cd(std::cos(aa), std::sin(aa)))) * coef;
  bi = (*id == 0) ? cmul_(csq, s1) / sfac : cmul_(z, s1) / sfac;
  put(bir, bii, 0, bi);
  return 0;
}
