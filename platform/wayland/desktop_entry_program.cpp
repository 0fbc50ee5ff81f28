// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/desktop_entry_program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <optional>
#include <vector>

namespace dwellmark::platform::wayland {

namespace {

// The string escapes every value of a desktop entry may use; any other backslash stays for the
// command line's own quoting.
std::string withoutValueEscapes(const std::string& value)
{
    std::string plain;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            plain += value[i];
            continue;
        }
        switch (value[++i]) {
            case 's':
                plain += ' ';
                break;
            case 'n':
                plain += '\n';
                break;
            case 't':
                plain += '\t';
                break;
            case 'r':
                plain += '\r';
                break;
            case '\\':
                plain += '\\';
                break;
            default:
                plain += '\\';
                plain += value[i];
                break;
        }
    }
    return plain;
}

// Splits the command line of an Exec value into words: blanks separate them, double quotes
// group, and inside quotes a backslash takes the next character as it is.
std::vector<std::string> commandWords(const std::string& command)
{
    std::vector<std::string> words;
    std::optional<std::string> word;
    bool quoted = false;
    for (std::size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < command.size()) {
                *word += command[++i];
            } else {
                *word += c;
            }
        } else if (c == ' ' || c == '\t') {
            if (word) words.push_back(*word);
            word.reset();
        } else {
            if (!word) word.emplace();
            if (c == '"') {
                quoted = true;
            } else {
                *word += c;
            }
        }
    }
    if (word) words.push_back(*word);
    return words;
}

// The Exec value of the [Desktop Entry] group; nullopt when the file has none.
std::optional<std::string> execValueOf(const QString& entryPath)
{
    QFile file(entryPath);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
        } else if (inMainGroup && line.startsWith("Exec")) {
            const qsizetype equals = line.indexOf('=');
            if (equals < 0 || line.left(equals).trimmed() != "Exec") continue;
            return line.mid(equals + 1).trimmed().toStdString();
        }
    }
    return std::nullopt;
}

QStringList applicationFolders()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty()) dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList folders{dataHome + QStringLiteral("/applications")};
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        folders << dir + QStringLiteral("/applications");
    }
    return folders;
}

}  // namespace

std::string execProgramWord(const std::string& execValue)
{
    const std::vector<std::string> words = commandWords(withoutValueEscapes(execValue));
    std::size_t first = 0;
    if (first < words.size() && words[first] == "env") {
        ++first;
        while (first < words.size() && words[first].find('=') != std::string::npos) ++first;
    }
    return first < words.size() ? words[first] : std::string();
}

std::u16string programOfAppId(const std::string& appId)
{
    // An app id names an entry, never a path.
    if (appId.empty() || appId.find('/') != std::string::npos || appId.front() == '.') return {};
    const QString entryName = QString::fromStdString(appId) + QStringLiteral(".desktop");
    for (const QString& folder : applicationFolders()) {
        const std::optional<std::string> exec = execValueOf(folder + QLatin1Char('/') + entryName);
        if (!exec) continue;
        const QString program = QString::fromStdString(execProgramWord(*exec));
        if (program.isEmpty()) return {};
        const QString found =
            QFileInfo(program).isAbsolute() ? program : QStandardPaths::findExecutable(program);
        if (found.isEmpty()) return {};
        const QFileInfo info(found);
        if (!info.isExecutable()) return {};
        // The path /proc gives for a running program: links resolved.
        return info.canonicalFilePath().toStdU16String();
    }
    return {};
}

}  // namespace dwellmark::platform::wayland
