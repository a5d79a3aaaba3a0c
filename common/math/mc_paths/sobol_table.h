// Points of a digital (Sobol-type) low-discrepancy sequence whose direction
// numbers are read, on the first call, from a binary table file of the data
// directory. The table and the point counter are process-wide: one sequence
// at a time, not re-entrant.
//
// Table file, every integer in the machine's byte order, no padding: int32
// DIG (digits per direction number, 1..32), int32 DIM (dimensions), uint16 P
// (base, 2), int32 SKIP (counter of the first point), then DIM x DIG int32
// direction numbers m[i][l] (dimension-major; bit c of m[i][l] is digit l + 1
// of direction vector c of dimension i), then DIM int32 initial states.
#ifndef QUORVEL_COMMON_MATH_MC_PATHS_SOBOL_TABLE_H
#define QUORVEL_COMMON_MATH_MC_PATHS_SOBOL_TABLE_H

// Largest table the reader accepts (dimensions).
constexpr int SOBOL_TABLE_MAX_DIM = 100000;

// Writes the next point's first d coordinates into out (d doubles), loading
// name (relative to the data directory) first when no table is loaded; a
// loaded table ignores name. Each call advances the counter, also for d <= 0.
// Returns 0, or, after a message on the standard error stream beginning with
// "error in b2_g_sobol_seq():":
// - UNABLE_TO_OPEN_FILE (3): the file cannot be opened ("cannot open file
//   %s\n" with name as passed), or it is short or malformed ("failed in
//   fread().\n"; also for a header outside DIG 1..32, DIM 1..SOBOL_TABLE_MAX_DIM,
//   P = 2, SKIP >= 0: "invalid table header.\n");
// - MEMORY_ALLOCATION_FAILURE (2): the table cannot be held;
// - DIMENSION_QMC_SEQ_EXCEDEED (7): d > DIM ("\nspecified dimension is greater
//   than tables'sdimension.\n"), or the table's 2^DIG - 1 points are spent
//   ("\nsequence exhausted.\n"); out is not written and the counter stays.
int b2_g_sobol_seq(const char *name, int d, double *out);

// Releases the table; the next b2_g_sobol_seq reloads it and restarts at SKIP.
void b2_g_sobol_free(void);

#endif
