// Splitting a parameter file's full name into its folder and its name.
#pragma once

#include <QString>

namespace nolvar {

// At the last separator of `text` (counting from the end), sets `dir` to
// the characters before it and `file` to the characters after it; "C:\p.txt"
// gives "C:" and "p.txt". The separator is "\", and on systems other than
// Windows also "/". Without a separator, `dir` and `file` keep their values.
void SplitDirFile(const QString& text, QString& dir, QString& file);

}  // namespace nolvar
