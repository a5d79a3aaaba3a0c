// Grouping the rows of a point matrix (simulated states of a Monte Carlo
// method) into clusters numbered from 1: Lloyd's k-means, recursive
// bifurcation at the coordinate means, and recursive two-way bifurcation of a
// scalar image of the points.
#ifndef QUORVEL_COMMON_MATH_UTILITIES_CLUSTERING_H
#define QUORVEL_COMMON_MATH_UTILITIES_CLUSTERING_H

#include "kova/kova_matrix.h"
#include "kova/kova_rng.h"
#include "kova/kova_vector.h"

// Result record of kmeans, provided by the caller and released with
// freeModel_kmeans (the arrays are allocated by kmeans).
typedef struct KmeansModel {
  double *centroids;  // k rows of dim values, row-major
  int *clusters;      // the cluster numbers 1, 2, ..., k
  int passes;         // assignment passes kept
  double *extra;      // unused by kmeans (null); released by freeModel_kmeans
} KmeansModel;

// Lloyd's k-means on the squared Euclidean distance of the n rows of points
// (row-major, dim values each); labels (n entries) receive cluster numbers
// 1..k, a point at equal distance from several centroids going to the lowest
// number.
// - With initial centroids (k rows of dim values): one assignment pass,
//   passes = 1, the centroids kept as given; iterations is not used.
// - Without: k distinct points drawn by a random permutation (n uniforms of
//   rng) start the centroids; then at most iterations passes of assignment
//   and centroid update, stopping when no label changes or when the sum of
//   squared distances grows (the previous labels are then put back and the
//   centroids recomputed from them).
// An empty cluster keeps a zero centroid and "WARNING: Cluster %d is empty! \n"
// is printed on standard output.
// Returns 0, or -1 when points, labels or model is null, n, dim or k is below
// 1, k exceeds n or iterations is below 1 without initial centroids, rng is
// null when it is needed, or an allocation fails (the model's pointers are
// then valid for freeModel_kmeans).
int kmeans(const double *points, int n, int dim, int k, int *labels, KmeansModel *model,
           const double *initial_centroids, int iterations, KovaRng *rng);

// Frees the model's arrays that are not null and nulls them; null is ignored.
void freeModel_kmeans(KmeansModel *model);

// Labels 1..2^(dim*depth): at depth 1 a point gets cell b + 1, bit c of b set
// when coordinate c is not above that coordinate's mean, clear when above;
// each further level splits every cell the same way at its own means, a point
// of cell H getting (H - 1) 2^dim + its label within H. Cells without points
// are simply skipped. Returns 0, or -1 on a null argument, a depth below 1, a
// label range beyond int (dim*depth > 30) or a failed allocation (after
// "There is an empty cluster\n" on standard output, the text of a failed split).
int recursiveBifurcation(const KovaMat *points, int depth, int *labels);

// Writes one value per row of points into values (sized by the caller to the
// number of rows).
typedef void (*ClusterMapping)(const KovaMat *points, KovaVect *values);

// Labels 1..2^depth from recursive two-way splits of the mapped values: at each
// level the points of a cell H are mapped (on the cell's own sub-matrix) and
// those above the cell's mean value get 2H - 1, the others 2H. Returns 0, or -1
// on a null argument, a depth below 1 or above 30, or a failed allocation
// (after "There is an empty cluster\n").
int recursiveBifurcationRSS(const KovaMat *points, int depth, int *labels, ClusterMapping mapping);

#endif
