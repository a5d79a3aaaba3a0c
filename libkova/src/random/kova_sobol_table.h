// Constant Sobol tables shared by the 32- and 64-bit Sobol generators:
// the primitive polynomial and the initial direction numbers of each of the
// 1111 coordinates (internal to the random module).
#ifndef KOVA_SOBOL_TABLE_H
#define KOVA_SOBOL_TABLE_H

#define KOVA_SOBOL_MAXDIM 1111
#define KOVA_SOBOL_NINIT 13224

extern const int kova_sobol_poly[KOVA_SOBOL_MAXDIM];
extern const int kova_sobol_init_offset[KOVA_SOBOL_MAXDIM + 1];
extern const int kova_sobol_init_numbers[KOVA_SOBOL_NINIT];

#endif
