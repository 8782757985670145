// Prints how an office's server holds up under many workstations: N processes of the real
// program (bench_postazione), each logged in as its own user through the loopback server
// behind a latency link, working for a while with pauses between actions: the critical
// window and a plain window launched, their own customer edited and saved, F9 between two
// companies, F8 and a new login. Runs 1, 10 and 50 workstations by default
// (--workstations=n,n,...), then checks what the run left: no critical window open twice at
// once in a company, every semaphore taken by an opening, none left taken, no session left
// open, every reported save in the archive. Needs QUENDRA_SERVER.

#include "BenchComune.h"
#include "CollegamentoLento.h"

#include "app/Applicazione.h"
#include "fb/Errore.h"
#include "fb/Valori.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

namespace {

using bench::Libreria;
using fb::Quota;

// Export name of the critical window: it is menu entry 2's function, the FORM of both semaphore
// rows in each archive, and the FORM Verifica counts SEMAFORIF rows by, so all three must agree.
const QString Critica = QStringLiteral("ApriX");
const QString Anagrafiche = QStringLiteral("Anagrafiche.so");
// Paired by index with Archivi: company Ditte[d] works on Archivi[d], both in the users'
// TABNORVANE rows and in the checks of Verifica.
const QStringList Ditte{QStringLiteral("ALFA"), QStringLiteral("BETA")};
const QStringList Archivi{QStringLiteral("archivio/archivio.fdb"),
                          QStringLiteral("archivio2/archivio.fdb")};
// Customers loaded into each of the two archives.
constexpr int Clienti = 1000;

// Defaults match those LeggiImpostazioni gives its options, which overwrite every field.
struct Impostazioni {
    std::vector<int> Postazioni{1, 10, 50};
    int Secondi = 120;
    int PausaMin = 1000, PausaMax = 3000;
    double RttMs = 5;
};

// Zero-padded to two digits, e.g. 7 gives POSTAZIONE_07; workstations are limited to 1-99, so
// every name has the same length.
QString NomeUtente(int i) {
    return QStringLiteral("POSTAZIONE_%1").arg(i, 2, 10, QLatin1Char('0'));
}

QString Voce(int menu, const QString& descrizione, const QString& dll, const QString& funzione) {
    return bench::IstruzioneVoce(menu, descrizione, dll, funzione);
}

// One program with the three entries the workstations use; every user may enter both
// companies, each with its own archive.
QStringList IstruzioniUtenti(int postazioni, const QStringList& fileArchivi) {
    // Every user shares profile 1, program 1 and project 1; entry 1 has no function and only heads
    // the menu.
    QStringList istruzioni{
        QStringLiteral("INSERT INTO PROFILI (CODICE, LIVELLOPREDEFINITO) VALUES (1, 1)"),
        QStringLiteral("INSERT INTO PROGRAMMI (CODICE, DESCRIZIONE) VALUES (1, 'Programma')"),
        QStringLiteral("INSERT INTO DETTPROGETTI (PROGETTO, PROGRAMMA) VALUES (1, 1)"),
        Voce(1, QStringLiteral("Funzioni"), Libreria, {}),
        Voce(2, QStringLiteral("Registro"), Libreria, Critica),
        Voce(3, QStringLiteral("Elenco"), Libreria, QStringLiteral("ApriSempliceX")),
        Voce(4, QStringLiteral("Clienti"), Anagrafiche, QStringLiteral("ApriClientiX"))};
    // User codes run 1..postazioni, and each user's starting company is Ditte[0].
    for (int i = 1; i <= postazioni; ++i) {
        istruzioni.append(
            QStringLiteral(
                "INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA, ACCESSONORVANE, "
                "PROFILOSICUREZZA, PROGETTO) VALUES (%1, %2, NULL, %3, '1', 1, 1)")
                .arg(i)
                .arg(Quota(NomeUtente(i)), Quota(Ditte[0])));
        // One row per company, PROGRESSIVO 1 and 2 in Ditte's order, each holding the file of that
        // company's archive.
        for (int d = 0; d < Ditte.size(); ++d)
            istruzioni.append(
                QStringLiteral("INSERT INTO TABNORVANE (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, "
                               "PROGRESSIVO) VALUES (%1, %2, 'Archivio', %3, %4)")
                    .arg(i)
                    .arg(Quota(Ditte[d]), Quota(fileArchivi[d]))
                    .arg(d + 1));
    }
    return istruzioni;
}

// The critical window may not be open twice: it is specially observed and has a link row.
QStringList IstruzioniArchivio() {
    // Both archives get the same customers and the same semaphore rows, so either company behaves
    // alike.
    return bench::IstruzioniClienti(Clienti) +
           QStringList{
               QStringLiteral("INSERT INTO SEMAFORIFCRITICHE (DLL, FORM, OSSERVATASPECIALE) VALUES "
                              "(%1, %2, 1)")
                   .arg(Quota(Libreria), Quota(Critica)),
               QStringLiteral("INSERT INTO SEMAFORIFCRITICHECOLL (DLLPRIN, FORMPRIN, DLLCOLLEGATA, "
                              "FORMCOLLEGATA) VALUES (%1, %2, 'Altra.so', 'AltraX')")
                   .arg(Quota(Libreria), Quota(Critica))};
}

// ---- what the workstations wrote -------------------------------------------------------------

struct Intervallo {
    // Opening and closing instants as a workstation reported them; Verifica only compares them
    // with each other.
    qint64 Da = 0, A = 0;
    QString Utente;
};

struct Raccolta {
    // Keys are the operation names Leggi builds, which Stampa looks up through Operazioni.
    std::map<QString, std::vector<double>> Tempi; // by operation
    int CriticheAperte = 0, CriticheRifiutate = 0;
    std::map<QString, std::vector<Intervallo>> Critiche; // by company
    // Keyed by company and customer code; a later report for the same pair replaces the earlier
    // one, so only the last name read is checked against the archive.
    std::map<std::pair<QString, int>, QString> UltimoSalvato;
    // F8 leaves the session of the user who leaves open; the program's close ends the last.
    std::set<QString> SessioniLasciate, SessioniFinali;
    // Sum of the counts the workstations report on their "errori" lines.
    int Errori = 0;
    QStringList Guasti; // workstations that did not end as they should
};

// Parses one workstation's standard output: each line is words split on single spaces, the first
// choosing the kind; unknown or empty lines are skipped, and missing words read as empty or zero
// through value().
void Leggi(const QString& utente, const QByteArray& uscita, Raccolta& r) {
    bool finita = false;
    QString sessione;
    for (const QByteArray& riga : uscita.split('\n')) {
        const QStringList parti = QString::fromUtf8(riga).split(u' ');
        const QString& tipo = parti.value(0);
        // "lancio <kind> <ms> <result>": any kind but "critica" counts as plain, and any result
        // but "aperta" counts as refused.
        if (tipo == QStringLiteral("lancio")) {
            r.Tempi[QStringLiteral("launch ") +
                    (parti.value(1) == QStringLiteral("critica") ? "critical" : "plain")]
                .push_back(parti.value(2).toDouble());
            if (parti.value(1) == QStringLiteral("critica"))
                ++(parti.value(3) == QStringLiteral("aperta") ? r.CriticheAperte
                                                              : r.CriticheRifiutate);
        } else if (tipo == QStringLiteral("login")) {
            r.Tempi[QStringLiteral("login")].push_back(parti.value(1).toDouble());
        } else if (tipo == QStringLiteral("sessione")) {
            // A new session while one is recorded means the earlier one was left open by F8, which
            // Verifica allows.
            if (!sessione.isEmpty())
                r.SessioniLasciate.insert(sessione);
            sessione = parti.value(1);
        } else if (tipo == QStringLiteral("clienti")) {
            r.Tempi[QStringLiteral("open customers")].push_back(parti.value(1).toDouble());
        } else if (tipo == QStringLiteral("salva")) {
            r.Tempi[QStringLiteral("save")].push_back(parti.value(1).toDouble());
        } else if (tipo == QStringLiteral("ditta")) {
            r.Tempi[QStringLiteral("F9")].push_back(parti.value(1).toDouble());
        } else if (tipo == QStringLiteral("salvato")) {
            // The saved name may hold spaces, so every word from the fourth on is joined back.
            r.UltimoSalvato[{parti.value(1), parti.value(2).toInt()}] = parti.mid(3).join(u' ');
        } else if (tipo == QStringLiteral("critica")) {
            r.Critiche[parti.value(1)].push_back(
                {parti.value(2).toLongLong(), parti.value(3).toLongLong(), utente});
        } else if (tipo == QStringLiteral("errori")) {
            r.Errori += parti.value(1).toInt();
        } else if (tipo == QStringLiteral("fine")) {
            // Ended only if a "fine" line reports 0; a process killed before writing one is listed
            // as broken.
            finita = parti.value(1) == QStringLiteral("0");
        }
    }
    // The session still current at the end must have been closed when the program closed.
    if (!sessione.isEmpty())
        r.SessioniFinali.insert(sessione);
    if (!finita)
        r.Guasti.append(utente);
}

// Nearest rank: with 10 values, p95 gives ceil(9.5)-1 = index 9, the largest, and p50 gives
// ceil(5)-1 = index 4; the copy is sorted, the caller's vector untouched.
double Percentile(std::vector<double> valori, double p) {
    if (valori.empty())
        return 0;
    std::sort(valori.begin(), valori.end());
    const auto indice =
        static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(valori.size()))) - 1;
    return valori[std::min(indice, valori.size() - 1)];
}

// ---- the run ------------------------------------------------------------------------------------

class Esecuzione {
public:
    // The first archive is the installation's own, the second is created; users and archive
    // contents are written before any workstation starts.
    Esecuzione(const QString& server, const Impostazioni& imp, int postazioni)
        : imp_(imp), postazioni_(postazioni), installazione_(server) {
        QStringList fileArchivi{installazione_.FileArchivio(),
                                installazione_.CreaArchivio(Archivi[1])};
        installazione_.Utenti(IstruzioniUtenti(postazioni, fileArchivi));
        for (const QString& archivio : Archivi)
            installazione_.Esegui(archivio, IstruzioniArchivio());
        // Beside the installation, where the loader looks for a bare file name.
        for (const QString& libreria : {Libreria, Anagrafiche})
            if (!QFile::copy(QCoreApplication::applicationDirPath() + QLatin1Char('/') + libreria,
                             installazione_.Directory() + libreria))
                throw std::runtime_error("cannot copy " + libreria.toStdString() +
                                         " beside the installation");
    }

    // Starts every workstation, then waits for them in start order and parses each one's output
    // once it has ended.
    Raccolta Esegui() {
        const QString programma =
            QCoreApplication::applicationDirPath() + QStringLiteral("/bench_postazione");
        std::vector<std::unique_ptr<QProcess>> processi;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // Qt's own, private to the run.
        const QString runtime = installazione_.Directory() + QStringLiteral("runtime");
        QDir().mkpath(runtime);
        // Qt expects its runtime directory to be accessible to its owner only.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ambiente.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // Started a little apart, as an office's morning: never fifty program starts at once.
        const int distanza = std::min(200, 10000 / postazioni_);
        for (int i = 1; i <= postazioni_; ++i) {
            auto processo = std::make_unique<QProcess>();
            processo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            processo->setProcessEnvironment(ambiente);
            // Arguments in the order the workstation program reads them: installation directory,
            // user, run length, 1000+i, pause minimum and maximum.
            processo->start(programma,
                            {installazione_.Directory(), NomeUtente(i),
                             QString::number(imp_.Secondi), QString::number(1000 + i),
                             QString::number(imp_.PausaMin), QString::number(imp_.PausaMax)});
            processi.push_back(std::move(processo));
            QThread::msleep(static_cast<unsigned long>(distanza));
        }
        Raccolta r;
        // The run's length plus 120 s, in ms; each wait has this limit by itself, but the
        // processes run together, so later waits mostly find theirs already ended.
        const int limite = (imp_.Secondi + 120) * 1000;
        for (int i = 0; i < postazioni_; ++i) {
            QProcess& p = *processi[static_cast<std::size_t>(i)];
            // A killed process writes no "fine 0", so Leggi reports it as not ended cleanly.
            if (!p.waitForFinished(limite)) {
                p.kill();
                p.waitForFinished();
            }
            // Only standard output is parsed; the error channel was forwarded to this process's
            // own stderr.
            Leggi(NomeUtente(i + 1), p.readAllStandardOutput(), r);
        }
        return r;
    }

    // What the run left in the databases, against what the workstations reported.
    QStringList Verifica(const Raccolta& r) const {
        QStringList guasti;
        for (const QString& utente : r.Guasti)
            guasti.append(utente + QStringLiteral(" did not end cleanly"));
        for (const auto& [ditta, intervalli] : r.Critiche) {
            std::vector<Intervallo> ordinati = intervalli;
            // Sorted by opening; two intervals overlap when the later one opens before the earlier
            // closes, and an opening exactly at a closing is not an overlap.
            std::sort(ordinati.begin(), ordinati.end(),
                      [](const auto& a, const auto& b) { return a.Da < b.Da; });
            // Against the one held longest so far, which a short one after it may not hide.
            std::size_t lunga = 0;
            for (std::size_t i = 1; i < ordinati.size(); ++i) {
                if (ordinati[i].Da < ordinati[lunga].A)
                    guasti.append(
                        QStringLiteral("%1: the critical window was open at %2 and %3 at once")
                            .arg(ditta, ordinati[lunga].Utente, ordinati[i].Utente));
                if (ordinati[i].A > ordinati[lunga].A)
                    lunga = i;
            }
        }
        // Total semaphore rows of the critical window in both archives, which must equal the
        // openings reported: one row per opening.
        int semafori = 0;
        for (int d = 0; d < Archivi.size(); ++d) {
            const auto righe = installazione_.Leggi(
                Archivi[d],
                QStringLiteral(
                    "SELECT COUNT(*), COALESCE(SUM(OCCUPATO), 0) FROM SEMAFORIF WHERE FORM=") +
                    Quota(Critica));
            semafori += righe[0][0].toInt();
            // A nonzero sum of OCCUPATO means some opening never freed its semaphore.
            if (righe[0][1].toInt() != 0)
                guasti.append(
                    QStringLiteral("%1: %2 semaphores left taken").arg(Ditte[d], righe[0][1]));
            // Only the saves reported for this company are looked up in its archive.
            for (const auto& [chiave, nome] : r.UltimoSalvato) {
                if (chiave.first != Ditte[d])
                    continue;
                const auto cliente = installazione_.Leggi(
                    Archivi[d], QStringLiteral("SELECT RAGIONESOCIALE FROM CLIFOR WHERE CODICE=%1")
                                    .arg(chiave.second));
                // A missing customer prints as an empty name.
                if (cliente.empty() || cliente[0][0] != nome)
                    guasti.append(
                        QStringLiteral("%1: customer %2 holds \"%3\", the last save was \"%4\"")
                            .arg(Ditte[d])
                            .arg(chiave.second)
                            .arg(cliente.empty() ? QString() : cliente[0][0], nome));
            }
        }
        if (semafori != r.CriticheAperte)
            guasti.append(QStringLiteral("%1 openings of the critical window took %2 semaphores")
                              .arg(r.CriticheAperte)
                              .arg(semafori));
        // Sessions still without a closing date in the users' database.
        std::set<QString> aperte;
        for (const QStringList& riga : installazione_.Leggi(
                 QStringLiteral("user/user.fdb"),
                 QStringLiteral("SELECT CODICESESSIONE FROM KESTOLOG WHERE DATACHIUSURA IS NULL")))
            aperte.insert(riga[0]);
        // A session current when its program ended must be closed; those F8 left behind may stay
        // open.
        for (const QString& sessione : r.SessioniFinali)
            if (aperte.count(sessione))
                guasti.append(
                    QStringLiteral("session %1 still open after its program ended").arg(sessione));
        // Any open session no workstation reported as its own is a failure as well.
        for (const QString& sessione : aperte)
            if (!r.SessioniLasciate.count(sessione) && !r.SessioniFinali.count(sessione))
                guasti.append(QStringLiteral("session %1 open, opened by no workstation's login")
                                  .arg(sessione));
        return guasti;
    }

private:
    // Held by reference: the Impostazioni must outlive the run, as main's does.
    const Impostazioni& imp_;
    int postazioni_;
    bench::Installazione installazione_;
};

// Print order of the table; operations Leggi records under other names would not be printed.
const char* const Operazioni[] = {
    "login", "launch critical", "launch plain", "open customers", "save", "F9"};

// The single workstation's median login, the reference of the larger runs' target.
double loginSingolo = 0;

void Stampa(int postazioni, const Impostazioni& imp, const Raccolta& r, const QStringList& guasti) {
    // Critical and plain launches together.
    std::size_t lanci = 0;
    for (const auto& [operazione, tempi] : r.Tempi)
        if (operazione.startsWith(QStringLiteral("launch")))
            lanci += tempi.size();
    // No login lines gives an empty list: a count and rate of zero, and percentiles of zero.
    const auto& login = r.Tempi.count(QStringLiteral("login")) ? r.Tempi.at(QStringLiteral("login"))
                                                               : std::vector<double>{};
    std::printf("\n%d workstation%s, %d s: %zu logins (%.2f/s), %zu launches (%.2f/s), critical "
                "window opened %d "
                "times and refused %d, %d unexpected boxes\n",
                postazioni, postazioni == 1 ? "" : "s", imp.Secondi, login.size(),
                static_cast<double>(login.size()) / imp.Secondi, lanci,
                static_cast<double>(lanci) / imp.Secondi, r.CriticheAperte, r.CriticheRifiutate,
                r.Errori);
    std::printf("  %-16s %7s %9s %9s %9s\n", "operation", "count", "p50 ms", "p95 ms", "p99 ms");
    for (const char* operazione : Operazioni) {
        const auto trovato = r.Tempi.find(QString::fromLatin1(operazione));
        if (trovato == r.Tempi.end())
            continue;
        const auto& t = trovato->second;
        std::printf("  %-16s %7zu %9.1f %9.1f %9.1f\n", operazione, t.size(), Percentile(t, 50),
                    Percentile(t, 95), Percentile(t, 99));
    }
    if (postazioni == 1) {
        loginSingolo = Percentile(login, 50);
    } else if (loginSingolo > 0) {
        // This run's p95 login over the single workstation's median.
        const double p95 = Percentile(login, 95);
        std::printf("  p95 login / single workstation's login: %.2f (target <= 2)\n",
                    p95 / loginSingolo);
    }
    std::printf("  checks: %s\n",
                guasti.isEmpty() ? "critical window never open twice at once, every opening took "
                                   "a semaphore and freed it, every session closed but those F8 "
                                   "leaves open, every save in the archive"
                                 : "FAILED");
    for (const QString& guasto : guasti)
        std::printf("    %s\n", qPrintable(guasto));
}

bool LeggiImpostazioni(const QCoreApplication& app, Impostazioni& imp) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Workstations of the real program working at once through "
                       "the server behind a latency link."));
    parser.addHelpOption();
    const QCommandLineOption postazioni(QStringLiteral("workstations"),
                                        QStringLiteral("Runs, by workstations."),
                                        QStringLiteral("n,n,..."), QStringLiteral("1,10,50"));
    const QCommandLineOption secondi(QStringLiteral("seconds"),
                                     QStringLiteral("Length of each run."), QStringLiteral("s"),
                                     QStringLiteral("120"));
    const QCommandLineOption pausa(QStringLiteral("pause"),
                                   QStringLiteral("Pause between actions."),
                                   QStringLiteral("min-max ms"), QStringLiteral("1000-3000"));
    const QCommandLineOption ritardo(QStringLiteral("rtt"),
                                     QStringLiteral("Round trip of the link."),
                                     QStringLiteral("ms"), QStringLiteral("5"));
    parser.addOptions({postazioni, secondi, pausa, ritardo});
    parser.process(app);
    imp.Postazioni.clear();
    for (const QString& n : parser.value(postazioni).split(QLatin1Char(','), Qt::SkipEmptyParts))
        imp.Postazioni.push_back(n.toInt());
    imp.Secondi = parser.value(secondi).toInt();
    // "min-max" in ms; a single number sets both, e.g. "500" gives 500-500.
    const QStringList estremi = parser.value(pausa).split(QLatin1Char('-'));
    imp.PausaMin = estremi.value(0).toInt();
    imp.PausaMax = estremi.value(1, estremi.value(0)).toInt();
    imp.RttMs = parser.value(ritardo).toDouble();
    // Fewer than 100 workstations keeps NomeUtente's two digits.
    const bool validi = !imp.Postazioni.empty() &&
                        std::all_of(imp.Postazioni.begin(), imp.Postazioni.end(),
                                    [](int n) { return n > 0 && n < 100; }) &&
                        imp.Secondi > 0 && imp.PausaMin >= 0 && imp.PausaMax >= imp.PausaMin;
    if (!validi)
        std::fprintf(stderr,
                     "bench_postazioni: workstations 1 to 99, seconds > 0, pause min-max\n");
    return validi;
}

} // namespace

int main(int argc, char** argv) {
    // Offscreen unless a platform was chosen, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplicazione app(argc, argv);
    bench::TaciAvvisiOffscreen();
    Impostazioni imp;
    if (!LeggiImpostazioni(app, imp))
        return 2;
    const QString server = bench::ServerDiProva();
    // The workstations only run through a server, so there is no embedded mode here.
    if (server.isEmpty()) {
        std::fprintf(stderr, "bench_postazioni: set QUENDRA_SERVER to the server to load\n");
        return 2;
    }
    std::printf("bench_postazioni: each workstation its own process and user, through the server "
                "over a %g ms "
                "link, a pause of %d-%d ms before each action\n",
                imp.RttMs, imp.PausaMin, imp.PausaMax);
    try {
        std::unique_ptr<bench::TCollegamentoLento> collegamento;
        // The address the runs reach; collegamento is declared before the loop and stays in scope
        // through every run.
        const QString raggiunto = bench::ServerConRitardo(server, imp.RttMs, collegamento);
        int esito = 0;
        for (int postazioni : imp.Postazioni) {
            // Each size gets a fresh installation with its own users and archives, so one run's
            // leftovers never reach the next.
            Esecuzione esecuzione(raggiunto, imp, postazioni);
            const Raccolta r = esecuzione.Esegui();
            const QStringList guasti = esecuzione.Verifica(r);
            Stampa(postazioni, imp, r, guasti);
            // A failed check marks the exit code but the remaining sizes still run.
            if (!guasti.isEmpty())
                esito = 1;
        }
        std::printf("\nlogin: OK clicked to the menu window; launch: menu click until the "
                    "library's export ran "
                    "or was refused; open customers: menu click to the editing window shown; save: "
                    "the edit and "
                    "\"Salva\"; F9: the key to the other company's menu, the dialog answered as it "
                    "shows.\n");
        return esito;
    } catch (const fb::EErroreDB& e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.Messaggio()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
    }
    return 1;
}
