// Construction of hierarchical sparse grids: point numbering level by level
// through sorted point lists, hierarchical fathers, and nearest neighbours.
#include "common/math/sparse_grid/sparse_grid.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

int &father_ref(GridSparse *g, int k, int p, int s) {
  // The three tables share one layout: direction first, then point, then side. With nb_points = 6,
  // the entry k = 1, p = 3, s = 1 lies at (6 + 3) * 2 + 1 = 19. The inline readers in the header
  // repeat this formula, so both must change together.
  return g->fathers->array[(k * g->nb_points + p) * 2 + s];
}
int &son_ref(GridSparse *g, int k, int p, int s) {
  return g->sons->array[(k * g->nb_points + p) * 2 + s];
}
int &neighbour_ref(GridSparse *g, int k, int p, int s) {
  return g->neighbours->array[(k * g->nb_points + p) * 2 + s];
}

// d x count x 2 table of zeros.
KovaHmatInt *relation_table(int d, int count) {
  // Starting from zero matters: 0 means the boundary, so a relation that is never written already
  // reads as "boundary on that side".
  const int dims[3] = {d, count, 2};
  return kova_hmat_int_create_from_scalar(3, dims, 0);
}

void print_multi_index(const GridSparse *g, int p) {
  for (int k = 0; k < g->dim; k++) std::printf("%d\n", grid_sparse_index(g, p, k));
}

}  // namespace

double grid_sparse_unit_coordinate(int n) {
  const int l = log2int(n);
  // log2int gives -1 for an index below 1, such as the index 0 of the boundary row, and that
  // becomes NaN here.
  if (l < 0) return kNaN;
  // For n = 6 the level is 2, the position within the level is 6 - 4 = 2, and the result is 5 / 8.
  // ldexp scales by a power of two, so the coordinate is exact.
  return std::ldexp(2.0 * (n - (1 << l)) + 1.0, -(l + 1));
}

int log2int(int n) {
  if (n <= 0) {
    std::printf("error in log2int ");
    std::fflush(stdout);
    return -1;
  }
  // bit_width counts the bits up to the highest one set: 6 is 110 in binary, width 3, level 2.
  return static_cast<int>(std::bit_width(static_cast<unsigned>(n))) - 1;
}

int Size_GridSparse(int d, int L) {
  if (d <= 0 || L < 2) return 1;
  if (L > 31) return -1;  // 2^L - 1 alone leaves the int range
  // The recursion counts the multi-indices with level sum j <= L - 1:
  // C(j + d - 1, j) level vectors of sum j, each with 2^j points.
  std::int64_t sum = 0, binom = 1;
  for (int j = 0; j < L; j++) {
    // Updates C(j + d - 1, j) from its predecessor. Multiplying before dividing keeps the division
    // exact. For d = 2, L = 3 the terms are 1, 2 * 2 and 3 * 4, which add up to 17.
    if (j > 0) binom = binom * (static_cast<std::int64_t>(d) - 1 + j) / j;
    // Checked at each step so that the next product and the shift below stay within 64 bits.
    if (binom > INT_MAX) return -1;
    sum += binom << j;
    if (sum > INT_MAX) return -1;
  }
  return static_cast<int>(sum);
}

int Size_GridSparse_With_Bnd(int d, int L) {
  const int interior = Size_GridSparse(d, L);
  if (interior < 0) return -1;
  if (d < 2) return interior + 2;
  if (d > 30) return -1;
  // Faces of dimension d - k: C(d, k) 2^k of them, each carrying the
  // interior grid of that dimension; 2^d corners.
  std::int64_t total = interior + (std::int64_t{1} << d), binom = 1;
  for (int k = 1; k < d; k++) {
    // Turns C(d, k - 1) into C(d, k), again multiplying first. For d = 2, L = 2 the total is 5
    // interior points, 4 corners and 2 * 2 * 3 = 12 edge points, hence 21.
    binom = binom * (d - k + 1) / k;
    const int face = Size_GridSparse(d - k, L);
    if (face < 0) return -1;
    total += binom * (std::int64_t{1} << k) * face;
    if (total > INT_MAX) return -1;
  }
  return static_cast<int>(total);
}

double GridSparse_real_value_at_points(const GridSparse *g, int k, int p) {
  // Point 0 is refused because it stands for the whole boundary and has no single coordinate.
  if (g == nullptr || g->box == nullptr || k < 0 || k >= g->dim || p <= 0 || p >= g->nb_points) {
    std::printf("error in log2int ");
    std::fflush(stdout);
    return kNaN;
  }
  const double u = grid_sparse_unit_coordinate(grid_sparse_index(g, p, k));
  return quorvel_pde_boundary_real_variable(g->box->bounds[k], u);
}

int Search(GridSparse *g, SortList *level, SortListNode **finger, const KovaVectInt *index, int k,
           int left_father, int right_father, int *next_number) {
  // The result is negative on failure and 1 when the multi-index was inserted with the number
  // offered; otherwise the point was there already and keeps its number. In dimension 2 the point
  // (2, 2) is reached from (1, 2) along direction 0 and from (2, 1) along direction 1, but is
  // numbered once.
  const int r = quorvel_sort_list_sparse_point_find_from(level, finger, index, *next_number);
  if (r < 0) return 2;
  const int number = static_cast<SparsePoint *>((*finger)->payload)->number;
  if (r == 1) {
    // Tested before the father table is written, since such a number would index past its end.
    if (*next_number >= g->nb_points) return 1;  // more points than the grid counts
    (*next_number)++;
  }
  // Also done for a point found again, because each visit comes from another direction and fills
  // the fathers of that direction only. Directions where the index is 1 are not visited and keep
  // the boundary, 0, on both sides.
  father_ref(g, k, number, 0) = left_father;
  father_ref(g, k, number, 1) = right_father;
  return 0;
}

int construct_SP_Grid_In_Level(GridSparse *g, SortList *level, const int *prev, int n_prev,
                               int *next_number) {
  KovaVectInt *son = kova_vect_int_create(g->dim);
  if (son == nullptr) return 2;
  int status = 0;
  for (int k = 0; k < g->dim && status == 0; k++) {
    // Along one direction, the left sons of points taken in lexicographic
    // order come in increasing order, and so do the right sons: each stream
    // resumes its search where its previous one ended.
    SortListNode *left_finger = nullptr, *right_finger = nullptr;
    for (int i = 0; i < n_prev && status == 0; i++) {
      const int p = prev[i];
      // The whole index is copied afresh for each point, since the two assignments to entry k
      // below overwrite it.
      for (int j = 0; j < g->dim; j++) son->array[j] = grid_sparse_index(g, p, j);
      const int n = son->array[k];
      // The left son lies between the left father of p and p itself, the right son between p and
      // its right father. These fathers were set when the level of p was built, so levels must be
      // built in order.
      son->array[k] = 2 * n;
      status =
          Search(g, level, &left_finger, son, k, grid_sparse_father(g, k, p, 0), p, next_number);
      if (status != 0) break;
      son->array[k] = 2 * n + 1;
      status =
          Search(g, level, &right_finger, son, k, p, grid_sparse_father(g, k, p, 1), next_number);
    }
  }
  kova_vect_int_free(&son);
  return status;
}

int create_grid_sparse_cpp(int d, int L, GridSparse *g) {
  if (g == nullptr || d < 1 || L < 0) return 1;
  const int size = Size_GridSparse(d, L);
  // The relation tables hold d * count * 2 entries.
  if (size < 0 || (static_cast<std::int64_t>(size) + 1) * d * 2 > INT_MAX) return 1;
  g->dim = d;
  g->level = L;
  g->nb_points = size + 1;
  g->level_offsets = kova_vect_int_create_from_scalar(L, 0);
  g->fathers = relation_table(d, g->nb_points);
  g->point_index = kova_mat_int_create_from_zero(g->nb_points, d);
  // Nothing is released on failure; the caller hands the partly filled grid to GridSparse_free.
  if (g->level_offsets == nullptr || g->fathers == nullptr || g->point_index == nullptr) return 2;
  // Guarded because L = 0 leaves no last entry to write.
  if (L >= 1) g->level_offsets->array[L - 1] = g->nb_points;

  // The root, the centre of the box (levels 0 and 1 stop here).
  for (int k = 0; k < d; k++) kova_mat_int_set(g->point_index, 1, k, 1);
  // prev holds the numbers of the level just finished, and next_number the first free one; 1 is
  // taken by the root.
  std::vector<int> prev{1};
  int next_number = 2;
  for (int i = 0; i + 2 <= L; i++) {
    g->level_offsets->array[i] = Size_GridSparse(d, i) + 1;
    SortList *level = quorvel_sort_list_sparse_point_create();
    if (level == nullptr) return 2;
    int status = construct_SP_Grid_In_Level(g, level, prev.data(), static_cast<int>(prev.size()),
                                            &next_number);
    if (status == 0) {
      // The list order, not the numbering order, is carried over, because the resumed searches of
      // the next level depend on it. The indices are copied into point_index before the list that
      // holds them is freed.
      prev.clear();
      for (const SortListNode *n = level->head; n != nullptr; n = n->next) {
        const SparsePoint *sp = static_cast<const SparsePoint *>(n->payload);
        prev.push_back(sp->number);
        for (int k = 0; k < d; k++)
          kova_mat_int_set(g->point_index, sp->number, k, sp->index->array[k]);
      }
    }
    quorvel_sort_list_sparse_point_free(&level);
    if (status != 0) return status;
  }
  // The points numbered must match the closed formula of Size_GridSparse, by which the tables were
  // sized.
  return next_number == g->nb_points ? 0 : 1;
}

int GridSparse_compute_relation(GridSparse *g) {
  if (g == nullptr || g->fathers == nullptr || g->point_index == nullptr) return 1;
  const int d = g->dim, count = g->nb_points;
  g->sons = relation_table(d, count);
  if (g->neighbours == nullptr) g->neighbours = relation_table(d, count);
  if (g->sons == nullptr || g->neighbours == nullptr) {
    kova_hmat_int_free(&g->sons);
    return 2;
  }
  for (int k = 0; k < d; k++) {
    for (int p = 0; p < count; p++) {
      // An even index is a left son: its immediate father is its right one.
      const int s = grid_sparse_index(g, p, k) % 2 == 0 ? 1 : 0;
      // p is recorded under its immediate father, on the side opposite to that father. Index 6 is
      // the left son of 3, so its immediate father is on the right (s = 1) and p goes into the
      // left slot, 0.
      son_ref(g, k, grid_sparse_father(g, k, p, s), 1 - s) = p;
    }
  }
  for (int k = 0; k < d; k++) {
    for (int p = 0; p < count; p++) {
      for (int s = 0; s < 2; s++) {
        // With a son on side s, the nearest point there is a deeper descendant; that descendant
        // fills this entry itself when its own turn comes.
        if (son_ref(g, k, p, s) != 0) continue;
        const int f = grid_sparse_father(g, k, p, s);
        neighbour_ref(g, k, p, s) = f;
        // Being nearest is mutual: if p has nothing between itself and its father f, then p is
        // also the nearest point to f on the other side. The boundary is left out, since it has no
        // single neighbour.
        if (f != 0) neighbour_ref(g, k, f, 1 - s) = p;
      }
    }
  }
  kova_hmat_int_free(&g->sons);
  return 0;
}

GridSparse *grid_sparse_create(const KovaVect *lower, const KovaVect *upper, int L) {
  if (lower == nullptr || upper == nullptr || lower->size != upper->size || lower->size < 1 ||
      L < 0)
    return nullptr;
  for (int i = 0; i < lower->size; i++) {
    const double a = lower->array[i], b = upper->array[i];
    // The negated comparison refuses an empty or reversed interval, which has no usable inverse
    // width.
    if (!std::isfinite(a) || !std::isfinite(b) || !(b > a)) return nullptr;
  }
  // Zeroed memory lets GridSparse_free run after a failure at whichever step, with null for the
  // tables not yet made.
  GridSparse *g = static_cast<GridSparse *>(std::calloc(1, sizeof(GridSparse)));
  if (g == nullptr) return nullptr;
  // The order counts: the relations read the fathers and indices that the first call builds.
  if (create_grid_sparse_cpp(lower->size, L, g) != 0 || GridSparse_compute_relation(g) != 0 ||
      (g->box = quorvel_pde_dim_boundary_create(lower, upper)) == nullptr) {
    GridSparse_free(&g);
    return nullptr;
  }
  return g;
}

GridSparse *grid_sparse_create01(int d, int L) {
  if (d < 1) return nullptr;
  KovaVect *lower = kova_vect_create_from_scalar(d, 0.0);
  KovaVect *upper = kova_vect_create_from_scalar(d, 1.0);
  GridSparse *g =
      (lower != nullptr && upper != nullptr) ? grid_sparse_create(lower, upper, L) : nullptr;
  kova_vect_free(&lower);
  kova_vect_free(&upper);
  return g;
}

void GridSparse_free(GridSparse **g) {
  if (g == nullptr || *g == nullptr) return;
  GridSparse *s = *g;
  kova_vect_int_free(&s->level_offsets);
  kova_hmat_int_free(&s->fathers);
  kova_hmat_int_free(&s->sons);
  kova_hmat_int_free(&s->neighbours);
  kova_mat_int_free(&s->point_index);
  quorvel_pde_dim_boundary_free(&s->box);
  std::free(s);
  *g = nullptr;
}

void Print_Set(const SortList *level) {
  std::printf(">>>>>  Print set \n");
  quorvel_sort_list_sparse_point_print(level);
  std::printf(">>>>>  End current set ---- \n");
}

void GridSparse_check_relation(const GridSparse *g) {
  if (g == nullptr || g->neighbours == nullptr) return;
  for (int k = 0; k < g->dim; k++) {
    // Starts at 1, as the boundary has no fathers of its own. Nothing is compared here; the
    // relations are printed for reading, and a father or neighbour 0 shows as a row of zeros.
    for (int p = 1; p < g->nb_points; p++) {
      std::printf("test father of point %u >> ", static_cast<unsigned>(p));
      print_multi_index(g, p);
      std::printf("left father >>");
      print_multi_index(g, grid_sparse_father(g, k, p, 0));
      std::printf("right father >>");
      print_multi_index(g, grid_sparse_father(g, k, p, 1));
      std::printf("test neighbour of point %u -> ", static_cast<unsigned>(p));
      print_multi_index(g, p);
      std::printf("left neighbour -> ");
      print_multi_index(g, grid_sparse_neighbour(g, k, p, 0));
      std::printf("right neighbour -> ");
      print_multi_index(g, grid_sparse_neighbour(g, k, p, 1));
    }
  }
}

void complexity_sparse(void) {
  const int a = Size_GridSparse(2, 2);
  // The square has 4 edges, each with the 3 points of the one-dimensional grid, and 4 corners: a =
  // 5, b = 5 + 12 + 4 = 21, and the ratio printed is 23.8095 percent.
  const int b = a + 4 * Size_GridSparse(1, 2) + 4;
  std::printf(" level ");
  std::printf(" dim   ");
  std::printf(" a= %d  b= %d rapport %7.4f \n", a, b, 100.0 * a / b);
}
