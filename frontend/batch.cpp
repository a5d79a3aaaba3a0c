// Batch session choices: asset class, action, model, option, pricing,
// methods and test read from the input file's lines, with the record
// parameters read from the same lines.
#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/batch_lines.h"
#include "common/error_msg.h"
#include "common/lookup.h"
#include "frontend/session.h"

namespace {

// Copies of the input lines, handed to a record's get-from-file operation
// and released after the call.
struct LineCopies {
  QuorvelInputLines text{};
  char *ptr[QUORVEL_INPUT_LINES];
  LineCopies() {
    for (int i = 0; i < QUORVEL_INPUT_LINES; i++) ptr[i] = text[i];
  }
  void copy_line(int to, const char *from) {
    snprintf(text[to], QUORVEL_INPUT_LINE_SIZE, "%s", from);
  }
};

std::unique_ptr<LineCopies> copy_all(const QuorvelInputLines lines) {
  auto c = std::make_unique<LineCopies>();
  for (int i = 0; i < QUORVEL_INPUT_LINES; i++) c->copy_line(i, lines[i]);
  return c;
}

// Bounded length of one input line.
size_t line_length(const char *line) { return strnlen(line, QUORVEL_INPUT_LINE_SIZE - 1); }

std::string lower(const char *s, size_t n) {
  std::string r(s, n);
  for (char &c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// Positions at which word occurs in line as a whole word, ignoring case:
// at the line start or after a blank, and at the line end or before a blank.
std::vector<size_t> word_positions(const char *line, const char *word) {
  std::vector<size_t> found;
  if (word == nullptr || word[0] == '\0') return found;
  const std::string text = lower(line, line_length(line));
  const std::string w = lower(word, strlen(word));
  for (size_t at = text.find(w); at != std::string::npos; at = text.find(w, at + 1)) {
    const size_t end = at + w.size();
    if ((at == 0 || blank(text[at - 1])) && (end == text.size() || blank(text[end])))
      found.push_back(at);
  }
  return found;
}

// First line (of at least min_len characters) holding key in any case.
int find_key_line(const QuorvelInputLines lines, const char *key, size_t min_len,
                  std::string *text) {
  for (int i = 0; i < QUORVEL_INPUT_LINES; i++) {
    const size_t n = line_length(lines[i]);
    if (n < min_len) continue;
    *text = lower(lines[i], n);
    if (text->find(key) != std::string::npos) return i;
  }
  return -1;
}

// The line that chooses the model: the first one whose first word is "mod"
// (any case); *id is the rest of that line. -1 when there is none.
int model_line(const QuorvelInputLines lines, std::string *id) {
  for (int i = 0; i < QUORVEL_INPUT_LINES; i++) {
    const char *line = lines[i];
    const size_t n = line_length(line);
    size_t k = 0;
    while (k < n && blank(line[k])) k++;
    if (n - k < 3 || strncasecmp(line + k, "mod", 3) != 0 || (n > k + 3 && !blank(line[k + 3])))
      continue;
    size_t b = k + 3, e = n;
    while (b < e && blank(line[b])) b++;
    while (e > b && blank(line[e - 1])) e--;
    *id = std::string(line + b, e - b);
    return i;
  }
  return -1;
}

// Whether the first word of the line is word (any case).
bool first_word(const char *line, const char *word) {
  const size_t n = line_length(line), w = strlen(word);
  size_t k = 0;
  while (k < n && blank(line[k])) k++;
  return n - k >= w && strncasecmp(line + k, word, w) == 0 && (n == k + w || blank(line[k + w]));
}

// The option that the lines name for model m: the first line holding the
// name of an option, as a whole word, of a family that m prices, a line
// "opt <option>" before any other (a parameter line may name the option
// too: m CreditDefaultSwap Recovery 0.5); the last such name in family and
// option order wins within that line. Null when no line names one.
Option *named_option(const QuorvelInputLines lines, Family *families, Model *m, Pricing **pricings,
                     int *line) {
  for (int pass = 0; pass < 2; pass++)
    for (int i = 0; i < QUORVEL_INPUT_LINES; i++) {
      if (lines[i][0] == '\0' || first_word(lines[i], "opt") != (pass == 0)) continue;
      Option *found = nullptr;
      for (Family *fam = families; fam != nullptr && *fam != nullptr; fam++) {
        if ((*fam)[0] == nullptr || MatchingPricing(m, (*fam)[0], pricings) != 0) continue;
        for (Option **o = *fam; *o != nullptr; o++)
          if (!word_positions(lines[i], (*o)->Name).empty()) found = *o;
      }
      if (found != nullptr) {
        *line = i;
        return found;
      }
    }
  return nullptr;
}

// The parameter names of the option o and of the methods of its pricing
// with m that the lines name.
void scope_option_and_methods(const QuorvelInputLines lines, Model *m, Option *o,
                              Pricing **pricings) {
  quorvel_batch_scope_record(o->OptionParams, o->init != 0 ? o->nvar : -1, QUORVEL_SCOPE_OPTION,
                             o->Name);
  if (pricings == nullptr) return;
  const std::string key = std::string(m->ID) + "_" + o->ID;
  for (Pricing **pr = pricings; *pr != nullptr; pr++) {
    if (key != (*pr)->ID || (*pr)->Methods == nullptr) continue;
    for (PricingMethod **met = (*pr)->Methods; *met != nullptr; met++) {
      bool named = false;
      for (int i = 0; i < QUORVEL_INPUT_LINES && !named; i++)
        named = !word_positions(lines[i], (*met)->Name).empty();
      if (!named) continue;
      int n = 0;
      while (n < QUORVEL_METHOD_NPAR && (*met)->Par[n].Vtype != QUORVEL_NULLTYPE) n++;
      quorvel_batch_scope_record((*met)->Par, n, QUORVEL_SCOPE_METHOD, (*met)->Name);
    }
  }
}

int model_fget(Model *m, const QuorvelInputLines lines, int user, Planning *p) {
  auto copies = copy_all(lines);
  QuorvelBatchBlock block(0);
  return m->FGet != nullptr ? m->FGet(copies->ptr, user, p, m)
                            : FGet_model_gen(copies->ptr, user, p, m);
}

}  // namespace

int FChooseProduct(const QuorvelInputLines lines) {
  printf("\nReading Product type.....\n");
  std::string text;
  const int i = find_key_line(lines, "pro", 4, &text);
  if (i >= 0) {
    size_t at = text.find("pro") + 3;
    const char *line = lines[i];
    while (at < line_length(line) && blank(line[at])) at++;
    const char letter = line[at];
    for (const QuorvelAsset *a = quorvel_assets; a->name != nullptr; a++)
      if (letter != '\0' && a->label == letter) {
        printf("Asset %s found\n", a->name);
        quorvel_batch_line_chosen(i);
        return letter;
      }
  }
  printf("Asset is missing, default is equity\n");
  return 'e';
}

int FChooseAction(const QuorvelInputLines lines) {
  printf("\nReading Action type.....\n");
  std::string text;
  const int i = find_key_line(lines, "act", 4, &text);
  if (i >= 0) {
    size_t at = text.rfind("act") + 3;
    const char *line = lines[i];
    while (at < line_length(line) && blank(line[at])) at++;
    if (line[at] == 't') {
      printf("Action found: Test\n\n");
      quorvel_batch_line_chosen(i);
      return 't';
    }
    if (line[at] == 'p') {
      printf("Action found: Pricing\n\n");
      quorvel_batch_line_chosen(i);
      return 'p';
    }
  }
  printf("Action is missing, default is pricing\n");
  return 'p';
}

int FSelectModel(const QuorvelInputLines lines, int user, Planning *p, Model **models,
                 Model **chosen) {
  Fprintf(0, "\n_______________________MODEL CHOICE:\n\n");
  fflush(stdout);
  std::string id;
  const int line = model_line(lines, &id);
  if (line < 0) {
    printf("\nNot able to find a model: the batch file has no line \"mod <model>\"\n");
    return -1;
  }
  quorvel_batch_line_chosen(line);
  Model *found = nullptr;
  for (Model **m = models; m != nullptr && *m != nullptr; m++)
    if (strcasecmp((*m)->ID, id.c_str()) == 0) found = *m;
  if (found == nullptr) {
    printf("\nNot able to find a model: the batch file names no model of this asset class\n");
    std::string known;
    for (Model **m = models; m != nullptr && *m != nullptr; m++)
      known += std::string(known.empty() ? "" : ", ") + (*m)->ID;
    printf("line \"%s\": %s is not one of %s\n", lines[line], id.empty() ? "\"\"" : id.c_str(),
           known.c_str());
    return -1;
  }
  printf("\nA model has been found: %s\n\n", found->ID);
  fflush(stdout);
  *chosen = found;
  // The names of the pricing's parameters, before any is read.
  found->Init(found);
  quorvel_batch_scope_record(found->ModelParams, found->nvar, QUORVEL_SCOPE_MODEL, found->ID);
  for (const QuorvelAsset *a = quorvel_assets; a->name != nullptr; a++) {
    if (a->models != models) continue;
    int option_line = -1;
    Option *o = named_option(lines, a->families, found, a->pricings, &option_line);
    if (o != nullptr) scope_option_and_methods(lines, found, o, a->pricings);
    break;
  }
  return model_fget(found, lines, user, p);
}

int FSelectOption(const QuorvelInputLines lines, int user, Planning *p, Family *families, Model *m,
                  Pricing **pricings, Option **chosen) {
  Fprintf(0, "\n_______________________OPTION CHOICE:\n\n");
  fflush(stdout);
  int line = -1;
  Option *found = named_option(lines, families, m, pricings, &line);
  if (found != nullptr) quorvel_batch_line_chosen(line);
  if (found == nullptr) {
    printf("\nNot able to find an option: the batch file names no option that model %s can price\n",
           m->ID);
    return -1;
  }
  printf("\nAn Option has been found: %s\n\n", found->Name);
  fflush(stdout);
  *chosen = found;
  scope_option_and_methods(lines, m, found, pricings);
  auto copies = copy_all(lines);
  QuorvelBatchBlock block(0);
  return found->FGet != nullptr ? found->FGet(copies->ptr, user, p, found, m)
                                : FGet_option_gen(copies->ptr, user, p, found, m);
}

int FSelectPricing(const QuorvelInputLines lines, int user, Model *m, Option *o, Pricing **pricings,
                   Pricing **chosen) {
  (void)lines;
  if (strlen(m->ID) + strlen(o->ID) + 1 >= static_cast<size_t>(QUORVEL_PRICING_KEY_SIZE)) {
    Fprintf(0, "%s\n", quorvel_error_text(PATH_TOO_LONG));
    return -1;
  }
  return SelectPricing(user, m, o, pricings, chosen);
}

namespace {

// The methods of the pricing that the file names but that do not price the
// option (a method the menus never offer, or one for other options), each
// with the methods that do.
void refused_methods(const QuorvelInputLines lines, Pricing *pr, Option *o, Model *m) {
  std::string offered;
  for (PricingMethod **met = pr->Methods; *met != nullptr; met++)
    if ((*met)->ChkOpt(o, m) == 0)
      offered += std::string(offered.empty() ? "" : ", ") + (*met)->Name;
  for (PricingMethod **met = pr->Methods; *met != nullptr; met++) {
    if ((*met)->ChkOpt(o, m) == 0) continue;
    bool named = false;
    for (int i = 0; i < QUORVEL_INPUT_LINES && !named; i++)
      named = !word_positions(lines[i], (*met)->Name).empty();
    if (named)
      Fprintf(0, "The method %s of %s does not price %s; the methods that do: %s\n", (*met)->Name,
              pr->ID, o->Name, offered.c_str());
  }
}

}  // namespace

namespace {

// A method name in the file: the line, and the method of the pricing that
// prices the option.
struct Occurrence {
  int line;
  PricingMethod *met;
};

// Every occurrence, in line order, of the names of the methods of pr that
// price o with m (two names on one line in the table's order); *accepted
// tells whether pr has such a method at all.
std::vector<Occurrence> method_occurrences(const QuorvelInputLines lines, Pricing *pr, Option *o,
                                           Model *m, bool *accepted) {
  std::vector<Occurrence> occurrences;
  *accepted = false;
  if (pr->Methods == nullptr) return occurrences;
  for (PricingMethod **met = pr->Methods; *met != nullptr; met++) {
    if ((*met)->ChkOpt(o, m) != 0) continue;
    *accepted = true;
    for (int i = 0; i < QUORVEL_INPUT_LINES; i++)
      for (size_t k = word_positions(lines[i], (*met)->Name).size(); k > 0; k--)
        occurrences.push_back({i, *met});
  }
  std::stable_sort(occurrences.begin(), occurrences.end(),
                   [](const Occurrence &a, const Occurrence &b) { return a.line < b.line; });
  return occurrences;
}

// The words of a method's line besides the method's name (the line holds
// the name alone; anything else sets nothing).
std::string method_line_rest(const char *line, const char *name) {
  const std::vector<size_t> at = word_positions(line, name);
  std::string text(line, line_length(line));
  if (!at.empty()) text.erase(at[0], strlen(name));
  std::string rest;
  for (char c : text) {
    if (blank(c) && (rest.empty() || blank(rest.back()))) continue;
    rest += c;
  }
  while (!rest.empty() && blank(rest.back())) rest.pop_back();
  return rest;
}

// Reads the parameters of the k-th method of the file from its block: the
// lines from its name to the next method's name.
int read_method_block(const QuorvelInputLines lines, const std::vector<Occurrence> &occurrences,
                      size_t k, int user, Planning *p, Pricing *pr, Option *o) {
  const int first = occurrences[k].line;
  const int last = k + 1 < occurrences.size() ? occurrences[k + 1].line : QUORVEL_INPUT_LINES;
  auto block = std::make_unique<LineCopies>();
  for (int i = first; i < last; i++) block->copy_line(i - first, lines[i]);
  PricingMethod *met = occurrences[k].met;
  quorvel_batch_line_chosen(first);
  quorvel_batch_method_line_rest(first, method_line_rest(lines[first], met->Name).c_str());
  QuorvelBatchBlock from(first);
  met->Init(met, o);
  int npar = 0;
  while (npar < QUORVEL_METHOD_NPAR && met->Par[npar].Vtype != QUORVEL_NULLTYPE) npar++;
  quorvel_batch_scope_record(met->Par, npar, QUORVEL_SCOPE_METHOD, met->Name);
  quorvel_batch_method_params(met);
  if (quorvel_batch_surveying()) return FGetParVar(block->ptr, p, user, met->Par);
  return FGetMethod(block->ptr, user, p, pr, met, o);
}

// The lines "ma" (their first letter 'm' and the next one 'a', in any case)
// of the file; each is noted as used when note is set.
int more_lines(const QuorvelInputLines lines, bool note) {
  int count = 0;
  for (int i = 0; i < QUORVEL_INPUT_LINES; i++) {
    const char *line = lines[i];
    const size_t n = line_length(line);
    if (n < 2) continue;
    size_t j = 0;
    while (j < n && !std::isalpha(static_cast<unsigned char>(line[j]))) j++;
    if (j + 1 < n && (line[j] == 'm' || line[j] == 'M') &&
        (line[j + 1] == 'a' || line[j + 1] == 'A')) {
      count++;
      if (note) quorvel_batch_line_chosen(i);
    }
  }
  return count;
}

// The test of pr that the file names for o, m and met, and its line.
DynamicTest *named_test(const QuorvelInputLines lines, Pricing *pr, Option *o, Model *m,
                        PricingMethod *met, int *line) {
  if (pr->Test == nullptr) return nullptr;
  for (DynamicTest **t = pr->Test; *t != nullptr; t++) {
    if ((*t)->ChkTest(o, m, met) != 0) continue;
    for (int i = 0; i < QUORVEL_INPUT_LINES; i++)
      if (!word_positions(lines[i], (*t)->Name).empty()) {
        *line = i;
        return *t;
      }
  }
  return nullptr;
}

}  // namespace

int FSelectMethod(const QuorvelInputLines lines, int user, Planning *p, Pricing *pr, Option *o,
                  Model *m, PricingMethod **chosen) {
  Fprintf(0, "\n_______________________METHOD CHOICE:\n\n");
  if (pr->Methods == nullptr || pr->Methods[0] == nullptr) {
    Fprintf(0, "No methods available!\n");
    return 1;
  }
  bool accepted = false;
  const std::vector<Occurrence> occurrences = method_occurrences(lines, pr, o, m, &accepted);
  if (!accepted) {
    Fprintf(0, "No methods available!\n");
    return 1;
  }
  if (occurrences.empty()) {
    Fprintf(0, "No methods found, exiting....\n");
    refused_methods(lines, pr, o, m);
    return 1;
  }
  for (const Occurrence &o : occurrences) quorvel_batch_method_occurrence(o.line, o.met->Name);
  Fprintf(0, "\n");
  const int k = p->MethodIndex;
  if (k < 0 || static_cast<size_t>(k) >= occurrences.size()) {
    Fprintf(0, "Problem with the name of a Method\n");
    return 1;
  }
  *chosen = occurrences[k].met;
  return read_method_block(lines, occurrences, k, user, p, pr, o);
}

QuorvelBatchPlan quorvel_batch_plan_methods(const QuorvelInputLines lines, Planning *p, Pricing *pr,
                                            Option *o, Model *m) {
  QuorvelBatchPlan plan;
  bool accepted = false;
  const std::vector<Occurrence> occurrences = method_occurrences(lines, pr, o, m, &accepted);
  // Without a method to run the method choice says why (status 1).
  if (occurrences.empty()) return plan;
  const char action = p->ActionType;
  // A test session without its test: the test choice says why (status 1).
  int test_line = -1;
  DynamicTest *test = nullptr;
  if (action == 't') {
    test = named_test(lines, pr, o, m, occurrences[0].met, &test_line);
    if (test == nullptr) return plan;
  }
  int runs = 1;
  if (action != 't')
    runs = 1 + std::min(more_lines(lines, false), static_cast<int>(QUORVEL_MAX_METHOD_INDEX));
  runs = std::min(runs, static_cast<int>(occurrences.size()));

  quorvel_batch_survey_begin();
  for (const Occurrence &oc : occurrences) quorvel_batch_method_occurrence(oc.line, oc.met->Name);
  for (int k = 0; k < runs; k++) read_method_block(lines, occurrences, k, 0, p, pr, o);
  if (action == 't') {
    test->Init(test, o);
    quorvel_batch_line_chosen(test_line);
    quorvel_batch_test_params(test);
  } else {
    more_lines(lines, true);
  }
  const std::vector<QuorvelUnreadLine> unread = quorvel_batch_unread(lines, action, runs);
  quorvel_batch_survey_end();

  plan.priced.assign(runs, true);
  bool all = false;
  for (const QuorvelUnreadLine &u : unread) {
    plan.reported.push_back(u.file_line);
    if (u.block < 0) all = true;
    if (u.block >= 0 && u.block < runs) plan.priced[u.block] = false;
    // A method's parameter written outside its blocks: each run of that
    // method would take the default.
    for (int k = 0; k < runs; k++)
      if (!u.method.empty() && u.method == occurrences[k].met->Name) plan.priced[k] = false;
  }
  if (all) plan.priced.assign(runs, false);
  if (unread.empty()) return plan;
  QuorvelMessageScope messages;  // the report of what is not priced and why
  quorvel_batch_print_unread(unread);
  if (all) {
    Fprintf(0,
            "No method is priced: a line reported above comes before the first method's name, "
            "where every method reads it\n");
  } else {
    for (int k = 0; k < runs; k++)
      if (!plan.priced[k])
        Fprintf(0, "The method %s of line %d is not priced: a line reported above belongs to it\n",
                occurrences[k].met->Name, quorvel_batch_file_line(occurrences[k].line));
  }
  fflush(stdout);
  return plan;
}

int quorvel_batch_report_late(const QuorvelInputLines lines, char action,
                              const QuorvelBatchPlan &plan) {
  std::vector<QuorvelUnreadLine> late;
  for (const QuorvelUnreadLine &u :
       quorvel_batch_unread(lines, action, static_cast<int>(plan.priced.size()))) {
    if (std::find(plan.reported.begin(), plan.reported.end(), u.file_line) != plan.reported.end())
      continue;
    // The lines of a method that was not priced were not read for it.
    if (u.block < 0 ? !plan.priced.empty() && std::find(plan.priced.begin(), plan.priced.end(),
                                                        true) == plan.priced.end()
                    : u.block < static_cast<int>(plan.priced.size()) && !plan.priced[u.block])
      continue;
    late.push_back(u);
  }
  return quorvel_batch_print_unread(late);
}

int FSelectTest(const QuorvelInputLines lines, int user, Planning *p, Pricing *pr, Option *o,
                Model *m, PricingMethod *met, DynamicTest **chosen) {
  (void)user;
  if (p->ActionType != 't') return 0;
  Fprintf(0, "\n_______________________TEST CHOICE:\n\n");
  if (pr->Test == nullptr || pr->Test[0] == nullptr) {
    Fprintf(0, "No test available!\n");
    return 1;
  }
  int line = -1;
  DynamicTest *t = named_test(lines, pr, o, m, met, &line);
  if (t == nullptr) {
    Fprintf(0, "No tests found, exiting....\n");
    return 1;
  }
  *chosen = t;
  t->Init(t, o);
  quorvel_batch_line_chosen(line);
  quorvel_batch_test_params(t);
  return 0;
}

int FGetTimeInfo(const QuorvelInputLines lines, int user, Planning *p, TimeInfo *ti) {
  (void)lines;
  if (p->ActionType != 'p') return 0;
  ti->Init(ti);
  if (user == 0) {
    ti->Par[TIME_INFO_CHOICE].Vvalue.V_INT = 1;
    return 0;
  }
  return ShowTimeInfo(2, p, ti);
}

int FMoreAction(const QuorvelInputLines lines, int *methodIndex) {
  if (*methodIndex >= QUORVEL_MAX_METHOD_INDEX) {
    Fprintf(0, "\n Max Number of Methds Reached!\n");
    return 1;
  }
  if (more_lines(lines, true) <= *methodIndex) return 1;
  (*methodIndex)++;
  return 0;
}
