// The shared memory budget of the pricing methods.
#include "common/memory_budget.h"

#include <cctype>
#include <cstdlib>
#include <limits>
#include <string>

#include "common/error_msg.h"

// Reads left to right: white space, digits, at most one suffix letter of either case, white space,
// then the end of the text. Zero doubles as the failure value, so a text of "0" is refused like an
// unreadable one. "64k" gives 64 << 10 = 65536, while "64KB" fails at the B.
std::size_t quorvel_parse_memory_budget(const char *text) {
  if (text == nullptr) return 0;
  const char *p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) p++;
  // A sign is refused here, so "-1" never reaches the unsigned arithmetic below.
  if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
  std::size_t value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); p++) {
    const std::size_t digit = static_cast<std::size_t>(*p - '0');
    // Both the product and the sum are tested before the digit is added, since unsigned arithmetic
    // would wrap and turn a huge number into a small budget.
    if (!quorvel_mul_size(value, 10, &value) ||
        value > std::numeric_limits<std::size_t>::max() - digit)
      return 0;
    value += digit;
  }
  int shift = 0;
  switch (std::toupper(static_cast<unsigned char>(*p))) {
    case 'K':
      shift = 10;
      p++;
      break;
    case 'M':
      shift = 20;
      p++;
      break;
    case 'G':
      shift = 30;
      p++;
      break;
    default:
      break;
  }
  while (std::isspace(static_cast<unsigned char>(*p))) p++;
  if (*p != '\0') return 0;
  // The shift would drop high bits silently. With a 64-bit size_t, the suffix G leaves room for at
  // most 17179869183.
  if (shift != 0 && value > (std::numeric_limits<std::size_t>::max() >> shift)) return 0;
  return value << shift;
}

std::size_t quorvel_memory_budget(void) {
  const char *text = std::getenv("QUORVEL_MEMORY_BUDGET");
  const std::size_t b = quorvel_parse_memory_budget(text);
  if (b != 0) return b;
  // An unreadable setting is named once per process (and again when it
  // changes), with the budget that holds instead.
  static std::string reported;
  if (text != nullptr && reported != text) {
    reported = text;
    Fprintf(0,
            "QUORVEL_MEMORY_BUDGET=\"%s\" is not a memory budget (a positive number of bytes, "
            "optionally followed by K, M or G); the default budget of %zu bytes holds\n",
            text, QUORVEL_DEFAULT_MEMORY_BUDGET);
  }
  return QUORVEL_DEFAULT_MEMORY_BUDGET;
}

bool quorvel_memory_budget_unreadable(void) {
  const char *text = std::getenv("QUORVEL_MEMORY_BUDGET");
  if (text == nullptr || quorvel_parse_memory_budget(text) != 0) return false;
  quorvel_memory_budget();  // names it
  return true;
}

int quorvel_check_budget(std::size_t bytes) {
  const std::size_t budget = quorvel_memory_budget();
  if (bytes <= budget) return 0;
  // A saturated size is the largest size_t, not a real count, so it gets a message without the
  // number.
  if (bytes == std::numeric_limits<std::size_t>::max())
    Fprintf(0,
            "Working storage too large to count: over the memory budget of %zu bytes "
            "(QUORVEL_MEMORY_BUDGET)\n",
            budget);
  else
    Fprintf(0,
            "Working storage of %zu bytes exceeds the memory budget of %zu bytes "
            "(QUORVEL_MEMORY_BUDGET)\n",
            bytes, budget);
  return MEMORY_ALLOCATION_FAILURE;
}

// Nothing is allocated or recorded: each call compares its own bytes with the whole budget, so
// storage held together has to be passed as one sum.
void quorvel_reserve(std::size_t bytes) {
  if (quorvel_check_budget(bytes) != 0) throw QuorvelOverBudget();
}
