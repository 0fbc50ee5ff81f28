// SPDX-License-Identifier: GPL-3.0-or-later
// The GNOME Shell backend against a real headless GNOME Shell running Dwellmark's extension,
// with Qt test windows: what a sample says after each focus change, find, activation out of the
// minimized state, and keep-above; that the extension answers the registered program alone; and
// the backend the program chooses. In a session with the
// extension installed but not enabled (DWELLMARK_GNOME_EXTENSION_STATE=disabled) only the choice
// runs, which must then tell the user how to enable it.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop_factory.h"
#include "platform/gnome/gnome_shell_desktop.h"
#include "platform/gnome/shell_extension_call.h"

namespace {

using dwellmark::platform::BackendKind;
using dwellmark::platform::ForegroundSample;
using dwellmark::platform::GnomeShellDesktop;
using dwellmark::platform::WindowId;
using dwellmark::platform::gnome::kInterface;
using dwellmark::platform::gnome::kPath;
using dwellmark::platform::gnome::kShellService;

bool extensionEnabled()
{
    return qEnvironmentVariable("DWELLMARK_GNOME_EXTENSION_STATE") != QLatin1String("disabled");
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

class GnomeShellDesktopTest : public testing::Test {
protected:
    void SetUp() override
    {
        desktop_ = GnomeShellDesktop::create();
        ASSERT_TRUE(desktop_) << "the extension does not answer";
    }

    void TearDown() override
    {
        desktop_.reset();
        for (auto& window : windows_) {
            window->kill();
            window->waitForFinished(3000);
        }
    }

    // A test window titled `title`; with `whenTold` it shows only once a line comes on its
    // standard input, from the same process.
    QProcess& openWindow(const QString& title, bool whenTold = false)
    {
        windows_.push_back(std::make_unique<QProcess>());
        QProcess& window = *windows_.back();
        window.setProcessChannelMode(QProcess::ForwardedChannels);
        if (whenTold) {
            window.start(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("read go && exec \"$0\" \"$1\""),
                          QStringLiteral(DWELLMARK_QT_TEST_WINDOW), title});
            EXPECT_TRUE(window.waitForStarted(5000));
            return window;
        }
        window.start(QStringLiteral(DWELLMARK_QT_TEST_WINDOW), {title});
        EXPECT_TRUE(window.waitForStarted(5000));
        EXPECT_TRUE(
            waitUntil([&] { return desktop_->findWindowByTitle(title.toStdU16String()); }, 10000))
            << "the shell never listed " << title.toStdString();
        return window;
    }

    bool sampleIs(const QString& title)
    {
        return desktop_->sampleForeground().title == title.toStdU16String();
    }

    // Activates `title` through the backend until the shell reports it focused: the shell starts
    // in its overview, which may take the focus back once.
    bool activate(const QString& title)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            desktop_->activateWindow(desktop_->findWindowByTitle(title.toStdU16String()));
            if (waitUntil([&] { return sampleIs(title); }, 2000)) return true;
        }
        return false;
    }

    std::unique_ptr<GnomeShellDesktop> desktop_;
    std::vector<std::unique_ptr<QProcess>> windows_;
};

TEST_F(GnomeShellDesktopTest, EachFocusChangeGivesTitleProcessAndProgram)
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
        ASSERT_TRUE(activate(step.title))
            << "the sample stayed at "
            << QString::fromStdU16String(desktop_->sampleForeground().title).toStdString();
        const ForegroundSample sample = desktop_->sampleForeground();
        EXPECT_EQ(sample.imagePath, program);
        EXPECT_EQ(desktop_->listener().focus.pid,
                  static_cast<std::uint32_t>(step.process->processId()));
        EXPECT_EQ(desktop_->listener().focus.wmClass, "qt_test_window");
    }
    beta.kill();
    beta.waitForFinished(3000);
    EXPECT_TRUE(waitUntil([&] { return desktop_->findWindowByTitle(u"Beta") == 0; }))
        << "a closed window was still found";
}

TEST_F(GnomeShellDesktopTest, FindsActivatesAndRestoresMinimizedWindows)
{
    QProcess& gamma = openWindow(QStringLiteral("Gamma"));
    openWindow(QStringLiteral("Delta"));
    EXPECT_EQ(desktop_->findWindowByTitle(u"Epsilon"), 0u);
    const WindowId gammaId = desktop_->findWindowByTitle(u"Gamma");
    const WindowId deltaId = desktop_->findWindowByTitle(u"Delta");
    ASSERT_NE(gammaId, 0u);
    ASSERT_NE(deltaId, 0u);
    EXPECT_NE(gammaId, deltaId);

    ASSERT_TRUE(activate(QStringLiteral("Delta")));
    gamma.write("minimize\n");
    ASSERT_TRUE(waitUntil([&] { return desktop_->isIconic(gammaId); }))
        << "the shell never reported Gamma minimized";
    EXPECT_FALSE(desktop_->isIconic(deltaId));
    desktop_->restoreWindow(gammaId);
    EXPECT_TRUE(waitUntil([&] {
        return sampleIs(QStringLiteral("Gamma")) && !desktop_->isIconic(gammaId);
    })) << "restoreWindow did not bring the minimized Gamma back to the front";
}

TEST_F(GnomeShellDesktopTest, KeepsAWindowAboveAndLetsItGo)
{
    openWindow(QStringLiteral("Zeta"));
    openWindow(QStringLiteral("Eta"));
    const WindowId zeta = desktop_->findWindowByTitle(u"Zeta");
    const WindowId eta = desktop_->findWindowByTitle(u"Eta");
    EXPECT_FALSE(desktop_->staysOnTop(zeta));
    desktop_->setStaysOnTop(zeta, true);
    EXPECT_TRUE(desktop_->staysOnTop(zeta));
    EXPECT_FALSE(desktop_->staysOnTop(eta));
    desktop_->setStaysOnTop(zeta, false);
    EXPECT_FALSE(desktop_->staysOnTop(zeta));
    EXPECT_EQ(desktop_->staysOnTopUnavailableReason(), u"");
}

QDBusMessage extensionCall(const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kShellService), QLatin1String(kPath), QLatin1String(kInterface), method);
    call.setArguments(arguments);
    return call;
}

// A second connection of this test process that never registers: any program on the bus.
class Bystander {
public:
    Bystander()
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QLatin1String(kName)))
    {
    }
    ~Bystander() { QDBusConnection::disconnectFromBus(QLatin1String(kName)); }
    QDBusConnection& bus() { return bus_; }

private:
    static constexpr const char* kName = "dwellmark-bystander";
    QDBusConnection bus_;
};

// Every method but Register answers only a connection that registered, and only the Dwellmark
// program may register: a bystander can neither read titles, nor activate or pin a window.
TEST_F(GnomeShellDesktopTest, AnswersTheRegisteredProgramAlone)
{
    openWindow(QStringLiteral("Theta"));
    const WindowId theta = desktop_->findWindowByTitle(u"Theta");
    ASSERT_NE(theta, 0u) << "the registered program's Windows() was not answered";

    Bystander bystander;
    ASSERT_TRUE(bystander.bus().isConnected());
    const QVariant thetaId = QVariant::fromValue(qulonglong(theta));
    const struct {
        const char* method;
        QVariantList arguments;
    } calls[] = {
        {"Windows", {}},
        {"FocusedWindow", {}},
        {"Activate", {thetaId}},
        {"MakeAbove", {thetaId, QVariant::fromValue(uint(0)), true}},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.method);
        const QDBusMessage reply = bystander.bus().call(
            extensionCall(QLatin1String(call.method), call.arguments), QDBus::Block, 5000);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName().toStdString(), "org.dwellmark.Shell.Error.NotRegistered");
    }
    EXPECT_FALSE(desktop_->staysOnTop(theta)) << "the bystander's keep-above went through";

    // Another program cannot register, whatever it asks.
    QProcess other;
    other.start(
        QStringLiteral("gdbus"),
        {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
         QLatin1String(kShellService), QStringLiteral("--object-path"), QLatin1String(kPath),
         QStringLiteral("--method"), QLatin1String(kInterface) + QStringLiteral(".Register")});
    ASSERT_TRUE(other.waitForFinished(10000));
    EXPECT_NE(other.exitCode(), 0);
    EXPECT_TRUE(other.readAllStandardError().contains("org.dwellmark.Shell.Error.NotTrusted"));

    // The registered program is still answered.
    EXPECT_EQ(desktop_->findWindowByTitle(u"Theta"), theta);
}

// Focus changes go to the registered program, not to every connection on the bus.
TEST_F(GnomeShellDesktopTest, FocusChangesReachTheRegisteredProgramAlone)
{
    Bystander bystander;
    dwellmark::platform::gnome::ShellFocusListener overheard;
    ASSERT_TRUE(bystander.bus().connect(QLatin1String(kShellService), QLatin1String(kPath),
                                        QLatin1String(kInterface), QStringLiteral("FocusChanged"),
                                        &overheard, SLOT(focusChanged(QString, QString, uint))));
    openWindow(QStringLiteral("Iota"));
    openWindow(QStringLiteral("Kappa"));
    const std::uint64_t heard = desktop_->listener().focus.serial;
    ASSERT_TRUE(activate(QStringLiteral("Iota")));
    ASSERT_TRUE(activate(QStringLiteral("Kappa")));
    EXPECT_GT(desktop_->listener().focus.serial, heard);
    // The bus hands a message to all its receivers at once, so whatever the bystander was sent
    // is ahead of the answer to a call it makes now.
    const QDBusMessage ping = bystander.bus().call(
        QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")),
        QDBus::Block, 5000);
    ASSERT_EQ(ping.type(), QDBusMessage::ReplyMessage);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(overheard.focus.serial, 0u)
        << "a bystander heard the focus move to "
        << QString::fromStdU16String(overheard.focus.title).toStdString();
}

// Keep-above asked for a process before it shows a window holds for its first window if that
// comes soon, and lapses for one that shows none for a long time (its request must not stay
// around for whatever process gets the pid later).
TEST_F(GnomeShellDesktopTest, KeepAboveAheadOfAWindowLapses)
{
    const struct {
        QString title;
        int delaySeconds;
        bool above;
    } cases[] = {{QStringLiteral("Lambda soon"), 0, true},
                 // Beyond the 20 seconds that a request waits for the process's first window.
                 {QStringLiteral("Mu late"), 21, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        QProcess& window = openWindow(c.title, true);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            extensionCall(QStringLiteral("MakeAbove"),
                          {QVariant::fromValue(qulonglong(0)),
                           QVariant::fromValue(uint(window.processId())), true}),
            QDBus::Block, 5000);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        ASSERT_EQ(reply.arguments().value(0).toUInt(), 0u) << "the process had a window already";
        QDeadlineTimer pause(c.delaySeconds * 1000);
        while (!pause.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        window.write("go\n");
        WindowId id = 0;
        ASSERT_TRUE(waitUntil(
            [&] { return (id = desktop_->findWindowByTitle(c.title.toStdU16String())) != 0; },
            15000));
        if (c.above) {
            EXPECT_TRUE(waitUntil([&] { return desktop_->staysOnTop(id); }));
        } else {
            // Shown and given the focus: keep-above would have been applied by then.
            ASSERT_TRUE(activate(c.title));
            EXPECT_FALSE(desktop_->staysOnTop(id));
        }
    }
}

// A shell that replaces the running one (after a crash, a restart) knows nobody: the backend
// registers with it again and is answered, focus changes included, as before.
TEST_F(GnomeShellDesktopTest, RegistersAgainWithANewShell)
{
    const QString restartScript = qEnvironmentVariable("DWELLMARK_GNOME_RESTART");
    ASSERT_FALSE(restartScript.isEmpty()) << "with-gnome-session gave no way to restart the shell";
    QProcess restart;
    restart.setProcessChannelMode(QProcess::ForwardedChannels);
    restart.start(restartScript, {});
    ASSERT_TRUE(restart.waitForFinished(30000));
    ASSERT_EQ(restart.exitCode(), 0);

    // The program's own connection is answered once the new shell's extension has it again.
    QDBusMessage reply;
    EXPECT_TRUE(waitUntil(
        [&] {
            reply = QDBusConnection::sessionBus().call(extensionCall(QStringLiteral("Windows")),
                                                       QDBus::Block, 2000);
            return reply.type() == QDBusMessage::ReplyMessage;
        },
        90000))
        << "the new shell still says " << reply.errorName().toStdString();
    openWindow(QStringLiteral("Nu"));
    openWindow(QStringLiteral("Xi"));
    EXPECT_TRUE(activate(QStringLiteral("Nu")));
    EXPECT_TRUE(activate(QStringLiteral("Xi")));
}

// The choice the program makes in this session, and what it tells the user about it.
TEST(GnomeShellChoice, TheExtensionOrTheCommandThatEnablesIt)
{
    dwellmark::platform::DesktopPlan plan = dwellmark::platform::planDesktop();
    const std::string enable =
        std::string("gnome-extensions enable ") + GnomeShellDesktop::extensionUuid();
    if (extensionEnabled()) {
        EXPECT_EQ(plan.choice.kind, BackendKind::GnomeShell);
        EXPECT_FALSE(plan.choice.gnomeExtensionNotEnabled);
        const auto desktop = dwellmark::platform::createDesktop(std::move(plan));
        EXPECT_TRUE(desktop->canSampleForeground());
        EXPECT_EQ(desktop->sessionNotice(), u"");
    } else {
        EXPECT_NE(plan.choice.kind, BackendKind::GnomeShell);
        EXPECT_TRUE(plan.choice.gnomeExtensionNotEnabled);
        const auto desktop = dwellmark::platform::createDesktop(std::move(plan));
        const QString notice = QString::fromStdU16String(desktop->sessionNotice());
        EXPECT_TRUE(notice.contains(QString::fromStdString(enable))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("log out and in again")))
            << notice.toStdString();
    }
}

}  // namespace
