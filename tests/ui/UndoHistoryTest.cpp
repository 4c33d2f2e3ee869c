// The undo history's memory: a step of the data area holds bytes where its cells are a shown
// code's, texts only where they were typed otherwise, and the history keeps its newest steps
// within a budget while each kept step still undoes to the exact bytes.
#include "GuiFixture.h"
#include "TestCodes.h"
#include "ui/EditCommands.h"

#include <QUndoStack>

#include <malloc.h>

namespace tavrel::test {
namespace {

class UndoHistory : public GuiFixture {
protected:
    QUndoStack& stack() { return *mainWindow->findChild<QUndoStack*>(); }
    void convert(const char* code)
    {
        prontoBox()->setPlainText(QString::fromLatin1(code));
        QTest::mouseClick(convertButton(), Qt::LeftButton);
    }
};

TEST_F(UndoHistory, aConvertStepHoldsTheBytesNotTheTexts)
{
    convert(kExampleCode);
    convert(kNecCode);
    // What the heap holds after the steps, as the allocator counts it: 256 texts each side
    // would be some 20 KiB a step.
    const std::size_t heapBefore = mallinfo2().uordblks;
    for (int i = 0; i < 200; ++i)
        convert(i % 2 ? kNecCode : kExampleCode);
    const std::size_t heapAfter = mallinfo2().uordblks;
    ASSERT_EQ(stack().count(), 202);
    EXPECT_LT((heapAfter - std::min(heapAfter, heapBefore)) / 200, 900U);
    // The bytes up to a code's last one, once for a step that begins where the one before it
    // ended, and the step itself, as the step tells the history (two whole blocks and the
    // step were some 700 bytes).
    EXPECT_LT(ui::historyFootprint(stack()) / 202, 400U);
    const std::vector<QString> nec = dataArea()->texts()->all();
    trigger("undo");
    const std::vector<QString> example = dataArea()->texts()->all();
    EXPECT_NE(example, nec);
    EXPECT_EQ(example[0], "78");
    trigger("redo");
    EXPECT_EQ(dataArea()->texts()->all(), nec);
}

// Going back and forth between a few codes (Convert of the same texts, rows shown again):
// a step that ends with cells one of the last few steps ended with keeps them once, and
// every step still undoes and redoes to its own code's cells.
TEST_F(UndoHistory, stepsBackAndForthBetweenCodesKeepEachCodesCellsOnce)
{
    std::string longCode = "0000 006D 0000 0062";
    for (int pair = 0; pair < 0x62; ++pair)
        longCode += " 0015 0041";
    const char* codes[] = {kNecCode, kExampleCode, longCode.c_str()};
    std::vector<std::vector<QString>> shown;
    for (int i = 0; i < 60; ++i) {
        convert(codes[i % 3]);
        shown.push_back(dataArea()->texts()->all());
    }
    ASSERT_EQ(stack().count(), 60);
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_NE(shown[1], shown[2]);
    // After the first (which begins from the empty area's texts), each step holds itself and
    // its name: its cells are the three codes', held once for all (alone, the bytes of a
    // code are some 100 to 200 bytes a step).
    const auto* first = dynamic_cast<const ui::WindowEdit*>(stack().command(0));
    ASSERT_NE(first, nullptr);
    EXPECT_LT((ui::historyFootprint(stack()) - first->footprint()) / 59,
              sizeof(ui::DataAreaEdit) + 40);
    for (int i = 58; i >= 0; --i) {
        trigger("undo");
        ASSERT_EQ(dataArea()->texts()->all(), shown[static_cast<std::size_t>(i)]) << i;
    }
    for (int i = 1; i < 60; ++i) {
        trigger("redo");
        ASSERT_EQ(dataArea()->texts()->all(), shown[static_cast<std::size_t>(i)]) << i;
    }
}

TEST_F(UndoHistory, cellsTypedOtherThanAByteIsShownComeBackAsTyped)
{
    convert(kExampleCode);
    const std::vector<QString> shown = dataArea()->texts()->all();
    // Upper case, one digit, three digits, not hex, empty, a byte's own text: each as typed.
    const QStringList typed = {"7F", "7", "1ff", "zz", "", "c1"};
    for (int i = 0; i < typed.size(); ++i)
        dataArea()->model()->setData(dataArea()->model()->index(5, i), typed[i], Qt::EditRole);
    const std::vector<QString> after = dataArea()->texts()->all();
    for (int i = 0; i < typed.size(); ++i)
        EXPECT_EQ(after[static_cast<std::size_t>(5 * 16 + i)], typed[i]);
    convert(kNecCode);
    trigger("undo");
    EXPECT_EQ(dataArea()->texts()->all(), after);
    for (int i = 0; i < typed.size(); ++i)
        trigger("undo");
    EXPECT_EQ(dataArea()->texts()->all(), shown);
    for (int i = 0; i < typed.size(); ++i)
        trigger("redo");
    EXPECT_EQ(dataArea()->texts()->all(), after);
}

// A history of steps of 2 KiB each within a budget of 10 KiB keeps the newest it can hold
// in three quarters of it; each kept step undoes and redoes to the exact bytes, the oldest
// are gone, and the document is never touched by the history's rebuilding.
TEST(UndoBudget, theOldestStepsGoAndTheNewestStillUndoExactly)
{
    LibraryDocument document;
    QUndoStack stack;
    const std::size_t budget = 10 * 1024;
    std::vector<Records> states{document.library().records};
    for (int i = 1; i <= 20; ++i) {
        RowsSnapshot before = document.snapshot({0, 4});
        for (std::size_t row = 0; row < 4; ++row) {
            SignalBlock bytes;
            bytes.fill(static_cast<std::uint8_t>(i * 4 + row));
            document.putBlock(row, bytes);
        }
        ui::pushEdit(stack, new ui::LibraryRowsEdit("step", document, std::move(before)), budget);
        states.push_back(document.library().records);
        EXPECT_LE(ui::historyFootprint(stack), budget) << "after step " << i;
        EXPECT_EQ(document.library().records, states.back()) << "after step " << i;
    }
    const int kept = stack.count();
    EXPECT_GE(kept, 2);
    EXPECT_LT(kept, 20);
    for (int back = 1; back <= kept; ++back) {
        stack.undo();
        EXPECT_EQ(document.library().records, states[states.size() - 1 - back]) << back;
    }
    EXPECT_FALSE(stack.canUndo());
    for (int forward = kept - 1; forward >= 0; --forward) {
        stack.redo();
        EXPECT_EQ(document.library().records, states[states.size() - 1 - forward]) << forward;
    }

    // One step larger than the budget is still kept, alone.
    RowsSnapshot before = document.snapshot({0, kRecordCount});
    document.clearRows({0, kRecordCount});
    for (std::size_t row = 0; row < kRecordCount; ++row)
        document.setName(row, "x");
    ui::pushEdit(stack, new ui::LibraryRowsEdit("all", document, std::move(before)), budget);
    EXPECT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(document.library().records, states.back());
}

} // namespace
} // namespace tavrel::test
