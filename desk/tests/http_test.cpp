// The real service on 127.0.0.1, asked as a browser and a desk's script ask it: posts answered by their
// rows (stored, 400, 413, 429) with nothing stored when refused, every page and API address refused
// without the right login, HTTPS, and retention; and asked as an attacker would, with requests too large
// or too slow and more connections than it serves.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "control/post_body.h"
#include "storage.h"
#include "desk_process.h"
#include "raw_client.h"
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
    // In a folder that does not exist yet: the service makes it.
    std::string db() const { return scratch_.file("new folder/desk.sqlite"); }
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
    {"TicketInKorean", kEnglish, "?ticket=%ED%8B%B0%EC%BC%93-7", 200, "Its number is 1."},
    {"TicketWithBidiOverride", kEnglish, "?ticket=12%E2%80%AE34", 400, "ticket in the address is not text"},
    {"TicketWithZeroWidthSpace", kEnglish, "?ticket=12%E2%80%8B34", 400, "ticket in the address is not text"},
    {"TicketWithC1Control", kEnglish, "?ticket=12%C2%8534", 400, "ticket in the address is not text"},
    {"LanguageWithMarkup", Body(kReport, "", "<b>eng</b>"), "", 400, "not a short language code"},
    {"LanguageTooLong", Body(kReport, "", std::string(17, 'e')), "", 400, "not a short language code"},
    {"LanguageWithRegion", Body(kReport, "", "en-US"), "", 200, "Its number is 1."},
    {"Doctype", Body("<!DOCTYPE diagnosis [<!ENTITY e \"x\">]><diagnosis/>", "", "eng"), "", 400, "has a DOCTYPE"},
    {"AttributeTwice", Body("<diagnosis><group class=\"basic\" class=\"dll\"/></diagnosis>", "", "eng"), "", 400, "attribute twice"},
    {"TextBeforeTheRoot", Body("junk<diagnosis/>", "", "eng"), "", 400, "text outside its root"},
    {"MarkupInASubject", Body("<diagnosis><group class=\"dll\"><item><subject>a<b>x</b></subject><resultcolor>000000"
                              "</resultcolor><resultmsg/><solutionmsg/></item></group></diagnosis>", "", "eng"), "", 400,
     "text holds markup"},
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

// Any post counts, one refused for its size as well.
TEST_F(Desk, PostsBeyondTheRateOfOneAddressGet429) {
    Start({"--rate", "3", "--body-limit", "8192"});
    httplib::Client client = Client();
    std::vector<int> statuses;
    statuses.push_back(client.Post("/report", Body(kReport, std::string(9000, 'x'), "eng"), "application/x-www-form-urlencoded")->status);
    for (int i = 0; i < 4; ++i) statuses.push_back(client.Post("/report", kEnglish, "application/x-www-form-urlencoded")->status);
    EXPECT_EQ(statuses, (std::vector<int>{413, 200, 200, 429, 429}));
    EXPECT_EQ(Stored(), 2);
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
                                  "/api/reports?ticket=secret-ticket", "/tickets/secret-ticket",
                                  "/api/tickets/secret-ticket", "/api/red-tickets", "/api/days", "/api/me"};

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

// A password in the address would stay in logs and browser histories.
TEST_F(Desk, TheLoginFormReadsItsFieldsFromTheBodyOnly) {
    Start();
    httplib::Client client = Client();
    auto query = client.Post("/login?user=desk&password=correct+horse+7", "", "application/x-www-form-urlencoded");
    EXPECT_EQ(query->status, 401);
    EXPECT_FALSE(query->has_header("Set-Cookie"));
    EXPECT_EQ(client.Post("/login?user=x", "user=desk&password=correct+horse+7", "application/x-www-form-urlencoded")->status, 303);
}

struct PasswordRow {
    const char* name;
    std::string fileText;  // empty: no file
    mode_t mode;
    const char* environment;
    const char* says;
};
void PrintTo(const PasswordRow& row, std::ostream* os) { *os << row.name; }

class PasswordSetting : public Desk, public ::testing::WithParamInterface<PasswordRow> {};

const PasswordRow kPasswordRows[] = {
    {"ShortInTheEnvironment", "", 0, "eleven char", "the password from OMNI_DESK_PASSWORD is shorter than 12 characters"},
    {"ShortInAFile", "eleven char\n", 0600, nullptr, "is shorter than 12 characters"},
    {"FileThatOthersMayRead", "long enough password\n", 0640, nullptr, "may be read or written by others than the service's user"},
    {"NoSuchFile", "", 0, nullptr, "cannot read the password file"},
};

TEST_P(PasswordSetting, StopsTheStartWithItsReason) {
    const PasswordRow& row = GetParam();
    const std::string file = scratch_.file("password");
    if (!row.fileText.empty()) {
        std::ofstream(file) << row.fileText;
        chmod(file.c_str(), row.mode);
    }
    std::vector<std::string> args = {"--port", "0", "--db", db()};
    if (!row.environment) args.insert(args.end(), {"--password-file", file});
    std::string output;
    const int code = RunDesk(args, row.environment ? std::vector<std::string>{std::string("OMNI_DESK_PASSWORD=") + row.environment}
                                                   : std::vector<std::string>{}, output);
    EXPECT_EQ(code, 2) << output;
    EXPECT_NE(output.find(row.says), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Rows, PasswordSetting, ::testing::ValuesIn(kPasswordRows),
                         [](const ::testing::TestParamInfo<PasswordRow>& info) { return std::string(info.param.name); });

// The password reaches the service by a file or by its environment; neither leaves it readable in /proc.
TEST_F(Desk, ThePasswordLeavesNoTraceInTheProcessesFiles) {
    auto procFile = [](pid_t pid, const char* name) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    Start();
    EXPECT_EQ(procFile(desk_->pid(), "environ").find(kPassword), std::string::npos);
    EXPECT_NE(procFile(desk_->pid(), "environ").find("OMNI_DESK_PASSWORD="), std::string::npos);  // the name alone
    desk_.reset();
    const std::string file = scratch_.file("password");
    std::ofstream(file) << "from a file, 16 characters\n";
    chmod(file.c_str(), 0600);
    desk_ = std::make_unique<DeskProcess>(std::vector<std::string>{"--db", db(), "--password-file", file}, "",
                                          scratch_.file("desk-file.log"));
    EXPECT_NE(desk_->banner().find("password from " + file), std::string::npos);
    EXPECT_EQ(procFile(desk_->pid(), "cmdline").find("16 characters"), std::string::npos);
    httplib::Client client = Client();
    client.set_basic_auth("desk", "from a file, 16 characters");
    EXPECT_EQ(client.Get("/api/summary")->status, 200);
}

// A proxy names the client in X-Real-IP; from a peer that is not a trusted proxy the header is ignored, so
// it cannot move a sender's posts onto another address's rate.
TEST_F(Desk, AClientAddressHeaderCountsOnlyFromATrustedProxy) {
    Start({"--rate", "1", "--trusted-proxy", "127.0.0.3"});
    auto post = [&](const char* from, const char* claimed) {
        RawConnection connection(from, desk_->port());
        connection.Send(Request("POST", "/report", std::string("Content-Type: application/x-www-form-urlencoded\r\n") +
                                                       "X-Real-IP: " + claimed + "\r\n", kEnglish));
        return StatusOf(connection.ReadToEnd());
    };
    EXPECT_EQ(post("127.0.0.2", "192.0.2.1"), 200);
    EXPECT_EQ(post("127.0.0.2", "192.0.2.2"), 429);  // the peer's own rate, whatever it claims
    EXPECT_EQ(post("127.0.0.3", "192.0.2.1"), 200);  // the trusted proxy's word
    EXPECT_EQ(post("127.0.0.3", "192.0.2.1"), 429);
    EXPECT_EQ(post("127.0.0.3", "192.0.2.3"), 200);
    std::vector<std::string> senders;
    for (const ReportRow& row : OpenStorage(db())->List({})) senders.push_back(row.sender);
    EXPECT_EQ(senders, (std::vector<std::string>{"192.0.2.3", "192.0.2.1", "127.0.0.2"}));
}

struct HeadRow {
    const char* name;
    std::string head;  // header lines after the request line
    int status;
};
void PrintTo(const HeadRow& row, std::ostream* os) { *os << row.name; }

std::string Lines(int count, const std::string& line) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += line;
    return lines;
}

class Head : public Desk, public ::testing::WithParamInterface<HeadRow> {};

// The head is bounded in bytes (32 KB) and lines (100); the answer comes while the client is still sending.
const HeadRow kHeadRows[] = {
    {"NinetyNineLinesAreRead", Lines(98, "X-Line: a\r\n"), 401},
    {"HundredAndOneLines", Lines(100, "X-Line: a\r\n"), 431},
    {"OneLineOf40Kb", "X-Long: " + std::string(40000, 'a') + "\r\n", 431},
    {"SixtyFourMegabytes", Lines(64 << 20 >> 7, "X-Flood: " + std::string(117, 'a') + "\r\n"), 431},
};

TEST_P(Head, IsBoundedInBytesAndLines) {
    Start();
    const long before = PeakMemoryKb(desk_->pid());
    RawConnection connection("127.0.0.1", desk_->port());
    std::thread sender([&] { connection.Send("GET /api/summary HTTP/1.1\r\nHost: x\r\n" + GetParam().head + "\r\n"); });
    const std::string answer = connection.ReadToEnd();
    sender.join();
    EXPECT_EQ(StatusOf(answer), GetParam().status) << answer.substr(0, 200);
    // Nothing of a refused head is kept: the service stays as small as it was.
    EXPECT_LT(PeakMemoryKb(desk_->pid()) - before, 8 * 1024);
    EXPECT_EQ(Client().Get("/api/summary", kRight)->status, 200);
}

INSTANTIATE_TEST_SUITE_P(Rows, Head, ::testing::ValuesIn(kHeadRows),
                         [](const ::testing::TestParamInfo<HeadRow>& info) { return std::string(info.param.name); });

// A request that trickles in is cut off at its deadline, however steadily it trickles; meanwhile the
// service answers others, and an address gets no more connections than its share.
TEST_F(Desk, SlowRequestsAreCutOffWhileOthersAreServed) {
    Start({"--request-timeout", "2", "--connections", "8", "--connections-per-address", "2"});
    const std::string slowHead = "GET /api/summary HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(200, 'a');
    const std::string slowBody = "POST /report HTTP/1.1\r\nHost: x\r\nContent-Length: 200000\r\n"
                                 "Content-Type: application/x-www-form-urlencoded\r\n\r\n" + std::string(200, 'a');
    RawConnection head("127.0.0.2", desk_->port()), body("127.0.0.3", desk_->port());
    std::atomic<bool> stop{false};
    std::atomic<int> trickled{0};
    // A byte every tenth of a second on each, until the service answers: its deadline is the only thing
    // that can stop this.
    auto trickle = [&](RawConnection& connection, const std::string& bytes) {
        for (size_t i = 0; i < bytes.size() && !stop && !connection.Answered(); ++i, ++trickled) {
            if (!connection.Send(bytes.substr(i, 1))) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    };
    std::thread headTrickle(trickle, std::ref(head), slowHead), bodyTrickle(trickle, std::ref(body), slowBody);
    // Three connections from one address that may have two: one of them is refused at once.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 3; ++i) idle.push_back(std::make_unique<RawConnection>("127.0.0.4", desk_->port()));
    std::vector<int> idleStatuses;
    for (auto& connection : idle) idleStatuses.push_back(StatusOf(connection->ReadToEnd()));
    std::sort(idleStatuses.begin(), idleStatuses.end());
    EXPECT_EQ(idleStatuses, (std::vector<int>{0, 0, 503}));  // the other two sent nothing, and get nothing
    EXPECT_EQ(Client().Get("/api/summary", kRight)->status, 200);  // another address is served meanwhile
    const std::string headAnswer = head.ReadToEnd(), bodyAnswer = body.ReadToEnd();
    stop = true;
    headTrickle.join();
    bodyTrickle.join();
    EXPECT_EQ(StatusOf(headAnswer), 408) << headAnswer;
    EXPECT_EQ(StatusOf(bodyAnswer), 408) << bodyAnswer;
    EXPECT_LT(trickled, 2 * 200);  // both were cut off before they ran out of bytes
    EXPECT_EQ(Stored(), 0);
}

// What SQLite wrote for a report is synced to disk before the answer 200 starts to leave: traced on the
// running service, each answering thread's write of the log is followed by its sync before its send.
TEST_F(Desk, AnAnswered200IsOnDiskBeforeItLeaves) {
    Start();
    const std::string trace = scratch_.file("trace.txt"), attached = scratch_.file("strace.log");
    const pid_t service = desk_->pid();
    const pid_t parent = getpid();
    const pid_t tracer = fork();
    if (tracer == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        freopen(attached.c_str(), "w", stderr);
        execlp("strace", "strace", "-f", "-y", "-s", "64", "-e",
               "trace=pwrite64,pwritev,write,writev,fsync,fdatasync,sendto,sendmsg", "-o", trace.c_str(), "-p",
               std::to_string(service).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // strace says that it attached (to the process and its threads) once it traces them.
    for (int tries = 0; tries < 1200; ++tries) {
        std::ifstream in(attached);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find("attached") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    httplib::Client client = Client();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(client.Post("/report?ticket=durable", kEnglish, "application/x-www-form-urlencoded")->status, 200);
    desk_->Kill(SIGTERM);
    waitpid(tracer, nullptr, 0);

    struct Thread {
        bool logWritten = false, synced = false, syncPending = false;
    };
    std::map<std::string, Thread> threadsSeen;
    int answered = 0, durable = 0;
    const std::regex call(R"(^(\d+) +(\w+)\((\d+)<([^>]*)>(.*)$)"), resumed(R"(^(\d+) +<\.\.\. (\w+) resumed>.*= (-?\d+))");
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, resumed)) {
            Thread& t = threadsSeen[m[1]];
            if ((m[2] == "fsync" || m[2] == "fdatasync") && t.syncPending && m[3] == "0") t.synced = true;
            t.syncPending = false;
            continue;
        }
        if (!std::regex_search(line, m, call)) continue;
        Thread& t = threadsSeen[m[1]];
        const std::string name = m[2], file = m[4], rest = m[5];
        const bool log = file.size() > 4 && file.compare(file.size() - 4, 4, "-wal") == 0;
        if (log && (name == "pwrite64" || name == "pwritev" || name == "write" || name == "writev")) {
            t.logWritten = true;
            t.synced = false;
        } else if (log && (name == "fsync" || name == "fdatasync")) {
            if (rest.find("<unfinished") != std::string::npos) t.syncPending = true;
            else if (rest.find("= 0") != std::string::npos) t.synced = true;
        } else if ((name == "sendto" || name == "sendmsg" || name == "write") && rest.find("HTTP/1.1 200") != std::string::npos) {
            ++answered;
            if (t.logWritten && t.synced) ++durable;
            t.logWritten = t.synced = false;
        }
    }
    EXPECT_EQ(answered, 3);
    EXPECT_EQ(durable, answered) << "a 200 left before its report's log was synced";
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

// Staff accounts made by the command log in as themselves; the audit names who viewed which report; a new
// password or the account's removal ends its sessions.
TEST_F(Desk, StaffAccountsLogInAsThemselvesAndTheAuditNamesThem) {
    Start();
    httplib::Client client = Client();
    ASSERT_EQ(client.Post("/report?ticket=seen", kEnglish, "application/x-www-form-urlencoded")->status, 200);
    auto user = [&](std::vector<std::string> args, const std::string& input, std::string& output) {
        args.insert(args.begin(), "user");
        args.insert(args.end(), {"--db", db()});
        return RunDesk(args, {}, output, input);
    };
    std::string output;
    EXPECT_EQ(user({"add", "kim"}, "kim's first password\n", output), 0) << output;
    EXPECT_NE(output.find("account kim added"), std::string::npos) << output;
    EXPECT_EQ(user({"add", "kim"}, "another long password\n", output), 1);
    EXPECT_NE(output.find("there is an account of that name already"), std::string::npos) << output;
    EXPECT_EQ(user({"add", "lee"}, "too short\n", output), 1);
    EXPECT_NE(output.find("shorter than 12 characters"), std::string::npos) << output;
    EXPECT_EQ(user({"add", "a:b"}, "long enough password\n", output), 1);
    EXPECT_NE(output.find("without \":\""), std::string::npos) << output;
    EXPECT_EQ(user({"remove", "nobody"}, "", output), 1);
    EXPECT_NE(output.find("there is no such account"), std::string::npos) << output;
    EXPECT_EQ(user({"list"}, "", output), 0);
    EXPECT_TRUE(std::regex_search(output, std::regex("^desk\tcreated [0-9T:-]+Z\tpassword set .*\nkim\tcreated "))) << output;

    client.set_basic_auth("kim", "kim's first password");
    EXPECT_EQ(client.Get("/api/me")->body, "{\"account\":\"kim\"}");
    auto login = Client().Post("/login", "user=kim&password=kim%27s+first+password", "application/x-www-form-urlencoded");
    ASSERT_EQ(login->status, 303);
    const std::string cookie = login->get_header_value("Set-Cookie");
    const httplib::Headers session = {{"Cookie", cookie.substr(0, cookie.find(';'))}};
    EXPECT_EQ(Client().Get("/api/reports/1", session)->status, 200);
    EXPECT_EQ(Client().Get("/api/tickets/seen", kRight)->status, 200);
    // Who viewed which report, read from the database as a desk's administrator reads it.
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(db().c_str(), &database), SQLITE_OK);
    std::string views;
    sqlite3_exec(database, "SELECT account, report_id, address FROM report_views ORDER BY viewed_ms",
                 [](void* out, int, char** values, char**) {
                     *static_cast<std::string*>(out) += std::string(values[0]) + " " + values[1] + " " + values[2] + ";";
                     return 0;
                 }, &views, nullptr);
    sqlite3_close(database);
    EXPECT_EQ(views, "kim 1 127.0.0.1;desk 1 127.0.0.1;");

    EXPECT_EQ(user({"password", "kim"}, "kim's second password\n", output), 0) << output;
    EXPECT_EQ(Client().Get("/api/reports", session)->status, 401);
    EXPECT_EQ(client.Get("/api/reports")->status, 401);
    client.set_basic_auth("kim", "kim's second password");
    EXPECT_EQ(client.Get("/api/reports")->status, 200);
    EXPECT_EQ(user({"remove", "kim"}, "", output), 0) << output;
    EXPECT_EQ(client.Get("/api/reports")->status, 401);
    EXPECT_EQ(Client().Get("/api/reports", kRight)->status, 200);
}

// The password that a setup gives the service stays the account desk's, as it was before there were
// accounts; a start without one leaves the accounts as they are.
TEST_F(Desk, TheGivenPasswordIsTheFirstAccountsAndFollowsItsChange) {
    Start();
    EXPECT_EQ(Client().Get("/api/summary", kRight)->status, 200);
    desk_.reset();
    desk_ = std::make_unique<DeskProcess>(std::vector<std::string>{"--db", db()}, "a changed password 8",
                                          scratch_.file("desk-changed.log"));
    EXPECT_EQ(Client().Get("/api/summary", kRight)->status, 401);
    httplib::Client changed = Client();
    changed.set_basic_auth("desk", "a changed password 8");
    EXPECT_EQ(changed.Get("/api/summary")->status, 200);
    desk_.reset();
    desk_ = std::make_unique<DeskProcess>(std::vector<std::string>{"--db", db()}, "", scratch_.file("desk-none.log"));
    EXPECT_NE(desk_->banner().find("login: the staff accounts in the database"), std::string::npos) << desk_->banner();
    EXPECT_EQ(desk_->banner().find("password "), std::string::npos) << desk_->banner();
    httplib::Client again = Client();
    again.set_basic_auth("desk", "a changed password 8");
    EXPECT_EQ(again.Get("/api/summary")->status, 200);
}

struct LanguageRow {
    const char* name;
    httplib::Headers headers;
    const char* query;
    const char* says;  // on the login form
};
void PrintTo(const LanguageRow& row, std::ostream* os) { *os << row.name; }

class Language : public Desk, public ::testing::WithParamInterface<LanguageRow> {};

const LanguageRow kLanguageRows[] = {
    {"Korean", {{"Accept-Language", "ko-KR,ko;q=0.9,en-US;q=0.8"}}, "", "비밀번호"},
    {"EnglishFirst", {{"Accept-Language", "en-US,en;q=0.9,ko;q=0.8"}}, "", "Password"},
    {"KoreanAfterAnother", {{"Accept-Language", "fr-FR, ko;q=0.5"}}, "", "비밀번호"},
    {"KoreanLessWanted", {{"Accept-Language", "ko;q=0.1, en;q=0.2"}}, "", "Password"},
    {"NoneIsEnglish", {}, "", "Password"},
    {"NeitherIsEnglish", {{"Accept-Language", "fr-FR,de;q=0.5"}}, "", "Password"},
    {"TheSwitchsCookieWins", {{"Accept-Language", "ko-KR"}, {"Cookie", "omni_desk_lang=en"}}, "", "Password"},
    {"TheSwitchItselfWins", {{"Accept-Language", "en"}, {"Cookie", "omni_desk_lang=en"}}, "?lang=ko", "비밀번호"},
};

TEST_P(Language, TheLoginFormSpeaksTheBrowsersLanguageOrTheSwitchs) {
    Start();
    auto answer = Client().Get((std::string("/") + GetParam().query).c_str(), GetParam().headers);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 401);
    EXPECT_NE(answer->body.find(GetParam().says), std::string::npos) << answer->body;
    EXPECT_EQ(answer->has_header("Set-Cookie"), std::string(GetParam().query) != "");
}

INSTANTIATE_TEST_SUITE_P(Rows, Language, ::testing::ValuesIn(kLanguageRows),
                         [](const ::testing::TestParamInfo<LanguageRow>& info) { return std::string(info.param.name); });

TEST_F(Desk, TheDashboardCarriesItsLanguage) {
    Start();
    httplib::Headers korean = kRight;
    korean.emplace("Accept-Language", "ko");
    EXPECT_NE(Client().Get("/", korean)->body.find("<html lang=\"ko\">"), std::string::npos);
    EXPECT_NE(Client().Get("/tickets/x", kRight)->body.find("<html lang=\"en\">"), std::string::npos);
}

// Any text a ticket may hold comes back from its address, percent-encoded.
TEST_F(Desk, ATicketsHistoryIsFoundByItsOwnText) {
    Start();
    const std::string ticket = "티켓 7/A?b#c%+&";
    httplib::Client client = Client();
    ASSERT_EQ(client.Post(("/report?ticket=" + EncodeFormValue(ticket)).c_str(), kEnglish,
                          "application/x-www-form-urlencoded")->status, 200);
    std::string path = "/api/tickets/";
    for (unsigned char c : ticket) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        path += hex;
    }
    auto found = client.Get(path.c_str(), kRight);
    ASSERT_EQ(found->status, 200);
    const nlohmann::json history = nlohmann::json::parse(found->body);
    EXPECT_EQ(history["ticket"], ticket);
    EXPECT_EQ(history["total"], 1);
    EXPECT_EQ(history["reports"][0]["stored_items"][1]["key"], "etcchecklist/popup");
    EXPECT_EQ(nlohmann::json::parse(client.Get("/api/tickets/nobody", kRight)->body)["total"], 0);
    EXPECT_EQ(client.Get(("/tickets/" + path.substr(13)).c_str(), kRight)->status, 200);
}

// The list's pages follow one another by the last report of each; the total is of the whole list.
TEST_F(Desk, TheListSaysItsTotalAndPagesOnFromItsLastReport) {
    Start();
    httplib::Client client = Client();
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(client.Post("/report?ticket=p", kEnglish, "application/x-www-form-urlencoded")->status, 200);
    auto ids = [](const std::string& body) {
        std::vector<int> found;
        for (const auto& row : nlohmann::json::parse(body)) found.push_back(row["id"]);
        return found;
    };
    auto first = client.Get("/api/reports?limit=2", kRight);
    EXPECT_EQ(first->get_header_value("X-Total-Count"), "5");
    EXPECT_EQ(ids(first->body), (std::vector<int>{5, 4}));
    const nlohmann::json last = nlohmann::json::parse(first->body)[1];
    const std::string after = EncodeFormValue(last["received"].get<std::string>() + ",4");
    auto second = client.Get(("/api/reports?limit=2&after=" + after).c_str(), kRight);
    EXPECT_EQ(ids(second->body), (std::vector<int>{3, 2}));
    EXPECT_EQ(second->get_header_value("X-Total-Count"), "5");
    auto wrong = client.Get("/api/reports?after=4", kRight);
    EXPECT_EQ(wrong->status, 400);
    EXPECT_NE(wrong->body.find("the received time and number of a listed report"), std::string::npos);
    auto csv = client.Get("/api/reports.csv?limit=1", kRight);
    EXPECT_EQ(csv->body.substr(0, csv->body.find('\r')), "\"id\",\"received\",\"ticket\",\"lang\",\"sender\","
                                                          "\"items\",\"red\",\"red_items\"");
    EXPECT_NE(csv->body.find(",2,1,\"etcchecklist/popup\"\r\n"), std::string::npos) << csv->body;
}

}  // namespace
}  // namespace omni::desk::test
