// Host core: errors and their texts, atoms, fixed-point arithmetic and matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "runtime/HostImpl.h"

namespace impl = qs::host::impl;

namespace core_test {

std::string ErrorText(ASErrorCode code) {
  char buffer[256];
  return impl::ASGetErrorString(code, buffer, sizeof buffer);
}

TEST(HostErrors, RaiseCarriesTheCodeToTheHandler) {
  try {
    impl::ASRaise(kASErrFileRead);
    FAIL() << "ASRaise returned";
  } catch (const HostError& e) {
    EXPECT_EQ(e.Code(), kASErrFileRead);
    EXPECT_EQ(impl::ASGetExceptionErrorCode(), kASErrFileRead);
  }
  EXPECT_EQ(impl::ASGetExceptionErrorCode(), kASErrNone);  // nothing is being handled
}

TEST(HostErrors, LibraryExceptionsBecomeHostErrors) {
  const auto translated = [](auto thrower) -> ASErrorCode {
    try {
      try {
        thrower();
      } catch (...) {
        qs::host::RaiseCurrentException();
      }
    } catch (const HostError& e) {
      return e.Code();
    }
    return 0;
  };
  EXPECT_EQ(translated([] { throw std::bad_alloc(); }), kASErrNoMemory);
  EXPECT_EQ(translated([] { throw std::runtime_error("qpdf said no"); }), kASErrInternal);
  EXPECT_EQ(translated([] { throw 42; }), kASErrInternal);
  EXPECT_EQ(translated([] { throw HostError(kASErrBadCabinet); }), kASErrBadCabinet);
}

TEST(HostErrors, RegisteredStringsGetCodesOfTheirOwnClass) {
  const ASErrorCode cancel =
      impl::ASRegisterErrorString(1, "Processing has been canceled by user.");
  EXPECT_GE(cancel, 0x10000000u);
  EXPECT_EQ(ASErrorClassOf(cancel), kASErrClassRegistered);
  EXPECT_EQ(ErrorText(cancel), "Processing has been canceled by user.");
  // Registering the same text again gives the same code; another text a new one.
  EXPECT_EQ(impl::ASRegisterErrorString(1, "Processing has been canceled by user."), cancel);
  EXPECT_NE(impl::ASRegisterErrorString(1, "Another text"), cancel);
  EXPECT_EQ(ErrorText(kASErrNoMemory), "Out of memory.");
  EXPECT_EQ(ErrorText(0x0ABCDEF0), "Unknown error 180150000.");

  char small[8];
  impl::ASGetErrorString(cancel, small, sizeof small);
  EXPECT_STREQ(small, "Process");  // cut to the buffer, always terminated
}

TEST(Atoms, InternedAndCaseSensitive) {
  const ASAtom a = impl::ASAtomFromString("KRVN:Quillshade");
  EXPECT_EQ(impl::ASAtomFromString("KRVN:Quillshade"), a);
  EXPECT_NE(impl::ASAtomFromString("krvn:quillshade"), a);
  EXPECT_STREQ(impl::ASAtomGetString(a), "KRVN:Quillshade");
  EXPECT_TRUE(impl::ASAtomExistsForString("KRVN:Quillshade"));
  EXPECT_FALSE(impl::ASAtomExistsForString("never made into an atom"));
  EXPECT_FALSE(impl::ASAtomExistsForString(nullptr));
  EXPECT_THROW(impl::ASAtomGetString(0xFFF0), HostError);
  EXPECT_THROW(impl::ASAtomFromString(nullptr), HostError);
}

// Runs in a child process: filling the table would leave no atoms for the other tests.
TEST(AtomsDeathTest, TableFullRaisesInsteadOfWrapping) {
  const auto fill = [] {
    const ASAtom early = impl::ASAtomFromString("made early");
    ASAtom last = 0;
    try {
      for (int i = 0; i < 0x10000; ++i)
        last = impl::ASAtomFromString(("atom-" + std::to_string(i)).c_str());
    } catch (const HostError& e) {
      // The last id handed out is 0xFFFE (0xFFFF is the null atom); earlier names still resolve.
      const bool ok = e.Code() == kASErrAtomsExhausted && last == 0xFFFE &&
                      std::string(impl::ASAtomGetString(early)) == "made early";
      std::exit(ok ? 0 : 1);
    }
    std::exit(2);
  };
  EXPECT_EXIT(fill(), ::testing::ExitedWithCode(0), "");
}

constexpr ASFixed F(double v) { return static_cast<ASFixed>(v * 65536.0); }

TEST(Fixed, ConversionsRoundToNearestAndClamp) {
  struct Case {
    double in;
    ASFixed out;
  } cases[] = {
      {1.0, 0x10000},
      {-1.0, -0x10000},
      {0.5 / 65536, 1},
      {-1.5 / 65536, -2},
      {0.4 / 65536, 0},
      {32767.99999, 0x7FFFFFFF},
      {40000.0, 0x7FFFFFFF},
      {-40000.0, static_cast<ASFixed>(0x80000000u)},
      {NAN, 0},
      {INFINITY, 0x7FFFFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(impl::ASFloatToFixed(c.in), c.out) << c.in;
  EXPECT_EQ(impl::ASFixedToFloat(0x18000), 1.5f);
  EXPECT_EQ(impl::ASFixedToFloat(-0x8000), -0.5f);
}

TEST(Fixed, MultiplyAndDivide) {
  EXPECT_EQ(impl::ASFixedMul(F(1.5), F(-2)), F(-3));
  EXPECT_EQ(impl::ASFixedMul(F(30000), F(30000)), fixedPositiveInfinity);
  EXPECT_EQ(impl::ASFixedDiv(F(3), F(2)), F(1.5));
  EXPECT_EQ(impl::ASFixedDiv(F(1), F(3)), 0x5555);
  EXPECT_EQ(impl::ASFixedDiv(F(5), 0), fixedPositiveInfinity);
  EXPECT_EQ(impl::ASFixedDiv(F(-5), 0), fixedNegativeInfinity);
}

void ExpectNear(const ASFixedMatrix& m, const double (&want)[6], double tolerance = 2.0 / 65536) {
  const ASFixed got[6] = {m.a, m.b, m.c, m.d, m.h, m.v};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i] / 65536.0, want[i], tolerance) << "element " << i;
}

// A text stamp at (x, y), turned by θ and scaled by its font size: the rotation is concatenated
// after the translation, the size after that, and the result scales, turns, then moves.
TEST(Fixed, ConcatenationOrderOfTheTextStamp) {
  const double theta = 30 * 3.14 / 180, size = 12, x = 100, y = 200;
  const ASFixedMatrix t = {fixedOne, 0, 0, fixedOne, F(x), F(y)};
  const ASFixedMatrix r0 = {impl::ASFloatToFixed(std::cos(theta)),
                            impl::ASFloatToFixed(std::sin(theta)),
                            impl::ASFloatToFixed(std::sin(-theta)),
                            impl::ASFloatToFixed(std::cos(theta)),
                            0,
                            0};
  ASFixedMatrix r;
  impl::ASFixedMatrixConcat(&r, &t, &r0);
  const ASFixedMatrix s = {F(size), 0, 0, F(size), 0, 0};
  ASFixedMatrix text;
  impl::ASFixedMatrixConcat(&text, &r, &s);
  const double c = std::cos(theta), sn = std::sin(theta);
  ExpectNear(text, {size * c, size * sn, -size * sn, size * c, x, y}, 8.0 / 65536);

  // The second operand acts first: a point goes through s, then r, then t.
  ASFixedPoint p = {F(1), 0}, q;
  impl::ASFixedMatrixTransform(&q, &text, &p);
  EXPECT_NEAR(q.h / 65536.0, x + size * c, 1e-3);
  EXPECT_NEAR(q.v / 65536.0, y + size * sn, 1e-3);
}

TEST(Fixed, InvertAndTransformRect) {
  const ASFixedMatrix m = {F(2), F(0), F(0), F(4), F(10), F(-20)};
  ASFixedMatrix inv, product;
  ASSERT_TRUE(impl::ASFixedMatrixInvert(&inv, &m));
  ExpectNear(inv, {0.5, 0, 0, 0.25, -5, 5});
  impl::ASFixedMatrixConcat(&product, &m, &inv);
  ExpectNear(product, {1, 0, 0, 1, 0, 0});

  const ASFixedMatrix singular = {F(1), F(2), F(2), F(4), 0, 0};
  ASFixedMatrix untouched = m;
  EXPECT_FALSE(impl::ASFixedMatrixInvert(&untouched, &singular));
  EXPECT_EQ(untouched.a, m.a);

  // A quarter turn: the bounding box comes back in normal form.
  const ASFixedMatrix rotate = {0, fixedOne, -fixedOne, 0, 0, 0};
  const ASFixedRect r = {F(10), F(50), F(30), F(20)};  // left, top, right, bottom
  ASFixedRect out;
  impl::ASFixedMatrixTransformRect(&out, &rotate, &r);
  EXPECT_EQ(out.left, F(-50));
  EXPECT_EQ(out.right, F(-20));
  EXPECT_EQ(out.top, F(30));
  EXPECT_EQ(out.bottom, F(10));
}

}  // namespace core_test
