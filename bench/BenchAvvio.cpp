// Prints how long the program takes from its start to the access window shown, against an
// empty Qt window's start that also attaches the same users database through the bare client,
// and against the floor (that window also running the start's statements through the bare
// client and showing one line of text), in the same run: each a new process, started in
// turn, timed until it says its window is painted. The program runs on the demo installation beside
// it (embedded), made with CreaDemo when missing, and on a copy of the demo with 50,000 more users
// (--users); with QUENDRA_SERVER also on a copy whose users database the server holds.

#include "BenchComune.h"

#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Transazione.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace {

double Avvia(const QString& programma, const QStringList& argomenti = {}) {
    QProcess processo;
    processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer orologio;
    orologio.start();
    processo.start(programma, argomenti);
    double ms = -1;
    while (processo.waitForReadyRead(30000)) {
        if (processo.readAll().contains("pronto")) {
            ms = static_cast<double>(orologio.nsecsElapsed()) / 1e6;
            break;
        }
    }
    processo.waitForFinished(30000);
    if (ms < 0 || processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0)
        throw std::runtime_error((programma + QStringLiteral(" did not show its window and end cleanly")).toStdString());
    return ms;
}

void PreparaDemo(const QString& cartella) {
    if (QFile::exists(cartella + QStringLiteral("/user/user.fdb")))
        return;
    if (QProcess::execute(QCoreApplication::applicationDirPath() + QStringLiteral("/CreaDemo"),
                          {cartella}) != 0)
        throw std::runtime_error("CreaDemo could not make the demo installation");
}

// The demo's users and that many more, listed like them.
void AggiungiUtenti(const QString& cartella, int utenti) {
    fb::TDatabase db;
    db.DatabaseName = cartella + QStringLiteral("/user/user.fdb");
    db.Params = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=quillpond")};
    db.Open();
    fb::TTransazione tr(&db);
    fb::TQuery q(&db, &tr);
    q.SQL.Add(
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
            "INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA, UTENTEINATTIVO, PROGETTO) "
            "VALUES (100000 + :I, 'UTENTE' || :I, '', '', '0', 1); I = I + 1; END END")
            .arg(utenti));
    q.ExecSQL();
    tr.Commit();
    db.Close();
}

// A copy of the demo whose users database the server holds: dati.ini beside it names the
// server and the database's path there.
void ServiDaServer(const QString& cartella, const QString& server) {
    QFile dati(cartella + QStringLiteral("/user/dati.ini"));
    const QByteArray testo =
        "[CONFIG]\r\nNome Server=" + QFile::encodeName(server) +
        "\r\nAlias=" + QFile::encodeName(cartella + QStringLiteral("/user/user.fdb")) + "\r\n";
    if (!dati.open(QIODevice::WriteOnly) || dati.write(testo) != testo.size())
        throw std::runtime_error("cannot write the server copy's dati.ini");
}

struct Riga {
    const char* Modo;
    const char* Nome;
    std::vector<double> Nostro{}, Riferimento{}, Pavimento{};
};

// The three starts in turn, the order turned every round.
void Misura(Riga& riga, int giri, const QString& programma, const QStringList& argomenti,
            const QString& vuota, const QString& utenti) {
    const std::function<void()> avvii[] = {
        [&] { riga.Nostro.push_back(Avvia(programma, argomenti)); },
        [&] { riga.Riferimento.push_back(Avvia(vuota, {utenti})); },
        [&] {
            riga.Pavimento.push_back(Avvia(vuota, {utenti, QStringLiteral("--pavimento")}));
        },
    };
    // Once each unmeasured: files in the page cache for all alike.
    Avvia(programma, argomenti);
    Avvia(vuota, {utenti, QStringLiteral("--pavimento")});
    for (int giro = 0; giro < giri; ++giro)
        for (int i = 0; i < 3; ++i)
            avvii[(giro + i) % 3]();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // "--users=n" taken out of the arguments, which the common options do not know.
    int utenti = 50000;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--users=", 8) == 0) {
            utenti = std::atoi(argv[i] + 8);
            for (int j = i; j < argc - 1; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    QCoreApplication app(argc, argv);
    bench::Opzioni o;
    if (!bench::LeggiOpzioni(
            app,
            QStringLiteral("Program start to the access window, against an empty Qt window "
                           "attaching the same users database (--users=n for the big list)."),
            15, o))
        return 2;
    const QString cartella = QCoreApplication::applicationDirPath();
    try {
        PreparaDemo(cartella);
        QTemporaryDir grande;
        PreparaDemo(grande.path());
        AggiungiUtenti(grande.path(), utenti);
        const QString programma = cartella + QStringLiteral("/bench_avvio_quendra");
        const QString vuota = cartella + QStringLiteral("/bench_avvio_vuoto");
        Riga demo{"embedded", "demo"}, molti{"embedded", "many users"}, servita{"server", "demo"};
        Misura(demo, o.Giri, programma, {}, vuota, cartella + QStringLiteral("/user/user.fdb"));
        Misura(molti, o.Giri, programma, {QStringLiteral("--dati"), grande.path()}, vuota,
               grande.path() + QStringLiteral("/user/user.fdb"));
        // Through the server (QUENDRA_SERVER) the bare attach goes to the server as well.
        const QString server = bench::ServerDiProva();
        QTemporaryDir copiaServita;
        if (!server.isEmpty()) {
            PreparaDemo(copiaServita.path());
            ServiDaServer(copiaServita.path(), server);
            Misura(
                servita, o.Giri, programma, {QStringLiteral("--dati"), copiaServita.path()}, vuota,
                server + QLatin1Char(':') + copiaServita.path() + QStringLiteral("/user/user.fdb"));
        }
        std::printf("bench_avvio: a new process until its window is shown and painted, %s "
                    "platform; median of %d "
                    "starts each, taken in turn; many users: the demo and %d more\n\n",
                    qgetenv("QT_QPA_PLATFORM").constData(), o.Giri, utenti);
        std::printf("%-12s %-11s %8s %18s %7s  %-8s %9s %7s\n", "mode", "users", "ours ms",
                    "empty+attach ms", "ratio", "target", "floor ms", "ratio");
        const auto stampa = [](const Riga& riga) {
            const double ms = bench::Mediana(riga.Nostro);
            const double riferimento = bench::Mediana(riga.Riferimento);
            const double pavimento = bench::Mediana(riga.Pavimento);
            std::printf("%-12s %-11s %8.1f %18.1f %7.3f  %-8s %9.1f %7.3f\n", riga.Modo, riga.Nome,
                        ms, riferimento, ms / riferimento, "<= 1.2", pavimento,
                        pavimento / riferimento);
        };
        stampa(demo);
        stampa(molti);
        const double rapporto = bench::Mediana(molti.Nostro) / bench::Mediana(demo.Nostro);
        std::printf("%-12s %-11s %8.1f %18s %7.3f  %s\n", "embedded", "many/demo",
                    bench::Mediana(molti.Nostro), "(ours, demo)", rapporto, "<= 1.5");
        if (!server.isEmpty())
            stampa(servita);
        std::printf("\nours: the program start as Quendra runs it, to the access window (the demo "
                    "beside it; the "
                    "copy with many users through --dati). empty+attach: QApplication, a bare "
                    "attach of the same "
                    "users database through the Firebird client, and an empty QWidget shown the "
                    "same way. floor: the same with the start's statements on the users database "
                    "through the bare client and one line of text in the windows' font, what no "
                    "start in the program's order can skip.\n");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
