#pragma once

#include <QSplitter>

#include <functional>

// A splitter whose first handle asks before every step of a drag whether
// the widget before it may take its new size. A refused step leaves the
// widget as it was; sizes set by the program are never asked about.
class LimitedSplitter : public QSplitter
{
    Q_OBJECT

public:
    explicit LimitedSplitter(Qt::Orientation orientation, QWidget *parent = nullptr);

    // Given the size (width or height, by the orientation) the dragged
    // handle would give the widget before it; true accepts the step.
    std::function<bool(int newSize)> canResize;

protected:
    QSplitterHandle *createHandle() override;
};
