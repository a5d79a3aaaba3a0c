// The library's sorting routine: an in-place three-way-partitioning
// quicksort of strided 4- or 8-byte elements that can carry a companion int
// array along (so that a sort can report the permutation it applied), and the
// four comparators of the increasing and decreasing orders of doubles and
// ints. Every vector and matrix sort of the library goes through kova_qsort.
#ifndef KOVA_QSORT_H
#define KOVA_QSORT_H

// Three-way comparison of two element addresses: negative, 0 or positive.
typedef int (*KovaCmpFunc)(const void *a, const void *b);

// Doubles, increasing: -1 when a < b, 0 when a = b, 1 otherwise (a > b, or
// either is NaN).
int __kova_cmp_i(const void *a, const void *b);
// Doubles, decreasing: -1 when a > b, 0 when a = b, 1 otherwise (a < b, or
// either is NaN).
int __kova_cmp_d(const void *a, const void *b);
// Ints, increasing and decreasing.
int __kova_int_cmp_i(const void *a, const void *b);
int __kova_int_cmp_d(const void *a, const void *b);

// Sorts the n elements of es bytes each found at base, base + es*lda,
// base + 2*es*lda, ... in place, by cmp. With use_index 1 the companion ints
// t[0], t[ldt], t[2*ldt], ... move together with their elements; with any
// other value t is not touched and may be null. n < 2 does nothing.
//
// Elements for which cmp gives no order (NaN under the two double
// comparators above) would otherwise land anywhere; with __kova_cmp_i and
// __kova_cmp_d the NaN entries are gathered after all the numbers, in both
// orders, and the numbers are sorted among themselves.
void kova_qsort(void *base, int n, int es, int lda, int *t, int ldt, int use_index,
                KovaCmpFunc cmp);

#endif
