// The Learn dialog: once "Learn" is pressed, waits for a press at a receiver (on a worker
// thread, cancelled at once when the dialog closes, the user stops it or the fields change), shows
// what arrives (a live line and the waveform), says whether two presses agree, and keeps the last
// code for the window to take.
#pragma once

#include "devices/Learn.h"
#include "graph/Waveform.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <stop_token>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace tavrel::ui {

class DeviceFields;
class GraphImage;
struct LearnWork;

class LearnDialog : public QDialog {
    Q_OBJECT
public:
    // With `name`, a name field for the code, offered `name` (learning into a library row).
    explicit LearnDialog(QWidget* parent, std::optional<QString> name = std::nullopt);
    ~LearnDialog() override;

    // The code last learned, if any.
    const std::optional<LearnedCode>& code() const { return code_; }
    QString name() const;
    // Whether a learn is waiting for its press.
    bool learning() const { return work_ != nullptr; }

    // How long one learn waits for a press.
    static constexpr std::chrono::seconds kWait{60};

public slots:
    // Starts a learn with the fields as they stand; while one waits, stops it.
    void learnOrStop();

protected:
    void done(int result) override;
    // Opens on its first field, the driver, its text selected so typing replaces it.
    void showEvent(QShowEvent* event) override;

private:
    void startLearning();
    void stopLearning();
    void showProgress();
    void finished(const LearnResult& result);
    void showLearnButton();
    void showReady();

    DeviceFields* fields_ = nullptr;
    QSpinBox* carrierBox_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QLabel* statusLine_ = nullptr;
    QLabel* detailLine_ = nullptr;
    GraphImage* waveformImage_ = nullptr;
    QLabel* compareLine_ = nullptr;
    QPushButton* learnButton_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;

    QTimer* progressTimer_ = nullptr;

    Waveform waveform_;
    // The running learn, shared with its worker; null when none runs.
    std::shared_ptr<LearnWork> work_;
    bool listed_ = false; // the drivers are listed
    std::optional<LearnedCode> code_;
};

} // namespace tavrel::ui
