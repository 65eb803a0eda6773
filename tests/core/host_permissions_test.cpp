#include "core/host_permissions.hpp"

#include <gtest/gtest.h>

namespace {

using namespace orvane::core;

// Which of them the page may call is the shell's table (tests/shell).
TEST(HostPermissions, PluginNamesAreHostOperations) {
    for (const char* name : {"plugin:event|listen", "plugin:orvane|secret_set", "plugin:window|close",
                             "plugin:Dialog|open", "plugin:dialog|open ", "plugin:dialog|", "plugin:"}) {
        EXPECT_TRUE(is_host_operation(name)) << name;
    }
}

TEST(HostPermissions, CommandsAreNotHostOperations) {
    for (const char* name : {"is_running", "scan_assets", "", "plugin", "Plugin:event|listen"}) {
        EXPECT_FALSE(is_host_operation(name)) << name;
    }
}

TEST(OpenerRule, HandsOnOnlyWebMailAndPhoneAddresses) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://x.y", true},
        {"https://github.com/ggml-org/llama.cpp", true},
        {"http://127.0.0.1:8080", true},
        {"http://ab", true},
        {"mailto:someone@example.org", true},
        {"tel:+123", false},  // "+" is not a letter, digit or underscore
        {"tel:0123", true},
        {"https://_a", true},
        {"https://\u00f1andu.es", true},  // a letter of another script
        {"https://\u00f1", false},        // ... but nothing after it
        {"https://\u00a0x.y", false},     // a no-break space is no letter
        {"https://\u2014x", false},       // nor a dash
        {"https://\xC3", false},          // a broken sequence
        {"https://", false},
        {"https://x", false},    // a word character but nothing after it
        {"https://x\n", false},  // a line break is not a further character
        {"https:///etc", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,hi", false},
        {"HTTPS://x.y", false},
        {" https://x.y", false},
        {"orvane://app/index.html", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_openable_address(c.url), c.ok) << "url: " << c.url;
    }
}

}  // namespace
