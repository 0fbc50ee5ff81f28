// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/xdg_autostart.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/text.h"
#include "core/text_file.h"

namespace dwellmark::platform::XdgAutostart {

namespace {

constexpr std::string_view kGroup = "[Desktop Entry]";

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

std::string configFolder()
{
    // A relative XDG_CONFIG_HOME is invalid and must be ignored.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
        return config;
    }
    return homeFolder() + "/.config";
}

// One argument of an Exec value, always quoted: an unquoted path with a blank would start a
// different program.
std::string quotedArgument(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';  // a literal percent is doubled, or it is a field code
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// The Exec value for a command. Two layers of escaping apply, the argument quoting of the
// Exec key first and then the general escaping of every string value, so a literal "$" ends
// up written as \\$ and a backslash as four of them.
std::string execValue(const AutostartCommand& command)
{
    std::string quoted = quotedArgument(core::toUtf8(command.program));
    for (const std::u16string& argument : command.arguments) {
        quoted += ' ';
        quoted += quotedArgument(core::toUtf8(argument));
    }

    std::string value;
    for (const char c : quoted) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\t':
                value += "\\t";
                break;
            case '\r':
                value += "\\r";
                break;
            default:
                value += c;
        }
    }
    return value;
}

// Undoes the general escaping of a string value. An unknown escape is kept as it stands, so
// a hand-written \" still reaches the argument parser below.
std::string unescapeValue(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[i + 1]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                out += value.substr(i, 2);
        }
        ++i;
    }
    return out;
}

std::string undoubledPercents(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
    }
    return out;
}

// The words of an Exec value: each quoted one with its escapes undone, each unquoted one up to
// the next blank. A value that does not start with a quote is one program path, blanks and
// all, which is how an entry written without quotes names a path with blanks.
std::optional<std::vector<std::string>> wordsOfExec(std::string_view rawValue)
{
    const std::string value = unescapeValue(rawValue);
    if (value.empty()) return std::nullopt;
    if (value.front() != '"') return std::vector<std::string>{undoubledPercents(value)};
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < value.size()) {
        if (value[i] == ' ') {
            ++i;
            continue;
        }
        std::string word;
        if (value[i] != '"') {
            while (i < value.size() && value[i] != ' ') word += value[i++];
            words.push_back(undoubledPercents(word));
            continue;
        }
        bool closed = false;
        for (++i; i < value.size(); ++i) {
            const char c = value[i];
            if (c == '"') {
                closed = true;
                ++i;
                break;
            }
            if (c == '\\' && i + 1 < value.size()) {
                const char next = value[i + 1];
                if (next == '"' || next == '`' || next == '$' || next == '\\') {
                    word += next;
                    ++i;
                    continue;
                }
            }
            word += c;
        }
        if (!closed) return std::nullopt;  // no closing quote: not a valid entry
        words.push_back(undoubledPercents(word));
    }
    return words;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string entryPath()
{
    return configFolder() + "/autostart/dwellmark.desktop";
}

AutostartCommand readCommand()
{
    std::string bytes;
    try {
        bytes = core::ReadFileBytes(entryPath());
    } catch (const core::FileError&) {
        return {};
    }

    std::optional<std::vector<std::string>> words;
    bool inGroup = false;
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with('[')) {
            inGroup = line == kGroup;
            continue;
        }
        if (!inGroup || line.starts_with('#')) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        // A hidden entry counts as deleted: the session does not start it.
        if (key == "Hidden" && value == "true") return {};
        if (key == "Exec" && !words) {
            words = wordsOfExec(value);
            if (!words) words.emplace();
        }
    }
    AutostartCommand command;
    if (!words || words->empty()) return command;
    command.program = core::fromUtf8(words->front());
    for (std::size_t i = 1; i < words->size(); ++i) {
        command.arguments.push_back(core::fromUtf8((*words)[i]));
    }
    return command;
}

std::u16string writeCommand(const AutostartCommand& command)
{
    const std::string path = entryPath();
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return core::fromUtf8("Cannot create folder \"" + folder.string() + "\". " +
                              error.message());
    }
    const std::string entry = std::string(kGroup) +
                              "\n"
                              "Type=Application\n"
                              "Name=Dwellmark\n"
                              "Comment=Track the time spent per window and application\n"
                              "Exec=" +
                              execValue(command) +
                              "\n"
                              "Icon=dwellmark\n"
                              "Terminal=false\n"
                              "Categories=Office;ProjectManagement;\n";
    try {
        core::WriteFileAtomically(path, entry);
    } catch (const core::FileError& failure) {
        return core::fromUtf8(failure.what());
    }
    return {};
}

void remove()
{
    std::error_code ignored;
    std::filesystem::remove(entryPath(), ignored);
}

}  // namespace dwellmark::platform::XdgAutostart
