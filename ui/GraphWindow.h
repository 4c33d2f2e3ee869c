// The graph window: a code's 256 cell texts as a two-level trace, zoomed from a popup menu, and
// a press on the trace that shows a hint and says which cell holds the element pressed.
#pragma once

#include "graph/Waveform.h"

#include <QImage>
#include <QWidget>

class QFrame;
class QLabel;
class QMenu;

namespace tavrel::ui {

// The drawing surface: keeps the last drawing's steps and replays them at each paint, so
// the picture stays until the next drawing. Straight onto the window: a retained image of
// the whole surface cost more to fill and copy than the few hundred runs of a trace.
class GraphImage : public QWidget {
    Q_OBJECT
public:
    explicit GraphImage(QWidget* parent);
    void draw(DrawSteps steps);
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
};

class GraphWindow : public QWidget {
    Q_OBJECT
public:
    explicit GraphWindow(QWidget* parent = nullptr);

    // Reads the cells (a data area's texts), sets the caption, draws the whole code and says
    // under the picture which protocol it is.
    void showGraph(const CellTexts& cells);

    const Waveform& waveform() const { return waveform_; }
    const GraphImage& image() const { return *image_; }

signals:
    // A press on the trace located the element held by this cell of the cells last shown.
    void elementLocated(int row, int column);

private slots:
    void zoomIn();
    void zoomOut();
    void fullSize();
    void locateElement(Qt::MouseButton button, int x);

private:
    Waveform waveform_;
    QFrame* panel_ = nullptr;
    GraphImage* image_ = nullptr;
    QLabel* decodeLine_ = nullptr; // what the code is: its protocol and numbers
    QMenu* zoomMenu_ = nullptr;
};

} // namespace tavrel::ui
