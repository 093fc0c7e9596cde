// Qt's own texts (the buttons of message boxes and file dialogs, the
// command line's help) in Japanese, as the programs' own texts are.
#pragma once

class QCoreApplication;

namespace nolvar {

// Loads Qt's Japanese translation (qtbase_ja.qm) into `app`: from the
// folder "translations" beside the program (the Windows zip), else from
// Qt's own translations folder (on Debian, the package
// qt6-translations-l10n). Returns false when neither has it; Qt's texts
// then stay English.
bool InstallQtJapanese(QCoreApplication& app);

}  // namespace nolvar
