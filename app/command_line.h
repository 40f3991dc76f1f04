// What the program was asked to do on its command line: `oskerra [FILE]`, or register with the
// desktop (--regserver, /regserver), or take that back (--unregserver, /unregserver), or draw a
// document's thumbnail (--thumbnail IN.pan OUT.png [SIZE]).
#pragma once

#include <QString>
#include <QStringList>

namespace oskerra {

struct CommandLine {
    enum class Action { kRun, kRegister, kUnregister, kThumbnail };
    Action action = Action::kRun;
    QString file;  // a document to open, or a photograph to offer in the lens-file dialog; empty for none
    QStringList thumbnail;  // the arguments after --thumbnail: the document, the picture and its size
};

// `arguments` without the program's own name. The registration switch wins wherever it stands;
// the first argument that is not a switch is the file ("--" ends the switches).
CommandLine ParseCommandLine(const QStringList& arguments);

}  // namespace oskerra
