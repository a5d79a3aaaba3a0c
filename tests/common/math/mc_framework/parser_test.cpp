// Parameter files: line reading (blanks, comments, last line), the five type
// words, repeated keys, and the refusals (unknown type, malformed or
// over-long lines, unreadable numbers, missing file) reported through the
// store's error flag.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/mc_framework/parser.h"

namespace {

// Binary mode keeps the line ends exactly as written. The temporary stream is destroyed at the end
// of its statement, which flushes and closes the file before a parser opens it.
std::string write_file(const std::string &name, const std::string &text) {
  const std::string path = ::testing::TempDir() + "parser_test_" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Returns {-999.0} when the key is absent or holds another type, so that neither case can be
// mistaken for a vector that was stored empty.
std::vector<double> vec(const Param &P, const std::string &key) {
  Param::map_type::const_iterator it;
  // The order of the two tests matters: the iterator is looked at only after check_if_key has
  // found the key.
  if (!P.check_if_key(it, key) || it->second.type != T_VECTOR) return {-999.0};
  return std::get<std::vector<double>>(it->second.value);
}

TEST(ParserTest, ReadsTheFiveTypesFromAFile) {
  // The lines vary the blanks around keys, type words and values, and include a comment, an empty
  // line and a line of blanks. None of these variations may raise an error.
  const std::string path = write_file("types.txt",
                                      "# a framework run\n"
                                      "spot <vector> 100 100 90\n"
                                      "  option   type <string> basket  \n"
                                      "sample  number <long> 50000\n"
                                      "maturity < float > 1\n"
                                      "timestep number<int>20\n"
                                      "\n"
                                      "     \n"
                                      "weights <vector> 1 2 abc 3\n"
                                      "empty <vector> none\n"
                                      "negative size <long> -1\n");
  Parser P(path);
  EXPECT_EQ(P.error(), 0);
  EXPECT_EQ(P.open_sep, '<');
  EXPECT_EQ(P.close_sep, '>');
  // Eight entries from eleven lines: the comment, the empty line and the line of blanks add none.
  EXPECT_EQ(P.M.size(), 8u);
  EXPECT_EQ(vec(P, "spot"), (std::vector<double>{100, 100, 90}));
  std::string s;
  EXPECT_TRUE(P.extract("option type", s));
  EXPECT_EQ(s, "basket");  // the trailing blanks of the line are dropped
  unsigned long n = 0;
  EXPECT_TRUE(P.extract("sample number", n));  // two blanks fold to one
  EXPECT_EQ(n, 50000ul);
  double T = 0;
  EXPECT_TRUE(P.extract("maturity", T));
  EXPECT_EQ(T, 1.0);
  int steps = 0;
  EXPECT_TRUE(P.extract("timestep number", steps));
  EXPECT_EQ(steps, 20);
  // Reading a vector stops at the first word that is not a number, so "1 2 abc 3" gives {1, 2} and
  // the 3 is lost without an error. By the same rule "none" gives an empty vector.
  EXPECT_EQ(vec(P, "weights"), (std::vector<double>{1, 2}));
  EXPECT_TRUE(vec(P, "empty").empty());
  EXPECT_TRUE(P.extract("negative size", n));
  // A negative number is accepted for an unsigned long and wraps around to the largest value of
  // the type.
  EXPECT_EQ(n, static_cast<unsigned long>(-1));
}

TEST(ParserTest, CommentsAndTheLastLine) {
  struct Case {
    const char *name, *text;
    // The keys expected in the store. A '#' discards its whole line, even after a complete entry,
    // which is why "a <int> 1 # one" leaves no key and only "c" remains in that case.
    std::vector<std::string> keys;
  } cases[] = {
      {"nonl.txt", "a <int> 1\nb <int> 2", {"a"}},  // no final newline: b is not read
      {"hash.txt", "a <int> 1 # one\n# b <int> 2\nc <int> 3\n", {"c"}},
      {"lastcomment.txt", "a <int> 1\n  # last, without newline", {"a"}},
      {"onlyblanks.txt", "   \n\n#\n", {}},
      {"empty.txt", "", {}},
  };
  for (const Case &c : cases) {
    Parser P(write_file(c.name, c.text));
    EXPECT_EQ(P.error(), 0) << c.name;
    std::vector<std::string> keys;
    for (const auto &e : P.M) keys.push_back(e.first);
    EXPECT_EQ(keys, c.keys) << c.name;
  }
}

TEST(ParserTest, ALaterLineOverridesWithItsType) {
  // Inserting another type into an existing entry is refused by the store itself, but a repeated
  // line in a file is allowed to change the type: the int 2 becomes the float 1.5 and no error is
  // raised.
  Parser P(write_file("repeat.txt", "Maturity <int> 2\nmaturity <float> 1.5\nx <string> a b\n"));
  EXPECT_EQ(P.error(), 0);
  ASSERT_EQ(P.M.size(), 2u);
  EXPECT_EQ(P.M.begin()->first, "Maturity");  // first spelling kept
  EXPECT_EQ(P.M.begin()->second.type, T_DOUBLE);
  double T = 0;
  EXPECT_TRUE(P.extract("MATURITY", T));
  EXPECT_EQ(T, 1.5);
  std::string x;
  EXPECT_TRUE(P.extract("x", x));
  EXPECT_EQ(x, "a b");
}

TEST(ParserTest, AddCutsOneLine) {
  Parser P;
  // This has to be a writable array, since add cuts the text in place. The blanks inside the
  // separators must not become part of the type word.
  char line[] = "sample number <  long  > 7";
  EXPECT_EQ(P.add(line), 0);
  // The string now ends right after the key; the blank before the separator is gone too.
  EXPECT_STREQ(line, "sample number");  // cut in place
  unsigned long n = 0;
  EXPECT_TRUE(P.extract("sample number", n));
  EXPECT_EQ(n, 7ul);
  EXPECT_EQ(P.error(), 0);
}

TEST(ParserTest, RefusalsRaiseTheErrorFlag) {
  // The message is only a part of the expected output. In the "bigint" case 3000000000 lies above
  // 2147483647, the largest 32-bit int, and must be refused instead of wrapping.
  struct Case {
    const char *name, *text, *message;
    int error;
  } cases[] = {
      {"float.txt", "maturity <Float> 1\n", "Unknown type: Float", COMPUTATION_FAILED},
      {"nosep.txt", "maturity float 1\n", "Bad parameter line", COMPUTATION_FAILED},
      {"noclose.txt", "maturity <float 1\n", "Bad parameter line", COMPUTATION_FAILED},
      {"nokey.txt", "   <int> 1\n", "Bad parameter line", COMPUTATION_FAILED},
      {"badint.txt", "steps <int> abc\n", "Bad int value for steps", COMPUTATION_FAILED},
      {"bigint.txt", "steps <int> 3000000000\n", "Bad int value", COMPUTATION_FAILED},
      {"badfloat.txt", "T <float>\n", "Bad float value for T", COMPUTATION_FAILED},
  };
  for (const Case &c : cases) {
    // The refused line stands between two good ones, so the missing "b" shows that reading ended
    // there and did not skip to the next line.
    const std::string path =
        write_file(c.name, std::string("a <int> 1\n") + c.text + "b <int> 2\n");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    Parser P(path);
    // Both streams are joined because the check asks only that the message appears, not on which
    // of them.
    const std::string out =
        ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(P.error(), c.error) << c.name;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.name << ": " << out;
    // The reading stops at the refused line; the store refuses every later
    // required read.
    int b = 0;
    EXPECT_FALSE(P.extract("b", b, true)) << c.name;
  }
  Parser Q;
  ::testing::internal::CaptureStdout();
  // The same code must come back as the return value and stay in the error flag, which is read
  // once the capture has ended.
  EXPECT_EQ(Q.ReadInputFile(::testing::TempDir() + "parser_test_no_such_file"),
            UNABLE_TO_OPEN_FILE);
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("Unable to open Input File "),
            std::string::npos);
  EXPECT_EQ(Q.error(), UNABLE_TO_OPEN_FILE);
}

TEST(ParserTest, LineLengthIsBounded) {
  // 1023 characters after folding are read; one more is refused, however
  // long the line runs on (no overflow, no partial entry).
  const std::string head = "vv <vector>";
  // The head has 11 characters and each " 1" adds two, so 506 values bring the line to exactly 11
  // + 2 * 506 = 1023 characters.
  std::string ok = head;
  while (ok.size() < Parser::max_line) ok += " 1";
  ok.resize(Parser::max_line);
  // The ten blanks at the end must be dropped before the length is judged: even folded to a single
  // one they would push the line to 1024.
  Parser P(write_file("long_ok.txt", ok + "          \n"));
  EXPECT_EQ(P.error(), 0);
  EXPECT_EQ(vec(P, "vv").size(), (Parser::max_line - head.size()) / 2);

  // Blanks folded away do not count toward the limit.
  std::string spaced = "w <int>";
  // More than 5000 characters in the file, but folding leaves "w <int> 5", which is 9 characters
  // long.
  spaced += std::string(5000, ' ') + "5\n";
  Parser S(write_file("long_blanks.txt", spaced));
  EXPECT_EQ(S.error(), 0);

  // One character too many checks the exact limit; 100000 checks that the rest of a very long line
  // is never stored past the buffer.
  for (std::size_t extra : {std::size_t{1}, std::size_t{100000}}) {
    std::string text = "a <int> 1\n" + ok + std::string(extra, '7') + "\nb <int> 2\n";
    ::testing::internal::CaptureStdout();
    Parser L(write_file("long_bad.txt", text));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(L.error(), COMPUTATION_FAILED);
    EXPECT_NE(out.find("Line 2 of Input File"), std::string::npos) << out;
    // The line must not be stored in a shortened form, and the good line after it must not be read
    // either.
    EXPECT_EQ(L.M.count("vv"), 0u);
    EXPECT_EQ(L.M.count("b"), 0u);
  }
}

}  // namespace
