// The record of what a batch session made of its input lines, and the
// report of the lines that set nothing.
#include "common/batch_lines.h"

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
  bool found = false;  // a parameter's line, whatever its use
  std::string name;    // the parameter found on it
  std::string rest;    // text after the value that was not read
};

struct Occurrence {
  int line;
  std::string method;
};

struct BatchLines {
  LineState lines[QUORVEL_INPUT_LINES];
  int block = -1;
  std::string method;  // the method whose block is read, if any
  std::vector<Known> known;
  std::vector<Occurrence> occurrences;
};

BatchLines &state() {
  static BatchLines s;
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
bool names(const char *text, const std::string &name, bool at_end_too) {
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

// Why a line that the session did not use sets nothing.
std::string reason(const QuorvelInputLines lines, int i, char action, int methods_run) {
  const BatchLines &s = state();
  const LineState &l = s.lines[i];
  const char *text = lines[i];
  if (l.found && l.use == QUORVEL_LINE_NO_ACTION)
    return "names " + l.name +
           ", but a line sets a value only when it starts with 'm' and iterates only when it "
           "starts with 'i'";
  if (l.found && l.use == QUORVEL_LINE_LOCKED) return l.name + " cannot be changed";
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
    if (occ[k].line == i) return "the method " + occ[k].method + " does not run: " + one_method;
    if (i > occ[k].line && i < end)
      return "it belongs to the method " + occ[k].method + ", which does not run";
  }
  if (action == 't' && more_line(text)) return "a test session runs one method";
  // The longest parameter name that the line holds.
  const Known *best = nullptr;
  for (const Known &k : s.known) {
    if (!names(text, k.name, true)) continue;
    if (best == nullptr || k.name.size() > best->name.size() ||
        (k.name.size() == best->name.size() && best->line < 0 && k.line >= 0))
      best = &k;
  }
  if (best == nullptr) return "no parameter of this pricing reads it";
  if (best->test)
    return best->name + " is a parameter of the test " + best->method +
           ": a batch file does not set a test's parameters, the test keeps its defaults";
  if (!best->choice.empty())
    return best->name + " comes with the choice " + best->choice +
           ": a batch file sets the choice only, and " + best->name +
           " keeps its default; set it in the interactive menus";
  if (!best->owner.empty()) {
    // An owner that holds a parameter of its own name (the barrier "Limit"
    // of "Limit") takes the value after its name on its line for it.
    const std::string example =
        best->owner_clash
            ? "m " + best->owner + " " + best->owner + " <value>, then m " + best->name + " <value>"
            : "m " + best->owner + " " + best->name + " <value>";
    return best->name + " is read only when a line names " + best->owner + " (for instance " +
           example + ")";
  }
  if (!names(text, best->name, false)) return "no value follows " + best->name;
  // A method's parameter is read in its block only: the lines from the
  // method's name to the next method's name.
  if (!best->method.empty() && (best->line < 0 || block_of(occ, best->line) != block_of(occ, i)))
    return best->name + " is a parameter of the method " + best->method +
           ": it is read only from the lines after the method's name";
  if (best->line >= 0 && best->line != i)
    return best->name + " is read from line " + line_number(best->line) +
           ", the first line that names it";
  return "no parameter of this pricing reads it";
}

}  // namespace

void quorvel_batch_lines_reset(void) { state() = BatchLines{}; }

void quorvel_batch_set_file_line(int i, int file_line) {
  if (i >= 0 && i < QUORVEL_INPUT_LINES) state().lines[i].file_line = file_line;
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

void quorvel_batch_choice_params(const VAR *v) {
  if (v == nullptr || v->Vtype != QUORVEL_ENUMTYPE || v->Venum == nullptr ||
      v->Venum->members == nullptr)
    return;
  for (const QuorvelEnumMember *m = v->Venum->members; m->label != nullptr; m++)
    for (int k = 0; k < m->nvar && k < 2; k++) {
      if (m->Par[k].Vname == nullptr) continue;
      Known &known = remember(m->Par[k].Vname, state().method.c_str());
      if (known.line < 0 && known.choice.empty())
        known.choice = std::string(m->label) + " of " + (v->Vname != nullptr ? v->Vname : "");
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

void quorvel_batch_method_occurrence(int i, const char *method) {
  for (const Occurrence &o : state().occurrences)
    if (o.line == i && o.method == method) return;
  state().occurrences.push_back({i, method != nullptr ? method : ""});
}

int quorvel_batch_report_unread(const QuorvelInputLines lines, char action, int methods_run) {
  int count = 0;
  for (int i = 0; i < QUORVEL_INPUT_LINES; i++) {
    const LineState &l = state().lines[i];
    if (lines[i][0] == '\0') continue;
    std::string why;
    if (!l.used)
      why = reason(lines, i, action, methods_run);
    else if (!l.rest.empty())
      why = "the text after the value (" + l.rest + ") is not read";
    else
      continue;
    if (count == 0) Fprintf(0, "\n");
    Fprintf(0, "line %s, %s: %s\n", line_number(i).c_str(), lines[i], why.c_str());
    count++;
  }
  return count;
}
