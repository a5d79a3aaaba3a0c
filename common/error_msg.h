// Error-message table and output routing.
#ifndef QUORVEL_COMMON_ERROR_MSG_H
#define QUORVEL_COMMON_ERROR_MSG_H

#include <cstdio>

// Texts of the error indices that compute, simulation and framework
// functions return (0 is success and is never printed).
constexpr int QUORVEL_ERROR_MSG_SIZE = 32;
extern const char *error_msg[QUORVEL_ERROR_MSG_SIZE];

// Every error index, by name. Compute, simulation and framework functions
// return these (0 is success); the table below gives each its text.
enum QuorvelErrorIndex {
  QUORVEL_OK = 0,
  COMPUTATION_FAILED = 1,  // also a refusal after the method printed its own message
  MEMORY_ALLOCATION_FAILURE = 2,
  UNABLE_TO_OPEN_FILE = 3,
  TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME = 4,
  STEP_NUMBER_TOO_SMALL = 5,
  PATH_TOO_LONG = 6,
  DIMENSION_QMC_SEQ_EXCEEDED = 7,
  ALPHA_Y_EQUAL_TO_ONE = 8,
  NON_DEFINITE_MATRIX = 9,
  NEGATIVE_PROBABILITY = 10,
  BASIS_MAX_SIZE_EXCEEDED = 11,
  BAD_TESSELATION_FORMAT = 12,
  UNTREATED_CASE = 13,
  COPULA_NOT_HANDLED = 15,
  TAU_GREATER_THAN_BOND_MATURITY = 16,
  ONLY_HOMOGENEOUS_CDO = 17,
  HEDGING_MATURITY_GREATER_THAN_MATURITY = 18,
  OPTION_IRRELEVANT_TO_THIS_METHOD = 20,
  MODEL_SIZE_TOO_LARGE = 21,
  GAP_SHOULD_BE_NEGATIVE = 22,
  UNABLE_TO_FIND_ACROBAT = 30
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

// Messages (errors, refusals, warnings) go to standard error, results,
// echoes and prompts to standard output. While a message scope is open,
// what Fprintf writes to the screen is a message: it goes to standard
// error, after standard output is flushed, so that the two keep their order
// where they share a file. The framework opens one around a method's checks
// and computation (a method writes nothing but messages: the framework
// prints its results) and around its own refusals. Scopes nest.
class QuorvelMessageScope {
 public:
  QuorvelMessageScope();
  ~QuorvelMessageScope();
  QuorvelMessageScope(const QuorvelMessageScope &) = delete;
  QuorvelMessageScope &operator=(const QuorvelMessageScope &) = delete;
};
// While on is not 0, Fprintf writes nothing to the screen (destination 0,
// and the screen half of destination 2): a check run only for its count.
void quorvel_screen_quiet(int on);

// The characters Fprintf has written to the screen so far: a computation
// that returns an error without having written any has given no reason.
long long quorvel_screen_chars(void);

// quorvel_finite marks every value it finds not finite; the mark is read
// and cleared by quorvel_take_not_finite, which returns 1 when a value was
// marked since the last call.
void quorvel_mark_not_finite(void);
int quorvel_take_not_finite(void);

#endif
