// The batch input file read into lines: comments, carriage returns and
// leading blanks dropped, each stored line's line number in the file
// recorded, and a line that cannot be stored whole reported.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/batch_lines.h"
#include "common/error_msg.h"
#include "frontend/session.h"

int ReadInputFile(const char *path, QuorvelInputLines lines) {
  memset(lines, 0, sizeof(QuorvelInputLines));
  printf("Reading File %s...\n", path != nullptr ? path : "");
  FILE *f = path != nullptr ? fopen(path, "r") : nullptr;
  if (f == nullptr) {
    printf("Unable to open Input File %s\n", path != nullptr ? path : "");
    return UNABLE_TO_OPEN_FILE;
  }
  quorvel_batch_lines_reset();
  int n = 0;
  int file_line = 1;
  bool comment = false;
  bool more = false;  // a character that would start line 101
  // The current line as kept (comment, carriage returns and leading blanks
  // dropped), and whether it held a NUL byte.
  std::string text;
  bool nul = false;
  // Stores the current line, or reports it when it cannot be stored whole:
  // a line cut at its size or at a NUL byte would read as a shorter value.
  auto end_line = [&]() {
    if (!text.empty()) {
      const bool too_long = text.size() > static_cast<size_t>(QUORVEL_INPUT_LINE_SIZE - 1);
      if (too_long || nul) {
        const std::string why = too_long
                                    ? "longer than " + std::to_string(QUORVEL_INPUT_LINE_SIZE - 1) +
                                          " characters; the line is not read"
                                    : std::string("it holds a NUL byte; the line is not read");
        std::string start = text.substr(0, std::min<size_t>(text.size(), 40));
        for (char &ch : start)
          if (ch == '\0') ch = ' ';
        if (text.size() > start.size()) start += "...";
        printf("Line %d of the File %s: %s\n", file_line, path, why.c_str());
        quorvel_batch_line_cut(file_line, start.c_str(), why.c_str());
      } else {
        quorvel_batch_set_file_line(n, file_line);
        memcpy(lines[n], text.data(), text.size());
        lines[n][text.size()] = '\0';
        n++;
      }
    }
    text.clear();
    nul = false;
  };
  int c;
  while ((c = fgetc(f)) != EOF) {
    if (c == '\n') {
      end_line();
      comment = false;
      file_line++;
      continue;
    }
    if (comment || c == '\r') continue;
    if (c == '#') {
      comment = true;
      continue;
    }
    if (c == ' ' && text.empty()) continue;
    if (text.empty() && n == QUORVEL_INPUT_LINES) {
      more = true;
      break;
    }
    if (c == '\0') nul = true;
    // Enough of an overlong line is kept to report it.
    if (text.size() < static_cast<size_t>(QUORVEL_INPUT_LINE_SIZE)) text += static_cast<char>(c);
  }
  if (!more) end_line();
  fclose(f);
  if (more)
    printf(
        "The File %s is too long. The reading process stops at line %d. May be lost of data....\n",
        path, QUORVEL_INPUT_LINES);
  return 0;
}
