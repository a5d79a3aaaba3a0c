// Reading parameter files into a Param store: blank folding and comments
// while reading, then key, type word and value of each retained line.
#include "common/math/mc_framework/parser.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "common/error_msg.h"

Parser::Parser() : open_sep('<'), close_sep('>') {}

Parser::Parser(const std::string &file) : Parser() { ReadInputFile(file); }

namespace {

struct FileCloser {
  FILE *f;
  ~FileCloser() {
    if (f != nullptr) std::fclose(f);
  }
};

char *skip_blanks(char *s) {
  while (*s == ' ') ++s;
  return s;
}

// Cuts the blanks that end the text [begin, end) with a zero byte.
void cut_trailing_blanks(char *begin, char *end) {
  while (end > begin && end[-1] == ' ') --end;
  *end = '\0';
}

// A whole base-10 integer in [lo, hi], as strtol reads it (leading white
// space and a sign allowed, text after the digits ignored).
bool read_integer(const char *s, long long lo, long long hi, long long *out) {
  char *end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s, &end, 10);
  if (end == s || errno == ERANGE || v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

int Parser::add(char *line) {
  char *key = skip_blanks(line);
  char *open = std::strchr(key, open_sep);
  char *close = open == nullptr ? nullptr : std::strchr(open + 1, close_sep);
  if (open == nullptr || close == nullptr || open == key) {
    std::cout << "Bad parameter line (expected key <type> value): " << line << std::endl;
    fail(COMPUTATION_FAILED);
    return COMPUTATION_FAILED;
  }
  cut_trailing_blanks(key, open);
  char *type = skip_blanks(open + 1);
  cut_trailing_blanks(type, close);
  const char *value = skip_blanks(close + 1);

  TypeVal entry;
  bool read = true;
  if (std::strcmp(type, "int") == 0) {
    long long v = 0;
    read = read_integer(value, INT_MIN, INT_MAX, &v);
    entry =
        TypeVal(T_INT, TypeVal::value_type(std::in_place_index<T_INT - 1>, static_cast<int>(v)));
  } else if (std::strcmp(type, "long") == 0) {
    // A signed size, kept as an unsigned long (a negative size wraps).
    long long v = 0;
    read = read_integer(value, LONG_MIN, LONG_MAX, &v);
    entry = TypeVal(T_LONG, TypeVal::value_type(std::in_place_index<T_LONG - 1>,
                                                static_cast<unsigned long>(v)));
  } else if (std::strcmp(type, "float") == 0) {
    char *end = nullptr;
    const double v = std::strtod(value, &end);
    read = end != value;
    entry = TypeVal(T_DOUBLE, TypeVal::value_type(std::in_place_index<T_DOUBLE - 1>, v));
  } else if (std::strcmp(type, "string") == 0) {
    entry = TypeVal(T_STRING,
                    TypeVal::value_type(std::in_place_index<T_STRING - 1>, std::string(value)));
  } else if (std::strcmp(type, "vector") == 0) {
    // Numbers one after another until one does not convert; the line is at
    // most max_line characters, so the loop is bounded by its length.
    std::vector<double> v;
    const char *s = value;
    for (;;) {
      char *end = nullptr;
      const double x = std::strtod(s, &end);
      if (end == s) break;
      v.push_back(x);
      s = end;
    }
    entry = TypeVal(T_VECTOR, TypeVal::value_type(std::in_place_index<T_VECTOR - 1>, std::move(v)));
  } else {
    std::cerr << "Unknown type: " << type << std::endl;
    fail(COMPUTATION_FAILED);
    return COMPUTATION_FAILED;
  }
  if (!read) {
    std::cout << "Bad " << type << " value for " << key << ": " << value << std::endl;
    fail(COMPUTATION_FAILED);
    return COMPUTATION_FAILED;
  }
  // A repeated key keeps its first spelling and takes the new tag and value.
  map_type::iterator it = M.find(key);
  if (it != M.end())
    it->second = entry;
  else
    M.emplace(std::string(key), entry);
  return 0;
}

int Parser::ReadInputFile(const std::string &file) {
  FileCloser in{std::fopen(file.c_str(), "r")};
  if (in.f == nullptr) {
    std::printf("Unable to open Input File %s\n", file.c_str());
    std::fflush(stdout);
    fail(UNABLE_TO_OPEN_FILE);
    return UNABLE_TO_OPEN_FILE;
  }
  // The stored line never exceeds max_line + 1 characters: a blank is kept
  // only after a non-blank, and a non-blank beyond max_line ends the reading.
  std::string line;
  line.reserve(max_line + 2);
  std::size_t last = 0;  // length up to the last non-blank stored
  long long line_number = 1;
  for (;;) {
    const int c = std::getc(in.f);
    if (c == EOF) return 0;  // a last line without a newline is not read
    if (c == '\n') {
      if (!line.empty()) {
        line.resize(last);
        const int err = add(line.data());
        if (err != 0) return err;
      }
      line.clear();
      last = 0;
      ++line_number;
    } else if (c == ' ') {
      if (!line.empty() && line.back() != ' ') line.push_back(' ');
    } else if (c == '#') {
      int d;
      do d = std::getc(in.f);
      while (d != '\n' && d != EOF);
      if (d == EOF) return 0;
      line.clear();
      last = 0;
      ++line_number;
    } else {
      if (line.size() >= max_line) {
        std::printf("Line %lld of Input File %s is longer than %zu characters\n", line_number,
                    file.c_str(), max_line);
        std::fflush(stdout);
        fail(COMPUTATION_FAILED);
        return COMPUTATION_FAILED;
      }
      line.push_back(static_cast<char>(c));
      last = line.size();
    }
  }
}
