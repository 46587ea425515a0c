// Saved web pages with recipe data, opened or dropped on the editor: each
// recipe becomes a new card of the open package.
#include "packeditor.h"

#include "FromWebCommand.h"
#include "TextImport.h"
#include "WebRecipe.h"
#include "packdata.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>

void TBinderDesk::importWebRecipes(const QStringList &paths)
{
    if (!m_doc || !m_doc->isPackageOpen() || m_doc->isSaving())
        return;
    const WebRecipe::CategoryValues categories = FromWebCommand::categoryValues(ProgramDir);
    QStringList made;
    QStringList notes;
    QString clipText;
    for (const QString &path : paths) {
        if (TextImport::isTextFile(path) || !TextImport::isImportableFile(path))
            continue;
        WebRecipe::PageRecipes page;
        // A page that cannot be read is reported by the clip area already.
        if (!WebRecipe::readPageFile(path, m_cleanerTables, categories, &page))
            continue;
        const QString file = QFileInfo(path).fileName();
        for (const QString &note : std::as_const(page.notes))
            notes << QStringLiteral("“%1”：%2").arg(file, note);
        for (const WebRecipe::Card &card : std::as_const(page.cards)) {
            TRecipeDataSet *recipe = m_doc->MainPackage;
            // A new card nobody has typed into yet takes the first recipe.
            if (recipe->state() != TRecipeDataSet::Insert || recipe->hasUserChanges())
                m_doc->actNewRecord();
            recipe->setFieldValue(u"name", card.name);
            recipe->setFieldValue(u"source", card.source);
            recipe->setFieldValue(u"cooking", card.cooking);
            recipe->setFieldValue(u"tip", card.tip);
            // Where the page says nothing the package's defaults stay.
            const std::pair<const char16_t *, const QString *> categoryFields[] = {
                {u"time", &card.time}, {u"style", &card.style}, {u"stype", &card.stype}, {u"ctype", &card.ctype},
                {u"taste", &card.taste}, {u"season", &card.season}, {u"from", &card.from}};
            for (const auto &[field, value] : categoryFields) {
                if (!value->isEmpty())
                    recipe->setFieldValue(QStringView(field), *value);
            }
            recipe->post();
            made << card.name;
            if (!card.overflow.isEmpty())
                clipText += QStringLiteral("【%1】放不下的内容：\n%2\n").arg(card.name, QString(card.overflow).remove(u'\r'));
            if (!card.picture.isEmpty())
                clipText += QStringLiteral("【%1】网页里的图片：%2\n").arg(card.name, QDir::toNativeSeparators(card.picture));
        }
    }
    if (made.isEmpty() && notes.isEmpty())
        return;
    loadRecord();
    if (!clipText.isEmpty())
        MemoClip->setPlainText(clipText + QLatin1Char('\n') + MemoClip->toPlainText());
    QString message;
    if (!made.isEmpty())
        message = QStringLiteral("从网页里读出了%1个菜谱，已做成新的菜谱卡片：%2。")
                      .arg(made.size())
                      .arg(made.join(QStringLiteral("、")));
    if (!clipText.isEmpty())
        message += QStringLiteral("\n超出字段长度的文字和网页图片的位置放在了右边剪贴区的最上面。");
    if (!notes.isEmpty())
        message += QStringLiteral("\n\n请注意：\n") + notes.join(u'\n');
    // Recipes were made: a notice, whatever the notes add. Only a page that
    // gave nothing but problems is reported as an error.
    const auto &box = made.isEmpty() ? showError : m_doc->showNotice;
    if (box)
        box(message.trimmed());
}
