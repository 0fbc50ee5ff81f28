// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/run_value.h"

#include <cstddef>

namespace dwellmark::platform::win32 {

namespace {

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

char16_t lowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

void appendQuoted(std::u16string& out, const std::u16string& argument)
{
    const bool plain =
        !argument.empty() && argument.find_first_of(u" \t\"") == std::u16string::npos;
    if (plain) {
        out += argument;
        return;
    }
    out += u'"';
    std::size_t backslashes = 0;
    for (const char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count double only before a quote: the one in the text, escaped.
        if (c == u'"')
            out.append(backslashes * 2 + 1, u'\\');
        else
            out.append(backslashes, u'\\');
        backslashes = 0;
        out += c;
    }
    // ... and before the closing quote.
    out.append(backslashes * 2, u'\\');
    out += u'"';
}

// Splits `text` into arguments: blanks separate them outside quotes; 2n backslashes before a
// quote give n backslashes and the quote opens or closes, 2n + 1 give n and a literal quote;
// other backslashes are themselves; "" inside quotes is a literal quote.
std::vector<std::u16string> splitArguments(std::u16string_view text)
{
    std::vector<std::u16string> arguments;
    std::size_t i = 0;
    const std::size_t n = text.size();
    for (;;) {
        while (i < n && isBlank(text[i])) ++i;
        if (i == n) break;
        std::u16string argument;
        bool quoted = false;
        for (; i < n; ++i) {
            const char16_t c = text[i];
            if (!quoted && isBlank(c)) break;
            if (c == u'\\') {
                std::size_t backslashes = 0;
                while (i < n && text[i] == u'\\') ++backslashes, ++i;
                if (i < n && text[i] == u'"') {
                    argument.append(backslashes / 2, u'\\');
                    if (backslashes % 2 == 1) {
                        argument += u'"';
                        continue;
                    }
                    --i;  // the quote is read on the next turn
                } else {
                    argument.append(backslashes, u'\\');
                    --i;
                }
                continue;
            }
            if (c == u'"') {
                if (quoted && i + 1 < n && text[i + 1] == u'"') {
                    argument += u'"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                continue;
            }
            argument += c;
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

// Where an unquoted program ends: after the first ".exe" that is followed by a blank or the
// end; the whole text when there is none.
std::size_t unquotedProgramEnd(std::u16string_view text)
{
    constexpr std::u16string_view kExe = u".exe";
    for (std::size_t at = 0; at + kExe.size() <= text.size(); ++at) {
        bool match = true;
        for (std::size_t k = 0; k < kExe.size() && match; ++k) {
            match = lowerAscii(text[at + k]) == kExe[k];
        }
        const std::size_t end = at + kExe.size();
        if (match && (end == text.size() || isBlank(text[end]))) return end;
    }
    return text.size();
}

}  // namespace

std::u16string RunValueText(const AutostartCommand& command)
{
    // The program is quoted whatever it holds: a path with blanks would otherwise start
    // whatever program its first word names (C:\Program.exe for C:\Program Files\...).
    std::u16string text = u"\"" + command.program + u"\"";
    for (const std::u16string& argument : command.arguments) {
        text += u' ';
        appendQuoted(text, argument);
    }
    return text;
}

AutostartCommand ParseRunValue(std::u16string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && isBlank(text[start])) ++start;
    text.remove_prefix(start);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    AutostartCommand command;
    if (text.empty()) return command;
    std::size_t rest = 0;
    if (text.front() == u'"') {
        // A program path cannot hold a quote: the next one closes it.
        const std::size_t close = text.find(u'"', 1);
        const std::size_t end = close == std::u16string_view::npos ? text.size() : close;
        command.program = std::u16string(text.substr(1, end - 1));
        rest = close == std::u16string_view::npos ? text.size() : close + 1;
    } else {
        rest = unquotedProgramEnd(text);
        command.program = std::u16string(text.substr(0, rest));
    }
    command.arguments = splitArguments(text.substr(rest));
    return command;
}

bool StartupApproved(std::string_view value)
{
    return value.empty() || (static_cast<unsigned char>(value.front()) & 1) == 0;
}

}  // namespace dwellmark::platform::win32
