#include "common/math/highdim_solver/solver_vector.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A kept block is poisoned, so that a use after its release is still reported.
#define QUORVEL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QUORVEL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QUORVEL_POISON(p, n) ((void)(p), (void)(n))
#define QUORVEL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Reuse of component storage. The operations of the library make a new
// Temporary for every intermediate result of an expression, all of the
// dimension of the system; handing their storage straight back to malloc lets
// it return the pages to the system, and the next temporary faults them in
// again, which costs more than the arithmetic. A few released blocks are kept
// instead, found again by their dimension; the least recently released block
// goes when the slots or the byte budget are full. Whatever is kept is freed
// at exit (after which blocks go straight back to malloc).
constexpr int PoolSlots = 8;
constexpr size_t PoolMaxBytes = size_t{64} << 20;

struct PoolSlot {
  double *cmp;
  size_t dim;
  unsigned long stamp;  // release order, for eviction
};

PoolSlot Pool[PoolSlots];
size_t PoolBytes = 0;
unsigned long PoolClock = 0;
bool PoolExitHook = false;
bool PoolClosed = false;

size_t CmpBytes(size_t Dim) { return (Dim + 1) * sizeof(double); }

void DropSlot(PoolSlot &s) {
  QUORVEL_UNPOISON(s.cmp, CmpBytes(s.dim));
  std::free(s.cmp);
  PoolBytes -= CmpBytes(s.dim);
  s.cmp = nullptr;
  s.dim = 0;
}

void ReleasePool() {
  for (PoolSlot &s : Pool)
    if (s.cmp) DropSlot(s);
  PoolClosed = true;
}

}  // namespace

double *LASAllocCmp(size_t Dim) {
  if (Dim >= SIZE_MAX / sizeof(double)) return nullptr;
  {
    for (PoolSlot &s : Pool)
      if (s.cmp && s.dim == Dim) {
        double *c = s.cmp;
        QUORVEL_UNPOISON(c, CmpBytes(Dim));
        PoolBytes -= CmpBytes(Dim);
        s.cmp = nullptr;
        s.dim = 0;
        return c;
      }
  }
  return static_cast<double *>(std::malloc(CmpBytes(Dim)));
}

void LASFreeCmp(double *Cmp, size_t Dim) {
  if (!Cmp) return;
  const size_t bytes = CmpBytes(Dim);
  if (PoolClosed || bytes > PoolMaxBytes) {
    std::free(Cmp);
    return;
  }
  if (!PoolExitHook) {
    PoolExitHook = true;
    if (std::atexit(ReleasePool) != 0) {
      PoolClosed = true;
      std::free(Cmp);
      return;
    }
  }
  for (;;) {
    PoolSlot *empty = nullptr, *oldest = nullptr;
    for (PoolSlot &s : Pool) {
      if (!s.cmp) {
        if (!empty) empty = &s;
      } else if (!oldest || s.stamp < oldest->stamp) {
        oldest = &s;
      }
    }
    if (empty && PoolBytes + bytes <= PoolMaxBytes) {
      QUORVEL_POISON(Cmp, bytes);
      empty->cmp = Cmp;
      empty->dim = Dim;
      empty->stamp = ++PoolClock;
      PoolBytes += bytes;
      return;
    }
    DropSlot(*oldest);  // non-null: a full pool or a spent budget holds a block
  }
}

char *LASCopyName(const char *Name) {
  if (!Name) Name = "";
  const size_t n = std::strlen(Name) + 1;
  char *c = static_cast<char *>(std::malloc(n));
  if (c) std::memcpy(c, Name, n);
  return c;
}

void V_Constr(Vector *V, const char *Name, size_t Dim, InstanceType Kind, int OwnsCmp) {
  V->Name = LASCopyName(Name);
  if (!V->Name) LASError(LASMemAllocErr, "V_Constr", Name, nullptr, nullptr);
  V->Dim = Dim;
  V->Kind = Kind;
  V->Locks = 0;
  V->Factor = 1.0;
  V->OwnsCmp = OwnsCmp;
  V->Cmp = nullptr;
  if (!OwnsCmp) return;
  if (LASResult() != LASOK) return;
  V->Cmp = LASAllocCmp(Dim);
  if (!V->Cmp) {
    LASError(LASMemAllocErr, "V_Constr", Name, nullptr, nullptr);
    return;
  }
  V->Cmp[0] = 0.0;
}

void V_Destr(Vector *V) {
  if (!V) return;
  std::free(V->Name);
  V->Name = nullptr;
  if (V->OwnsCmp) LASFreeCmp(V->Cmp, V->Dim);
  V->Cmp = nullptr;
  V->OwnsCmp = 0;
}

void V_SetName(Vector *V, const char *Name) {
  if (LASResult() != LASOK) return;
  char *c = LASCopyName(Name);
  if (!c) {
    LASError(LASMemAllocErr, "V_SetName", Name, nullptr, nullptr);
    return;
  }
  std::free(V->Name);
  V->Name = c;
}

const char *V_GetName(Vector *V) {
  if (LASResult() != LASOK || !V->Name) return "";
  return V->Name;
}

size_t V_GetDim(Vector *V) { return LASResult() != LASOK ? 0 : V->Dim; }

static bool WritableCmp(Vector *V, size_t i) {
  return i >= 1 && i <= V->Dim && V->Kind == Persistent && V->OwnsCmp && V->Cmp;
}

void V_SetCmp(Vector *V, size_t i, double Val) {
  if (LASResult() != LASOK) return;
  if (!WritableCmp(V, i)) {
    LASError(LASRangeErr, "V_SetCmp", V->Name, nullptr, nullptr);
    return;
  }
  V->Cmp[i] = Val;
}

void V_AddCmp(Vector *V, size_t i, double Val) {
  if (LASResult() != LASOK) return;
  if (!WritableCmp(V, i)) {
    LASError(LASRangeErr, "V_AddCmp", V->Name, nullptr, nullptr);
    return;
  }
  V->Cmp[i] += Val;
}

double V_GetCmp(Vector *V, size_t i) {
  if (LASResult() != LASOK) return 0.0;
  if (i < 1 || i > V->Dim || !V->Cmp) {
    LASError(LASRangeErr, "V_GetCmp", V->Name, nullptr, nullptr);
    return 0.0;
  }
  return V->Cmp[i];
}

void V_SetAllCmp(Vector *V, double Val) {
  if (LASResult() != LASOK) return;
  for (size_t i = 1; i <= V->Dim; i++) V->Cmp[i] = Val;
  V->Factor = 1.0;
}

void V_SetRndCmp(Vector *V) {
  if (LASResult() != LASOK) return;
  for (size_t i = 1; i <= V->Dim; i++) V->Cmp[i] = std::rand() * 4.656612873077393e-10;
  V->Factor = 1.0;
}

void V_Lock(Vector *V) {
  if (V) V->Locks++;
}

void V_Unlock(Vector *V) {
  if (!V) return;
  const int before = V->Locks--;
  if (before <= 1 && V->Kind == Temporary) {
    V_Destr(V);
    std::free(V);
  }
}
