// SPDX-License-Identifier: GPL-3.0-or-later
#include "sway_test_support.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include <chrono>

namespace dwellmark::test {

namespace {

// The view titled `title` in sway's tree, or an empty object.
QJsonObject findView(const QJsonObject& node, const QString& title, bool inScratchpad = false)
{
    const bool scratchpad =
        inScratchpad || node.value(QLatin1String("name")) == QLatin1String("__i3_scratch");
    if (node.contains(QLatin1String("pid")) &&
        node.value(QLatin1String("name")).toString() == title) {
        QJsonObject view = node;
        view.insert(QStringLiteral("in_scratchpad"), scratchpad);
        return view;
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray()) {
            const QJsonObject found = findView(child.toObject(), title, scratchpad);
            if (!found.isEmpty()) return found;
        }
    }
    return {};
}

QJsonObject focusedView(const QJsonObject& node)
{
    if (node.contains(QLatin1String("pid")) && node.value(QLatin1String("focused")).toBool()) {
        return node;
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray()) {
            const QJsonObject found = focusedView(child.toObject());
            if (!found.isEmpty()) return found;
        }
    }
    return {};
}

QJsonObject swayTree()
{
    return QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")}))
        .object();
}

}  // namespace

bool waitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        if (condition()) return true;
        QThread::msleep(20);
    }
    QCoreApplication::processEvents();
    return condition();
}

QByteArray swaymsg(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("swaymsg"), arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0) return {};
    return process.readAllStandardOutput();
}

bool swayCommandOnTitle(const QString& title, const QString& command)
{
    const QString criteria =
        QStringLiteral("[title=\"^%1$\"] ").arg(QRegularExpression::escape(title));
    return !swaymsg({criteria + command}).isEmpty();
}

bool swayFocusedAndVisible(const QString& title)
{
    const QJsonObject view = findView(swayTree(), title);
    return !view.isEmpty() && view.value(QLatin1String("focused")).toBool() &&
           view.value(QLatin1String("visible")).toBool() &&
           !view.value(QLatin1String("in_scratchpad")).toBool();
}

qint64 swayFocusedPid()
{
    return focusedView(swayTree()).value(QLatin1String("pid")).toInteger();
}

Foot::Foot(const QString& title, const QString& command) : process_(std::make_unique<QProcess>())
{
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // foot talks about fonts and outputs on every start; only its errors are news.
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->start(QStringLiteral("foot"),
                    {QStringLiteral("--log-level=error"), QStringLiteral("--title"), title,
                     QStringLiteral("sh"), QStringLiteral("-c"), command});
    process_->waitForStarted();
}

Foot::~Foot()
{
    close();
}

void Foot::close()
{
    if (process_->state() == QProcess::NotRunning) return;
    process_->terminate();
    if (!process_->waitForFinished(5000)) {
        process_->kill();
        process_->waitForFinished();
    }
}

std::u16string ownExecutablePath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toStdU16String();
}

}  // namespace dwellmark::test
