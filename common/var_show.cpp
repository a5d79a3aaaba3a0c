// Display of parameter lists and dynamic-test results, the keyboard dialogue
// of one parameter, and the conversion of typed numbers into vectors and
// matrices.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/planning.h"
#include "common/record_ops.h"
#include "common/screen_message.h"
#include "common/text_input.h"
#include "common/var.h"

namespace {

bool planned(int state) { return state >= 0 && state < QUORVEL_INHERITED; }

const char *format_of(const VAR *v) {
  const char *fmt = nullptr;
  quorvel_Vtype_info(v, &fmt, nullptr, nullptr);
  return fmt != nullptr ? fmt : "%d";
}

// Reads numbers from text (blanks separate them; reading stops at the first
// text that is not a number).
std::vector<double> read_numbers(const char *text) {
  std::vector<double> values;
  VAR probe{};
  probe.Vtype = QUORVEL_REALTYPE;
  const char *s = text != nullptr ? text : "";
  const char *end = nullptr;
  while (quorvel_parse_value(s, &probe, &end)) {
    values.push_back(probe.Vvalue.V_DOUBLE);
    s = end;
  }
  return values;
}

const char *name_of(const VAR *v) { return v->Vname != nullptr ? v->Vname : ""; }

// Whether line holds more than one word (two numbers typed for one value).
bool more_than_one_word(const std::string &line) {
  size_t b = line.find_first_not_of(" \t");
  if (b == std::string::npos) return false;
  size_t gap = line.find_first_of(" \t", b);
  return gap != std::string::npos && line.find_first_not_of(" \t", gap) != std::string::npos;
}

// Reads the answer to the keep / modify / iterate question: Return ('\n'),
// 'm', or 'i' when iteration is offered. Another answer is refused with the
// answers taken, and the question is asked again. EOF keeps the value.
int read_keep_answer(bool may_iterate, const char *question) {
  for (;;) {
    std::string reply;
    const int c = quorvel_read_reply(reply);
    if (c == EOF || c == '\n' || c == 'm' || (may_iterate && c == 'i')) return c;
    Fmessage("\nBad answer %s: it must be Return (keep), m (modify)%s\n", reply.c_str(),
             may_iterate ? " or i (iterate)" : "");
    Fprintf(0, "%s", question);
    fflush(stdout);
  }
}

// Asks "Value? " until a value that passes v's check is typed (kept in v)
// or the input ends (v unchanged). A value that cannot be read, or that is
// out of range, is refused where it is typed, with the reason.
void ask_value(Planning *p, VAR *v) {
  std::string line;
  for (;;) {
    Fprintf(0, "Value? ");
    fflush(stdout);
    if (!quorvel_read_line(line)) return;
    std::string typed;
    if (more_than_one_word(line)) {
      Fmessage("Bad value %s for %s: type one value, %s\n", line.c_str(), name_of(v),
               quorvel_range_text(v->Vtype));
      continue;
    }
    switch (quorvel_take_value(p, v, line.c_str(), nullptr, &typed)) {
      case QUORVEL_VALUE_TAKEN:
        return;
      case QUORVEL_VALUE_UNREADABLE:
        Fmessage("Unreadable value %s for %s: it must be %s\n", line.c_str(), name_of(v),
                 quorvel_range_text(v->Vtype));
        break;
      case QUORVEL_VALUE_REFUSED:
        Fmessage("Bad value %s for %s: it must be %s\n", typed.c_str(), name_of(v),
                 quorvel_range_text(v->Vtype));
        break;
    }
  }
}

// Reads a range end into e until it passes the parameter's check; false at
// the end of the input.
bool ask_range_end(Planning *p, const char *prompt, VAR *e) {
  std::string line;
  Fprintf(0, "%s", prompt);
  fflush(stdout);
  for (;;) {
    if (!quorvel_read_line(line)) return false;
    VAR candidate = *e;
    if (more_than_one_word(line) || !quorvel_parse_value(line.c_str(), &candidate, nullptr)) {
      Fmessage("Unreadable value %s for %s: it must be one value, %s\n", line.c_str(), name_of(e),
               quorvel_range_text(e->Vtype));
      Fprintf(0, "%s", prompt);
      fflush(stdout);
      continue;
    }
    if (ChkVar1(p, &candidate, 0) == 0) {
      *e = candidate;
      return true;
    }
  }
}

// The iteration dialogue: start value, end value and number of steps.
void ask_iteration(Planning *p, int mode, VAR *v) {
  PlanningSlot *slot = OpenPlanningSlot(p, v);
  if (slot == nullptr) return;
  bool done = ask_range_end(p, "Min value? ", &slot->Min);
  while (done) {
    done = ask_range_end(p, "Max value? ", &slot->Max);
    if (!done || LowerVar(mode, &slot->Min, &slot->Max) == 0) break;
  }
  std::string line;
  if (done) {
    Fprintf(0, "Number of steps? ");
    fflush(stdout);
    for (;;) {
      if (!quorvel_read_line(line)) {
        done = false;
        break;
      }
      VAR n{};
      n.Vtype = QUORVEL_INTEGERTYPE;
      if (more_than_one_word(line) || !quorvel_parse_value(line.c_str(), &n, nullptr)) {
        Fmessage("Unreadable number of steps %s: it must be a whole number between 1 and %d\n",
                 line.c_str(), QUORVEL_MAX_STEPS);
        Fprintf(0, "Number of steps? ");
        fflush(stdout);
        continue;
      }
      slot->StepNumber = n.Vvalue.V_INT;
      if (ChkStepNumber(mode, slot, n.Vvalue.V_INT) == 0) break;
    }
  }
  if (!done) {
    // The input ended inside the dialogue: the parameter is not planned.
    ShrinkPlanning(v->Viterable, p);
    v->Viterable = QUORVEL_ITERABLE;
  }
}

int scan_compound(Planning *p, int mode, VAR *v) {
  VAR *list = quorvel_sub_list(v);
  if (list == nullptr || list[0].Vtype == QUORVEL_NULLTYPE) return 0;
  if (v->Vtype == QUORVEL_VARLISTTYPE) {
    for (VAR *w = list; w->Vtype != QUORVEL_NULLTYPE; w++)
      if (w->Viterable <= QUORVEL_INHERITED) ScanVar(p, mode, w);
    return 0;
  }
  do {
    for (VAR *w = list; w->Vtype != QUORVEL_NULLTYPE; w++)
      if (w->Viterable <= QUORVEL_INHERITED) ScanVar(p, mode, w);
  } while (ChkParVar(p, list) != 0 && !feof(stdin));
  return 0;
}

// The number of entries of a vector or matrix parameter.
long entries_of(const VAR *v) {
  if (v->Vtype == QUORVEL_VECTORTYPE && v->Vvalue.V_VECT != nullptr) return v->Vvalue.V_VECT->size;
  if (v->Vtype == QUORVEL_MATRIXTYPE && v->Vvalue.V_MAT != nullptr)
    return static_cast<long>(v->Vvalue.V_MAT->m) * v->Vvalue.V_MAT->n;
  return 0;
}

// A vector or matrix is typed on one line with exactly as many numbers as
// it holds; another line is refused where it is typed, with the size it
// needs, and asked again. The end of the input keeps the values.
int scan_array(Planning *p, int mode, VAR *v) {
  if (v->Viterable == QUORVEL_HIDDEN || v->Vreadonly != 0) return 0;
  PrintVarRec(p, mode, v, 0);
  Fprintf(0, " Ok:Return Modify:m ? ");
  fflush(stdout);
  if (read_keep_answer(false, " Ok:Return Modify:m ? ") != 'm') return 0;
  const long size = entries_of(v);
  if (size <= 0) {
    Fmessage("%s holds no entries to change\n", name_of(v));
    return 0;
  }
  std::string line;
  for (;;) {
    Fprintf(0, "Value? ");
    fflush(stdout);
    if (!quorvel_read_line(line)) return 0;
    if (line.size() > 179) line.resize(179);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    bool clean = false;
    const long count = quorvel_count_numbers(line.c_str(), &clean);
    if (count == size && clean) break;
    if (v->Vtype == QUORVEL_MATRIXTYPE && v->Vvalue.V_MAT != nullptr)
      Fmessage("Bad value for %s: it must be %d x %d = %ld numbers on one line, row after row\n",
               name_of(v), v->Vvalue.V_MAT->m, v->Vvalue.V_MAT->n, size);
    else
      Fmessage("Bad value for %s: it must be %ld numbers on one line\n", name_of(v), size);
  }
  charPtr_to_KovaType(v, line.c_str());
  return 0;
}

}  // namespace

int ShowParVar(Planning *p, int mode, const VAR *list) {
  if (list == nullptr || list[0].Vtype == QUORVEL_NULLTYPE) return -1;
  int negative = 0;
  for (const VAR *v = list; v->Vtype != QUORVEL_NULLTYPE; v++) {
    if (v->Vreadonly != 0) continue;
    if (PrintVarRec(p, mode, v, 1) < 0) negative++;
  }
  return negative;
}

int ShowResultVar(Planning *p, int mode, const VAR *results) {
  if (results == nullptr || results[0].Vtype == QUORVEL_NULLTYPE) return -1;
  for (const VAR *v = results; v->Vtype != QUORVEL_NULLTYPE; v++)
    if (v->Vreadonly == 0) PrintResultVar(p, mode, v);
  return 0;
}

int ShowParVarTestRes(Planning *p, int mode, const VAR *results) {
  if (results == nullptr || results[0].Vtype == QUORVEL_NULLTYPE) return -1;
  const VAR *v = results;
  for (; v->Vtype != QUORVEL_NULLTYPE && v->Vtype != QUORVEL_VECTORTYPE; v++)
    PrintVarRec(p, mode, v, 1);
  if (v->Vtype != QUORVEL_VECTORTYPE) return 0;
  const KovaVect *first = v->Vvalue.V_VECT;
  if (first == nullptr || first->size <= 0) return 0;
  // The table of vector results: one row per entry of the first vector; a
  // two-entry vector (a marker point) is repeated on every row. Names-only
  // passes write no table.
  int dest = mode == 4 ? 1 : mode;
  if (dest < 0 || dest > 2) return 0;
  const char *fmt = format_of(v);
  std::string two = std::string(fmt) + " " + fmt + " ";
  std::string one = std::string(fmt) + " ";
  for (int i = 0; i < first->size; i++) {
    for (const VAR *w = v; w->Vtype != QUORVEL_NULLTYPE; w++) {
      if (w->Vtype != QUORVEL_VECTORTYPE) continue;
      const KovaVect *x = w->Vvalue.V_VECT;
      if (x == nullptr) continue;
      if (x->size == 2)
        Fprintf(dest, two.c_str(), x->array[0], x->array[1]);
      else if (i < x->size)
        Fprintf(dest, one.c_str(), x->array[i]);
    }
    Fprintf(dest, "\n");
  }
  return 0;
}

int ScanVar(Planning *p, int mode, VAR *v) {
  const int code = v->Vtype;
  if (code == QUORVEL_PAYOFF1TYPE || code == QUORVEL_PAYOFF2TYPE || code == QUORVEL_PAYOFFNDTYPE ||
      code == QUORVEL_VARLISTTYPE)
    return scan_compound(p, mode, v);
  if (code == QUORVEL_VECTORTYPE || code == QUORVEL_MATRIXTYPE) return scan_array(p, mode, v);
  if (code <= QUORVEL_NULLTYPE || code > QUORVEL_ABOVETWOTYPE) return 0;

  if (v->Viterable != QUORVEL_HIDDEN && v->Vreadonly == 0) {
    PrintVarRec(p, mode, v, 0);
    const int state = v->Viterable;
    const bool may_plan = p != nullptr && p->ActionType == 'p' && p->NbIter < 2 &&
                          state != QUORVEL_FIXED && state < QUORVEL_INHERITED;
    const char *question = may_plan ? " Ok:Return Modify:m Iter:i ?" : " Ok:Return Modify:m ? ";
    Fprintf(0, "%s", question);
    fflush(stdout);
    const int answer = read_keep_answer(may_plan, question);
    if (answer == 'm') {
      if (code == QUORVEL_ENUMTYPE) display_QuorvelEnum(v);
      if (may_plan && planned(state)) {
        ShrinkPlanning(state, p);
        v->Viterable = QUORVEL_ITERABLE;
      }
      ask_value(p, v);
    } else if (answer == 'i' && may_plan) {
      ask_iteration(p, mode, v);
    }
  }

  if (code == QUORVEL_ENUMTYPE) {
    QuorvelEnumMember *member = lookup_quorvel_enum(v, v->Vvalue.V_INT);
    if (member == nullptr) return 1;
    for (int k = 0; k < member->nvar && k < 2; k++) ScanVar(p, mode, &member->Par[k]);
  }
  return 0;
}

int GetParVar(Planning *p, int mode, VAR *list) {
  int count = 0;
  if (list == nullptr) return 0;
  for (VAR *v = list; v->Vtype != QUORVEL_NULLTYPE; v++)
    if (v->Viterable <= QUORVEL_INHERITED && ScanVar(p, mode, v) <= 0) count++;
  return count;
}

int charPtr_to_KovaVect(KovaVect *x, const char *text) {
  std::vector<double> values = read_numbers(text);
  const int size = x != nullptr ? x->size : 0;
  if (x == nullptr || static_cast<int>(values.size()) != size) {
    Fmessage("size mismatched in charPtr_to_KovaVect\n");
    return 1;
  }
  for (int i = 0; i < size; i++) x->array[i] = values[i];
  return size;
}

int charPtr_to_KovaType(VAR *v, const char *text) {
  if (v->Vtype == QUORVEL_VECTORTYPE) return charPtr_to_KovaVect(v->Vvalue.V_VECT, text);
  if (v->Vtype != QUORVEL_MATRIXTYPE) return 1;
  KovaMat *a = v->Vvalue.V_MAT;
  std::vector<double> values = read_numbers(text);
  const long count = a != nullptr ? static_cast<long>(a->m) * a->n : 0;
  if (a == nullptr || static_cast<long>(values.size()) != count) {
    Fmessage("size mismatched in charPtr_to_KovaMat\n");
    return 1;
  }
  for (long i = 0; i < count; i++) a->array[i] = values[i];
  return static_cast<int>(count);
}
