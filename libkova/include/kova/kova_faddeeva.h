// The Faddeeva function w(z) = exp(-z^2) erfc(-i z) and the error-function
// family built on it (erfcx, erf, erfc, erfi, Dawson), for real and complex
// arguments. The complex members take the wanted relative error rel_tol;
// 0 (or anything at or below machine epsilon) means machine precision.
#ifndef KOVA_FADDEEVA_H
#define KOVA_FADDEEVA_H

#include <complex>

namespace Faddeeva {

typedef std::complex<double> cmplx;

cmplx w(cmplx z, double rel_tol = 0);
cmplx erfcx(cmplx z, double rel_tol = 0);
cmplx erf(cmplx z, double rel_tol = 0);
cmplx erfi(cmplx z, double rel_tol = 0);
cmplx erfc(cmplx z, double rel_tol = 0);
cmplx Dawson(cmplx z, double rel_tol = 0);

double erfcx(double x);
double erf(double x);
double erfi(double x);
double erfc(double x);
double Dawson(double x);
// Im w(x) for real x, (2/sqrt(pi)) times Dawson's integral.
double w_im(double x);

}  // namespace Faddeeva

#endif
