// Error-message table and output routing.
#ifndef QUORVEL_ERROR_MSG_H
#define QUORVEL_ERROR_MSG_H

#include <cstdio>

// Texts of the error indices that compute, simulation and framework
// functions return (0 is success and is never printed).
constexpr int QUORVEL_ERROR_MSG_SIZE = 32;
extern const char *error_msg[QUORVEL_ERROR_MSG_SIZE];

// Named indices used by the framework.
enum QuorvelErrorIndex {
  QUORVEL_OK = 0,
  COMPUTATION_FAILED = 1,
  MEMORY_ALLOCATION_FAILURE = 2,
  UNABLE_TO_OPEN_FILE = 3,
  PATH_TOO_LONG = 6,
  OPTION_IRRELEVANT_TO_THIS_METHOD = 20
};

// Fills error_msg; every index 1..31 gets a text. Returns 0.
int InitErrorMsg(void);

// Text of an error index, never null: the table's text when the index lies in
// the table and has one, else "UNKNOWN ERROR".
const char *quorvel_error_text(int code);

// Results file of the session (null while none is open), and the copy of the
// screen output made while g_dup_printf is not 0.
extern FILE *out_stream;
extern int g_dup_printf;
extern FILE *g_dup_file;

// Destination 0 screen (copied to g_dup_file when g_dup_printf is set),
// 1 results file when open, 2 results file then screen; any other
// destination writes nothing. Returns the number of characters written.
int Fprintf(int destination, const char *format, ...) __attribute__((format(printf, 2, 3)));

#endif
