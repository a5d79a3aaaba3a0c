// Arrays addressed over an arbitrary integer index range: vectors v[nl..nh]
// and matrices m[nrl..nrh][ncl..nch] (rows contiguous in one block), a
// three-index float tensor, row views into an existing matrix, and the
// run-time error report they share.
//
// A vector is one heap block of nh - nl + 2 elements whose second element is
// v[nl]; a matrix is a block of row pointers and one block of elements,
// row i starting (i - nrl)(nch - ncl + 1) elements after row nrl. Every free
// routine takes the bounds of its allocator and accepts a null pointer.
//
// An allocation that fails (or an index range too wide to size) writes the
// run-time error report of nrerror with the allocator's message and returns
// null; the process goes on, and the caller refuses the computation.
#ifndef QUORVEL_COMMON_MATH_UTILITIES_INDEX_RANGE_ARRAYS_H
#define QUORVEL_COMMON_MATH_UTILITIES_INDEX_RANGE_ARRAYS_H

// Writes "Numerical Recipes run-time error...", the message and
// "...now exiting to system..." on three lines of the standard error stream.
// The caller then reports the failure (the process is not ended).
void nrerror(const char *error_text);

float *vector(long nl, long nh);           // zero-filled
int *ivector(long nl, long nh);            // not filled
unsigned char *cvector(long nl, long nh);  // zero-filled
long *lvector(long nl, long nh);           // zero-filled
double *dvector(long nl, long nh);         // zero-filled

float **matrix(long nrl, long nrh, long ncl, long nch);    // zero-filled
double **dmatrix(long nrl, long nrh, long ncl, long nch);  // not filled
int **imatrix(long nrl, long nrh, long ncl, long nch);     // not filled

// Row pointers newrl.. over rows oldrl..oldrh of a, column newcl being a's
// column oldcl; no element is copied and freeing leaves a intact.
float **submatrix(float **a, long oldrl, long oldrh, long oldcl, long oldch, long newrl,
                  long newcl);
// Row pointers over a contiguous row-by-row float array of
// (nrh - nrl + 1)(nch - ncl + 1) elements.
float **convert_matrix(float *a, long nrl, long nrh, long ncl, long nch);
// t[nrl..nrh][ncl..nch][ndl..ndh] of floats, elements contiguous.
float ***f3tensor(long nrl, long nrh, long ncl, long nch, long ndl, long ndh);

void free_vector(float *v, long nl, long nh);
void free_ivector(int *v, long nl, long nh);
void free_cvector(unsigned char *v, long nl, long nh);
void free_lvector(long *v, long nl, long nh);
void free_dvector(double *v, long nl, long nh);
void free_matrix(float **m, long nrl, long nrh, long ncl, long nch);
void free_dmatrix(double **m, long nrl, long nrh, long ncl, long nch);
void free_imatrix(int **m, long nrl, long nrh, long ncl, long nch);
void free_submatrix(float **b, long nrl, long nrh, long ncl, long nch);
void free_convert_matrix(float **b, long nrl, long nrh, long ncl, long nch);
void free_f3tensor(float ***t, long nrl, long nrh, long ncl, long nch, long ndl, long ndh);

#endif
