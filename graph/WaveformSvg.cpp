#include "graph/WaveformSvg.h"

#include "signal/Durations.h"

#include <cstdio>

namespace tavrel {

namespace {

constexpr double kLeft = 40;
constexpr double kTraceWidth = 1000;
constexpr double kHighY = 40;
constexpr double kLowY = 100;
constexpr double kAxisY = 130;
constexpr int kWidth = 1080;
constexpr int kHeight = 170;

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20) {
            out += "\xEF\xBF\xBD"; // U+FFFD
            continue;
        }
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A tick spacing of 1, 2 or 5 times a power of ten giving at most ten ticks.
double tickMillis(double totalMillis)
{
    double step = 0.01;
    for (;;) {
        for (double factor : {1.0, 2.0, 5.0})
            if (totalMillis / (step * factor) <= 10)
                return step * factor;
        step *= 10;
    }
}

} // namespace

std::string waveformSvg(const SignalBlock& block, const std::string& title)
{
    // The block's runs as stored (leading silence too), each a level and its length.
    std::vector<std::pair<bool, std::uint32_t>> runs;
    double totalMicros = 0;
    forEachStoredRun(block, [&](bool mark, std::uint32_t micros) {
        runs.emplace_back(mark, micros);
        totalMicros += micros;
        return true;
    });
    const double scale = totalMicros > 0 ? kTraceWidth / totalMicros : 0;

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) +
           "\" height=\"" + std::to_string(kHeight) + "\" viewBox=\"0 0 " + std::to_string(kWidth) +
           " " + std::to_string(kHeight) + "\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + number(kLeft) +
           "\" y=\"20\" font-family=\"sans-serif\" "
           "font-size=\"14\">" +
           escaped(title) + "</text>\n";

    std::string points = number(kLeft) + "," + number(kLowY);
    double x = kLeft;
    for (const auto& [mark, micros] : runs) {
        const double y = mark ? kHighY : kLowY;
        points += " " + number(x) + "," + number(y);
        x += micros * scale;
        points += " " + number(x) + "," + number(y);
    }
    points += " " + number(x) + "," + number(kLowY);
    svg += "<polyline fill=\"none\" stroke=\"black\" stroke-width=\"1.5\" points=\"" + points +
           "\"/>\n";

    // The time axis, in milliseconds.
    const double totalMillis = totalMicros / 1000;
    svg += "<line x1=\"" + number(kLeft) + "\" y1=\"" + number(kAxisY) + "\" x2=\"" +
           number(kLeft + kTraceWidth) + "\" y2=\"" + number(kAxisY) + "\" stroke=\"gray\"/>\n";
    const double step = tickMillis(totalMillis > 0 ? totalMillis : 1);
    for (double t = 0; t <= totalMillis + 1e-9 && totalMillis > 0; t += step) {
        const double tx = kLeft + t * 1000 * scale;
        svg += "<line x1=\"" + number(tx) + "\" y1=\"" + number(kAxisY) + "\" x2=\"" + number(tx) +
               "\" y2=\"" + number(kAxisY + 6) + "\" stroke=\"gray\"/>\n";
        char label[32];
        std::snprintf(label, sizeof label, "%g", t);
        svg += "<text x=\"" + number(tx) + "\" y=\"" + number(kAxisY + 20) +
               "\" font-family=\"sans-serif\" font-size=\"11\" text-anchor=\"middle\">" + label +
               "</text>\n";
    }
    svg += "<text x=\"" + number(kLeft + kTraceWidth) + "\" y=\"" + number(kAxisY - 6) +
           "\" font-family=\"sans-serif\" font-size=\"11\" text-anchor=\"end\">ms</text>\n";
    svg += "</svg>\n";
    return svg;
}

} // namespace tavrel
