// Pricing and test runs: one checked computation (Action) and its
// repetition over the planned grid (Iterate).
#include <cmath>
#include <ctime>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/price_bounds.h"
#include "common/run_status.h"
#include "frontend/session.h"

namespace {

bool slot_in_use(const PlanningSlot *s) { return s->Min.Vtype != QUORVEL_NULLTYPE; }

// Milliseconds of processor time between two clock readings.
double elapsed_ms(clock_t t0, clock_t t1) {
  return (static_cast<double>(t1) - static_cast<double>(t0)) * 1000.0 /
         static_cast<double>(CLOCKS_PER_SEC);
}

// Timed batches: W batches of R calls; "MeanTime(ms)" gets the mean
// processor time of one call in milliseconds. Returns the last call's code.
int timed_compute(Model *m, Option *o, PricingMethod *met, TimeInfo *ti) {
  const int batches = ti->Par[TIME_INFO_AVERAGING_WIDTH].Vvalue.V_INT;
  const int runs = static_cast<int>(ti->Par[TIME_INFO_RUNS].Vvalue.V_LONG);
  int code = 0;
  double total = 0;
  if (batches <= 0 || runs <= 0) {
    // Refused by the time settings' check; never a division by zero.
    ti->Res[TIME_INFO_MEAN_TIME].Vvalue.V_DOUBLE = 0;
    return 0;
  }
  for (int b = 0; b < batches; b++) {
    clock_t t0 = clock();
    for (int r = 0; r < runs; r++) code = met->Compute(o->OptionParams, m->ModelParams, met);
    clock_t t1 = clock();
    total += elapsed_ms(t0, t1);
  }
  ti->Res[TIME_INFO_MEAN_TIME].Vvalue.V_DOUBLE = total / (static_cast<double>(batches) * runs);
  return code;
}

// True when every shown real result of the list is finite.
bool results_finite(const VAR *res) {
  for (int i = 0; i < QUORVEL_METHOD_NPAR && res[i].Vtype != QUORVEL_NULLTYPE; i++)
    if (res[i].Viterable != QUORVEL_HIDDEN &&
        quorvel_storage_kind(res[i].Vtype) == QUORVEL_STORE_DOUBLE &&
        !std::isfinite(res[i].Vvalue.V_DOUBLE))
      return false;
  return true;
}

// A computation that returned an error index, or printed a result that is
// not finite, makes the run fail.
void note_outcome(int code, const VAR *res) {
  if (code != 0 || !results_finite(res)) quorvel_run_status_fail();
}

// A computation that failed without writing a word through Fprintf: the
// reason the framework can tell, named by the method. Most methods state
// their own reason; this covers the rest, so that no failure ends in a bare
// error text.
void say_why_failed(const PricingMethod *met, int code, bool not_finite) {
  const char *name = met->Name != nullptr ? met->Name : "The method";
  if (code == MEMORY_ALLOCATION_FAILURE) {
    Fprintf(0, "%s: its working storage could not be allocated with these sizes\n", name);
  } else if (not_finite) {
    Fprintf(0,
            "%s: a result is not finite with these inputs (the computation overflowed or took "
            "an undefined value): bring the values this run changed back toward the method's "
            "range, or price with another method of the pricing\n",
            name);
  } else {
    Fprintf(0,
            "%s: no price with these inputs, which lie outside what the method computes: bring "
            "the values this run changed back toward their defaults, or price with another "
            "method of the pricing\n",
            name);
  }
}

// A test's results on the screen: its summary values (the results before
// its first series), and where its series went, which are too long for the
// screen.
void show_test_summary(Planning *p, const DynamicTest *t) {
  const VAR *v = t->Res;
  for (; v->Vtype != QUORVEL_NULLTYPE && v->Vtype != QUORVEL_VECTORTYPE; v++)
    PrintVarRec(p, 0, v, 1);
  int rows = 0;
  if (v->Vtype == QUORVEL_VECTORTYPE && v->Vvalue.V_VECT != nullptr) rows = v->Vvalue.V_VECT->size;
  if (rows > 0)
    Fprintf(0, "The test's series (%d rows) are in the results file and the plot files\n", rows);
}

int checks_of(Model *m, Option *o, Pricing *pr, PricingMethod *met, int mode, Planning *p,
              TimeInfo *ti) {
  int c = m->Check != nullptr ? m->Check(mode, p, m) : chk_model_gen(mode, p, m);
  if (c != 0) return c;
  c = o->Check != nullptr ? o->Check(mode, p, o) : chk_option_gen(mode, p, o);
  if (c != 0) return c;
  if (pr->ChkMix != nullptr && (c = pr->ChkMix(o, m)) != 0) return c;
  if (met->Check != nullptr && (c = met->Check(mode, p, met)) != 0) return c;
  if (ti->Check != nullptr && (c = ti->Check(mode, p, ti)) != 0) return c;
  return 0;
}

}  // namespace

int Action(Model *m, Option *o, Pricing *pr, PricingMethod *met, DynamicTest *t, int mode,
           Planning *p, TimeInfo *ti) {
  int c = 0;
  {
    QuorvelMessageScope messages;  // the checks' refusals
    c = checks_of(m, o, pr, met, mode, p, ti);
  }
  if (c != 0) {
    quorvel_run_status_fail();  // the computation does not take place
    return c;
  }

  if (p->ActionType == 't') {
    if (t == nullptr) return 1;
    int code = 0;
    {
      QuorvelMessageScope messages;  // the test's refusals and what it writes while it runs
      if (t->Check != nullptr && (c = t->Check(mode, p, t)) != 0) {
        quorvel_run_status_fail();
        return c;
      }
      code = mode == 3 ? 0 : t->Simulator(o->OptionParams, m->ModelParams, met, t);
    }
    if (mode != 3 && code != 0) quorvel_run_status_fail();
    ShowResultTest(mode, p, code, t);
    if (mode != 3 && code == 0 && p->NbIter == 0) show_test_summary(p, t);
    return code;
  }
  if (p->ActionType != 'p') return 0;

  int code = 0;
  if (mode != 3) {
    // What the method writes while it computes, and the framework's reason
    // for a failure, are messages.
    QuorvelMessageScope messages;
    const long long said = quorvel_screen_chars();
    quorvel_take_not_finite();
    const QuorvelNumericsWatch numerics;
    if (ti->Par[TIME_INFO_CHOICE].Vvalue.V_INT != 0)
      code = met->Compute(o->OptionParams, m->ModelParams, met);
    else
      code = timed_compute(m, o, met, ti);
    code = numerics.verdict(code, met->Name);
    bool not_finite = quorvel_take_not_finite() != 0;
    if (code == 0 && !results_finite(met->Res)) {
      // A result that is not finite is no price: the computation fails, and
      // says so whatever the method wrote while it ran.
      code = COMPUTATION_FAILED;
      say_why_failed(met, code, true);
    } else if (code != 0 && quorvel_screen_chars() == said) {
      say_why_failed(met, code, not_finite);
    }
    // A price outside its option's model-free bounds is refused: the check
    // names the bound and the inputs, and no result is shown.
    if (code == 0 && results_finite(met->Res)) code = quorvel_check_price_bounds(m, o, met);
    note_outcome(code, met->Res);
    if (ti->Par[TIME_INFO_CHOICE].Vvalue.V_INT == 0) note_outcome(0, ti->Res);
  }
  if (mode == 3) {
    // Header pass: the result names only, whatever the plan.
    ShowResultTimeInfo(3, p, code, ti);
    ShowResultMethod(3, p, code, met);
  } else if (p->NbIter > 0) {
    ShowResultTimeInfo(mode, p, code, ti);
    ShowResultMethod(mode, p, code, met);
  } else {
    ShowResultTimeInfo(0, p, code, ti);
    ShowResultTimeInfo(4, p, code, ti);
    ShowResultMethod(0, p, code, met);
    ShowResultMethod(4, p, code, met);
    Fprintf(1, "\n");
  }
  return code;
}

int Iterate(Planning *p, PlanningSlot *slot, int step, char action, Model *m, Option *o,
            Pricing *pr, PricingMethod *met, DynamicTest *t, int mode, TimeInfo *ti) {
  const PlanningSlot *end = p->Slots + sizeof(p->Slots) / sizeof(p->Slots[0]);
  if (slot == nullptr || slot < p->Slots || slot >= end || !slot_in_use(slot)) {
    Action(m, o, pr, met, t, mode, p, ti);
    return 0;
  }
  PlanningSlot *next = slot + 1;
  const bool nested = next < end && slot_in_use(next);
  for (;;) {
    if (slot->StepNumber < step) {
      Fprintf(1, "\n");
      return 0;
    }
    // The target starts at the start value; it keeps its name, state and
    // setter (the range ends carry none).
    if (step == 0 && slot->Target != nullptr) slot->Target->Vvalue = slot->Min.Vvalue;
    if (nested) {
      Iterate(p, next, 0, action, m, o, pr, met, t, mode, ti);
    } else {
      ShowPlanning(4, p);
      Action(m, o, pr, met, t, 4, p, ti);
      Fprintf(1, "\n");
    }
    NextValue(step, slot);
    step++;
  }
}
