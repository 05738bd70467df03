// Files kept beside the database: the folder of linked files of a record,
// a linked PDF or picture, and the product pictures. Every folder and file
// lives under the linked-files root of the open company (its parameter
// "CarpetaVinculos"; blank: the program's folder, "Vinculos/" and the
// company number). Folder and file names are built from record fields, so
// each level is checked: a level holding a path separator, "." or "..", a
// control character or nothing is refused, and the resolved path (symbolic
// links followed) must stay under the root.
#pragma once

#include <QString>
#include <QStringList>

// The root of linked files of the open company (no trailing separator).
QString LinkedFilesRoot();

// True when the text can be one level of a linked path: not blank, no "/"
// or "\", not "." or "..", no control character.
bool IsSafeLinkName(const QString& name);

// The levels of a relative folder written with "\" (or "/") between
// levels; an empty list for a blank folder. Raises EStop when a level is
// not a safe name.
QStringList LinkedFolderLevels(const QString& relativeFolder);

// The full path of the record's folder: root + "/" + the levels. Raises
// EStop when a level is unsafe or the path leaves the root.
QString LinkedFolderPath(const QString& relativeFolder);
// The full path of a file of the record's folder; the file name is one
// level (checked the same way).
QString LinkedFilePath(const QString& relativeFolder, const QString& fileName);

// True when the path, resolved through the existing part of it (symbolic
// links followed), lies under the root (or is the root itself).
bool IsUnderFolder(const QString& root, const QString& path);

// The question of ExploreLinkedFilesFolder for a missing folder.
QString LinkedFolderMissingQuestion(const QString& relativeFolder);
// The refusal of RemoveLinkedFilesFolder.
const QString& LinkedFilesNotEmptyMessage();

// Opens the record's folder with the desktop's file manager; a missing
// folder is created with its parents after the user's Yes (on No nothing
// happens).
void ExploreLinkedFilesFolder(const QString& relativeFolder);
// Called before a record is deleted: an empty folder is removed, a missing
// one is fine, one that still holds files stops the deletion (EStop).
void RemoveLinkedFilesFolder(const QString& relativeFolder);

// The product picture of a name: every "/" and "\" of the name becomes
// "_"; the images folder (without its trailing separator) + "/" + name +
// ".jpg". Empty for a blank name or a blank folder.
QString ProductImagePath(const QString& imagesFolder, const QString& name);
// The message shown when the images folder is not set.
const QString& ImagesFolderMissingMessage();
