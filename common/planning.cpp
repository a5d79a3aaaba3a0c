// Iteration planning: slots, step counts, grid values, the plan's printing
// and its carrying over to a later method of the same session.
#include "common/planning.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/text_input.h"

namespace {

bool scalar_kind(int code) {
  int kind = quorvel_storage_kind(code);
  return kind == QUORVEL_STORE_INT || kind == QUORVEL_STORE_LONG || kind == QUORVEL_STORE_DOUBLE ||
         kind == QUORVEL_STORE_ENUM;
}

int slots_in_use(const Planning *p) {
  if (p->NbIter < 0) return 0;
  return p->NbIter > 2 ? 2 : p->NbIter;
}

// A range end: the parameter's name, code and table, fixed, not read-only,
// without setter; a scalar value is copied, owned storage is not shared.
VAR range_end(const VAR *v) {
  VAR e{};
  e.Vname = v->Vname;
  e.Vtype = v->Vtype;
  e.Venum = v->Venum;
  e.Viterable = QUORVEL_FIXED;
  if (scalar_kind(v->Vtype)) e.Vvalue = v->Vvalue;
  return e;
}

// Reads an answer line; true when it was Return, false for n or the end of
// the input. Another answer is refused and read again.
bool answered_return() {
  for (;;) {
    std::string reply;
    const int c = quorvel_read_reply(reply);
    if (c == EOF || c == 'n') return false;
    if (c == '\n') return true;
    Fprintf(0, "\nBad answer %s: it must be Return (ok) or n (no) ?  ", reply.c_str());
    fflush(stdout);
  }
}

// Moves slot k to the parameter par of a later method. The parameter that
// leaves the plan gets back its value from before the grid (its Saved copy),
// so the session goes on with it; Saved then holds par's own value, which
// the restore at the next session puts back. Min, Max and StepNumber stay.
void take_parameter(Planning *p, int k, VAR *par) {
  PlanningSlot &s = p->Slots[k];
  VAR *old = s.Target;
  if (old != nullptr && old != par && scalar_kind(old->Vtype) && s.Saved.Vtype == old->Vtype) {
    old->Vvalue = s.Saved.Vvalue;
    old->Viterable = QUORVEL_ITERABLE;
  }
  s.Saved = *par;
  s.Saved.Viterable = QUORVEL_ITERABLE;
  s.Target = par;
  par->Viterable = QUORVEL_INHERITED + k;
}

}  // namespace

void ResetPlanning(Planning *p) {
  static bool first_call = true;
  if (!first_call) {
    for (int k = 0; k < slots_in_use(p); k++) {
      VAR *t = p->Slots[k].Target;
      if (t == nullptr) continue;
      const VAR &saved = p->Slots[k].Saved;
      if (scalar_kind(saved.Vtype)) {
        *t = saved;
      } else {
        // A path, vector or matrix may have been released since the slot was
        // opened: keep the parameter's current storage, restore the rest.
        VarValue current = t->Vvalue;
        *t = saved;
        t->Vvalue = current;
      }
      t->Viterable = QUORVEL_ITERABLE;
    }
  }
  first_call = false;
  p->Slots[0].Min.Vtype = QUORVEL_NULLTYPE;
  p->NbIter = 0;
  p->MethodIndex = 0;
}

PlanningSlot *OpenPlanningSlot(Planning *p, VAR *v) {
  if (v->Viterable >= 0 && v->Viterable < QUORVEL_INHERITED) {
    if (v->Viterable < slots_in_use(p)) return &p->Slots[v->Viterable];
    return nullptr;
  }
  if (v->Viterable != QUORVEL_ITERABLE) return nullptr;
  const int k = slots_in_use(p);
  if (k >= 2) return nullptr;
  PlanningSlot &s = p->Slots[k];
  s.Target = v;
  s.Saved = *v;
  s.Min = range_end(v);
  s.Max = range_end(v);
  s.StepNumber = 0;
  v->Viterable = k;
  p->NbIter = k + 1;
  p->Slots[k + 1].Min.Vtype = QUORVEL_NULLTYPE;
  p->Slots[k + 1].Target = nullptr;
  return &s;
}

void ShrinkPlanning(int k, Planning *p) {
  const int n = slots_in_use(p);
  if (k < 0 || k >= n) return;
  for (int j = k; j < n; j++) {
    p->Slots[j] = p->Slots[j + 1];  // the end mark moves down too
    if (j < n - 1 && p->Slots[j].Target != nullptr) p->Slots[j].Target->Viterable -= 1;
  }
  p->NbIter = n - 1;
}

int ChkStepNumber(int dest, PlanningSlot *s, int n) {
  if (n < 1 || n > QUORVEL_MAX_STEPS) {
    Fprintf(dest, "should range between 1 and %d\n", QUORVEL_MAX_STEPS);
    return 1;
  }
  long width = 0;
  switch (quorvel_storage_kind(s->Min.Vtype)) {
    case QUORVEL_STORE_INT:
      width = static_cast<long>(s->Max.Vvalue.V_INT) - s->Min.Vvalue.V_INT;
      break;
    case QUORVEL_STORE_LONG:
      width = s->Max.Vvalue.V_LONG - s->Min.Vvalue.V_LONG;
      break;
    default:
      return 0;
  }
  if (width / n <= 0) {
    // No step may be smaller than 1; a decreasing range gets a single point.
    const int steps = width > 0 ? static_cast<int>(width) : 0;
    s->StepNumber = steps;
    Fprintf(dest, "WARNING: NUMBER OF STEPS SET TO %d\n", steps);
  }
  return 0;
}

void NextValue(int i, PlanningSlot *s) {
  VAR *t = s->Target;
  if (t == nullptr || s->StepNumber <= 0) return;
  // Point k of the range is computed from k, not by adding the step to the
  // last point (no drift: the middle of a symmetric range is 0 exactly),
  // and the plan never steps past its last point: after it the target keeps
  // the range's end, so that the next method of the session starts from a
  // value inside the range.
  const int n = s->StepNumber;
  const int k = std::min(i + 1, n);
  switch (quorvel_storage_kind(s->Min.Vtype)) {
    case QUORVEL_STORE_DOUBLE:
      t->Vvalue.V_DOUBLE = k == n ? s->Max.Vvalue.V_DOUBLE
                                  : std::lerp(s->Min.Vvalue.V_DOUBLE, s->Max.Vvalue.V_DOUBLE,
                                              static_cast<double>(k) / n);
      break;
    case QUORVEL_STORE_INT: {
      // Whole steps of (Max - Min) / n, the last point exactly Max.
      const long long d = (static_cast<long long>(s->Max.Vvalue.V_INT) - s->Min.Vvalue.V_INT) / n;
      t->Vvalue.V_INT =
          k == n ? s->Max.Vvalue.V_INT : static_cast<int>(s->Min.Vvalue.V_INT + k * d);
      break;
    }
    case QUORVEL_STORE_LONG: {
      const __int128 d = (static_cast<__int128>(s->Max.Vvalue.V_LONG) - s->Min.Vvalue.V_LONG) / n;
      t->Vvalue.V_LONG =
          k == n ? s->Max.Vvalue.V_LONG : static_cast<long>(s->Min.Vvalue.V_LONG + k * d);
      break;
    }
    default:
      break;  // enumeration keys and paths keep their first value
  }
}

void ShowPlanning(int mode, Planning *p) {
  const int n = slots_in_use(p);
  switch (mode) {
    case 0:
      for (int k = 0; k < n; k++)
        if (p->Slots[k].Target != nullptr) PrintVar(p, 0, p->Slots[k].Target);
      break;
    case 3:
      Fprintf(1, "\n##\n");
      for (int k = 0; k < n; k++)
        if (p->Slots[k].Target != nullptr) Fprintf(1, "#%s\n", p->Slots[k].Target->Vname);
      Fprintf(1, "##\n");
      break;
    case 4:
      for (int k = 0; k < n; k++) {
        const VAR *t = p->Slots[k].Target;
        if (t == nullptr || !scalar_kind(t->Vtype)) continue;
        const char *format = nullptr;
        quorvel_Vtype_info(t, &format, nullptr, nullptr);
        std::string text = std::string(format != nullptr ? format : "%d") + " ";
        FprintfVar(1, text.c_str(), t);
      }
      break;
    default:
      break;
  }
}

int FixMethod(Planning *p, PricingMethod *m, int ask) {
  if (p->MethodIndex == 0 || slots_in_use(p) == 0) return 0;
  for (int k = 0; k < slots_in_use(p); k++) {
    const VAR *target = p->Slots[k].Target;
    if (target == nullptr || target->Vtype == QUORVEL_NULLTYPE) return 0;
    // A slot that already iterates a parameter of this method stays there
    // (the method's dialogue calls this again at every display).
    if (target >= m->Par && target < m->Par + QUORVEL_METHOD_NPAR) continue;
    for (int j = 0; j < QUORVEL_METHOD_NPAR && m->Par[j].Vtype != QUORVEL_NULLTYPE; j++) {
      VAR *par = &m->Par[j];
      const char *pname = par->Vname != nullptr ? par->Vname : "";
      const char *tname = target->Vname != nullptr ? target->Vname : "";
      if (strcmp(pname, tname) == 0) {
        take_parameter(p, k, par);
        return 16;
      }
      if (CompareParameterNames(pname, tname) != 0 && par->Vtype != target->Vtype) continue;
      // Without a question (batch) the answer is no: the plan stays where it is.
      if (ask == 0) continue;
      Fprintf(0, "\nWould you like to iterate \"%s\" like \"%s\" \n   (ok: Return, no: n) ?  ",
              pname, tname);
      fflush(stdout);
      if (!answered_return()) continue;
      take_parameter(p, k, par);
      return 16;
    }
  }
  return 0;
}

void quorvel_plan_for_method(const Planning *p, const Pricing *pr, const PricingMethod *met,
                             Planning *run) {
  *run = *p;
  if (pr == nullptr || pr->Methods == nullptr) return;
  auto of_other_method = [&](const VAR *t) {
    for (PricingMethod **m = pr->Methods; *m != nullptr; m++)
      if (*m != met && t >= (*m)->Par && t < (*m)->Par + QUORVEL_METHOD_NPAR) return true;
    return false;
  };
  int n = 0;
  for (int k = 0; k < slots_in_use(p); k++) {
    const PlanningSlot &s = p->Slots[k];
    if (s.Target != nullptr && of_other_method(s.Target)) continue;
    run->Slots[n++] = s;
  }
  run->NbIter = n;
  for (int k = n; k < 3; k++) {
    run->Slots[k] = PlanningSlot{};
    run->Slots[k].Min.Vtype = QUORVEL_NULLTYPE;
  }
}

int CompareParameterNames(const char *a, const char *b) {
  if (a == nullptr || b == nullptr) return 1;
  if (*a == '#') a++;
  if (*b == '#') b++;
  const size_t la = strlen(a), lb = strlen(b);
  const char *shorter = la <= lb ? a : b;
  const char *longer = la <= lb ? b : a;
  return strstr(longer, shorter) != nullptr ? 0 : 1;
}
