// Pre-answered dialogs, a recorded message box and an in-memory clipboard, so the windows
// can be driven headless without ever blocking on a modal window.
#pragma once

#include "ui/Services.h"

#include <QDialog>
#include <QStringList>

#include <deque>
#include <functional>

namespace tavrel::test {

class FakeServices : public ui::UiServices {
public:
    std::deque<QString> fileAnswers;   // "" answers as a cancel
    std::deque<QString> filterAnswers; // the filter picked in a save dialog; else the first
    int dialogsAsked = 0;
    QStringList dialogTitles;
    QStringList dialogFilters;
    QStringList dialogFolders;  // where each dialog opened
    QStringList dialogNames;    // the file name each save dialog offered
    QStringList dialogSuffixes; // each save dialog's extensions per filter, joined by ';'
    QStringList messages;
    QStringList messageTitles;
    std::optional<QString> clipboard;
    std::deque<ui::SaveChoice> saveAnswers; // none left answers Cancel
    QStringList saveQuestions;
    std::deque<int> chooseAnswers; // none left answers with the last button (Cancel)
    QStringList chooseQuestions;
    QStringList chooseButtons;       // of the last question
    std::deque<QString> textAnswers; // a null text, or none left, answers as a cancel
    QStringList textQuestions;
    // Each of Tavrel's own dialogs in turn: the answer fills its fields and says whether it
    // was accepted; none left answers as a cancel.
    std::deque<std::function<bool(QDialog&)>> dialogAnswers;
    QStringList ownDialogs; // the object names of the dialogs run

    QString openFileName(QWidget*, const QString& title, const QString& filter,
                         const QString& folder) override
    {
        dialogFolders << folder;
        return answer(title, filter);
    }
    QString saveFileName(QWidget*, const ui::SaveQuestion& question, QString* chosenFilter) override
    {
        dialogFolders << question.folder;
        dialogNames << question.name;
        dialogSuffixes << question.suffixes.join(';');
        if (chosenFilter != nullptr) {
            *chosenFilter =
                filterAnswers.empty() ? question.filter.section(";;", 0, 0) : filterAnswers.front();
            if (!filterAnswers.empty())
                filterAnswers.pop_front();
        }
        return answer(question.title, question.filter);
    }
    int choose(QWidget*, const QString& title, const QString& text,
               const QStringList& buttons) override
    {
        chooseQuestions << title + ": " + text;
        chooseButtons = buttons;
        if (chooseAnswers.empty())
            return static_cast<int>(buttons.size()) - 1;
        const int next = chooseAnswers.front();
        chooseAnswers.pop_front();
        return next;
    }
    void message(QWidget*, const QString& title, const QString& text) override
    {
        messageTitles << title;
        messages << text;
    }
    ui::SaveChoice askToSave(QWidget*, const QString& title, const QString& text) override
    {
        saveQuestions << title + ": " + text;
        if (saveAnswers.empty())
            return ui::SaveChoice::Cancel;
        const ui::SaveChoice next = saveAnswers.front();
        saveAnswers.pop_front();
        return next;
    }
    std::optional<QString> askText(QWidget*, const QString& title, const QString& label,
                                   const QString& text) override
    {
        textQuestions << title + ": " + label + " [" + text + "]";
        if (textAnswers.empty())
            return std::nullopt;
        const QString next = textAnswers.front();
        textAnswers.pop_front();
        if (next.isNull())
            return std::nullopt;
        return next;
    }
    std::optional<QString> clipboardText() override { return clipboard; }
    void setClipboardText(const QString& text) override { clipboard = text; }
    bool runDialog(QDialog& dialog) override
    {
        ownDialogs << dialog.objectName();
        if (dialogAnswers.empty())
            return false;
        const auto next = std::move(dialogAnswers.front());
        dialogAnswers.pop_front();
        return next(dialog);
    }

private:
    QString answer(const QString& title, const QString& filter)
    {
        ++dialogsAsked;
        dialogTitles << title;
        dialogFilters << filter;
        if (fileAnswers.empty())
            return {};
        QString next = fileAnswers.front();
        fileAnswers.pop_front();
        return next;
    }
};

} // namespace tavrel::test
