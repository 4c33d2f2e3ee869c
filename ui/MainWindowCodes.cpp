// The main window's commands that make a code for the data area other than by Convert (a code
// from a protocol's numbers, a code text from the clipboard) and that give the data area's code
// in another format's text.
#include "formats/Registry.h"
#include "signal/BlockText.h"
#include "signal/ProntoConverter.h"
#include "signal/Windows1252.h"
#include "ui/Ansi.h"
#include "ui/DataArea.h"
#include "ui/EditCommands.h"
#include "ui/MainWindow.h"
#include "ui/ProtocolDialog.h"
#include "ui/Services.h"

#include <QUndoStack>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace tavrel::ui {

namespace {

const QString kPasteStep = QStringLiteral("Paste from Clipboard Text");

// The words of a text as the tokenizer splits them: blanks, line ends and double quotes.
std::vector<std::string_view> wordsOf(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    auto separator = [](char c) { return c == '"' || std::isspace(static_cast<unsigned char>(c)); };
    while (at < text.size()) {
        while (at < text.size() && separator(text[at]))
            ++at;
        const std::size_t start = at;
        while (at < text.size() && !separator(text[at]))
            ++at;
        if (at > start)
            words.push_back(text.substr(start, at - start));
    }
    return words;
}

bool isHex(std::string_view word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// The data area's own text, as Copy as Text to Clipboard gives it: a byte's hex digits a word.
bool isCellText(std::string_view text)
{
    const std::vector<std::string_view> words = wordsOf(text);
    return !words.empty() && words.size() <= kBlockSize &&
           std::all_of(words.begin(), words.end(),
                       [](std::string_view word) { return word.size() <= 2 && isHex(word); });
}

// A Flipper entry alone, as Copy as gives it: the lines of an entry without the file's header.
bool isFlipperEntry(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text.substr(first).starts_with("name:") &&
           text.find("\ntype:") != std::string_view::npos;
}

} // namespace

// Any code text Tavrel reads: the data area's hex, a Pronto code, a Flipper entry, a Broadlink
// packet, a sendir line, mode2 text or a whole file of any format (its first code). Nothing
// changes when the text is none of them, and a box says why.
void MainWindow::pasteDataArea()
{
    const std::optional<QString> clipboard = services_.clipboardText();
    if (!clipboard || clipboard->trimmed().isEmpty()) {
        services_.message(this, kAppTitle,
                          QStringLiteral("Nothing was pasted: the clipboard holds no text."));
        return;
    }
    std::string text = tokenizerText(*clipboard);
    if (isCellText(text)) {
        changeDataArea(kPasteStep, [&] { dataArea_->showCells(cellsFromClipboardText(text)); });
        showNote(QStringLiteral("Pasted the data area's hex from the clipboard"));
        return;
    }
    if (isFlipperEntry(text))
        text = "Filetype: IR signals file\nVersion: 1\n" + text;
    const Format* format = sniffFormat(text);
    if (format != nullptr && format->id == "pronto") {
        // A Pronto code converts as Convert converts it.
        if (const auto code = convertProntoCode(text)) {
            changeDataArea(kPasteStep, [&] { dataArea_->showBytes(code->block); });
            showNote(QStringLiteral("Pasted a Pronto code from the clipboard"));
            showBlockNotes(*code);
            return;
        }
    }
    ImportResult read;
    if (format != nullptr && format->read != nullptr)
        read = format->read(text, "the clipboard", nullptr);
    if (read.codes.empty()) {
        // Hex numbers that are no code of any format: cells as they are typed ("1ff").
        const std::vector<std::string_view> words = wordsOf(text);
        if (!words.empty() && isHex(words.front())) {
            changeDataArea(kPasteStep, [&] { dataArea_->showCells(cellsFromClipboardText(text)); });
            showNote(QStringLiteral("Pasted the clipboard's hex numbers as cells"));
            return;
        }
        QString why;
        if (read.fileError)
            why = QString::fromStdString(*read.fileError);
        else if (!read.notes.empty())
            why = QString::fromStdString(read.notes.front().reason);
        services_.message(
            this, kAppTitle,
            QStringLiteral("Nothing was pasted: the clipboard's text is none of the codes Tavrel "
                           "reads (a Pronto code, a Flipper entry, a Broadlink packet, a sendir "
                           "line, mode2 text, a code file, or the data area's hex).") +
                (why.isEmpty() ? QString() : QStringLiteral("\n") + why));
        return;
    }
    const NamedSignal& first = read.codes.front();
    const EncodedBlock code =
        first.block ? *first.block : encodeSignal(first.signal, Destination::DataArea);
    changeDataArea(kPasteStep, [&] { dataArea_->showBytes(code.block); });
    const QString label =
        QString::fromUtf8(format->label.data(), static_cast<qsizetype>(format->label.size()));
    QString what = first.name.empty()
                       ? QStringLiteral("a code (%1)").arg(label)
                       : QStringLiteral("\"%1\" (%2)").arg(fromAnsi(first.name), label);
    if (read.codes.size() > 1)
        what += QStringLiteral(", the first of its %1 codes").arg(read.codes.size());
    showNote(QStringLiteral("Pasted %1 from the clipboard").arg(what));
    showBlockNotes(code);
}

void MainWindow::newCodeFromProtocol()
{
    if (!protocolDialog_)
        protocolDialog_ = new ProtocolDialog(this); // kept: the next code starts from this one
    ProtocolDialog& dialog = *protocolDialog_;
    const std::size_t row = currentEditRow();
    dialog.offerRow(row);
    if (!services_.runDialog(dialog) || !dialog.code())
        return;
    const EncodedBlock code = *dialog.code();
    const std::optional<EncodedBlock> record =
        dialog.storesInRow() ? dialog.recordCode() : std::nullopt;
    // A row that holds something is replaced only when the user says so, as Import asks.
    if (record && !edit_.isEmptyRow(row) &&
        services_.choose(this, kAppTitle,
                         QStringLiteral("Row %1 already holds a code or a name.").arg(row),
                         {QStringLiteral("Overwrite"), QStringLiteral("Cancel")}) != 0)
        return;
    const QString step = QStringLiteral("New Code from Protocol");
    undoStack_->beginMacro(step);
    changeDataArea(step, [&] { dataArea_->showBytes(code.block); });
    if (record) {
        RowsSnapshot before = edit_.snapshot({row, 1});
        edit_.putBlock(row, record->block);
        if (edit_.name(row).empty())
            edit_.setName(row, dialog.codeName().toStdString());
        undoStack_->push(new StoreDataArea(step, edit_, std::move(before)));
    }
    undoStack_->endMacro();
    if (record)
        showNote(QStringLiteral("Stored %1 in row %2").arg(dialog.codeName()).arg(row));
    QStringList notes;
    for (const std::string& note : code.notes)
        notes << QString::fromStdString(note);
    if (record) // a record holds 223 element bytes, the data area 255
        for (const std::string& note : record->notes)
            if (std::find(code.notes.begin(), code.notes.end(), note) == code.notes.end())
                notes << QStringLiteral("row %1: %2").arg(row).arg(QString::fromStdString(note));
    if (!notes.isEmpty())
        services_.message(this, kAppTitle, notes.join(QLatin1Char('\n')));
}

// The data area's code as one format's text on the clipboard; the note bar says so, with what
// the format could not hold: a copy asks for nothing, so nothing stops it.
void MainWindow::copyDataAreaAs(const Format& format)
{
    const SignalBlock block = readBytes(dataArea_->cells());
    // Where the data area shows the current row's code (the bytes it would store there), the
    // code is named as the row is.
    const std::size_t row = currentEditRow();
    const auto record = edit_.record(row);
    const SignalBlock stored = readRecordBytes(dataArea_->cells());
    const ExportResult copied =
        std::equal(record.begin(), record.begin() + kNameOffset, stored.begin())
            ? copyText(format, block, ansiFromUtf8(edit_.name(row)), row)
            : copyText(format, block);
    QStringList notes;
    for (const std::string& note : copied.notes)
        notes << QString::fromStdString(note);
    const QString name =
        QString::fromUtf8(format.copyAs.data(), static_cast<qsizetype>(format.copyAs.size()));
    if (copied.text.empty()) {
        services_.message(
            this, kAppTitle,
            QStringLiteral("Nothing was copied: %1").arg(notes.join(QLatin1Char('\n'))));
        return;
    }
    services_.setClipboardText(QString::fromStdString(copied.text));
    QString note = QStringLiteral("Copied as %1").arg(name);
    if (!notes.isEmpty())
        note += QStringLiteral(" (%1)").arg(notes.join(QStringLiteral("; ")));
    showNote(note);
}

} // namespace tavrel::ui
