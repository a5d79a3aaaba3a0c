// Iteration planning: the session's action, the running method's index and
// up to two iterated parameters (slots), with the operations on them.
#ifndef QUORVEL_COMMON_PLANNING_H
#define QUORVEL_COMMON_PLANNING_H

#include "common/var.h"

struct PricingMethod;
struct Pricing;

constexpr int QUORVEL_MAX_STEPS = 1000;
constexpr int QUORVEL_MAX_METHOD_INDEX = 39;

struct PlanningSlot {
  VAR *Target;     // the iterated parameter, inside a model, option or method record
  VAR Min;         // first value of the range (target's name, code, table; state -2)
  VAR Max;         // last value of the range, built like Min
  VAR Saved;       // the whole target as it was when the slot was opened
  int StepNumber;  // the range gives StepNumber + 1 points
};

struct Planning {
  char ActionType;  // 'p' pricing, 't' dynamic hedging test
  int MethodIndex;  // index of the method being run, from 0
  PlanningSlot Slots[3];
  int NbIter;  // slots in use, 0..2; slot NbIter has a Min of code 0
};

void ResetPlanning(Planning *p);
// Opens a slot for v (state -1) or returns the slot v already has (state
// 0..255); null when two slots are in use. The caller fills Min, Max and
// StepNumber.
PlanningSlot *OpenPlanningSlot(Planning *p, VAR *v);
void ShrinkPlanning(int k, Planning *p);
int ChkStepNumber(int dest, PlanningSlot *s, int n);
void NextValue(int i, PlanningSlot *s);
void ShowPlanning(int mode, Planning *p);
// Carries the plan over to a later method. A parameter of the same name is
// taken at once; one of alike name or equal code is taken when the user
// answers Return to the question. With ask 0 (batch sessions) no question is
// asked and the answer is no.
int FixMethod(Planning *p, PricingMethod *m, int ask = 1);
// The plan that method met of pricing pr runs over: p without the slots
// whose target is a parameter of another method of pr (an earlier method's
// iterated parameter that met lacks), so met is not priced as a column of
// identical rows. Targets are shared, not copied.
void quorvel_plan_for_method(const Planning *p, const Pricing *pr, const PricingMethod *met,
                             Planning *run);
int CompareParameterNames(const char *a, const char *b);

#endif
