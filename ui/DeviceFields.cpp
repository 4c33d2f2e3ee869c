#include "ui/DeviceFields.h"

#include "devices/Drivers.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QLineEdit>
#include <QSettings>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <mutex>

namespace tavrel::ui {

namespace {

// LIRC's drivers are listed once per plugin folder and run of the program: listing loads every
// plugin.
struct DriverCache {
    std::mutex mutex;
    std::optional<DriverList> list;
};

DriverCache& driverCache()
{
    static DriverCache cache;
    return cache;
}

DriverList cachedDrivers()
{
    // The folder is looked for each time (it is cheap): a folder that changed, or one that is
    // now refused, is listed anew.
    const PluginFolder folder = findPluginFolder();
    DriverCache& cache = driverCache();
    const std::lock_guard lock(cache.mutex);
    if (!cache.list || !cache.list->error.empty() || !folder.error.empty() ||
        cache.list->folder.path != folder.path)
        cache.list = listDrivers();
    return *cache.list;
}

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

QThreadPool* deviceThreads()
{
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool(qApp); // ends with the application, waiting for its work
        threads->setMaxThreadCount(3);         // a learn, a send and a listing at once
        return threads;
    }();
    return pool;
}

std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(QStringLiteral("tavrel"), QStringLiteral("tavrel"));
}

DeviceFields::DeviceFields(QFormLayout* form, DeviceUse use, const QString& settingsGroup)
    : QObject(form)
    , use_(use)
    , group_(settingsGroup)
{
    QWidget* parent = form->parentWidget();
    driverBox_ = new QComboBox(parent);
    driverBox_->setObjectName(QStringLiteral("driverBox"));
    driverBox_->setEditable(true); // a driver of another plugin folder may be typed
    driverBox_->setInsertPolicy(QComboBox::NoInsert);
    deviceField_ = new QLineEdit(parent);
    deviceField_->setObjectName(QStringLiteral("deviceField"));
    optionsField_ = new QLineEdit(parent);
    optionsField_->setObjectName(QStringLiteral("driverOptionsField"));
    optionsField_->setPlaceholderText(QStringLiteral("none (KEY:VALUE, several separated by |)"));
    form->addRow(QStringLiteral("&Driver:"), driverBox_);
    form->addRow(QStringLiteral("D&evice:"), deviceField_);
    form->addRow(QStringLiteral("&Options:"), optionsField_);

    const auto settings = userSettings();
    settings->beginGroup(group_);
    driverBox_->setEditText(
        settings->value(QStringLiteral("driver"), QString::fromLatin1(kDefaultDriver)).toString());
    deviceField_->setText(settings->value(QStringLiteral("device")).toString());
    optionsField_->setText(settings->value(QStringLiteral("options")).toString());
    connect(driverBox_, &QComboBox::editTextChanged, this, &DeviceFields::showDefaultDevice);

    auto* watcher = new QFutureWatcher<DriverList>(this);
    connect(watcher, &QFutureWatcher<DriverList>::finished, this, [this, watcher] {
        fillDrivers(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(deviceThreads(), cachedDrivers));
}

void DeviceFields::fillDrivers(const DriverList& list)
{
    const QString chosen = driverBox_->currentText();
    // The list comes while the dialog is open: the driver's text stays as the user left it,
    // selected where it was (so typing still replaces it), the cursor where it was otherwise.
    QLineEdit* line = driverBox_->lineEdit();
    const bool wholeSelected = line->hasSelectedText() && line->selectedText() == line->text();
    const int cursor = line->cursorPosition();
    drivers_.clear();
    driverBox_->clear();
    for (const DriverInfo& info : list.drivers)
        if (use_ == DeviceUse::Receive ? info.receives : info.sends) {
            drivers_.push_back(info);
            driverBox_->addItem(fromStd(info.name));
        }
    listError_ = fromStd(list.error);
    if (!list.error.empty())
        driverBox_->setToolTip(listError_);
    driverBox_->setEditText(chosen);
    if (wholeSelected)
        line->selectAll();
    else
        line->setCursorPosition(cursor);
    showDefaultDevice();
    emit listed();
}

// The device a driver opens when given none, shown where the field is empty.
void DeviceFields::showDefaultDevice()
{
    const std::string name = driverBox_->currentText().trimmed().toStdString();
    QString device;
    for (const DriverInfo& info : drivers_)
        if (info.name == name)
            device = fromStd(info.device);
    deviceField_->setPlaceholderText(device.isEmpty() ? QStringLiteral("the driver's own")
                                                      : device);
}

QString DeviceFields::chosen() const
{
    const QString driver = driverBox_->currentText().trimmed();
    QString device = deviceField_->text().trimmed();
    if (device.isEmpty())
        device = deviceField_->placeholderText();
    return (driver.isEmpty() ? QString::fromLatin1(kDefaultDriver) : driver) +
           QStringLiteral(" on ") + device;
}

DeviceRequest DeviceFields::request() const
{
    DeviceRequest request;
    request.driver = driverBox_->currentText().trimmed().toStdString();
    request.device = deviceField_->text().trimmed().toStdString();
    for (const QString& option : optionsField_->text().split(QLatin1Char('|'), Qt::SkipEmptyParts))
        if (!option.trimmed().isEmpty())
            request.options.push_back(option.trimmed().toStdString());
    return request;
}

void DeviceFields::remember() const
{
    const auto settings = userSettings();
    settings->beginGroup(group_);
    settings->setValue(QStringLiteral("driver"), driverBox_->currentText().trimmed());
    settings->setValue(QStringLiteral("device"), deviceField_->text().trimmed());
    settings->setValue(QStringLiteral("options"), optionsField_->text().trimmed());
}

} // namespace tavrel::ui
