#pragma once

#include <QWidget>

class QToolButton;
class QVBoxLayout;

// The control bar on the left of the main window: a column of groups,
// each with a caption bar that opens and closes it on its own.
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

Q_SIGNALS:
    void openChanged(bool open);

private:
    QToolButton *m_header;
    QWidget *m_content;
    int m_openHeight;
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

    QVBoxLayout *m_layout;
    bool m_oneOpen = false;
};
