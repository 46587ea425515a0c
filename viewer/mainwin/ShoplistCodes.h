#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QStringList>

class QLabel;
class QPushButton;

// The shopping list as QR codes for a phone: one code at a time, large
// enough to scan off the screen, with a step to the next when the list
// needed several.
class TShoplistCodes : public QDialog
{
    Q_OBJECT

public:
    explicit TShoplistCodes(QWidget *parent = nullptr);

    // Makes the codes of `text`; false, with the window unchanged, when
    // the list is empty.
    bool setText(const QString &text);

    QStringList codes() const { return m_codes; }
    int currentCode() const { return m_current; }
    void showCode(int index);

    QLabel *CodeImage = nullptr;
    QLabel *CodeCaption = nullptr;
    QPushButton *PreviousButton = nullptr;
    QPushButton *NextButton = nullptr;

private:
    QStringList m_codes;
    QList<QPixmap> m_images; // one for each code
    int m_current = 0;
};
