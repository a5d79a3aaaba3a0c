// K-means and recursive bifurcation clustering.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/math/utilities/clustering.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rng.h"

namespace {

KovaMat *matrix(int rows, int cols, const std::vector<double> &v) {
  return kova_mat_create_from_ptr(rows, cols, v.data());
}

TEST(Kmeans, GivenCentroidsMakeExactlyOnePassWithTiesToTheLowerNumber) {
  // Point 0 is at distance 1 from centroids 2 and 3 (ties to 2); the given
  // centroids are kept whatever the iterations value.
  const std::vector<double> pts = {0.0, 0.0, 5.0, 0.1, -5.0, 0.0, 0.0, 9.0};
  const std::vector<double> cent = {0.0, 10.0, 1.0, 0.0, -1.0, 0.0};
  for (int iterations : {0, 1, 100}) {
    std::vector<int> labels(4, -1);
    KmeansModel model;
    ASSERT_EQ(kmeans(pts.data(), 4, 2, 3, labels.data(), &model, cent.data(), iterations, nullptr),
              0);
    EXPECT_EQ(labels, (std::vector<int>{2, 2, 3, 1}));
    EXPECT_EQ(model.passes, 1);
    EXPECT_EQ(std::vector<double>(model.centroids, model.centroids + 6), cent);
    EXPECT_EQ(std::vector<int>(model.clusters, model.clusters + 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(model.extra, nullptr);
    freeModel_kmeans(&model);
    EXPECT_EQ(model.centroids, nullptr);
    EXPECT_EQ(model.clusters, nullptr);
  }
  freeModel_kmeans(nullptr);
}

TEST(Kmeans, RandomStartEndsAtAFixedPointOfLloydsIteration) {
  // Three groups of 20 points. Whatever the start, a run that stops before
  // the pass limit leaves every point at its nearest centroid and every
  // centroid at the mean of its points; the sum of squared distances is then
  // a local minimum, and here the three groups are found from most starts.
  KovaRng *rng = kova_rng_create(KOVA_RNG_MERSENNE);
  kova_rng_sseed(rng, 12345);
  std::vector<double> pts;
  const double centre[3][2] = {{0, 0}, {10, 0}, {0, 10}};
  for (int g = 0; g < 3; g++)
    for (int p = 0; p < 20; p++)
      for (int c = 0; c < 2; c++)
        pts.push_back(centre[g][c] + 0.3 * std::sin(7.0 * p + 3.0 * c + g));
  int separated = 0;
  for (int trial = 0; trial < 10; trial++) {
    std::vector<int> labels(60);
    KmeansModel model;
    ASSERT_EQ(kmeans(pts.data(), 60, 2, 3, labels.data(), &model, nullptr, 100, rng), 0);
    ASSERT_GE(model.passes, 1);
    ASSERT_LT(model.passes, 100);
    double mean[3][2] = {};
    int count[3] = {};
    for (int p = 0; p < 60; p++) {
      ASSERT_GE(labels[p], 1);
      ASSERT_LE(labels[p], 3);
      count[labels[p] - 1]++;
      for (int c = 0; c < 2; c++) mean[labels[p] - 1][c] += pts[2 * p + c];
      double best = 1e300;
      int nearest = 0;
      for (int k = 0; k < 3; k++) {
        const double dx = pts[2 * p] - model.centroids[2 * k];
        const double dy = pts[2 * p + 1] - model.centroids[2 * k + 1];
        if (dx * dx + dy * dy < best) best = dx * dx + dy * dy, nearest = k + 1;
      }
      EXPECT_EQ(labels[p], nearest);
    }
    for (int k = 0; k < 3; k++)
      for (int c = 0; c < 2; c++)
        EXPECT_NEAR(model.centroids[2 * k + c], count[k] ? mean[k][c] / count[k] : 0.0, 1e-12);
    bool ok = labels[0] != labels[20] && labels[0] != labels[40] && labels[20] != labels[40];
    for (int g = 0; g < 3; g++)
      for (int p = 0; p < 20; p++) ok = ok && labels[20 * g + p] == labels[20 * g];
    separated += ok;
    freeModel_kmeans(&model);
  }
  EXPECT_GE(separated, 5);
  kova_rng_free(&rng);
}

TEST(Kmeans, OnePassLeavesTheMeansOfThatAssignment) {
  KovaRng *rng = kova_rng_create(KOVA_RNG_MERSENNE);
  kova_rng_sseed(rng, 7);
  const std::vector<double> pts = {0.0, 1.0, 2.0, 10.0, 11.0, 30.0};
  std::vector<int> labels(6);
  KmeansModel model;
  ASSERT_EQ(kmeans(pts.data(), 6, 1, 2, labels.data(), &model, nullptr, 1, rng), 0);
  EXPECT_EQ(model.passes, 1);
  for (int c = 1; c <= 2; c++) {
    double sum = 0.0;
    int n = 0;
    for (int p = 0; p < 6; p++)
      if (labels[p] == c) sum += pts[p], n++;
    ASSERT_GT(n, 0);  // each start centroid is a point, so keeps it
    EXPECT_DOUBLE_EQ(model.centroids[c - 1], sum / n);
  }
  freeModel_kmeans(&model);
  kova_rng_free(&rng);
}

TEST(Kmeans, BadArgumentsAreRefused) {
  KovaRng *rng = kova_rng_create(KOVA_RNG_MERSENNE);
  const std::vector<double> pts = {0.0, 1.0};
  int labels[2];
  KmeansModel model;
  EXPECT_EQ(kmeans(nullptr, 2, 1, 1, labels, &model, nullptr, 10, rng), -1);
  EXPECT_EQ(kmeans(pts.data(), 2, 1, 1, nullptr, &model, nullptr, 10, rng), -1);
  EXPECT_EQ(kmeans(pts.data(), 2, 1, 1, labels, nullptr, nullptr, 10, rng), -1);
  EXPECT_EQ(kmeans(pts.data(), 2, 1, 3, labels, &model, nullptr, 10, rng), -1);  // k > n
  EXPECT_EQ(model.centroids, nullptr);
  EXPECT_EQ(kmeans(pts.data(), 2, 1, 0, labels, &model, nullptr, 10, rng), -1);
  EXPECT_EQ(kmeans(pts.data(), 2, 1, 1, labels, &model, nullptr, 0, rng), -1);
  EXPECT_EQ(kmeans(pts.data(), 2, 1, 1, labels, &model, nullptr, 10, nullptr), -1);
  freeModel_kmeans(&model);
  kova_rng_free(&rng);
}

TEST(Kmeans, EmptyClusterWarnsAndKeepsAZeroCentroid) {
  // Two identical points and k = 2: one cluster stays empty after the first
  // assignment (ties to the lower number).
  KovaRng *rng = kova_rng_create(KOVA_RNG_MERSENNE);
  const std::vector<double> pts = {3.0, 3.0};
  std::vector<int> labels(2);
  KmeansModel model;
  testing::internal::CaptureStdout();
  ASSERT_EQ(kmeans(pts.data(), 2, 1, 2, labels.data(), &model, nullptr, 5, rng), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: Cluster 2 is empty! \n");
  EXPECT_EQ(labels, (std::vector<int>{1, 1}));
  EXPECT_EQ(model.centroids[0], 3.0);
  EXPECT_EQ(model.centroids[1], 0.0);
  freeModel_kmeans(&model);
  kova_rng_free(&rng);
}

TEST(RecursiveBifurcation, DepthOneQuadrantsAndDepthTwoRefinement) {
  // Four points around the mean (0, 0), one per quadrant.
  KovaMat *P = matrix(4, 2, {1, 1, -1, 1, 1, -1, -1, -1});
  std::vector<int> labels(4);
  ASSERT_EQ(recursiveBifurcation(P, 1, labels.data()), 0);
  EXPECT_EQ(labels, (std::vector<int>{1, 2, 3, 4}));
  kova_mat_free(&P);

  // Depth 2 on 1-D points: labels (H - 1) 2 + the label within cell H.
  P = matrix(6, 1, {0, 1, 2, 6, 7, 11});
  labels.assign(6, 0);
  ASSERT_EQ(recursiveBifurcation(P, 2, labels.data()), 0);
  // mean 4.5: above = {6, 7, 11} (cell 1, mean 8), not above = {0, 1, 2}
  // (cell 2, mean 1).
  EXPECT_EQ(labels, (std::vector<int>{4, 4, 3, 2, 2, 1}));
  kova_mat_free(&P);

  // Points on the mean count as "not above"; equal points share one cell and
  // leave the other cells empty (skipped, no failure).
  P = matrix(3, 1, {2, 2, 2});
  labels.assign(3, 0);
  ASSERT_EQ(recursiveBifurcation(P, 3, labels.data()), 0);
  EXPECT_EQ(labels, (std::vector<int>{8, 8, 8}));
  kova_mat_free(&P);
}

TEST(RecursiveBifurcation, BadArgumentsAreRefused) {
  KovaMat *P = matrix(2, 2, {0, 1, 2, 3});
  int labels[2];
  EXPECT_EQ(recursiveBifurcation(nullptr, 1, labels), -1);
  EXPECT_EQ(recursiveBifurcation(P, 1, nullptr), -1);
  EXPECT_EQ(recursiveBifurcation(P, 0, labels), -1);
  EXPECT_EQ(recursiveBifurcation(P, 16, labels), -1);  // 2^32 labels
  kova_mat_free(&P);
}

void first_coordinate(const KovaMat *points, KovaVect *values) {
  for (int i = 0; i < points->m; i++) values->array[i] = kova_mat_get(points, i, 0);
}

TEST(RecursiveBifurcationRSS, DepthTwoSubdividesEachHalf) {
  KovaMat *P = matrix(8, 2, {0, 9, 1, 9, 2, 9, 3, 9, 10, 0, 11, 0, 12, 0, 13, 0});
  std::vector<int> labels(8);
  ASSERT_EQ(recursiveBifurcationRSS(P, 1, labels.data(), first_coordinate), 0);
  EXPECT_EQ(labels, (std::vector<int>{2, 2, 2, 2, 1, 1, 1, 1}));
  ASSERT_EQ(recursiveBifurcationRSS(P, 2, labels.data(), first_coordinate), 0);
  // Half 1 (above 6.5) = {10..13}, split at 11.5 into 1 (above) and 2; half
  // 2 = {0..3}, split at 1.5 into 3 and 4.
  EXPECT_EQ(labels, (std::vector<int>{4, 4, 3, 3, 2, 2, 1, 1}));
  EXPECT_EQ(recursiveBifurcationRSS(P, 0, labels.data(), first_coordinate), -1);
  EXPECT_EQ(recursiveBifurcationRSS(P, 2, labels.data(), nullptr), -1);
  EXPECT_EQ(recursiveBifurcationRSS(nullptr, 2, labels.data(), first_coordinate), -1);
  kova_mat_free(&P);
}

}  // namespace
