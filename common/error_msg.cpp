// Error-message table and output routing.
#include "common/error_msg.h"

#include <cstdarg>

const char *error_msg[QUORVEL_ERROR_MSG_SIZE] = {};
FILE *out_stream = nullptr;
int g_dup_printf = 0;
FILE *g_dup_file = nullptr;

int InitErrorMsg(void) {
  // Indices without a specific text are still returned by compute functions
  // (1 above all): they get a plain text rather than a null pointer.
  for (int i = 1; i < QUORVEL_ERROR_MSG_SIZE; i++) error_msg[i] = "COMPUTATION FAILED";
  error_msg[0] = nullptr;
  error_msg[2] = "MEMORY_ALLOCATION_FAILURE";
  error_msg[3] = "UNABLE_TO_OPEN_FILE";
  error_msg[4] = "time_bigger_than_the_last_time_value_entered_in_initialyield";
  error_msg[5] = "STEP_NUMBER_TOO_SMALL";
  error_msg[6] = "PATH_TOO_LONG";
  error_msg[7] = "DIMENSION_QMC_SEQ_EXCEDEED";
  error_msg[8] = "ALPHA+,ALPHA-,Y SHOULD BE DIFFERENT FROM 1";
  error_msg[9] = "NON_DEFINITE_MATRIX";
  error_msg[10] = "NEGATIVE_PROBABILITY";
  error_msg[11] = "BASIS_MAX_SIZE_EXCEEDED";
  error_msg[12] = "BAD TESSELATION FORMAT";
  error_msg[13] = "UNTREATED_CASE";
  error_msg[15] = "THIS TYPE OF COPULA IS NOT HANDLED";
  error_msg[16] = "TAU VOLATILITY PARAMETER GREATER THAN BOND MATURITY";
  error_msg[17] = "Only homogeneous CDOs can be priced";
  error_msg[18] = "HEGDING_MATURITY_GREATER_THAN_MATURITY";
  error_msg[20] = "OPTION_IRRELEVANT_TO_THIS_METHOD";
  error_msg[21] = "This method cannot be run with the current model size.\nTry with a smaller model size.";
  error_msg[22] = " GAP SHOULD BE NEGATIVE";
  error_msg[30] = "UNABLE_TO_FIND_ACROBAT";
  return 0;
}

const char *quorvel_error_text(int code) {
  if (code >= 0 && code < QUORVEL_ERROR_MSG_SIZE && error_msg[code] != nullptr) return error_msg[code];
  if (code == PATH_TOO_LONG) return "PATH_TOO_LONG";
  return "UNKNOWN ERROR";
}

int Fprintf(int destination, const char *format, ...) {
  int count = 0;
  va_list ap;
  if ((destination == 1 || destination == 2) && out_stream != nullptr) {
    va_start(ap, format);
    int n = vfprintf(out_stream, format, ap);
    va_end(ap);
    if (n > 0) count += n;
  }
  if (destination == 0 || destination == 2) {
    va_start(ap, format);
    int n = vfprintf(stdout, format, ap);
    va_end(ap);
    if (n > 0) count += n;
    if (destination == 0 && g_dup_printf != 0 && g_dup_file != nullptr) {
      va_start(ap, format);
      vfprintf(g_dup_file, format, ap);
      va_end(ap);
    }
  }
  return count;
}
