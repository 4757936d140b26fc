// The allow-list's decisions as plain code: which origin a page's address names and how the user reads
// it, and whether the machine's list lets that page use the control and its server serve the lists.
#include <gtest/gtest.h>

#include <string>

#include "control/host_policy.h"
#include "control/url_host.h"
#include "tests/support/row_names.h"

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
                      HostRow{"", ""}),
    test::NamedBy<&HostRow::url>());

struct OriginRow {
    const char* url;
    const char* scheme;
    const char* host;
    unsigned port;
};
void PrintTo(const OriginRow& row, std::ostream* os) { *os << '"' << row.url << '"'; }

class OriginOf : public ::testing::TestWithParam<OriginRow> {};

TEST_P(OriginOf, IsTheSchemeHostAndPortTheBrowserFetchesFrom) {
    UrlOrigin origin = ParseOrigin(GetParam().url);
    EXPECT_EQ(origin.scheme, GetParam().scheme);
    EXPECT_EQ(origin.host, GetParam().host);
    EXPECT_EQ(origin.port, GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, OriginOf,
    ::testing::Values(OriginRow{"http://desk.example/page.htm", "http", "desk.example", 80},
                      OriginRow{"HTTPS://desk.example/", "https", "desk.example", 443},
                      OriginRow{"https://desk.example:8443/page.htm", "https", "desk.example", 8443},
                      OriginRow{"https://desk.example:443/", "https", "desk.example", 443},
                      OriginRow{"http://desk.example:0080/", "http", "desk.example", 80},
                      OriginRow{"http://[::1]:8080/", "http", "[::1]", 8080},
                      OriginRow{"http://user:1@desk.example:81/", "http", "desk.example", 81},
                      // A port the browser cannot connect to names no origin at all.
                      OriginRow{"http://desk.example:99999/", "", "", 0},
                      OriginRow{"http://desk.example:8a/", "", "", 0},
                      OriginRow{"http://[::1]x/", "", "", 0},
                      OriginRow{"file:///C:/page.htm", "", "", 0}),
    test::NamedBy<&OriginRow::url>());

struct OriginTextRow {
    const char* url;
    const char* text;  // as the consent question names the page
};
void PrintTo(const OriginTextRow& row, std::ostream* os) { *os << '"' << row.url << '"'; }

class OriginTextOf : public ::testing::TestWithParam<OriginTextRow> {};

TEST_P(OriginTextOf, NamesSchemeHostAndAPortThatIsNotTheDefault) {
    EXPECT_EQ(OriginText(ParseOrigin(GetParam().url)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, OriginTextOf,
    ::testing::Values(OriginTextRow{"http://desk.example:8080/help/page.htm", "http://desk.example:8080"},
                      OriginTextRow{"https://desk.example/page.htm", "https://desk.example"},
                      OriginTextRow{"https://DESK.example:443/", "https://desk.example"},
                      OriginTextRow{"http://desk.example:443/", "http://desk.example:443"},
                      OriginTextRow{"https://desk.example:80/", "https://desk.example:80"},
                      OriginTextRow{"http://user:secret@desk.example./", "http://desk.example"},
                      OriginTextRow{"https://[::1]:8443/", "https://[::1]:8443"},
                      OriginTextRow{"file:///C:/Desk/page.htm", ""},
                      OriginTextRow{"about:blank", ""},
                      OriginTextRow{"", ""}),
    test::NamedBy<&OriginTextRow::url>());

struct PolicyRow {
    bool present;
    const char* allowedHosts;
    const char* page;  // the page's address
    bool allowed;
};
void PrintTo(const PolicyRow& row, std::ostream* os) {
    *os << (row.present ? std::string("\"") + row.allowedHosts + "\"" : std::string("no policy")) << " for \""
        << row.page << '"';
}

class PolicyFor : public ::testing::TestWithParam<PolicyRow> {};

TEST_P(PolicyFor, AllowsOnlyTheListedOriginsAndLocalFolders) {
    HostPolicy policy;
    policy.present = GetParam().present;
    policy.allowedHosts = GetParam().allowedHosts;
    EXPECT_EQ(policy.AllowsPage(GetParam().page), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PolicyFor,
    ::testing::Values(PolicyRow{false, "", "http://evil.example/", true},
                      PolicyRow{false, "", "", true},
                      PolicyRow{true, "desk.example", "https://desk.example/", true},
                      PolicyRow{true, " other.example ;\tDESK.Example ", "https://desk.example/", true},
                      PolicyRow{true, "other.example;desk.example;", "https://desk.example/", true},
                      PolicyRow{true, "desk.example", "https://www.desk.example/", false},
                      PolicyRow{true, "desk.example", "https://desk.example.evil.example/", false},
                      PolicyRow{true, "desk.example", "https://evildesk.example/", false},
                      PolicyRow{true, "desk.example:80", "https://desk.example/", false},
                      PolicyRow{true, "*.desk.example", "https://www.desk.example/", true},
                      PolicyRow{true, "*.desk.example", "https://a.b.DESK.example/", true},
                      PolicyRow{true, "*.desk.example", "https://desk.example/", false},
                      PolicyRow{true, "*.desk.example", "https://evildesk.example/", false},
                      PolicyRow{true, "*", "https://desk.example/", false},
                      PolicyRow{true, "[::1]", "https://[::1]/", true},
                      // A policy that lists nothing allows nothing.
                      PolicyRow{true, "", "https://desk.example/", false},
                      PolicyRow{true, " ; ;", "https://desk.example/", false},
                      PolicyRow{true, "desk.example", "", false},
                      // A bare entry means https on its default port: plain http can be forged on the way.
                      PolicyRow{true, "desk.example", "http://desk.example/", false},
                      PolicyRow{true, "desk.example", "https://desk.example:443/", true},
                      PolicyRow{true, "desk.example", "https://desk.example:8443/", false},
                      PolicyRow{true, "HTTPS://desk.example", "https://desk.example/", true},
                      PolicyRow{true, "http://desk.example", "http://desk.example/", true},
                      PolicyRow{true, "http://desk.example", "https://desk.example/", false},
                      PolicyRow{true, "http://desk.example", "http://desk.example:8080/", false},
                      // A port written must match.
                      PolicyRow{true, "desk.example:8443", "https://desk.example:8443/", true},
                      PolicyRow{true, "http://*.desk.example:8080", "http://www.desk.example:8080/x", true},
                      PolicyRow{true, "http://*.desk.example:8080", "http://www.desk.example/", false},
                      PolicyRow{true, "[::1]:8443", "https://[::1]:8443/", true},
                      // Entries of any other form allow nothing.
                      PolicyRow{true, "https://desk.example/support", "https://desk.example/support/", false},
                      PolicyRow{true, "ftp://desk.example", "https://desk.example/", false},
                      PolicyRow{true, "desk.example:", "https://desk.example/", false},
                      PolicyRow{true, "desk.example:https", "https://desk.example/", false},
                      PolicyRow{true, "user@desk.example", "https://desk.example/", false},
                      // Local pages: a file: entry names a folder (with a final "/") or one page.
                      PolicyRow{true, "file:///C:/Desk/", "file:///C:/Desk/diagnose.html", true},
                      PolicyRow{true, "file:///C:/Desk/", "file:///c:/desk/Help/diagnose.html", true},
                      PolicyRow{true, "FILE:///C:/Desk/", "file://C:\\Desk\\diagnose.html", true},
                      PolicyRow{true, "file:///C|/Desk/", "file:///C:/Desk/diagnose.html", true},
                      PolicyRow{true, "file:///C:/My%20Desk/", "file:///C:/My Desk/diagnose.html", true},
                      PolicyRow{true, "file:///C:/Desk/diagnose.html", "file:///C:/Desk/diagnose.html", true},
                      PolicyRow{true, "file:///C:/Desk/diagnose.html", "file:///C:/Desk/other.html", false},
                      PolicyRow{true, "file:///C:/Desk/", "file:///C:/Desk", false},
                      PolicyRow{true, "file:///C:/Desk/", "file:///C:/Desktop/diagnose.html", false},
                      PolicyRow{true, "file:///C:/Desk/", "file:///C:/Desk/../Other/diagnose.html", false},
                      PolicyRow{true, "file:///C:/Desk/", "file:///C:/Desk/%2E%2E/Other/diagnose.html", false},
                      PolicyRow{true, "file:///C:/Desk/", "file:///C:/Desk//diagnose.html", false},
                      PolicyRow{true, "file:///C:/Desk/", "file:///C:/Desk/x.html:stream", false},
                      PolicyRow{true, "file:///C:/Desk/", "file:///D:/Desk/diagnose.html", false},
                      PolicyRow{true, "file://server/share/desk/", "file://server/share/desk/diagnose.html", true},
                      PolicyRow{true, "file://server/share/desk/", "file://evil/share/desk/diagnose.html", false},
                      PolicyRow{true, "file:///C:/Desk/", "https://desk.example/", false},
                      PolicyRow{true, "desk.example", "file:///C:/Desk/diagnose.html", false},
                      // Without an address, or of another scheme, no entry allows a page.
                      PolicyRow{true, "file:///C:/", "about:blank", false},
                      PolicyRow{true, "file:///C:/", "", false},
                      PolicyRow{false, "", "file:///C:/Desk/diagnose.html", true}),
    [](const ::testing::TestParamInfo<PolicyRow>& info) {
        const PolicyRow& row = info.param;
        return test::RowName((row.present ? row.allowedHosts : std::string("NoPolicy")) + " for " + row.page, info.index);
    });

struct ServerRow {
    bool listsFromPageOrigin;
    const char* page;
    const char* server;  // ServerURL
    bool allowed;
};
void PrintTo(const ServerRow& row, std::ostream* os) {
    *os << (row.listsFromPageOrigin ? "own origin only: " : "any server: ") << row.page << " from " << row.server;
}

class ListServerFor : public ::testing::TestWithParam<ServerRow> {};

TEST_P(ListServerFor, IsThePagesOwnOriginWhenThePolicySaysSo) {
    HostPolicy policy;
    policy.listsFromPageOrigin = GetParam().listsFromPageOrigin;
    EXPECT_EQ(policy.AllowsServer(GetParam().page, GetParam().server), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, ListServerFor,
    ::testing::Values(ServerRow{false, "https://evil.example/", "https://evil.example/lists/", true},
                      ServerRow{false, "", "http://127.0.0.1:8080/", true},
                      ServerRow{true, "https://desk.example/help/page.htm", "https://DESK.example:443/content/", true},
                      ServerRow{true, "https://desk.example/", "http://desk.example/content/", false},
                      ServerRow{true, "https://desk.example/", "https://desk.example:8443/", false},
                      ServerRow{true, "https://desk.example/", "https://cdn.desk.example/", false},
                      ServerRow{true, "file:///C:/Desk/diagnose.html", "https://desk.example/", false},
                      ServerRow{true, "", "https://desk.example/", false}),
    [](const ::testing::TestParamInfo<ServerRow>& info) {
        const ServerRow& row = info.param;
        return test::RowName(std::string(row.listsFromPageOrigin ? "OwnOrigin " : "AnyServer ") + row.page + " from " +
                                 row.server,
                             info.index);
    });

}  // namespace
}  // namespace omni
