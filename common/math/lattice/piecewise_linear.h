// Piecewise-linear functions given by a short list of points (abscissae
// increasing, one value each), as carried by the singular-points trees:
// evaluation, sorting and merging of candidate abscissae, and two ways of
// thinning a list with a tolerance.
#ifndef QUORVEL_COMMON_MATH_LATTICE_PIECEWISE_LINEAR_H
#define QUORVEL_COMMON_MATH_LATTICE_PIECEWISE_LINEAR_H

#include <vector>

struct PlList {
  std::vector<double> x, v;
  int last() const { return static_cast<int>(x.size()) - 1; }
  void clear() {
    x.clear();
    v.clear();
  }
  void push(double xi, double vi) {
    x.push_back(xi);
    v.push_back(vi);
  }
};

// Value of the list at s: the first value below the first point and at it,
// the last value above the last point or within 1e-8 of it, otherwise linear
// between the first point at or above s and its predecessor.
double linear_interpolation(const double *x, const double *v, int last, double s);
inline double linear_interpolation(const PlList &l, double s) {
  return linear_interpolation(l.x.data(), l.v.data(), l.last(), s);
}

// Sorts every point but the last by abscissa (values moving with them), then
// keeps, scanning forward, each point more than eps1 above the last kept one
// and always the final point, dropping the last kept one before it when the
// two are less than eps2 apart.
void pl_sort_merge(PlList &l, double eps1, double eps2);

// Chord thinning: lists of three points or fewer stay. From anchor a the scan
// grows e = a + 2, a + 3, ... until e is the last point or a point between a
// and e lies more than tol (vertically) from the chord a-e; point e - 1 is the
// next anchor. The first point, the anchors and the last point remain.
void pl_chord_thin(PlList &l, double tol);

// Corner thinning: walks the segments three at a time; where the lines of
// segments k - 2 and k meet at a corner lying within tol of the line of
// segment k - 1, the corner replaces points k - 2 and k - 1; where those two
// lines are parallel (slopes within 1e-10) points k - 2 .. k are dropped.
void pl_corner_thin(PlList &l, double tol);

#endif
