// Complex helpers shared by the Levy kit's sources: conversion between the
// library's dcomplex and std::complex<double>, which the characteristic
// functions use internally (inlined arithmetic, and a logarithm of 0 that
// gives -inf instead of stopping the process).
#ifndef QUORVEL_MATH_LEVY_COMPLEX_H
#define QUORVEL_MATH_LEVY_COMPLEX_H

#include <complex>

#include "kova/kova_complex.h"

namespace levy_cx {

using cx = std::complex<double>;

inline cx from(dcomplex z) { return cx(z.r, z.i); }
inline dcomplex to(cx z) { return dcomplex{z.real(), z.imag()}; }
constexpr cx I(0.0, 1.0);

// Principal power w^p, argument by the two-argument arctangent.
inline cx pow_real(cx w, double p) {
  const double phi = std::atan2(w.imag(), w.real());
  const double mod = std::pow(std::norm(w), 0.5 * p);
  return cx(mod * std::cos(p * phi), mod * std::sin(p * phi));
}

}  // namespace levy_cx

#endif
