/*
 * Shows a text as a series of code images, one at a time. setText splits the text, renders every
 * image up front and shows the first; showCode then moves between them, and the previous and next
 * buttons call it with the neighbouring index. The pieces, their images and the current index are
 * kept in step by these two methods only. With no codes, showCode ignores every index.
 */
#include "ShoplistCodes.h"

#include "PhoneCode.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

TShoplistCodes::TShoplistCodes(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ShoplistCodes"));
    setWindowTitle(QStringLiteral("用手机扫码带走购物清单"));

    auto *hint = new QLabel(QStringLiteral("用手机相机或聊天软件的“扫一扫”扫描下面的二维码，清单会以文字显示在手机上。"));
    hint->setWordWrap(true);
    CodeImage = new QLabel;
    CodeImage->setObjectName(QStringLiteral("CodeImage"));
    CodeImage->setAlignment(Qt::AlignCenter);
    CodeCaption = new QLabel;
    CodeCaption->setObjectName(QStringLiteral("CodeCaption"));
    CodeCaption->setAlignment(Qt::AlignCenter);

    PreviousButton = new QPushButton(QStringLiteral("上一张"));
    NextButton = new QPushButton(QStringLiteral("下一张"));
    auto *closeButton = new QPushButton(QStringLiteral("关闭"));
    // Both steps go through showCode, which ignores an index outside the list, so a step past
    // either end does nothing.
    connect(PreviousButton, &QPushButton::clicked, this, [this] { showCode(m_current - 1); });
    connect(NextButton, &QPushButton::clicked, this, [this] { showCode(m_current + 1); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(PreviousButton);
    buttons->addWidget(NextButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    // Stretch 1 gives the image any height the dialog has beyond the hint, caption and buttons.
    layout->addWidget(CodeImage, 1);
    layout->addWidget(CodeCaption);
    layout->addLayout(buttons);
}

bool TShoplistCodes::setText(const QString &text)
{
    // Checked before m_codes is replaced, so a blank text leaves the previous codes, images and
    // index as they were.
    if (text.trimmed().isEmpty())
        return false;
    m_codes = PhoneCode::splitForCodes(text);
    // Every code made now, and room kept for the largest: the codes differ
    // in size, and a window that grew on the way would move 下一张 from
    // under the pointer.
    m_images.clear();
    QSize largest;
    for (const QString &code : std::as_const(m_codes)) {
        m_images << QPixmap::fromImage(PhoneCode::encode(code.toUtf8(), 5));
        largest = largest.expandedTo(m_images.constLast().size());
    }
    CodeImage->setMinimumSize(largest);
    showCode(0);
    return true;
}

void TShoplistCodes::showCode(int index)
{
    // An out-of-range index leaves the picture and m_current unchanged, and while there are no
    // codes that holds for every index.
    if (index < 0 || index >= m_codes.size())
        return;
    m_current = index;
    CodeImage->setPixmap(m_images.at(index));
    // A single code gets no numbering; with three codes, index 1 reads 第2张，共3张.
    if (m_codes.size() == 1)
        CodeCaption->setText(QString());
    else
        CodeCaption->setText(QStringLiteral("第%1张，共%2张：请按顺序逐张扫描").arg(index + 1).arg(m_codes.size()));
    // For one code both buttons are hidden; for three codes at index 2, previous is enabled and
    // next is not, since 3 < 3 fails.
    PreviousButton->setVisible(m_codes.size() > 1);
    NextButton->setVisible(m_codes.size() > 1);
    PreviousButton->setEnabled(index > 0);
    NextButton->setEnabled(index + 1 < m_codes.size());
}
