// The keyed, typed parameter store of the Monte Carlo class families.
//
// A compute function fills a Param with insert (key, tag, value) and hands it
// to a framework entry point; every model, option and engine reads its
// settings from it in its constructor with extract. Keys are compared
// without regard to the case of ASCII letters and keep the spelling they had
// when first added.
//
// Errors. A required key that is missing, a value read or replaced as another
// type than the one it holds and a vector of a wrong length print their
// message on the standard output, as before, but do not end the process:
// the values reach the store from compute functions and from parameter files
// that users write, so the store records the error index on an error flag
// (the first one wins), the operation returns false and leaves its output
// unchanged (a vector output null). The classes built from the store stop
// reading when the flag goes up, and their factories then return null; the
// entry point returns error() as its error index. fail() lets a class built
// from the store raise the same flag for its own construction errors.
#ifndef QUORVEL_COMMON_MATH_MC_FRAMEWORK_PARAM_H
#define QUORVEL_COMMON_MATH_MC_FRAMEWORK_PARAM_H

#include <map>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "kova/kova_vector.h"

// Tag of a stored value; 0 is the tag of a default-constructed TypeVal.
enum T_type { T_INT = 1, T_LONG = 2, T_DOUBLE = 3, T_VECTOR = 4, T_STRING = 5, T_PTR = 6 };

// One stored value: its tag and a tagged union of the six value types (the
// held alternative's index is the tag minus 1).
class TypeVal {
 public:
  typedef std::variant<int, unsigned long, double, std::vector<double>, std::string, void *>
      value_type;

  T_type type;
  value_type value;

  TypeVal() : type(static_cast<T_type>(0)), value(0) {}
  TypeVal(T_type tag, value_type v) : type(tag), value(std::move(v)) {}
  TypeVal(const TypeVal &src) : type(static_cast<T_type>(0)), value(0) { *this = src; }
  ~TypeVal() = default;
  // Copies the tag, then the value of the alternative the tag names; any
  // other tag prints "Unknown type <tag>" and keeps the target's value.
  TypeVal &operator=(const TypeVal &src);
  // name, ": ", the value and a newline on the standard output.
  void print(const std::string &name) const;
};

// Key order: character by character through tolower, compared as signed
// 8-bit values; a key sorts before every longer key that begins with it.
struct comp {
  bool operator()(const std::string &a, const std::string &b) const;
};

// Tag of a value type; 0 for a type the store does not hold.
template <class T>
constexpr int param_tag_of() {
  if constexpr (std::is_same_v<T, int>)
    return T_INT;
  else if constexpr (std::is_same_v<T, unsigned long>)
    return T_LONG;
  else if constexpr (std::is_same_v<T, double>)
    return T_DOUBLE;
  else if constexpr (std::is_same_v<T, std::vector<double>>)
    return T_VECTOR;
  else if constexpr (std::is_same_v<T, std::string>)
    return T_STRING;
  else if constexpr (std::is_same_v<T, void *>)
    return T_PTR;
  else
    return 0;
}

class Param {
 public:
  typedef std::map<std::string, TypeVal, comp> map_type;

  map_type M;

  Param() = default;
  Param(const Param &src) = default;
  Param &operator=(const Param &src) = default;
  ~Param() = default;

  // New key: a new entry {tag of T, value}. Existing key: acts as set (the
  // stored tag and spelling stay). The tag given must be the tag of T; the
  // entry always takes the tag of the value's type, so that tag and held
  // alternative never disagree.
  template <class T>
  void insert(const std::string &key, const T_type &tag, const T &value) {
    static_assert(param_tag_of<T>() != 0,
                  "Param holds int, unsigned long, double, "
                  "vector of doubles, string and void pointer");
    (void)tag;
    insert_value(key, static_cast<T_type>(param_tag_of<T>()),
                 TypeVal::value_type(std::in_place_index<param_tag_of<T>() - 1>, value));
  }
  void insert(const std::string &key, const T_type &tag, const char *value) {
    insert(key, tag, std::string(value));
  }
  // Any object pointer is stored as an untyped pointer.
  template <class T>
  void insert(const std::string &key, const T_type &tag, T *const &value) {
    (void)tag;
    void *p = const_cast<std::remove_const_t<T> *>(value);
    insert_value(key, T_PTR, TypeVal::value_type(std::in_place_index<T_PTR - 1>, p));
  }

  // Absent key: false. Present and holding a T: replaced, true. Present with
  // another type: "bad get for <key>", error flag, false.
  template <class T>
  bool set(const std::string &key, const T &value) {
    static_assert(param_tag_of<T>() != 0, "type not held by Param");
    return set_value(key, TypeVal::value_type(std::in_place_index<param_tag_of<T>() - 1>, value),
                     param_tag_of<T>() - 1);
  }
  bool set(const std::string &key, const char *value) { return set(key, std::string(value)); }

  // Present and holding a T: out = value, true. Present with another type:
  // "bad get for <key>", error flag, false. Absent: false; when not optional
  // also "Key <key> not found." and the error flag. out is left unchanged
  // whenever the result is false.
  template <class T>
  bool extract(const std::string &key, T &out, bool optional = false) const {
    static_assert(param_tag_of<T>() != 0 && !std::is_same_v<T, std::vector<double>>,
                  "read a vector with the sized KovaVect overload");
    const TypeVal *v = find_value(key, optional, param_tag_of<T>() - 1);
    if (v == nullptr) return false;
    out = std::get<T>(v->value);
    return true;
  }
  // out = null first. A stored vector of one element gives a new vector of
  // size copies of it, one of exactly size elements a new copy (the caller
  // frees it); any other length prints "<key> size mismatch for vector
  // <key>" and raises the error flag.
  bool extract(const std::string &key, KovaVect *&out, int size, bool optional = false) const;

  // it := the entry of key (or end); whether the key is present.
  bool check_if_key(map_type::const_iterator &it, const std::string &key) const;

  // 0 while every operation succeeded, else the error index of the first
  // failure (an index of error_msg).
  int error() const { return error_; }
  // Raises the error flag with index (kept when one is already up).
  void fail(int index) const {
    if (error_ == 0) error_ = index;
  }
  void clear_error() { error_ = 0; }

 private:
  mutable int error_ = 0;

  void insert_value(const std::string &key, T_type tag, TypeVal::value_type value);
  bool set_value(const std::string &key, TypeVal::value_type value, std::size_t alternative);
  const TypeVal *find_value(const std::string &key, bool optional, std::size_t alternative) const;
};

#endif
