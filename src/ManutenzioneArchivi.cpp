// Adds to a users database or a company archive the indexes the program's statements work
// best with on big tables (see db/Indici.h), and says what it added. Run again, it adds
// nothing. The program works without them: it never changes a customer's schema by itself.

#include "db/Indici.h"
#include "fb/Database.h"
#include "fb/Errore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

// An installation directory stands for its users database; anything else is a database name
// as the engine takes it (a path, or "server:path").
QString NomeDatabase(const QString& argomento) {
    const QFileInfo info(argomento);
    if (info.isDir())
        return info.absoluteFilePath() + QStringLiteral("/user/user.fdb");
    return argomento;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser opzioni;
    opzioni.setApplicationDescription(QStringLiteral(
        "Adds the indexes Quendra's statements need on big call logs and semaphore tables "
        "to users databases and company archives; an index already there is left alone."));
    opzioni.addHelpOption();
    const QCommandLineOption utente(QStringLiteral("utente"),
                                    QStringLiteral("Database login (SYSDBA)."),
                                    QStringLiteral("nome"), QStringLiteral("SYSDBA"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Its password."),
                                      QStringLiteral("password"), QStringLiteral("quillpond"));
    opzioni.addOption(utente);
    opzioni.addOption(password);
    opzioni.addPositionalArgument(
        QStringLiteral("database"),
        QStringLiteral("An installation directory (its user/user.fdb), a users database "
                       "or a company archive; several may be given."),
        QStringLiteral("<database>..."));
    opzioni.process(app);
    if (opzioni.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(opzioni.helpText()));
        return 2;
    }

    int esito = 0;
    for (const QString& argomento : opzioni.positionalArguments()) {
        const QString nome = NomeDatabase(argomento);
        fb::TDatabase database;
        database.DatabaseName = nome;
        database.Params = {QStringLiteral("user_name=") + opzioni.value(utente),
                           QStringLiteral("password=") + opzioni.value(password)};
        try {
            database.Open();
            const QStringList aggiunti = AggiungiIndiciMancanti(database);
            if (aggiunti.isEmpty())
                std::printf("%s: nothing to add\n", qPrintable(nome));
            for (const QString& riga : aggiunti)
                std::printf("%s: added %s\n", qPrintable(nome), qPrintable(riga));
        } catch (const fb::EErroreDB& errore) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(nome), qPrintable(errore.Messaggio()));
            esito = 1;
        }
        database.Close();
    }
    return esito;
}
