// Named families of multivariate polynomial regression functions for the
// regression Monte Carlo of the LIBOR market model: normalised Hermite
// polynomials ("HerD1" to "HerD10") and monomials ("CanD1" to "CanD10") in
// dimensions 1 to 10, each with a fixed list of multi-indices and a largest
// number of functions.
//
// Function k of a family of dimension d is the product over the coordinates
// i of g_(e_i)(x_i), with (e_1, ..., e_d) row k of the multi-index table of
// dimension d (in dimension 1 the degree is k itself): g_e = h_e, the
// physicists' Hermite polynomial divided by sqrt(2^e e!) (degrees 0 to 5,
// any other degree giving 1), or g_e(x) = x^e. A k beyond the last row of a
// table gives 1, as the zero row does.
#ifndef QUORVEL_COMMON_MATH_LMM_LIBOR_BASIS_H
#define QUORVEL_COMMON_MATH_LMM_LIBOR_BASIS_H

#include <string>

// f(x, k): x points to d doubles, k (from 0) selects the function.
typedef double (*LmmBasisFunction)(const double *x, int k);

// Known name: stores the family's function in *out and returns
// CheckBasisDimension(msg, name, len). Any other name appends "Basis_Error",
// "(", the name and ")" to msg, leaves *out as it is and returns 0.
int Name_To_Basis(std::string &msg, const char *name, LmmBasisFunction *out, int len);
// len <= 0 appends "#Error : basis dimension must be >0" (and goes on); then
// tries "HerD1" .. "HerD10", "CanD1" .. "CanD10" with TestBasisDimension and
// returns 1 at the first match, 0 when none matches.
int CheckBasisDimension(std::string &msg, const char *name, int len);
// 0 when name differs from candidate; otherwise 1, after appending, when len
// exceeds max, "BasisDimensionError", the candidate, " : max" and ")".
int TestBasisDimension(std::string &msg, const char *name, const char *candidate, int len, int max);
// Stores in *out the degree of coordinate i (from 0) in function k of
// dimension d (k itself for d = 1); leaves *out as it is for d outside 1 to
// 10, k outside the table or i outside 0 .. d - 1.
void Tensor_Delta(int k, int i, int d, int *out);

double HermiteD1(const double *x, int k);
double HermiteD2(const double *x, int k);
double HermiteD3(const double *x, int k);
double HermiteD4(const double *x, int k);
double HermiteD5(const double *x, int k);
double HermiteD6(const double *x, int k);
double HermiteD7(const double *x, int k);
double HermiteD8(const double *x, int k);
double HermiteD9(const double *x, int k);
double HermiteD10(const double *x, int k);
double CanoniqueD1(const double *x, int k);
double CanoniqueD2(const double *x, int k);
double CanoniqueD3(const double *x, int k);
double CanoniqueD4(const double *x, int k);
double CanoniqueD5(const double *x, int k);
double CanoniqueD6(const double *x, int k);
double CanoniqueD7(const double *x, int k);
double CanoniqueD8(const double *x, int k);
double CanoniqueD9(const double *x, int k);
double CanoniqueD10(const double *x, int k);

#endif
