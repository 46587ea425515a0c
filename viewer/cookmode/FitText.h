#pragma once

#include <QWidget>

// Text drawn as large as asked and smaller only where it would not fit:
// a long step shrinks instead of being cut off. Clicks pass to the parent.
class FitText : public QWidget
{
    Q_OBJECT

public:
    explicit FitText(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    // The size the text is drawn at when it fits.
    void setPointSize(double pt);
    void setAlignment(Qt::Alignment alignment);
    // The size the text was last drawn at.
    double shownPointSize() const { return fittingSize(); }
    // Whether the text fits its rectangle at the size it is drawn at.
    bool fits() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double fittingSize() const;

    QString m_text;
    double m_pt = 12;
    Qt::Alignment m_alignment = Qt::AlignCenter;
};
