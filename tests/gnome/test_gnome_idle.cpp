// SPDX-License-Identifier: GPL-3.0-or-later
// Time away from the keyboard on a real headless GNOME Shell: Mutter's idle monitor tells the
// backend when the armed seconds have passed without input, and input made through Mutter's own
// remote desktop (as a remote user's pointer is) ends the time away; a restarted shell is
// watched again.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/gnome/gnome_shell_desktop.h"

namespace {

using dwellmark::platform::GnomeShellDesktop;

const QString kRemoteDesktop = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString kIdleMonitor = QStringLiteral("org.gnome.Mutter.IdleMonitor");

bool waitUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The shell's own count of milliseconds since the last input; -1 when it does not answer.
qint64 shellIdleMs()
{
    const QDBusReply<qulonglong> idle = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(kIdleMonitor,
                                       QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                                       kIdleMonitor, QStringLiteral("GetIdletime")),
        QDBus::Block, 5000);
    return idle.isValid() ? static_cast<qint64>(idle.value()) : -1;
}

// Whether the shell's count started again lately, as it does at input.
bool countsFreshInput()
{
    const qint64 ms = shellIdleMs();
    return ms >= 0 && ms < 1500;
}

// A remote desktop session of Mutter's on this test's connection: pointer motion through it is
// input as the shell counts it. The session ends with the connection or Stop.
class RemoteInput {
public:
    bool start()
    {
        const QDBusReply<QDBusObjectPath> session = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(kRemoteDesktop,
                                           QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                                           kRemoteDesktop, QStringLiteral("CreateSession")),
            QDBus::Block, 5000);
        if (!session.isValid()) return false;
        path_ = session.value().path();
        return sessionCall(QStringLiteral("Start"), {});
    }

    ~RemoteInput()
    {
        if (!path_.isEmpty()) sessionCall(QStringLiteral("Stop"), {});
    }

    bool movePointer()
    {
        return sessionCall(QStringLiteral("NotifyPointerMotionRelative"), {3.0, 2.0});
    }

private:
    bool sessionCall(const QString& method, const QVariantList& arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            kRemoteDesktop, path_, kRemoteDesktop + QStringLiteral(".Session"), method);
        call.setArguments(arguments);
        return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000).type() ==
               QDBusMessage::ReplyMessage;
    }

    QString path_;
};

class GnomeIdleTest : public testing::Test {
protected:
    void SetUp() override
    {
        desktop_ = GnomeShellDesktop::create();
        ASSERT_TRUE(desktop_) << "the extension does not answer";
        ASSERT_EQ(desktop_->idleUnavailableReason(), u"");
        input_ = std::make_unique<RemoteInput>();
        ASSERT_TRUE(input_->start()) << "Mutter's remote desktop gave no input session";
    }

    // Input now, then the armed seconds without any: away, and the next input ends it.
    void expectAwayThenBack(int seconds)
    {
        ASSERT_TRUE(input_->movePointer());
        ASSERT_TRUE(waitUntil([] { return countsFreshInput(); }, 5000))
            << "the shell did not count the pointer motion as input";
        // A time away that began before the input (the quiet while a shell restarts, or a
        // busy machine's late turn) ends with it; the one waited for below is the next.
        ASSERT_TRUE(waitUntil([&] { return !desktop_->isAway(); }, 10000))
            << "still away after input";
        EXPECT_TRUE(waitUntil([&] { return desktop_->isAway(); }, 60000))
            << "never away; the shell counts " << shellIdleMs() << " ms without input";
        EXPECT_GE(shellIdleMs(), seconds * 1000) << "away before the armed time had passed";
        ASSERT_TRUE(input_->movePointer());
        EXPECT_TRUE(waitUntil([&] { return !desktop_->isAway(); }, 10000))
            << "still away after input";
    }

    std::unique_ptr<GnomeShellDesktop> desktop_;
    std::unique_ptr<RemoteInput> input_;
};

TEST_F(GnomeIdleTest, AwayAfterTheArmedSecondsAndBackAtTheFirstInput)
{
    // Unarmed, no time without input counts.
    EXPECT_TRUE(waitUntil([] { return shellIdleMs() >= 2500; }, 30000));
    EXPECT_FALSE(desktop_->isAway());

    // Armed right after input: a quiet spell already past the armed time would count at once
    // (the next test), and could still be told after the input below.
    ASSERT_TRUE(input_->movePointer());
    ASSERT_TRUE(waitUntil([] { return countsFreshInput(); }, 5000));
    desktop_->armIdle(2);
    // Away again after the next quiet spell: the watch holds beyond its first firing.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        expectAwayThenBack(2);
    }
    // A longer time armed anew replaces the first.
    desktop_->armIdle(4);
    expectAwayThenBack(4);

    desktop_->armIdle(0);
    EXPECT_TRUE(waitUntil([] { return shellIdleMs() >= 4500; }, 30000));
    EXPECT_FALSE(desktop_->isAway()) << "away while disarmed";
}

// Armed after the input stopped longer ago than the armed time: away at once, not only after the
// next quiet spell.
TEST_F(GnomeIdleTest, ArmedWhenAlreadyIdleLongEnough)
{
    ASSERT_TRUE(input_->movePointer());
    ASSERT_TRUE(waitUntil([] { return shellIdleMs() >= 3000; }, 30000));
    desktop_->armIdle(2);
    EXPECT_TRUE(waitUntil([&] { return desktop_->isAway(); }, 10000))
        << "not away though idle for " << shellIdleMs() << " ms";
    ASSERT_TRUE(input_->movePointer());
    EXPECT_TRUE(waitUntil([&] { return !desktop_->isAway(); }, 10000)) << "still away after input";
}

// A shell that replaces the running one knows none of the watches: the backend adds them again.
TEST_F(GnomeIdleTest, WatchesTheNewShellAfterARestart)
{
    const QString restartScript = qEnvironmentVariable("DWELLMARK_GNOME_RESTART");
    ASSERT_FALSE(restartScript.isEmpty()) << "with-gnome-session gave no way to restart the shell";
    desktop_->armIdle(2);
    input_.reset();
    QProcess restart;
    restart.setProcessChannelMode(QProcess::ForwardedChannels);
    restart.start(restartScript, {});
    ASSERT_TRUE(restart.waitForFinished(30000));
    ASSERT_EQ(restart.exitCode(), 0);
    ASSERT_TRUE(waitUntil([] { return shellIdleMs() >= 0; }, 90000)) << "no new idle monitor";

    input_ = std::make_unique<RemoteInput>();
    ASSERT_TRUE(waitUntil([&] { return input_->start(); }, 30000)) << "no new remote desktop";
    // The new shell has had no input since it started, so its watches, added anew, make the
    // backend away on their own. Input only after that: an answer the backend asked for before
    // the input would still count the quiet from before it.
    EXPECT_TRUE(waitUntil([&] { return desktop_->isAway(); }, 60000))
        << "never away on the new shell; it counts " << shellIdleMs() << " ms without input";
    expectAwayThenBack(2);
}

}  // namespace
