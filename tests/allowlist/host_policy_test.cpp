// The allow-list's two decisions as plain code: which host a page's address names, and whether the
// machine's list lets that host use the control.
#include <gtest/gtest.h>

#include <string>

#include "control/host_policy.h"
#include "control/url_host.h"

namespace omni {
namespace {

struct HostRow {
    const char* url;
    const char* host;
};
void PrintTo(const HostRow& row, std::ostream* os) { *os << '"' << row.url << '"'; }

class UrlHostOf : public ::testing::TestWithParam<HostRow> {};

TEST_P(UrlHostOf, IsTheHostTheBrowserFetchesFrom) { EXPECT_EQ(UrlHost(GetParam().url), GetParam().host); }

INSTANTIATE_TEST_SUITE_P(
    Addresses, UrlHostOf,
    ::testing::Values(HostRow{"http://desk.example/support/page.htm", "desk.example"},
                      HostRow{"https://desk.example:8443/page.htm?x=1", "desk.example"},
                      HostRow{"HTTP://DESK.Example/", "desk.example"},
                      HostRow{"http://desk.example", "desk.example"},
                      HostRow{"http://desk.example:", "desk.example"},
                      HostRow{"http://user:secret@desk.example/", "desk.example"},
                      HostRow{"http://desk.example./", "desk.example"},
                      HostRow{"http://[::1]:8080/page.htm", "[::1]"},
                      HostRow{"http://[FE80::1]/", "[fe80::1]"},
                      HostRow{"http://[::1/", ""},
                      // The browser reads "\" as "/": the text after it is path, not user information.
                      HostRow{"http://evil.example\\@desk.example/", "evil.example"},
                      HostRow{"http:\\\\desk.example\\page.htm", "desk.example"},
                      HostRow{"http://desk.example@evil.example/", "evil.example"},
                      HostRow{"http://desk.example:80@evil.example/", "evil.example"},
                      HostRow{"http://evil.example?@desk.example/", "evil.example"},
                      HostRow{"http://evil.example#@desk.example/", "evil.example"},
                      HostRow{"http://desk.example.evil.example/", "desk.example.evil.example"},
                      HostRow{"file:///C:/support/page.htm", ""},
                      HostRow{"file://desk.example/share/page.htm", ""},
                      HostRow{"ftp://desk.example/", ""},
                      HostRow{"about:blank", ""},
                      HostRow{"javascript:'http://desk.example/'", ""},
                      HostRow{"desk.example/page.htm", ""},
                      HostRow{"http://", ""},
                      HostRow{"http://:80/", ""},
                      HostRow{"", ""}));

struct PolicyRow {
    bool present;
    const char* allowedHosts;
    const char* host;
    bool allowed;
};
void PrintTo(const PolicyRow& row, std::ostream* os) {
    *os << (row.present ? std::string("\"") + row.allowedHosts + "\"" : std::string("no policy")) << " for \""
        << row.host << '"';
}

class PolicyFor : public ::testing::TestWithParam<PolicyRow> {};

TEST_P(PolicyFor, AllowsOnlyTheListedHosts) {
    HostPolicy policy;
    policy.present = GetParam().present;
    policy.allowedHosts = GetParam().allowedHosts;
    EXPECT_EQ(policy.Allows(GetParam().host), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PolicyFor,
    ::testing::Values(PolicyRow{false, "", "evil.example", true},
                      PolicyRow{false, "", "", true},
                      PolicyRow{true, "desk.example", "desk.example", true},
                      PolicyRow{true, " other.example ;\tDESK.Example ", "desk.example", true},
                      PolicyRow{true, "other.example;desk.example;", "desk.example", true},
                      PolicyRow{true, "desk.example", "www.desk.example", false},
                      PolicyRow{true, "desk.example", "desk.example.evil.example", false},
                      PolicyRow{true, "desk.example", "evildesk.example", false},
                      PolicyRow{true, "desk.example:80", "desk.example", false},
                      PolicyRow{true, "*.desk.example", "www.desk.example", true},
                      PolicyRow{true, "*.desk.example", "a.b.DESK.example", true},
                      PolicyRow{true, "*.desk.example", "desk.example", false},
                      PolicyRow{true, "*.desk.example", "evildesk.example", false},
                      PolicyRow{true, "*", "desk.example", false},
                      PolicyRow{true, "[::1]", "[::1]", true},
                      // A policy that lists nothing allows nothing.
                      PolicyRow{true, "", "desk.example", false},
                      PolicyRow{true, " ; ;", "desk.example", false},
                      PolicyRow{true, "desk.example", "", false}));

}  // namespace
}  // namespace omni
