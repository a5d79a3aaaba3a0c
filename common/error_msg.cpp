// Error-message table and output routing.
#include "common/error_msg.h"
#include "common/screen_message.h"

#include <cstdarg>
#include <cstdio>

const char *error_msg[QUORVEL_ERROR_MSG_SIZE] = {};
FILE *out_stream = nullptr;
int g_dup_printf = 0;
FILE *g_dup_file = nullptr;

// Lays the generic text down first and the specific texts over it, so indices with no entry of
// their own, such as 14 and 19, keep the generic one. Running the loop last would erase the
// others.
int InitErrorMsg(void) {
  // Indices without a specific text are still returned by compute functions
  // (1 above all): they get a plain text rather than a null pointer.
  for (int i = COMPUTATION_FAILED; i < QUORVEL_ERROR_MSG_SIZE; i++)
    error_msg[i] = "COMPUTATION FAILED";
  // Index 0 stays null, so quorvel_error_text(0) gives "UNKNOWN ERROR".
  error_msg[QUORVEL_OK] = nullptr;
  error_msg[MEMORY_ALLOCATION_FAILURE] = "MEMORY_ALLOCATION_FAILURE";
  error_msg[UNABLE_TO_OPEN_FILE] = "UNABLE_TO_OPEN_FILE";
  error_msg[TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME] =
      "time_bigger_than_the_last_time_value_entered_in_initialyield";
  error_msg[STEP_NUMBER_TOO_SMALL] = "STEP_NUMBER_TOO_SMALL";
  error_msg[PATH_TOO_LONG] = "PATH_TOO_LONG";
  error_msg[DIMENSION_QMC_SEQ_EXCEEDED] = "DIMENSION_QMC_SEQ_EXCEDEED";
  error_msg[ALPHA_Y_EQUAL_TO_ONE] = "ALPHA+,ALPHA-,Y SHOULD BE DIFFERENT FROM 1";
  error_msg[NON_DEFINITE_MATRIX] = "NON_DEFINITE_MATRIX";
  error_msg[NEGATIVE_PROBABILITY] = "NEGATIVE_PROBABILITY";
  error_msg[BASIS_MAX_SIZE_EXCEEDED] = "BASIS_MAX_SIZE_EXCEEDED";
  error_msg[BAD_TESSELATION_FORMAT] = "BAD TESSELATION FORMAT";
  error_msg[UNTREATED_CASE] = "UNTREATED_CASE";
  error_msg[COPULA_NOT_HANDLED] = "THIS TYPE OF COPULA IS NOT HANDLED";
  error_msg[TAU_GREATER_THAN_BOND_MATURITY] = "TAU VOLATILITY PARAMETER GREATER THAN BOND MATURITY";
  error_msg[ONLY_HOMOGENEOUS_CDO] = "Only homogeneous CDOs can be priced";
  error_msg[HEDGING_MATURITY_GREATER_THAN_MATURITY] = "HEGDING_MATURITY_GREATER_THAN_MATURITY";
  error_msg[OPTION_IRRELEVANT_TO_THIS_METHOD] = "OPTION_IRRELEVANT_TO_THIS_METHOD";
  error_msg[MODEL_SIZE_TOO_LARGE] =
      "This method cannot be run with the current model size.\nTry with a smaller model size.";
  error_msg[GAP_SHOULD_BE_NEGATIVE] = " GAP SHOULD BE NEGATIVE";
  error_msg[UNABLE_TO_FIND_ACROBAT] = "UNABLE_TO_FIND_ACROBAT";
  return 0;
}

const char *quorvel_error_text(int code) {
  if (code >= 0 && code < QUORVEL_ERROR_MSG_SIZE && error_msg[code] != nullptr)
    return error_msg[code];
  // Reached only while the table's entry for this index is null, as it is before InitErrorMsg has
  // run.
  if (code == PATH_TOO_LONG) return "PATH_TOO_LONG";
  return "UNKNOWN ERROR";
}

namespace {
int screen_quiet = 0;
long long screen_chars = 0;
int not_finite_mark = 0;
}  // namespace

long long quorvel_screen_chars(void) { return screen_chars; }

void quorvel_mark_not_finite(void) { not_finite_mark = 1; }

int quorvel_take_not_finite(void) {
  const int marked = not_finite_mark;
  not_finite_mark = 0;
  return marked;
}

namespace {
// A count rather than a flag: when the inner of two nested scopes closes, it drops from 2 to 1 and
// screen output stays on standard error.
int message_depth = 0;
}  // namespace

QuorvelMessageScope::QuorvelMessageScope() { message_depth++; }
QuorvelMessageScope::~QuorvelMessageScope() { message_depth--; }
void quorvel_screen_quiet(int on) { screen_quiet = on; }

// Formats into a fixed buffer, so a text longer than 4095 characters is cut. The result then goes
// through "%s", because a percent sign in the finished text would otherwise be read as a format
// again.
int Fmessage(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  char buf[4096];
  const int n = vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n < 0) return 0;
  QuorvelMessageScope message;
  return Fprintf(0, "%s", buf);
}

int Fprintf(int destination, const char *format, ...) {
  int count = 0;
  va_list ap;
  // In quiet mode destination 0 returns before the copy to g_dup_file as well, while destination 2
  // is reduced to the results file.
  if (screen_quiet != 0) {
    if (destination == 0) return 0;
    if (destination == 2) destination = 1;
  }
  if ((destination == 1 || destination == 2) && out_stream != nullptr) {
    va_start(ap, format);
    int n = vfprintf(out_stream, format, ap);
    va_end(ap);
    // Both outputs add to the count: a text of 10 characters sent to destination 2 with the file
    // open returns 20.
    if (n > 0) count += n;
  }
  if (destination == 0 || destination == 2) {
    FILE *screen = stdout;
    if (message_depth > 0) {
      fflush(stdout);
      screen = stderr;
    }
    // vfprintf uses up the argument list, so each output has to start it afresh.
    va_start(ap, format);
    int n = vfprintf(screen, format, ap);
    va_end(ap);
    if (n > 0) {
      count += n;
      screen_chars += n;
    }
    // Only destination 0 is copied; the screen half of destination 2 is not, and the copy adds
    // nothing to count.
    if (destination == 0 && g_dup_printf != 0 && g_dup_file != nullptr) {
      va_start(ap, format);
      vfprintf(g_dup_file, format, ap);
      va_end(ap);
    }
  }
  return count;
}
