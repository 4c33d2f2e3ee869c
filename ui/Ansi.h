// Tavrel's 8-bit text is Windows-1252; Qt's is UTF-16. These convert at the window's edge.
#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace tavrel::ui {

// A character Windows-1252 cannot hold becomes '?'.
std::string toAnsi(const QString& text);
QString fromAnsi(std::string_view text);

// Each text of a list of 8-bit texts (names, cell texts) as Qt's.
template <typename Texts>
std::vector<QString> fromAnsiAll(const Texts& texts)
{
    std::vector<QString> out;
    out.reserve(std::size(texts));
    for (const std::string& text : texts)
        out.push_back(fromAnsi(text));
    return out;
}

// File names as the system spells them (bytes on Linux), and back for captions.
std::string toPath(const QString& fileName);
QString fromPath(const std::string& path);

} // namespace tavrel::ui
