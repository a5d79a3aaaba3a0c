// Setting or planning parameters from the lines of the batch input file
// that name them. This belongs to the pricing library, not only to the text
// interface: the library's record operations (FGet_model_gen,
// FGet_option_gen and FGetMethod in record_ops.cpp) read a model's, an
// option's and a method's parameters through FScanVar and FGetParVar, so
// every caller of those operations gets the same parsing and checks.
#include <strings.h>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/batch_lines.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/planning.h"
#include "common/real_format.h"
#include "common/record_ops.h"
#include "common/run_status.h"
#include "common/text_input.h"
#include "common/var.h"

namespace {

// A refusal of a value read from a batch file: a message, on standard error.
__attribute__((format(printf, 1, 2))) void message_line(const char *format, ...) {
  fflush(stdout);
  va_list ap;
  va_start(ap, format);
  vfprintf(stderr, format, ap);
  va_end(ap);
}

}  // namespace

namespace {

const char *line_at(char **lines, int i) {
  return lines != nullptr && lines[i] != nullptr ? lines[i] : "";
}

bool blank(char c) { return c == ' ' || c == '\t'; }

bool range_kind(int code) {
  const int kind = quorvel_storage_kind(code);
  return kind == QUORVEL_STORE_INT || kind == QUORVEL_STORE_LONG || kind == QUORVEL_STORE_DOUBLE ||
         kind == QUORVEL_STORE_ENUM;
}

// Skips blanks and, when present, the word kw (any case) and the blanks
// after it.
const char *skip_word(const char *s, const char *kw) {
  while (blank(*s)) s++;
  const size_t n = strlen(kw);
  if (strncasecmp(s, kw, n) == 0 && (s[n] == '\0' || blank(s[n]))) s += n;
  while (blank(*s)) s++;
  return s;
}

// The parts of an iterate line "<min> to <max> step <n>" read into copies
// of v. Each flag tells whether its part was readable.
struct IterateLine {
  VAR min{}, max{};
  int steps = 0;
  bool min_ok = false, max_ok = false, steps_ok = false;
  const char *rest = nullptr;  // after the step count
};

IterateLine read_iterate_line(const char *text, const VAR *v) {
  IterateLine r;
  CopyVar(v, &r.min);
  CopyVar(v, &r.max);
  // The copies are shown as plain values when a check reports them.
  r.min.Viterable = r.max.Viterable = QUORVEL_FIXED;
  r.min.Vsetter = r.max.Vsetter = nullptr;
  if (!range_kind(v->Vtype)) return r;
  const char *s = text;
  const char *end = nullptr;
  r.min_ok = quorvel_parse_value(s, &r.min, &end);
  if (!r.min_ok) return r;
  s = skip_word(end, "to");
  r.max_ok = quorvel_parse_value(s, &r.max, &end);
  if (!r.max_ok) return r;
  s = skip_word(end, "step");
  VAR n{};
  n.Vtype = QUORVEL_INTEGERTYPE;
  r.steps_ok = quorvel_parse_value(s, &n, &r.rest);
  r.steps = n.Vvalue.V_INT;
  return r;
}

bool may_plan(const Planning *p, const VAR *v) {
  return p != nullptr && p->ActionType == 'p' && v->Viterable != QUORVEL_FIXED &&
         v->Viterable < QUORVEL_INHERITED && p->NbIter <= 1;
}

// A set line: the value after the name replaces v's value when it is
// readable and passes v's check; otherwise the value is kept, the message
// says so and the run is marked as failed.
int set_value(Planning *p, VAR *v, const char *text, int line) {
  if (may_plan(p, v) && v->Viterable >= 0) {
    ShrinkPlanning(v->Viterable, p);
    v->Viterable = QUORVEL_ITERABLE;
  }
  const std::string kept = quorvel_value_text(v);
  const char *rest = nullptr;
  std::string typed;
  switch (quorvel_take_value(p, v, text, &rest, &typed)) {
    case QUORVEL_VALUE_UNREADABLE:
      message_line("Unreadable value for %s; the value is kept\n", v->Vname);
      quorvel_run_status_fail();
      return 0;
    case QUORVEL_VALUE_REFUSED:
      quorvel_batch_line_rest(line, rest);
      message_line("Bad value %s for %s: it must be %s; the value %s is kept\n", typed.c_str(),
                   v->Vname, quorvel_range_text(v->Vtype), kept.c_str());
      quorvel_run_status_fail();
      return 0;
    case QUORVEL_VALUE_TAKEN:
      break;
  }
  quorvel_batch_line_rest(line, rest);
  return 1;
}

int iterate_value(char **lines, Planning *p, int user, VAR *v, int line, int pos) {
  if (!may_plan(p, v)) {
    printf("No iteration allowed for %s; assuming default value\n", v->Vname);
    quorvel_run_status_fail();
    return 0;
  }
  IterateLine r = read_iterate_line(line_at(lines, line) + pos, v);
  quorvel_batch_line_rest(line, r.rest);
  PlanningSlot *slot = OpenPlanningSlot(p, v);
  if (slot == nullptr) {
    printf("No iteration allowed for %s; assuming default value\n", v->Vname);
    quorvel_run_status_fail();
    return 0;
  }
  slot->Min.Vvalue = r.min.Vvalue;
  slot->Max.Vvalue = r.max.Vvalue;
  slot->StepNumber = r.steps;
  ChkStepNumber(user, slot, r.steps);
  return 1;
}

// A vector or matrix line: exactly as many numbers as the parameter holds
// and nothing after them; otherwise the values are kept, the message names
// the parameter and its size, and the run is marked as failed.
int set_array(VAR *v, const char *text) {
  long size = 0;
  if (v->Vtype == QUORVEL_VECTORTYPE && v->Vvalue.V_VECT != nullptr) size = v->Vvalue.V_VECT->size;
  if (v->Vtype == QUORVEL_MATRIXTYPE && v->Vvalue.V_MAT != nullptr)
    size = static_cast<long>(v->Vvalue.V_MAT->m) * v->Vvalue.V_MAT->n;
  bool clean = false;
  const long count = quorvel_count_numbers(text, &clean);
  if (count != size || !clean) {
    if (v->Vtype == QUORVEL_MATRIXTYPE && v->Vvalue.V_MAT != nullptr)
      message_line(
          "Bad value for %s: it must be %d x %d = %ld numbers, row after row; the values are "
          "kept\n",
          v->Vname, v->Vvalue.V_MAT->m, v->Vvalue.V_MAT->n, size);
    else
      message_line("Bad value for %s: it must be %ld numbers; the values are kept\n", v->Vname,
                   size);
    quorvel_run_status_fail();
    return 1;
  }
  charPtr_to_KovaType(v, text);
  return 1;
}

}  // namespace

int StrCasecmp(const char *a, const char *b) {
  if (strlen(a) != strlen(b)) return 1;
  return strcasecmp(a, b) == 0 ? 0 : -1;
}

int FGetParVar(char **lines, Planning *p, int user, VAR *list) {
  int count = 0;
  if (list == nullptr) return 0;
  for (VAR *v = list; v->Vtype != QUORVEL_NULLTYPE; v++)
    if (v->Viterable <= QUORVEL_INHERITED && FScanVar(lines, p, user, v) <= 0) count++;
  return count;
}

namespace {

// What a line would set, read in the survey of the method blocks: the text
// after the value is noted, an enumeration's choice returned in *key; nothing
// is set, planned or printed.
void survey_value(char **lines, const Planning *p, const VAR *v, int line, int pos, int *key) {
  const char *text = line_at(lines, line);
  if (text[0] == 'i') {
    if (!may_plan(p, v)) return;
    IterateLine r = read_iterate_line(text + pos, v);
    if (r.min_ok && r.max_ok && r.steps_ok) quorvel_batch_line_rest(line, r.rest);
    return;
  }
  if (text[0] != 'm') return;
  VAR copy{};
  CopyVar(v, &copy);
  copy.Vsetter = nullptr;
  char path[QUORVEL_PATH_SIZE] = "";
  if (quorvel_storage_kind(v->Vtype) == QUORVEL_STORE_PATH) copy.Vvalue.V_FILENAME = path;
  const char *rest = nullptr;
  if (!quorvel_parse_value(text + pos, &copy, &rest)) return;
  quorvel_batch_line_rest(line, rest);
  if (v->Vtype == QUORVEL_ENUMTYPE) *key = copy.Vvalue.V_INT;
}

// Whether the choice of the enumeration v brings parameters along.
bool choice_with_params(const VAR *v) {
  if (v->Vtype != QUORVEL_ENUMTYPE) return false;
  const QuorvelEnumMember *member = lookup_quorvel_enum(v, v->Vvalue.V_INT);
  return member != nullptr && member->nvar > 0;
}

// FScanVar for v, a parameter of the compound owner (null for a record's
// own parameter).
int scan_var(char **lines, Planning *p, int user, VAR *v, const VAR *owner) {
  const bool survey = quorvel_batch_surveying();
  int line = 0, pos = 0;
  const bool is_compound = v->Vtype >= QUORVEL_PAYOFF1TYPE && v->Vtype <= QUORVEL_VARLISTTYPE;
  if (is_compound) quorvel_batch_scope_compound(v);
  if (!quorvel_batch_find_name(lines, v, owner, &line, &pos)) {
    // A compound parameter's own parameters are read only on its line.
    if (is_compound) {
      VAR *list = quorvel_sub_list(v);
      for (VAR *w = list; w != nullptr && w->Vtype != QUORVEL_NULLTYPE; w++)
        quorvel_batch_param_missing(w, v);
    }
    quorvel_batch_param_missing(v, nullptr);
    // The parameters of its choices are set in the menus only.
    if (v->Vtype == QUORVEL_ENUMTYPE) quorvel_batch_choice_params(v, v->Vvalue.V_INT);
    if (survey) return 0;
    if (v->Viterable != QUORVEL_FIXED && v->Viterable != QUORVEL_HIDDEN)
      printf("No %s found, default value is: \n", v->Vname);
    fflush(stdout);
    PrintVar(p, user, v);
    fflush(stdout);
    printf("\n");
    return 0;
  }
  const char *text = line_at(lines, line);
  const char *value = text + pos;  // pos <= strlen(text): a blank follows the name
  const bool locked = (v->Vtype <= QUORVEL_ABOVETWOTYPE || is_compound) &&
                      (v->Viterable == QUORVEL_HIDDEN || v->Vreadonly != 0);
  // The line's first word is the action: "m" sets, "i" iterates ("mm" is neither).
  const bool acts = v->Vtype > QUORVEL_ABOVETWOTYPE ||
                    ((text[0] == 'm' || text[0] == 'i') && (text[1] == ' ' || text[1] == '\t'));
  // A compound's line sets something only when one of its parameters reads it.
  quorvel_batch_param_line(v, line,
                           locked        ? QUORVEL_LINE_LOCKED
                           : is_compound ? QUORVEL_LINE_COMPOUND
                           : acts        ? QUORVEL_LINE_READ
                                         : QUORVEL_LINE_NO_ACTION);
  switch (v->Vtype) {
    case QUORVEL_PAYOFF1TYPE:
    case QUORVEL_PAYOFF2TYPE:
    case QUORVEL_PAYOFFNDTYPE: {
      VAR *list = quorvel_sub_list(v);
      if (list == nullptr || list[0].Vtype == QUORVEL_NULLTYPE) return 0;
      for (VAR *w = list; w->Vtype != QUORVEL_NULLTYPE; w++)
        if (w->Viterable <= QUORVEL_INHERITED) scan_var(lines, p, user, w, v);
      if (!survey && ChkParVar(p, list) != 0) {
        printf("Error in parameter %s; exiting....\n", v->Vname);
        return 1;
      }
      return 0;
    }
    case QUORVEL_VARLISTTYPE: {
      VAR *list = quorvel_sub_list(v);
      if (list != nullptr)
        for (VAR *w = list; w->Vtype != QUORVEL_NULLTYPE; w++)
          if (w->Viterable <= QUORVEL_INHERITED) scan_var(lines, p, user, w, v);
      return 0;
    }
    case QUORVEL_VECTORTYPE:
    case QUORVEL_MATRIXTYPE:
      return survey ? 1 : set_array(v, value);
    default:
      break;
  }
  if (v->Vtype <= QUORVEL_NULLTYPE || v->Vtype > QUORVEL_ABOVETWOTYPE) return 1;
  if (locked) {
    if (v->Vtype == QUORVEL_ENUMTYPE) quorvel_batch_choice_params(v, v->Vvalue.V_INT);
    return 1;
  }
  if (survey) {
    int key = v->Vvalue.V_INT;
    survey_value(lines, p, v, line, pos, &key);
    if (v->Vtype == QUORVEL_ENUMTYPE) quorvel_batch_choice_params(v, key);
    return 1;
  }
  int result = 0;
  switch (text[0]) {
    case 'm':
      result = set_value(p, v, value, line);
      // A choice that brings parameters along shows them, as its default does.
      if (result == 1 && choice_with_params(v)) {
        PrintVar(p, user, v);
        fflush(stdout);
        printf("\n");
      }
      break;
    case 'i':
      if (CheckIterationValue(lines, p, user, v, line, pos) == 0)
        result = iterate_value(lines, p, user, v, line, pos);
      break;
    default:
      break;
  }
  if (v->Vtype == QUORVEL_ENUMTYPE) quorvel_batch_choice_params(v, v->Vvalue.V_INT);
  return result;
}

}  // namespace

int FScanVar(char **lines, Planning *p, int user, VAR *v) {
  return scan_var(lines, p, user, v, nullptr);
}

int CheckIterationValue(char **lines, Planning *p, int dest, VAR *v, int line, int pos) {
  if (line < 0 || line >= QUORVEL_INPUT_LINES) return 1;
  const char *text = line_at(lines, line);
  if (pos < 0 || static_cast<size_t>(pos) > strlen(text)) return 1;
  IterateLine r = read_iterate_line(text + pos, v);
  int failed = 0;
  auto warn = [&]() {
    printf("Warning!!!! Error in the iteration value of %s;\n\n", v->Vname);
    failed = 1;
  };
  if (!r.min_ok || ChkVar1(p, &r.min, 0) != 0) warn();
  if (!r.max_ok || ChkVar1(p, &r.max, 0) != 0) warn();
  if (r.min_ok && r.max_ok) {
    fflush(stdout);
    if (LowerVar(dest, &r.min, &r.max) != 0) warn();
  }
  if (!r.steps_ok || r.steps < 1 || r.steps > QUORVEL_MAX_STEPS) {
    printf("Step number of %s should range between 1 and %d\n", v->Vname, QUORVEL_MAX_STEPS);
    warn();
  }
  if (failed != 0) quorvel_run_status_fail();
  return failed;
}
