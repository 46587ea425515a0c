#pragma once

#include <QWidget>

class QToolButton;
class QVBoxLayout;

// The control bar on the left of the main window: a column of groups,
// each with a caption bar that opens and closes it on its own.
//
// An open group is at least its open height. A group whose content
// expands vertically (lists, tabs of lists) also takes its share of the
// height that closed groups leave free; the others keep their open height.
class SideGroup : public QWidget
{
    Q_OBJECT

public:
    SideGroup(const QString &caption, QWidget *content, int openHeight, QWidget *parent = nullptr);

    QString caption() const;
    QWidget *content() const { return m_content; }
    bool isOpen() const;
    void setOpen(bool open);
    int openHeight() const { return m_openHeight; }
    void setOpenHeight(int height);
    bool grows() const { return m_grows; }

signals:
    void openChanged(bool open);

private:
    QToolButton *m_header;
    QWidget *m_content;
    int m_openHeight;
    bool m_grows;
};

class SideGroupBar : public QWidget
{
    Q_OBJECT

public:
    explicit SideGroupBar(QWidget *parent = nullptr);

    SideGroup *addGroup(const QString &objectName, const QString &caption, QWidget *content,
                        int openHeight, bool open);

    // The bar's two styles: one group open at a time (opening one closes
    // the others), or each group opening and closing by itself.
    void setOneOpenAtATime(bool one);
    bool oneOpenAtATime() const { return m_oneOpen; }

private:
    void closeOthers(const SideGroup *opened);
    void shareFreeHeight();

    QVBoxLayout *m_layout;
    bool m_oneOpen = false;
};
