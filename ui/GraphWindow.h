// The graph window: a code's 256 cell texts as a two-level trace, zoomed from a popup menu and
// panned by keys and wheel, and a press on the trace, or a keyboard cursor, that shows a hint
// and says which cell holds the element located.
#pragma once

#include "graph/Waveform.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdint>

class QFrame;
class QLabel;
class QMenu;
class QScrollArea;

namespace tavrel::ui {

// The drawing surface: keeps the last drawing's steps and replays them at each paint, so
// the picture stays until the next drawing. Straight onto the window: a retained image of
// the whole surface cost more to fill and copy than the few hundred runs of a trace.
class GraphImage : public QWidget {
    Q_OBJECT
public:
    explicit GraphImage(QWidget* parent);
    // `marker`, when not null, is filled in the highlight colour after the trace.
    void draw(DrawSteps steps, QRect marker = {});
    // The last drawing as an image of the surface's size; null before the first.
    QImage picture() const;

signals:
    void pressed(Qt::MouseButton button, int x);
    void menuRequested(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    DrawSteps steps_; // none, and so blank, before the first graph
    QRect marker_;
};

class GraphWindow : public QWidget {
    Q_OBJECT
public:
    explicit GraphWindow(QWidget* parent = nullptr);

    // Reads the cells (a data area's texts), sets the caption, draws the whole code and says
    // under the picture which protocol it is.
    void showGraph(const CellTexts& cells);
    // Whether the cells hold a code to draw (an element before the 200th that is not 0).
    static bool holdsCode(const CellTexts& cells);

    const Waveform& waveform() const { return waveform_; }
    const GraphImage& image() const { return *image_; }

signals:
    // A press on the trace, or Return on the keyboard cursor, located the element held by
    // this cell of the cells last shown.
    void elementLocated(int row, int column);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void zoomIn();
    void zoomOut();
    void fullSize();
    void locateElement(Qt::MouseButton button, int x);

private:
    void makeScrollable();
    // Draws a picture of the waveform with the keyboard cursor's marker over it.
    void redraw(DrawSteps steps);
    void locate(const HitResult& hit);
    void moveCursor(bool forward);
    void locateCursor();
    void openMenuFromKeyboard();
    // Where the cursor's marker lies on the image; null when it is hidden or out of view.
    QRect cursorMarker() const;
    void showCursorHint();

    Waveform waveform_;
    // The keyboard cursor's element (0 before any) and whether its marker shows: a press
    // moves it to the element pressed and hides the marker, Tab shows it again.
    std::uint32_t cursor_ = 0;
    bool cursorShown_ = false;
    int wheelAngle_ = 0;               // of a turn less than one notch, kept for the next
    QScrollArea* scrollBox_ = nullptr; // made once the window is smaller than its controls
    QFrame* panel_ = nullptr;
    GraphImage* image_ = nullptr;
    QLabel* decodeLine_ = nullptr; // what the code is: its protocol and numbers
    QMenu* zoomMenu_ = nullptr;
};

} // namespace tavrel::ui
