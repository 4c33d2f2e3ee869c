#include "ui/Ansi.h"

#include "signal/Windows1252.h"

#include <QFile>

namespace tavrel::ui {

std::string toAnsi(const QString& text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i; // one character outside the code page, one '?'
        out += ansiOf(c.unicode());
    }
    return out;
}

QString fromAnsi(std::string_view text)
{
    QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QChar* data = out.data();
    for (std::size_t i = 0; i < text.size(); ++i)
        data[i] = QChar(static_cast<char16_t>(unicodeOf(static_cast<unsigned char>(text[i]))));
    return out;
}

std::string toPath(const QString& fileName)
{
    return QFile::encodeName(fileName).toStdString();
}

QString fromPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace tavrel::ui
