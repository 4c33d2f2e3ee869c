// "New Code from Protocol": a protocol from the renderer's list, its numbers within their
// ranges, and as they change the decode of the block they make and its waveform, so a user
// sees the code before it goes into the data area. The window keeps one dialog, so the next
// code starts from the last protocol and numbers.
#pragma once

#include "graph/Waveform.h"
#include "protocols/Render.h"
#include "signal/Durations.h"

#include <QDialog>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QSpinBox;

namespace tavrel::ui {

class GraphImage;

class ProtocolDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProtocolDialog(QWidget* parent);

    // Chooses a protocol by name (as the list spells it); false when the list has none.
    bool chooseProtocol(const QString& name);
    // Sets a parameter's field; false when the protocol has no such parameter.
    bool setParameter(const QString& name, int value);
    // The block the current choice makes, or none while it makes no code.
    const std::optional<EncodedBlock>& code() const { return code_; }
    // The decode line as shown: the decode, or why the numbers make no code.
    QString decodeLine() const;

    // Offers to store the code straight into edit row `row` as well (its box keeps its last
    // state); true when the user asked for that.
    void offerRow(std::size_t row);
    bool storesInRow() const;
    // The code as a library record holds it, and what it is called ("NEC1 D=4 F=2"); none
    // while the numbers make no code.
    std::optional<EncodedBlock> recordCode() const;
    QString codeName() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void showParameters();
    void orderTabs();
    void render();

    QComboBox* protocolChoice_;
    QFormLayout* parameterForm_;
    std::vector<QSpinBox*> parameterFields_;
    QLabel* decodeLine_;
    QCheckBox* storeInRow_;
    GraphImage* preview_;
    QDialogButtonBox* buttons_;
    Waveform waveform_;
    std::optional<EncodedBlock> code_;
    std::optional<IrSignal> rendered_;
    std::string renderedName_;
};

} // namespace tavrel::ui
