// Interactive session menus: banner, asset class and action, results file,
// model, option, method and test menus, more methods, next session.
//
// Numbered entries are read as whole lines and whole numbers (123 is 123,
// never 12), and only numbers the menu listed are taken. A letter answer is
// the first character of its line; an answer the question does not take is
// refused on the spot with the answers it takes. At the end of the standard
// input every menu gives up: the record menus return 1, ChooseProduct and
// ChooseAction return '\0', MoreAction stops and NextSession ends the
// session loop as 'e' does.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/lookup.h"
#include "common/paths.h"
#include "common/screen_message.h"
#include "common/text_input.h"
#include "frontend/session.h"

namespace {

// One character of the standard input as typed (blanks before it and a CR
// before the line end dropped), the rest of its line dropped; '\n' for an
// empty line, EOF at the end of the input.
int read_char_drop_line() {
  std::string line;
  if (!quorvel_read_line(line)) return EOF;
  const size_t b = line.find_first_not_of(" \t");
  return b == std::string::npos ? '\n' : static_cast<unsigned char>(line[b]);
}

// A refused letter answer, with the answers the question takes. The
// refusal and its request of a new value are one message, on standard
// error; the program then reads the answer.
void bad_answer(const std::string &takes) {
  Fmessage("\nBad Choice: should be %s ! New value?: ", takes.c_str());
}

// Reads letter answers until the first character of a line is one of
// letters (case matters), which is returned; an empty line is read again
// without a message unless empty_is is not 0, which it then stands for.
// Another answer gets bad_answer(takes). EOF at the end of the input.
int read_letter(const std::string &letters, int empty_is, const std::string &takes) {
  for (;;) {
    const int c = read_char_drop_line();
    if (c == EOF) return EOF;
    if (c == '\n') {
      if (empty_is != 0) return empty_is;
      continue;
    }
    if (letters.find(static_cast<char>(c)) != std::string::npos) return c;
    bad_answer(takes);
  }
}

// The leading digits of text as a number (capped far above any menu).
bool leading_number(const std::string &text, int *value, size_t *digits) {
  size_t i = 0;
  long v = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    if (v < 1000000) v = v * 10 + (text[i] - '0');
    i++;
  }
  *digits = i;
  *value = static_cast<int>(v);
  return i > 0;
}

std::string trimmed(const std::string &s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) b++;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) e--;
  return s.substr(b, e - b);
}

void prompt(const char *text) {
  Fprintf(0, "%s", text);
  fflush(stdout);
}

void bad_choice(int n) {
  Fmessage("\nBad Choice: should range between 1 and %d ! New value?: ", n);
}

// A help path that does not fit is reported; the menu then has no help.
std::string bounded_path(const std::string &path, size_t limit) {
  if (path.size() >= limit) {
    Fmessage("%s\n", quorvel_error_text(PATH_TOO_LONG));
    return std::string();
  }
  return path;
}

// The numbers a menu lists, as a refusal names them: "1, 2, 5-8".
std::string listed_text(const std::vector<bool> &listed) {
  std::string text;
  const int n = static_cast<int>(listed.size());
  for (int k = 1; k <= n; k++) {
    if (!listed[k - 1]) continue;
    int last = k;
    while (last < n && listed[last]) last++;
    if (!text.empty()) text += ", ";
    text += std::to_string(k);
    if (last > k) text += (last == k + 1 ? ", " : "-") + std::to_string(last);
    k = last;
  }
  return text;
}

// Whether the listed numbers are exactly 1 to the menu's length.
bool all_listed(const std::vector<bool> &listed) {
  for (bool b : listed)
    if (!b) return false;
  return true;
}

// The refusal of a numbered menu's entry, naming the numbers it takes: a
// menu that lists 1 to its length says so in its range; another names its
// numbers, and extra the answers other than the numbers ("" when none).
void refuse_entry(const std::vector<bool> &listed, const char *extra) {
  if (all_listed(listed)) {
    bad_choice(static_cast<int>(listed.size()));
    return;
  }
  Fmessage("\nBad Choice: should be one of %s%s ! New value?: ", listed_text(listed).c_str(),
           extra);
}

// A whole number typed as the entry (digits only, at most a few of them).
bool whole_number(const std::string &entry, int *value) {
  size_t digits = 0;
  return leading_number(entry, value, &digits) && digits == entry.size() && digits <= 6;
}

// Numbered choice among count listed entries (method and test menus): the
// entry is taken when it is one of the listed numbers, refused otherwise.
// 0 at the end of the input.
int read_listed_choice(int count) {
  prompt("\nChoice?: ");
  const std::vector<bool> listed(static_cast<size_t>(count), true);
  std::string line;
  for (;;) {
    if (!quorvel_read_line(line)) return 0;
    const std::string entry = trimmed(line);
    if (entry.empty()) continue;
    int value = 0;
    if (whole_number(entry, &value) && value >= 1 && value <= count) return value;
    refuse_entry(listed, "");
  }
}

// The pricing's check of the option with the model; its reason for a
// refusal is shown on the screen only (the results file records runs).
int mixing_refused(Pricing *pr, Option *o, Model *m) {
  if (pr == nullptr || pr->ChkMix == nullptr) return 0;
  FILE *results = out_stream;
  out_stream = nullptr;
  QuorvelMessageScope message;
  const int r = pr->ChkMix(o, m);
  out_stream = results;
  return r;
}

// Cuts the results file back to the position mark (when known).
void drop_results_after(long mark) {
  if (out_stream == nullptr || mark < 0) return;
  fflush(out_stream);
  if (ftruncate(fileno(out_stream), mark) == 0) fseek(out_stream, mark, SEEK_SET);
}

void write_marker(const char *path, bool *ok) {
  FILE *f = path[0] != '\0' ? fopen(path, "w") : nullptr;
  if (f == nullptr) {
    *ok = false;
    return;
  }
  fputs("QUORVEL\n", f);
  *ok = fclose(f) == 0;
}

}  // namespace

void InputMode(int *user) { *user = 0; }

void WellcomeMsg(int mode) {
  Fprintf(mode, "*****************************************\n");
  Fprintf(mode, "\tWELCOME TO QUORVEL\n");
  Fprintf(mode, "*****************************************\n\n");
}

int ChooseProduct(void) {
  Fprintf(0, "______________ ASSET CHOICE: \n\n");
  for (const QuorvelAsset *a = quorvel_assets; a->name != nullptr; a++)
    Fprintf(0, "%-30s %c\n", a->name, a->label);
  prompt("\nChoice :? ");
  std::string letters, takes;
  for (const QuorvelAsset *a = quorvel_assets; a->name != nullptr; a++) {
    letters += a->label;
    takes += (takes.empty() ? "" : a[1].name == nullptr ? " or " : ", ") + std::string(1, a->label);
  }
  const int c = read_letter(letters, 0, takes);
  return c == EOF ? '\0' : c;
}

int ChooseAction(char letter) {
  if (letter != 'e') return 'p';
  prompt("\nPricing (p) or DynamicTest (t)?: ");
  const int c = read_letter("pt", 0, "p or t");
  return c == EOF ? '\0' : c;
}

namespace {
// The temporary stream that quorvel_results_deferred opened, until it is
// committed.
FILE *pending_results = nullptr;
}  // namespace

int quorvel_results_deferred(FILE **out) {
  if (*out != nullptr) {
    fclose(*out);
    *out = nullptr;
  }
  pending_results = tmpfile();
  if (pending_results == nullptr) return OutputFile(out);
  *out = pending_results;
  return 0;
}

int quorvel_results_commit(FILE **out) {
  if (pending_results == nullptr || *out != pending_results) return 0;
  FILE *tmp = pending_results;
  pending_results = nullptr;
  *out = nullptr;
  FILE *f = fopen(QUORVEL_OUT, "w");
  if (f == nullptr) {
    fclose(tmp);
    Fmessage("Unable to open output file\n");
    return 2;
  }
  rewind(tmp);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), tmp)) > 0) fwrite(buf, 1, n, f);
  fclose(tmp);
  fflush(f);
  *out = f;
  return 0;
}

int OutputFile(FILE **out) {
  if (*out != nullptr) {
    // A session that ended early left the file open.
    fclose(*out);
    *out = nullptr;
  }
  *out = fopen(QUORVEL_OUT, "w");
  if (*out == nullptr) {
    Fmessage("Unable to open output file\n");
    return 2;
  }
  return 0;
}

int SelectModel(int user, Planning *p, Model **models, Family *families, Pricing **pricings,
                Model **chosen) {
  char help[QUORVEL_MAX_PATH] = "";
  get_models_overview_helpfile(help);
  Fprintf(0, "\n_______________________MODEL CHOICE:\n\n");
  int n = 0;
  std::vector<bool> listed;
  for (Model **m = models; m != nullptr && *m != nullptr; m++, n++) {
    const bool ok = Quorvel_model_has_products(*m, families, pricings) == 0;
    listed.push_back(ok);
    if (ok) Fprintf(0, "%-20s %d\n", (*m)->ID, n + 1);
  }
  bool any = false;
  for (bool b : listed) any = any || b;
  if (!any) {
    Fmessage("No models available!\n");
    return 1;
  }
  prompt("\nChoice (h or any letter for help)?: ");
  std::string line;
  int k = 0;
  // The help document is opened once per question: further letters are
  // refused like any other entry the menu does not take.
  bool help_opened = false;
  for (;;) {
    if (!quorvel_read_line(line)) return 1;
    const std::string entry = trimmed(line);
    if (entry.empty()) continue;
    const unsigned char first = static_cast<unsigned char>(entry[0]);
    if (std::isalpha(first) && !help_opened) {
      help_opened = true;
      quorvel_show_help(help);
      prompt("\nNew value?: ");
      continue;
    }
    if (!whole_number(entry, &k) || k < 1 || k > n || !listed[k - 1]) {
      refuse_entry(listed, "");
      continue;
    }
    break;
  }
  Fprintf(0, "\n");
  *chosen = models[k - 1];
  Model *m = *chosen;
  // The values a failed session left, when it priced this model.
  m->Init(m);
  quorvel_restore_model_edits(m);
  return m->Get != nullptr ? m->Get(user, p, m) : Get_model_gen(user, p, m);
}

int SelectOption(int user, Planning *p, Family *families, Model *m, Pricing **pricings,
                 Option **chosen) {
  for (;;) {
    Fprintf(0, "\n_______________________OPTION CHOICE:\n\n");
    bool shown = false;
    for (Family *fam = families; fam != nullptr && *fam != nullptr; fam++) {
      Option **options = *fam;
      if (options[0] == nullptr || MatchingPricing(m, options[0], pricings) != 0) continue;
      shown = true;
      const std::string id = options[0]->ID;
      // The family's document; its path must stay below 540 characters.
      char family_help[QUORVEL_MAX_PATH] = "";
      get_family_helpfile(id.c_str(), family_help);
      const std::string help = bounded_path(family_help, 540);

      Fprintf(0, "\nFamily %s\n", id.c_str());
      int len = 0;
      std::vector<bool> listed;
      for (Option **o = options; *o != nullptr; o++, len++) {
        const bool ok = Quorvel_match_model_option(m, *o, pricings) == 0;
        listed.push_back(ok);
        if (ok) Fprintf(0, "%-20s %d\n", (*o)->Name, len + 1);
      }
      prompt("\nChoice (0 for NextFamily, h for help)?: ");
      std::string line;
      int k = -1;
      bool help_opened = false;
      for (;;) {
        if (!quorvel_read_line(line)) return 1;
        const std::string entry = trimmed(line);
        if (entry.empty()) continue;
        if (whole_number(entry, &k) && (k == 0 || (k <= len && listed[k - 1]))) break;
        if ((entry == "h" || entry == "H") && !help_opened) {
          help_opened = true;
          quorvel_show_help(help.c_str());
          prompt("\nNew value?: ");
          continue;
        }
        refuse_entry(listed, " (0 for NextFamily, h for help)");
      }
      Fprintf(0, "\n");
      if (k == 0) {
        Fprintf(0, "\n");
        continue;
      }
      *chosen = options[k - 1];
      Option *o = *chosen;
      // The option and the model must also fit together for the pricing
      // (a maturity after the model's date, ...): when they do not, the
      // pricing's check says why and the option's dialogue is run again
      // with the values typed so far, rather than ending the session.
      Pricing *pr = quorvel_find_pricing(m, o, pricings);
      o->Init(o, m);
      quorvel_restore_option_edits(o);
      for (;;) {
        const long mark = out_stream != nullptr ? ftell(out_stream) : -1;
        const int r =
            o->Get != nullptr && o->Get != Get_option_gen
                ? o->Get(user, p, o, m)
                : quorvel_get_option_mixed(user, p, o, m, pr != nullptr ? pr->ChkMix : nullptr);
        if (r != 0) return r;
        if (mixing_refused(pr, o, m) == 0) return 0;
        if (feof(stdin)) return 1;
        // The results file keeps only the option that is priced.
        drop_results_after(mark);
        Fmessage("\nPlease correct.\n\n");
      }
    }
    Fprintf(0, "No more families!\n");
    // No family of the class has a pricing with this model: nothing to offer.
    if (!shown) return 1;
  }
}

int SelectMethod(int user, Planning *p, Pricing *pr, Option *o, Model *m, PricingMethod **chosen) {
  Fprintf(0, "\n_______________________METHOD CHOICE:\n\n");
  std::vector<PricingMethod *> offered;
  for (PricingMethod **met = pr->Methods; met != nullptr && *met != nullptr; met++)
    if ((*met)->ChkOpt(o, m) == 0) {
      offered.push_back(*met);
      Fprintf(0, "%-30s %d\n", (*met)->Name, static_cast<int>(offered.size()));
    }
  if (offered.empty()) {
    Fmessage("No methods available!\n");
    return 1;
  }
  const int k = read_listed_choice(static_cast<int>(offered.size()));
  if (k == 0) return 1;
  Fprintf(0, "\n");
  *chosen = offered[k - 1];
  (*chosen)->Init(*chosen, o);
  quorvel_restore_method_edits(*chosen);
  return GetMethod(user, p, pr, *chosen, o);
}

int SelectTest(int user, Planning *p, Pricing *pr, Option *o, Model *m, PricingMethod *met,
               DynamicTest **chosen) {
  if (p->ActionType != 't') return 0;
  Fprintf(0, "\n_______________________TEST CHOICE:\n\n");
  std::vector<DynamicTest *> offered;
  for (DynamicTest **t = pr->Test; t != nullptr && *t != nullptr; t++)
    if ((*t)->ChkTest(o, m, met) == 0) {
      offered.push_back(*t);
      Fprintf(0, "%s: %d\n", (*t)->Name, static_cast<int>(offered.size()));
    }
  if (offered.empty()) {
    Fmessage("No test available!\n");
    return 1;
  }
  const int k = read_listed_choice(static_cast<int>(offered.size()));
  if (k == 0) return 1;
  Fprintf(0, "\n");
  *chosen = offered[k - 1];
  return GetTest(user, p, pr, o, *chosen);
}

int MoreAction(int *counter) {
  if (*counter >= QUORVEL_MAX_METHOD_INDEX) {
    Fprintf(0, "\n Max Number of Methds Reached!\n");
    return 1;
  }
  prompt("\nMore Methods (ok: Return, no: n)?: ");
  // Return or 'y' asks for another method.
  const int c = read_letter("ny", '\n', "Return or n");
  if (c == EOF || c == 'n') return 1;
  (*counter)++;
  return 0;
}

int NextSession(Planning *p, char action, int mode) {
  bool ok = true;
  if (action == 't' || p->NbIter >= 1) {
    write_marker(QUORVEL_LOG, &ok);
    if (!ok) {
      Fmessage("Unable to open the log file\n");
      return 2;
    }
  }
  Fprintf(mode, "\nNext Session?(n next session, e to exit)\n");
  fflush(stdout);
  if (read_letter("ne", 0, "n or e") == 'n') return 0;
  // 'e', or the end of the input.
  write_marker(SESSION_LOG, &ok);
  if (!ok) {
    Fmessage("Unable to open the session file\n");
    return 2;
  }
  return 1;
}
