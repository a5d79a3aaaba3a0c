// Complex scalars: the value type dcomplex and its pure operations.
#ifndef KOVA_COMPLEX_H
#define KOVA_COMPLEX_H

// Gives plain C a complex number made of two doubles, passed and returned by value, so the
// functions below leave the caller's operands unchanged and calls can be nested into larger
// expressions. Mixed forms take the real operand as a double, since C does not convert a double to
// a structure. Member r precedes i, so an array of dcomplex has the interleaved (re, im) layout
// the FFT kernels take.
typedef struct {
  double r;  // real part
  double i;  // imaginary part
} dcomplex;

dcomplex Complex(double re, double im);
dcomplex Complex_polar(double rho, double theta);
dcomplex CIexp(double t);
double Creal(dcomplex z);
double Cimag(dcomplex z);
int Cprintf(dcomplex z);

dcomplex Cadd(dcomplex a, dcomplex b);
dcomplex CRadd(dcomplex z, double d);
dcomplex RCadd(double d, dcomplex z);
dcomplex Csub(dcomplex a, dcomplex b);
dcomplex CRsub(dcomplex z, double d);
dcomplex RCsub(double d, dcomplex z);
dcomplex Cminus(dcomplex z);
dcomplex Conj(dcomplex z);
dcomplex Cmul(dcomplex a, dcomplex b);
dcomplex RCmul(double d, dcomplex z);
dcomplex CRmul(dcomplex z, double d);
dcomplex Cdiv(dcomplex a, dcomplex b);
dcomplex Cinv(dcomplex z);
dcomplex RCdiv(double d, dcomplex z);
dcomplex CRdiv(dcomplex z, double d);

double Csqr_norm(dcomplex z);
double Cabs(dcomplex z);
double Carg(dcomplex z);
dcomplex Csqrt(dcomplex z);
dcomplex Cexp(dcomplex z);
dcomplex Clog(dcomplex z);
dcomplex Cpow(dcomplex z, dcomplex w);
dcomplex Cpow_real(dcomplex z, double p);

dcomplex Ccos(dcomplex z);
dcomplex Csin(dcomplex z);
dcomplex Ctan(dcomplex z);
dcomplex Ccotan(dcomplex z);
dcomplex Ccosh(dcomplex z);
dcomplex Csinh(dcomplex z);
dcomplex Ctanh(dcomplex z);
dcomplex Ccotanh(dcomplex z);

dcomplex C_op_apib(dcomplex a, dcomplex b);
dcomplex C_op_amib(dcomplex a, dcomplex b);
dcomplex C_op_apcb(dcomplex a, dcomplex b);
dcomplex C_op_amcb(dcomplex a, dcomplex b);
// Both a and b are dcomplex, so the compiler cannot catch an exchange of the two; a misplaced d it
// does reject.
dcomplex C_op_dapb(double d, dcomplex a, dcomplex b);
dcomplex C_op_damb(double d, dcomplex a, dcomplex b);
dcomplex C_op_dapib(double d, dcomplex a, dcomplex b);
dcomplex C_op_damib(double d, dcomplex a, dcomplex b);
dcomplex C_op_dapcb(double d, dcomplex a, dcomplex b);
dcomplex C_op_damcb(double d, dcomplex a, dcomplex b);
dcomplex C_op_idapb(double d, dcomplex a, dcomplex b);
dcomplex C_op_idamb(double d, dcomplex a, dcomplex b);
dcomplex C_op_idapcb(double d, dcomplex a, dcomplex b);
dcomplex C_op_idamcb(double d, dcomplex a, dcomplex b);

int Cisnan(dcomplex z);
// Yields a double, unlike the int of Cisnan.
double Cisinf(dcomplex z);
// C has no == for structures, so equality goes through these functions, with the tolerance chosen
// by the caller.
int kova_complex_isequal_abs(dcomplex x, dcomplex y, double abserr);
int kova_complex_isequal_rel(dcomplex x, dcomplex y, double relerr);
int kova_complex_isequal(dcomplex x, dcomplex y, double err);

#endif
