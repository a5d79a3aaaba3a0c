// Parameter files for the Monte Carlo class families: a Parser is a Param
// store filled from a text file, one parameter per line:
//
//   key <type> value
//
// The key is any text before the opening separator '<' (blanks around it
// dropped, runs of blanks inside it folded to one); the type word between
// '<' and '>' is one of int, long, float, string and vector (lower case);
// the value text runs from the first non-blank after '>' to the end of the
// line. A '#' anywhere in a line makes the whole line a comment; a last line
// without a newline is not read. A later line of the same key (compared
// without regard to case) replaces the earlier value, whatever its type.
//
// Errors. A file that cannot be opened, a line longer than 1023 characters
// (after blank folding), a line without a non-empty key and both separators,
// an unknown type word and a number that does not read print their message
// and stop the reading: ReadInputFile and add return the error index (0 on
// success) and raise the store's error flag, so a framework class built from
// the store refuses to run (see param.h).
#ifndef QUORVEL_COMMON_MATH_MC_FRAMEWORK_PARSER_H
#define QUORVEL_COMMON_MATH_MC_FRAMEWORK_PARSER_H

#include <string>

#include "common/math/mc_framework/param.h"

class Parser : public Param {
 public:
  char open_sep;   // '<'
  char close_sep;  // '>'

  // Longest line passed to add, in characters (the reader's buffer holds it
  // and its terminating zero).
  static constexpr std::size_t max_line = 1023;

  Parser();
  // An empty store, then ReadInputFile(file); error() tells whether the
  // reading succeeded.
  explicit Parser(const std::string &file);
  ~Parser() = default;

  // Reads the file line by line and passes each retained line to add.
  int ReadInputFile(const std::string &file);
  // Parses one line (cut in place with zero bytes) and stores its value.
  int add(char *line);
};

#endif
