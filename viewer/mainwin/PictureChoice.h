#pragma once

#include <QString>

// A recipe's picture as the picture map (picture.ini, section [File], one
// key per recipe name) keeps it: "\" and a file name inside the program's
// picture folder, or the full path of a file elsewhere.
namespace PictureChoice {

// The picture folder of the program folder `appDir`, ending in '/'.
QString pictureFolder(const QString &appDir);

// The map value for `file` when it already lies in `pictureFolder` ("\" +
// its name), or empty. Folder names are compared without regard to case,
// as the map was written on systems that ignore it; the file must then be
// reachable under its name in the picture folder.
QString valueInFolder(const QString &file, const QString &pictureFolder);

// Whether `file` is a picture the page can show: a plain file whose
// content (not its name) reads as PNG, JPEG, GIF, BMP, WebP or SVG. False
// with the reason in `error` otherwise.
bool isShowablePicture(const QString &file, QString *error = nullptr);

// Copies `file` into `folder`. A file of the same name there is kept and
// the copy gets the first free name of the form "name (2).ext". Returns
// the copy's file name, or empty with the system's reason.
QString copyKeepingBoth(const QString &file, const QString &folder, QString *error = nullptr);

// Sets the picture of recipe `name` to `value`, replacing an earlier one.
bool storePicture(const QString &appDir, const QString &name, const QString &value,
                  QString *error = nullptr);

} // namespace PictureChoice
