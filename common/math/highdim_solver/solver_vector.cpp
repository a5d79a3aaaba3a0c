#include "common/math/highdim_solver/solver_vector.h"

#include <cstdlib>
#include <cstring>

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
  V->Cmp = static_cast<double *>(std::malloc((Dim + 1) * sizeof(double)));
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
  if (V->OwnsCmp) std::free(V->Cmp);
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
