// The receivers as a desk runs them: two on one PostgreSQL database behind the shipped nginx site, asked
// from many loopback addresses. Slow and huge requests stop at the proxy; sessions, login failures and
// quotas are one for all receivers; the CSV defuses formulas. Run through tests/with-postgres.sh.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <pqxx/connection>
#include <pqxx/transaction>
#include <regex>
#include <set>
#include <thread>

#include "control/post_body.h"
#include "desk_process.h"
#include "proxy_process.h"
#include "raw_client.h"
#include "storage.h"

namespace omni::desk::test {
namespace {

const char kPassword[] = "proxy test password 9";
const httplib::Headers kRight = {{"Authorization", "Basic ZGVzazpwcm94eSB0ZXN0IHBhc3N3b3JkIDk="}};
const httplib::Headers kWrong = {{"Authorization", "Basic ZGVzazp3cm9uZw=="}};  // desk:wrong
const char kReport[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><diagnosis><group class=\"etcchecklist\"><item><subject>IE pop-up "
    "blocker settings</subject><resultcolor>FF0000</resultcolor><resultmsg>Settings modification needed</resultmsg>"
    "<solutionmsg type=\"method\" value=\"Modify\" param=\"IePopop\">Modify Settings</solutionmsg><addition/></item>"
    "</group></diagnosis>";
const std::string kBody = BuildPostBody(kReport, "", "eng");

class ThroughTheProxy : public ::testing::Test {
protected:
    void SetUp() override {
        const char* postgres = std::getenv("OMNI_DESK_TEST_POSTGRES");
        ASSERT_TRUE(postgres && *postgres) << "OMNI_DESK_TEST_POSTGRES is not set: run through tests/with-postgres.sh";
        database_ = postgres;
        pqxx::connection connection(database_);
        pqxx::work drop(connection);
        drop.exec("DROP TABLE IF EXISTS items, reports, sessions, rate_buckets, sender_days, report_days, red_item_days,"
                  " accounts, report_views, desk_schema");
        drop.commit();
    }
    // Two receivers that trust the proxy's word on who the client is, and the proxy before them.
    void Start(std::vector<std::string> args = {}) {
        args.insert(args.end(), {"--db", database_, "--trusted-proxy", "127.0.0.1"});
        std::vector<int> ports;
        for (int i = 0; i < 2; ++i) {
            receivers_.push_back(std::make_unique<DeskProcess>(args, kPassword, Log(i)));
            ports.push_back(receivers_.back()->port());
        }
        proxy_ = std::make_unique<ProxyProcess>(scratch_.file("proxy"), ports);
    }
    std::string Log(int receiver) const { return scratch_.file("receiver" + std::to_string(receiver) + ".log"); }
    std::string Said(int receiver) const {
        std::ifstream in(Log(receiver));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    httplib::Client Client(int port) const {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(60, 0);
        return client;
    }
    // One request through the proxy from a loopback address of the test's choosing; the whole answer.
    std::string From(const std::string& address, const std::string& request) const {
        RawConnection connection(address, proxy_->port());
        connection.Send(request);
        return connection.ReadToEnd();
    }
    std::string Post(const std::string& address, const std::string& query = "") const {
        return From(address, Request("POST", "/report" + query, "Content-Type: application/x-www-form-urlencoded\r\n", kBody));
    }
    int64_t Stored() { return OpenStorage(database_)->Count(); }

    ScratchFolder scratch_;
    std::string database_;
    std::vector<std::unique_ptr<DeskProcess>> receivers_;
    std::unique_ptr<ProxyProcess> proxy_;
};

// The receivers serve only four connections each: had the proxy passed the slow requests on, no post
// would get through.
TEST_F(ThroughTheProxy, SlowRequestsStayAtTheProxyWhilePostsGoThrough) {
    Start({"--connections", "4"});
    std::vector<std::unique_ptr<RawConnection>> heads, bodies;
    for (int i = 0; i < 20; ++i) {
        heads.push_back(std::make_unique<RawConnection>("127.0.0.2", proxy_->port()));
        heads.back()->Send("GET /api/summary HTTP/1.1\r\nHost: x\r\n");
    }
    for (int i = 0; i < 10; ++i) {
        bodies.push_back(std::make_unique<RawConnection>("127.0.0.3", proxy_->port()));
        bodies.back()->Send("POST /report HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                            "Content-Length: 200000\r\n\r\ntxt_");
    }
    // A byte a second on each, as an attacker keeps connections open.
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        while (!stop) {
            for (auto& c : heads) c->Send("X");
            for (auto& c : bodies) c->Send("a");
            for (int i = 0; i < 10 && !stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    for (int i = 0; i < 8; ++i) EXPECT_EQ(StatusOf(Post("127.0.0.1", "?ticket=while-slow")), 200) << i;
    // The proxy ends a head that has not arrived in its time; the bodies it holds until their clients stop.
    for (auto& c : heads) c->ReadToEnd();
    stop = true;
    trickle.join();
    EXPECT_EQ(Stored(), 8);
    for (int receiver : {0, 1}) EXPECT_EQ(Said(receiver).find("cut off"), std::string::npos) << Said(receiver);
}

TEST_F(ThroughTheProxy, AHeaderFloodIsRefusedBeforeAReceiverSeesIt) {
    Start();
    const long before0 = PeakMemoryKb(receivers_[0]->pid()), before1 = PeakMemoryKb(receivers_[1]->pid());
    RawConnection connection("127.0.0.5", proxy_->port());
    std::string flood;
    for (int i = 0; i < 4096; ++i) flood += "X-Flood: " + std::string(85, 'a') + "\r\n";
    std::thread sender([&] {
        if (!connection.Send("GET /api/summary HTTP/1.1\r\nHost: x\r\n")) return;
        for (int i = 0; i < 640 && connection.Send(flood); ++i) {  // up to 256 MB
        }
    });
    const std::string answer = connection.ReadToEnd();
    sender.join();
    EXPECT_GE(StatusOf(answer), 400) << answer.substr(0, 200);
    EXPECT_LT(StatusOf(answer), 500) << answer.substr(0, 200);
    EXPECT_LT(PeakMemoryKb(receivers_[0]->pid()) - before0, 8 * 1024);
    EXPECT_LT(PeakMemoryKb(receivers_[1]->pid()) - before1, 8 * 1024);
}

TEST_F(ThroughTheProxy, ASecondReceiverServesASessionThatTheFirstOpened) {
    Start();
    auto login = Client(receivers_[0]->port()).Post("/login", "user=desk&password=proxy+test+password+9",
                                                    "application/x-www-form-urlencoded");
    ASSERT_EQ(login->status, 303);
    const std::string cookie = login->get_header_value("Set-Cookie");
    const httplib::Headers session = {{"Cookie", cookie.substr(0, cookie.find(';'))}};
    EXPECT_EQ(Client(receivers_[1]->port()).Get("/api/reports", session)->status, 200);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Client(proxy_->port()).Get("/api/summary", session)->status, 200) << i;
    EXPECT_EQ(Client(receivers_[1]->port()).Post("/logout", session, "", "text/plain")->status, 303);
    EXPECT_EQ(Client(receivers_[0]->port()).Get("/api/reports", session)->status, 401);
}

TEST_F(ThroughTheProxy, ASendersDailyQuotaAnswers429OnEveryReceiver) {
    NewReport report;
    report.xml = kReport;
    report.lang = "eng";
    report.ticket = "quota";
    Start({"--quota-bytes", std::to_string(StoredBytes(report) * 5 / 2)});
    std::vector<int> statuses;
    std::string last;
    for (int i = 0; i < 4; ++i) statuses.push_back(StatusOf(last = Post("127.0.0.6", "?ticket=quota")));
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 429, 429}));
    EXPECT_NE(last.find("This address has sent more reports today than the desk keeps for one address."),
              std::string::npos) << last;
    EXPECT_NE(last.find("Retry-After: "), std::string::npos);
    EXPECT_EQ(StatusOf(Post("127.0.0.7", "?ticket=quota")), 200);
    EXPECT_EQ(Stored(), 3);
}

// Failed logins count per address and over all addresses, whichever receiver the proxy chose.
TEST_F(ThroughTheProxy, TheLoginThrottleCountsEveryAddress) {
    Start({"--login-rate", "2", "--login-rate-all", "6"});
    auto get = [&](const std::string& from, const httplib::Headers& headers) {
        std::string lines;
        for (const auto& [name, value] : headers) lines += name + ": " + value + "\r\n";
        return StatusOf(From(from, Request("GET", "/api/summary", lines, "")));
    };
    std::vector<int> one, many;
    for (int i = 0; i < 2; ++i) one.push_back(get("127.0.2.1", kWrong));
    one.push_back(get("127.0.2.1", kRight));
    EXPECT_EQ(one, (std::vector<int>{401, 401, 429}));
    for (int i = 1; i <= 4; ++i) many.push_back(get("127.0.1." + std::to_string(i), kWrong));
    many.push_back(get("127.0.1.9", kRight));  // an address that never failed
    EXPECT_EQ(many, (std::vector<int>{401, 401, 401, 401, 429}));
}

TEST_F(ThroughTheProxy, CsvCellsAreQuotedAndFormulasDefused) {
    Start();
    const std::vector<std::pair<std::string, std::string>> tickets = {
        {"=cmd|' /C calc'!A0", "\"'=cmd|' /C calc'!A0\""},
        {";=cmd|' /C calc'!A0", "\";=cmd|' /C calc'!A0\""},
        {"+41 30 1234", "\"'+41 30 1234\""},
        {"-2+3", "\"'-2+3\""},
        {"@SUM(A1:A9)", "\"'@SUM(A1:A9)\""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"1234", "\"1234\""},
    };
    std::set<std::string> expected;
    for (const auto& [ticket, cell] : tickets) {
        ASSERT_EQ(StatusOf(Post("127.0.0.1", "?ticket=" + EncodeFormValue(ticket))), 200) << ticket;
        expected.insert(cell);
    }
    auto csv = Client(proxy_->port()).Get("/api/reports.csv", kRight);
    ASSERT_EQ(csv->status, 200);
    std::set<std::string> cells;
    const std::regex line(R"re(^\d+,"[0-9T:.Z-]+",(.*),"eng","127\.0\.0\.1",1,1,"etcchecklist/popup"$)re");
    std::istringstream lines(csv->body);
    std::string header;
    std::getline(lines, header);
    EXPECT_EQ(header, "\"id\",\"received\",\"ticket\",\"lang\",\"sender\",\"items\",\"red\",\"red_items\"\r");
    for (std::string text; std::getline(lines, text);) {
        std::smatch m;
        const std::string row = text.substr(0, text.size() - 1);  // the CR of CR LF
        if (std::regex_match(row, m, line)) cells.insert(m[1]);
        else ADD_FAILURE() << "not a row: " << text;
    }
    EXPECT_EQ(cells, expected);
}

}  // namespace
}  // namespace omni::desk::test
