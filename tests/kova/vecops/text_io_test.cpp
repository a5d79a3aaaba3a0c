/*
 * Checks the text printers and file readers for real, int and complex vectors and matrices. Two
 * helpers connect the sides: one captures what a printer writes to a stream, the other puts text
 * into a file for a reader to open, and the round-trip test chains them. Readers are expected to
 * give an empty object for a file without data, but null and a message on stderr for a malformed
 * or unreadable one. The expected strings are compared exactly, so spaces and line ends in them
 * are part of the format.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "kova/kova_complex.h"
#include "kova/kova_matrix.h"
#include "kova/kova_text_io.h"
#include "kova/kova_vector.h"

namespace {

// Writes text to a file of its own under the test temporary directory.
std::string write_file(const std::string &text) {
  // The counter separates files written by one test, while the suite and test names in the path
  // separate different tests.
  static int counter = 0;
  // GoogleTest returns null here when no test is running, so this helper may only be called from
  // within a test body.
  const auto *info = testing::UnitTest::GetInstance()->current_test_info();
  const std::string path = testing::TempDir() + "kova_text_" + info->test_suite_name() + "_" +
                           info->name() + "_" + std::to_string(counter++) + ".txt";
  // Binary mode keeps \r\n and embedded zero bytes exactly as given. The stream is a temporary
  // that closes at the end of this statement, so the text is on disk before a reader opens the
  // path.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// What a printer writes to a stream.
template <class F>
std::string printed(F print) {
  FILE *f = std::tmpfile();
  print(f);
  // C requires a flush or a reposition between writing to a stream and reading from it. The rewind
  // also moves back to the first byte.
  std::fflush(f);
  std::rewind(f);
  std::string out;
  // An int is needed so that EOF stays distinct from a byte of value 255.
  int c;
  while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<char>(c));
  // Closing also deletes the file, since tmpfile creates one that lasts only as long as its
  // stream.
  std::fclose(f);
  return out;
}

// mn is the number of stored entries, so an empty matrix gives an empty vector.
std::vector<double> entries(const KovaMat *m) { return {m->array, m->array + m->mn}; }

TEST(KovaTextIo, VectorPrinters) {
  KovaVect *v = kova_vect_create_from_list(2, 1.0, 2.5);
  EXPECT_EQ(printed([&](FILE *f) { kova_vect_fprint(f, v); }), "1.000000\n2.500000\n");
  EXPECT_EQ(printed([&](FILE *f) { kova_vect_fprint_asrow(f, v); }), "1.000000 2.500000\n");
  // The bracketed vector form ends with a space before the newline, which the matrix form further
  // down does not have.
  EXPECT_EQ(printed([&](FILE *f) { kova_vect_fprint_ivra(f, v); }), "[ 1.000000; 2.500000 ]; \n");
  // The variants without a stream argument write to stdout and must give the same text as the
  // stream ones, here joined in call order.
  testing::internal::CaptureStdout();
  kova_vect_print(v);
  kova_vect_print_asrow(v);
  kova_vect_print_ivra(v);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "1.000000\n2.500000\n1.000000 2.500000\n[ 1.000000; 2.500000 ]; \n");
  kova_vect_free(&v);

  KovaVect *e = kova_vect_create_from_list(0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->size, 0);
  // With no entries the column form prints nothing, the row form still ends its line, and the
  // bracketed form keeps both inner spaces.
  EXPECT_EQ(printed([&](FILE *f) { kova_vect_fprint(f, e); }), "");
  EXPECT_EQ(printed([&](FILE *f) { kova_vect_fprint_asrow(f, e); }), "\n");
  EXPECT_EQ(printed([&](FILE *f) { kova_vect_fprint_ivra(f, e); }), "[  ]; \n");
  kova_vect_free(&e);

  KovaVectComplex *c = kova_vect_complex_create_from_list(1, dcomplex{1, -2});
  // The plus sign is fixed text and the imaginary part carries its own sign, so -2 appears as "+
  // -2.000000i". The complex reader expects this same shape.
  EXPECT_EQ(printed([&](FILE *f) { kova_vect_complex_fprint(f, c); }), "1.000000 + -2.000000i\n");
  kova_vect_complex_free(&c);
  c = kova_vect_complex_create_from_list(2, dcomplex{1, -2}, dcomplex{0.5, 3});
  EXPECT_EQ(printed([&](FILE *f) { kova_vect_complex_fprint_ivra(f, c); }),
            "[ 1.000000 + -2.000000i; 0.500000 + 3.000000i ]; \n");
  EXPECT_EQ(printed([&](FILE *f) { kova_vect_complex_fprint_asrow(f, c); }),
            "1.000000 + -2.000000i 0.500000 + 3.000000i\n");
  kova_vect_complex_free(&c);

  KovaVectInt *i = kova_vect_int_create_from_list(3, 4, -1, 0);
  EXPECT_EQ(printed([&](FILE *f) { kova_vect_int_fprint(f, i); }), "4\n-1\n0\n");
  EXPECT_EQ(printed([&](FILE *f) { kova_vect_int_fprint_asrow(f, i); }), "4 -1 0\n");
  EXPECT_EQ(printed([&](FILE *f) { kova_vect_int_fprint_ivra(f, i); }), "[ 4; -1; 0 ]; \n");
  kova_vect_int_free(&i);
}

TEST(KovaTextIo, MatrixPrinters) {
  KovaMat *m = kova_mat_create_from_list(2, 3, 1.0, 2.0, 3.0, 4.0, 5.5, -6.0);
  ASSERT_EQ(m->m, 2);
  ASSERT_EQ(m->n, 3);
  EXPECT_EQ(printed([&](FILE *f) { kova_mat_fprint(f, m); }),
            "1.000000 2.000000 3.000000\n4.000000 5.500000 -6.000000\n");
  // Commas separate the entries of a row and a semicolon with a newline separates rows, with
  // brackets only around the whole matrix.
  EXPECT_EQ(printed([&](FILE *f) { kova_mat_fprint_ivra(f, m); }),
            "[ 1.000000, 2.000000, 3.000000;\n4.000000, 5.500000, -6.000000 ];\n");
  testing::internal::CaptureStdout();
  kova_mat_print(m);
  kova_mat_print_ivra(m);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "1.000000 2.000000 3.000000\n4.000000 5.500000 -6.000000\n"
            "[ 1.000000, 2.000000, 3.000000;\n4.000000, 5.500000, -6.000000 ];\n");
  kova_mat_free(&m);

  // A zero in one dimension gives a 0 by 0 matrix, so the requested 3 columns are not kept.
  m = kova_mat_create_from_list(0, 3, 1.0, 2.0);  // no entry is read
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m, 0);
  EXPECT_EQ(m->n, 0);
  EXPECT_EQ(printed([&](FILE *f) { kova_mat_fprint(f, m); }), "");
  EXPECT_EQ(printed([&](FILE *f) { kova_mat_fprint_ivra(f, m); }), "[  ];\n");
  kova_mat_free(&m);

  // A single entry shows that no separator is printed when nothing follows it.
  KovaMatInt *i = kova_mat_int_create_from_list(1, 1, 7);
  testing::internal::CaptureStdout();
  kova_mat_int_print_ivra(i);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ 7 ];\n");
  kova_mat_int_free(&i);
  i = kova_mat_int_create_from_list(2, 2, 1, -2, 30, 4);
  EXPECT_EQ(printed([&](FILE *f) { kova_mat_int_fprint(f, i); }), "1 -2\n30 4\n");
  kova_mat_int_free(&i);

  KovaMatComplex *c = kova_mat_complex_create_from_list(2, 1, dcomplex{1.5, -2}, dcomplex{0, 1});
  EXPECT_EQ(printed([&](FILE *f) { kova_mat_complex_fprint(f, c); }),
            "1.500000 + -2.000000i\n0.000000 + 1.000000i\n");
  EXPECT_EQ(printed([&](FILE *f) { kova_mat_complex_fprint_ivra(f, c); }),
            "[ 1.500000 + -2.000000i;\n0.000000 + 1.000000i ];\n");
  kova_mat_complex_free(&c);
}

TEST(KovaTextIo, RealReaderLayouts) {
  struct Case {
    const char *text;
    int m, n;
    std::vector<double> x;
  };
  // Blanks, tabs, commas and semicolons all separate entries, and a run of them counts as one:
  // "1\t-2.5e-3 , ;.5" holds three entries. Rows come from line ends only, with \r\n accepted and
  // the last newline optional. Text after # or % is ignored, and lines left without entries add no
  // row, so a file of separators alone is 0 by 0.
  const Case cases[] = {
      {"1 2 3\n4,5,6\n# c\n", 2, 3, {1, 2, 3, 4, 5, 6}},
      {"% first\n# second\n\n1;2\n3;4\n", 2, 2, {1, 2, 3, 4}},
      {" 1 2\n 1 2\n", 2, 2, {1, 2, 1, 2}},
      {"1 2 # a comment\n3 4\n", 2, 2, {1, 2, 3, 4}},
      {"1 2\n3 4", 2, 2, {1, 2, 3, 4}},  // no final newline
      {"1\t-2.5e-3 , ;.5\r\n\n  \n# x\n% y\n7 8 9\r\n", 2, 3, {1, -2.5e-3, .5, 7, 8, 9}},
      {"1 2\n\n# inside\n3 4\n", 2, 2, {1, 2, 3, 4}},  // blank then comment in the data
      {"# only\n% comments\n", 0, 0, {}},
      {"", 0, 0, {}},
      {"\n\n ,;\n", 0, 0, {}},
      {"+4 -0 1e300\n", 1, 3, {4, 0, 1e300}},
  };
  for (const Case &c : cases) {
    // The temporary path string lives until the end of the full expression, so its c_str() stays
    // valid during the call.
    KovaMat *m = kova_mat_create_from_file(write_file(c.text).c_str());
    // Even a file without data must give a matrix here, because null is reserved for failure.
    ASSERT_NE(m, nullptr) << c.text;
    EXPECT_EQ(m->m, c.m) << c.text;
    EXPECT_EQ(m->n, c.n) << c.text;
    EXPECT_EQ(entries(m), c.x) << c.text;
    kova_mat_free(&m);
  }
}

TEST(KovaTextIo, IntAndComplexReaders) {
  // The semicolons in the second line separate entries and do not start new rows, so the result is
  // 2 by 3.
  KovaMatInt *i = kova_mat_int_create_from_file(write_file("# ints\n1 -2 3\n4;5;+6").c_str());
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->m, 2);
  EXPECT_EQ(i->n, 3);
  EXPECT_EQ(std::vector<int>(i->array, i->array + 6), (std::vector<int>{1, -2, 3, 4, 5, 6}));
  kova_mat_int_free(&i);

  // Blanks may surround the plus sign inside an entry although they also separate entries, so this
  // line holds two complex numbers and not more.
  KovaMatComplex *c = kova_mat_complex_create_from_file(write_file("1 + 2i, 3 + -4i\n").c_str());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->m, 1);
  EXPECT_EQ(c->n, 2);
  EXPECT_EQ(c->array[0].r, 1);
  EXPECT_EQ(c->array[0].i, 2);
  EXPECT_EQ(c->array[1].r, 3);
  EXPECT_EQ(c->array[1].i, -4);
  kova_mat_complex_free(&c);
  // The blanks around the plus sign are optional, and a line may mix both spellings. Entries 2 and
  // 3 form the second row, so array[2] is the -1e-1.
  c = kova_mat_complex_create_from_file(write_file("1+2i;3 +-4.5i\n% c\n-1e-1 + 0i 0+1i").c_str());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->m, 2);
  EXPECT_EQ(c->n, 2);
  EXPECT_EQ(c->array[1].i, -4.5);
  EXPECT_EQ(c->array[2].r, -0.1);
  kova_mat_complex_free(&c);
  // One plain number per line holds no complex entry.
  c = kova_mat_complex_create_from_file(write_file("1\n2\n3\n").c_str());
  ASSERT_NE(c, nullptr);
  // The result is an empty matrix and not null, unlike the malformed complex entries tested
  // further down.
  EXPECT_EQ(c->m, 0);
  EXPECT_EQ(c->n, 0);
  kova_mat_complex_free(&c);
}

TEST(KovaTextIo, PrintThenReadGivesTheSameMatrix) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> u(-1000, 1000);
  std::uniform_int_distribution<int> ui(-100000, 100000);
  // The shapes include a single entry, a single row and a single column, where the count of rows
  // or columns is easiest to get wrong.
  for (int rows : {1, 4}) {
    for (int cols : {1, 3, 5}) {
      KovaMat *m = kova_mat_create(rows, cols);
      KovaMatInt *mi = kova_mat_int_create(rows, cols);
      KovaMatComplex *mc = kova_mat_complex_create(rows, cols);
      for (int k = 0; k < rows * cols; k++) {
        m->array[k] = u(gen);
        mi->array[k] = ui(gen);
        mc->array[k] = dcomplex{u(gen), u(gen)};
      }
      // The reader has to accept the minus sign in front of a zero, and the lost 4e-7 still fits
      // the tolerance used below.
      m->array[0] = -0.0000004;  // rounds to -0.000000
      const std::string pm = write_file(printed([&](FILE *f) { kova_mat_fprint(f, m); }));
      const std::string pi = write_file(printed([&](FILE *f) { kova_mat_int_fprint(f, mi); }));
      const std::string pc = write_file(printed([&](FILE *f) { kova_mat_complex_fprint(f, mc); }));
      KovaMat *rm = kova_mat_create_from_file(pm.c_str());
      KovaMatInt *ri = kova_mat_int_create_from_file(pi.c_str());
      KovaMatComplex *rc = kova_mat_complex_create_from_file(pc.c_str());
      // These assertions leave the test before a null result or a wrong shape could make the loop
      // below read outside an array.
      ASSERT_TRUE(rm && ri && rc);
      ASSERT_TRUE(rm->m == rows && rm->n == cols && ri->m == rows && ri->n == cols &&
                  rc->m == rows && rc->n == cols);
      for (int k = 0; k < rows * cols; k++) {
        // Six printed decimals round by at most half of 1e-6, hence the tolerance of 5e-7. Ints
        // are printed in full and must match exactly.
        EXPECT_NEAR(rm->array[k], m->array[k], 5e-7);
        EXPECT_EQ(ri->array[k], mi->array[k]);
        EXPECT_NEAR(rc->array[k].r, mc->array[k].r, 5e-7);
        EXPECT_NEAR(rc->array[k].i, mc->array[k].i, 5e-7);
      }
      kova_mat_free(&m);
      kova_mat_int_free(&mi);
      kova_mat_complex_free(&mc);
      kova_mat_free(&rm);
      kova_mat_int_free(&ri);
      kova_mat_complex_free(&rc);
    }
  }
}

// Every reader refuses a file that is not a table of numbers of its kind,
// says where, and returns null rather than a matrix with unset entries.
TEST(KovaTextIo, MalformedFilesAreRefused) {
  struct Case {
    int kind;  // 0 real, 1 int, 2 complex
    std::string text;
    // The line that the error message must name, counted from 1.
    int line;
  };
  const Case cases[] = {
      {0, "1 2 3\n4 5\n", 2},         // short row
      {0, "1 2 3\n4 5", 2},           // truncated last row
      {0, "1 2\n3 4 5\n", 2},         // long row
      {0, "1 2\n3 x\n", 2},           // not a number
      {0, "Strike Price\n1 2\n", 1},  // header line of text
      {0, "1 2\n3 4abc\n", 2},        // trailing text
      {0, "1 2\n3-4 5\n", 2},        {0, std::string("1 2\n3 \0 4\n", 10), 2},
      {1, "1 2\n3 4.5\n", 2},     // not an int
      {1, "1 99999999999\n", 1},  // outside the int range
      {1, "1 2\n\n3\n", 3},          {2, "1 + 2i, 3 + -4i\n5 + 6i\n", 2},
      {2, "1 + 2i 3 + 4\n", 1},    // missing letter i
      {2, "1 + 2i\n3 - 4i\n", 2},  // the sign goes after '+'
      {2, "1 + 2ix\n", 1},
  };
  for (const Case &c : cases) {
    const std::string path = write_file(c.text);
    // Capturing anew for each case keeps its messages apart from those of the other cases.
    testing::internal::CaptureStderr();
    bool null_result = false;
    if (c.kind == 0) {
      KovaMat *m = kova_mat_create_from_file(path.c_str());
      null_result = m == nullptr;
      // The expected result is null, so this call also relies on the free function accepting a
      // pointer to null.
      kova_mat_free(&m);
      // The vector reader gets the same file and must refuse it in the same way, which makes two
      // messages for each case.
      KovaVect *v = kova_vect_create_from_file(path.c_str());
      null_result = null_result && v == nullptr;
      kova_vect_free(&v);
    } else if (c.kind == 1) {
      KovaMatInt *m = kova_mat_int_create_from_file(path.c_str());
      null_result = m == nullptr;
      kova_mat_int_free(&m);
      KovaVectInt *v = kova_vect_int_create_from_file(path.c_str());
      null_result = null_result && v == nullptr;
      kova_vect_int_free(&v);
    } else {
      KovaMatComplex *m = kova_mat_complex_create_from_file(path.c_str());
      null_result = m == nullptr;
      kova_mat_complex_free(&m);
      KovaVectComplex *v = kova_vect_complex_create_from_file(path.c_str());
      null_result = null_result && v == nullptr;
      kova_vect_complex_free(&v);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(null_result) << c.text;
    // The message names kova_mat for all three kinds and for the vector readers too, and the word
    // FUNCTION with its parentheses is literal text. The space before the newline belongs to it.
    const std::string line = "Wrong file format at line " + std::to_string(c.line) +
                             " in function FUNCTION(kova_mat,create_from_file) \n";
    EXPECT_EQ(err, line + line) << c.text;
  }
}

TEST(KovaTextIo, MissingFile) {
  const std::string path = testing::TempDir() + "kova_text_no_such_file.txt";
  // Removes a file that may have been left under this name, so that opening it must fail.
  std::remove(path.c_str());
  const std::string msg = "Cannot open file in function FUNCTION(kova_mat,create_from_file) \n";
  testing::internal::CaptureStderr();
  EXPECT_EQ(kova_mat_create_from_file(path.c_str()), nullptr);
  EXPECT_EQ(kova_mat_int_create_from_file(path.c_str()), nullptr);
  EXPECT_EQ(kova_mat_complex_create_from_file(path.c_str()), nullptr);
  EXPECT_EQ(kova_vect_create_from_file(path.c_str()), nullptr);
  EXPECT_EQ(kova_vect_int_create_from_file(path.c_str()), nullptr);
  EXPECT_EQ(kova_vect_complex_create_from_file(path.c_str()), nullptr);
  // On Linux fopen can open a directory for reading and only the read then fails, so this case
  // takes a different path from a missing file but must end in the same message.
  EXPECT_EQ(kova_mat_create_from_file(testing::TempDir().c_str()), nullptr);  // a directory
  std::string expected;
  // One message is expected from each of the seven calls above, with nothing else on stderr.
  for (int k = 0; k < 7; k++) expected += msg;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
}

TEST(KovaTextIo, VectorsFromFilesAndLists) {
  const std::string path = write_file("1 2 3\n# c\n4,5;6\n");
  // The vector reader flattens the table row by row, so these 2 rows of 3 entries become 6 entries
  // in reading order.
  KovaVect *v = kova_vect_create_from_file(path.c_str());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(std::vector<double>(v->array, v->array + v->size),
            (std::vector<double>{1, 2, 3, 4, 5, 6}));
  // The capacity matches the number of entries exactly, with no spare room left from reading.
  EXPECT_EQ(v->mem_size, 6);
  EXPECT_EQ(v->owner, 1);
  kova_vect_free(&v);
  KovaVectInt *vi = kova_vect_int_create_from_file(path.c_str());
  ASSERT_NE(vi, nullptr);
  EXPECT_EQ(vi->size, 6);
  EXPECT_EQ(vi->array[5], 6);
  kova_vect_int_free(&vi);
  KovaVectComplex *vc =
      kova_vect_complex_create_from_file(write_file("1 + 1i\n2 + 2i\n3 + 3i").c_str());
  ASSERT_NE(vc, nullptr);
  EXPECT_EQ(vc->size, 3);
  EXPECT_EQ(vc->array[2].i, 3);
  kova_vect_complex_free(&vc);
  // A file holding only a comment gives an empty vector and not null, as the matrix readers do.
  v = kova_vect_create_from_file(write_file("# nothing\n").c_str());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->size, 0);
  kova_vect_free(&v);

  v = kova_vect_create_from_list(3, 1.0, 2.0, 3.0);
  EXPECT_EQ(std::vector<double>(v->array, v->array + 3), (std::vector<double>{1, 2, 3}));
  kova_vect_free(&v);
  // A negative length is treated as 0 and still gives a usable empty vector.
  v = kova_vect_create_from_list(-2);
  EXPECT_EQ(v->size, 0);
  kova_vect_free(&v);
  KovaMatComplex *mc = kova_mat_complex_create_from_list(1, 2, dcomplex{1, 2}, dcomplex{3, 4});
  EXPECT_EQ(mc->array[1].i, 4);
  kova_mat_complex_free(&mc);
}

}  // namespace
