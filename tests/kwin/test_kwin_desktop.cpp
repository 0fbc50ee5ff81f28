// SPDX-License-Identifier: GPL-3.0-or-later
// The KWin backend against a real KWin (headless, virtual output) with Qt test windows: what a
// sample says after each focus change, find, activation out of the minimized state, keep-above,
// the script gone from KWin once the backend ends, and loaded again into a KWin that replaces
// the running one. Focus changes and minimizing are done by
// the test's own KWin scripts, as a user's clicks would.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kwin/kwin_desktop.h"
#include "platform/kwin/kwin_watcher.h"

namespace {

using dwellmark::platform::ForegroundSample;
using dwellmark::platform::KWinDesktop;
using dwellmark::platform::WindowId;

QDBusMessage callScripting(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                                       QStringLiteral("org.kde.kwin.Scripting"), method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call);
}

bool scriptLoaded(const QString& name)
{
    const QDBusMessage reply = callScripting(QStringLiteral("isScriptLoaded"), {name});
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().toBool();
}

// Runs the event loop until `done` holds, at most `ms`.
bool waitUntil(const std::function<bool()>& done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class KWinDesktopTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch_.isValid());
        desktop_ = KWinDesktop::create(QStringLiteral(DWELLMARK_KWIN_SCRIPTS));
        ASSERT_TRUE(desktop_) << "KWin did not load the script";
    }

    void TearDown() override
    {
        desktop_.reset();
        for (auto& window : windows_) {
            window->kill();
            window->waitForFinished(3000);
        }
        for (const QString& name : testScripts_)
            callScripting(QStringLiteral("unloadScript"), {name});
    }

    // Opens a test window titled `title` and waits until the script has told about it.
    QProcess& openWindow(const QString& title)
    {
        windows_.push_back(std::make_unique<QProcess>());
        QProcess& window = *windows_.back();
        window.setProcessChannelMode(QProcess::ForwardedChannels);
        window.start(QStringLiteral(DWELLMARK_QT_TEST_WINDOW), {title});
        EXPECT_TRUE(window.waitForStarted(5000));
        EXPECT_TRUE(
            waitUntil([&] { return desktop_->findWindowByTitle(title.toStdU16String()); }, 10000))
            << "KWin never listed " << title.toStdString();
        return window;
    }

    // Runs `body` inside KWin for every window titled `title` (as `w`), as a user's action.
    void inKWin(const QString& title, const QString& body)
    {
        const QString name = QStringLiteral("dwellmark-test-%1").arg(testScripts_.size());
        const QString path = scratch_.filePath(name + QLatin1String(".js"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("var ws = workspace.windowList ? workspace.windowList() : "
                                  "workspace.clientList();\n"
                                  "for (var i = 0; i < ws.length; ++i) { var w = ws[i];\n"
                                  "  if (w.caption !== \"%1\") continue;\n%2\n}\n")
                       .arg(title, body)
                       .toUtf8());
        file.close();
        testScripts_.push_back(name);
        ASSERT_EQ(callScripting(QStringLiteral("loadScript"), {path, name}).type(),
                  QDBusMessage::ReplyMessage);
        ASSERT_EQ(callScripting(QStringLiteral("start"), {}).type(), QDBusMessage::ReplyMessage);
    }

    void focus(const QString& title)
    {
        inKWin(title, QStringLiteral("if (workspace.windowList) workspace.activeWindow = w; "
                                     "else workspace.activeClient = w;"));
    }

    bool sampleIs(const QString& title)
    {
        return desktop_->sampleForeground().title == title.toStdU16String();
    }

    QTemporaryDir scratch_;
    std::unique_ptr<KWinDesktop> desktop_;
    std::vector<std::unique_ptr<QProcess>> windows_;
    std::vector<QString> testScripts_;
};

TEST_F(KWinDesktopTest, EachFocusChangeGivesCaptionProcessAndProgram)
{
    const std::u16string program =
        QFileInfo(QStringLiteral(DWELLMARK_QT_TEST_WINDOW)).canonicalFilePath().toStdU16String();
    QProcess& alpha = openWindow(QStringLiteral("Alpha Ärger"));
    QProcess& beta = openWindow(QStringLiteral("Beta"));
    const struct {
        QString title;
        QProcess* process;
    } steps[] = {{QStringLiteral("Alpha Ärger"), &alpha},
                 {QStringLiteral("Beta"), &beta},
                 {QStringLiteral("Alpha Ärger"), &alpha}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.title.toStdString());
        focus(step.title);
        ASSERT_TRUE(waitUntil([&] { return sampleIs(step.title); }))
            << "the sample stayed at "
            << QString::fromStdU16String(desktop_->sampleForeground().title).toStdString();
        const ForegroundSample sample = desktop_->sampleForeground();
        EXPECT_EQ(sample.imagePath, program);
        EXPECT_EQ(desktop_->watcher().active().pid,
                  static_cast<std::uint32_t>(step.process->processId()));
        EXPECT_EQ(desktop_->watcher().active().resourceClass, "qt_test_window");
    }

    beta.kill();
    beta.waitForFinished(3000);
    EXPECT_TRUE(waitUntil([&] { return desktop_->findWindowByTitle(u"Beta") == 0; }))
        << "a closed window was still found";
}

TEST_F(KWinDesktopTest, FindsActivatesAndRestoresMinimizedWindows)
{
    openWindow(QStringLiteral("Gamma"));
    openWindow(QStringLiteral("Delta"));
    EXPECT_EQ(desktop_->findWindowByTitle(u"Epsilon"), 0u);
    const WindowId gamma = desktop_->findWindowByTitle(u"Gamma");
    const WindowId delta = desktop_->findWindowByTitle(u"Delta");
    ASSERT_NE(gamma, 0u);
    ASSERT_NE(delta, 0u);
    EXPECT_NE(gamma, delta);
    EXPECT_EQ(desktop_->findWindowByTitle(u"Gamma"), gamma) << "ids must stay the same";

    focus(QStringLiteral("Delta"));
    ASSERT_TRUE(waitUntil([&] { return sampleIs(QStringLiteral("Delta")); }));
    desktop_->activateWindow(gamma);
    EXPECT_TRUE(waitUntil([&] { return sampleIs(QStringLiteral("Gamma")); }))
        << "activateWindow did not bring Gamma forward";

    inKWin(QStringLiteral("Gamma"), QStringLiteral("w.minimized = true;"));
    ASSERT_TRUE(waitUntil([&] { return desktop_->isIconic(gamma); }))
        << "the minimized state never arrived";
    EXPECT_FALSE(desktop_->isIconic(delta));
    focus(QStringLiteral("Delta"));
    ASSERT_TRUE(waitUntil([&] { return sampleIs(QStringLiteral("Delta")); }));
    desktop_->restoreWindow(gamma);
    EXPECT_TRUE(waitUntil([&] {
        return sampleIs(QStringLiteral("Gamma")) && !desktop_->isIconic(gamma);
    })) << "restoreWindow did not bring the minimized Gamma back to the front";
}

TEST_F(KWinDesktopTest, KeepsAWindowAboveAndLetsItGo)
{
    openWindow(QStringLiteral("Zeta"));
    openWindow(QStringLiteral("Eta"));
    const WindowId zeta = desktop_->findWindowByTitle(u"Zeta");
    const WindowId eta = desktop_->findWindowByTitle(u"Eta");
    EXPECT_FALSE(desktop_->staysOnTop(zeta));
    desktop_->setStaysOnTop(zeta, true);
    EXPECT_TRUE(waitUntil([&] { return desktop_->staysOnTop(zeta); }))
        << "KWin never reported Zeta kept above";
    EXPECT_FALSE(desktop_->staysOnTop(eta));
    desktop_->setStaysOnTop(zeta, false);
    EXPECT_TRUE(waitUntil([&] { return !desktop_->staysOnTop(zeta); })) << "Zeta stayed above";
    EXPECT_EQ(desktop_->staysOnTopUnavailableReason(), u"");
}

TEST_F(KWinDesktopTest, TheScriptLeavesKWinWithTheBackend)
{
    const QString name = QStringLiteral("dwellmark-%1").arg(QCoreApplication::applicationPid());
    EXPECT_TRUE(scriptLoaded(name));
    desktop_.reset();
    EXPECT_FALSE(scriptLoaded(name));
    // And the next backend loads it again and hears from it.
    desktop_ = KWinDesktop::create(QStringLiteral(DWELLMARK_KWIN_SCRIPTS));
    ASSERT_TRUE(desktop_);
    openWindow(QStringLiteral("Theta"));
}

// A KWin that replaces the running one (after a crash, a restart) gets the script again, and
// its windows and focus changes reach the backend as before.
TEST_F(KWinDesktopTest, TheScriptIsLoadedAgainIntoANewKWin)
{
    openWindow(QStringLiteral("Iota"));
    const QString restartScript = qEnvironmentVariable("DWELLMARK_KWIN_RESTART");
    ASSERT_FALSE(restartScript.isEmpty()) << "with-kwin-session gave no way to restart KWin";
    QProcess restart;
    restart.setProcessChannelMode(QProcess::ForwardedChannels);
    restart.start(restartScript, {});
    ASSERT_TRUE(restart.waitForFinished(30000));
    ASSERT_EQ(restart.exitCode(), 0);

    const QString name = QStringLiteral("dwellmark-%1").arg(QCoreApplication::applicationPid());
    EXPECT_TRUE(waitUntil([&] { return scriptLoaded(name); }, 60000))
        << "the new KWin never got the script";
    openWindow(QStringLiteral("Kappa"));
    focus(QStringLiteral("Kappa"));
    EXPECT_TRUE(waitUntil([&] { return sampleIs(QStringLiteral("Kappa")); }))
        << "the sample stayed at "
        << QString::fromStdU16String(desktop_->sampleForeground().title).toStdString();
}

// KWin tells idleness through its idle protocols: after the armed seconds without input (the
// headless KWin has no input devices), the backend says away; disarmed, it no longer does.
TEST_F(KWinDesktopTest, SaysAwayAfterTheArmedSecondsWithoutInput)
{
    ASSERT_EQ(desktop_->idleUnavailableReason(), u"");
    EXPECT_FALSE(desktop_->isAway());
    desktop_->armIdle(2);
    EXPECT_TRUE(waitUntil([&] { return desktop_->isAway(); }, 30000)) << "no idle notification";
    desktop_->armIdle(0);
    EXPECT_FALSE(desktop_->isAway());
}

}  // namespace
