// The one memory budget of every pricing method: working storage is sized
// before it is allocated and a computation over the budget is refused with
// MEMORY_ALLOCATION_FAILURE, never left to the out-of-memory killer.
//
// The budget is 4 GiB unless the environment variable QUORVEL_MEMORY_BUDGET
// gives another: a number of bytes, optionally followed by K, M or G (powers
// of 1024). An unreadable or zero value leaves the default, and a message
// says so.
#ifndef QUORVEL_COMMON_MEMORY_BUDGET_H
#define QUORVEL_COMMON_MEMORY_BUDGET_H

#include <cstddef>
#include <new>

#include "common/math/utilities/checked_size.h"

constexpr std::size_t QUORVEL_DEFAULT_MEMORY_BUDGET = std::size_t(4) << 30;

// Parses a budget text ("4294967296", "512M", "2G", "64k"); 0 when the text
// is not a positive size that fits in a size_t.
std::size_t quorvel_parse_memory_budget(const char *text);

// The budget in bytes, read from the environment on each call. An
// unreadable setting is named on the screen, once, with the budget that
// holds.
std::size_t quorvel_memory_budget(void);
// True (after the message) when QUORVEL_MEMORY_BUDGET is set but is not a
// budget.
bool quorvel_memory_budget_unreadable(void);

// 0 when bytes fit the budget; otherwise prints on the screen a line naming
// the size and the budget and returns MEMORY_ALLOCATION_FAILURE.
int quorvel_check_budget(std::size_t bytes);

// Thrown by quorvel_reserve; a std::bad_alloc, so that quorvel_guard (and
// any other handler of allocation failures) maps it to
// MEMORY_ALLOCATION_FAILURE.
struct QuorvelOverBudget : std::bad_alloc {
  const char *what() const noexcept override { return "working storage over the memory budget"; }
};

// As quorvel_check_budget, throwing QuorvelOverBudget instead of returning
// the error index: for code that runs under quorvel_guard.
void quorvel_reserve(std::size_t bytes);

// Working storage of count elements of elem_size bytes each (saturated).
inline std::size_t quorvel_bytes(long long count, std::size_t elem_size) {
  return quorvel_size_product({count, static_cast<long long>(elem_size)});
}

#endif
