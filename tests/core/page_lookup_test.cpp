#include "core/page_lookup.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using orvane::core::content_type_for;
using orvane::core::lookup_page_file;
using orvane::core::percent_decode;

// The only keys the existence callback answers true for; "my file.txt" holds a space, so reaching
// it needs the decoded form of "%20".
const std::set<std::string> kStored = {
    "index.html",  "assets/index-ByOKKjA4.js", "assets/index-DAa-Ye5W.css", "icon.png", "docs.html", "guide/index.html",
    "my file.txt",
};

std::string lookup(const std::string& path) {
    // The callback is an exact set lookup, so any letter-case folding or path rewriting is done by
    // `lookup_page_file` before it asks.
    auto found = lookup_page_file(path, [](const std::string& key) { return kStored.count(key) > 0; });
    return found ? *found : std::string("<none>");
}

TEST(PageLookup, ResolvesPathsInOrder) {
    struct Case {
        const char* path;
        const char* key;
    };
    // The expected keys show the order of attempts. The empty path and "/" give "index.html", one
    // trailing "/" is dropped, then come the bare path, path + ".html" and path + "/index.html".
    // Anything unmatched falls back to "index.html" as long as that key is stored.
    const Case cases[] = {
        {"", "index.html"},
        {"/", "index.html"},
        {"/index.html", "index.html"},
        {"/assets/index-DAa-Ye5W.css", "assets/index-DAa-Ye5W.css"},
        {"/assets/index-ByOKKjA4.js/", "assets/index-ByOKKjA4.js"},  // one trailing "/" dropped
        {"/docs", "docs.html"},                                      // path + ".html"
        {"/guide", "guide/index.html"},                              // path + "/index.html"
        {"/guide/", "guide/index.html"},
        {"/my%20file.txt", "my file.txt"},  // percent-decoded
        {"/not/stored.js", "index.html"},   // falls back to the document
        {"/ICON.PNG", "index.html"},        // keys are case-sensitive
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lookup(c.path), c.key) << "path: " << c.path;
    }
}

// With no key stored, even the "index.html" fallback fails, so the result is an empty optional
// rather than a guessed name.
TEST(PageLookup, NothingStoredFindsNothing) {
    auto found = lookup_page_file("/index.html", [](const std::string&) { return false; });
    EXPECT_FALSE(found.has_value());
}

// Lower-case hex digits decode too. A "%" with fewer than two following characters, or followed by
// non-hex characters, is copied through unchanged.
TEST(PageLookup, PercentDecodeKeepsMalformedEscapes) {
    EXPECT_EQ(percent_decode("a%2Fb"), "a/b");
    EXPECT_EQ(percent_decode("%e2%82%ac"), "\xE2\x82\xAC");
    EXPECT_EQ(percent_decode("100%"), "100%");
    EXPECT_EQ(percent_decode("%4"), "%4");
    EXPECT_EQ(percent_decode("%zz1"), "%zz1");
}

TEST(PageLookup, ContentTypeByExtension) {
    struct Case {
        const char* key;
        const char* type;
    };
    // The extension is matched regardless of case ("UPPER.JS"). "assets.d/noext" checks that a dot
    // in a folder name is not taken as the file's extension, so the type falls back to
    // "application/octet-stream".
    const Case cases[] = {
        {"index.html", "text/html"},
        {"assets/index-ByOKKjA4.js", "text/javascript"},
        {"assets/worker.mjs", "text/javascript"},
        {"assets/index-DAa-Ye5W.css", "text/css"},
        {"icon.png", "image/png"},
        {"favicon.svg", "image/svg+xml"},
        {"favicon.ico", "image/x-icon"},
        {"assets/inter.woff2", "font/woff2"},
        {"assets/inter.woff", "font/woff"},
        {"manifest.json", "application/json"},
        {"robots.txt", "text/plain"},
        {"UPPER.JS", "text/javascript"},
        {"assets.d/noext", "application/octet-stream"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(content_type_for(c.key), c.type) << "key: " << c.key;
    }
}

}  // namespace

namespace {

using orvane::core::page_policy_for_meta;
using orvane::core::with_policy_meta;

TEST(PagePolicy, MetaComesFirstInTheHead) {
    const std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"" + page_policy_for_meta() + "\">";
    struct Case {
        const char* html;
        std::string expected;
    };
    // The tag goes right after the opening head tag, matched in any case and with attributes.
    // "<header>" must not count as a head, so without a head the tag follows the opening html tag,
    // and without either it goes first in the text.
    const Case cases[] = {
        {"<!doctype html><html lang=\"en\"><head><script src=\"./a.js\"></script></head></html>",
         "<!doctype html><html lang=\"en\"><head>" + meta + "<script src=\"./a.js\"></script></head></html>"},
        {"<HTML><HEAD data-x=1><title>t</title></HEAD></HTML>",
         "<HTML><HEAD data-x=1>" + meta + "<title>t</title></HEAD></HTML>"},
        {"<!DOCTYPE html><html><header></header><script>1</script></html>",
         "<!DOCTYPE html><html>" + meta + "<header></header><script>1</script></html>"},
        {"<script>1</script>", meta + "<script>1</script>"},
    };
    for (const Case& c : cases) EXPECT_EQ(with_policy_meta(c.html), c.expected) << c.html;
}

// The meta form drops frame-ancestors but keeps the other directives, in an order that ends with
// object-src and base-uri.
TEST(PagePolicy, MetaFormKeepsEveryDirectiveButFrameAncestors) {
    const std::string policy = page_policy_for_meta();
    EXPECT_EQ(policy.find("frame-ancestors"), std::string::npos);
    EXPECT_NE(policy.find("script-src 'self';"), std::string::npos);
    EXPECT_NE(policy.find("connect-src 'self' http: https:"), std::string::npos);
    const std::string last = "object-src 'none'; base-uri 'none'";
    EXPECT_EQ(policy.substr(policy.size() - last.size()), last);
}

}  // namespace
