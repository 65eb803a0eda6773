/*
 * Checks dialog_name_filters, which turns a JSON list of {name, extensions} entries into
 * file-dialog filter texts such as "Name (*.a *.b)". A null or empty list gives no filters, and
 * every malformed shape is refused with an error text.
 */
#include "core/dialog_filters.hpp"

#include <gtest/gtest.h>

namespace {

using orvane::core::dialog_name_filters;
using Json = orvane::core::Payload;

// Expects success and hands back the filters; on failure the test records it and goes on with
// whatever `out` holds.
std::vector<std::string> filters_of(const char* json) {
    std::vector<std::string> out;
    std::string error;
    EXPECT_TRUE(dialog_name_filters(Json::parse(json), out, error)) << json << ": " << error;
    return out;
}

TEST(DialogFilters, NamesAndPatterns) {
    EXPECT_EQ(filters_of(R"([{"name":"GGUF Models","extensions":["gguf","bin"]}])"),
              (std::vector<std::string>{"GGUF Models (*.gguf *.bin)"}));
    // A bare "*" is kept as "*", not turned into "*.*".
    EXPECT_EQ(filters_of(R"([{"name":"Executables","extensions":["exe","bat","cmd","*"]},
                             {"name":"All Files","extensions":["*"]}])"),
              (std::vector<std::string>{"Executables (*.exe *.bat *.cmd *)", "All Files (*)"}));
    // Spelled with the glob it means the same extension.
    EXPECT_EQ(filters_of(R"([{"name":"M","extensions":["*.gguf"]}])"), (std::vector<std::string>{"M (*.gguf)"}));
}

TEST(DialogFilters, NoListMeansEveryFile) {
    EXPECT_TRUE(filters_of("null").empty());
    EXPECT_TRUE(filters_of("[]").empty());
}

TEST(DialogFilters, MalformedListsAreErrors) {
    // In order: a string instead of a list, an entry without a name, extensions that are not a
    // list, an extension that is not a text, and an entry that is not an object.
    for (const char* json : {R"("gguf")", R"([{"extensions":["a"]}])", R"([{"name":"A","extensions":"a"}])",
                             R"([{"name":"A","extensions":[1]}])", R"([3])"}) {
        std::vector<std::string> out;
        std::string error;
        EXPECT_FALSE(dialog_name_filters(Json::parse(json), out, error)) << json;
        EXPECT_FALSE(error.empty()) << json;
    }
}

}  // namespace
