// The Send dialog: the transmitter (a LIRC driver, its device and options) and how many times
// to send, remembered between runs. The window sends once it is accepted.
#pragma once

#include "devices/Device.h"

#include <QDialog>

class QSpinBox;

namespace tavrel::ui {

class DeviceFields;

class SendDialog : public QDialog {
    Q_OBJECT
public:
    // `what` names the code to send: "the data area", "row 5 of the edit library".
    SendDialog(QWidget* parent, const QString& what);

    DeviceRequest request() const;
    unsigned copies() const;

protected:
    void done(int result) override;
    // Opens on its first field, the driver, its text selected so typing replaces it.
    void showEvent(QShowEvent* event) override;

private:
    DeviceFields* fields_ = nullptr;
    QSpinBox* copiesBox_ = nullptr;
};

} // namespace tavrel::ui
