// Which options a pricing method accepts, declared where the method is
// registered: a list of option names, or a rule on the pricing's family
// (every option of it, or every one whose exercise flag holds a value),
// with an optional further test that stays in the method (an option's
// parameter value, the model's dimension).
//
// The method's option check is the one generic check quorvel_chk_accepts
// reading that declaration, so that the menus, the batch runs, the plug-in
// and the help documents, which all ask the check, follow the declaration.
#ifndef QUORVEL_COMMON_METHOD_ACCEPTS_H
#define QUORVEL_COMMON_METHOD_ACCEPTS_H

#include <initializer_list>

#include "common/catalogue.h"

constexpr int QUORVEL_ACCEPTS_MAX_NAMES = 24;

struct QuorvelAccepts {
  // Null-terminated option names; an empty list (with no exercise rule)
  // takes every option of the pricing's family.
  const char *names[QUORVEL_ACCEPTS_MAX_NAMES + 1] = {};
  int n = 0;
  // With exercise_position >= 0 (and no names), the options whose
  // parameter at that position holds the flag exercise.
  int exercise_position = -1;
  int exercise = 0;
  // A further test, 0 to accept; null when the declaration says all.
  int (*also)(Option *o, Model *m) = nullptr;
};

// The options named in names.
constexpr QuorvelAccepts quorvel_accepts(std::initializer_list<const char *> names) {
  QuorvelAccepts a;
  for (const char *name : names) {
    if (a.n >= QUORVEL_ACCEPTS_MAX_NAMES) throw "too many option names for a method";
    a.names[a.n++] = name;
  }
  return a;
}

// Every option of the pricing's family.
inline constexpr QuorvelAccepts quorvel_accepts_family{};

// Every option of the family whose exercise flag (the parameter at
// position) is exercise: 0 European, 1 American.
constexpr QuorvelAccepts quorvel_accepts_exercise(int position, int exercise) {
  QuorvelAccepts a;
  a.exercise_position = position;
  a.exercise = exercise;
  return a;
}

// The declaration a, with the method's further test also.
constexpr QuorvelAccepts quorvel_accepts_also(QuorvelAccepts a, int (*also)(Option *, Model *)) {
  a.also = also;
  return a;
}

// 0 when the declaration a takes the option o under the model m, else 1.
int quorvel_accepts_option(const QuorvelAccepts &a, Option *o, Model *m);

// The option check of a method record, reading its declaration.
template <const QuorvelAccepts &A>
int quorvel_chk_accepts(Option *o, Model *m) {
  return quorvel_accepts_option(A, o, m);
}

// Declarations that many methods share.
inline constexpr QuorvelAccepts quorvel_call_put_euro = quorvel_accepts({"CallEuro", "PutEuro"});
inline constexpr QuorvelAccepts quorvel_call_put_amer = quorvel_accepts({"CallAmer", "PutAmer"});
inline constexpr QuorvelAccepts quorvel_call_put =
    quorvel_accepts({"CallEuro", "PutEuro", "CallAmer", "PutAmer"});

#endif
