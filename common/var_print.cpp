// Printing of one parameter in the fixed line formats of the screen and the
// results file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/planning.h"
#include "common/real_format.h"
#include "common/var.h"

VAR g_printvararray[QUORVEL_PRINTVAR_MAX];
int g_printvararray_size = 0;

namespace {

const char *format_of(int code) {
  const char *fmt = nullptr;
  VAR probe{};
  probe.Vtype = code;
  quorvel_Vtype_info(&probe, &fmt, nullptr, nullptr);
  return fmt != nullptr ? fmt : "%d";
}

// Prints v's value in its code's format followed by suffix.
int print_value(int dest, const VAR *v, const char *suffix) {
  std::string text = std::string(format_of(v->Vtype)) + suffix;
  return FprintfVar(dest, text.c_str(), v);
}

}  // namespace

const char *quorvel_real_format(double x) {
  if (x == 0.0 || !std::isfinite(x)) return "%f";
  char buf[400];
  std::snprintf(buf, sizeof(buf), "%f", x);
  const double shown = std::strtod(buf, nullptr);
  return std::fabs(shown - x) <= 1e-3 * std::fabs(x) ? "%f" : "%.6g";
}

std::string quorvel_real_text(double x) {
  char buf[400];
  std::snprintf(buf, sizeof(buf), quorvel_real_format(x), x);
  return buf;
}

// A real value that its fixed form would not show faithfully is printed in
// the general form, the text's "%lf" (or "%f") replaced.
int FprintfVar(int dest, const char *text, const VAR *v) {
  switch (quorvel_storage_kind(v->Vtype)) {
    case QUORVEL_STORE_INT:
    case QUORVEL_STORE_ENUM:
      return Fprintf(dest, text, v->Vvalue.V_INT);
    case QUORVEL_STORE_DOUBLE: {
      const double x = v->Vvalue.V_DOUBLE;
      const char *fmt = quorvel_real_format(x);
      if (std::strcmp(fmt, "%f") == 0) return Fprintf(dest, text, x);
      // The fixed conversion of the text ("%lf" or "%f") in the general form.
      std::string t = text;
      for (const char *fixed : {"%lf", "%f"}) {
        const std::size_t at = t.find(fixed);
        if (at == std::string::npos) continue;
        t.replace(at, std::strlen(fixed), fmt);
        break;
      }
      return Fprintf(dest, t.c_str(), x);
    }
    case QUORVEL_STORE_LONG:
      return Fprintf(dest, text, static_cast<unsigned long>(v->Vvalue.V_LONG));
    case QUORVEL_STORE_PATH:
      Fprintf(dest, text, v->Vvalue.V_FILENAME != nullptr ? v->Vvalue.V_FILENAME : "");
      return 0;
    case QUORVEL_STORE_VECT: {
      if (dest == 3) return 0;
      Fprintf(dest, "%s", text);
      const KovaVect *x = v->Vvalue.V_VECT;
      if (x != nullptr)
        for (int i = 0; i < x->size; i++)
          Fprintf(dest, "%s ", quorvel_real_text(x->array[i]).c_str());
      Fprintf(dest, "\n");
      return 0;
    }
    case QUORVEL_STORE_MAT: {
      Fprintf(dest, "%s", text);
      Fprintf(dest, "[");
      const KovaMat *a = v->Vvalue.V_MAT;
      if (a != nullptr)
        for (int i = 0; i < a->m; i++) {
          for (int j = 0; j < a->n; j++)
            Fprintf(dest, " %s", quorvel_real_text(a->array[i * a->n + j]).c_str());
          Fprintf(dest, ";");
        }
      Fprintf(dest, "]\n");
      return 0;
    }
    default:
      Fprintf(0, "WARNING: UNKNOWN TRUETYPE IN THE VAR SYSTEM\n");
      return 0;
  }
}

int PrintVarRec(Planning *p, int mode, const VAR *v, int members) {
  const int code = v->Vtype;
  if (code == QUORVEL_PAYOFF1TYPE || code == QUORVEL_PAYOFF2TYPE || code == QUORVEL_PAYOFFNDTYPE ||
      code == QUORVEL_VARLISTTYPE) {
    const VAR *list = quorvel_sub_list(v);
    if (list == nullptr || list[0].Vtype == QUORVEL_NULLTYPE) return -1;
    for (const VAR *w = list; w->Vtype != QUORVEL_NULLTYPE; w++)
      if (w->Vreadonly == 0) PrintVarRec(p, mode, w, 1);
    return 0;
  }
  if (code == QUORVEL_VECTORTYPE || code == QUORVEL_MATRIXTYPE) {
    if (v->Viterable == QUORVEL_HIDDEN || mode < 0 || mode > 2) return 0;
    std::string text = std::string("#") + (v->Vname ? v->Vname : "") + ": ";
    FprintfVar(mode, text.c_str(), v);
    return 0;
  }
  if (code == QUORVEL_INTVECTORTYPE || code > QUORVEL_MATRIXTYPE || code < 0) return 1;

  if (v->Viterable == QUORVEL_HIDDEN || v->Vreadonly != 0) return 1;
  const char *name = v->Vname != nullptr ? v->Vname : "";
  const int state = v->Viterable;
  if (state >= 0 && mode >= 0 && mode <= 2 && p != nullptr) {
    const int slot = state >= QUORVEL_INHERITED ? state - QUORVEL_INHERITED : state;
    if (slot < 3) {
      const PlanningSlot &s = p->Slots[slot];
      Fprintf(mode, "%s%s from ", mode == 0 ? "" : "#", name);
      print_value(mode, &s.Min, " to ");
      print_value(mode, &s.Max, "");
      // "step N" counts the intervals of the range: N + 1 points, both ends included.
      Fprintf(mode, " step %d (%d intervals, %d points)\n", s.StepNumber, s.StepNumber,
              s.StepNumber + 1);
      return 0;
    }
  }
  switch (mode) {
    case 0: {
      Fprintf(0, "%s: ", name);
      print_value(0, v, "");
      const QuorvelEnumMember *member = nullptr;
      if (code == QUORVEL_ENUMTYPE) {
        member = lookup_quorvel_enum(v, v->Vvalue.V_INT);
        Fprintf(0, " (%s)", member != nullptr ? member->label : "NOT A VALID CHOICE");
      }
      Fprintf(0, "\n");
      if (members == 1 && member != nullptr)
        for (int k = 0; k < member->nvar && k < 2; k++) PrintVarRec(p, 0, &member->Par[k], 1);
      return 0;
    }
    case 1:
    case 2: {
      Fprintf(mode, "#%s: ", name);
      print_value(mode, v, "\n");
      // The parameters that come with the choice (the flat curve's yield...)
      // are values the run used too: the echo holds them, so that the
      // results file reproduces the run.
      const QuorvelEnumMember *member = code == QUORVEL_ENUMTYPE && members == 1
                                            ? lookup_quorvel_enum(v, v->Vvalue.V_INT)
                                            : nullptr;
      if (member != nullptr)
        for (int k = 0; k < member->nvar && k < 2; k++) PrintVarRec(p, mode, &member->Par[k], 1);
      return 0;
    }
    case 3:
      Fprintf(1, "#%s\n", name);
      return 0;
    case 4:
      print_value(1, v, " ");
      return 0;
    case 5:
      if (g_printvararray_size >= QUORVEL_PRINTVAR_MAX) return -1;
      g_printvararray[g_printvararray_size++] = *v;
      return 0;
    default:
      return 1;
  }
}

int PrintVar(Planning *p, int mode, const VAR *v) { return PrintVarRec(p, mode, v, 1); }

// A result prints as a parameter does: a real value whose six decimals would
// miss more than a thousandth of it (a fee, a price per unit of notional)
// takes the general form with six significant digits.
int PrintResultVar(Planning *p, int mode, const VAR *v) { return PrintVarRec(p, mode, v, 1); }
