#include "ui/SendDialog.h"

#include "ui/DeviceFields.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tavrel::ui {

SendDialog::SendDialog(QWidget* parent, const QString& what)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("sendDialog"));
    setWindowTitle(QStringLiteral("Send to Transmitter"));
    auto* layout = new QVBoxLayout(this);
    auto* heading =
        new QLabel(QStringLiteral("Sends %1 through a LIRC driver's transmitter.").arg(what), this);
    heading->setObjectName(QStringLiteral("sendHeading"));
    layout->addWidget(heading);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    fields_ = new DeviceFields(form, DeviceUse::Send, QStringLiteral("send"));
    copiesBox_ = new QSpinBox(this);
    copiesBox_->setObjectName(QStringLiteral("copiesBox"));
    copiesBox_->setRange(1, static_cast<int>(kMaxCopies));
    auto sayTimes = [this](int copies) {
        copiesBox_->setSuffix(copies == 1 ? QStringLiteral(" time") : QStringLiteral(" times"));
    };
    connect(copiesBox_, &QSpinBox::valueChanged, this, sayTimes);
    copiesBox_->setToolTip(QStringLiteral("Each copy is followed by the code's last space"));
    copiesBox_->setValue(userSettings()->value(QStringLiteral("send/copies"), 1).toInt());
    sayTimes(copiesBox_->value());
    form->addRow(QStringLiteral("&Repeat:"), copiesBox_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* send = buttons->addButton(QStringLiteral("&Send"), QDialogButtonBox::AcceptRole);
    send->setObjectName(QStringLiteral("sendButton"));
    send->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

DeviceRequest SendDialog::request() const
{
    return fields_->request();
}

unsigned SendDialog::copies() const
{
    return static_cast<unsigned>(copiesBox_->value());
}

void SendDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Selected, as Tab would leave it, however the keyboard then comes to the dialog (on X it
    // comes when the window manager activates it): a driver typed over the one shown
    // replaces it, not "default" followed by "udp".
    fields_->driverBox()->setFocus(Qt::TabFocusReason);
    fields_->driverBox()->lineEdit()->selectAll();
}

void SendDialog::done(int result)
{
    if (result == QDialog::Accepted) {
        fields_->remember();
        userSettings()->setValue(QStringLiteral("send/copies"), copiesBox_->value());
    }
    QDialog::done(result);
}

} // namespace tavrel::ui
