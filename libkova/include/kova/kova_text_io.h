// Text forms of dense matrices and vectors of the three element kinds:
// printing in the plain layout and in the bracket syntax of the ivra
// interpreter, reading from text files, and building from argument lists.
//
// Entries print as "%f" (real), "%d" (integer) and "%f + %fi" (complex: real
// part, then imaginary part, so 1 - 2i prints as "1.000000 + -2.000000i").
//
// Matrices: the plain layout is one line per row, entries separated by one
// blank; the interpreter layout is "[ ", the entries of a row joined by ", ",
// rows joined by ";\n", then " ];\n".
// Vectors: fprint writes one entry per line; fprint_asrow all entries on one
// line separated by one blank, then a newline; fprint_ivra "[ ", the entries
// joined by "; ", then " ]; \n". The print forms write to the standard output.
//
// Text files read by the readers: a line is a row; entries are separated by
// any run of blanks, tabs, commas and semicolons; '#' or '%' starts a comment
// that runs to the end of its line; lines holding no entry (blank, comment or
// separator-only lines) are not rows; the last line needs no newline. A
// complex entry is written "re + imi" (the blanks around '+' optional, the
// imaginary part carries its own sign). The first row fixes the column count.
//
// Every row must hold exactly that many entries, and every entry must be a
// whole number of the kind (an int in range for the integer kind). A file that
// cannot be opened, storage that cannot be had, and a file breaking these rules
// are reported on the standard error stream as "<message> in function
// FUNCTION(kova_mat,create_from_file) \n" with the message "Cannot open file",
// "Allocation error" or "Wrong file format at line <k>", and the reader then
// returns null: it never returns a partly filled matrix. A file without any
// entry gives an empty 0 x 0 matrix, and so does a complex file whose first
// row is a single plain number.
#ifndef KOVA_TEXT_IO_H
#define KOVA_TEXT_IO_H

#include <cstdio>

#include "kova/kova_complex.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

// create_from_list (m, n, ...): the m x n matrix of the m*n entries that
// follow, in row-major order (doubles, ints or dcomplex values); m < 1 or
// n < 1 gives an empty 0 x 0 matrix and reads no entry; null when storage
// cannot be had.
#define KOVA_MAT_TEXT_DECLARE(P, MAT)         \
  void P##fprint(FILE *F, const MAT *M);      \
  void P##print(const MAT *M);                \
  void P##fprint_ivra(FILE *F, const MAT *M); \
  void P##print_ivra(const MAT *M);           \
  MAT *P##create_from_file(const char *path); \
  MAT *P##create_from_list(int m, int n, ...);

KOVA_MAT_TEXT_DECLARE(kova_mat_, KovaMat)
KOVA_MAT_TEXT_DECLARE(kova_mat_int_, KovaMatInt)
KOVA_MAT_TEXT_DECLARE(kova_mat_complex_, KovaMatComplex)

// create_from_file (path): every entry of the file read as a matrix, row
// after row, in a new owning vector; null when the matrix reader gives null
// or the record cannot be had.
// create_from_list (n, ...): the n entries that follow (doubles, ints or
// dcomplex values); n <= 0 gives an empty vector; null when storage cannot be
// had.
#define KOVA_VECT_TEXT_DECLARE(P, VEC)           \
  void P##fprint(FILE *fic, const VEC *V);       \
  void P##print(const VEC *V);                   \
  void P##fprint_asrow(FILE *fic, const VEC *V); \
  void P##print_asrow(const VEC *V);             \
  void P##fprint_ivra(FILE *fic, const VEC *V);  \
  void P##print_ivra(const VEC *V);              \
  VEC *P##create_from_file(const char *path);    \
  VEC *P##create_from_list(int n, ...);

KOVA_VECT_TEXT_DECLARE(kova_vect_, KovaVect)
KOVA_VECT_TEXT_DECLARE(kova_vect_int_, KovaVectInt)
KOVA_VECT_TEXT_DECLARE(kova_vect_complex_, KovaVectComplex)

#endif
