#include "kova/kova_qsort.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

int __kova_cmp_i(const void *a, const void *b) {
  const double x = *static_cast<const double *>(a);
  const double y = *static_cast<const double *>(b);
  if (x < y) return -1;
  if (x == y) return 0;
  return 1;
}

int __kova_cmp_d(const void *a, const void *b) {
  const double x = *static_cast<const double *>(a);
  const double y = *static_cast<const double *>(b);
  if (x > y) return -1;
  if (x == y) return 0;
  return 1;
}

int __kova_int_cmp_i(const void *a, const void *b) {
  const int x = *static_cast<const int *>(a);
  const int y = *static_cast<const int *>(b);
  if (x < y) return -1;
  if (x == y) return 0;
  return 1;
}

int __kova_int_cmp_d(const void *a, const void *b) {
  const int x = *static_cast<const int *>(a);
  const int y = *static_cast<const int *>(b);
  if (x > y) return -1;
  if (x == y) return 0;
  return 1;
}

namespace {

// One strided range of elements with its optional companion ints. Positions
// are element numbers counted from the start of the range.
struct Range {
  char *base;
  int *t;
  std::ptrdiff_t step;   // bytes between consecutive elements
  std::ptrdiff_t tstep;  // ints between consecutive companions
  int es;
  int use_index;
  KovaCmpFunc cmp;

  char *at(int k) const { return base + step * k; }
  int cmp_at(int i, int j) const { return cmp(at(i), at(j)); }

  // Exchanges elements i and j (and their companions when asked).
  void exchange(int i, int j) const {
    char *a = at(i);
    char *b = at(j);
    if (es == 8) {
      std::uint64_t x, y;
      std::memcpy(&x, a, 8);
      std::memcpy(&y, b, 8);
      std::memcpy(a, &y, 8);
      std::memcpy(b, &x, 8);
    } else if (es == 4) {
      std::uint32_t x, y;
      std::memcpy(&x, a, 4);
      std::memcpy(&y, b, 4);
      std::memcpy(a, &y, 4);
      std::memcpy(b, &x, 4);
    } else {
      for (int k = 0; k < es; k++) {
        const char c = a[k];
        a[k] = b[k];
        b[k] = c;
      }
    }
    if (use_index == 1) {
      const int c = t[tstep * i];
      t[tstep * i] = t[tstep * j];
      t[tstep * j] = c;
    }
  }

  // Exchanges the s elements starting at i with the s starting at j.
  void exchange_block(int i, int j, int s) const {
    for (int k = 0; k < s; k++) exchange(i + k, j + k);
  }

  // The range that starts at position k.
  Range from(int k) const {
    Range r = *this;
    r.base = at(k);
    if (use_index == 1) r.t = t + tstep * k;
    return r;
  }
};

// Median of three positions. The companion moves with its element, so the
// two forms differ only in which record they are handed.
int med3(const Range &r, int a, int b, int c) {
  if (r.cmp_at(a, b) < 0) {
    if (r.cmp_at(b, c) < 0) return b;
    return r.cmp_at(a, c) < 0 ? c : a;
  }
  if (r.cmp_at(b, c) > 0) return b;
  return r.cmp_at(a, c) < 0 ? a : c;
}

int med3withindex(const Range &r, int a, int b, int c) { return med3(r, a, b, c); }
int med3noindex(const Range &r, int a, int b, int c) { return med3(r, a, b, c); }

// Insertion sort; equal neighbours are never exchanged.
void insertion_sort(const Range &r, int n) {
  for (int k = 1; k < n; k++)
    for (int l = k; l > 0 && r.cmp_at(l - 1, l) > 0; l--) r.exchange(l - 1, l);
}

// Bentley-McIlroy quicksort of n elements of r. Of the two parts left after a
// partition, the smaller one is sorted by recursion and the larger one by the
// loop, so the recursion depth stays below log2(n) whatever the input; the
// parts are disjoint, so the order in which they are sorted does not change
// the result.
void quicksort(Range r, int n) {
  for (;;) {
    if (n < 7) {
      insertion_sort(r, n);
      return;
    }
    auto median = [&r](int a, int b, int c) {
      return r.use_index == 1 ? med3withindex(r, a, b, c) : med3noindex(r, a, b, c);
    };
    int pm = n / 2;
    if (n > 7) {
      int pl = 0;
      int pn = n - 1;
      if (n > 40) {
        const int d = n / 8;
        pl = median(pl, pl + d, pl + 2 * d);
        pm = median(pm - d, pm, pm + d);
        pn = median(pn - 2 * d, pn - d, pn);
      }
      pm = median(pl, pm, pn);
    }
    r.exchange(0, pm);

    bool exchanged = false;
    int a = 1, b = 1;
    int c = n - 1, dd = n - 1;
    for (;;) {
      int cr;
      while (b <= c && (cr = r.cmp_at(b, 0)) <= 0) {
        if (cr == 0) {
          r.exchange(a, b);
          a++;
          exchanged = true;
        }
        b++;
      }
      while (b <= c && (cr = r.cmp_at(c, 0)) >= 0) {
        if (cr == 0) {
          r.exchange(c, dd);
          dd--;
          exchanged = true;
        }
        c--;
      }
      if (b > c) break;
      r.exchange(b, c);
      exchanged = true;
      b++;
      c--;
    }
    if (!exchanged) {
      insertion_sort(r, n);
      return;
    }

    int s = a < b - a ? a : b - a;
    r.exchange_block(0, b - s, s);
    s = dd - c < n - 1 - dd ? dd - c : n - 1 - dd;
    r.exchange_block(b, n - s, s);

    const int nless = b - a;
    const int ngreater = dd - c;
    const Range greater = r.from(n - ngreater);
    if (nless <= ngreater) {
      if (nless > 1) quicksort(r, nless);
      if (ngreater <= 1) return;
      r = greater;
      n = ngreater;
    } else {
      if (ngreater > 1) quicksort(greater, ngreater);
      if (nless <= 1) return;
      n = nless;
    }
  }
}

// Moves the NaN doubles of r behind all the other elements and returns the
// count of the others. The non-NaN elements keep their relative order.
int gather_nan_last(const Range &r, int n) {
  int w = 0;
  for (int k = 0; k < n; k++) {
    double x;
    std::memcpy(&x, r.at(k), sizeof x);
    if (!std::isnan(x)) {
      if (k != w) r.exchange(w, k);
      w++;
    }
  }
  return w;
}

}  // namespace

void kova_qsort(void *base, int n, int es, int lda, int *t, int ldt, int use_index,
                KovaCmpFunc cmp) {
  if (n < 2) return;
  Range r{static_cast<char *>(base),
          t,
          static_cast<std::ptrdiff_t>(es) * lda,
          static_cast<std::ptrdiff_t>(ldt),
          es,
          use_index,
          cmp};
  if (es == static_cast<int>(sizeof(double)) && (cmp == &__kova_cmp_i || cmp == &__kova_cmp_d))
    n = gather_nan_last(r, n);
  quicksort(r, n);
}
