// Reading answers and values typed on the keyboard or written in a batch line.
// This belongs to the pricing library, not only to the text interface: the
// library's own parameter dialogue (var_show.cpp), its validation prompt
// (Valid in var.cpp), the planning questions (planning.cpp) and the batch
// reader (read_input.cpp) read through these functions, so a value reads
// the same whichever of them takes it.
#include "common/text_input.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/real_format.h"

namespace {

constexpr size_t MAX_LINE = 4095;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool number_char(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' ||
         c == 'e' || c == 'E';
}

// Reads the decimal number at s into x; the token must be made of number
// characters only and end at a blank or the end of the text.
bool read_number(const char *s, double *x, const char **end) {
  const char *t = s;
  while (*t != '\0' && !is_blank(*t)) {
    if (!number_char(*t)) return false;
    t++;
  }
  if (t == s) return false;
  std::string token(s, t);
  char *stop = nullptr;
  errno = 0;
  double value = strtod(token.c_str(), &stop);
  if (stop != token.c_str() + token.size() || !std::isfinite(value)) return false;
  *x = value;
  *end = t;
  return true;
}

}  // namespace

bool quorvel_read_line(std::string &out) {
  out.clear();
  int c = getchar();
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    if (out.size() < MAX_LINE) out.push_back(static_cast<char>(c));
    c = getchar();
  }
  // A line typed or written with CR LF ends reads as the same line.
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return true;
}

int quorvel_read_answer() {
  std::string line;
  if (!quorvel_read_line(line)) return EOF;
  if (line.empty()) return '\n';
  return std::tolower(static_cast<unsigned char>(line[0]));
}

int quorvel_read_reply(std::string &reply) {
  std::string line;
  if (!quorvel_read_line(line)) return EOF;
  size_t b = 0, e = line.size();
  while (b < e && (line[b] == ' ' || line[b] == '\t')) b++;
  while (e > b && (line[e - 1] == ' ' || line[e - 1] == '\t')) e--;
  reply = line.substr(b, e - b);
  for (char &c : reply) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return reply.empty() ? '\n' : reply.size() == 1 ? reply[0] : 0;
}

bool quorvel_parse_value(const char *text, VAR *v, const char **end) {
  if (text == nullptr) return false;
  const char *s = text;
  while (*s == ' ' || *s == '\t') s++;
  const char *stop = s;
  switch (quorvel_storage_kind(v->Vtype)) {
    case QUORVEL_STORE_PATH: {
      const char *t = s;
      while (*t != '\0' && !is_blank(*t)) t++;
      if (t == s || v->Vvalue.V_FILENAME == nullptr) return false;
      size_t n = static_cast<size_t>(t - s);
      if (n > static_cast<size_t>(QUORVEL_PATH_SIZE - 1)) n = QUORVEL_PATH_SIZE - 1;
      memcpy(v->Vvalue.V_FILENAME, s, n);
      v->Vvalue.V_FILENAME[n] = '\0';
      stop = t;
      break;
    }
    case QUORVEL_STORE_DOUBLE: {
      double x = 0;
      if (!read_number(s, &x, &stop)) return false;
      v->Vvalue.V_DOUBLE = x;
      break;
    }
    case QUORVEL_STORE_INT:
    case QUORVEL_STORE_ENUM: {
      double x = 0;
      if (!read_number(s, &x, &stop) || x != std::floor(x) || x < INT_MIN || x > INT_MAX)
        return false;
      v->Vvalue.V_INT = static_cast<int>(x);
      break;
    }
    case QUORVEL_STORE_LONG: {
      double x = 0;
      // Whole numbers that a double holds exactly.
      if (!read_number(s, &x, &stop) || x != std::floor(x) || std::fabs(x) > 9007199254740992.0)
        return false;
      v->Vvalue.V_LONG = static_cast<long>(x);
      break;
    }
    default:
      return false;
  }
  if (end != nullptr) *end = stop;
  return true;
}

std::string quorvel_value_text(const VAR *v) {
  char buf[QUORVEL_PATH_SIZE + 1];
  switch (quorvel_storage_kind(v->Vtype)) {
    case QUORVEL_STORE_INT:
    case QUORVEL_STORE_ENUM:
      snprintf(buf, sizeof(buf), "%d", v->Vvalue.V_INT);
      break;
    case QUORVEL_STORE_LONG:
      snprintf(buf, sizeof(buf), "%ld", v->Vvalue.V_LONG);
      break;
    case QUORVEL_STORE_DOUBLE:
      snprintf(buf, sizeof(buf), "%s", quorvel_real_text(v->Vvalue.V_DOUBLE).c_str());
      break;
    case QUORVEL_STORE_PATH:
      snprintf(buf, sizeof(buf), "%s", v->Vvalue.V_FILENAME != nullptr ? v->Vvalue.V_FILENAME : "");
      break;
    default:
      buf[0] = '\0';
      break;
  }
  return buf;
}

QuorvelValueRead quorvel_take_value(Planning *p, VAR *v, const char *text, const char **rest,
                                    std::string *typed) {
  VAR copy{};
  CopyVar(v, &copy);
  copy.Vsetter = nullptr;
  // A path is read into a buffer of its own until it is taken.
  char path[QUORVEL_PATH_SIZE] = "";
  const bool is_path = quorvel_storage_kind(v->Vtype) == QUORVEL_STORE_PATH;
  if (is_path) copy.Vvalue.V_FILENAME = path;
  const char *end = nullptr;
  if (!quorvel_parse_value(text, &copy, &end)) return QUORVEL_VALUE_UNREADABLE;
  if (rest != nullptr) *rest = end;
  if (typed != nullptr) *typed = quorvel_value_text(&copy);
  if (ChkVar1(p, &copy, 1) != 0) return QUORVEL_VALUE_REFUSED;
  if (is_path) {
    if (v->Vvalue.V_FILENAME == nullptr) return QUORVEL_VALUE_REFUSED;
    snprintf(v->Vvalue.V_FILENAME, QUORVEL_PATH_SIZE, "%s", path);
  } else {
    v->Vvalue = copy.Vvalue;
  }
  return QUORVEL_VALUE_TAKEN;
}

long quorvel_count_numbers(const char *text, bool *clean) {
  VAR probe{};
  probe.Vtype = QUORVEL_REALTYPE;
  long count = 0;
  const char *s = text != nullptr ? text : "";
  const char *end = nullptr;
  while (quorvel_parse_value(s, &probe, &end)) {
    count++;
    s = end;
  }
  while (is_blank(*s)) s++;
  *clean = *s == '\0';
  return count;
}
