// In-place ascending sort of a 1-based array of reals.
#ifndef QUORVEL_COMMON_MATH_UTILITIES_SORT_H
#define QUORVEL_COMMON_MATH_UTILITIES_SORT_H

// Sorts arr[1..n] ascending; arr[0] is neither read nor written. n = 0 or 1
// leaves the array as it is. The order among equal values is not preserved.
void Sort(unsigned long n, double *arr);

#endif
