/*
 * Turns a request path into the key of a stored page file, names the content type for a key, and
 * writes the page policy into an HTML document as a meta element. lookup_page_file trims and
 * percent-decodes the path, then asks the caller's `exists` for candidate keys in a fixed order.
 * content_type_for reads only the extension of the last component. with_policy_meta takes its
 * policy text from page_policy_for_meta, which strips one directive from the shared policy
 * constant.
 */
#include "core/page_lookup.hpp"

#include <array>
#include <utility>

#include "platform/text.hpp"

namespace orvane::core {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must exist and be hex: "%41" becomes the single byte 65 ("A"), while "%4",
        // "%zz" and a trailing "%" are copied as they stand.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hex_value(text[i + 1]);
            const int lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::optional<std::string> lookup_page_file(std::string_view request_path,
                                            const std::function<bool(const std::string&)>& exists) {
    std::string_view path = request_path;
    // Only one trailing "/" is dropped before decoding. Any further leading slashes are stripped
    // from the decoded text below.
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    std::string decoded = percent_decode(path);
    // Keys are stored without the leading "/".
    std::size_t start = 0;
    while (start < decoded.size() && decoded[start] == '/') ++start;
    std::string key = decoded.substr(start);
    // With an empty key, the candidates become "index.html", "index.html.html",
    // "index.html/index.html" and "index.html". The repeats only cost extra calls to `exists`.
    if (key.empty()) key = "index.html";

    // The order decides ties. "docs" tries "docs", then "docs.html", then "docs/index.html", and
    // finally falls back to "index.html". The result is nullopt only when "index.html" itself is
    // not stored.
    const std::array<std::string, 4> candidates = {key, key + ".html", key + "/index.html", std::string("index.html")};
    for (const std::string& candidate : candidates) {
        if (exists(candidate)) return candidate;
    }
    return std::nullopt;
}

std::string_view content_type_for(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> types = {{
        {"html", "text/html"},
        {"htm", "text/html"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"css", "text/css"},
        {"png", "image/png"},
        {"svg", "image/svg+xml"},
        {"ico", "image/x-icon"},
        {"woff2", "font/woff2"},
        {"woff", "font/woff"},
        {"ttf", "font/ttf"},
        {"json", "application/json"},
        {"txt", "text/plain"},
        {"map", "application/json"},
    }};
    const std::size_t slash = key.rfind('/');
    const std::size_t dot = key.rfind('.');
    // A dot before the last slash belongs to a folder, so "v1.2/readme" has no extension. For
    // "assets/APP.JS" the extension is lowered to "js", giving "text/javascript".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return "application/octet-stream";
    }
    const std::string ext = platform::ascii_lower(key.substr(dot + 1));
    for (const auto& [e, type] : types) {
        if (e == ext) return type;
    }
    return "application/octet-stream";
}

std::string page_policy_for_meta() {
    std::string policy(PAGE_CONTENT_SECURITY_POLICY);
    const std::string_view directive = "; frame-ancestors 'none'";
    // Only the first match is erased. The constant ends with this directive, so the policy ends at
    // "base-uri 'none'".
    const std::size_t at = policy.find(directive);
    if (at != std::string::npos) policy.erase(at, directive.size());
    return policy;
}

std::string with_policy_meta(std::string_view html) {
    const std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"" + page_policy_for_meta() + "\">";
    const std::string lowered = platform::ascii_lower(html);
    std::size_t at = std::string::npos;
    // "<head>" or "<head ...>", not "<header>".
    for (std::size_t from = 0; (from = lowered.find("<head", from)) != std::string::npos; from += 5) {
        // The character after "<head" must end the tag name. "<header>" (next is "e") is skipped,
        // and "<head" at the very end of the text finds no match.
        const char next = from + 5 < lowered.size() ? lowered[from + 5] : '\0';
        if (next == '>' || next == ' ' || next == '\t' || next == '\n' || next == '\r') {
            const std::size_t close = lowered.find('>', from);
            if (close != std::string::npos) at = close + 1;
            break;
        }
    }
    if (at == std::string::npos) {
        // No head tag: before the first element that is not the doctype or <html>.
        at = 0;
        // Worked case: for "<!DOCTYPE html><html lang=en><body>", `at` moves past the doctype. The
        // "<html" search starts from there, so the meta lands just before "<body>". Without either
        // tag, it goes at offset 0.
        const std::size_t doctype = lowered.find("<!doctype");
        if (doctype != std::string::npos) {
            const std::size_t close = lowered.find('>', doctype);
            if (close != std::string::npos) at = close + 1;
        }
        const std::size_t html_tag = lowered.find("<html", at);
        if (html_tag != std::string::npos) {
            const std::size_t close = lowered.find('>', html_tag);
            if (close != std::string::npos) at = close + 1;
        }
    }
    std::string out;
    out.reserve(html.size() + meta.size());
    out.append(html.substr(0, at));
    out.append(meta);
    out.append(html.substr(at));
    return out;
}

}  // namespace orvane::core
