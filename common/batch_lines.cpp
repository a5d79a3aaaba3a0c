// The record of what a batch session made of its input lines, and the
// report of the lines that set nothing. This belongs to the pricing library,
// not only to the text interface: the library's batch reader (FScanVar in
// read_input.cpp) takes a parameter's line from here and records which line
// each parameter used while the record operations read them; the front end
// fills the record from the input file and reports the lines that set nothing.
#include "common/batch_lines.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_msg.h"

namespace {

// A parameter the session looked up: where its line is (a line of the file,
// or -1), and what reads it.
struct Known {
  std::string name;
  int line = -1;
  std::string owner;         // compound parameter whose line it needs
  bool owner_clash = false;  // the owner holds a parameter named as itself
  std::string method;        // method whose block it is read from
  bool test = false;         // a test's parameter: not read from a batch file
  std::string choice;        // "<choice> of <enumeration>": comes with that choice
};

struct LineState {
  int file_line = 0;
  bool used = false;
  QuorvelLineUse use = QUORVEL_LINE_READ;
  bool found = false;       // a parameter's line, whatever its use
  std::string name;         // the parameter found on it
  std::string rest;         // text after the value that was not read
  std::string method_rest;  // a method's line: its words besides the method's name
  std::string note;         // why a parameter it names did not take it
  std::string holds;        // a compound's line: the parameters that the compound holds
};

// A parameter name of the session.
struct ScopeName {
  std::string name;  // without leading or trailing blanks
  const VAR *var = nullptr;
  QuorvelScopeKind kind = QUORVEL_SCOPE_MODEL;
  bool sub = false;    // a parameter of a compound
  std::string owner;   // that compound's name
  std::string record;  // the model's identifier, the option's or the method's name
  std::string group;   // text before the ':' of the nearest earlier name of the record holding one
  bool settable = true;
};

// A line the reader did not store.
struct CutLine {
  int file_line;
  std::string start;
  std::string why;
};

struct Occurrence {
  int line;
  std::string method;
};

// The most entries a parameter list without a count is read for.
constexpr int kMaxListEntries = 256;

struct BatchLines {
  LineState lines[QUORVEL_INPUT_LINES];
  int block = -1;
  std::string method;  // the method whose block is read, if any
  std::vector<Known> known;
  std::vector<Occurrence> occurrences;
  std::vector<ScopeName> scope;
  std::vector<CutLine> cuts;
};

BatchLines &state() {
  static BatchLines s;
  return s;
}

// The survey of the method blocks: whether it runs, and what was recorded
// before it.
struct Survey {
  bool on = false;
  BatchLines saved;
};

Survey &survey() {
  static Survey s;
  return s;
}

// The line of the file that line i of the current block is; -1 outside a
// block or out of range.
int file_index(int i) {
  const int f = state().block < 0 ? -1 : state().block + i;
  return f >= 0 && f < QUORVEL_INPUT_LINES ? f : -1;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// Whether name occurs in text as a whole word followed by a blank or the
// end of the text (the batch reader needs a blank after it).
std::string trimmed(const std::string &s) {
  size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) b++;
  while (e > b && blank(s[e - 1])) e--;
  return s.substr(b, e - b);
}

bool names(const char *text, const std::string &full_name, bool at_end_too) {
  const std::string name = trimmed(full_name);
  if (name.empty()) return false;
  const size_t n = name.size();
  for (const char *s = strstr(text, name.c_str()); s != nullptr; s = strstr(s + 1, name.c_str())) {
    const bool starts = s == text || blank(s[-1]);
    const bool ends = blank(s[n]) || (at_end_too && s[n] == '\0');
    if (starts && ends) return true;
  }
  return false;
}

Known *find_known(const std::string &name, const std::string &method) {
  for (Known &k : state().known)
    if (k.name == name && k.method == method) return &k;
  return nullptr;
}

Known &remember(const char *name, const char *method) {
  const std::string m = method != nullptr ? method : "";
  Known *k = find_known(name != nullptr ? name : "", m);
  if (k != nullptr) return *k;
  Known fresh;
  fresh.name = name != nullptr ? name : "";
  fresh.method = m;
  state().known.push_back(fresh);
  return state().known.back();
}

// ---- Parameter names of the session.

bool compound(const VAR *v) {
  return v != nullptr && v->Vtype >= QUORVEL_PAYOFF1TYPE && v->Vtype <= QUORVEL_VARLISTTYPE;
}

bool settable(const VAR *v) {
  return v->Vreadonly == 0 && v->Viterable != QUORVEL_HIDDEN && !compound(v);
}

const ScopeName *scope_entry(const VAR *v) {
  for (const ScopeName &e : state().scope)
    if (e.var == v) return &e;
  return nullptr;
}

void scope_add(const VAR *v, QuorvelScopeKind kind, const std::string &record, const VAR *owner,
               bool choice = false) {
  if (v == nullptr || v->Vname == nullptr || scope_entry(v) != nullptr) return;
  ScopeName e;
  e.name = trimmed(v->Vname);
  if (e.name.empty()) return;
  e.var = v;
  e.kind = kind;
  e.record = record;
  // A parameter that comes with a choice is not set from a line.
  e.settable = !choice && settable(v);
  if (owner != nullptr) {
    e.sub = true;
    e.owner = trimmed(owner->Vname != nullptr ? owner->Vname : "");
  } else {
    // The group: the text before the ':' of the nearest earlier name of
    // the record that holds one ("Vols:(a(Tn-t)+b)exp(-c(Tn-t))+d : a").
    for (auto it = state().scope.rbegin(); it != state().scope.rend(); ++it) {
      if (it->sub || it->kind != kind || it->record != record) continue;
      const size_t colon = it->name.find(':');
      if (colon == std::string::npos) continue;
      e.group = trimmed(it->name.substr(0, colon));
      break;
    }
    if (e.name.find(':') != std::string::npos)
      e.group = trimmed(e.name.substr(0, e.name.find(':')));
  }
  state().scope.push_back(e);
}

// The parameters that come with the choices of the enumeration v: their
// names are the session's too ("Copula Parameters" is not "Copula").
void scope_add_choices(const VAR *v, QuorvelScopeKind kind, const std::string &record) {
  if (v->Vtype != QUORVEL_ENUMTYPE || v->Venum == nullptr || v->Venum->members == nullptr) return;
  for (const QuorvelEnumMember *m = v->Venum->members; m->label != nullptr; m++)
    for (int k = 0; k < m->nvar && k < 2; k++) scope_add(&m->Par[k], kind, record, v, true);
}

void scope_add_subs(const VAR *owner, QuorvelScopeKind kind, const std::string &record) {
  if (!compound(owner)) return;
  const VAR *list = quorvel_sub_list(owner);
  for (const VAR *w = list; w != nullptr && w->Vtype != QUORVEL_NULLTYPE; w++)
    scope_add(w, kind, record, owner);
}

// The settable parameters of the model and the option (or of e's own
// record) that bear e's name; methods' parameters are read in their own
// blocks and have none.
std::vector<const ScopeName *> namesakes(const ScopeName &e) {
  std::vector<const ScopeName *> r;
  if (e.sub || !e.settable || e.kind == QUORVEL_SCOPE_METHOD) return r;
  for (const ScopeName &o : state().scope)
    if (&o != &e && !o.sub && o.settable && o.kind != QUORVEL_SCOPE_METHOD && o.name == e.name)
      r.push_back(&o);
  return r;
}

// The word that tells e apart from its namesakes: its group when one of
// them is in its own record, else its record's name; empty when e has no
// namesake or nothing tells it apart.
std::string qualifier(const ScopeName &e) {
  const std::vector<const ScopeName *> others = namesakes(e);
  if (others.empty()) return "";
  bool same_record = false;
  for (const ScopeName *o : others)
    same_record = same_record || (o->kind == e.kind && o->record == e.record);
  const std::string q = same_record ? e.group : e.record;
  if (q.empty()) return "";
  for (const ScopeName *o : others) {
    const std::string oq = same_record && o->kind == e.kind && o->record == e.record ? o->group
                           : same_record                                             ? ""
                                                                                     : o->record;
    if (oq == q) return "";
  }
  return q;
}

bool whole_at(const std::string &text, size_t at, size_t n) {
  return (at == 0 || blank(text[at - 1])) && (at + n == text.size() || blank(text[at + n]));
}

// Whether form occurs as whole words in text over [at, at + n) and beyond it.
bool covers(const std::string &text, const std::string &form, size_t at, size_t n) {
  if (form.size() <= n) return false;
  for (size_t p = text.find(form); p != std::string::npos; p = text.find(form, p + 1))
    if (p <= at && p + form.size() >= at + n && whole_at(text, p, form.size())) return true;
  return false;
}

// Whether the word q comes right before position at (blanks between).
bool preceded_by(const std::string &text, size_t at, const std::string &q) {
  size_t e = at;
  if (e == 0 || !blank(text[e - 1])) return false;
  while (e > 0 && blank(text[e - 1])) e--;
  if (e < q.size()) return false;
  const size_t b = e - q.size();
  return text.compare(b, q.size(), q) == 0 && (b == 0 || blank(text[b - 1]));
}

// The text of a namesake's qualified line, as the report suggests it.
std::string how_to_name(const ScopeName &e) {
  std::string r;
  // In the order of the records and their lists.
  const std::vector<const ScopeName *> others = namesakes(e);
  std::vector<const ScopeName *> all;
  for (const ScopeName &o : state().scope)
    if (&o == &e || std::find(others.begin(), others.end(), &o) != others.end()) all.push_back(&o);
  for (size_t k = 0; k < all.size(); k++) {
    if (k > 0) r += k + 1 == all.size() ? " or " : ", ";
    r += "m " + qualifier(*all[k]) + " " + e.name + " <value>";
  }
  return r;
}

// Whether the line is one that FMoreAction counts: its first letter 'm' and
// the next character 'a', in any case.
bool more_line(const char *text) {
  const size_t n = strnlen(text, QUORVEL_INPUT_LINE_SIZE);
  size_t j = 0;
  while (j < n && !std::isalpha(static_cast<unsigned char>(text[j]))) j++;
  return j + 1 < n && std::tolower(static_cast<unsigned char>(text[j])) == 'm' &&
         std::tolower(static_cast<unsigned char>(text[j + 1])) == 'a';
}

std::string line_number(int i) {
  const int f = state().lines[i].file_line;
  return std::to_string(f > 0 ? f : i + 1);
}

// The method block (index of the method's name in occ, sorted by line) that
// holds line i; -1 before the first method's name.
int block_of(const std::vector<Occurrence> &occ, int i) {
  int b = -1;
  for (size_t k = 0; k < occ.size(); k++)
    if (occ[k].line <= i) b = static_cast<int>(k);
  return b;
}

// Why a line that the session did not use sets nothing, and the method
// whose runs it leaves at a default when that is not the method of its own
// block.
struct Reason {
  std::string text;
  std::string method;
};

Reason reason(const QuorvelInputLines lines, int i, char action, int methods_run) {
  const BatchLines &s = state();
  const LineState &l = s.lines[i];
  const char *text = lines[i];
  if (!l.note.empty()) return {l.note, ""};
  if (strncasecmp(text, "mod", 3) == 0 && (text[3] == '\0' || blank(text[3])))
    return {"only the first line \"mod <model>\" chooses the model", ""};
  if (l.found && l.use == QUORVEL_LINE_NO_ACTION)
    return {"names " + l.name +
                ", but a line sets a value only when its first word is 'm' and iterates only "
                "when its first word is 'i'",
            ""};
  if (l.found && l.use == QUORVEL_LINE_LOCKED) return {l.name + " cannot be changed", ""};
  if (l.found && l.use == QUORVEL_LINE_COMPOUND)
    return {
        "names " + l.name + ", but no parameter of " + l.name + " reads it (" + l.name +
            (l.holds.empty() ? " holds no parameter that a line sets)" : " holds " + l.holds + ")"),
        ""};
  // Method names the session does not reach, and the lines of their blocks.
  std::vector<Occurrence> occ = s.occurrences;
  std::stable_sort(occ.begin(), occ.end(),
                   [](const Occurrence &a, const Occurrence &b) { return a.line < b.line; });
  const std::string one_method = action == 't' ? "a test session runs one method"
                                               : "each method after the first needs a line \"ma\" "
                                                 "before it (n methods need n - 1 such lines)";
  for (size_t k = 0; k < occ.size(); k++) {
    if (static_cast<int>(k) < methods_run) continue;
    const int end = k + 1 < occ.size() ? occ[k + 1].line : QUORVEL_INPUT_LINES;
    if (occ[k].line == i)
      return {"the method " + occ[k].method + " does not run: " + one_method, ""};
    if (i > occ[k].line && i < end)
      return {"it belongs to the method " + occ[k].method + ", which does not run", ""};
  }
  if (action == 't' && more_line(text)) return {"a test session runs one method", ""};
  // The longest parameter name that the line holds.
  const Known *best = nullptr;
  for (const Known &k : s.known) {
    if (!names(text, k.name, true)) continue;
    if (best == nullptr || k.name.size() > best->name.size() ||
        (k.name.size() == best->name.size() && best->line < 0 && k.line >= 0))
      best = &k;
  }
  if (best == nullptr) return {"no parameter of this pricing reads it", ""};
  if (best->test)
    return {best->name + " is a parameter of the test " + best->method +
                ": a batch file does not set a test's parameters, the test keeps its defaults",
            ""};
  if (!best->choice.empty())
    return {best->name + " comes with the choice " + best->choice +
                ": a batch file sets the choice only, and " + best->name +
                " keeps its default; set it in the interactive menus",
            ""};
  if (!best->owner.empty()) {
    // An owner that holds a parameter of its own name (the barrier "Limit"
    // of "Limit") takes the value after its name on its line for it.
    const std::string example =
        best->owner_clash
            ? "m " + best->owner + " " + best->owner + " <value>, then m " + best->name + " <value>"
            : "m " + best->owner + " " + best->name + " <value>";
    return {best->name + " is read only when a line names " + best->owner + " (for instance " +
                example + ")",
            ""};
  }
  if (!names(text, best->name, false)) return {"no value follows " + best->name, ""};
  // A method's parameter is read in its block only: the lines from the
  // method's name to the next method's name. When no line of its block
  // names it, the method runs with its default.
  if (!best->method.empty() && (best->line < 0 || block_of(occ, best->line) != block_of(occ, i)))
    return {best->name + " is a parameter of the method " + best->method +
                ": it is read only from the lines after the method's name",
            best->line < 0 ? best->method : ""};
  if (best->line >= 0 && best->line != i)
    return {best->name + " is read from line " + line_number(best->line) +
                ", the first line that names it",
            ""};
  return {"no parameter of this pricing reads it", ""};
}

// The settable parameters of the compound owner, as a list of names.
std::string held_names(const VAR *owner) {
  std::string r;
  for (const VAR *w = quorvel_sub_list(owner); w != nullptr && w->Vtype != QUORVEL_NULLTYPE; w++)
    if (w->Vname != nullptr && settable(w)) r += (r.empty() ? "" : ", ") + trimmed(w->Vname);
  return r;
}

}  // namespace

void quorvel_batch_lines_reset(void) { state() = BatchLines{}; }

void quorvel_batch_set_file_line(int i, int file_line) {
  if (i >= 0 && i < QUORVEL_INPUT_LINES) state().lines[i].file_line = file_line;
}

int quorvel_batch_file_line(int i) {
  if (i < 0 || i >= QUORVEL_INPUT_LINES) return 0;
  const int f = state().lines[i].file_line;
  return f > 0 ? f : i + 1;
}

void quorvel_batch_block(int first) {
  state().block = first;
  if (first < 0) state().method.clear();
}

void quorvel_batch_line_chosen(int i) {
  if (i >= 0 && i < QUORVEL_INPUT_LINES) state().lines[i].used = true;
}

void quorvel_batch_param_line(const VAR *v, int i, QuorvelLineUse use) {
  const int f = file_index(i);
  if (f < 0) return;
  LineState &l = state().lines[f];
  // A line read by one parameter stays read when another finds it too.
  if (!l.found || l.use != QUORVEL_LINE_READ) {
    l.found = true;
    l.use = use;
    l.name = v->Vname != nullptr ? v->Vname : "";
    if (use == QUORVEL_LINE_COMPOUND) l.holds = held_names(v);
  }
  if (use == QUORVEL_LINE_READ) l.used = true;
  Known &k = remember(v->Vname, state().method.c_str());
  if (k.line < 0) k.line = f;
}

void quorvel_batch_line_rest(int i, const char *rest) {
  const int f = file_index(i);
  if (f < 0 || rest == nullptr) return;
  std::string r = rest;
  while (!r.empty() && blank(r.back())) r.pop_back();
  size_t b = 0;
  while (b < r.size() && blank(r[b])) b++;
  if (b < r.size()) state().lines[f].rest = r.substr(b);
}

void quorvel_batch_param_missing(const VAR *v, const VAR *owner) {
  if (state().block < 0 || v == nullptr || v->Vname == nullptr) return;
  Known &k = remember(v->Vname, state().method.c_str());
  if (owner == nullptr || owner->Vname == nullptr || k.line >= 0) return;
  k.owner = owner->Vname;
  const VAR *list = quorvel_sub_list(owner);
  for (const VAR *w = list; w != nullptr && w->Vtype != QUORVEL_NULLTYPE; w++)
    if (w->Vname != nullptr && k.owner == w->Vname) k.owner_clash = true;
}

void quorvel_batch_choice_params(const VAR *v, int key) {
  if (v == nullptr || v->Vtype != QUORVEL_ENUMTYPE || v->Venum == nullptr ||
      v->Venum->members == nullptr)
    return;
  // The chosen member first: a name that several members share (each
  // copula's "Copula Parameters") comes with the choice made.
  for (int pass = 0; pass < 2; pass++)
    for (const QuorvelEnumMember *m = v->Venum->members; m->label != nullptr; m++) {
      if ((m->key == key) != (pass == 0)) continue;
      for (int k = 0; k < m->nvar && k < 2; k++) {
        if (m->Par[k].Vname == nullptr) continue;
        Known &known = remember(m->Par[k].Vname, state().method.c_str());
        if (known.line < 0 && known.choice.empty())
          known.choice = std::string(m->label) + " of " + (v->Vname != nullptr ? v->Vname : "");
      }
    }
}

void quorvel_batch_method_params(const PricingMethod *met) {
  if (met == nullptr) return;
  if (state().block >= 0) state().method = met->Name != nullptr ? met->Name : "";
  for (int i = 0; i < QUORVEL_METHOD_NPAR && met->Par[i].Vtype != QUORVEL_NULLTYPE; i++)
    if (met->Par[i].Vname != nullptr) remember(met->Par[i].Vname, met->Name);
}

void quorvel_batch_test_params(const DynamicTest *t) {
  if (t == nullptr) return;
  for (int i = 0; i < QUORVEL_TEST_NPAR && t->Par[i].Vtype != QUORVEL_NULLTYPE; i++)
    if (t->Par[i].Vname != nullptr) remember(t->Par[i].Vname, t->Name).test = true;
}

void quorvel_batch_method_line_rest(int i, const char *rest) {
  if (i < 0 || i >= QUORVEL_INPUT_LINES || rest == nullptr) return;
  state().lines[i].method_rest = rest;
}

void quorvel_batch_method_occurrence(int i, const char *method) {
  for (const Occurrence &o : state().occurrences)
    if (o.line == i && o.method == method) return;
  state().occurrences.push_back({i, method != nullptr ? method : ""});
}

void quorvel_batch_line_cut(int file_line, const char *start, const char *why) {
  state().cuts.push_back({file_line, start != nullptr ? start : "", why != nullptr ? why : ""});
}

void quorvel_batch_scope_record(const VAR *list, int n, QuorvelScopeKind kind, const char *record) {
  if (list == nullptr) return;
  const std::string r = record != nullptr ? record : "";
  // An end entry closes every list; a count caps it.
  for (int i = 0; (n < 0 || i < n) && i < kMaxListEntries && list[i].Vtype != QUORVEL_NULLTYPE;
       i++) {
    scope_add(&list[i], kind, r, nullptr);
    scope_add_subs(&list[i], kind, r);
    scope_add_choices(&list[i], kind, r);
  }
}

void quorvel_batch_scope_compound(const VAR *owner) {
  const ScopeName *e = scope_entry(owner);
  scope_add_subs(owner, e != nullptr ? e->kind : QUORVEL_SCOPE_OPTION,
                 e != nullptr ? e->record : std::string());
}

bool quorvel_batch_find_name(char **lines, const VAR *v, const VAR *owner, int *line, int *pos) {
  if (v == nullptr || v->Vname == nullptr) return false;
  const std::string name = trimmed(v->Vname);
  const size_t n = name.size();
  if (n == 0) return false;
  const ScopeName *self = scope_entry(v);
  const std::string q = self != nullptr ? qualifier(*self) : "";
  // The forms that name v itself: its name, its compound's form, its
  // qualified form, and the forms of its own parameters when v is a
  // compound ("Limit Limit" names the compound Limit too).
  std::vector<std::string> own = {name};
  if (owner != nullptr && owner->Vname != nullptr)
    own.push_back(trimmed(owner->Vname) + " " + name);
  if (!q.empty()) own.push_back(q + " " + name);
  if (compound(v))
    for (const VAR *w = quorvel_sub_list(v); w != nullptr && w->Vtype != QUORVEL_NULLTYPE; w++)
      if (w->Vname != nullptr) own.push_back(name + " " + trimmed(w->Vname));
  // The longer names of the session that a line holding v's name may hold.
  std::vector<std::string> longer;
  for (const ScopeName &e : state().scope) {
    std::vector<std::string> forms = {e.name};
    if (e.sub) forms.push_back(e.owner + " " + e.name);
    const std::string eq = qualifier(e);
    if (!eq.empty()) forms.push_back(eq + " " + e.name);
    for (const std::string &f : forms)
      if (f.size() > n && std::find(own.begin(), own.end(), f) == own.end()) longer.push_back(f);
  }
  std::vector<int> unqualified;
  for (int i = 0; i < QUORVEL_INPUT_LINES; i++) {
    const std::string text =
        lines != nullptr && lines[i] != nullptr ? std::string(lines[i]) : std::string();
    int found = -1;
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
      // A value follows the name, after a blank.
      if (!((at == 0 || blank(text[at - 1])) && at + n < text.size() && blank(text[at + n])))
        continue;
      bool inside = false;
      for (const std::string &f : longer) inside = inside || covers(text, f, at, n);
      if (inside) continue;
      if (self != nullptr && !namesakes(*self).empty() &&
          (q.empty() || !preceded_by(text, at, q))) {
        unqualified.push_back(i);
        continue;
      }
      found = static_cast<int>(at);
    }
    if (found >= 0) {
      *line = i;
      *pos = found + static_cast<int>(n) + 1;
      return true;
    }
  }
  for (int i : unqualified) {
    const int f = file_index(i);
    if (f < 0) continue;
    state().lines[f].note =
        q.empty() ? name + " names " + std::to_string(namesakes(*self).size() + 1) +
                        " parameters of this pricing that a batch file cannot tell apart"
                  : name + " names " + std::to_string(namesakes(*self).size() + 1) +
                        " parameters of this pricing: name each with the word before it, " +
                        how_to_name(*self);
  }
  return false;
}

void quorvel_batch_survey_begin(void) {
  survey().saved = state();
  survey().on = true;
}

bool quorvel_batch_surveying(void) { return survey().on; }

void quorvel_batch_survey_end(void) {
  if (!survey().on) return;
  state() = std::move(survey().saved);
  survey() = Survey{};
}

std::vector<QuorvelUnreadLine> quorvel_batch_unread(const QuorvelInputLines lines, char action,
                                                    int methods_run) {
  const BatchLines &s = state();
  std::vector<Occurrence> occ = s.occurrences;
  std::stable_sort(occ.begin(), occ.end(),
                   [](const Occurrence &a, const Occurrence &b) { return a.line < b.line; });
  std::vector<QuorvelUnreadLine> unread;
  for (const CutLine &c : s.cuts) {
    // The block of a line that was not stored: the last method name above it.
    int block = -1;
    for (size_t k = 0; k < occ.size(); k++) {
      const int f = s.lines[occ[k].line].file_line;
      if ((f > 0 ? f : occ[k].line + 1) < c.file_line) block = static_cast<int>(k);
    }
    unread.push_back({c.file_line,
                      "line " + std::to_string(c.file_line) + ", " + c.start + ": " + c.why, block,
                      ""});
  }
  for (int i = 0; i < QUORVEL_INPUT_LINES; i++) {
    const LineState &l = s.lines[i];
    if (lines[i][0] == '\0') continue;
    Reason why;
    if (!l.used)
      why = reason(lines, i, action, methods_run);
    else if (!l.rest.empty())
      why.text = "the text after the value (" + l.rest + ") is not read";
    else if (!l.method_rest.empty())
      why.text = "a method's line holds its name alone: " + l.method_rest + " is not read";
    else
      continue;
    unread.push_back({l.file_line > 0 ? l.file_line : i + 1,
                      "line " + line_number(i) + ", " + lines[i] + ": " + why.text,
                      block_of(occ, i), why.method});
  }
  std::stable_sort(unread.begin(), unread.end(),
                   [](const QuorvelUnreadLine &a, const QuorvelUnreadLine &b) {
                     return a.file_line < b.file_line;
                   });
  return unread;
}

int quorvel_batch_print_unread(const std::vector<QuorvelUnreadLine> &unread) {
  QuorvelMessageScope messages;  // the lines that set nothing are refusals
  if (!unread.empty()) Fprintf(0, "\n");
  for (const QuorvelUnreadLine &u : unread) Fprintf(0, "%s\n", u.report.c_str());
  fflush(stdout);
  return static_cast<int>(unread.size());
}

int quorvel_batch_report_unread(const QuorvelInputLines lines, char action, int methods_run) {
  return quorvel_batch_print_unread(quorvel_batch_unread(lines, action, methods_run));
}
