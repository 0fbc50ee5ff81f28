// SPDX-License-Identifier: GPL-3.0-or-later
// The GNOME Shell backend against a real headless GNOME Shell running Dwellmark's extension,
// with Qt test windows: what a sample says after each focus change, find, activation out of the
// minimized state, and keep-above; and the backend the program chooses. In a session with the
// extension installed but not enabled (DWELLMARK_GNOME_EXTENSION_STATE=disabled) only the choice
// runs, which must then tell the user how to enable it.
#include <QCoreApplication>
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

namespace {

using dwellmark::platform::BackendKind;
using dwellmark::platform::ForegroundSample;
using dwellmark::platform::GnomeShellDesktop;
using dwellmark::platform::WindowId;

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

    QProcess& openWindow(const QString& title)
    {
        windows_.push_back(std::make_unique<QProcess>());
        QProcess& window = *windows_.back();
        window.setProcessChannelMode(QProcess::ForwardedChannels);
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
