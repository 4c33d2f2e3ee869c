// The fields that choose a receiver or a transmitter in the Learn and Send dialogs: the LIRC
// driver (listed off the window's thread), its device and its options, remembered between
// runs in the per-user settings file under a group of their own ("learn", "send").
#pragma once

#include "devices/Device.h"
#include "devices/Drivers.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QSettings;
class QThreadPool;

namespace tavrel::ui {

class DeviceFields : public QObject {
    Q_OBJECT
public:
    // Adds the three rows to `form`. `use` picks the drivers listed: those that receive raw
    // durations, or those that send.
    DeviceFields(QFormLayout* form, DeviceUse use, const QString& settingsGroup);

    DeviceRequest request() const;
    // Writes the fields to the settings file.
    void remember() const;
    // Put into the settings' group by the dialogs for their own values.
    QString settingsGroup() const { return group_; }

    // Why the drivers could not be listed (no plugin folder, a plugin that is no file); empty
    // when they were, or before the list arrives.
    const QString& listError() const { return listError_; }
    // "udp on 8765", "default on /dev/lirc0": the driver and device chosen, as a line says it.
    QString chosen() const;

    QComboBox* driverBox() const { return driverBox_; }
    QLineEdit* deviceField() const { return deviceField_; }
    QLineEdit* optionsField() const { return optionsField_; }

signals:
    // The driver list arrived (or could not be had); the fields are ready.
    void listed();

private:
    void fillDrivers(const DriverList& list);
    void showDefaultDevice();

    DeviceUse use_;
    QString group_;
    QComboBox* driverBox_ = nullptr;
    QLineEdit* deviceField_ = nullptr;
    QLineEdit* optionsField_ = nullptr;
    std::vector<DriverInfo> drivers_;
    QString listError_;
};

// The per-user settings file: ~/.config/tavrel/tavrel.conf.
std::unique_ptr<QSettings> userSettings();

// The threads devices are used on: their own, so that a learn waiting for a press never holds
// up the shared pool's other work (an import, say) on a machine with few cores.
QThreadPool* deviceThreads();

} // namespace tavrel::ui
