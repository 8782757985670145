#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace piattaforma {

// Where the program's own files are: the directory of the core library, where the program,
// the libraries shipped with it and, in a package, the marker below sit.
QString DirectoryProgramma();

// A package lays the program out read-only and puts this file beside it: the installation's
// writable files (user/, NOMIDIT/, dati.ini, dosdevices/, Grafica/) then live elsewhere.
inline constexpr char MarcaDatiAltrove[] = "dati-altrove";

// The directory the administrator chose with "--dati <dir>" or "--dati=<dir>"; empty when
// the option is not given, nullopt when it is given without a directory.
std::optional<QString> OpzioneDati(const QStringList& argomenti);

struct CandidatiDati {
    QString Opzione;   // --dati
    QString Ambiente;  // QUENDRA_DATI
    QString Programma; // the program's own directory
    QString Sistema;   // shared by the machine's users, set up by the administrator
    QString Utente;    // the user's own data directory
};

// The installation's writable directory, with a trailing "/". The administrator's choice
// wins; a program without the marker (a build tree, a copied installation) keeps its data
// beside itself, as it always did; a packaged one uses the machine's directory when the
// administrator made it, else the user's own.
QString DirectoryDatiScelta(const CandidatiDati& candidati);

// Makes the data directory when missing and, when it has no "Grafica", copies the default
// pictures into it. A directory shared through its group (set-group-id) gets the files
// this process creates group-writable, so that its other users can open them. The reason
// of a failure goes to errore.
bool PreparaDirectoryDati(const QString& directory, const QString& graficaPredefinita,
                          QString& errore);

// At the program start: chooses the data directory, prepares it and makes it the
// installation every process of it agrees on (DirectoryEseguibileReale).
bool ScegliDirectoryDati(const QStringList& argomenti, QString& errore);

} // namespace piattaforma
