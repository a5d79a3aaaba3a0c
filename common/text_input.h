// Reading answers and values typed on the keyboard or written in a batch
// line: shared by the parameter dialogue, the batch reader and the menus.
#ifndef QUORVEL_COMMON_TEXT_INPUT_H
#define QUORVEL_COMMON_TEXT_INPUT_H

#include <string>

#include "common/var.h"

// Reads one line of the standard input without its line end, LF or CR LF
// (at most 4095 characters are kept, the rest of the line is dropped). False at the end of
// the input when nothing was read.
bool quorvel_read_line(std::string &out);

// Reads one answer: the line's first character in lower case ('\n' for an
// empty line), the rest of the line dropped; EOF at the end of the input.
int quorvel_read_answer();

// Reads one whole-line answer, blanks around it dropped and lower-cased into
// reply: '\n' for an empty line, the letter for a one-character line, 0 for
// a longer line (reply tells what it was), EOF at the end of the input.
int quorvel_read_reply(std::string &reply);

// Reads the first value of text (leading blanks skipped) for v's storage
// kind into v: a decimal number (sign, digits, point, exponent; no hex,
// NaN or infinity) for double, int, long and enumeration kinds (an integer
// kind takes only whole numbers in its range), one word of at most 1023
// characters into the path buffer for a path. The value must end at a
// blank or the end of the text. On success *end (when not null) points
// after the value and the result is true; otherwise v is unchanged.
bool quorvel_parse_value(const char *text, VAR *v, const char **end);

// A value of v's storage kind as text, in the kind's print format (a path
// as it stands; empty for other kinds).
std::string quorvel_value_text(const VAR *v);

// Reads the first value of text for v (quorvel_parse_value) and checks it
// against v's range without printing: a value that passes is stored in v.
// *rest (when not null) points after a readable value, and *typed (when not
// null) holds it as text. v is unchanged unless the value is taken.
enum QuorvelValueRead { QUORVEL_VALUE_TAKEN, QUORVEL_VALUE_UNREADABLE, QUORVEL_VALUE_REFUSED };
QuorvelValueRead quorvel_take_value(Planning *p, VAR *v, const char *text, const char **rest,
                                    std::string *typed);

// How many numbers text holds, blanks between them; *clean tells whether
// nothing but blanks follows them.
long quorvel_count_numbers(const char *text, bool *clean);

#endif
