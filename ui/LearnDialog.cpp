#include "ui/LearnDialog.h"

#include "signal/SignalBlock.h"
#include "ui/DeviceFields.h"
#include "ui/GraphWindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace tavrel::ui {

namespace {

constexpr int kWaveformWidth = 460;
constexpr int kWaveformHeight = 80;
constexpr int kLowestCarrier = 18000; // the lowest a block holds
constexpr int kHighestCarrier = 500000;
constexpr int kProgressMs = 50; // how often the live line looks at the learn

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// What a learn's worker and the dialog share: the stop switch, and how far the learn is, read
// by the dialog's timer.
struct LearnWork {
    std::stop_source stop;
    std::atomic<bool> listening{false};
    std::atomic<std::size_t> durations{0};
};

LearnDialog::LearnDialog(QWidget* parent, std::optional<QString> name)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("learnDialog"));
    setWindowTitle(QStringLiteral("Learn a Code"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    fields_ = new DeviceFields(form, DeviceUse::Receive, QStringLiteral("learn"));
    carrierBox_ = new QSpinBox(this);
    carrierBox_->setObjectName(QStringLiteral("carrierBox"));
    carrierBox_->setRange(kLowestCarrier, kHighestCarrier);
    carrierBox_->setSingleStep(1000);
    carrierBox_->setSuffix(QStringLiteral(" Hz"));
    carrierBox_->setToolTip(QStringLiteral("The carrier where the receiver measures none"));
    carrierBox_->setValue(
        userSettings()->value(QStringLiteral("learn/carrier"), kDefaultCarrierHz).toInt());
    form->addRow(QStringLiteral("&Carrier:"), carrierBox_);
    if (name) {
        nameField_ = new QLineEdit(*name, this);
        nameField_->setObjectName(QStringLiteral("nameField"));
        form->addRow(QStringLiteral("&Name:"), nameField_);
    }

    statusLine_ = new QLabel(this);
    statusLine_->setObjectName(QStringLiteral("statusLine"));
    statusLine_->setWordWrap(true);
    QFont bold = statusLine_->font();
    bold.setBold(true);
    statusLine_->setFont(bold);
    detailLine_ = new QLabel(this);
    detailLine_->setObjectName(QStringLiteral("detailLine"));
    waveformImage_ = new GraphImage(this);
    waveformImage_->setObjectName(QStringLiteral("learnedWaveform"));
    waveformImage_->setFixedSize(kWaveformWidth, kWaveformHeight);
    waveformImage_->setAccessibleName(QStringLiteral("The waveform of the code learned"));
    QPalette blank = waveformImage_->palette(); // white, as the trace's ground, till a code comes
    blank.setColor(QPalette::Window, Qt::white);
    waveformImage_->setPalette(blank);
    waveformImage_->setAutoFillBackground(true);
    compareLine_ = new QLabel(this);
    compareLine_->setObjectName(QStringLiteral("compareLine"));
    compareLine_->setWordWrap(true);
    layout->addWidget(statusLine_);
    layout->addWidget(detailLine_);
    layout->addWidget(waveformImage_);
    layout->addWidget(compareLine_);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    learnButton_ = buttons_->addButton(QStringLiteral("&Learn"), QDialogButtonBox::ActionRole);
    learnButton_->setObjectName(QStringLiteral("learnButton"));
    buttons_->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(false);
    layout->addWidget(buttons_);
    connect(learnButton_, &QPushButton::clicked, this, &LearnDialog::learnOrStop);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A learn starts when "Learn" is pressed, never by itself: a click meant to start one must
    // not stop one already running. Until then the status line says what a learn would use,
    // and follows the fields as they change.
    connect(fields_, &DeviceFields::listed, this, [this] {
        listed_ = true;
        showReady();
    });
    const auto fieldsChanged = [this] {
        if (!listed_)
            return;
        if (learning()) // the learn under way is on the driver the fields no longer name
            stopLearning();
        showLearnButton();
        showReady();
    };
    connect(fields_->driverBox(), &QComboBox::editTextChanged, this, fieldsChanged);
    connect(fields_->deviceField(), &QLineEdit::textChanged, this, fieldsChanged);
    connect(fields_->optionsField(), &QLineEdit::textChanged, this, fieldsChanged);
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(kProgressMs);
    connect(progressTimer_, &QTimer::timeout, this, &LearnDialog::showProgress);
    statusLine_->setText(QStringLiteral("looking for LIRC's drivers\u2026"));
    showLearnButton();
}

LearnDialog::~LearnDialog()
{
    stopLearning();
}

QString LearnDialog::name() const
{
    return nameField_ != nullptr ? nameField_->text() : QString();
}

// What a press of "Learn" would do, or why the drivers could not be listed.
void LearnDialog::showReady()
{
    if (!fields_->listError().isEmpty()) {
        statusLine_->setText(QStringLiteral("LIRC's drivers: ") + fields_->listError());
        return;
    }
    statusLine_->setText(
        QStringLiteral("%1: press Learn, then a key at the receiver").arg(fields_->chosen()));
}

void LearnDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Selected, as Tab would leave it, however the keyboard then comes to the dialog (on X it
    // comes when the window manager activates it): a driver typed over the one shown
    // replaces it, not "default" followed by "udp".
    fields_->driverBox()->setFocus(Qt::TabFocusReason);
    fields_->driverBox()->lineEdit()->selectAll();
}

void LearnDialog::done(int result)
{
    stopLearning();
    fields_->remember();
    userSettings()->setValue(QStringLiteral("learn/carrier"), carrierBox_->value());
    QDialog::done(result);
}

void LearnDialog::learnOrStop()
{
    if (learning()) {
        stopLearning();
        statusLine_->setText(QStringLiteral("stopped"));
        showLearnButton();
    } else {
        startLearning();
    }
}

void LearnDialog::startLearning()
{
    stopLearning();
    fields_->remember();
    auto work = std::make_shared<LearnWork>();
    work_ = work;
    const DeviceRequest request = fields_->request();
    LearnSettings settings;
    settings.timeout = kWait;
    settings.carrierHz = static_cast<std::uint32_t>(carrierBox_->value());
    statusLine_->setText(
        QStringLiteral("opening %1\u2026").arg(fields_->driverBox()->currentText()));
    showLearnButton();

    auto* watcher = new QFutureWatcher<LearnResult>(this);
    connect(watcher, &QFutureWatcher<LearnResult>::finished, this, [this, watcher, work] {
        watcher->deleteLater();
        if (work_ != work)
            return; // stopped, or another learn took its place
        work_.reset();
        progressTimer_->stop();
        finished(watcher->result());
    });
    // The worker owns what it touches: the request, the settings and its share of the work.
    watcher->setFuture(
        QtConcurrent::run(deviceThreads(), [request, settings, work]() -> LearnResult {
            DeviceOpening opening = Device::open(request, DeviceUse::Receive);
            if (!opening.device)
                return {std::nullopt, opening.error};
            work->listening = true;
            return learnCode(*opening.device, settings, work->stop.get_token(),
                             [work](std::size_t durations) { work->durations = durations; });
        }));
    progressTimer_->start();
}

void LearnDialog::stopLearning()
{
    if (work_)
        work_->stop.request_stop(); // the worker ends within milliseconds; its result is dropped
    work_.reset();
    if (progressTimer_ != nullptr)
        progressTimer_->stop();
}

// The live line, from what the worker has got so far.
void LearnDialog::showProgress()
{
    if (!work_)
        return;
    const std::size_t durations = work_->durations;
    if (durations > 0)
        statusLine_->setText(QStringLiteral("received %1 durations").arg(durations));
    else if (work_->listening)
        statusLine_->setText(QStringLiteral("waiting for a press\u2026"));
}

void LearnDialog::finished(const LearnResult& result)
{
    showLearnButton();
    if (!result.code) {
        statusLine_->setText(result.error.kind == DeviceFailure::Cancelled
                                 ? QStringLiteral("stopped")
                                 : fromStd(result.error.text()));
        return;
    }
    std::optional<LearnedCode> previous = std::move(code_);
    code_ = result.code;
    const LearnedCode& code = *code_;
    statusLine_->setText(fromStd(code.decodeText()));
    detailLine_->setText(QStringLiteral("%1 durations, %2 Hz %3")
                             .arg(code.durations.size())
                             .arg(code.carrierHz)
                             .arg(code.carrierMeasured ? QStringLiteral("as measured")
                                                       : QStringLiteral("as chosen (the "
                                                                        "receiver measures "
                                                                        "none)")));
    compareLine_->setText(previous ? fromStd(comparePresses(*previous, code).text)
                                   : QStringLiteral("Learn again to see whether a second press "
                                                    "agrees."));
    waveform_.showGraph(showBlock(code.block().block), kWaveformWidth, kWaveformHeight);
    waveformImage_->draw(waveform_.drawGraph());
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(true);
    showLearnButton();
}

void LearnDialog::showLearnButton()
{
    // Enter learns until there is a code, then takes it.
    learnButton_->setDefault(!code_);
    buttons_->button(QDialogButtonBox::Ok)->setDefault(code_.has_value());
    learnButton_->setText(learning() ? QStringLiteral("&Stop")
                          : code_    ? QStringLiteral("Learn &again")
                                     : QStringLiteral("&Learn"));
}

} // namespace tavrel::ui
