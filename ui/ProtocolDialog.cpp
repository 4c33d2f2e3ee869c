#include "ui/ProtocolDialog.h"

#include "protocols/Decode.h"
#include "protocols/Render.h"
#include "signal/BlockText.h"
#include "ui/GraphWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace tavrel::ui {

namespace {

// A preview as wide as the dialog's fields and half the graph window's height: enough to
// see the frames and the repeat.
constexpr int kPreviewWidth = 456;
constexpr int kPreviewHeight = 80;

const RenderProtocol* protocolNamed(const QString& name)
{
    for (const RenderProtocol& protocol : renderProtocols())
        if (QString::fromLatin1(protocol.name.data(),
                                static_cast<qsizetype>(protocol.name.size())) == name)
            return &protocol;
    return nullptr;
}

} // namespace

ProtocolDialog::ProtocolDialog(QWidget* parent)
    : QDialog(parent)
    , protocolChoice_(new QComboBox(this))
    , parameterForm_(new QFormLayout)
    , decodeLine_(new QLabel(this))
    , storeInRow_(new QCheckBox(this))
    , preview_(new GraphImage(this))
    , buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("protocolDialog"));
    setWindowTitle(QStringLiteral("New Code from Protocol"));
    protocolChoice_->setObjectName(QStringLiteral("protocolChoice"));
    decodeLine_->setObjectName(QStringLiteral("protocolDecodeLine"));
    preview_->setObjectName(QStringLiteral("protocolPreview"));
    preview_->setFixedSize(kPreviewWidth, kPreviewHeight);
    for (const RenderProtocol& protocol : renderProtocols())
        protocolChoice_->addItem(QString::fromLatin1(protocol.name.data(),
                                                     static_cast<qsizetype>(protocol.name.size())));
    auto* form = new QFormLayout;
    auto* protocolLabel = new QLabel(QStringLiteral("&Protocol:"), this);
    protocolLabel->setBuddy(protocolChoice_);
    form->addRow(protocolLabel, protocolChoice_);
    decodeLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(parameterForm_);
    layout->addWidget(decodeLine_);
    layout->addWidget(preview_);
    storeInRow_->setObjectName(QStringLiteral("storeInRow"));
    storeInRow_->hide();
    layout->addWidget(storeInRow_);
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(protocolChoice_, &QComboBox::currentIndexChanged, this,
            &ProtocolDialog::showParameters);
    showParameters();
}

bool ProtocolDialog::chooseProtocol(const QString& name)
{
    const int at = protocolChoice_->findText(name);
    if (at < 0)
        return false;
    protocolChoice_->setCurrentIndex(at);
    return true;
}

bool ProtocolDialog::setParameter(const QString& name, int value)
{
    for (QSpinBox* field : parameterFields_)
        if (field->property("parameter").toString() == name) {
            field->setValue(value);
            return true;
        }
    return false;
}

QString ProtocolDialog::decodeLine() const
{
    return decodeLine_->text();
}

// One field for each parameter, labelled with its range; a parameter the protocol can derive
// starts at "default", one below its range.
void ProtocolDialog::showParameters()
{
    for (QSpinBox* field : parameterFields_) {
        parameterForm_->removeRow(field);
    }
    parameterFields_.clear();
    const RenderProtocol* protocol = protocolNamed(protocolChoice_->currentText());
    if (protocol == nullptr)
        return;
    for (const RenderParamRange& range : protocol->params) {
        auto* field = new QSpinBox(this);
        const QString name =
            QString::fromLatin1(range.name.data(), static_cast<qsizetype>(range.name.size()));
        field->setObjectName(QStringLiteral("parameter") + name);
        field->setProperty("parameter", name);
        // A spin box holds an int: a range beyond it (a 32-bit field) is offered up to there.
        const auto held = [](std::uint32_t value) {
            return static_cast<int>(std::min<std::uint32_t>(value, INT_MAX - 1));
        };
        const int low = held(range.min) - (range.optional ? 1 : 0);
        field->setRange(low, held(range.max));
        if (range.optional)
            field->setSpecialValueText(QStringLiteral("default"));
        field->setValue(low);
        auto* label = new QLabel(
            QStringLiteral("&%1 (%2 to %3):").arg(name).arg(range.min).arg(range.max), this);
        label->setBuddy(field);
        parameterForm_->addRow(label, field);
        parameterFields_.push_back(field);
        connect(field, &QSpinBox::valueChanged, this, &ProtocolDialog::render);
    }
    orderTabs();
    render();
}

// Tab goes down the dialog as it is laid out: the protocol, its numbers, the row to store in,
// then OK and Cancel, and round to the protocol (fields made after the buttons would otherwise
// come after them, and the button box orders its own buttons when it is laid out).
void ProtocolDialog::orderTabs()
{
    QWidget* previous = protocolChoice_;
    for (QSpinBox* field : parameterFields_) {
        setTabOrder(previous, field);
        previous = field;
    }
    for (QWidget* next : {static_cast<QWidget*>(storeInRow_),
                          static_cast<QWidget*>(buttons_->button(QDialogButtonBox::Ok)),
                          static_cast<QWidget*>(buttons_->button(QDialogButtonBox::Cancel))}) {
        setTabOrder(previous, next);
        previous = next;
    }
}

// Tab and Shift+Tab go round the controls in the order they are laid out. The focus chain
// alone does not: the button box stands in it after its buttons and hands the keyboard to its
// first button, so Tab from the last button came back to OK instead of going on to the
// protocol.
bool ProtocolDialog::focusNextPrevChild(bool next)
{
    std::vector<QWidget*> round{protocolChoice_};
    round.insert(round.end(), parameterFields_.begin(), parameterFields_.end());
    round.push_back(storeInRow_);
    QList<QAbstractButton*> buttons = buttons_->buttons();
    std::sort(
        buttons.begin(), buttons.end(), [](const QAbstractButton* a, const QAbstractButton* b) {
            return a->x() < b->x(); // as laid out: the order of OK and Cancel follows the desktop
        });
    round.insert(round.end(), buttons.begin(), buttons.end());
    QWidget* at = focusWidget();
    const auto here = std::find_if(round.begin(), round.end(), [at](QWidget* control) {
        return at != nullptr && (control == at || control->isAncestorOf(at));
    });
    if (here == round.end())
        return QDialog::focusNextPrevChild(next);
    const std::size_t count = round.size();
    const auto from = static_cast<std::size_t>(here - round.begin());
    for (std::size_t step = 1; step < count; ++step) {
        QWidget* control = round[(next ? from + step : from + count - step) % count];
        if (control->isVisible() && control->isEnabled() &&
            (control->focusPolicy() & Qt::TabFocus)) {
            control->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void ProtocolDialog::offerRow(std::size_t row)
{
    storeInRow_->setText(QStringLiteral("Store in edit &row %1 as well").arg(row));
    storeInRow_->show();
}

bool ProtocolDialog::storesInRow() const
{
    return !storeInRow_->isHidden() && storeInRow_->isChecked();
}

std::optional<EncodedBlock> ProtocolDialog::recordCode() const
{
    if (!rendered_)
        return std::nullopt;
    return encodeSignal(*rendered_, Destination::Record);
}

QString ProtocolDialog::codeName() const
{
    return QString::fromStdString(renderedName_);
}

void ProtocolDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    orderTabs();
    protocolChoice_->setFocus(Qt::TabFocusReason); // the first field, every time it opens
}

void ProtocolDialog::render()
{
    std::vector<RenderParam> params;
    for (const QSpinBox* field : parameterFields_) {
        if (field->value() == field->minimum() && !field->specialValueText().isEmpty())
            continue; // the protocol's default
        params.emplace_back(field->property("parameter").toString().toStdString(),
                            static_cast<std::uint32_t>(field->value()));
    }
    const RenderResult result = renderCode(protocolChoice_->currentText().toStdString(), params);
    code_.reset();
    rendered_ = result.code;
    renderedName_ = result.name;
    if (result.code)
        code_ = encodeSignal(*result.code, Destination::DataArea);
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(code_.has_value());
    if (!code_) {
        decodeLine_->setText(QString::fromStdString(result.error));
        preview_->draw({});
        return;
    }
    decodeLine_->setText(QString::fromStdString(decodeText(code_->block)));
    waveform_.showGraph(showBlock(code_->block), kPreviewWidth, kPreviewHeight);
    preview_->draw(waveform_.drawGraph());
}

} // namespace tavrel::ui
