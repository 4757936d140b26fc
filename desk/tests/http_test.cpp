// The real service on 127.0.0.1, asked as a browser and a desk's script ask it: posts answered by their
// rows (stored, 400, 413, 429) with nothing stored when refused, every page and API address refused
// without the right login, HTTPS, and retention.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <regex>
#include <thread>

#include "control/post_body.h"
#include "storage.h"
#include "desk_process.h"
#include "time_text.h"

namespace omni::desk::test {
namespace {

const char kPassword[] = "correct horse 7";
const char kReport[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><diagnosis><group class=\"basic\"><item><subject>Internet Explorer"
    " (version 6.0 or higher)</subject><lenvmsg>Version(11.0.9600.18376)</lenvmsg><resultcolor>000000</resultcolor>"
    "<resultmsg>Proper environment</resultmsg><solutionmsg type=\"link\" value=\"\"/><addition/></item></group>"
    "<group class=\"etcchecklist\"><item><subject>IE pop-up blocker settings</subject><resultcolor>FF0000</resultcolor>"
    "<resultmsg>Settings modification needed (100% &amp; more)</resultmsg><solutionmsg type=\"method\" value=\"Modify\""
    " param=\"IePopop\">Modify Settings</solutionmsg><addition/></item></group></diagnosis>";
const char kKoreanReport[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><diagnosis><group class=\"basic\"><item><subject>윈도우 운영체제"
    " (Win 98 SE 이상)</subject><lenvmsg>Windows 7</lenvmsg><resultcolor>ff0000</resultcolor><resultmsg>정상 - 버전"
    "(1.0.0.5)</resultmsg><solutionmsg type=\"text\"/><addition/></item></group></diagnosis>";

std::string Body(const std::string& diagnosis, const std::string& addons, const std::string& lang) {
    return BuildPostBody(diagnosis, addons, lang);  // the control's own encoder
}

class Desk : public ::testing::Test {
protected:
    void Start(std::vector<std::string> args = {}) {
        args.insert(args.end(), {"--db", db()});
        desk_ = std::make_unique<DeskProcess>(args, kPassword, scratch_.file("desk.log"));
    }
    std::string db() const { return scratch_.file("desk.sqlite"); }
    httplib::Client Client() const {
        httplib::Client client("127.0.0.1", desk_->port());
        client.set_read_timeout(30, 0);
        return client;
    }
    int64_t Stored() { return OpenStorage(db())->Count(); }

    ScratchFolder scratch_;
    std::unique_ptr<DeskProcess> desk_;
};

struct PostRow {
    const char* name;
    std::string body;
    const char* query;
    int status;
    const char* says;  // in the answer page
};
void PrintTo(const PostRow& row, std::ostream* os) { *os << row.name; }

class Post : public Desk, public ::testing::WithParamInterface<PostRow> {};

const std::string kEnglish = Body(kReport, "1. Toolbar +x\r\n", "eng");

const PostRow kPostRows[] = {
    {"English", kEnglish, "?ticket=1234", 200, "Your diagnosis report has arrived at the support desk. Its number is 1."},
    {"Korean", Body(kKoreanReport, "", "kor"), "", 200, "접수 번호는 1입니다."},
    {"KoreanInCapitals", Body(kReport, "", "KOR"), "?ticket=x&other=y", 200, "접수 번호는 1입니다."},
    {"OtherLanguageIsEnglish", Body(kReport, "", "fr"), "", 200, "Its number is 1."},
    {"EmptyReportOfARefusedPage", Body("<?xml version=\"1.0\" ?><diagnosis></diagnosis>", "", "eng"), "", 200, "Its number is 1."},
    {"PlusIsABlank", "txt_diagnosis=" + EncodeFormValue(kReport) + "&txt_ie_addons=a+b&txt_lang=eng", "", 200, "Its number is 1."},
    {"OverTheLimit", Body(std::string(kReport) + std::string(300 * 1024, ' '), "", "eng"), "", 413, "larger than the desk accepts (256 KB)"},
    {"MissingField", "txt_diagnosis=" + EncodeFormValue(kReport) + "&txt_lang=eng", "", 400, "exactly the three fields"},
    {"ExtraField", kEnglish + "&txt_more=1", "", 400, "exactly the three fields"},
    {"FieldTwice", kEnglish + "&txt_lang=kor", "", 400, "exactly the three fields"},
    {"NotAForm", "<diagnosis/>", "", 400, "exactly the three fields"},
    {"EmptyBody", "", "", 400, "exactly the three fields"},
    {"BadEscape", "txt_diagnosis=%3Cdiagnosis%2&txt_ie_addons=&txt_lang=eng", "", 400, "not followed by two hexadecimal digits"},
    {"NotUtf8", Body(kReport, "\xC0\xAF", "eng"), "", 400, "not UTF-8 text"},
    {"Nul", Body(kReport, std::string("a\0b", 3), "eng"), "", 400, "not UTF-8 text"},
    {"NotXml", Body("<diagnosis><group class=\"basic\"></diagnosis>", "", "eng"), "", 400, "not well-formed XML"},
    {"OtherRoot", Body("<report/>", "", "eng"), "", 400, "not one &lt;diagnosis&gt; element"},
    {"TwoRoots", Body("<diagnosis/><diagnosis/>", "", "eng"), "", 400, "not one &lt;diagnosis&gt; element"},
    {"ItemWithoutColour", Body("<diagnosis><group class=\"dll\"><item><subject>a</subject><resultmsg/><solutionmsg/></item></group></diagnosis>", "", "kor"), "", 400, "올바른 형식의 보고서가 아닙니다"},
    {"ColourNotHex", Body("<diagnosis><group class=\"dll\"><item><subject>a</subject><resultcolor>red</resultcolor><resultmsg/><solutionmsg/></item></group></diagnosis>", "", "eng"), "", 400, "not six hexadecimal digits"},
    {"TicketNotText", kEnglish, "?ticket=a%0Ab", 400, "ticket in the address is not text"},
};

TEST_P(Post, AnswersInTheReportsLanguageAndStoresOnlyWhatItAccepts) {
    const PostRow& row = GetParam();
    Start();
    httplib::Client client = Client();
    auto answer = client.Post((std::string("/report") + row.query).c_str(), row.body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, row.status);
    EXPECT_NE(answer->body.find(row.says), std::string::npos) << answer->body;
    EXPECT_EQ(answer->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(Stored(), row.status == 200 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, Post, ::testing::ValuesIn(kPostRows),
                         [](const ::testing::TestParamInfo<PostRow>& info) { return std::string(info.param.name); });

// A body sent in chunks has no length to refuse it by: it is read up to the limit and no further.
TEST_F(Desk, ChunkedBodyOverTheLimitIsRefused) {
    Start({"--body-limit", "4096"});
    const std::string body = Body(kReport, std::string(8000, 'x'), "eng");
    auto answer = Client().Post("/report", [&body](size_t offset, httplib::DataSink& sink) {
        const size_t part = std::min<size_t>(1000, body.size() - offset);
        sink.write(body.data() + offset, part);
        if (offset + part == body.size()) sink.done();
        return true;
    }, "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 413);
    EXPECT_NE(answer->body.find("(4 KB)"), std::string::npos);
    EXPECT_EQ(Stored(), 0);
}

TEST_F(Desk, PostsBeyondTheRateOfOneAddressGet429) {
    Start({"--rate", "3"});
    httplib::Client client = Client();
    std::vector<int> statuses;
    for (int i = 0; i < 5; ++i) statuses.push_back(client.Post("/report", kEnglish, "application/x-www-form-urlencoded")->status);
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 429, 429}));
    EXPECT_EQ(Stored(), 3);
    // A refused body counts too: the rate is of posts, not of reports.
    EXPECT_EQ(client.Post("/report", "x", "text/plain")->status, 429);
}

struct Credentials {
    const char* name;
    httplib::Headers headers;
};

// Base64 of "desk:wrong", "other:correct horse 7", "desk" and "desk:correct horse 7".
const Credentials kRefused[] = {
    {"None", {}},
    {"WrongPassword", {{"Authorization", "Basic ZGVzazp3cm9uZw=="}}},
    {"WrongUser", {{"Authorization", "Basic b3RoZXI6Y29ycmVjdCBob3JzZSA3"}}},
    {"NoColon", {{"Authorization", "Basic ZGVzaw=="}}},
    {"NotBase64", {{"Authorization", "Basic !!!!"}}},
    {"Bearer", {{"Authorization", "Bearer ZGVzazpjb3JyZWN0IGhvcnNlIDc="}}},
    {"MadeUpSession", {{"Cookie", "omni_desk_session=0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"}}},
};
const httplib::Headers kRight = {{"Authorization", "Basic ZGVzazpjb3JyZWN0IGhvcnNlIDc="}};
const char* const kProtected[] = {"/", "/api/reports", "/api/reports/1", "/api/summary", "/api/reports.csv",
                                  "/api/reports?ticket=secret-ticket"};

TEST_F(Desk, EveryPageAndApiAddressRefusesAWrongOrMissingLogin) {
    Start({"--login-rate", "1000"});
    httplib::Client client = Client();
    ASSERT_EQ(client.Post("/report?ticket=secret-ticket", kEnglish, "application/x-www-form-urlencoded")->status, 200);
    for (const char* address : kProtected) {
        for (const Credentials& credentials : kRefused) {
            auto answer = client.Get(address, credentials.headers);
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->status, 401) << address << " " << credentials.name;
            EXPECT_EQ(answer->body.find("secret-ticket"), std::string::npos) << address << " " << credentials.name;
            EXPECT_EQ(answer->body.find("pop-up"), std::string::npos) << address << " " << credentials.name;
        }
        auto allowed = client.Get(address, kRight);
        EXPECT_EQ(allowed->status, 200) << address;
    }
    EXPECT_NE(client.Get("/api/reports", kRight)->body.find("secret-ticket"), std::string::npos);
    // The API challenges for Basic; the dashboard shows its form.
    EXPECT_EQ(client.Get("/api/summary")->get_header_value("WWW-Authenticate").rfind("Basic ", 0), 0u);
    EXPECT_NE(client.Get("/")->body.find("action=\"/login\""), std::string::npos);
    EXPECT_EQ(Stored(), 1);
}

TEST_F(Desk, TheLoginFormOpensASessionThatTheApiAccepts) {
    Start();
    httplib::Client client = Client();
    auto wrong = client.Post("/login", "user=desk&password=wrong", "application/x-www-form-urlencoded");
    EXPECT_EQ(wrong->status, 401);
    EXPECT_FALSE(wrong->has_header("Set-Cookie"));
    EXPECT_NE(wrong->body.find("Wrong user or password."), std::string::npos);
    auto right = client.Post("/login", "user=desk&password=correct+horse+7", "application/x-www-form-urlencoded");
    EXPECT_EQ(right->status, 303);
    const std::string cookie = right->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    const httplib::Headers session = {{"Cookie", cookie.substr(0, cookie.find(';'))}};
    EXPECT_EQ(client.Get("/api/reports", session)->status, 200);
    auto page = client.Get("/", session);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("dashboard.js"), std::string::npos);
    EXPECT_EQ(client.Post("/logout", session, "", "text/plain")->status, 303);
    EXPECT_EQ(client.Get("/api/reports", session)->status, 401);
}

// Failed logins from one address are limited; then even the right password waits.
TEST_F(Desk, RepeatedFailedLoginsAreThrottled) {
    Start({"--login-rate", "3"});
    httplib::Client client = Client();
    const httplib::Headers wrong = {{"Authorization", "Basic ZGVzazp3cm9uZw=="}};
    std::vector<int> statuses;
    for (int i = 0; i < 4; ++i) statuses.push_back(client.Get("/api/reports", wrong)->status);
    statuses.push_back(client.Get("/api/reports", kRight)->status);
    statuses.push_back(client.Post("/login", "user=desk&password=correct+horse+7", "application/x-www-form-urlencoded")->status);
    EXPECT_EQ(statuses, (std::vector<int>{401, 401, 401, 429, 429, 429}));
}

TEST_F(Desk, ServesHttpsWithACertificateAndKey) {
    const std::string cert = scratch_.file("cert.pem"), key = scratch_.file("key.pem");
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext "
                             "subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert + " 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    Start({"--cert", cert, "--key", key});
    EXPECT_NE(desk_->banner().find("dashboard at https://127.0.0.1:"), std::string::npos) << desk_->banner();
    httplib::SSLClient client("127.0.0.1", desk_->port());
    client.set_ca_cert_path(cert.c_str());
    client.enable_server_certificate_verification(true);
    auto posted = client.Post("/report?ticket=tls", kEnglish, "application/x-www-form-urlencoded");
    ASSERT_TRUE(posted) << httplib::to_string(posted.error());
    EXPECT_EQ(posted->status, 200);
    auto login = client.Post("/login", "user=desk&password=correct+horse+7", "application/x-www-form-urlencoded");
    EXPECT_NE(login->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);
    auto listed = client.Get("/api/reports", kRight);
    EXPECT_NE(listed->body.find("\"ticket\":\"tls\""), std::string::npos);
    // Plain HTTP gets no answer from it.
    EXPECT_FALSE(Client().Get("/"));
}

TEST_F(Desk, RetentionDeletesReportsOlderThanItsDaysAtStart) {
    {
        std::unique_ptr<Storage> storage = OpenStorage(db());
        NewReport old;
        old.receivedMs = NowMs() - 3LL * 24 * 3600 * 1000;
        old.ticket = "old";
        old.xml = "<diagnosis/>";
        storage->Add(old);
        old.receivedMs = NowMs() - 1LL * 24 * 3600 * 1000;
        old.ticket = "recent";
        storage->Add(old);
    }
    Start({"--retention-days", "2"});
    for (int tries = 0; tries < 100 && Stored() != 1; ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<ReportRow> left = OpenStorage(db())->List({});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].ticket, "recent");
}

TEST_F(Desk, GeneratesAndPrintsAPasswordWhenNoneIsGiven) {
    desk_ = std::make_unique<DeskProcess>(std::vector<std::string>{"--db", db()}, "", scratch_.file("desk.log"));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(desk_->banner(), m, std::regex("login: user desk, password ([A-Za-z0-9]{20})\n")))
        << desk_->banner();
    httplib::Client client = Client();
    client.set_basic_auth("desk", m[1].str().c_str());
    EXPECT_EQ(client.Get("/api/summary")->status, 200);
}

}  // namespace
}  // namespace omni::desk::test
