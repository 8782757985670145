// Prints how the launch of a window and the administration windows behave on an installation
// that has lived long: a call log of a million rows, tens of thousands of open sessions and
// of semaphores. The data are built here, in a throw-away installation. The launch is timed
// on the empty log first, then on the full one, without and then with the indexes
// ManutenzioneArchivi adds; the windows likewise. Embedded only.

#include "BenchComune.h"

#include "app/Applicazione.h"
#include "app/BaseMain.h"
#include "datamodule/TabX.h"
#include "db/Indici.h"
#include "fb/Database.h"
#include "fb/Errore.h"
#include "fb/Valori.h"
#include "forms/Semafori.h"
#include "forms/Sessioni.h"

#include <QAction>
#include <QCommandLineParser>
#include <QFile>
#include <QPushButton>
#include <QTableView>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

using bench::Orologio;
using fb::Quota;

// Libreria and Funzione name the launched window everywhere it appears: the menu entry that
// Prepara inserts, the critical-window row, and the semaphore rows of RiempiArchivio and
// MisuraLanci. The same strings must appear in each place, or the joins and counts find no rows.
const QString Libreria = QStringLiteral("LibreriaFinestraBench.so");
const QString Funzione = QStringLiteral("ApriFinestraX");
// The linked window appears only in SEMAFORIFCRITICHECOLL and in the odd-numbered freed semaphores
// of RiempiArchivio. It is never launched.
const QString CollegataDll = QStringLiteral("Altra.so");
const QString CollegataForm = QStringLiteral("AltraX");
// The taken semaphores of other windows, which the launched one is not linked to.
const QString AltreDll = QStringLiteral("Altre.so");
// This code is given to the menu entry in Prepara. The Postazione constructor looks for the
// QAction whose data() equals it.
constexpr int MenuLancio = 2;

// The defaults match the help texts in main, and main overrides them from the options. main also
// rejects a log shorter than 15 rows per taken semaphore and clamps Pochi to Semafori.
struct Dimensioni {
    int Log = 1000000;
    int Sessioni = 60000;
    int Semafori = 64000;
    int Pochi = 1000; // taken semaphores of the smaller opening
    // GiriLancio counts the timed launches of each MisuraLanci call; one more untimed launch comes
    // before them. GiriFinestre counts the rounds of MisuraFinestre.
    int GiriLancio = 15;
    int GiriFinestre = 3;
};

// Confirms every question, so the freeing and the closing go through; other boxes are
// printed, since a timed run that met one is not a clean figure.
class MessaggiSi : public piattaforma::Messaggi {
public:
    // The handler is registered for as long as the object lives, so it must outlive every window
    // that can show a box. In Esegui the Postazione objects live in inner scopes and end before
    // it. Copying is deleted so that no second destructor clears the registration.
    MessaggiSi() { piattaforma::ImpostaMessaggi(this); }
    ~MessaggiSi() override { piattaforma::ImpostaMessaggi(nullptr); }
    MessaggiSi(const MessaggiSi&) = delete;
    MessaggiSi& operator=(const MessaggiSi&) = delete;

    // Only confirmations are answered Si. Every other type is counted in Altri and printed, and a
    // nonzero Altri makes Esegui and main end with 1.
    piattaforma::Risposta Mostra(piattaforma::TipoMessaggio tipo, const QString& testo,
                                 const QString&) override {
        if (tipo == piattaforma::TipoMessaggio::Conferma)
            return piattaforma::Risposta::Si;
        ++Altri;
        std::fprintf(stderr, "[box] %s\n", qPrintable(testo));
        return piattaforma::Risposta::Ok;
    }
    int Altri = 0;
};

// Loads the library copy with dlopen and keeps two exported counters that Lancia compares before
// and after each launch. A missing file or a missing export throws at construction, before
// anything is timed.
class LibreriaFinestra {
public:
    explicit LibreriaFinestra(const QString& percorso)
        : libreria_(dlopen(QFile::encodeName(percorso).constData(), RTLD_NOW | RTLD_LOCAL)) {
        if (libreria_ == nullptr)
            throw std::runtime_error("cannot load " + percorso.toStdString());
        chiamate_ =
            reinterpret_cast<int32_t (*)()>(dlsym(libreria_, "LibreriaFinestraBenchChiamate"));
        handle_ = reinterpret_cast<int32_t (*)()>(dlsym(libreria_, "LibreriaFinestraBenchHandle"));
        if (!chiamate_ || !handle_)
            throw std::runtime_error("LibreriaFinestraBench.so lacks its reading exports");
    }
    LibreriaFinestra(const LibreriaFinestra&) = delete;
    LibreriaFinestra& operator=(const LibreriaFinestra&) = delete;
    // Each read calls the export directly, so it returns the counter as it stands at that moment.
    int Chiamate() const { return chiamate_(); }
    int Handle() const { return handle_(); }

private:
    void* libreria_;
    int32_t (*chiamate_)() = nullptr;
    int32_t (*handle_)() = nullptr;
};

// Fills the users database with the benchmark's user statements, program 1 in project 1, a
// "Funzioni" entry with no function, and the MenuLancio entry calling Funzione in Libreria. The
// archive gets one critical window linked to another.
void Prepara(const bench::Installazione& installazione, const Dimensioni& d) {
    QStringList utenti = bench::IstruzioniUtente(installazione);
    utenti << QStringLiteral("INSERT INTO PROGRAMMI (CODICE, DESCRIZIONE) VALUES (1, 'Programma')")
           << QStringLiteral("INSERT INTO DETTPROGETTI (PROGETTO, PROGRAMMA) VALUES (1, 1)")
           << bench::IstruzioneVoce(1, QStringLiteral("Funzioni"), Libreria, {})
           << bench::IstruzioneVoce(MenuLancio, QStringLiteral("Finestra"), Libreria, Funzione)
           // The program's own sessions and launches come after the ones built later.
           << QStringLiteral("SET GENERATOR CODICESESSIONEKESTOLOG TO %1").arg(d.Sessioni)
           << QStringLiteral("SET GENERATOR IDFINESTRAKESTOLOGFUNZCOUNTER TO %1").arg(d.Log);
    installazione.Utenti(utenti);
    // A critical window linked to another one, so both semaphore counts have rows to join.
    installazione.Archivio(
        {QStringLiteral(
             "INSERT INTO SEMAFORIFCRITICHE (DLL, FORM, OSSERVATASPECIALE) VALUES (%1, %2, 0)")
             .arg(Quota(Libreria), Quota(Funzione)),
         QStringLiteral(
             "INSERT INTO SEMAFORIFCRITICHECOLL (DLLPRIN, FORMPRIN, DLLCOLLEGATA, FORMCOLLEGATA) "
             "VALUES (%1, %2, %3, %4)")
             .arg(Quota(Libreria), Quota(Funzione), Quota(CollegataDll), Quota(CollegataForm))});
}

// Sessions 1..S open for the benchmark's user; log rows spread over them, window identifiers
// 1..L.
void RiempiUtenti(const bench::Installazione& installazione, const Dimensioni& d) {
    installazione.Utenti(
        {QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                        "INSERT INTO KESTOLOG VALUES (:I, '2026-01-01', '08:00:00', 1, NULL, "
                        "NULL); I = I + 1; "
                        "END END")
             .arg(d.Sessioni),
         QStringLiteral(
             "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
             "INSERT INTO KESTOLOGFUNZ (CODICESESSIONE, DATACHIAMATAFUNZIONE, ORACHIAMATAFUNZIONE, "
             "FUNZIONECHIAMATA, IDFINESTRA) VALUES (MOD(:I, %2) + 1, '2026-01-01', '08:00:00', "
             "'Funzione' || MOD(:I, 97), :I); I = I + 1; END END")
             .arg(d.Log)
             .arg(d.Sessioni)});
}

// Semaphores taken every 15th window identifier (so they are spread over the whole log), and
// as many freed ones of the launched window and of its linked one: their history.
void RiempiArchivio(const bench::Installazione& installazione, const Dimensioni& d) {
    installazione.Archivio(
        {QStringLiteral(
             "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
             "INSERT INTO SEMAFORIF VALUES (15 * :I, %2, 'Finestra' || MOD(:I, 50), 1, 1, 'NOW'); "
             "INSERT INTO SEMAFORIF VALUES (15 * :I + 1, IIF(MOD(:I, 2) = 0, %3, %4), "
             "IIF(MOD(:I, 2) = 0, %5, %6), 1, 0, 'NOW'); I = I + 1; END END")
             .arg(d.Semafori)
             .arg(Quota(AltreDll), Quota(Libreria), Quota(CollegataDll), Quota(Funzione),
                  Quota(CollegataForm))});
}

struct Serie {
    std::vector<double> Ms;
};

// Prints the median, min, max and count of a series with an optional note. An empty series prints
// nothing.
void StampaSerie(const char* operazione, const char* indici, const Serie& s,
                 const char* nota = "") {
    if (s.Ms.empty())
        return;
    // The column widths match the header that Esegui prints, so the rows line up under it.
    std::printf("%-44s %-8s %10.2f %10.2f %10.2f %4zu  %s\n", operazione, indici,
                bench::Mediana(s.Ms), *std::min_element(s.Ms.begin(), s.Ms.end()),
                *std::max_element(s.Ms.begin(), s.Ms.end()), s.Ms.size(), nota);
    std::fflush(stdout);
}

// Wall time of one call in milliseconds, measured with bench::Orologio.
double Cronometra(const std::function<void()>& operazione) {
    const auto inizio = Orologio::now();
    operazione();
    return bench::Ms(Orologio::now() - inizio);
}

// A logged-in program, as long as it lives.
class Postazione {
public:
    // Logs in by showing the main form, choosing the benchmark's user and clicking OK. It then
    // keeps the last menu action whose data is MenuLancio. The library must outlive the object,
    // because only a reference is held.
    Postazione(const LibreriaFinestra& libreria) : libreria_(libreria) {
        finestra_.show();
        bench::ScegliUtente(finestra_);
        finestra_.ButtonOk->click();
        for (QAction* voce : finestra_.Voci)
            if (voce && voce->data().toInt() == MenuLancio)
                voce_ = voce;
        // Without the entry no launch could be timed, so construction throws instead.
        if (!voce_)
            throw std::runtime_error("the login did not build the entry to launch");
    }

    // The click until the export returned, handle written.
    double Lancia() {
        // Both counters must rise by exactly one across the trigger. Otherwise the run throws, so
        // a launch that never reached the export never enters a series.
        const int chiamate = libreria_.Chiamate();
        const int handle = libreria_.Handle();
        const double ms = Cronometra([this] { voce_->trigger(); });
        if (libreria_.Chiamate() != chiamate + 1 || libreria_.Handle() != handle + 1)
            throw std::runtime_error(
                "the launch did not reach the export or wrote no handle (see stderr)");
        return ms;
    }
    // These give the administration windows their owner widget and data module.
    TTabXForm& Modulo() { return *finestra_.TabXForm; }
    TBaseMainForm& Finestra() { return finestra_; }

private:
    const LibreriaFinestra& libreria_;
    TBaseMainForm finestra_;
    QAction* voce_ = nullptr;
};

// libera frees every taken semaphore of Libreria after each launch, so the next launch finds its
// window free. One call runs giri + 1 launches; the first is untimed.
void MisuraLanci(const bench::Installazione& installazione, Postazione& postazione, int giri,
                 Serie& serie) {
    const auto libera = [&] {
        installazione.Archivio({QStringLiteral("UPDATE SEMAFORIF SET OCCUPATO=0 WHERE DLL=") +
                                Quota(Libreria) + QStringLiteral(" AND OCCUPATO=1")});
    };
    // The first launch of a connection prepares its statements.
    postazione.Lancia();
    libera();
    for (int giro = 0; giro < giri; ++giro) {
        serie.Ms.push_back(postazione.Lancia());
        libera();
    }
}

// One series per timed window operation. MisuraFinestre fills them and StampaFinestre prints them.
struct Finestre {
    Serie SessioniApri, SessioniTutte, SessioniChiudi, SemaforiApri, SemaforiApriPochi,
        SemaforiTutte, SemaforiLibera;
};

// After a change of many rows, one reading of the table in a transaction of its own, so
// that the old versions are collected here rather than in the timed opening that follows.
QString Spazza(const QString& tabella) {
    // COUNT(*) reads every row; the count itself goes into N and is not used.
    return QStringLiteral(
               "EXECUTE BLOCK AS DECLARE N INTEGER; BEGIN SELECT COUNT(*) FROM %1 INTO :N; END")
        .arg(tabella);
}

// Each round times, in this order: the sessions window opening, selecting all and closing the
// selection, then the semaphores window opening on Pochi taken and on all taken, selecting all and
// freeing. Every step checks the grid's row count, so a wrong result throws instead of being
// timed.
void MisuraFinestre(const bench::Installazione& installazione, Postazione& postazione,
                    const Dimensioni& d, Finestre& f) {
    QWidget* owner = &postazione.Finestra();
    for (int giro = 0; giro < d.GiriFinestre; ++giro) {
        // The previous round's "Chiudi selezionate" closed every session, so all of them are
        // reopened before the timed opening.
        installazione.Utenti(
            {QStringLiteral("UPDATE KESTOLOG SET DATACHIUSURA=NULL, ORACHIUSURA=NULL WHERE "
                            "DATACHIUSURA IS NOT NULL"),
             Spazza(QStringLiteral("KESTOLOG"))});
        {
            std::unique_ptr<TSessioniForm> sessioni;
            f.SessioniApri.Ms.push_back(Cronometra([&] {
                sessioni = std::make_unique<TSessioniForm>(owner, &postazione.Modulo());
                sessioni->show();
                QCoreApplication::processEvents();
            }));
            const int righe = sessioni->GridSessioni->model()->rowCount();
            f.SessioniTutte.Ms.push_back(Cronometra([&] {
                sessioni->ButtonSel->click();
                QCoreApplication::processEvents();
            }));
            // Each shown row must be marked; comparing with the row count taken before the click
            // catches a partial selection.
            if (sessioni->ListaSelezionate.size() != righe)
                throw std::runtime_error("\"Seleziona tutte\" did not mark every session");
            f.SessioniChiudi.Ms.push_back(Cronometra([&] {
                sessioni->ButtonChiudiSel->click();
                QCoreApplication::processEvents();
            }));
            if (sessioni->GridSessioni->model()->rowCount() != 0)
                throw std::runtime_error("\"Chiudi selezionate\" left sessions open");
        }
        // Reopens the sessions again, so later rounds and the launches after MisuraFinestre still
        // see S open sessions.
        installazione.Utenti(
            {QStringLiteral("UPDATE KESTOLOG SET DATACHIUSURA=NULL, ORACHIUSURA=NULL WHERE "
                            "DATACHIUSURA IS NOT NULL"),
             Spazza(QStringLiteral("KESTOLOG"))});

        const auto apri = [&](std::unique_ptr<TSemaforiForm>& semafori) {
            semafori = std::make_unique<TSemaforiForm>(owner, &postazione.Modulo());
            semafori->show();
            QCoreApplication::processEvents();
        };
        installazione.Archivio(
            {QStringLiteral("UPDATE SEMAFORIF SET OCCUPATO=IIF(ID <= %1, 1, 0) WHERE DLL=")
                     .arg(15 * d.Pochi) +
                 Quota(AltreDll) +
                 QStringLiteral(" AND OCCUPATO <> IIF(ID <= %1, 1, 0)").arg(15 * d.Pochi),
             Spazza(QStringLiteral("SEMAFORIF"))});
        {
            std::unique_ptr<TSemaforiForm> semafori;
            f.SemaforiApriPochi.Ms.push_back(Cronometra([&] { apri(semafori); }));
            // main has already clamped Pochi to Semafori, so the expected count is Pochi.
            if (semafori->GridSemafori->model()->rowCount() != std::min(d.Pochi, d.Semafori))
                throw std::runtime_error(
                    "\"Gestione semafori\" shows another number of semaphores");
        }
        // Takes every AltreDll semaphore again, so the full opening should show exactly Semafori
        // rows.
        installazione.Archivio(
            {QStringLiteral("UPDATE SEMAFORIF SET OCCUPATO=1 WHERE OCCUPATO=0 AND DLL=") +
                 Quota(AltreDll),
             Spazza(QStringLiteral("SEMAFORIF"))});
        // This window lives until the end of the round, across the holder checks, the selection
        // and the freeing.
        std::unique_ptr<TSemaforiForm> semafori;
        f.SemaforiApri.Ms.push_back(Cronometra([&] { apri(semafori); }));
        const int righe = semafori->GridSemafori->model()->rowCount();
        if (righe != d.Semafori)
            throw std::runtime_error("\"Gestione semafori\" shows another number of semaphores");
        // The last row's holder is read once the row comes into view.
        const auto detentore = [&](int riga) {
            // Column 6 is the holder, the column the error below calls "Occupato da".
            return semafori->GridSemafori->model()->index(riga, 6).data().toString();
        };
        const bool primaRiga = detentore(0) == bench::UtenteBench;
        semafori->GridSemafori->scrollToBottom();
        QCoreApplication::processEvents();
        if (!primaRiga || detentore(righe - 1) != bench::UtenteBench)
            throw std::runtime_error("\"Occupato da\" does not name the holder");
        // Selecting and freeing are timed separately. After the freeing the grid must be empty,
        // and the next round's update takes semaphores again.
        f.SemaforiTutte.Ms.push_back(Cronometra([&] {
            semafori->ButtonSel->click();
            QCoreApplication::processEvents();
        }));
        f.SemaforiLibera.Ms.push_back(Cronometra([&] {
            semafori->ButtonLiberaSemafori->click();
            QCoreApplication::processEvents();
        }));
        if (semafori->GridSemafori->model()->rowCount() != 0)
            throw std::runtime_error("\"Libera semafori\" left semaphores taken");
    }
}

// Labels each series with its size, for example "60000 open sessions", and prints them in the
// order they were measured.
void StampaFinestre(const char* indici, const Finestre& f, const Dimensioni& d) {
    const QByteArray s = QByteArray::number(d.Sessioni), m = QByteArray::number(d.Semafori),
                     p = QByteArray::number(d.Pochi);
    StampaSerie(QByteArray("\"Sessioni\" open, " + s + " open sessions").constData(), indici,
                f.SessioniApri);
    StampaSerie("\"Sessioni\" \"Seleziona tutte\"", indici, f.SessioniTutte);
    StampaSerie(QByteArray("\"Sessioni\" \"Chiudi selezionate\", " + s + " marks").constData(),
                indici, f.SessioniChiudi);
    StampaSerie(QByteArray("\"Gestione semafori\" open, " + p + " taken").constData(), indici,
                f.SemaforiApriPochi);
    StampaSerie(QByteArray("\"Gestione semafori\" open, " + m + " taken").constData(), indici,
                f.SemaforiApri);
    StampaSerie("\"Gestione semafori\" \"Seleziona tutte\"", indici, f.SemaforiTutte);
    StampaSerie(
        QByteArray("\"Gestione semafori\" \"Libera semafori\", " + m + " marks").constData(),
        indici, f.SemaforiLibera);
}

// Opens the database as SYSDBA and returns the descriptions that AggiungiIndiciMancanti gives for
// what it added. An empty list means nothing was added.
QStringList Manutenzione(const QString& nomeDatabase) {
    fb::TDatabase database;
    database.DatabaseName = nomeDatabase;
    database.Params = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=quillpond")};
    database.Open();
    return AggiungiIndiciMancanti(database);
}

int Esegui(const Dimensioni& d, bool soloSenzaIndici) {
    bench::Installazione installazione(QString{});
    Prepara(installazione, d);
    // The copy sits in the installation's directory beside its databases, and LibreriaFinestra
    // loads that same copy.
    const QString copia = installazione.Directory() + Libreria;
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QLatin1Char('/') + Libreria, copia))
        throw std::runtime_error("cannot copy LibreriaFinestraBench.so beside the installation");
    // Declared before the message handler and the Postazione objects, so it is destroyed after
    // them.
    const LibreriaFinestra libreria(copia);
    MessaggiSi messaggi;

    std::printf("%-44s %-8s %10s %10s %10s %4s\n", "operation", "indexes", "median ms", "min",
                "max", "n");
    Serie vuoto, soloLog, pieno, pienoIndici, vuotoAncora, vuotoIndici;
    Finestre senza, con;
    // Against the empty log of the same schema: an index costs every insert a little, whatever
    // the log's size, and the question here is the size.
    const auto stampaLancio = [&](const char* dati, const char* indici, const Serie& serie,
                                  const Serie* riferimento, const char* quale = "the empty log") {
        // The note is the ratio of medians. A median of 12.1 ms against 11.0 ms prints "x1.10 of
        // the empty log (target <= 1.1)". With no reference or an empty series the note is empty.
        const QByteArray nota =
            serie.Ms.empty() || riferimento == nullptr
                ? QByteArray()
                : "x" +
                      QByteArray::number(bench::Mediana(serie.Ms) / bench::Mediana(riferimento->Ms),
                                         'f', 2) +
                      " of " + quale + " (target <= 1.1)";
        StampaSerie(QByteArray(QByteArray("launch (form X, handle written), ") + dati).constData(),
                    indici, serie, nota.constData());
    };
    const QByteArray log = QByteArray::number(d.Log) + "-row log";
    const QByteArray storia = log + ", " + QByteArray::number(d.Semafori) + " freed semaphores";
    {
        // One logged-in program measures the empty log, the log alone, and the log with semaphore
        // history, then runs the windows. The data grow between measures while the login stays the
        // same.
        Postazione postazione(libreria);
        MisuraLanci(installazione, postazione, d.GiriLancio, vuoto);
        stampaLancio("empty log", "-", vuoto, nullptr);
        auto inizio = Orologio::now();
        RiempiUtenti(installazione, d);
        std::fprintf(stderr, "call log built in %.1f s\n",
                     bench::Ms(Orologio::now() - inizio) / 1000);
        MisuraLanci(installazione, postazione, d.GiriLancio, soloLog);
        stampaLancio(log.constData(), "none", soloLog, &vuoto);
        inizio = Orologio::now();
        RiempiArchivio(installazione, d);
        std::fprintf(stderr, "semaphores built in %.1f s\n",
                     bench::Ms(Orologio::now() - inizio) / 1000);
        MisuraLanci(installazione, postazione, d.GiriLancio, pieno);
        stampaLancio(storia.constData(), "none", pieno, &vuoto);
        MisuraFinestre(installazione, postazione, d, senza);
        StampaFinestre("none", senza, d);
    }
    // With --no-maintenance the run ends after the measures without indexes. Only the table up to
    // that point is printed.
    if (soloSenzaIndici)
        return messaggi.Altri ? 1 : 0;

    // The maintenance runs twice on each database, and each run prints what it added or "nothing
    // to add".
    for (const QString& nome : {installazione.NomeUtenti(), installazione.NomeArchivio()}) {
        for (int volta = 1; volta <= 2; ++volta) {
            const QStringList aggiunti = Manutenzione(nome);
            std::printf("maintenance, run %d, %s: %s\n", volta,
                        qPrintable(QFileInfo(nome).fileName()),
                        aggiunti.isEmpty() ? "nothing to add"
                                           : qPrintable(aggiunti.join(QStringLiteral("; "))));
        }
    }
    {
        // A new login on the indexed databases. MisuraLanci again leaves its first launch untimed.
        Postazione postazione(libreria);
        MisuraLanci(installazione, postazione, d.GiriLancio, pienoIndici);
        MisuraFinestre(installazione, postazione, d, con);
        StampaFinestre("added", con, d);
    }
    // The empty log once more, in installations of their own, as the machine is now: as it
    // was built, and with the maintenance's indexes.
    for (Serie* serie : {&vuotoAncora, &vuotoIndici}) {
        bench::Installazione altra(QString{});
        Prepara(altra, d);
        // A link to the same file: the loader finds the instance already loaded.
        if (!QFile::link(copia, altra.Directory() + Libreria))
            throw std::runtime_error(
                "cannot link LibreriaFinestraBench.so beside the installation");
        // Only the second fresh installation receives the maintenance's indexes before it is
        // measured.
        if (serie == &vuotoIndici)
            for (const QString& nome : {altra.NomeUtenti(), altra.NomeArchivio()})
                Manutenzione(nome);
        Postazione postazione(libreria);
        MisuraLanci(altra, postazione, d.GiriLancio, *serie);
    }
    // vuotoAncora against vuoto shows how far the machine drifted since the start. pienoIndici is
    // compared with vuotoIndici, so the indexes' own cost on every insert is left out of its
    // ratio.
    stampaLancio("empty log, measured again at the end", "-", vuotoAncora, &vuoto);
    stampaLancio("empty log, measured at the end", "added", vuotoIndici, nullptr);
    stampaLancio(storia.constData(), "added", pienoIndici, &vuotoIndici,
                 "the empty log with the same indexes");
    if (messaggi.Altri)
        std::printf("note: %d message boxes other than confirmations appeared (see stderr)\n",
                    messaggi.Altri);
    // Any box other than a confirmation makes the run's exit code 1.
    return messaggi.Altri ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    // With no platform set, the offscreen one is used, so the windows are built without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplicazione app(argc, argv);
    bench::TaciAvvisiOffscreen();
    QCommandLineParser opzioni;
    opzioni.setApplicationDescription(
        QStringLiteral("A launch and the administration windows on a big call log, many sessions "
                       "and semaphores."));
    opzioni.addHelpOption();
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("Call log rows (1000000)."),
                                 QStringLiteral("n"));
    const QCommandLineOption sessioni(
        QStringLiteral("sessioni"), QStringLiteral("Open sessions (60000)."), QStringLiteral("n"));
    const QCommandLineOption semafori(QStringLiteral("semafori"),
                                      QStringLiteral("Taken semaphores (64000)."),
                                      QStringLiteral("n"));
    const QCommandLineOption giri(QStringLiteral("rounds"),
                                  QStringLiteral("Launches per row (15)."), QStringLiteral("n"));
    const QCommandLineOption giriFinestre(QStringLiteral("window-rounds"),
                                          QStringLiteral("Rounds of the windows' operations (3)."),
                                          QStringLiteral("n"));
    const QCommandLineOption senzaIndici(
        QStringLiteral("no-maintenance"),
        QStringLiteral("Stop before the maintenance adds its indexes."));
    opzioni.addOptions({log, sessioni, semafori, giri, giriFinestre, senzaIndici});
    opzioni.process(app);
    Dimensioni d;
    // toInt gives 0 for a value that is not a number, and the check below then rejects it.
    const auto leggi = [&](const QCommandLineOption& opzione, int& valore) {
        if (opzioni.isSet(opzione))
            valore = opzioni.value(opzione).toInt();
    };
    leggi(log, d.Log);
    leggi(sessioni, d.Sessioni);
    leggi(semafori, d.Semafori);
    leggi(giri, d.GiriLancio);
    leggi(giriFinestre, d.GiriFinestre);
    if (d.Log < 1 || d.Sessioni < 1 || d.Semafori < 1 || d.GiriLancio < 1 || d.GiriFinestre < 1) {
        std::fprintf(stderr, "sizes and rounds must be at least 1\n");
        return 2;
    }
    // A taken semaphore's holder is found through its window identifier, every 15th one.
    if (d.Log < 15LL * d.Semafori) {
        std::fprintf(stderr, "the call log needs at least 15 rows per taken semaphore (%lld)\n",
                     15LL * d.Semafori);
        return 2;
    }
    // For example, --semafori 500 lowers Pochi to 500, so the smaller opening shows every taken
    // semaphore.
    d.Pochi = std::min(d.Pochi, d.Semafori);
    std::printf(
        "bench_amministrazione: embedded; call log %d rows over %d open sessions, %d taken "
        "semaphores and "
        "%d freed ones of the launched window and its linked one; launches median of %d, window "
        "operations of %d\n\n",
        d.Log, d.Sessioni, d.Semafori, d.Semafori, d.GiriLancio, d.GiriFinestre);
    // Any exception from the setup, the loading or a failed check ends the program with 1 and its
    // message on stderr.
    try {
        return Esegui(d, opzioni.isSet(senzaIndici));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_amministrazione: %s\n", e.what());
        return 1;
    }
}
