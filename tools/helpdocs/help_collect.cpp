// The documents of the registries: one per model, option family, option,
// pricing method (per pricing), dynamic test (per pricing), the time
// settings and the two overviews, each at the path the program builds for
// it, with a text made from the records, the model domains, the leading
// comments of the sources and the accuracy table.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/lookup.h"
#include "common/model_domain.h"
#include "common/paths.h"
#include "common/planning.h"
#include "common/var.h"
#include "opt/STDc/STDc.h"
#include "tools/catalogue/accuracy.h"
#include "tools/helpdocs/help_documents.h"

namespace {

// ------------------------------------------------------------ small texts

std::string tex(const std::string &s) { return latex_text(s); }
// Only the name goes through latex_text. The surrounding \texttt command is added afterwards, so
// it stays a command instead of being escaped as text. Pass plain text here, not a string that is
// already LaTeX.
std::string code(const std::string &s) { return "\\texttt{" + latex_text(s) + "}"; }
// Building a std::string from a null pointer is undefined behaviour, and record fields such as
// Vname and Name are C strings. Wrapping them in nz turns a missing one into an empty text.
const char *nz(const char *s) { return s != nullptr ? s : ""; }

// The shortest text that reads back as x: fixed-point where that is short
// (100, 0.05), else with an exponent (1e-08).
std::string number(double x) {
  // NaN has to be caught before the loops below: it compares unequal to itself, so no printed form
  // would pass the read-back test.
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  char buf[64];
  const double a = std::fabs(x);
  // Zero and magnitudes from 1e-4 up to 1e15 are tried in fixed point with 0 to 10 decimals, and
  // the first text that reads back exactly wins. For 0.05 the tries "0" and "0.1" fail and "0.05"
  // is returned. A value such as 1/3, which ten decimals do not reproduce, falls through to the
  // loop below.
  if (a == 0 || (a >= 1e-4 && a < 1e15))
    for (int decimals = 0; decimals <= 10; decimals++) {
      snprintf(buf, sizeof buf, "%.*f", decimals, x);
      if (std::strtod(buf, nullptr) == x) return buf;
    }
  // Seventeen significant digits are enough to restore a double exactly, so this loop ends with a
  // faithful text in buf. 1e-8 matches at one digit as "1e-08", and 1/3 at sixteen as
  // "0.3333333333333333".
  for (int digits = 1; digits <= 17; digits++) {
    snprintf(buf, sizeof buf, "%.*g", digits, x);
    if (std::strtod(buf, nullptr) == x) break;
  }
  return buf;
}

// A computed quantity (a deviation, a tolerance) to 6 significant digits.
std::string quantity(double x) {
  char buf[64];
  // Rounds without a read-back test, unlike number(): 0.123456789 prints as 0.123457. Use it for
  // computed results and keep number() for parameter values, whose text should give back the same
  // double.
  snprintf(buf, sizeof buf, "%.6g", x);
  return buf;
}

std::string lower(std::string s) {
  // std::tolower is undefined for negative values other than EOF, and plain char may be signed, so
  // each byte is widened through unsigned char first.
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool contains(const std::string &text, const char *part) {
  return text.find(part) != std::string::npos;
}

std::string read_text(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened adds nothing to the stream, so the result is the same empty
  // string as for an empty file. Callers see no error, only a source without text.
  s << f.rdbuf();
  return s.str();
}

// A paragraph of a leading comment as LaTeX: its prose, and each of its
// indented lines (formulas) on a line of its own.
std::string comment_paragraph(const std::string &paragraph) {
  std::string out;
  size_t from = 0;
  char kind = ' ';  // what starts the part: ' ' the first, '\n' a formula, '\r' prose
  // The bound is <= so that an empty paragraph, or the empty part after a final separator, still
  // gets one pass. The loop ends because from moves to one past end each time, which exceeds the
  // size once no separator is left.
  while (from <= paragraph.size()) {
    size_t end = paragraph.find_first_of("\n\r", from);
    if (end == std::string::npos) end = paragraph.size();
    const std::string part = paragraph.substr(from, end - from);
    if (kind == ' ')
      out += tex(part);
    else if (!part.empty())
      out +=
          (kind == '\n' ? "\\\\\n\\hspace*{2em}\\texttt{" + tex(part) + "}" : "\\\\\n" + tex(part));
    // The separator that ends this part decides the layout of the next one, so it is kept across
    // the pass. In "A\nB\rC", A is written plainly, B becomes an indented typewriter line and C
    // goes back to prose on a new line.
    if (end < paragraph.size()) kind = paragraph[end];
    from = end + 1;
  }
  return out;
}

// The sentences of a text without those that only restate the record's
// place ("Positions of the model parameters.", "STD option CallEuro.").
std::string without_sentences(std::string text, const std::vector<std::string> &starts) {
  for (const std::string &start : starts) {
    for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at)) {
      // A match counts only at the start of the text or after a space, so a phrase inside a longer
      // word is left alone. Stepping at forward is needed here, otherwise find would return the
      // same rejected place forever.
      if (at != 0 && text[at - 1] != ' ') {
        at++;
        continue;
      }
      // The whole sentence that begins at the match is cut, with the spaces after it. The next
      // sentence then starts at the same index, where the search resumes. "Positions of the model
      // parameters. Equity model." becomes "Equity model."
      const std::string rest = text.substr(at);
      const std::string sentence = opening_sentence(rest);
      size_t end = at + sentence.size();
      while (end < text.size() && text[end] == ' ') end++;
      text.erase(at, end - at);
    }
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// ------------------------------------------------------- model domains

// The domain a model's check enforces, as its check states it.
struct CapturedDomain {
  // Stays null until a check reports a domain. model_domain compares it with the model it asked
  // about, which tells "no domain reported" apart from a domain that simply has no bounds.
  const Model *model = nullptr;
  std::vector<DomainBound> bounds;
  std::vector<CorrelationBlock> blocks;
  // Records only that the check has rules between parameters. A function cannot be turned into
  // prose, so model_document takes the wording from model_relation_rules and reports a problem if
  // there is none.
  bool relations = false;
};

// The observer is a plain function with no argument for a destination, so the check's findings
// pass through this single slot. It holds one result at a time, and captures must therefore not
// overlap.
CapturedDomain &captured() {
  static CapturedDomain c;
  return c;
}

void observe_domain(const Model *m, const ModelDomain &d) {
  CapturedDomain &c = captured();
  c.model = m;
  // The bounds and blocks are copied, so the captured domain does not depend on how long the check
  // keeps its own ModelDomain alive.
  c.bounds.assign(d.bounds.begin(), d.bounds.end());
  c.blocks.assign(d.blocks.begin(), d.blocks.end());
  c.relations = d.relations != nullptr;
}

// Runs the model's check on its defaults to read its domain (the model is
// initialised). Empty when the model's check has no domain.
CapturedDomain model_domain(Model *m) {
  // The slot is cleared first. Without this, a model whose check reports nothing would leave the
  // previous model's domain in place.
  captured() = CapturedDomain{};
  quorvel_set_model_domain_observer(observe_domain);
  Planning plan{};
  ResetPlanning(&plan);
  if (m->Check != nullptr) m->Check(1, &plan, m);
  // The observer is installed only around this one check. Removing it keeps later checks in the
  // same run from overwriting the slot.
  quorvel_set_model_domain_observer(nullptr);
  CapturedDomain c = captured();
  // A check that reported no domain leaves the pointer null, and one that reported for another
  // record leaves a different pointer. Both cases give an empty domain rather than bounds that
  // belong elsewhere.
  if (c.model != m) c = CapturedDomain{};
  return c;
}

// ------------------------------------------------------------ parameters

// What the program reads for a parameter of the code: the range its value
// check enforces.
std::string code_domain(const VAR &v) {
  // Types listed here have their own wording, and the remaining ones take the text of
  // quorvel_range_text. This describes the type only: add_param may replace it with a range that a
  // method or option checks itself.
  switch (v.Vtype) {
    case QUORVEL_INTEGERTYPE:
    case QUORVEL_PADETYPE:
      return "an integer";
    case QUORVEL_REALTYPE:
      return "a number";
    case QUORVEL_COUNTTYPE:
      return "a whole number";
    case QUORVEL_BOOLTYPE:
      return "0 (no) or 1 (yes)";
    case QUORVEL_VECTORTYPE: {
      // The length is read from the vector the parameter holds now, so the record must be
      // initialised before its table is made. A default of three entries gives "3 numbers", and a
      // missing vector gives the general wording.
      const KovaVect *x = v.Vvalue.V_VECT;
      return x != nullptr ? std::to_string(x->size) + " numbers" : "a list of numbers";
    }
    case QUORVEL_INTVECTORTYPE: {
      const KovaVectInt *x = v.Vvalue.V_INTVECT;
      return x != nullptr ? std::to_string(x->size) + " integers" : "a list of integers";
    }
    case QUORVEL_MATRIXTYPE: {
      const KovaMat *a = v.Vvalue.V_MAT;
      return a != nullptr
                 ? std::to_string(a->m) + " x " + std::to_string(a->n) + " numbers, row after row"
                 : "a matrix";
    }
    default:
      return quorvel_range_text(v.Vtype);
  }
}

// The range that the method's own source enforces on its count parameter
// `name` through one of the size kits (common/size_limits.h), read from the
// kit's call that names the parameter: its least value, and what bounds the
// largest. "" when the source names the parameter in no kit call.
std::string count_range_of(const std::string &source, const std::string &name) {
  // The size kits receive the parameter's name as a string literal, so the comparison includes the
  // quotes. Looking for "N" therefore does not match an argument "N Paths".
  const std::string quoted = "\"" + name + "\"";
  auto args_of = [&](size_t open) {
    // The call's arguments, split at the commas outside parentheses.
    std::vector<std::string> args(1);
    // Commas split arguments only at depth 0. The test for a closing parenthesis also lowers the
    // depth, and stops only at the one that closes the call itself. From (m, "N", f(a, b), 10)
    // come the four texts m, "N", f(a, b) and 10.
    int depth = 0;
    for (size_t i = open + 1; i < source.size(); i++) {
      const char c = source[i];
      if (c == '(') depth++;
      if (c == ')' && depth-- == 0) break;
      if (c == ',' && depth == 0) {
        args.emplace_back();
        continue;
      }
      // Newlines are dropped so that a call wrapped over several lines reads like one on a single
      // line. The indentation this leaves at the ends of an argument is trimmed below.
      if (c != '\n') args.back() += c;
    }
    for (std::string &a : args) {
      const size_t b = a.find_first_not_of(' '), e = a.find_last_not_of(' ');
      a = b == std::string::npos ? "" : a.substr(b, e - b + 1);
    }
    return args;
  };
  // Only a bound written as plain digits can be quoted in the document. A named constant or an
  // expression is rejected, because its text would mean nothing to a reader of the help.
  auto whole = [](const std::string &a) {
    return !a.empty() && a.find_first_not_of("0123456789") == std::string::npos;
  };
  const std::string mc =
      "within the Monte Carlo work budget of about a minute (paths times steps times the work of "
      "a step; a larger count is refused with the largest it takes)";
  const std::string grid =
      "within the grid work budget of about a minute (a larger count is refused with the largest "
      "it takes)";
  for (const char *kit : {"quorvel_mc_work_check(", "quorvel_mc_paths_check(",
                          "quorvel_count_range_check(", "quorvel_grid_steps_check("}) {
    for (size_t at = source.find(kit); at != std::string::npos; at = source.find(kit, at + 1)) {
      // Each kit string ends with its opening parenthesis, so its length less one, added to the
      // match, is the index of that parenthesis, which args_of expects.
      const std::vector<std::string> a = args_of(at + std::strlen(kit) - 1);
      const std::string k = kit;
      if (k == "quorvel_mc_work_check(" && a.size() >= 7) {
        // This kit covers two counts in one call: the name in argument 1 has its least value in
        // argument 3, while the name in argument 4 is described as starting from 1. Indices count
        // from 0, and the size test above keeps both reads in range.
        if (a[1] == quoted && whole(a[3])) return "a whole number from " + a[3] + ", " + mc;
        if (a[4] == quoted) return "a whole number from 1, " + mc;
      } else if (k == "quorvel_mc_paths_check(" && a.size() >= 4 && a[1] == quoted) {
        // The least value is an optional fifth argument of this kit, and a call that leaves it out
        // is described as starting from 1.
        const std::string lo = a.size() >= 5 ? a[4] : "1";
        if (whole(lo)) return "a whole number from " + lo + ", " + mc;
      } else if (k == "quorvel_grid_steps_check(" && a.size() >= 5 && a[1] == quoted &&
                 whole(a[3])) {
        return "a whole number from " + a[3] + ", " + grid;
      } else if (k == "quorvel_count_range_check(" && a.size() >= 6 && a[1] == quoted &&
                 whole(a[3])) {
        // With two literal bounds, say 3 and 500, the text is "a whole number from 3 to 500". When
        // only the least value is a literal, the largest is described as computed by the method.
        if (whole(a[4])) return "a whole number from " + a[3] + " to " + a[4];
        return "a whole number from " + a[3] +
               ", up to a largest count the method computes from its inputs and states when it "
               "refuses one";
      }
    }
  }
  return "";
}

// What a method prints (on either stream) when its count parameter number
// `index` is 0, with every other parameter at its value: its checks'
// refusals, which state the range they enforce. The method runs in a child
// process, so that a method that takes 0 and then fails or runs long harms
// nothing (its computation is stopped half a second after its check: a
// refusal comes before any pricing); "" when the child cannot be started.
constexpr char kCheckedMark = '\x1e';

std::string said_at_zero(PricingMethod *met, Option *o, Model *m, int index) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  // Text still buffered in stdio would be copied into the child by fork and then flushed by it
  // into the pipe, where it would look like the method's own words. Both streams are therefore
  // emptied first.
  fflush(stdout);
  fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return "";
  }
  if (pid == 0) {
    close(fds[0]);
    // Both output streams go to the same pipe, so a refusal is caught whether the method prints it
    // to stdout or to stderr.
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    VAR &v = met->Par[index];
    // The child works on its own copy of the memory, so writing 0 here leaves the parent's
    // parameter unchanged. A parameter stored neither as long nor as int cannot be tried, and the
    // child leaves without printing anything.
    if (long *n = quorvel_value_field<long>(v))
      *n = 0;
    else if (int *k = quorvel_value_field<int>(v))
      *k = 0;
    else
      _exit(0);
    // The child may be killed in the middle of its computation, and text held in a stdio buffer
    // would be lost with it. Unbuffered output reaches the pipe as it is printed.
    setvbuf(stdout, nullptr, _IONBF, 0);
#ifndef __SANITIZE_ADDRESS__
    // A count of 0 that a method takes into a size of its storage stops
    // at 4 GB of address space rather than filling the memory.
    const rlimit space{4ull << 30, 4ull << 30};
    setrlimit(RLIMIT_AS, &space);
#endif
    // The method's check, then its computation whatever the check said: a
    // size check inside the computation states the range with both ends,
    // which the check before it may not (its rule on sample counts).
    Planning plan{};
    ResetPlanning(&plan);
    if (met->Check != nullptr) met->Check(1, &plan, met);
    // The check has said all it says: the parent waits for this mark with
    // a generous limit (a loaded machine may be slow to run the child), and
    // then half a second more for what the computation says.
    fflush(stdout);
    // The check's words must be in the pipe before the mark, which is written straight to the
    // descriptor and bypasses stdio. Otherwise the parent could shorten its wait too early.
    fflush(stderr);
    if (write(1, &kCheckedMark, 1) != 1) _exit(0);
    met->Compute(o->OptionParams, m->ModelParams, met);
    // _exit ends the child without running the exit handlers or flushing the streams it inherited
    // from the parent.
    _exit(0);
  }
  // The parent has to give up its own write end. While any write end is open, read would not
  // report end of file after the child has finished.
  close(fds[1]);
  std::string said;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool open_end = true, checked = false;
  // The size limit stops the collection for a method that prints without end. It is tested before
  // each read, so the text may exceed 65536 bytes by part of one 4096-byte block.
  while (open_end && said.size() < 65536) {
    // The first mark changes the regime once: it is removed from the text and the deadline becomes
    // half a second from now, replacing whatever remained of the twenty seconds.
    if (!checked && said.find(kCheckedMark) != std::string::npos) {
      checked = true;
      said.erase(said.find(kCheckedMark), 1);
      deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd pf{fds[0], POLLIN, 0};
    // A result of 0 is a timeout and a negative one an error. Both end the collection, and what
    // was read so far is still returned.
    if (poll(&pf, 1, static_cast<int>(left)) <= 0) break;
    char buf[4096];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0)
      open_end = false;
    else
      said.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  // The kill is sent whether or not the child has finished. A finished child keeps its process
  // number until waitpid collects it, so the signal cannot reach an unrelated process, and waitpid
  // then leaves no zombie behind.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  // The loop removes the mark at the start of the pass after it arrives. If the same read also
  // takes the text to the size limit, that pass does not happen, so the mark is looked for once
  // more.
  if (const size_t mark = said.find(kCheckedMark); mark != std::string::npos) said.erase(mark, 1);
  return said;
}

// The unit of a parameter where its name or code states one.
std::string unit_of(const VAR &v) {
  // The tests run on the lower-case name and the first hit wins, so their order matters. "Annual
  // Interest Rate" gives "% per year" before the more general percent test is reached. A name that
  // states no unit leaves the table cell empty.
  const std::string name = lower(nz(v.Vname));
  if (name.rfind("annual", 0) == 0 && contains(name, "rate")) return "% per year";
  if (contains(name, "(bp)") || contains(name, " bp") || contains(name, "basis point"))
    return "basis points";
  if (contains(name, "(ms)")) return "milliseconds";
  if (contains(name, "(%)") || contains(name, " in %")) return "%";
  if (v.Vtype == QUORVEL_DATETYPE || contains(name, "maturity")) return "years";
  return "";
}

std::string vector_text(const double *x, int n) {
  std::string s = "(";
  // Up to 12 entries are written in full. From 13 on only the first ten appear, with the total: 13
  // entries end in ", ... (13 entries)". The shortening thus hides at least three values.
  const int shown = n <= 12 ? n : 10;
  for (int i = 0; i < shown; i++) s += (i > 0 ? ", " : "") + number(x[i]);
  if (shown < n) s += ", ... (" + std::to_string(n) + " entries)";
  return s + ")";
}

// The value of a parameter as the user sees it.
std::string value_text(const VAR &v, const std::string &data_dir) {
  switch (quorvel_storage_kind(v.Vtype)) {
    case QUORVEL_STORE_INT:
      return std::to_string(v.Vvalue.V_INT);
    case QUORVEL_STORE_ENUM: {
      // The stored integer is a key of the enumeration, not a position in its list. A key without
      // a member is printed as a bare number.
      const QuorvelEnumMember *m = lookup_quorvel_enum(&v, v.Vvalue.V_INT);
      return std::to_string(v.Vvalue.V_INT) +
             (m != nullptr ? std::string(" (") + m->label + ")" : "");
    }
    case QUORVEL_STORE_DOUBLE:
      return number(v.Vvalue.V_DOUBLE);
    case QUORVEL_STORE_LONG:
      return std::to_string(v.Vvalue.V_LONG);
    case QUORVEL_STORE_PATH: {
      std::string path = nz(v.Vvalue.V_FILENAME);
      // A file below the data directory is shown relative to it, so the document does not depend
      // on where the program is installed. With data_dir "/q/data", "/q/data/a.txt" becomes
      // "data/a.txt". The slash in the comparison keeps "/q/data2/a.txt" as it is.
      if (!data_dir.empty() && path.rfind(data_dir + "/", 0) == 0)
        path = "data/" + path.substr(data_dir.size() + 1);
      return path;
    }
    case QUORVEL_STORE_VECT: {
      const KovaVect *x = v.Vvalue.V_VECT;
      return x != nullptr ? vector_text(x->array, x->size) : "";
    }
    case QUORVEL_STORE_INTVECT: {
      const KovaVectInt *x = v.Vvalue.V_INTVECT;
      if (x == nullptr) return "";
      // Copying to doubles lets integer lists share vector_text. Every int is exact as a double,
      // so number() prints it without decimals.
      std::vector<double> d(x->array, x->array + x->size);
      return vector_text(d.data(), x->size);
    }
    case QUORVEL_STORE_MAT: {
      const KovaMat *a = v.Vvalue.V_MAT;
      if (a == nullptr) return "";
      // A matrix is written out up to 16 entries, so 4 x 4 still appears in full while 5 x 4 gives
      // only its dimensions. Entries are read row after row, with rows separated by semicolons, as
      // in "(1 0.5; 0.5 1)".
      if (a->m * a->n > 16) return std::to_string(a->m) + " x " + std::to_string(a->n) + " matrix";
      std::string s = "(";
      for (int i = 0; i < a->m; i++) {
        if (i > 0) s += "; ";
        for (int j = 0; j < a->n; j++) s += (j > 0 ? " " : "") + number(a->array[i * a->n + j]);
      }
      return s + ")";
    }
    default:
      return "";
  }
}

// The cells are escaped when add_param fills them, and param_table joins them as they are. Text
// put here unescaped could break the table, and text escaped again would show its commands.
struct ParamRow {
  std::string name, value, domain, unit;  // LaTeX
  std::string meaning;                    // LaTeX; "" when the table has no meanings
};

// The fields work in two directions. The caller sets the sources of meanings and the checked
// ranges before the first add_param. Rows, flags and missing meanings are then collected, and read
// once all parameters have been added.
struct ParamTable {
  std::vector<ParamRow> rows;
  bool compound = false;      // a row belongs to a compound parameter
  bool enum_members = false;  // a row belongs to one choice of an enumeration
  // An option's table: the family whose parameter meanings the rows take
  // (empty: no meanings), the names that have none, and the ranges an
  // option's own check enforces beyond the value's type, by name.
  std::string meanings_of;
  // A method's table: the method whose parameter meanings the rows take.
  std::string method_meanings_of;
  // Names are collected with their prefix instead of being reported here, because add_param does
  // not know which record it serves. The option and method documents turn each one into a problem.
  std::vector<std::string> without_meaning;
  // Looked up by the plain parameter name without any prefix, so an entry also applies to a
  // parameter of that name inside a compound or an enumeration choice.
  std::map<std::string, std::string> checked_range;
};

// Rows of one parameter (and of the parameters it holds). extra: what the
// model's domain adds to the range, by parameter.
void add_param(const VAR &v, const std::string &prefix, const std::string &extra,
               const std::string &data_dir, ParamTable *t) {
  if (v.Viterable == QUORVEL_HIDDEN || v.Vtype == QUORVEL_NULLTYPE) return;
  const int code_ = v.Vtype;
  if (code_ == QUORVEL_PAYOFF1TYPE || code_ == QUORVEL_PAYOFF2TYPE ||
      code_ == QUORVEL_PAYOFFNDTYPE || code_ == QUORVEL_VARLISTTYPE) {
    // A compound parameter gets no row of its own: its writable members are listed instead, with
    // its name in front, as in "Payoff / Strike". The recursion handles compounds inside
    // compounds. The model's extra range text is not passed down, since it is stored by top-level
    // index.
    const VAR *list = quorvel_sub_list(&v);
    for (const VAR *w = list; w != nullptr && w->Vtype != QUORVEL_NULLTYPE; w++)
      if (w->Vreadonly == 0) {
        t->compound = true;
        add_param(*w, prefix + nz(v.Vname) + " / ", "", data_dir, t);
      }
    return;
  }
  // Read-only values are left out because the user cannot set them. The test comes after the
  // compound branch, so the members of a compound are judged by their own flags, not by that of
  // the compound.
  if (v.Vreadonly != 0) return;
  ParamRow row;
  row.name = tex(prefix + nz(v.Vname));
  row.value = tex(value_text(v, data_dir));
  std::string domain = code_domain(v);
  std::vector<const QuorvelEnumMember *> with_params;
  if (code_ == QUORVEL_ENUMTYPE && v.Venum != nullptr && v.Venum->members != nullptr) {
    // The choices replace the general range, as in "one of: 0 Call; 1 Put". Choices that bring
    // parameters of their own are remembered, so that those parameters can follow this row.
    domain = "one of:";
    for (const QuorvelEnumMember *m = v.Venum->members; m->label != nullptr; m++) {
      domain +=
          std::string(m == v.Venum->members ? " " : "; ") + std::to_string(m->key) + " " + m->label;
      if (m->nvar > 0) with_params.push_back(m);
    }
  }
  // A range that the record's own check enforces replaces the range of the type, and also a list
  // of choices built just above.
  const auto checked = t->checked_range.find(nz(v.Vname));
  if (checked != t->checked_range.end()) domain = checked->second;
  // extra arrives already as LaTeX from the caller, so only domain is escaped here.
  row.domain = tex(domain) + (extra.empty() ? "" : "; " + extra);
  row.unit = tex(unit_of(v));
  // An option's table sets meanings_of and a method's table method_meanings_of. Model, test and
  // time tables set neither, so their rows have no meaning and nothing is reported as missing for
  // them.
  if (!t->meanings_of.empty()) {
    const std::string meaning = option_parameter_meaning(t->meanings_of, nz(v.Vname));
    if (meaning.empty())
      t->without_meaning.push_back(prefix + nz(v.Vname));
    else
      row.meaning = tex("Meaning: " + meaning + ".");
  } else if (!t->method_meanings_of.empty()) {
    const std::string meaning = method_parameter_meaning(t->method_meanings_of, nz(v.Vname));
    if (meaning.empty())
      t->without_meaning.push_back(prefix + nz(v.Vname));
    else
      row.meaning = tex("Meaning: " + meaning + ".");
  }
  t->rows.push_back(row);
  // The parameters that come with a choice, whichever choice is made.
  for (const QuorvelEnumMember *m : with_params)
    for (int k = 0; k < m->nvar && k < 2; k++) {
      // At most two parameters are read for each choice, even if nvar is larger. Their rows come
      // after the row of the enumeration, because that row was pushed before this loop.
      t->enum_members = true;
      add_param(m->Par[k], prefix + nz(v.Vname) + " = " + m->label + ": ", "", data_dir, t);
    }
}

std::string param_table(const ParamTable &t) {
  if (t.rows.empty()) return "No parameters.\\par\n";
  std::string s =
      "\\begin{longtable}{@{}L{0.28}L{0.16}L{0.36}L{0.12}@{}}\n"
      "\\textbf{Parameter} & \\textbf{Default} & \\textbf{Values taken} & \\textbf{Unit}\\\\\n"
      "\\hline\n\\endhead\n";
  for (const ParamRow &r : t.rows) {
    s += r.name + " & " + r.value + " & " + r.domain + " & " + r.unit + "\\\\\n";
    // The meaning takes a table row of its own across the four columns, directly under its
    // parameter, which leaves the narrow columns for the short entries.
    if (!r.meaning.empty())
      s += "\\multicolumn{4}{@{}L{0.97}@{}}{\\small\\quad " + r.meaning + "}\\\\[2pt]\n";
  }
  s += "\\end{longtable}\n";
  if (t.compound)
    s += "A parameter written \\emph{Compound / Name} belongs to a compound parameter of the "
         "option; a batch file sets it with a line that names the compound first "
         "(\\texttt{m Payoff Strike 110}).\\par\n";
  if (t.enum_members)
    s += "A parameter written \\emph{Name = choice: Parameter} comes with that choice of an "
         "enumeration. It is set in the interactive menus (and the interpreter plug-in) after the "
         "choice; a batch file sets the choice only, and the parameter keeps its default.\\par\n";
  return s;
}

// --------------------------------------------------------------- results

// What a result's name means; "" when the name says it alone.
std::string result_meaning(const std::string &name) {
  struct Meaning {
    const char *name;
    const char *meaning;
  };
  // These names are compared exactly, capitals included, before any of the looser patterns below.
  // "Error Delta" is thus settled here and does not reach the general test for "error".
  static const Meaning exact[] = {
      {"Price", "price of the option at the current date"},
      {"Delta", "derivative of the price with respect to the spot (the hedge ratio)"},
      {"Gamma", "second derivative of the price with respect to the spot"},
      {"Vega", "derivative of the price with respect to the volatility"},
      {"Theta", "derivative of the price with respect to time"},
      {"Rho", "derivative of the price with respect to the interest rate"},
      {"Error Price", "standard error of the price (Monte Carlo)"},
      {"Price Error", "standard error of the price (Monte Carlo)"},
      {"MC Error", "standard error of the price (Monte Carlo)"},
      {"Error Delta", "standard error of the delta (Monte Carlo)"},
      {"Delta Error", "standard error of the delta (Monte Carlo)"},
      {"Inf Price", "lower end of the confidence interval of the price"},
      {"Sup Price", "upper end of the confidence interval of the price"},
      {"Inf Delta", "lower end of the confidence interval of the delta"},
      {"Sup Delta", "upper end of the confidence interval of the delta"},
      {"Price(bp)", "price as a spread in basis points (one per tranche for a CDO)"},
      {"D_leg", "value of the default leg (one per tranche)"},
      {"P_leg", "value of the premium leg of one basis point (one per tranche)"},
      {"Default Leg", "value of the default leg"},
      {"Premium Leg", "value of the premium leg"},
      {"MeanTime(ms)", "mean processor time of one computation, in milliseconds"},
      {"Mean_P&l", "mean of the hedging profit and loss over the paths"},
      {"Var_P&l", "variance of the hedging profit and loss"},
      {"Min_P&l", "smallest hedging profit and loss over the paths"},
      {"Max_P&l", "largest hedging profit and loss over the paths"},
  };
  for (const Meaning &m : exact)
    if (name == m.name) return m.meaning;
  if (name == "Median_P&l") return "median of the hedging profit and loss";
  const std::string l = lower(name);
  // Accepts the stem only when a digit follows directly. "Delta2" gives the text for asset 2,
  // while "deltamin" is refused and left to the series of the hedging tests. The number is copied
  // from the original name, since lower-casing keeps the positions.
  auto numbered = [&](const char *stem, const char *what) -> std::string {
    const size_t n = std::strlen(stem);
    if (l.size() > n && l.rfind(stem, 0) == 0 && std::isdigit(static_cast<unsigned char>(l[n])))
      return std::string(what) + " " + name.substr(n);
    return "";
  };
  for (auto [stem, what] :
       {std::pair<const char *, const char *>{
            "delta", "derivative of the price with respect to the spot of asset"},
        {"gamma", "second derivative of the price with respect to the spot of asset"},
        {"error delta", "standard error of the derivative with respect to the spot of asset"}}) {
    const std::string s = numbered(stem, what);
    if (!s.empty()) return s;
  }
  // The series of a dynamic hedging test: each along the representative path
  // with the smallest, the largest or the mean profit and loss.
  static const Meaning series[] = {{"stock1", "spot of asset 1"},
                                   {"stock2", "spot of asset 2"},
                                   {"stock", "spot"},
                                   {"pl", "profit and loss"},
                                   {"delta", "delta held"},
                                   {"hedgetime", "rebalancing dates"},
                                   {"hedgespot", "spots at the rebalancing dates"},
                                   {"nbhedge", "number of rebalancings"},
                                   {"pad", "running path-dependent value"}};
  for (const char *end : {"min", "max", "mean"}) {
    // The name is taken apart from its end: first "breached", then min, max or mean, and what is
    // left must equal a series name. "stock1minbreached" is reduced to "stock1" and reads as the
    // spot of asset 1 on the path with the smallest profit and loss, among the paths that reached
    // the barrier.
    std::string stem = l;
    bool breached = false;
    if (stem.size() > 8 && stem.compare(stem.size() - 8, 8, "breached") == 0) {
      stem.resize(stem.size() - 8);
      breached = true;
    }
    const size_t n = std::strlen(end);
    // Requiring more characters than the ending itself means that a bare "min" or "mean" is not
    // taken for a series. It also keeps the subtraction in compare from wrapping around.
    if (stem.size() <= n || stem.compare(stem.size() - n, n, end) != 0) continue;
    stem.resize(stem.size() - n);
    for (const Meaning &m : series)
      if (stem == m.name)
        return std::string(m.meaning) + " along the simulated path with the " +
               (std::strcmp(end, "min") == 0   ? "smallest"
                : std::strcmp(end, "max") == 0 ? "largest"
                                               : "mean") +
               " profit and loss" + (breached ? ", among the paths that reached the barrier" : "");
  }
  if (l == "time") return "the hedging dates";
  if (l == "exercisetime") return "the exercise date of the American option in the hedging run";
  if (l.rfind("spottarget", 0) == 0) return "the spot target of the hedging run's bridge";
  if (l.rfind("fair fee", 0) == 0) return "the fee that gives the contract a value of zero";
  if (l.rfind("fair strike", 0) == 0) return "the swap's fair strike, in the units its name states";
  if (l.rfind("price of chosen state", 0) == 0 || l.rfind("delta of chosen state", 0) == 0)
    return "for the starting regime chosen among the method's parameters";
  if (l.rfind("price in ", 0) == 0 || l.rfind("price, in", 0) == 0)
    return "price of the option in the units its name states";
  if (l.rfind("forward price", 0) == 0 || l == "price forward")
    return "price by the forward scheme";
  if (l.rfind("backward price", 0) == 0 || l == "price backward")
    return "price by the backward scheme";
  // Six characters, the word and its space, are cut, so "Lower Price" reads "lower bound of the
  // price".
  if (l.rfind("lower ", 0) == 0) return "lower bound of the " + l.substr(6);
  if (l.rfind("upper ", 0) == 0) return "upper bound of the " + l.substr(6);
  if (contains(l, "implied volatility"))
    return "the Black-Scholes volatility that gives the option's price";
  if (l == "cva" || l.rfind("cva ", 0) == 0)
    return "credit valuation adjustment" + std::string(contains(l, "path") ? ", path estimator"
                                                       : contains(l, "direct")
                                                           ? ", direct estimator"
                                                           : "");
  if (l.rfind("dva ", 0) == 0)
    return "debit valuation adjustment" +
           std::string(contains(l, "path") ? ", path estimator" : ", direct estimator");
  if (l.rfind("cds spread", 0) == 0)
    return contains(l, "std") ? "standard deviation of the credit default swap's spread"
                              : "the credit default swap's fair spread";
  if (contains(l, "std_dev") || contains(l, "stddev") || contains(l, "std dev"))
    return "standard deviation";
  if (l == "value at risk") return "value at risk of the loss";
  if (l == "conditional tail expectation") return "expected loss beyond the value at risk";
  // The broad substring tests are kept for last. Moved up, this one would also catch names such as
  // "Error Delta1", which an earlier rule explains more precisely.
  if (contains(l, "error")) return "standard error of the estimate it names";
  if (l.rfind("inf ", 0) == 0 || contains(l, "lower bound"))
    return "lower bound or lower end of a confidence interval";
  if (l.rfind("sup ", 0) == 0 || contains(l, "upper bound"))
    return "upper bound or upper end of a confidence interval";
  if (contains(l, "(bp)")) return "in basis points";
  return "";
}

// method: the method whose own sense of a result name wins ("" for none).
std::string result_table(const VAR *res, int max, const std::string &method = "") {
  std::string rows;
  for (int i = 0; i < max && res[i].Vtype != QUORVEL_NULLTYPE; i++) {
    if (res[i].Viterable == QUORVEL_HIDDEN) continue;
    const std::string name = nz(res[i].Vname);
    // Three sources are tried in turn: the method's own sense of the name, the general table, and
    // a neutral sentence. A visible result therefore always gets some text, and its row is never
    // left half empty.
    std::string meaning = method.empty() ? "" : method_result_meaning(method, name);
    if (meaning.empty()) meaning = result_meaning(name);
    if (meaning.empty()) meaning = "the quantity its name states";
    if (res[i].Vtype == QUORVEL_VECTORTYPE) meaning += " (a vector)";
    rows += tex(name) + " & " + tex(meaning) + "\\\\\n";
  }
  if (rows.empty()) return "No results.\\par\n";
  return "\\begin{longtable}{@{}L{0.30}L{0.66}@{}}\n"
         "\\textbf{Result} & \\textbf{Meaning}\\\\\n\\hline\n\\endhead\n" +
         rows + "\\end{longtable}\n";
}

// --------------------------------------------------------------- layout

std::string heading(const std::string &kind, const std::string &title_latex) {
  // kind is plain text and is escaped here, whereas title_latex must already be LaTeX, because
  // callers pass titles built with code() that contain commands.
  return "\\noindent{\\small\\scshape " + tex(kind) +
         "}\\par\\smallskip\n\\noindent{\\Large\\bfseries " + title_latex + "}\\par\\medskip\n";
}

std::string section(const std::string &title) { return "\\subsection*{" + tex(title) + "}\n"; }

std::string items(const std::vector<std::string> &latex_items) {
  // LaTeX stops with an error on an itemize environment without any item, so an empty list gives
  // no text at all.
  if (latex_items.empty()) return "";
  std::string s = "\\begin{itemize}\n";
  for (const std::string &i : latex_items) s += "\\item " + i + "\n";
  return s + "\\end{itemize}\n";
}

// A list of names, comma separated.
std::string name_list(const std::vector<std::string> &names) {
  std::string s;
  for (size_t i = 0; i < names.size(); i++) s += (i > 0 ? ", " : "") + code(names[i]);
  return s;
}

// ------------------------------------------------------- accuracy rows

// One row of the accuracy table, as the method's document states it.
struct AccuracySummary {
  // False means that the accuracy table has no row for this combination. method_document then
  // drops the summary, so the other fields matter only when this is true.
  bool found = false;
  std::string option, price, reference, deviation, tolerance, status, reason;
};

// The row of the method on the option under the model: the printed price,
// the reference and its source, the deviation and the tolerance as the
// table's judgement gives them, and the row's reason.
AccuracySummary accuracy_summary(const AccuracyTable &table, const std::string &model,
                                 const std::string &option, const std::string &method) {
  AccuracySummary s;
  // Points into the table that the caller owns. If several rows match the same model, option and
  // method, the last one is used.
  const AccuracyRow *row = nullptr;
  for (const AccuracyRow &r : table.rows)
    if (r.model == model && r.option == option && r.method == method) row = &r;
  if (row == nullptr) return s;
  s.found = true;
  s.option = option;
  s.reason = row->reason;
  s.price = row->priced ? row->price.joined() : "";
  if (row->has_std_error) s.price += " (std. error " + quantity(row->std_error) + ")";
  const GroupReference *ref = table.reference_of(model, option, method);
  // Three cases follow: the pricing failed, so its failure text is the status; no usable reference
  // exists, so only its source may be named; or price and reference can be judged. Deviation and
  // tolerance are filled only in the last case.
  if (!row->priced) {
    s.status = "failed: " + row->failure;
  } else if (ref == nullptr || !ref->available) {
    s.status = "no reference";
    if (ref != nullptr) s.reference = ref->source;
  } else {
    // An unknown unit is judged with a floor of 0 instead of being refused.
    const PriceUnit *unit = price_unit(ref->unit);
    const RowJudgement j = judge_row(*row, *ref, unit != nullptr ? unit->floor : 0);
    s.reference = ref->value.joined() + " (" + ref->source + ")";
    char pct[64] = "";
    // The percentage divides by the absolute reference, so it keeps the sign of the deviation:
    // 0.05 against -2 prints as +2.50%. With a reference of 0 it is left out and the deviation
    // stands alone.
    if (j.reference != 0)
      snprintf(pct, sizeof pct, " (%+.2f%%)", 100 * j.deviation / std::fabs(j.reference));
    s.deviation = quantity(j.deviation) + pct;
    s.tolerance = quantity(j.tolerance);
    s.status = row_status_name(j.status);
  }
  return s;
}

std::string accuracy_text(const std::vector<AccuracySummary> &rows) {
  if (rows.empty()) return "";
  std::string s =
      section("Accuracy at the defaults") +
      "Each option this method prices under the model, at the defaults of the model, the option "
      "and the method, against the reference of the model and option (the accuracy table "
      "\\texttt{docs/accuracy.md}; the deviation is price minus reference).\\par\n"
      "\\begin{longtable}{@{}L{0.15}L{0.15}L{0.25}L{0.13}L{0.10}L{0.09}@{}}\n"
      "\\textbf{Option} & \\textbf{Price} & \\textbf{Reference} & \\textbf{Deviation} & "
      "\\textbf{Tolerance} & \\textbf{Status}\\\\\n\\hline\n\\endhead\n";
  for (const AccuracySummary &r : rows) {
    s += tex(r.option) + " & " + tex(r.price) + " & " + tex(r.reference) + " & " +
         tex(r.deviation) + " & " + tex(r.tolerance) + " & " + tex(r.status) + "\\\\\n";
    if (!r.reason.empty())
      s += "\\multicolumn{6}{@{}L{0.97}@{}}{\\small\\quad Reason: " + tex(r.reason) + "}\\\\\n";
  }
  return s + "\\end{longtable}\n";
}

// ------------------------------------------------------------ collector

struct PricingPlace {
  // The pointers lead to records of the registry and are not owned here. survey() keeps a place
  // only when both model and family were found, so the documents use them without testing for
  // null.
  Pricing *pricing;
  Model *model;     // the pricing's model
  Option **family;  // the pricing's option family
  std::string model_id, family_id;
};

// Builds every document in one pass over the registries. survey() must run first, because the
// other methods read the lists it fills. Document methods initialise the shared records they
// describe, write the text while the values exist and then free them, and add() gathers the
// results. Shortcomings go to the problem list and do not stop the run.
class Collector {
 public:
  Collector(QuorvelAsset *assets, const HelpInputs &in, std::vector<std::string> *problems)
      : assets_(assets), in_(in), problems_(problems) {}

  std::vector<HelpDocument> run() {
    // The lists must exist before anything else runs. After that the calls fix the order in which
    // documents are stored: overviews, models, families, options, then the methods and tests of
    // each pricing, and the time settings at the end.
    survey();
    overview_of_models();
    overview_of_options();
    for (Model *m : models_) model_document(m);
    for (Option **f : families_) family_document(f);
    for (Option **f : families_)
      for (Option **o = f; *o != nullptr; o++) option_document(*o, f);
    for (const PricingPlace &p : pricings_) {
      if (p.pricing->Methods != nullptr)
        for (PricingMethod **met = p.pricing->Methods; *met != nullptr; met++)
          method_document(p, *met);
      if (p.pricing->Test != nullptr)
        for (DynamicTest **t = p.pricing->Test; *t != nullptr; t++) test_document(p, *t);
    }
    time_settings_document();
    return docs_;
  }

 private:
  QuorvelAsset *assets_;
  // Held by reference, so the inputs must live as long as the collector does.
  const HelpInputs &in_;
  std::vector<std::string> *problems_;
  std::vector<HelpDocument> docs_;
  // Maps a help path to an index in docs_, not to a pointer, because push_back may move the
  // documents while the list grows.
  std::map<std::string, size_t> by_path_;

  std::vector<Model *> models_;  // each once, in menu order
  std::map<const Model *, std::vector<std::string>> model_classes_;
  std::vector<Option **> families_;     // each family once
  std::vector<PricingPlace> pricings_;  // each pricing once

  // ---- The registries, each record once.
  void survey() {
    // One set of addresses serves models, families and pricings alike. insert().second is true
    // only on the first sight of a record, so one that several asset classes list is documented
    // once.
    std::set<const void *> seen;
    for (QuorvelAsset *a = assets_; a->name != nullptr; a++) {
      for (Model **m = a->models; m != nullptr && *m != nullptr; m++) {
        if (seen.insert(*m).second) models_.push_back(*m);
        // Runs for every listing, also when the model was already seen, so that the model's
        // document can name each of its asset classes.
        model_classes_[*m].push_back(a->name);
      }
      for (Family *f = a->families; f != nullptr && *f != nullptr; f++) {
        // A family without options is skipped, since its identifier is read from its first option.
        if ((*f)[0] == nullptr) continue;
        if (seen.insert(*f).second) families_.push_back(*f);
      }
    }
    for (QuorvelAsset *a = assets_; a->name != nullptr; a++)
      for (Pricing **p = a->pricings; p != nullptr && *p != nullptr; p++) {
        if (!seen.insert(*p).second) continue;
        PricingPlace place{*p, nullptr, nullptr, "", ""};
        const std::string id = (*p)->ID;
        // The identifier is cut at its last underscore: "BSCIR2D_STDa" gives the model "BSCIR2D"
        // and the family "STDa". A model name may therefore contain underscores but a family name
        // may not.
        const size_t cut = id.rfind('_');
        place.model_id = cut == std::string::npos ? id : id.substr(0, cut);
        place.family_id = cut == std::string::npos ? "" : id.substr(cut + 1);
        // The model and family of a class that lists the pricing.
        for (QuorvelAsset *b = assets_; b->name != nullptr && place.model == nullptr; b++) {
          // Model and family are looked up only within a class that lists this pricing. The search
          // goes on through the classes until the model is found.
          bool lists = false;
          for (Pricing **q = b->pricings; q != nullptr && *q != nullptr; q++)
            lists = lists || *q == *p;
          if (!lists) continue;
          for (Model **m = b->models; m != nullptr && *m != nullptr; m++)
            if (place.model_id == (*m)->ID) place.model = *m;
          for (Family *f = b->families; f != nullptr && *f != nullptr; f++)
            if ((*f)[0] != nullptr && place.family_id == (*f)[0]->ID) place.family = *f;
        }
        // An unresolved pricing is reported and left out, so it gets no method or test documents
        // and appears in no model's list.
        if (place.model == nullptr || place.family == nullptr) {
          problems_->push_back("pricing " + id + ": its model or option family is not registered");
          continue;
        }
        pricings_.push_back(place);
      }
  }

  // ---- Documents by path.
  void add(const std::string &path, const std::string &kind, const std::string &record,
           const std::string &body) {
    // Callers start with an empty path buffer and let a path function fill it. A buffer that is
    // still empty is reported as a path that does not fit, and the document is dropped.
    if (path.empty()) {
      problems_->push_back(kind + " " + record + ": its help path does not fit");
      return;
    }
    const auto at = by_path_.find(path);
    if (at == by_path_.end()) {
      by_path_[path] = docs_.size();
      docs_.push_back(HelpDocument{path, kind, {record}, body});
      return;
    }
    HelpDocument &d = docs_[at->second];
    // Two records of the same kind may share a path, but different kinds may not. In that case the
    // document stored first stays unchanged and the clash is reported.
    if (d.kind != kind) {
      problems_->push_back(kind + " " + record + " and " + d.kind + " " + d.records.front() +
                           " have the same help path " + path);
      return;
    }
    // Records that share a document through their help hint: one section each.
    d.records.push_back(record);
    d.body += "\\bigskip\\hrule\\bigskip\n" + body;
  }

  std::string source_file(const void *record, const char *type) {
    if (in_.sources == nullptr) return "";
    std::string why;
    // The reason for a failed lookup is discarded. An empty result simply means that no source is
    // known, and the callers then leave out the comment text and the source note.
    return in_.sources->record_file(record, type, &why);
  }

  std::vector<std::string> comment_of(const std::string &rel) {
    if (rel.empty() || in_.sources == nullptr) return {};
    std::vector<std::string> out;
    for (const std::string &p : leading_comment(read_text(in_.sources->root() + "/" + rel))) {
      // A generated file's first sentence names its generator.
      const std::string t = without_sentences(p, {"Generated by"});
      // A paragraph that consisted only of the generator's sentence is empty by now and is
      // dropped, so that it does not leave a blank paragraph in the document.
      if (!t.empty()) out.push_back(t);
    }
    return out;
  }

  // The header beside a source file (x.cpp -> x.h), when it exists.
  std::string header_of(const std::string &rel) {
    // The length is tested first because size() - 4 would wrap around for a shorter name. "x.cpp"
    // then becomes "x.h", and opening that file shows whether it exists.
    if (rel.size() < 4 || rel.substr(rel.size() - 4) != ".cpp") return "";
    const std::string h = rel.substr(0, rel.size() - 4) + ".h";
    std::ifstream f(in_.sources != nullptr ? in_.sources->root() + "/" + h : h);
    return f ? h : "";
  }

  std::string source_note(const std::string &rel) {
    return rel.empty()
               ? ""
               : "\\par\\medskip\\noindent{\\small Source: \\texttt{" + tex(rel) + "}}\\par\n";
  }

  // ---- Overviews.
  void overview_of_models() {
    std::string body = heading("Overview", "Models") +
                       "Every model of the catalogue, by asset class, with the number to type "
                       "in the model menu of the class. Each model has its own document (type "
                       "\\texttt{h} at the question that confirms its parameters).\\par\n";
    for (QuorvelAsset *a = assets_; a->name != nullptr; a++) {
      body += section(std::string(a->name) + " (" + a->label + ")");
      std::string rows;
      // The count starts again in each asset class, because the number shown is the model's
      // position in the menu of that class, starting from 1.
      int k = 0;
      for (Model **m = a->models; m != nullptr && *m != nullptr; m++) {
        k++;
        rows += std::to_string(k) + " & " + code((*m)->ID) + " & " + tex(summary_of_model(*m)) +
                "\\\\\n";
      }
      body += "\\begin{longtable}{@{}L{0.04}L{0.26}L{0.64}@{}}\n" + rows + "\\end{longtable}\n";
    }
    char path[QUORVEL_MAX_PATH] = "";
    get_models_overview_helpfile(path);
    add(path, "overview", "models", body);
  }

  void overview_of_options() {
    std::string body = heading("Overview", "Option families") +
                       "Every option family of the catalogue with its options. Each family and "
                       "each option has its own document.\\par\n";
    for (Option **f : families_) {
      body += section(std::string("Family ") + f[0]->ID);
      std::vector<std::string> names;
      for (Option **o = f; *o != nullptr; o++) names.push_back(nz((*o)->Name));
      body += name_list(names) + "\\par\n";
    }
    char path[QUORVEL_MAX_PATH] = "";
    get_options_overview_helpfile(path);
    add(path, "overview", "options", body);
  }

  // A model listed in several classes appears several times in the overview. Keeping its summary
  // avoids searching and reading its source files again for each appearance.
  std::map<const Model *, std::string> model_summary_;
  std::string summary_of_model(Model *m) {
    const auto known = model_summary_.find(m);
    if (known != model_summary_.end()) return known->second;
    std::string s = nz(m->Name);
    const std::vector<std::string> about = model_description(m);
    if (!about.empty()) {
      // Cutting at the first line break mark keeps a formula out of the one-line summary. If there
      // is no mark, find_first_of returns npos and substr takes the whole paragraph.
      const std::string first =
          opening_sentence(about.front().substr(0, about.front().find_first_of("\n\r")));
      s += ": " + first;
    }
    return model_summary_[m] = s;
  }

  std::vector<std::string> model_description(Model *m) {
    const std::string file = source_file(m, "Model");
    std::vector<std::string> about;
    const std::string header = header_of(file);
    // The header's comment is preferred. The source that holds the record is read only when the
    // header gives no usable paragraph, and there the sentence that introduces the record itself
    // is removed as well.
    for (const std::string &p : comment_of(header)) {
      const std::string t = without_sentences(p, {"Positions of"});
      if (!t.empty()) about.push_back(t);
    }
    if (about.empty())
      for (const std::string &p : comment_of(file)) {
        const std::string t = without_sentences(p, {"Positions of", "The model record"});
        if (!t.empty()) about.push_back(t);
      }
    return about;
  }

  // ---- Models.
  void model_document(Model *m) {
    // The defaults set here are what the table prints, and also what model_domain runs the check
    // on, so this has to come before both. The record is freed only after the text is complete.
    m->Init(m);
    char path[QUORVEL_MAX_PATH] = "";
    get_model_helpfile(m, path);
    const std::string file = source_file(m, "Model");
    std::string body =
        heading("Model", code(m->ID) + (m->Name != nullptr && std::string(m->Name) != m->ID
                                            ? " --- " + tex(m->Name)
                                            : ""));
    for (const std::string &p : model_description(m)) body += comment_paragraph(p) + "\\par\n";
    const auto &classes = model_classes_[m];
    std::vector<std::string> cls;
    for (const std::string &c : classes) cls.push_back(c);
    body += "\\medskip\\noindent Asset classes: " + name_list(cls) + ".\\par\n";

    // The domain of its check, by parameter.
    const CapturedDomain dom = model_domain(m);
    std::map<int, std::string> extra;
    for (const DomainBound &b : dom.bounds) {
      std::string t = quorvel_domain_range_text(b);
      // Entries of a vector parameter count from 0 in the domain and from 1 in the document. A
      // bound that covers every entry is printed without a number.
      if (b.entry != QUORVEL_EVERY_ENTRY) t = "entry " + std::to_string(b.entry + 1) + " " + t;
      std::string &e = extra[b.param];
      // Several bounds on one parameter are joined with semicolons, in the order the check states
      // them.
      e += (e.empty() ? "" : "; ") + tex("the model requires " + t);
    }
    for (int i = 0; i < m->nvar; i++) {
      const std::string n = nz(m->ModelParams[i].Vname);
      // These parameters are yearly percentages. A value of 10 becomes log(1.1), about 0.0953, and
      // at -100 the logarithm's argument would be 0, hence the strict bound. It is added after the
      // bounds that the check itself states.
      if (n.rfind("Annual Interest Rate", 0) == 0 || n.rfind("Annual Dividend Rate", 0) == 0) {
        std::string &e = extra[i];
        e += (e.empty() ? "" : "; ") +
             tex("greater than -100 (the continuous rate is log(1 + x/100))");
      }
    }
    ParamTable t;
    for (int i = 0; i < m->nvar; i++)
      add_param(m->ModelParams[i], "", extra.count(i) ? extra[i] : "", in_.data_dir, &t);
    body += section("Parameters") + param_table(t);
    std::vector<std::string> rules;
    for (const CorrelationBlock &c : dom.blocks) {
      std::string names;
      // An n x n correlation matrix has n(n - 1)/2 entries above its diagonal, three for n = 3.
      // MAX_ENTRIES also limits the loop, so it does not read past the stored array.
      for (int k = 0; k < c.n * (c.n - 1) / 2 && k < CorrelationBlock::MAX_ENTRIES; k++) {
        const DomainEntry &e = c.upper[k];
        // An entry whose parameter index lies outside the model's list has no name to show and is
        // passed over.
        if (e.param < 0 || e.param >= m->nvar) continue;
        std::string n = nz(m->ModelParams[e.param].Vname);
        if (m->ModelParams[e.param].Vtype == QUORVEL_VECTORTYPE)
          n = "entry " + std::to_string(e.entry + 1) + " of " + n;
        names += (names.empty() ? "" : ", ") + n;
      }
      rules.push_back(tex("The correlations " + names + " form a positive semi-definite " +
                          std::to_string(c.n) + " x " + std::to_string(c.n) +
                          " correlation matrix."));
    }
    if (dom.relations) {
      const std::vector<std::string> between = model_relation_rules(m->ID);
      for (const std::string &r : between) rules.push_back(tex(r));
      // A rule that the check enforces but the help cannot put into words is reported, so that a
      // new relation in a model does not go unnoticed in its document.
      if (between.empty())
        problems_->push_back(std::string("model ") + m->ID +
                             ": its check has rules between parameters that no text names");
    }
    if (!rules.empty())
      body += section("Domain checked by the model") +
              "A value outside these rules is refused by the model's check, in the menus, in a "
              "batch file and in the interpreter plug-in, and nothing is priced.\\par\n" +
              items(rules);

    // Its pricings, each with the methods whose option check accepts some
    // option of the family under the model (with the model's defaults): a
    // method that prices none of them is not offered for the model.
    std::string pricing_rows;
    for (const PricingPlace &p : pricings_) {
      if (p.model != m) continue;
      std::vector<std::string> names;
      if (p.pricing->Methods != nullptr)
        for (PricingMethod **met = p.pricing->Methods; *met != nullptr; met++) {
          // A ChkOpt result of 0 means that the method accepts the option. One accepted option is
          // enough to list the method, so the search stops there.
          bool prices = false;
          for (Option **o = p.family; *o != nullptr && !prices; o++) {
            (*o)->Init(*o, m);
            prices = (*met)->ChkOpt(*o, m) == 0;
          }
          for (Option **o = p.family; *o != nullptr; o++) free_quorvel_option(*o);
          if (prices) names.push_back(nz((*met)->Name));
        }
      pricing_rows += code(p.pricing->ID) + " (option family " + code(p.family_id) + "): " +
                      (names.empty() ? std::string("no method prices an option of the family "
                                                   "under this model")
                                     : name_list(names)) +
                      ".\\par\\smallskip\n";
    }
    if (!pricing_rows.empty()) body += section("Pricings and their methods") + pricing_rows;
    // The note names the header when there is one, as that is where the description is looked for
    // first, and otherwise the source that holds the record.
    body += source_note(header_of(file).empty() ? file : header_of(file));
    add(path, "model", m->ID, body);
    free_quorvel_model(m);
  }

  // ---- Families and options.
  std::vector<Model *> models_of_family(Option **f) {
    // Each model appears once, in the order of the surveyed pricings. That order matters to
    // option_document, which takes the option's defaults from the first model returned.
    std::vector<Model *> out;
    for (const PricingPlace &p : pricings_)
      if (p.family == f || (p.family != nullptr && std::string(p.family[0]->ID) == f[0]->ID))
        if (std::find(out.begin(), out.end(), p.model) == out.end()) out.push_back(p.model);
    return out;
  }

  // What the option pays (the table of option texts), or else the leading
  // comment of its source.
  std::string option_description(Option *o, bool first_sentence_only) {
    const std::string pays = option_payoff_text(o->ID, nz(o->Name));
    if (!pays.empty())
      return first_sentence_only ? opening_sentence(pays.substr(0, pays.find_first_of("\n\r")))
                                 : pays;
    const std::string file = source_file(o, "Option");
    const std::vector<std::string> c = comment_of(file);
    if (c.empty()) return "";
    std::string t =
        without_sentences(c.front(), {std::string(o->ID) + " option " + nz(o->Name) + "."});
    // As in the model summaries, the text is cut at the first line break mark before the sentence
    // is taken, so a table cell receives no formula lines.
    if (first_sentence_only) t = opening_sentence(t.substr(0, t.find_first_of("\n\r")));
    return t;
  }

  void family_document(Option **f) {
    const std::string id = f[0]->ID;
    char path[QUORVEL_MAX_PATH] = "";
    get_family_helpfile(id.c_str(), path);
    std::string body = heading("Option family", code(id));
    const std::string dir = "opt/" + id + "/" + id + ".h";
    for (const std::string &p : comment_of(dir)) body += comment_paragraph(p) + "\\par\n";
    std::string rows;
    int k = 0;
    for (Option **o = f; *o != nullptr; o++) {
      k++;
      rows += std::to_string(k) + " & " + code(nz((*o)->Name)) + " & " +
              tex(option_description(*o, true)) + "\\\\\n";
    }
    body += section("Options") + "The number is the one to type in the option menu.\\par\n" +
            "\\begin{longtable}{@{}L{0.04}L{0.30}L{0.60}@{}}\n" + rows + "\\end{longtable}\n";
    std::vector<std::string> models;
    for (Model *m : models_of_family(f)) models.push_back(m->ID);
    if (!models.empty())
      body += section("Models with a pricing of the family") + name_list(models) + ".\\par\n";
    add(path, "family", id, body);
  }

  void option_document(Option *o, Option **f) {
    // The option's defaults may depend on the model: the first model with a
    // pricing of the family gives them.
    const std::vector<Model *> models = models_of_family(f);
    // With no model to initialise the option, m stays null and the document leaves out its
    // parameter table, because the defaults cannot be read.
    Model *m = models.empty() ? nullptr : models.front();
    if (m != nullptr) {
      m->Init(m);
      o->Init(o, m);
    }
    char path[QUORVEL_MAX_PATH] = "";
    get_option_helpfile(o, path);
    std::string body = heading("Option", code(nz(o->Name)) + " (family " + code(o->ID) + ")");
    const std::string record = std::string(o->ID) + " " + nz(o->Name);
    if (option_payoff_text(o->ID, nz(o->Name)).empty())
      problems_->push_back("option " + record + ": no text says what it pays");
    const std::string about = option_description(o, false);
    if (!about.empty()) body += section("What it pays") + comment_paragraph(about) + "\\par\n";
    if (m != nullptr && o->init == 1) {
      ParamTable t;
      t.meanings_of = o->ID;
      // The credit default swap's check bounds the recovery above as well.
      if (std::string(o->ID) == "STDc")
        t.checked_range[nz(o->OptionParams[STDC_RECOVERY].Vname)] = STDc_recovery_range;
      // The checked range has to be in the table by now: add_param reads it while it builds the
      // row, and a later entry would have no effect.
      for (int i = 0; i < o->nvar; i++) add_param(o->OptionParams[i], "", "", in_.data_dir, &t);
      for (const std::string &n : t.without_meaning)
        problems_->push_back("option " + record + ": the parameter " + n + " has no meaning");
      body += section("Parameters") +
              (models.size() > 1 ? "The defaults as the option has them with the model " +
                                       code(m->ID) + ".\\par\n"
                                 : std::string()) +
              param_table(t);
    }
    // The values were needed only for the table above. They are released here because the loop
    // below initialises the same option again for each model that has a pricing of the family.
    free_quorvel_option(o);
    if (m != nullptr) free_quorvel_model(m);
    // The models and methods that price it, each model with its own defaults.
    std::string rows;
    for (const PricingPlace &p : pricings_) {
      if (std::string(p.family_id) != o->ID || p.pricing->Methods == nullptr) continue;
      // Whether a method accepts the option can depend on the model's values, so model and option
      // are set to their defaults for each pricing and freed before the next one.
      p.model->Init(p.model);
      o->Init(o, p.model);
      std::vector<std::string> names;
      for (PricingMethod **met = p.pricing->Methods; *met != nullptr; met++)
        if ((*met)->ChkOpt(o, p.model) == 0) names.push_back(nz((*met)->Name));
      free_quorvel_option(o);
      free_quorvel_model(p.model);
      if (!names.empty())
        rows += code(p.model->ID) + ": " + name_list(names) + ".\\par\\smallskip\n";
    }
    if (!rows.empty()) body += section("Models and methods that price it") + rows;
    body += source_note(source_file(o, "Option"));
    add(path, "option", record, body);
  }

  // ---- Methods.
  void method_document(const PricingPlace &p, PricingMethod *met) {
    Model *m = p.model;
    m->Init(m);
    // The options of the family that the method prices under the model; the
    // first gives the method's defaults.
    std::vector<Option *> accepted;
    for (Option **o = p.family; *o != nullptr; o++) {
      (*o)->Init(*o, m);
      // Accepted options stay initialised, because the count trials and the accuracy rows below
      // still use them. Rejected ones are released at once.
      if (met->ChkOpt(*o, m) == 0)
        accepted.push_back(*o);
      else
        free_quorvel_option(*o);
    }
    Option *first = accepted.empty() ? p.family[0] : accepted.front();
    // If no option was accepted, the family's first option stands in so that the method can still
    // show its defaults. The loop above released it, so it is initialised again here.
    if (first->init != 1) first->Init(first, m);
    met->Init(met, first);
    char path[QUORVEL_MAX_PATH] = "";
    get_method_helpfile(p.pricing->ID, met, path);

    const std::string file = source_file(met, "PricingMethod");
    std::string body = heading("Pricing method", code(nz(met->Name)));
    body += "Pricing " + code(p.pricing->ID) + ": model " + code(m->ID) + ", option family " +
            code(p.family_id) + ".\\par\\medskip\n";
    const std::vector<std::string> about = comment_of(file);
    if (!about.empty())
      body += "\\noindent " +
              tex(opening_sentence(about.front().substr(0, about.front().find_first_of("\n\r")))) +
              "\\par\n";
    const std::string technique = method_technique(nz(met->Name));
    if (!technique.empty())
      body += "\\smallskip\\noindent Technique: " + tex(technique) + ".\\par\n";
    std::vector<std::string> names;
    for (Option *o : accepted) names.push_back(nz(o->Name));
    body +=
        section("Options it prices") +
        (names.empty() ? std::string("None of the family's options with the model's defaults: the "
                                     "menus do not offer this method.\\par\n")
                       : name_list(names) + ".\\par\n");
    ParamTable t;
    // The ranges the method's own check enforces beyond its parameters' types.
    // A count without a stated range: the range the size kit's call in the
    // method's source enforces.
    const std::string source =
        file.empty() || in_.sources == nullptr ? "" : read_text(in_.sources->root() + "/" + file);
    // The first loop collects the ranges and the second writes the rows, since add_param needs a
    // parameter's range when it is called. A range comes from the written table, then from the
    // method's reply to a count of 0, then from its source.
    for (int i = 0; i < QUORVEL_METHOD_NPAR && met->Par[i].Vtype != QUORVEL_NULLTYPE; i++) {
      std::string range =
          method_parameter_range(p.pricing->ID, nz(met->Name), nz(met->Par[i].Vname));
      // A count's range by hand that names no largest value: the largest
      // of every method's counts.
      if (!range.empty() && met->Par[i].Vtype == QUORVEL_COUNTTYPE && !contains(range, " to ") &&
          !contains(range, "at most") && !contains(range, "up to"))
        range +=
            "; at most " + std::to_string(kQuorvelMaxCount) + " (more would take over a minute)";
      if (range.empty() && met->Par[i].Vtype == QUORVEL_COUNTTYPE) {
        // This really runs the method, in a child process, with the other parameters at the
        // defaults set above, so it belongs after met->Init. A method that says nothing useful is
        // covered by the search in its source on the next line.
        range = method_count_range(met, first, m, i);
        if (range.empty()) range = count_range_of(source, nz(met->Par[i].Vname));
      }
      if (!range.empty()) t.checked_range[nz(met->Par[i].Vname)] = range;
    }
    t.method_meanings_of = nz(met->Name);
    for (int i = 0; i < QUORVEL_METHOD_NPAR && met->Par[i].Vtype != QUORVEL_NULLTYPE; i++)
      add_param(met->Par[i], "", "", in_.data_dir, &t);
    for (const std::string &n : t.without_meaning)
      problems_->push_back("method " + std::string(p.pricing->ID) + " " + nz(met->Name) +
                           ": the parameter " + n + " has no meaning");
    body += section("Parameters") +
            (accepted.size() > 1 && !t.rows.empty()
                 ? "The defaults as the method sets them for " + code(nz(first->Name)) + ".\\par\n"
                 : std::string()) +
            param_table(t);
    body += section("Results") + result_table(met->Res, QUORVEL_METHOD_NPAR, nz(met->Name));
    if (in_.accuracy != nullptr) {
      std::vector<AccuracySummary> rows;
      for (Option *o : accepted) {
        AccuracySummary s = accuracy_summary(*in_.accuracy, m->ID, nz(o->Name), nz(met->Name));
        if (s.found) rows.push_back(s);
      }
      body += accuracy_text(rows);
    }
    body += source_note(file);
    add(path, "method", std::string(p.pricing->ID) + " " + nz(met->Name), body);
    // Method, options and model are freed only after the last text that reads them has been built.
    // Freeing them earlier would leave the tables reading released values.
    free_quorvel_method(met);
    for (Option **o = p.family; *o != nullptr; o++) free_quorvel_option(*o);
    free_quorvel_model(m);
  }

  // ---- Dynamic tests.
  void test_document(const PricingPlace &p, DynamicTest *test) {
    Model *m = p.model;
    m->Init(m);
    // A test belongs to the pricing and not to one option, so the family's first option is used to
    // obtain its defaults.
    Option *o = p.family[0];
    o->Init(o, m);
    if (test->Init != nullptr) test->Init(test, o);
    char path[QUORVEL_MAX_PATH] = "";
    get_test_helpfile(p.pricing->ID, test, path);
    const std::string file = source_file(test, "DynamicTest");
    std::string body = heading("Dynamic hedging test", code(nz(test->Name)));
    body += "Pricing " + code(p.pricing->ID) + ": model " + code(m->ID) + ", option family " +
            code(p.family_id) +
            ". The test sells the option at the chosen method's price and hedges it with the "
            "method's delta along simulated paths; it runs in the equity class with the action "
            "\\texttt{t}.\\par\\medskip\n";
    for (const std::string &c : comment_of(file)) body += comment_paragraph(c) + "\\par\n";
    ParamTable t;
    for (int i = 0; i < QUORVEL_TEST_NPAR && test->Par[i].Vtype != QUORVEL_NULLTYPE; i++)
      add_param(test->Par[i], "", "", in_.data_dir, &t);
    body += section("Parameters") + param_table(t) +
            "A batch file keeps these defaults; change them in the interactive menus.\\par\n";
    // No method name is passed, so these results are explained by the general table alone, which
    // contains the series that a hedging run produces.
    body += section("Results") + result_table(test->Res, QUORVEL_TEST_NPAR);
    body += source_note(file);
    add(path, "test", std::string(p.pricing->ID) + " " + nz(test->Name), body);
    free_quorvel_option(o);
    free_quorvel_model(m);
  }

  // ---- Time settings.
  void time_settings_document() {
    TimeInfo *ti = &computation_time_info;
    ti->Init(ti);
    char path[QUORVEL_MAX_PATH] = "";
    get_timeinfo_helpfile(path);
    std::string body = heading("Time settings", tex(ti->Name));
    body +=
        "After a method is chosen, the menus ask whether its computing time is to be measured. "
        "Return prices once, untimed. Any other answer times the method: it is run in "
        "\\emph{AveragingTimeWidth} batches of \\emph{NumberOfRuns} calls each, and "
        "\\emph{MeanTime(ms)} is the mean processor time of one call. Dynamic hedging tests "
        "are never timed.\\par\n";
    ParamTable t;
    // The table starts at the averaging width, so entries stored before it are not listed. The two
    // batch settings also carry the note that they must be greater than 0.
    for (int i = TIME_INFO_AVERAGING_WIDTH;
         i < QUORVEL_METHOD_NPAR && ti->Par[i].Vtype != QUORVEL_NULLTYPE; i++)
      add_param(ti->Par[i], "",
                i == TIME_INFO_AVERAGING_WIDTH || i == TIME_INFO_RUNS ? "greater than 0" : "",
                in_.data_dir, &t);
    body += section("Parameters") + param_table(t);
    body += section("Results") + result_table(ti->Res, QUORVEL_METHOD_NPAR);
    add(path, "time settings", ti->Name, body);
  }
};

}  // namespace

std::vector<HelpDocument> collect_help_documents(QuorvelAsset *assets, const HelpInputs &in,
                                                 std::vector<std::string> *problems) {
  // The collector lives only for this expression, so its reference to the inputs stays valid
  // throughout, and the finished documents are returned by value.
  return Collector(assets, in, problems).run();
}

std::string count_range_in_source(const std::string &source, const std::string &name) {
  return count_range_of(source, name);
}

// Turns the words a method printed on being given 0 into one range. Each line is searched for the
// size kits' refusal, the Monte Carlo rule and the method's own phrases. The bounds found are
// intersected, and a line that gives no least value may be quoted instead. An empty result tells
// the caller to look elsewhere.
std::string count_range_in_refusal(const std::string &said, const std::string &name) {
  const std::string quoted = "\"" + name + "\"";
  // Each refusal of the parameter gives a least value, maybe a largest, and
  // why; the range the method takes lies within all of them.
  struct End {
    long long value;
    std::string why;
  };
  std::vector<End> least, most;
  bool power_of_two = false;
  auto read_rule = [&](const std::string &rule) {
    // A rule counts only if it begins with one of these phrases. "it takes from 2 to 500 for this
    // grid" gives the least value 2 and the largest 500, both with the reason "for this grid". A
    // rule without " to " gives a least value only.
    const char *leads[] = {"it must be at least ", "it must be from ", "it takes from "};
    for (const char *lead : leads) {
      if (rule.rfind(lead, 0) != 0) continue;
      const char *p = rule.c_str() + strlen(lead);
      char *end = nullptr;
      const long long lo = std::strtoll(p, &end, 10);
      // strtoll leaves end at p when no digits follow the phrase, and the rule is then ignored
      // instead of being read as 0.
      if (end == p) return;
      std::string rest = end;
      if (rest.rfind(" to ", 0) == 0) {
        const char *q = rest.c_str() + 4;
        char *qend = nullptr;
        const long long hi = std::strtoll(q, &qend, 10);
        if (qend == q) return;
        rest = qend;
        while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
        most.push_back({hi, rest});
      } else {
        while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
      }
      least.push_back({lo, rest});
      return;
    }
  };
  // A method's refusal in words of its own ("... needs at least 2 paths"):
  // quoted after the range, since it may take fewer values.
  std::vector<std::string> own;
  std::istringstream lines(said);
  for (std::string line; std::getline(lines, line);) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '.')) line.pop_back();
    // Remembering the number of least values shows, after the patterns have run, whether this line
    // added one. If it did, its words need not be quoted as well.
    const size_t before = least.size();
    // The size kits' refusal: "<method>: "<name>" is 0; <rule>".
    const size_t at = line.find(quoted + " is 0; ");
    // The 7 is the length of " is 0; ", so the rule starts right behind it. Change both together
    // if the wording of the refusal changes.
    if (at != std::string::npos) read_rule(line.substr(at + quoted.size() + 7));
    // The Monte Carlo methods' rule on their sample counts.
    const std::string bad = "Bad value 0 for " + name + ": ";
    const size_t b = line.find(bad);
    if (b != std::string::npos) read_rule(line.substr(b + bad.size()));
    // A method's own words on the parameter: ""<name>" [must be] between A
    // and B", "... at least A", "... at most B".
    const std::regex own_rule(
        "\"" + std::regex_replace(name, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
        R"(" (?:must (?:be|lie) )?(between (\d{1,18}) and (\d{1,18})|at least (\d{1,18})|at most (\d{1,18})))");
    // The parameter's name was escaped for this pattern, because names may contain characters such
    // as parentheses that have a meaning in a regular expression. Numbers are limited to 18
    // digits, which fit a long long, so stoll cannot overflow.
    for (std::sregex_iterator it(line.begin(), line.end(), own_rule), end; it != end; ++it) {
      const std::smatch &w = *it;
      if (w[2].matched) {
        least.push_back({std::stoll(w[2]), ""});
        most.push_back({std::stoll(w[3]), ""});
      } else if (w[4].matched) {
        least.push_back({std::stoll(w[4]), ""});
      } else if (w[5].matched) {
        most.push_back({std::stoll(w[5]), ""});
      }
    }
    if (line.find(quoted + " must be a power of 2") != std::string::npos) {
      power_of_two = true;
      // The rule is kept as a flag and added to the range at the end, so the line is not quoted a
      // second time among the method's own words.
      continue;
    }
    if (least.size() != before) continue;
    const std::string l = lower(line);
    // A line that states the range of some parameter with "is" and "it takes from" but gave
    // nothing for this one is taken to concern another parameter, and is not quoted here.
    const bool of_another = contains(line, " is ") && contains(line, "; it takes from ");
    // At most two lines are quoted, which keeps a table cell short when a method prints many
    // messages. They must sound like a requirement, or be a refusal of this parameter that the
    // patterns could not read.
    if (own.size() < 2 && !of_another &&
        (contains(l, "must") || contains(l, "need") || contains(l, "at least") ||
         contains(line, (quoted + " is 0; ").c_str())))
      own.push_back(line);
  }
  std::string words;
  for (const std::string &w : own) words += "; the method's own check: \"" + w + "\"";
  if (least.empty())
    return power_of_two ? "a whole number that is a power of 2 (1, 2, 4, ..., 1024, ...)" + words
                        : "";
  // All the limits must hold together, so the largest of the least values and the smallest of the
  // largest ones are taken. Least values 1 and 2 with largest values 1000 and 500 give "from 2 to
  // 500".
  const End *lo = &least.front(), *hi = nullptr;
  for (const End &e : least)
    if (e.value > lo->value) lo = &e;
  for (const End &e : most)
    if (hi == nullptr || e.value < hi->value) hi = &e;
  std::string range = "a whole number from " + std::to_string(lo->value);
  if (hi == nullptr) return range + (lo->why.empty() ? "" : " " + lo->why) + words;
  // The limits can exclude one another, for example at least 10 and at most 4. The text then says
  // that no count works with these defaults and gives the reason attached to the largest value.
  if (hi->value < lo->value) return "no whole number with these defaults " + hi->why + words;
  // Both ends of a rule read from one line carry the same reason, which is printed once after the
  // largest value. The least value's reason is written separately only when it differs.
  if (lo->why != hi->why && !lo->why.empty()) range += " " + lo->why;
  range += " to " + std::to_string(hi->value);
  if (!hi->why.empty()) range += " " + hi->why;
  if (power_of_two) range += ", a power of 2";
  return range + words;
}

std::string method_count_range(PricingMethod *met, Option *o, Model *m, int index) {
  // The trial's output is matched against the parameter's own name, so a refusal that concerns
  // another parameter of the method adds no limit here.
  return count_range_in_refusal(said_at_zero(met, o, m, index), nz(met->Par[index].Vname));
}
