// The screen saver hold over a private session bus: asked without waiting, released with its cookie.
#include "platform/ScreenSaver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
constexpr std::uint32_t kCookie = 4711;

// Stands for a desktop's screen saver service; answers only when the test says so.
class ScreenSaverService : public QDBusVirtualObject {
public:
    explicit ScreenSaverService(QDBusConnection connection) : connection_(connection) {}

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        // Keeps QtDBus from replying by itself, so the caller stays waiting until AnswerInhibit
        // sends a reply made from the stored message. Returning true marks the message as handled;
        // false would make Qt send an error reply.
        message.setDelayedReply(true);
        calls.push_back(message);
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    // Answers each stored Inhibit call with the same cookie and leaves other calls unanswered. The
    // calls stay in the list, so a second use would reply to them again.
    void AnswerInhibit() {
        for (auto& call : calls)
            if (call.member() == "Inhibit") connection_.send(call.createReply(QVariant::fromValue(kCookie)));
    }
    // Cookies in order of arrival. A call without an argument gives 0 here, because value(0) then
    // yields an invalid QVariant, so it cannot pass for kCookie.
    std::vector<std::uint32_t> UnInhibitCookies() const {
        std::vector<std::uint32_t> cookies;
        for (const auto& call : calls)
            if (call.member() == "UnInhibit") cookies.push_back(call.arguments().value(0).toUInt());
        return cookies;
    }

    std::vector<QDBusMessage> calls;

private:
    // A handle to the same connection the service is registered on, so replies leave from the
    // connection that received the call.
    QDBusConnection connection_;
};

// Runs this thread's event loop until done() holds or about 5 seconds have passed. Service and
// inhibitor share the thread, so neither sees a message unless events are processed here. The last
// done() decides the result, so a condition met in the final pass still counts.
bool PumpUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class ScreenSaverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs a session bus (dbus-run-session)";
        service_.emplace(serviceBus_);
    }
    // Kept out of SetUp so that a test can run with no service on the bus.
    void Register() {
        ASSERT_TRUE(serviceBus_.registerService(kService));
        ASSERT_TRUE(serviceBus_.registerVirtualObject(kPath, &*service_));
    }
    // Takes the object off the bus while service_ still exists, since the connection holds only a
    // plain pointer to it.
    void TearDown() override {
        serviceBus_.unregisterObject(kPath);
        serviceBus_.unregisterService(kService);
    }

    // The service sits on a connection of its own, as another process's would.
    QDBusConnection serviceBus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "screensaver-service");
    std::optional<ScreenSaverService> service_;
};

TEST_F(ScreenSaverTest, InhibitReturnsBeforeTheServiceAnswersAndReleaseHandsTheCookieBack) {
    Register();
    platform::TScreenSaverInhibitor inhibitor;
    inhibitor.Inhibit("Riproduzione video");
    // A blocking call would not have returned before the service, on this same thread, saw it.
    EXPECT_TRUE(service_->calls.empty());
    // Sending the request is not enough to count as inhibited; that needs the cookie from the
    // reply.
    EXPECT_FALSE(inhibitor.Inhibited());

    ASSERT_TRUE(PumpUntil([&] { return !service_->calls.empty(); }));
    EXPECT_EQ(service_->calls[0].member(), "Inhibit");
    // Argument 0 is the application's name, argument 1 the reason.
    EXPECT_EQ(service_->calls[0].arguments().value(1).toString(), "Riproduzione video");
    service_->AnswerInhibit();
    ASSERT_TRUE(PumpUntil([&] { return inhibitor.Inhibited(); }));

    inhibitor.Release();
    EXPECT_FALSE(inhibitor.Inhibited());
    // The release is a message too, so it reaches the service only once events are processed.
    ASSERT_TRUE(PumpUntil([&] { return !service_->UnInhibitCookies().empty(); }));
    EXPECT_EQ(service_->UnInhibitCookies(), std::vector<std::uint32_t>{kCookie});
}

TEST_F(ScreenSaverTest, ReleasedBeforeTheAnswerTheCookieThatComesIsHandedBack) {
    Register();
    platform::TScreenSaverInhibitor inhibitor;
    inhibitor.Inhibit("Riproduzione video");
    ASSERT_TRUE(PumpUntil([&] { return !service_->calls.empty(); }));
    // No cookie is known yet, so there is nothing to hand back at this point. The inhibitor has to
    // remember the release until the reply comes, or the service would go on holding a request
    // that nobody ends.
    inhibitor.Release();
    EXPECT_FALSE(inhibitor.Inhibited());
    service_->AnswerInhibit();
    ASSERT_TRUE(PumpUntil([&] { return !service_->UnInhibitCookies().empty(); }));
    EXPECT_EQ(service_->UnInhibitCookies(), std::vector<std::uint32_t>{kCookie});
    // The late reply must not switch the state back to inhibited.
    EXPECT_FALSE(inhibitor.Inhibited());
}

// Register is not called, so the test's service never owns the name, and the offscreen platform
// set in main leaves no X server to fall back on. The failure arrives through the callback, which
// is why events are processed before the count is checked.
TEST_F(ScreenSaverTest, NoServiceAndNoXServerIsReportedAsAFailure) {
    platform::TScreenSaverInhibitor inhibitor;
    int failures = 0;
    inhibitor.OnInhibitFailed = [&] { ++failures; };
    inhibitor.Inhibit("Riproduzione video");
    ASSERT_TRUE(PumpUntil([&] { return failures > 0; }));
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(inhibitor.Inhibited());
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen: no X server, so the bus is the only way to hold the screen saver.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin in this constructor, so the variable above has to be set before
    // it. The application object must also exist before any test processes events.
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
