/*
 * Chooses, at program start, the directory where the installation keeps its writable files, and
 * prepares it. ScegliDirectoryDati reads the --dati option, has DirectoryDatiScelta take the first
 * usable candidate, has PreparaDirectoryDati create the directory and copy in the default
 * pictures, and then records the choice with ImpostaDirectoryInstallazione. From then on,
 * DirectoryEseguibile and DirectoryEseguibileReale return that directory. DirectoryProgramma works
 * out, once per process, the folder of the module that holds this code.
 */
#include "Installazione.h"

#include "Percorsi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <dlfcn.h>
#include <sys/stat.h>

namespace piattaforma {

namespace {

// The machine-wide candidate; DirectoryDatiScelta takes it only when it already exists as a
// directory.
const QString DirectorySistema = QStringLiteral("/var/lib/quendra");

// A relative path is made absolute against the current directory: "dati" run from "/home/u"
// becomes "/home/u/dati/".
QString ConBarraFinale(const QString& directory) {
    QString assoluta = QFileInfo(directory).absoluteFilePath();
    if (!assoluta.endsWith(u'/'))
        assoluta += u'/';
    return assoluta;
}

// The default pictures: under share/ beside lib/ in a package, under share/ in a build tree.
QString GraficaPredefinita() {
    // The program directory ends in "/", so "/usr/lib/quendra/" + "../../share/quendra/Grafica"
    // cleans to "/usr/share/quendra/Grafica"; an empty result means there are no defaults to copy.
    const QString programma = DirectoryProgramma();
    for (const QString& relativo : {QStringLiteral("../../share/quendra/Grafica"),
                                    QStringLiteral("../share/quendra/Grafica")}) {
        const QString percorso = QDir::cleanPath(programma + relativo);
        if (QFileInfo(percorso).isDir())
            return percorso;
    }
    return {};
}

bool CopiaGrafica(const QString& origine, const QString& destinazione, QString& errore) {
    // Copied under a temporary name and renamed: a start that ends half-way leaves no
    // "Grafica" with pictures missing.
    const QString provvisoria = destinazione + QStringLiteral(".nuova");
    // Clears what an interrupted earlier copy left behind, so that mkdir can succeed.
    QDir(provvisoria).removeRecursively();
    if (!QDir().mkdir(provvisoria)) {
        errore = QStringLiteral("impossibile creare ") + provvisoria;
        return false;
    }
    const QDir sorgente(origine);
    // Only plain files at the top level are copied; subfolders are not.
    for (const QString& nome : sorgente.entryList(QDir::Files)) {
        if (!QFile::copy(sorgente.filePath(nome), provvisoria + u'/' + nome)) {
            errore = QStringLiteral("impossibile copiare ") + sorgente.filePath(nome);
            return false;
        }
        // The package's files are read-only; the installation's copies are its own.
        QFile::setPermissions(provvisoria + u'/' + nome, QFile::ReadOwner | QFile::WriteOwner |
                                                             QFile::ReadGroup | QFile::WriteGroup |
                                                             QFile::ReadOther);
    }
    // The rename fails when the destination already exists; if another start created it in the
    // meantime, that directory counts as success and this copy is thrown away.
    if (!QDir().rename(provvisoria, destinazione) && !QFileInfo(destinazione).isDir()) {
        errore = QStringLiteral("impossibile creare ") + destinazione;
        return false;
    }
    // After a successful rename the temporary folder is gone, so this only removes the copy that
    // lost the race.
    QDir(provvisoria).removeRecursively();
    return true;
}

} // namespace

QString DirectoryProgramma() {
    static const QString directory = [] {
        Dl_info info{};
        // dladdr on a function of this file names the module that contains it; the canonical path
        // resolves links to that module.
        if (dladdr(reinterpret_cast<void*>(&DirectoryProgramma), &info) == 0 || !info.dli_fname)
            return DirectoryEseguibile();
        return ConBarraFinale(QFileInfo(QFile::decodeName(info.dli_fname)).canonicalPath());
    }();
    return directory;
}

std::optional<QString> OpzioneDati(const QStringList& argomenti) {
    const QString opzione = QStringLiteral("--dati");
    // Index 0 is the program name; the first "--dati" found decides.
    for (qsizetype i = 1; i < argomenti.size(); ++i) {
        if (argomenti[i] == opzione) {
            // {"prog", "--dati"} gives nullopt, while {"prog"} gives an empty text, which means no
            // option.
            if (i + 1 >= argomenti.size() || argomenti[i + 1].isEmpty())
                return std::nullopt;
            return argomenti[i + 1];
        }
        if (argomenti[i].startsWith(opzione + u'=')) {
            const QString directory = argomenti[i].mid(opzione.size() + 1);
            if (directory.isEmpty())
                return std::nullopt;
            return directory;
        }
    }
    return QString();
}

QString DirectoryDatiScelta(const CandidatiDati& candidati) {
    if (!candidati.Opzione.isEmpty())
        return ConBarraFinale(candidati.Opzione);
    if (!candidati.Ambiente.isEmpty())
        return ConBarraFinale(candidati.Ambiente);
    // Without the marker beside the program, the data stays next to it.
    if (!QFileInfo::exists(
            QDir(candidati.Programma).filePath(QString::fromLatin1(MarcaDatiAltrove))))
        return ConBarraFinale(candidati.Programma);
    if (!candidati.Sistema.isEmpty() && QFileInfo(candidati.Sistema).isDir())
        return ConBarraFinale(candidati.Sistema);
    return ConBarraFinale(candidati.Utente);
}

bool PreparaDirectoryDati(const QString& directory, const QString& graficaPredefinita,
                          QString& errore) {
    if (!QFileInfo(directory).isDir() && !QDir().mkpath(directory)) {
        errore = QStringLiteral("impossibile creare la directory ") + directory;
        return false;
    }
    // With the set-group-id bit, umask(0) reads the current mask and the second call clears the
    // group bits: 022 becomes 002. This change applies to the whole process.
    struct stat stato {};
    if (::stat(QFile::encodeName(directory).constData(), &stato) == 0 &&
        (stato.st_mode & S_ISGID)) {
        const mode_t attuale = ::umask(0);
        ::umask(attuale & ~mode_t(070));
    }
    const QString grafica = QDir(directory).filePath(QStringLiteral("Grafica"));
    // An existing "Grafica" is never touched, even if it is incomplete.
    if (graficaPredefinita.isEmpty() || QFileInfo::exists(grafica))
        return true;
    return CopiaGrafica(graficaPredefinita, grafica, errore);
}

bool ScegliDirectoryDati(const QStringList& argomenti, QString& errore) {
    const std::optional<QString> opzione = OpzioneDati(argomenti);
    // Only a "--dati" with no directory is an error; an absent option falls through to the other
    // candidates.
    if (!opzione) {
        errore = QStringLiteral("l'opzione --dati vuole una directory");
        return false;
    }
    const QString programma = DirectoryProgramma();
    const QString directory = DirectoryDatiScelta(
        {*opzione, qEnvironmentVariable("QUENDRA_DATI"), programma, DirectorySistema,
         QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)});
    // Beside the program nothing is prepared: a build tree or a copied installation stays
    // exactly as it is.
    if (directory == programma)
        return true;
    if (!PreparaDirectoryDati(directory, GraficaPredefinita(), errore))
        return false;
    // Recorded so that DirectoryEseguibile returns it unless a test override is set.
    ImpostaDirectoryInstallazione(directory);
    return true;
}

} // namespace piattaforma
