#pragma once
// Which stored page file answers a request path, and with which content type.
// Pure functions: the shell holds the files, this decides between them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::core {

// Decodes %XX escapes; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

// The stored file that serves `request_path` (the path part of the address, e.g.
// "/assets/app.js"). `exists` tells whether a key (without a leading "/", e.g.
// "assets/app.js") is stored. Tries, after dropping one trailing "/" and
// percent-decoding (the empty path meaning "index.html"): the path, the path + ".html",
// the path + "/index.html", then "index.html". std::nullopt when none is stored.
std::optional<std::string> lookup_page_file(std::string_view request_path,
                                            const std::function<bool(const std::string&)>& exists);

// The content type served for a stored file, by its extension (case-insensitive).
std::string_view content_type_for(std::string_view key);

// The policy every page file is served under: scripts only from the program itself,
// connections to http: and https: for the chat with the user's server.
inline constexpr std::string_view PAGE_CONTENT_SECURITY_POLICY =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data:; font-src 'self' data:; connect-src 'self' http: https:; "
    "object-src 'none'; base-uri 'none'; frame-ancestors 'none'";

// The same policy as a document can declare it itself: a <meta http-equiv> element
// cannot carry frame-ancestors (the engine ignores it there and warns), so that one
// directive is left out.
std::string page_policy_for_meta();

// `html` with a <meta http-equiv="Content-Security-Policy"> element of
// page_policy_for_meta() placed before anything else of the document's head (right
// after the "<head>" tag, or before the first element when there is none), so that it
// governs every script of the document.
std::string with_policy_meta(std::string_view html);

}  // namespace orvane::core
