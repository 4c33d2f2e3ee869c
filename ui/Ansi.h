// Tavrel's 8-bit text is Windows-1252; Qt's is UTF-16. These convert at the window's edge.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace tavrel::ui {

// A character Windows-1252 cannot hold becomes '?'.
std::string toAnsi(const QString& text);
QString fromAnsi(std::string_view text);

// File names as the system spells them (bytes on Linux), and back for captions.
std::string toPath(const QString& fileName);
QString fromPath(const std::string& path);

} // namespace tavrel::ui
