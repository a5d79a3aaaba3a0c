// The parameter store: key order, typed values, insertion and extraction.
#include "common/math/mc_framework/param.h"

#include <cctype>
#include <iostream>

#include "common/error_msg.h"

// Keeps typed values in a map ordered by case-insensitive keys and moves them in and out with a
// type check. The insert, set and extract templates reduce to insert_value, set_value and
// find_value, which compare the index of the held alternative with the expected one. A mismatch
// prints a message and raises the store's error flag, where the first failure stays. Code that
// switches on the tag relies on it being the alternative's index plus 1. Copying a store copies
// its entries through this assignment, since the copy constructor calls it.
TypeVal &TypeVal::operator=(const TypeVal &src) {
  if (this == &src) return *this;
  type = src.type;
  const int tag = static_cast<int>(src.type);
  if (tag >= T_INT && tag <= T_PTR) {
    // The held alternative is the one the tag names (insert sets both from
    // the value's type); std::variant assigns in place when the target holds
    // the same alternative and releases the old value otherwise.
    value = src.value;
  } else {
    std::cout << "Unknown type " << tag << std::endl;
  }
  return *this;
}

void TypeVal::print(const std::string &name) const {
  std::cout << name << ": ";
  // The switch is on int because a default-constructed value has tag 0, which is no enumerator.
  // std::get throws if tag and held alternative disagree.
  switch (static_cast<int>(type)) {
    case T_INT:
      std::cout << std::get<int>(value) << std::endl;
      break;
    case T_LONG:
      std::cout << std::get<unsigned long>(value) << std::endl;
      break;
    case T_DOUBLE:
      std::cout << std::get<double>(value) << std::endl;
      break;
    case T_VECTOR: {
      const std::vector<double> &v = std::get<std::vector<double>>(value);
      if (!v.empty()) {
        std::cout << "[";
        for (double x : v) std::cout << x << ", ";
        // The backspaces move a terminal's cursor over the last ", ", so {1, 2} shows as [1, 2].
        // Redirected output keeps the backspace characters.
        std::cout << "\b\b]";
      }
      std::cout << std::endl;
      break;
    }
    case T_STRING:
      std::cout << std::get<std::string>(value) << std::endl;
      break;
    case T_PTR:
      std::cout << std::get<void *>(value) << std::endl;
      break;
    default:
      break;
  }
}

// Keys that differ only in ASCII case compare as equivalent, so "Spot" and "spot" share one entry.
// The inner cast to unsigned char keeps tolower's argument in its valid range.
bool comp::operator()(const std::string &a, const std::string &b) const {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const signed char ca = static_cast<signed char>(std::tolower(static_cast<unsigned char>(a[i])));
    const signed char cb = static_cast<signed char>(std::tolower(static_cast<unsigned char>(b[i])));
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}

bool Param::check_if_key(map_type::const_iterator &it, const std::string &key) const {
  it = M.lower_bound(key);
  // lower_bound gives the first key not before the wanted one, which may be a later key. With
  // "maturity" and "spot" stored, looking up "rate" lands on "spot", and this test turns that into
  // end.
  if (it != M.end() && M.key_comp()(key, it->first)) it = M.end();
  return it != M.end();
}

static void bad_get(const Param &P, const std::string &key) {
  std::cout << "bad get for " << key << std::endl;
  P.fail(COMPUTATION_FAILED);
}

void Param::insert_value(const std::string &key, T_type tag, TypeVal::value_type value) {
  map_type::iterator it = M.find(key);
  if (it != M.end()) {
    // An existing entry never changes type. If "maturity" holds a double, inserting an int raises
    // the flag and leaves the double in place.
    if (it->second.value.index() != value.index()) {
      bad_get(*this, key);
      return;
    }
    it->second.value = std::move(value);
    return;
  }
  const TypeVal built(tag, std::move(value));
  // operator[] first creates an entry with tag 0, then the assignment gives it the real tag and
  // value.
  M[key] = built;
}

// False means either an absent key or a type mismatch, and only the mismatch raises the flag.
bool Param::set_value(const std::string &key, TypeVal::value_type value, std::size_t alternative) {
  map_type::iterator it = M.find(key);
  if (it == M.end()) return false;
  if (it->second.value.index() != alternative) {
    bad_get(*this, key);
    return false;
  }
  it->second.value = std::move(value);
  return true;
}

// The pointer returned refers to the map's own entry, so it must not outlive that entry. optional
// excuses only absence: a present key of the wrong type still raises the flag.
const TypeVal *Param::find_value(const std::string &key, bool optional,
                                 std::size_t alternative) const {
  map_type::const_iterator it;
  if (!check_if_key(it, key)) {
    if (!optional) {
      std::cout << "Key " << key << " not found." << std::endl;
      fail(COMPUTATION_FAILED);
    }
    return nullptr;
  }
  if (it->second.value.index() != alternative) {
    bad_get(*this, key);
    return nullptr;
  }
  return &it->second;
}

bool Param::extract(const std::string &key, KovaVect *&out, int size, bool optional) const {
  // The old pointer is overwritten without being freed, so a vector it owns must be released
  // beforehand.
  out = nullptr;
  const TypeVal *v = find_value(key, optional, T_VECTOR - 1);
  if (v == nullptr) return false;
  const std::vector<double> &x = std::get<std::vector<double>>(v->value);
  // With size 3, {0.2} becomes 0.2, 0.2, 0.2, while {0.2, 0.3} is a mismatch. Testing size >= 0
  // first keeps a negative size out of the unsigned comparison.
  if (x.size() == 1 && size >= 0) {
    out = kova_vect_create_from_scalar(size, x[0]);
  } else if (size >= 0 && x.size() == static_cast<std::size_t>(size)) {
    out = kova_vect_create_from_ptr(size, x.data());
  } else {
    std::cout << key << " size mismatch for vector " << key << std::endl;
    fail(COMPUTATION_FAILED);
    return false;
  }
  if (out == nullptr) {
    fail(MEMORY_ALLOCATION_FAILURE);
    return false;
  }
  return true;
}
