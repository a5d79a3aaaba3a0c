// The generic option check of pricing methods.
#include "common/method_accepts.h"

#include <cstring>

// Names take precedence over the exercise rule, and without either every option is taken. The
// further test runs only on an option this first choice has accepted.
int quorvel_accepts_option(const QuorvelAccepts &a, Option *o, Model *m) {
  bool taken;
  if (a.n > 0) {
    taken = false;
    for (int i = 0; i < a.n && !taken; i++) taken = std::strcmp(o->Name, a.names[i]) == 0;
  } else if (a.exercise_position >= 0) {
    taken = o->OptionParams[a.exercise_position].Vvalue.V_INT == a.exercise;
  } else {
    taken = true;
  }
  if (!taken) return 1;
  if (a.also != nullptr && a.also(o, m) != 0) return 1;
  return 0;
}
