// Hierarchical sparse grids with zero boundary on a box of any dimension.
//
// One-dimensional hierarchical index n >= 1: level l = floor(log2 n), unit
// coordinate (2(n - 2^l) + 1) / 2^(l+1) (1 -> 1/2; 2, 3 -> 1/4, 3/4; ...),
// sons 2n (left) and 2n + 1 (right). A point of a d-dimensional grid of
// level L is a multi-index (one hierarchical index per direction) whose
// levels add up to at most L - 1. Points are numbered 1 .. nb_points - 1,
// level sum by level sum, so fathers come before their sons; number 0 stands
// for the whole boundary, whose value is 0 in every vector.
//
// Tables (s = 0 left side, 1 right side; 0 = the boundary):
//   fathers(k, p, s)    the hierarchical father of p along direction k;
//   neighbours(k, p, s) the nearest grid point of p along k: the finest
//                       descendant on that side when p has a son there, else
//                       the father on that side;
//   point_index(p, k)   the hierarchical index of p along k (row 0 is zero).
#ifndef QUORVEL_COMMON_MATH_SPARSE_GRID_SPARSE_GRID_H
#define QUORVEL_COMMON_MATH_SPARSE_GRID_SPARSE_GRID_H

#include "common/math/pde/pde_box_time.h"
#include "common/math/pde/sort_list.h"
#include "kova/kova_hmatrix.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

typedef struct GridSparse {
  int dim;                     // dimension d
  int level;                   // level L
  int nb_points;               // Size_GridSparse(d, L) + 1, the boundary included
  KovaVectInt *level_offsets;  // L entries (see create_grid_sparse_cpp)
  KovaHmatInt *fathers;        // d x nb_points x 2
  KovaHmatInt *sons;           // same shape; only while the relations are computed
  KovaHmatInt *neighbours;     // d x nb_points x 2
  KovaMatInt *point_index;     // nb_points x d
  PdeDimBoundary *box;         // maps unit coordinates to real ones
} GridSparse;

// Unchecked table access (k < dim, 0 <= p < nb_points, s in {0, 1}).
inline int grid_sparse_father(const GridSparse *g, int k, int p, int s) {
  return g->fathers->array[(k * g->nb_points + p) * 2 + s];
}
inline int grid_sparse_neighbour(const GridSparse *g, int k, int p, int s) {
  return g->neighbours->array[(k * g->nb_points + p) * 2 + s];
}
inline int grid_sparse_index(const GridSparse *g, int p, int k) {
  return g->point_index->array[p * g->dim + k];
}
// Unit coordinate of a one-dimensional hierarchical index n >= 1.
double grid_sparse_unit_coordinate(int n);

// Grid of dimension = length of lower on the box [lower, upper]. Null when
// the lengths differ, the dimension is below 1, L < 0, a bound is not finite
// or upper(i) <= lower(i), the grid would not fit the int range, or memory
// runs out. L = 0 and L = 1 both give the root alone.
GridSparse *grid_sparse_create(const KovaVect *lower, const KovaVect *upper, int L);
// The same on the unit box [0, 1]^d.
GridSparse *grid_sparse_create01(int d, int L);
void GridSparse_free(GridSparse **g);

// Number of interior points: 1 when d <= 0 or L < 2; 2^L - 1 when d = 1;
// otherwise Size_GridSparse(d - 1, L) + 2 Size_GridSparse(d, L - 1).
// -1 when the count exceeds the int range.
int Size_GridSparse(int d, int L);
// Interior and boundary points of the grid with boundary: Size_GridSparse(d,
// L) + sum over k = 1 .. d-1 of C(d, k) 2^k Size_GridSparse(d - k, L) + 2^d
// (d < 2: Size_GridSparse(d, L) + 2). -1 beyond the int range.
int Size_GridSparse_With_Bnd(int d, int L);
// floor(log2 n) for n >= 1; n <= 0 prints "error in log2int " and gives -1.
int log2int(int n);
// Real coordinate of point p along k: lower(k) + unit coordinate / inverse
// width(k). A direction or point outside the grid, or the boundary point 0,
// prints "error in log2int " and gives NaN.
double GridSparse_real_value_at_points(const GridSparse *g, int k, int p);

// Construction steps of grid_sparse_create (g allocated and zeroed by the
// caller, box left to the caller). They return 0, 1 on an inconsistent
// argument or 2 when memory runs out.
int create_grid_sparse_cpp(int d, int L, GridSparse *g);
// Registers the sons of the points prev[0 .. n_prev-1] (in list order) along
// every direction in the sorted list of the new level.
int construct_SP_Grid_In_Level(GridSparse *g, SortList *level, const int *prev, int n_prev,
                               int *next_number);
// Finds or inserts the multi-index in the level list (a new point takes
// *next_number, which then grows by one) and sets its fathers along k.
// *finger is where the search starts (see
// quorvel_sort_list_sparse_point_find_from) and is left on the point.
int Search(GridSparse *g, SortList *level, SortListNode **finger, const KovaVectInt *index, int k,
           int left_father, int right_father, int *next_number);
// Sons (temporarily) and neighbours from the fathers.
int GridSparse_compute_relation(GridSparse *g);

// Diagnostics on standard output.
void Print_Set(const SortList *level);
void GridSparse_check_relation(const GridSparse *g);
// Prints " level ", " dim   " and the size ratio of the level-2 grid of
// dimension 2 without and with its boundary, once.
void complexity_sparse(void);

#endif
