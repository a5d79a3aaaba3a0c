// Permutations of 0 ... n-1 held in integer vectors, applied to real vectors
// and to the rows or columns of real matrices, out of place or in place.
//
// Entry j of a permutation p names the index, in the unpermuted object, of
// the element placed at position j: permuting x by p gives px[j] = x[p[j]];
// the inverse permutation puts x[j] at position p[j].
//
// p must have the size of the permuted vector (the row count of the matrix
// for a row permutation, its column count for a column permutation) and its
// entries must lie in 0 ... n-1; a caller breaking either is stopped by a
// fatal error before anything is written ("permutation size mismatch",
// "permutation entry out of range"). Entries that repeat are not detected: the
// in-place forms then stop following a cycle after n steps rather than loop.
#ifndef KOVA_PERM_H
#define KOVA_PERM_H

#include <cstdio>

#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

typedef KovaVectInt KovaPermutation;

// A new empty permutation, one of n unset entries, and its release (the
// pointer is set to null).
KovaPermutation *kova_permutation_new(void);
KovaPermutation *kova_permutation_create(int n);
void kova_permutation_free(KovaPermutation **p);

// inv (resized to p's size) := the inverse of p: inv[p[i]] = i.
void kova_permutation_inverse(KovaPermutation *inv, const KovaPermutation *p);

// px resized to x's size; px[i] = x[p[i]] (permute) or px[p[i]] = x[i]
// (permute_inverse). px may be x itself: the in-place form is used then.
void kova_vect_permute(KovaVect *px, const KovaVect *x, const KovaPermutation *p);
void kova_vect_permute_inverse(KovaVect *px, const KovaVect *x, const KovaPermutation *p);
// The same in place, following the cycles of p with a few scalars of storage.
void kova_vect_permute_inplace(KovaVect *x, const KovaPermutation *p);
void kova_vect_permute_inverse_inplace(KovaVect *x, const KovaPermutation *p);

// PA resized to A's shape; PA[r][j] = A[r][p[j]] (columns) or
// PA[i][c] = A[p[i]][c] (rows). PA may be A itself.
void kova_mat_col_permute(KovaMat *PA, const KovaMat *A, const KovaPermutation *p);
void kova_mat_row_permute(KovaMat *PA, const KovaMat *A, const KovaPermutation *p);

// p printed as an integer vector, one entry per line.
void kova_permutation_fprint(FILE *stream, const KovaPermutation *p);
void kova_permutation_print(const KovaPermutation *p);

#endif
