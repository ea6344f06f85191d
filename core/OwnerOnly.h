#pragma once

#include <QString>

// The profile's files hold station passwords: its folder and files are the owner's alone,
// whatever the process's file-creation mask.
namespace OwnerOnly {

// Creates the folder (with its parents) when missing, the new folder the owner's alone; an
// existing folder is left as it is (it may be anyone's, a temporary folder say).
bool makeFolder(const QString &path);
// An existing file is given to the owner alone; a missing one is created empty that way.
bool makeFile(const QString &path);
// An existing file is given to the owner alone; a missing one stays missing.
void restrictFile(const QString &path);

} // namespace OwnerOnly
