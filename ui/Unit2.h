// The graph window: the data area's code as a two-level trace, zoomed from a popup menu, and
// a press on the trace that selects its byte in the data area and shows a hint.
#pragma once

#include "graph/Waveform.h"

#include <QImage>
#include <QWidget>

class QFrame;
class QMenu;

namespace tavrel::ui {

class DataAreaLink;

// The drawing surface: a retained picture of its own size, repainted until the next drawing.
class GraphImage : public QWidget {
    Q_OBJECT
public:
    explicit GraphImage(QWidget* parent);
    void draw(const DrawSteps& steps);
    const QImage& picture() const { return picture_; }

signals:
    void MouseDown(Qt::MouseButton button, int x);
    void menuRequested(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QImage picture_; // null, and so blank, before the first graph
};

class TForm2 : public QWidget {
    Q_OBJECT
public:
    TForm2(DataAreaLink& dataArea, QWidget* parent = nullptr);

    void ShowGraph();

    QFrame* Panel1 = nullptr;
    GraphImage* Image1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    Waveform model;

public slots:
    void ZoomIN1Click();
    void ZoomOUT1Click();
    void FullSize1Click();
    void Image1MouseDown(Qt::MouseButton button, int x);

protected:
    void showEvent(QShowEvent* event) override;

private:
    DataAreaLink& dataArea_;
    bool placed_ = false;
};

// Hints appear after the pointer rests 500 ms and stay 2.5 s, as users of the tool expect.
void installHintTiming();
inline constexpr int kHintShowDelayMs = 500;
inline constexpr int kHintHideDelayMs = 2500;

} // namespace tavrel::ui
