// Lossy decoding and white-space trimming of outside text.

#include <gtest/gtest.h>

#include "core/utf8.hpp"

namespace orvane::core {
namespace {

const std::string FFFD = "\xEF\xBF\xBD";

TEST(Utf8, DecodesLossilyWithOneReplacementPerMaximalSubpart) {
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"plain ascii", "plain ascii"},
        {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a\xE9z", "a" + FFFD + "z"},
        {"\x80\x80", FFFD + FFFD},  // lone continuation bytes
        {"\xE2\x82", FFFD},         // truncated at the end: one
        {"\xE2\x82z", FFFD + "z"},  // truncated before a letter
        {"\xF0\x9F\x98", FFFD},
        {"\xC0\xAF", FFFD + FFFD},                        // overlong lead is invalid by itself
        {"\xED\xA0\x80", FFFD + FFFD + FFFD},             // a surrogate
        {"\xF4\x90\x80\x80", FFFD + FFFD + FFFD + FFFD},  // above U+10FFFF
        {"\xFF", FFFD},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_utf8_lossy(c.in), c.out) << c.in;
}

TEST(Utf8, TrimsUnicodeWhiteSpaceFromBothEnds) {
    EXPECT_EQ(trim_white_space(" \t\r\n x y \v\f"), "x y");
    EXPECT_EQ(trim_white_space("\xC2\xA0\xE3\x80\x80name\xE2\x80\xAF\xC2\x85"),
              "name");                                              // NBSP, ideographic, NNBSP, NEL
    EXPECT_EQ(trim_white_space("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");  // zero width space is no white space
    EXPECT_EQ(trim_white_space("x\xE2\x80\xA8"), "x");              // line separator
    EXPECT_EQ(trim_white_space("\xE9 x \xE9"), "\xE9 x \xE9");      // invalid bytes are kept
    EXPECT_TRUE(is_blank(""));
    EXPECT_TRUE(is_blank(" \xE2\x80\x83\t"));
    EXPECT_FALSE(is_blank(" . "));
}

}  // namespace
}  // namespace orvane::core
