#pragma once

#include <QDialog>
#include <QFont>

class QCheckBox;
class QFontComboBox;
class QSpinBox;

// The assistant's own options, kept in cookbook.ini: section
// "AgentOptions" (keys "Size" in percent and "SpeakAloud") and the balloon
// font in section "AgentBalloon".
struct AgentOptions
{
    int sizePercent = 100;
    QFont balloonFont;
    // Stored for the speech voice; the balloon shows every text regardless.
    bool speakAloud = false;

    static AgentOptions read(const QString &appDir);
    bool write(const QString &appDir) const;
};

// "高级角色选项": a small window for the options above.
class TAgentOptionsForm : public QDialog
{
    Q_OBJECT

public:
    TAgentOptionsForm(const QString &appDir, QWidget *parent = nullptr);

    AgentOptions options() const;

    QSpinBox *SizeEdit = nullptr;
    QFontComboBox *FontBox = nullptr;
    QSpinBox *FontSizeEdit = nullptr;
    QCheckBox *SpeakBox = nullptr;

    void accept() override;

private:
    QString m_appDir;
};
