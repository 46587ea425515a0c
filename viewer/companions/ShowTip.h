#pragma once

#include <QDialog>
#include <QPixmap>

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;

// The kitchen tips window: one random tip at a time on a tiled paper
// background, with a blue strip to drag it by. Shown modelessly at start
// or modally from the main window's command; created once per run.
class TTipForm : public QDialog
{
    Q_OBJECT

public:
    // `showAtStart` is the main window's flag; the check box starts from it.
    TTipForm(const QString &appDir, bool showAtStart, QWidget *mainWindow);

    // Told every time the user ticks or clears "下次启动时显示", so the main
    // window saves the state the user last chose.
    std::function<void(bool)> showAtStartChanged;

    // Font sizes of the tip text and of its title on a screen this wide,
    // for a design size of the text.
    struct FontSizes { int memo; int label; };
    static FontSizes fontSizesFor(int screenWidth, int designMemoSize);

    // The small repeating picture the window is papered with.
    static QPixmap backgroundTile();

    void GetTip();

    QWidget *Title = nullptr;
    QToolButton *BitBtn1 = nullptr;
    QLabel *Label1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QCheckBox *IfShowCheckBox = nullptr;
    QToolButton *ToolButton1 = nullptr;

    void done(int result) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_appDir;
    QPixmap m_tile;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
