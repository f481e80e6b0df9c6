#pragma once

class QCoreApplication;

namespace vorlane {

// Qt's own texts in Brazilian Portuguese, whatever the system's language: the standard
// buttons of message boxes, the file dialogs, the text boxes' context menu, the command-line
// parser's messages. Loaded from Qt's translations folder (qtbase_pt_BR.qm); false when it
// is missing, and Qt's texts stay English. The translator lives as long as app.
bool installQtTranslation(QCoreApplication &app);

} // namespace vorlane
