// K-means and recursive bifurcation clustering.
#include "common/math/utilities/clustering.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <numeric>
#include <vector>

#include "kova/kova_rand.h"

namespace {

// Nearest centroid of every point (ties to the lower number); the sum of the
// squared distances of the points to their centroids.
double assign_points(const double *points, int n, int dim, int k, const double *centroids,
                     int *labels) {
  double total = 0.0;
  for (int p = 0; p < n; p++) {
    // The cast makes the offset a size_t product, so p * dim cannot overflow int on large inputs.
    const double *x = points + static_cast<size_t>(p) * dim;
    int best = 0;
    double best_dist = 0.0;
    for (int c = 0; c < k; c++) {
      const double *y = centroids + static_cast<size_t>(c) * dim;
      double dist = 0.0;
      for (int j = 0; j < dim; j++) dist += (x[j] - y[j]) * (x[j] - y[j]);
      // The first centroid is taken unconditionally because best_dist has no meaningful value yet;
      // the strict comparison then leaves ties with the lower number.
      if (c == 0 || dist < best_dist) {
        best = c;
        best_dist = dist;
      }
    }
    labels[p] = best + 1;
    total += best_dist;
  }
  return total;
}

// Every centroid := mean of its points; an empty cluster gets a zero centroid
// and a warning. When the counts cannot be allocated the centroids stay.
void getNewClustersCentroids(const double *points, int n, int dim, int k, const int *labels,
                             double *centroids) {
  int *count = static_cast<int *>(std::calloc(static_cast<size_t>(k), sizeof(int)));
  if (count == nullptr) return;
  std::fill(centroids, centroids + static_cast<size_t>(k) * dim, 0.0);
  for (int p = 0; p < n; p++) {
    // Labels count from 1 and the arrays from 0, so each label must lie in 1..k.
    const int c = labels[p] - 1;
    count[c]++;
    double *y = centroids + static_cast<size_t>(c) * dim;
    const double *x = points + static_cast<size_t>(p) * dim;
    for (int j = 0; j < dim; j++) y[j] += x[j];
  }
  for (int c = 0; c < k; c++) {
    // Skipping avoids 0 / 0, which would fill the centroid with NaN.
    if (count[c] == 0) {
      std::printf("WARNING: Cluster %d is empty! \n", c + 1);
      continue;
    }
    double *y = centroids + static_cast<size_t>(c) * dim;
    for (int j = 0; j < dim; j++) y[j] /= count[c];
  }
  std::free(count);
}

// The row indices 0..n-1 ordered by label, rows of one label in row order.
std::vector<int> order_by_label(const int *labels, int n) {
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  // Sorting brings each cell's rows into one contiguous run, which is what lets both bifurcation
  // routines find a cell by scanning from start to end.
  std::stable_sort(order.begin(), order.end(),
                   [labels](int a, int b) { return labels[a] < labels[b]; });
  return order;
}

int split_failed() {
  std::puts("There is an empty cluster\n");
  return -1;
}

}  // namespace

int kmeans(const double *points, int n, int dim, int k, int *labels, KmeansModel *model,
           const double *initial_centroids, int iterations, KovaRng *rng) {
  if (points == nullptr || labels == nullptr || model == nullptr) return -1;
  // The pointers are nulled before the remaining checks so that freeModel_kmeans can follow any
  // later -1. Arrays left from an earlier run are not freed here, so a reused record must be
  // released first.
  model->centroids = nullptr;
  model->clusters = nullptr;
  model->passes = 0;
  model->extra = nullptr;
  if (n < 1 || dim < 1 || k < 1) return -1;
  // k > n is refused because the starting centroids are read from the first k entries of a
  // permutation of n rows.
  if (initial_centroids == nullptr && (k > n || iterations < 1 || rng == nullptr)) return -1;

  const size_t kd = static_cast<size_t>(k) * dim;
  model->centroids = static_cast<double *>(std::malloc(kd * sizeof(double)));
  if (model->centroids == nullptr) return -1;
  model->clusters = static_cast<int *>(std::malloc(static_cast<size_t>(k) * sizeof(int)));
  if (model->clusters == nullptr) return -1;
  for (int c = 0; c < k; c++) model->clusters[c] = c + 1;

  // Only labels are computed on this path, so k may exceed n and rng may be null.
  if (initial_centroids != nullptr) {
    std::copy(initial_centroids, initial_centroids + kd, model->centroids);
    assign_points(points, n, dim, k, model->centroids, labels);
    model->passes = 1;
    return 0;
  }

  std::vector<int> prev;
  try {
    std::vector<int> perm(static_cast<size_t>(n));
    std::iota(perm.begin(), perm.end(), 0);
    // Swaps keep perm a permutation, so its first k entries name distinct rows, although their
    // coordinates may coincide. The loop draws n uniforms whatever k is, which fixes how far rng
    // advances.
    for (int m = n; m >= 1; m--) {
      // The upper limit just under n makes truncation give 0..n - 1: for n = 4, a draw of 3.99
      // becomes 3.
      int j = static_cast<int>(kova_rng_uni_ab(0.0, n - 0.001, rng));
      j = std::clamp(j, 0, n - 1);
      std::swap(perm[m - 1], perm[j]);
    }
    for (int c = 0; c < k; c++)
      std::copy(points + static_cast<size_t>(perm[c]) * dim,
                points + static_cast<size_t>(perm[c] + 1) * dim,
                model->centroids + c * static_cast<size_t>(dim));
    prev.assign(static_cast<size_t>(n), 0);
  } catch (const std::bad_alloc &) {
    return -1;
  }

  double prev_sum = 0.0;
  while (model->passes < iterations) {
    const double sum = assign_points(points, n, dim, k, model->centroids, labels);
    model->passes++;
    // The first pass has no predecessor to compare with, as prev_sum is still 0.
    if (model->passes > 1 && sum > prev_sum) {
      std::copy(prev.begin(), prev.end(), labels);
      getNewClustersCentroids(points, n, dim, k, labels, model->centroids);
      // The rejected pass is not counted, so passes matches the labels handed back.
      model->passes--;
      break;
    }
    // Unchanged labels need no update: the centroids were computed from these same labels at the
    // end of the previous pass.
    if (model->passes > 1 && std::equal(prev.begin(), prev.end(), labels)) break;
    // Labels are saved before the next pass overwrites them, since a growing sum needs them back.
    // If the iterations run out, the centroids are the means of the final labels, but a point may
    // by then be nearer to another centroid.
    std::copy(labels, labels + n, prev.begin());
    getNewClustersCentroids(points, n, dim, k, labels, model->centroids);
    prev_sum = sum;
  }
  return 0;
}

void freeModel_kmeans(KmeansModel *model) {
  if (model == nullptr) return;
  std::free(model->centroids);
  std::free(model->clusters);
  std::free(model->extra);
  model->centroids = nullptr;
  model->clusters = nullptr;
  model->extra = nullptr;
}

int recursiveBifurcation(const KovaMat *points, int depth, int *labels) {
  if (points == nullptr || labels == nullptr || depth < 1) return -1;
  const int n = points->m;
  const int dim = points->n;
  // Keeps the largest label, 2^(dim * depth), within int: dim = 3 with depth = 10 is just
  // accepted. The product is formed in long.
  if (dim < 1 || static_cast<long>(dim) * depth > 30) return -1;
  if (n < 1) return 0;
  std::fill(labels, labels + n, 1);
  try {
    std::vector<double> mean(static_cast<size_t>(dim));
    for (int level = 0; level < depth; level++) {
      // The order is rebuilt at each level because the previous level changed the labels. Rows are
      // relabelled only once their run has been delimited, so the labels from end onwards still
      // belong to the old level.
      const std::vector<int> order = order_by_label(labels, n);
      size_t start = 0;
      while (start < order.size()) {
        const int H = labels[order[start]];
        size_t end = start;
        while (end < order.size() && labels[order[end]] == H) end++;
        std::fill(mean.begin(), mean.end(), 0.0);
        for (size_t e = start; e < end; e++)
          for (int c = 0; c < dim; c++) mean[c] += kova_mat_get(points, order[e], c);
        // A run holds at least one row, so count is never 0.
        const double count = static_cast<double>(end - start);
        for (int c = 0; c < dim; c++) mean[c] /= count;
        for (size_t e = start; e < end; e++) {
          int b = 0;
          for (int c = 0; c < dim; c++)
            if (!(kova_mat_get(points, order[e], c) > mean[c])) b |= 1 << c;
          // The children of H fill their own block of 2^dim numbers. With dim = 2 and H = 3, a
          // point above the mean in coordinate 0 only has b = 2 and gets 2 * 4 + 2 + 1 = 11,
          // within 9..12.
          labels[order[e]] = ((H - 1) << dim) + b + 1;
        }
        start = end;
      }
    }
  } catch (const std::bad_alloc &) {
    return split_failed();
  }
  return 0;
}

int recursiveBifurcationRSS(const KovaMat *points, int depth, int *labels, ClusterMapping mapping) {
  if (points == nullptr || labels == nullptr || mapping == nullptr || depth < 1 || depth > 30)
    return -1;
  const int n = points->m;
  const int dim = points->n;
  if (n < 1) return 0;
  std::fill(labels, labels + n, 1);
  try {
    for (int level = 0; level < depth; level++) {
      const std::vector<int> order = order_by_label(labels, n);
      size_t start = 0;
      while (start < order.size()) {
        const int H = labels[order[start]];
        size_t end = start;
        while (end < order.size() && labels[order[end]] == H) end++;
        const int rows = static_cast<int>(end - start);
        KovaMat *sub = kova_mat_create(rows, dim);
        KovaVect *values = kova_vect_create_from_zero(rows);
        // One allocation may have succeeded without the other, so both are released. Cells already
        // passed carry new-level numbers by now, so labels can mix two levels after this -1.
        if (sub == nullptr || values == nullptr) {
          kova_mat_free(&sub);
          kova_vect_free(&values);
          return split_failed();
        }
        // Row e of sub is point order[start + e]; the relabelling below relies on the same
        // correspondence.
        for (int e = 0; e < rows; e++)
          for (int c = 0; c < dim; c++)
            kova_mat_set(sub, e, c, kova_mat_get(points, order[start + e], c));
        mapping(sub, values);
        double mean = 0.0;
        for (int e = 0; e < rows; e++) mean += values->array[e];
        mean /= rows;
        // H = 3 splits into 5 above the mean and 6 otherwise. A cell of one row equals its own
        // mean and so goes to 2H.
        for (int e = 0; e < rows; e++)
          labels[order[start + e]] = 2 * H - 2 + (values->array[e] > mean ? 1 : 2);
        kova_mat_free(&sub);
        kova_vect_free(&values);
        start = end;
      }
    }
  } catch (const std::bad_alloc &) {
    return split_failed();
  }
  return 0;
}
