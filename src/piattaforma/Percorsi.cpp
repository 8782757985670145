/*
 * Translates between Windows drive paths and Linux paths, using the links "c:", "d:", ... in the
 * "dosdevices" folder of the installation directory, and answers simple file questions on paths in
 * either form. It keeps two process-wide settings: the installation directory chosen at start and
 * a test override. DirectoryEseguibile returns the override first, then the installation, then the
 * folder of the executable. PercorsoNativo swaps a drive letter for its link target, or "/" for
 * Z:. PercorsoConUnita goes the other way: it resolves links on both sides, then picks the drive
 * with the longest root that holds the path. The existence helpers pass every path through
 * PercorsoNativo first.
 */
#include "Percorsi.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace piattaforma {

namespace {

// The test override; empty means it is not set.
QString& DirectoryImpostata() {
    static QString directory;
    return directory;
}

QString ConBarraFinale(QString directory) {
    if (!directory.endsWith(u'/'))
        directory += u'/';
    return directory;
}

bool EUnSeparatore(QChar c) {
    return c == u'/' || c == u'\\';
}

bool EUnaLettera(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// "X:" followed by a separator or by nothing.
bool IniziaConUnita(const QString& percorso) {
    // "C:" and "C:\x" qualify, but "C:x" does not, so PercorsoNativo leaves a drive-relative path
    // as it is.
    return percorso.size() >= 2 && EUnaLettera(percorso[0]) && percorso[1] == u':' &&
           (percorso.size() == 2 || EUnSeparatore(percorso[2]));
}

QString LeggiCartellaUnita() {
    return DirectoryEseguibile() + QStringLiteral("dosdevices/");
}

// Wine names the links in lower case; one named in upper case by hand counts as well.
std::optional<QString> LeggiRadiceDaCollegamento(QChar lettera) {
    // If both "c:" and "C:" exist, the lower-case link wins.
    for (const QChar forma : {lettera.toLower(), lettera.toUpper()}) {
        const QFileInfo collegamento(LeggiCartellaUnita() + forma + u':');
        // A link whose target is missing still counts, so a drive that is not ready still maps.
        if (collegamento.isSymLink())
            return collegamento.symLinkTarget();
    }
    return std::nullopt;
}

std::optional<QString> TrovaRadiceUnita(QChar lettera) {
    if (auto radice = LeggiRadiceDaCollegamento(lettera))
        return radice;
    // Reached only when there is no "z:" link.
    if (lettera.toLower() == u'z')
        return QStringLiteral("/");
    return std::nullopt;
}

// The rest still starts with the separator that IniziaConUnita required: root "/srv/c/" with
// "/user/" gives "/srv/c/user/".
QString UnisciARadice(QString radice, const QString& resto) {
    if (resto.isEmpty())
        return radice;
    while (radice.endsWith(u'/'))
        radice.chop(1);
    return radice + resto;
}

// The resolved form of a path, so that links in a drive's root do not hide a match.
QString RendiCanonico(const QString& percorso) {
    const QString canonico = QFileInfo(percorso).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist; cleanPath then at least removes
    // "." and "..".
    return canonico.isEmpty() ? QDir::cleanPath(percorso) : canonico;
}

bool StaSottoRadice(const QString& directory, const QString& radice) {
    // The match must end at a path component: "/srv/c" holds "/srv/c/x" but not "/srv/cd".
    if (radice == u'/')
        return true;
    return directory == radice || directory.startsWith(radice + u'/');
}

QString& DirectoryInstallazione() {
    static QString directory;
    return directory;
}

} // namespace

QString DirectoryEseguibileReale() {
    // Read once, from the link the kernel keeps to the running executable.
    static const QString eseguibile = ConBarraFinale(
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath());
    const QString& scelta = DirectoryInstallazione();
    return scelta.isEmpty() ? eseguibile : scelta;
}

void ImpostaDirectoryInstallazione(const QString& directory) {
    DirectoryInstallazione() = directory.isEmpty() ? QString() : ConBarraFinale(directory);
}

QString DirectoryEseguibile() {
    const QString& impostata = DirectoryImpostata();
    return impostata.isEmpty() ? DirectoryEseguibileReale() : impostata;
}

void ImpostaDirectoryEseguibile(const QString& directory) {
    DirectoryImpostata() = directory.isEmpty() ? QString() : ConBarraFinale(directory);
}

QString PercorsoNativo(const QString& percorso) {
    QString risultato = percorso;
    risultato.replace(u'\\', u'/');
    if (!IniziaConUnita(risultato))
        return risultato;
    // With no link and no Z:, "Q:\a" comes back as "Q:/a", because the backslashes were already
    // turned into slashes.
    const std::optional<QString> radice = TrovaRadiceUnita(risultato[0]);
    if (!radice)
        return risultato;
    return UnisciARadice(*radice, risultato.mid(2));
}

namespace {

struct Unita {
    QString Lettera; // upper case
    QString Radice;  // canonical
};

// The drive whose root holds the directory (canonical): the longest root; on a tie the
// first letter in order keeps it.
std::optional<Unita> UnitaCheContiene(const QString& directory) {
    // Entries come sorted by name, and the strict ">" below keeps the earlier letter on a tie.
    std::optional<Unita> trovata;
    const QFileInfoList voci =
        QDir(LeggiCartellaUnita()).entryInfoList(QDir::AllEntries | QDir::System, QDir::Name);
    for (const QFileInfo& voce : voci) {
        const QString nome = voce.fileName();
        // Skips anything that is not a link named with a letter and a colon.
        if (nome.size() != 2 || !EUnaLettera(nome[0]) || nome[1] != u':' || !voce.isSymLink())
            continue;
        const QString radice = RendiCanonico(voce.symLinkTarget());
        if (StaSottoRadice(directory, radice) && (!trovata || radice.size() > trovata->Radice.size()))
            trovata = Unita{nome.left(1).toUpper(), radice};
    }
    return trovata;
}

// The path with its existing directories resolved; what is still to be made keeps its names.
// The nearest existing folder is the one resolved, however deep the missing part: a drive
// root reached through a link must still hold a folder not yet made.
QString CanonicoFinoAlFile(const QString& percorso) {
    const QFileInfo info(percorso);
    if (info.exists())
        return RendiCanonico(percorso);
    // "/a/b/c.txt" with only "/a" existing: the missing part grows to "b/c.txt" and "/a" is the
    // folder that gets resolved.
    QString mancante = info.fileName();
    QString directory = info.absolutePath();
    // Stops at "/", so the walk always ends.
    while (directory != u'/' && !QFileInfo::exists(directory)) {
        const QFileInfo superiore(directory);
        mancante.prepend(superiore.fileName() + u'/');
        directory = superiore.absolutePath();
    }
    directory = RendiCanonico(directory);
    return (directory.endsWith(u'/') ? directory : directory + u'/') + mancante;
}

} // namespace

QString PercorsoConUnita(const QString& percorso) {
    QString conBarre = percorso;
    conBarre.replace(u'\\', u'/');
    // A path that already has a drive, or a relative one, only gets backslashes.
    if (IniziaConUnita(conBarre) || !conBarre.startsWith(u'/'))
        return QString(percorso).replace(u'/', u'\\');
    // Canonical forms drop a trailing "/"; it is added back so a directory stays marked as one.
    const bool directoryFinale = conBarre.endsWith(u'/');
    QString canonico = CanonicoFinoAlFile(conBarre);
    if (directoryFinale && !canonico.endsWith(u'/'))
        canonico += u'/';
    QString lettera;
    QString resto;
    if (const std::optional<Unita> unita = UnitaCheContiene(canonico)) {
        lettera = unita->Lettera;
        // A drive rooted at "/" keeps the whole path: "/home/x" becomes "\home\x" after its
        // letter.
        resto = unita->Radice == u'/' ? canonico : canonico.mid(unita->Radice.size());
    } else if (!LeggiRadiceDaCollegamento(u'z')) {
        lettera = QStringLiteral("Z");
        resto = canonico;
    } else {
        return QString(percorso).replace(u'/', u'\\');
    }
    // The rest is empty when the path is a drive root itself: "/srv/c" under C: gives "C:\".
    if (!resto.startsWith(u'/'))
        resto.prepend(u'/');
    return lettera + u':' + resto.replace(u'/', u'\\');
}

QString LetteraUnitaProgramma() {
    const std::optional<Unita> unita = UnitaCheContiene(RendiCanonico(DirectoryEseguibile()));
    return unita ? unita->Lettera : QStringLiteral("Z");
}

QStringList UnitaDisponibili() {
    QStringList lettere;
    const QFileInfoList voci =
        QDir(LeggiCartellaUnita()).entryInfoList(QDir::AllEntries | QDir::System, QDir::Name);
    for (const QFileInfo& voce : voci) {
        const QString nome = voce.fileName().toLower();
        // Case is folded before the check, so "c:" and "C:" count as one drive.
        if (nome.size() == 2 && EUnaLettera(nome[0]) && nome[1] == u':' && voce.isSymLink() &&
            !lettere.contains(nome.left(1)))
            lettere << nome.left(1);
    }
    if (!lettere.contains(QStringLiteral("z")))
        lettere << QStringLiteral("z");
    lettere.sort();
    return lettere;
}

bool PercorsoCompleto(const QString& percorso) {
    const auto separatore = [](QChar c) { return c == u'\\' || c == u'/'; };
    if (percorso.isEmpty())
        return false;
    if (separatore(percorso[0]))
        return true;
    // "C:\x" is complete, but "C:x" is relative to that drive's current folder.
    if (percorso.size() >= 3 && percorso[0].isLetter() && percorso[1] == u':')
        return separatore(percorso[2]);
    // "SRV:ALIAS" has its colon at 3, so it counts as complete; "SRV:" has nothing after the
    // colon, and "C:" falls here with its colon at 1, so neither does.
    const qsizetype duePunti = percorso.indexOf(u':');
    return duePunti >= 2 && duePunti + 1 < percorso.size();
}

bool DirectoryEsiste(const QString& percorso) {
    return !percorso.isEmpty() && QFileInfo(PercorsoNativo(percorso)).isDir();
}

bool CreaDirectory(const QString& percorso) {
    return !percorso.isEmpty() && QDir().mkdir(PercorsoNativo(percorso));
}

bool FileEsiste(const QString& percorso) {
    if (percorso.isEmpty())
        return false;
    const QFileInfo info(PercorsoNativo(percorso));
    return info.exists() && !info.isDir();
}

} // namespace piattaforma
