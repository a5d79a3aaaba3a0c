// Quicksort with median-of-three pivot and an explicit stack of pending
// ranges; ranges of at most seven elements are finished by straight
// insertion.
#include "common/math/utilities/sort.h"

#include <utility>

namespace {

constexpr unsigned long kInsertionLimit = 7;
// The longer part of each partition waits on the stack while the shorter
// one is processed, so each pushed range is at most half of the range it
// came from: 64 pairs cover any 64-bit length and the stack cannot overflow.
constexpr int kStackPairs = 64;

}  // namespace

void Sort(unsigned long n, double *arr) {
  if (n < 2) return;
  unsigned long istack[2 * kStackPairs + 2];
  int js = 0;
  unsigned long l = 1, ir = n;
  for (;;) {
    if (ir - l < kInsertionLimit) {
      for (unsigned long j = l + 1; j <= ir; j++) {
        const double a = arr[j];
        unsigned long i = j - 1;
        // Elements left of a pending range are no larger than any inside it,
        // so the scan stops at l - 1 at the latest.
        while (i >= 1 && arr[i] > a) {
          arr[i + 1] = arr[i];
          i--;
        }
        arr[i + 1] = a;
      }
      if (js == 0) return;
      ir = istack[js];
      l = istack[js - 1];
      js -= 2;
    } else {
      const unsigned long k = l + (ir - l) / 2;
      std::swap(arr[k], arr[l + 1]);
      if (arr[l + 1] > arr[ir]) std::swap(arr[l + 1], arr[ir]);
      if (arr[l] > arr[ir]) std::swap(arr[l], arr[ir]);
      if (arr[l + 1] > arr[l]) std::swap(arr[l + 1], arr[l]);
      // arr[l+1] <= arr[l] <= arr[ir]; both bound the scans below.
      unsigned long i = l + 1, j = ir;
      const double a = arr[l];
      for (;;) {
        do i++;
        while (arr[i] < a);
        do j--;
        while (arr[j] > a);
        if (j < i) break;
        std::swap(arr[i], arr[j]);
      }
      arr[l] = arr[j];
      arr[j] = a;
      js += 2;
      if (ir - i + 1 >= j - l) {
        istack[js] = ir;
        istack[js - 1] = i;
        ir = j - 1;
      } else {
        istack[js] = j - 1;
        istack[js - 1] = l;
        l = i;
      }
    }
  }
}
