// Generic record operations: the keyboard dialogue (get), the batch reading
// (get-from-file), the echo (show) and the check of models and options, and
// the get, show and result operations of methods, dynamic tests and the time
// settings.
//
// Dialogue pattern: show in mode 0 (which ends with the check and the "All
// Right" question), ask again while that is not 0, then show in mode 2. At
// the end of the standard input the dialogue stops with the values it holds.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/paths.h"
#include "common/payoff.h"
#include "common/planning.h"
#include "common/text_input.h"
#include "common/record_ops.h"
#include "common/var.h"

namespace {

// The record's own slot when set, else the generic operation.
int model_show(Model *m, int mode, Planning *p) {
  return m->Show != nullptr ? m->Show(mode, p, m) : Show_model_gen(mode, p, m);
}
int model_check(Model *m, int mode, Planning *p) {
  return m->Check != nullptr ? m->Check(mode, p, m) : chk_model_gen(mode, p, m);
}
int option_show(Option *o, int mode, Planning *p) {
  return o->Show != nullptr ? o->Show(mode, p, o) : Show_option_gen(mode, p, o);
}
int option_check(Option *o, int mode, Planning *p) {
  return o->Check != nullptr ? o->Check(mode, p, o) : chk_option_gen(mode, p, o);
}

bool input_ended() { return feof(stdin) != 0; }

// How many values the model's check refuses, counted without a word on the
// screen and without its question.
int model_refusals(Model *m, Planning *p) {
  quorvel_screen_quiet(1);
  const int bad = model_check(m, 3, p);
  quorvel_screen_quiet(0);
  return bad;
}

// The pricing's check of the option with the model (null: none), its
// messages on the screen only: the results file records what is priced.
int mixing_check(QuorvelMixCheck mix, Option *o, Model *m) {
  if (mix == nullptr) return 0;
  FILE *results = out_stream;
  out_stream = nullptr;
  const int bad = mix(o, m) != 0 ? 1 : 0;
  out_stream = results;
  return bad;
}

int option_refusals(Option *o, Planning *p, Model *m, QuorvelMixCheck mix) {
  quorvel_screen_quiet(1);
  const int bad = option_check(o, 3, p) + mixing_check(mix, o, m);
  quorvel_screen_quiet(0);
  return bad;
}

bool scalar_kind(const VAR *v) {
  const int kind = quorvel_storage_kind(v->Vtype);
  return v->Vtype != QUORVEL_ENUMTYPE &&
         (kind == QUORVEL_STORE_DOUBLE || kind == QUORVEL_STORE_INT || kind == QUORVEL_STORE_LONG);
}

bool same_value(const VAR *v, const VarValue &x) {
  switch (quorvel_storage_kind(v->Vtype)) {
    case QUORVEL_STORE_DOUBLE:
      return v->Vvalue.V_DOUBLE == x.V_DOUBLE;
    case QUORVEL_STORE_LONG:
      return v->Vvalue.V_LONG == x.V_LONG;
    default:
      return v->Vvalue.V_INT == x.V_INT;
  }
}

// Asks the parameter list[i] of a record. A new value that the record's
// check refuses (a value outside the model's domain, a relation with
// another value that the record needs) is refused here, at its question:
// the check says why, the former value is kept and the question is asked
// again. refusals counts what the check refuses; show_why prints it.
template <class Refusals, class ShowWhy>
void ask_checked(Planning *p, VAR *list, int i, Refusals refusals, ShowWhy show_why) {
  VAR *v = &list[i];
  for (;;) {
    const bool checked = scalar_kind(v) && v->Viterable != QUORVEL_HIDDEN && v->Vreadonly == 0;
    const VarValue kept = v->Vvalue;
    ScanVar(p, 0, v);
    if (v->Vsetter != nullptr) v->Vsetter(list);
    if (!checked || same_value(v, kept) || input_ended()) return;
    const int after = refusals();
    if (after == 0) return;
    // Refused only when the new value adds to what the former one left.
    const VarValue typed = v->Vvalue;
    v->Vvalue = kept;
    if (v->Vsetter != nullptr) v->Vsetter(list);
    const int before = refusals();
    v->Vvalue = typed;
    if (v->Vsetter != nullptr) v->Vsetter(list);
    if (after <= before) return;
    {
      // Why it is refused, and what is kept, are a message.
      QuorvelMessageScope message;
      show_why();
      VAR former = *v;
      former.Vvalue = kept;
      Fprintf(0, "The value %s of %s is kept\n", quorvel_value_text(&former).c_str(),
              v->Vname != nullptr ? v->Vname : "");
    }
    v->Vvalue = kept;
    if (v->Vsetter != nullptr) v->Vsetter(list);
  }
}

const char *name_of(const char *s) { return s != nullptr ? s : ""; }

// The continuous rate log(1 + x/100) of a parameter whose name begins with
// "Annual Interest Rate" or "Annual Dividend Rate".
void show_derived_rate(int mode, Planning *p, const VAR *v) {
  const char *name = name_of(v->Vname);
  if (strncmp(name, "Annual Interest Rate", 20) != 0 &&
      strncmp(name, "Annual Dividend Rate", 20) != 0)
    return;
  const std::string label = std::string("-->Instantaneous") + (name + 6);
  const int kind = quorvel_storage_kind(v->Vtype);
  if (v->Vtype == QUORVEL_VECTORTYPE) {
    std::string text = label + ": ";
    Fprintf(mode, "%s", text.c_str());
    if (v->Vvalue.V_VECT != nullptr)
      for (int i = 0; i < v->Vvalue.V_VECT->size; i++)
        Fprintf(mode, "%f ", std::log(1.0 + v->Vvalue.V_VECT->array[i] / 100.0));
    Fprintf(mode, "\n");
    return;
  }
  double x;
  if (kind == QUORVEL_STORE_DOUBLE)
    x = v->Vvalue.V_DOUBLE;
  else if (kind == QUORVEL_STORE_INT)
    x = v->Vvalue.V_INT;
  else
    return;
  VAR rate{};
  rate.Vname = label.c_str();
  rate.Vtype = QUORVEL_REALTYPE;
  rate.Vvalue.V_DOUBLE = std::log(1.0 + x / 100.0);
  rate.Viterable = QUORVEL_FIXED;
  PrintVar(p, mode, &rate);
}

// The edited time settings: those after "Choice".
VAR *time_settings(TimeInfo *ti) { return &ti->Par[TIME_INFO_AVERAGING_WIDTH]; }
bool timed(const TimeInfo *ti) { return ti->Par[TIME_INFO_CHOICE].Vvalue.V_INT != 1; }

}  // namespace

// ---------------------------------------------------------------- models

int Get_model_gen(int user, Planning *p, Model *m) {
  m->Init(m);
  if (user == 0) {
    const int nvar = m->nvar;
    while (model_show(m, 0, p) != 0 && !input_ended()) {
      Fprintf(0, "_____________________________Model:%s\n", name_of(m->Name));
      for (int i = 0; i < nvar; i++)
        ask_checked(
            p, m->ModelParams, i, [&] { return model_refusals(m, p); },
            [&] { model_check(m, 3, p); });
    }
  }
  return model_show(m, 2, p);
}

int FGet_model_gen(char **lines, int user, Planning *p, Model *m) {
  m->Init(m);
  if (user == 0) Fprintf(0, "_____________________________Model:%s\n", name_of(m->Name));
  for (int i = 0; i < m->nvar; i++) {
    FScanVar(lines, p, user, &m->ModelParams[i]);
    if (m->ModelParams[i].Vsetter != nullptr) m->ModelParams[i].Vsetter(m->ModelParams);
  }
  return model_show(m, 2, p);
}

int Show_model_gen(int mode, Planning *p, Model *m) {
  Fprintf(mode, "##Model:%s\n", name_of(m->Name));
  for (int i = 0; i < m->nvar; i++) {
    PrintVar(p, mode, &m->ModelParams[i]);
    show_derived_rate(mode, p, &m->ModelParams[i]);
  }
  return model_check(m, mode, p);
}

int chk_model_gen(int user, Planning *p, Model *m) {
  int bad = 0;
  for (int i = 0; i < m->nvar; i++) bad += ChkVar(p, &m->ModelParams[i]);
  bad += quorvel_annual_rates_bad(m->ModelParams, m->nvar);
  return quorvel_model_check_result(user, m, bad);
}

int quorvel_model_check_result(int user, Model *m, int bad) {
  if (g_dup_printf != 0) return bad;
  char help[QUORVEL_MAX_PATH] = "";
  if (user == 0) get_model_helpfile(m, help);
  return Valid(user, bad, help);
}

// --------------------------------------------------------------- options

int quorvel_option_check_result(int user, Option *o, int bad) {
  if (g_dup_printf != 0) return bad;
  char help[QUORVEL_MAX_PATH] = "";
  if (user == 0) get_option_helpfile(o, help);
  return Valid(user, bad, help);
}

int Get_option_gen(int user, Planning *p, Option *o, Model *m) {
  return quorvel_get_option_mixed(user, p, o, m, nullptr);
}

int quorvel_get_option_mixed(int user, Planning *p, Option *o, Model *m, QuorvelMixCheck mix) {
  o->Init(o, m);
  if (user == 0) {
    const int nvar = o->nvar;
    while (option_show(o, 0, p) != 0 && !input_ended()) {
      Fprintf(0, "_____________________________Option:%s\n", name_of(o->Name));
      for (int i = 0; i < nvar; i++)
        ask_checked(
            p, o->OptionParams, i, [&] { return option_refusals(o, p, m, mix); },
            [&] {
              option_check(o, 3, p);
              mixing_check(mix, o, m);
            });
    }
  }
  return option_show(o, 2, p);
}

// A batch run never asks on the keyboard: the option's lines are always
// read (parameters that no line names keep their defaults).
int FGet_option_gen(char **lines, int user, Planning *p, Option *o, Model *m) {
  o->Init(o, m);
  if (user != 0) return option_show(o, 2, p);
  Fprintf(0, "_____________________________Option:%s\n", name_of(o->Name));
  for (int i = 0; i < o->nvar; i++) {
    FScanVar(lines, p, 0, &o->OptionParams[i]);
    if (o->OptionParams[i].Vsetter != nullptr) o->OptionParams[i].Vsetter(o->OptionParams);
  }
  return option_show(o, 2, p);
}

int Show_option_gen(int mode, Planning *p, Option *o) {
  Fprintf(mode, "##Option:%s\n", name_of(o->Name));
  for (int i = 0; i < o->nvar; i++) PrintVar(p, mode, &o->OptionParams[i]);
  return option_check(o, mode, p);
}

int chk_option_gen(int user, Planning *p, Option *o) {
  int bad = 0;
  for (int i = 0; i < o->nvar; i++) {
    VAR *v = &o->OptionParams[i];
    if (v->Vreadonly != 0) continue;
    if (v->Vtype == QUORVEL_PAYOFF1TYPE && v->Vvalue.V_NUMFUNC_1 != nullptr &&
        v->Vvalue.V_NUMFUNC_1->Check != nullptr)
      bad += v->Vvalue.V_NUMFUNC_1->Check(user, p, v->Vvalue.V_NUMFUNC_1);
    else if (v->Vtype == QUORVEL_PAYOFF2TYPE && v->Vvalue.V_NUMFUNC_2 != nullptr &&
             v->Vvalue.V_NUMFUNC_2->Check != nullptr)
      bad += v->Vvalue.V_NUMFUNC_2->Check(user, p, v->Vvalue.V_NUMFUNC_2);
    else
      bad += ChkVar(p, v);
  }
  if (g_dup_printf != 0) return bad;
  char help[QUORVEL_MAX_PATH] = "";
  if (user == 0) get_option_helpfile(o, help);
  return Valid(user, bad, help);
}

// --------------------------------------------------------------- methods

int ShowMethod(int mode, Planning *p, Pricing *pr, PricingMethod *met, Option *o) {
  met->Init(met, o);
  char help[QUORVEL_MAX_PATH] = "";
  if (mode == 0) {
    get_method_helpfile(pr != nullptr ? pr->ID : "", met, help);
    FixMethod(p, met, 1);
  }
  const int shown = ShowParVar(p, mode, met->Par);
  if (mode == 2) return 0;
  const int bad = ChkParVar(p, met->Par);
  if (shown != 0) return bad;
  // The method's own check mostly repeats the list's: a refused value is
  // reported once, and the own check runs once the list passes.
  if (bad != 0) return Valid(mode, bad, help);
  const int own = met->Check != nullptr ? met->Check(mode, p, met) : 0;
  return Valid(mode, own, help);
}

int GetMethod(int user, Planning *p, Pricing *pr, PricingMethod *met, Option *o) {
  met->Init(met, o);
  if (user == 0) {
    while (ShowMethod(0, p, pr, met, o) != 0 && !input_ended()) {
      Fprintf(0, "%s\n", name_of(met->Name));
      if (p->MethodIndex != 0) FixMethod(p, met, 1);
      GetParVar(p, 0, met->Par);
    }
  }
  met->Init(met, o);
  ShowParVar(p, 2, met->Par);
  return 0;
}

int FGetMethod(char **lines, int user, Planning *p, Pricing *pr, PricingMethod *met, Option *o) {
  (void)pr;
  met->Init(met, o);
  if (user == 0) {
    Fprintf(0, "%s\n", name_of(met->Name));
    // A batch run asks nothing: only a parameter of the same name takes the
    // plan over.
    if (p->MethodIndex != 0) FixMethod(p, met, 0);
    FGetParVar(lines, p, 0, met->Par);
  }
  met->Init(met, o);
  ShowParVar(p, 2, met->Par);
  return 0;
}

int ShowResultMethod(int mode, Planning *p, int code, PricingMethod *met) {
  if (mode != 3 && code != 0) {
    QuorvelMessageScope message;  // the error's text on the screen is a message
    Fprintf(mode, "%s\n", quorvel_error_text(code));
  } else
    ShowResultVar(p, mode, met->Res);
  return 0;
}

// ----------------------------------------------------------------- tests

int GetTest(int user, Planning *p, Pricing *pr, Option *o, DynamicTest *t) {
  t->Init(t, o);
  if (user == 0) {
    Fprintf(0, "\n%s\n", name_of(t->Name));
    while (ShowTest(0, p, pr, t) != 0 && !input_ended()) GetParVar(p, 0, t->Par);
  }
  return ShowTest(2, p, pr, t);
}

int ShowTest(int mode, Planning *p, Pricing *pr, DynamicTest *t) {
  char help[QUORVEL_MAX_PATH] = "";
  if (mode == 0) get_test_helpfile(pr != nullptr ? pr->ID : "", t, help);
  Fprintf(mode, "\n##DynamicTest:%s\n", name_of(t->Name));
  const int shown = ShowParVar(p, mode, t->Par);
  if (mode == 2) return 0;
  return Valid(shown != 0 ? -1 : mode, ChkParVar(p, t->Par), help);
}

int ShowResultTest(int mode, Planning *p, int code, DynamicTest *t) {
  if (mode != 3 && code != 0) {
    QuorvelMessageScope message;
    Fprintf(mode, "%s\n", quorvel_error_text(code));
  } else
    ShowParVarTestRes(p, mode, t->Res);
  return 0;
}

// --------------------------------------------------------- time settings

int GetTimeInfo(int user, Planning *p, TimeInfo *ti) {
  if (p->ActionType != 'p') return 0;
  ti->Init(ti);
  if (user == 0) {
    Fprintf(0, "\n%s", ti->Name);
    char help[QUORVEL_MAX_PATH] = "";
    get_timeinfo_helpfile(help);
    // The end of the input keeps the plain computation, as Return does.
    if (Valid(0, 0, help) == 0 || input_ended()) {
      ti->Par[TIME_INFO_CHOICE].Vvalue.V_INT = 1;
      return 0;
    }
    ti->Par[TIME_INFO_CHOICE].Vvalue.V_INT = 0;
    while (ShowTimeInfo(0, p, ti) != 0 && !input_ended()) GetParVar(p, 0, time_settings(ti));
  }
  if (timed(ti)) {
    Fprintf(0, "\n\n##TimeInfo:%s\n", ti->Name);
    ShowParVar(p, 2, time_settings(ti));
  }
  return 0;
}

// The check of the shown settings also runs the record's own check, so that
// a batch count of 0 is asked again rather than failing the computation.
int ShowTimeInfo(int mode, Planning *p, TimeInfo *ti) {
  if (p->ActionType != 'p' || !timed(ti)) return 0;
  if (mode == 2) {
    Fprintf(0, "\n\n##TimeInfo:%s\n", ti->Name);
    ShowParVar(p, 2, time_settings(ti));
    return 0;
  }
  const int shown = ShowParVar(p, mode, time_settings(ti));
  int bad = ChkParVar(p, time_settings(ti));
  if (ti->Check != nullptr) bad += ti->Check(mode, p, ti);
  return Valid(shown != 0 ? -1 : mode, bad, "");
}

int ShowResultTimeInfo(int mode, Planning *p, int code, TimeInfo *ti) {
  if (p->ActionType == 't' || !timed(ti)) return 0;
  if (mode != 3 && code != 0)
    Fprintf(mode, "%s\n", quorvel_error_text(code));
  else
    ShowParVar(p, mode, ti->Res);
  return 0;
}
