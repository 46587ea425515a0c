#pragma once

#include "CookbookRow.h"
#include "HtmlFunc_short.h"

#include <QString>

// The two forms in which a recipe reaches the user: its page (filled from
// the page template) and its plain text (saved to a file or copied). Both
// read the current recipe row; the ingredient and method texts are
// unscrambled and decoded from GBK here.
//
// `appDir` is the program folder (picture.ini and picture/ lie there); a
// trailing '/' is optional.

// `servings` is the factor the reader chose for the shown page (×1 shows
// the recipe as stored): the amounts of the ingredients are multiplied and
// every output says the factor once at its top. The row is never changed.

// The placeholder pairs of a recipe page, in the order they are applied.
// Field texts are cleaned by PageSanitizer; the style sheet path and the
// picture come from the program's own settings and are used as they are.
PlaceholderPairs RecipePagePairs(const CookbookRow &row, bool withDetails,
                                 const QString &cssPath, const QString &appDir,
                                 double servings = 1);

// The recipe page as text. The page view gets its GBK encoding.
QString BuildRecipePage(const CookbookRow &row, bool withDetails,
                        const QString &cssPath, const QString &appDir,
                        double servings = 1);

// The recipe page as one file to keep or pass on, in UTF-8: the style
// sheet at `cssPath` written into the page, the picture carried in it as
// data, and the dish name as the page's title. Nothing in it points at a
// file of this machine.
QString BuildStandalonePage(const CookbookRow &row, bool withDetails,
                            const QString &cssPath, const QString &appDir, double servings = 1);

// Writes BuildStandalonePage to `fileName`; false with the reason when the
// file cannot be written, which then stays as it was.
bool SaveStandalonePage(const QString &fileName, const CookbookRow &row, bool withDetails,
                        const QString &cssPath, const QString &appDir, QString *error = nullptr,
                        double servings = 1);

// The picture element of a recipe, or empty when it has no picture.
QString PictureTag(const QString &appDir, const QString &name);

// The picture file of a recipe from the picture map, when that file exists.
// A value "\file" names a file in the picture folder; any other value is a
// path used as it is.
QString FindRecipePicture(const QString &appDir, const QString &name);

// The recipe as plain text: name, empty line, [six category lines, empty
// line,] ingredients label, ingredients, empty line, method label, method;
// CR LF after each entry.
// With servings other than ×1 the line after the name says the factor.
QString RecipeToText(const CookbookRow &row, bool withDetails, double servings = 1);

// Writes RecipeToText to `fileName`, creating or replacing it: GBK, CR LF
// after every line, no byte-order mark. False with the system's reason when
// the file cannot be created; nothing is written then.
bool SaveRecipeAsText(const QString &fileName, const CookbookRow &row, bool withDetails,
                      QString *error = nullptr, double servings = 1);

// Puts RecipeToText on the clipboard as plain text (needs a GUI
// application; does nothing without one).
void CopyRecipeText(const CookbookRow &row, bool withDetails, double servings = 1);

// The style sheet setting is written as on the system the settings came
// from: "Style\softgreen.css", relative to the program folder, or a full
// path with backslashes. Turns it into an existing file on a file system
// that tells case apart: '\' becomes '/', and when the path does not exist
// as written each part is matched without regard to case against what is
// on disk. Returns the path found, or the converted one when none matches.
QString ResolveStylePath(const QString &appDir, const QString &cssfileSetting);
