// Build tool: writes the window icon's pictures as pixel arrays in C++, so the program shows
// its icon without decoding PNG at start (Qt's image reader first scans every image-format
// plugin, which cost a tenth of the start-up).
// Usage: embed_icon OUT.cpp SIZE:PICTURE.png...
#include <QImage>
#include <QString>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: embed_icon OUT.cpp SIZE:PICTURE.png...\n", stderr);
        return 2;
    }
    std::ofstream out(argv[1]);
    out << "// Made by embed_icon from the PNG pictures of the icon; do not edit.\n"
           "#include \"ui/WindowIcon.h\"\n\nnamespace tavrel::ui {\n\nnamespace {\n\n";
    std::string table;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto colon = argument.find(':');
        const int size = colon == std::string::npos ? 0 : std::stoi(argument.substr(0, colon));
        const QString file = QString::fromStdString(argument.substr(colon + 1));
        const QImage image = QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (image.isNull() || image.width() != size || image.height() != size) {
            std::fprintf(stderr, "embed_icon: %s is not a %d px square picture\n", argument.c_str(),
                         size);
            return 1;
        }
        const std::string name = "kPixels" + std::to_string(size);
        out << "constexpr std::uint32_t " << name << "[] = {";
        for (int y = 0; y < size; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < size; ++x) {
                char word[16];
                std::snprintf(word, sizeof word, "0x%08xu,", static_cast<unsigned>(line[x]));
                out << (x % 8 != 0 ? " " : "\n    ") << word;
            }
        }
        out << "\n};\n\n";
        table += "        {" + std::to_string(size) + ", " + name + "},\n";
    }
    out << "} // namespace\n\nstd::span<const IconPicture> windowIconPictures()\n{\n"
           "    static constexpr IconPicture kPictures[] = {\n"
        << table << "    };\n    return kPictures;\n}\n\n} // namespace tavrel::ui\n";
    return out.good() ? 0 : 1;
}
