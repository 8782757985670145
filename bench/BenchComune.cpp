/*
 * Provides the helpers that the access-window benchmarks share: option parsing, median timings and
 * a printed result table, a throw-away installation whose databases are created from the schema
 * and filled by SQL, and a recording of the statements the program's Firebird layer sends.
 * Registra runs an operation with a Registratore on, which tags each statement with the engine's
 * transaction number. VerificaRiproducibile rejects recordings the replay cannot handle, and
 * ClientNudo replays the rest through the raw Firebird interfaces, attaching beforehand and timing
 * only the statements. MisuraNeiModi calls one measuring callback embedded, then once through a
 * latency link for each requested round trip. Global hooks (message handler, statement register,
 * box handler, executable directory, application event filter) are set by constructors and cleared
 * by destructors, so those objects must outlive the work they observe.
 */
#include "BenchComune.h"

#include "CollegamentoLento.h"

#include "Grafica.h"
#include "Schema.h"
#include "app/BaseMain.h"
#include "datamodule/TabX.h"
#include "fb/Database.h"
#include "fb/Errore.h"
#include "fb/Transazione.h"
#include "fb/Valori.h"
#include "forms/SelezDitta.h"
#include "piattaforma/Codifica.h"
#include "piattaforma/Percorsi.h"

#include <ibase.h>

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace bench {

namespace {

// The SYSDBA password that every attach in this file sends, through fb::TDatabase params and the
// bare client's DPB alike.
constexpr char Password[] = "quillpond";

// Null until TaciAvvisiOffscreen runs; while it is null, FiltraMessaggi forwards nothing.
QtMessageHandler gestorePrecedente = nullptr;

// Drops any message whose text mentions propagateSizeHints and hands every other one, unchanged,
// to the handler that was installed before.
void FiltraMessaggi(QtMsgType tipo, const QMessageLogContext& contesto, const QString& testo) {
    if (testo.contains(QLatin1String("propagateSizeHints")))
        return;
    if (gestorePrecedente)
        gestorePrecedente(tipo, contesto, testo);
}

// Gives the word printed in MessaggiBench's stderr line; Semplice, and any value outside the
// listed cases, falls through to "message".
const char* NomeTipo(piattaforma::TipoMessaggio tipo) {
    switch (tipo) {
    case piattaforma::TipoMessaggio::Errore:
        return "error";
    case piattaforma::TipoMessaggio::Avviso:
        return "warning";
    case piattaforma::TipoMessaggio::Informazione:
        return "information";
    case piattaforma::TipoMessaggio::Conferma:
        return "confirmation";
    case piattaforma::TipoMessaggio::Semplice:
        break;
    }
    return "message";
}

// Opens a local fb::TDatabase as SYSDBA and hands it to schema::Esegui; the database object ends
// when this returns.
void EseguiSu(const QString& nomeDatabase, const QStringList& istruzioni) {
    fb::TDatabase database;
    database.DatabaseName = nomeDatabase;
    database.Params = {QStringLiteral("user_name=SYSDBA"),
                       QStringLiteral("password=") + QLatin1String(Password)};
    database.Open();
    schema::Esegui(database, istruzioni);
}

// Creates the file or truncates it; a failed open and a negative write result both raise
// std::runtime_error naming the path.
void ScriviFile(const QString& percorso, const QByteArray& contenuto) {
    QFile file(percorso);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contenuto) < 0)
        throw std::runtime_error("cannot write " + percorso.toStdString());
}

} // namespace

// Converts a steady_clock duration to fractional milliseconds, e.g. 1500 microseconds gives 1.5.
double Ms(Orologio::duration durata) {
    return std::chrono::duration<double, std::milli>(durata).count();
}

// Takes the vector by value, so sorting leaves the caller's samples untouched. Empty input gives
// NaN, which the table prints as nan. An odd count takes the middle value ({3,1,2} gives 2); an
// even count averages the two middle ones ({4,1,3,2} gives (2+3)/2 = 2.5).
double Mediana(std::vector<double> valori) {
    if (valori.empty())
        return std::numeric_limits<double>::quiet_NaN();
    std::sort(valori.begin(), valori.end());
    const std::size_t n = valori.size();
    return n % 2 ? valori[n / 2] : (valori[n / 2 - 1] + valori[n / 2]) / 2;
}

// Keeps the handler being replaced so that FiltraMessaggi can pass other messages on to it.
void TaciAvvisiOffscreen() {
    gestorePrecedente = qInstallMessageHandler(FiltraMessaggi);
}

// Empty when the variable is unset, which MisuraNeiModi takes to mean a run that is embedded only.
QString ServerDiProva() {
    return qEnvironmentVariable("QUENDRA_SERVER");
}

// "db/3051" gives host db and port 3051, while a bare "localhost" gets 3050; a port that is not a
// number reads as 0. Assigning to collegamento destroys any link it held. The returned name sends
// the program to the local port the new link reports.
QString ServerConRitardo(const QString& server, double rttMs, std::unique_ptr<TCollegamentoLento>& collegamento) {
    // "host" or "host/port", as a Firebird connection string names them.
    const QStringList parti = server.split(QLatin1Char('/'));
    const int porta = parti.size() > 1 ? parti[1].toInt() : 3050;
    collegamento = std::make_unique<TCollegamentoLento>(parti[0].toStdString(), porta, rttMs);
    return QStringLiteral("127.0.0.1/") + QString::number(collegamento->Porta());
}

// %1 formats the double: 0 prints "0" and 2.5 prints "2.5", giving "server 2.5ms".
QString NomeModoServer(double rttMs) {
    return QStringLiteral("server %1ms").arg(rttMs);
}

// Misura reads this before and after an operation and keeps the difference.
long Modo::Viaggi() const {
    return Collegamento ? Collegamento->Viaggi() : 0;
}

// The widths match StampaRiga's format, so each heading sits above its figure.
void StampaIntestazione() {
    std::printf("%-12s %-7s %8s %7s %6s %9s %7s %6s %7s  %s\n", "mode", "op", "ours ms", "trips", "stmts", "ref ms",
                "trips", "stmts", "ratio", "target");
}

namespace {

// -1, the default of Misure when no link counted, prints as "-".
QString TestoViaggi(long viaggi) {
    return viaggi < 0 ? QStringLiteral("-") : QString::number(viaggi);
}

} // namespace

// Each side prints the median of its rounds. The ratio is ours over the reference: 12.0 ms against
// 8.0 ms prints 1.500. A side with no samples gives nan.
void StampaRiga(const Modo& modo, const char* operazione, const Misure& nostro, const Misure& riferimento,
                const char* obiettivo) {
    const double ms = Mediana(nostro.Ms);
    const double rifMs = Mediana(riferimento.Ms);
    std::printf("%-12s %-7s %8.2f %7s %6d %9.2f %7s %6d %7.3f  %s\n", qPrintable(modo.Nome), operazione, ms,
                qPrintable(TestoViaggi(nostro.Viaggi)), nostro.Istruzioni, rifMs,
                qPrintable(TestoViaggi(riferimento.Viaggi)), riferimento.Istruzioni, ms / rifMs, obiettivo);
}

// The delayed target applies only when a link exists and its round trip is above 0; a 0 ms link
// and embedded mode both get the other one.
const char* Obiettivo(const Modo& modo, const char* conRitardo, const char* senza) {
    return modo.Collegamento && modo.Collegamento->RttMs() > 0 ? conRitardo : senza;
}

// Empty sets both flags; "ours" sets only Nostro; "bare" sets only Nudo; any other text clears
// both, so the return is false.
bool LeggiSolo(const QString& valore, Opzioni& opzioni) {
    opzioni.Nostro = valore.isEmpty() || valore == QLatin1String("ours");
    opzioni.Nudo = valore.isEmpty() || valore == QLatin1String("bare");
    return opzioni.Nostro || opzioni.Nudo;
}

bool LeggiOpzioni(const QCoreApplication& app, const QString& descrizione, int giriPredefiniti,
                  Opzioni& opzioni, const QString& ritardiPredefiniti) {
    // process() handles --help and unknown options by printing and exiting, as QCommandLineParser
    // does.
    QCommandLineParser parser;
    parser.setApplicationDescription(descrizione);
    parser.addHelpOption();
    const QString predefiniti = QString::number(giriPredefiniti);
    const QCommandLineOption giriOpt(QStringLiteral("rounds"),
                                     QStringLiteral("Measured rounds (default %1).").arg(predefiniti),
                                     QStringLiteral("n"), predefiniti);
    const QCommandLineOption soloOpt(
        QStringLiteral("only"),
        QStringLiteral("Time only one path, \"ours\" or \"bare\", for profiling."),
        QStringLiteral("path"));
    const QCommandLineOption elencoOpt(QStringLiteral("list"),
                                       QStringLiteral("Print the recorded statements on stderr."));
    const QCommandLineOption rttOpt(
        QStringLiteral("rtt"),
        QStringLiteral("Round trips in ms of the latency link put between the program and the server, "
                       "comma separated, one row each (half each way; default %1).")
            .arg(ritardiPredefiniti),
        QStringLiteral("ms,..."), ritardiPredefiniti);
    parser.addOptions({giriOpt, soloOpt, elencoOpt, rttOpt});
    parser.process(app);
    // A value that is not a number converts to 0 and is then refused by the Giri < 1 check.
    opzioni.Giri = parser.value(giriOpt).toInt();
    opzioni.Elenco = parser.isSet(elencoOpt);
    opzioni.Ritardi.clear();
    bool ritardiValidi = true;
    // Empty parts are skipped: "0, 5" gives {0, 5}, while "," leaves Ritardi empty, so
    // MisuraNeiModi then runs embedded only.
    for (const QString& testo : parser.value(rttOpt).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double rtt = testo.trimmed().toDouble(&ok);
        // Every entry is pushed even when invalid; a single bad one, such as "-1" or "x", fails
        // the whole call through this flag.
        ritardiValidi = ritardiValidi && ok && rtt >= 0;
        opzioni.Ritardi.push_back(rtt);
    }
    // LeggiSolo is evaluated first, so its flags are set even when the rounds or round trips fail.
    if (!LeggiSolo(parser.value(soloOpt), opzioni) || opzioni.Giri < 1 || !ritardiValidi) {
        std::fprintf(stderr, "rounds must be >= 1, rtt >= 0; --only takes \"ours\" or \"bare\"\n");
        return false;
    }
    return true;
}

// ---- boxes -------------------------------------------------------------------------------

MessaggiBench::MessaggiBench() {
    // Registers this object with piattaforma::ImpostaMessaggi for its lifetime; the destructor
    // passes null.
    piattaforma::ImpostaMessaggi(this);
}

MessaggiBench::~MessaggiBench() {
    piattaforma::ImpostaMessaggi(nullptr);
}

piattaforma::Risposta MessaggiBench::Mostra(piattaforma::TipoMessaggio tipo, const QString& testo,
                                            const QString& titolo) {
    // Counts every box so a timed run can tell that it met one, then answers Ok without asking
    // anyone.
    ++Mostrati;
    std::fprintf(stderr, "[%s box%s%s] %s\n", NomeTipo(tipo), titolo.isEmpty() ? "" : ": ",
                 qPrintable(titolo), qPrintable(testo));
    return piattaforma::Risposta::Ok;
}

// ---- recording ---------------------------------------------------------------------------

qint64 NumeroTransazione(const fb::TTransazione& transazione) {
    if (!transazione.InTransaction())
        return -1;
    Firebird::IStatus* status = Firebird::fb_get_master_interface()->getStatus();
    Firebird::CheckStatusWrapper st(status);
    const unsigned char richiesta[] = {isc_info_tra_id};
    unsigned char risposta[32] = {};
    transazione.Handle()->getInfo(&st, sizeof richiesta, richiesta, sizeof risposta, risposta);
    qint64 numero = -1;
    if (!(st.getState() & Firebird::IStatus::STATE_ERRORS) && risposta[0] == isc_info_tra_id) {
        const auto lunghezza = static_cast<short>(isc_portable_integer(risposta + 1, 2));
        numero = isc_portable_integer(risposta + 3, lunghezza);
    }
    status->dispose();
    return numero;
}

void AggiungiSeAttiva(std::set<ChiaveTransazione>& chiavi, const fb::TTransazione& transazione) {
    // Skips inactive transactions and those with no default database; the key pairs the database
    // name with the engine number.
    if (transazione.InTransaction() && transazione.DefaultDatabase)
        chiavi.insert({transazione.DefaultDatabase->DatabaseName, NumeroTransazione(transazione)});
}

Registratore::Registratore() {
    // Makes this object the fb layer's statement register until the destructor clears it.
    fb::ImpostaRegistroIstruzioni(this);
}

Registratore::~Registratore() {
    fb::ImpostaRegistroIstruzioni(nullptr);
}

void Registratore::Istruzione(const fb::TDatabase& database, const fb::TTransazione& transazione,
                              const QString& testo) {
    // Asks the engine for the transaction number once per statement; this is the per-statement
    // call that keeps recorded runs out of timing.
    Istruzioni.push_back({database.DatabaseName, NumeroTransazione(transazione), testo});
}

// The key pairs a database name with a number, so equal numbers in two databases count as two
// transactions.
std::size_t ContaTransazioni(const std::vector<Istruzione>& istruzioni) {
    std::set<ChiaveTransazione> chiavi;
    for (const Istruzione& i : istruzioni)
        chiavi.insert({i.Database, i.Transazione});
    return chiavi.size();
}

// Only the database's file name is printed, and newlines in the text become spaces, so each
// statement takes one line.
void StampaIstruzioni(const QString& modo, const std::vector<Istruzione>& istruzioni) {
    for (const Istruzione& i : istruzioni)
        std::fprintf(stderr, "%s %s #%lld: %s\n", qPrintable(modo),
                     qPrintable(QFileInfo(i.Database).fileName()),
                     static_cast<long long>(i.Transazione),
                     qPrintable(QString(i.Testo).replace(QLatin1Char('\n'), QLatin1Char(' '))));
}

// The first statement with number -1 throws, because the replay could not match it to a
// transaction.
void VerificaRiproducibile(const std::vector<Istruzione>& istruzioni) {
    for (const Istruzione& i : istruzioni) {
        if (i.Transazione < 0)
            throw std::runtime_error(
                "a statement ran in a transaction the engine could not number");
        // A "?" outside quotes is a parameter whose value the recording does not hold.
        bool traApici = false;
        // Quotes toggle the flag, so a doubled quote toggles twice and stays inside: "A = ?"
        // throws, while "A = '?'" and "'it''s ?'" pass.
        for (QChar c : i.Testo) {
            if (c == QLatin1Char('\''))
                traApici = !traApici;
            else if (c == QLatin1Char('?') && !traApici)
                throw std::runtime_error("a statement with parameters cannot be replayed: " +
                                         i.Testo.toStdString());
        }
    }
}

// ---- installation ------------------------------------------------------------------------

Installazione::Installazione(const QString& server) : server_(server) {
    // QTemporaryDir is invalid when it could not create the directory.
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary directory");
    // The executable directory points at the temporary one before the graphics and databases are
    // made; the destructor resets it to empty.
    piattaforma::ImpostaDirectoryEseguibile(Directory());
    schema::CreaGrafica(Directory());
    // Both paths match NomeUtenti and NomeArchivio, which name the same relative files.
    CreaDatabase(QStringLiteral("user/user.fdb"), QStringLiteral("utenti"));
    CreaDatabase(QStringLiteral("archivio/archivio.fdb"), QStringLiteral("archivio"));
}

Installazione::~Installazione() {
    piattaforma::ImpostaDirectoryEseguibile({});
}

QString Installazione::NomeDatabase(const QString& relativo) const {
    const QString percorso = Directory() + relativo;
    return server_.isEmpty() ? percorso : server_ + QLatin1Char(':') + percorso;
}

QString Installazione::NomeUtenti() const {
    return NomeDatabase(QStringLiteral("user/user.fdb"));
}

QString Installazione::NomeArchivio() const {
    return NomeDatabase(QStringLiteral("archivio/archivio.fdb"));
}

void Installazione::CreaDatabase(const QString& relativo, const QString& sezione) const {
    const QString percorso = Directory() + relativo;
    const QString cartella = QFileInfo(percorso).path();
    // The folder must exist before the database file is created in it.
    QDir().mkpath(cartella);
    schema::CreaDatabase(NomeDatabase(relativo), QStringLiteral(QUENDRA_SCHEMA), sezione);
    if (server_.isEmpty())
        return;
    // Written only through a server: CP1252 text with CRLF lines, naming the server and the local
    // file path as the alias.
    ScriviFile(cartella + QStringLiteral("/dati.ini"),
               "[CONFIG]\r\nNome Server=" + piattaforma::ACp1252(server_) +
                   "\r\nAlias=" + piattaforma::ACp1252(percorso) + "\r\n");
}

QString Installazione::CreaArchivio(const QString& relativo) const {
    CreaDatabase(relativo, QStringLiteral("archivio"));
    // Returns the plain file path, not the server-prefixed name, since that is what an Archivio
    // parameter holds.
    return Directory() + relativo;
}

void Installazione::Utenti(const QStringList& istruzioni) const {
    EseguiSu(NomeUtenti(), istruzioni);
}

void Installazione::Archivio(const QStringList& istruzioni) const {
    EseguiSu(NomeArchivio(), istruzioni);
}

void Installazione::Esegui(const QString& relativo, const QStringList& istruzioni) const {
    EseguiSu(NomeDatabase(relativo), istruzioni);
}

std::vector<QStringList> Installazione::Leggi(const QString& relativo,
                                              const QString& select) const {
    fb::TDatabase database;
    database.DatabaseName = NomeDatabase(relativo);
    database.Params = {QStringLiteral("user_name=SYSDBA"),
                       QStringLiteral("password=") + QLatin1String(Password)};
    database.Open();
    fb::TTransazione transazione(&database);
    // Reads inside its own transaction and commits it after the last row; every field is read as
    // text.
    transazione.StartTransaction();
    fb::TQuery query(&database, &transazione);
    query.ApriSQL({select});
    std::vector<QStringList> righe;
    for (; !query.Eof(); query.Next()) {
        QStringList campi;
        for (int i = 0; i < query.FieldCount(); ++i)
            campi.append(query.Fields(i).AsString());
        righe.push_back(campi);
    }
    query.Close();
    transazione.Commit();
    return righe;
}

QStringList IstruzioniClienti(int righe) {
    return {QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                "WHILE (I <= %1) DO BEGIN "
                "INSERT INTO CLIFOR (CODICE, RAGIONESOCIALE, CITTA, PARTITAIVA, FIDO, CLIENTEDAL) "
                "VALUES (:I, 'Cliente numero ' || :I, 'Città ' || MOD(:I, 97), LPAD(:I, 11, '0'), "
                ":I * 1.5, DATEADD(:I DAY TO DATE '1990-01-01')); I = I + 1; END END")
                .arg(righe),
            QStringLiteral("SET GENERATOR GEN_CLIFOR TO %1").arg(righe)};
}

// ---- the access window -------------------------------------------------------------------

QStringList IstruzioniUtente(const Installazione& installazione) {
    // The user row has a NULL password, company DittaBench, profile 1 and project 1; the Archivio
    // parameter names the installation's archive file path with progressive 1.
    return {
        QStringLiteral("INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA, ACCESSONORVANE, "
                       "PROFILOSICUREZZA, PROGETTO) VALUES (1, %1, NULL, %2, '1', 1, 1)")
            .arg(fb::Quota(UtenteBench), fb::Quota(DittaBench)),
        QStringLiteral("INSERT INTO PROFILI (CODICE, LIVELLOPREDEFINITO) VALUES (1, 1)"),
        IstruzioneParametro(QStringLiteral("Archivio"), installazione.FileArchivio(), 1)};
}

// Menu 1 gets level 0 and a NULL previous menu; any other number gets level 1 under menu 1.
// Without a function, DLL is NULL as well, even if a dll is given: IstruzioneVoce(3, "X",
// Libreria, "F") gives level 1, previous 1, and quoted dll and function.
QString IstruzioneVoce(int menu, const QString& descrizione, const QString& dll, const QString& funzione) {
    return QStringLiteral("INSERT INTO DETTMENU (PROGRAMMA, MENU, LIVELLOMENU, MENUPREC, VISIBILE, "
                          "DESCRIZIONE, DLL, FUNZIONE) VALUES (1, %1, %2, %3, '1', %4, %5, %6)")
        .arg(menu)
        .arg(menu == 1 ? 0 : 1)
        .arg(menu == 1 ? QStringLiteral("NULL") : QStringLiteral("1"))
        .arg(fb::Quota(descrizione), funzione.isEmpty() ? QStringLiteral("NULL") : fb::Quota(dll),
             funzione.isEmpty() ? QStringLiteral("NULL") : fb::Quota(funzione));
}

// The progressive goes through its own arg call, because the multi-argument overload takes only
// strings.
QString IstruzioneParametro(const QString& nome, const QString& valore, int progressivo) {
    return QStringLiteral("INSERT INTO TABNORVANE (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, "
                          "PROGRESSIVO) VALUES (1, %1, %2, %3, %4)")
        .arg(fb::Quota(DittaBench), fb::Quota(nome), fb::Quota(valore))
        .arg(progressivo);
}

void ScegliUtente(TBaseMainForm& finestra) {
    // findText gives -1 when the user is absent, which leaves the combo with no current item.
    finestra.ComboUtenti1->setCurrentIndex(finestra.ComboUtenti1->findText(UtenteBench));
}

SceltaDitta::SceltaDitta(QString ditta) : ditta_(std::move(ditta)) {
    // Installed on the application, so it sees the events of every object, including a dialog
    // created later.
    qApp->installEventFilter(this);
}

SceltaDitta::~SceltaDitta() {
    qApp->removeEventFilter(this);
}

// Acts only on the Show event of a TSelezDittaForm. The choice is queued on the dialog so it runs
// from the dialog's loop after showing. The QPointer lets the lambda return if the dialog is gone
// by then, and the company is copied so the lambda does not depend on this object. An unlisted
// company leaves the selection as it was, but OK is still clicked. Returning false lets every
// event continue as normal.
bool SceltaDitta::eventFilter(QObject* oggetto, QEvent* evento) {
    auto* dialogo = qobject_cast<TSelezDittaForm*>(oggetto);
    if (dialogo && evento->type() == QEvent::Show) {
        QPointer<TSelezDittaForm> guardia(dialogo);
        const QString ditta = ditta_;
        QMetaObject::invokeMethod(
            dialogo,
            [guardia, ditta] {
                if (!guardia)
                    return;
                const auto righe = guardia->ListBoxSelDitta->findItems(ditta, Qt::MatchExactly);
                if (!righe.isEmpty())
                    guardia->ListBoxSelDitta->setCurrentItem(righe.first());
                guardia->ButtonOk->click();
            },
            Qt::QueuedConnection);
    }
    return false;
}

LibreriaBench::LibreriaBench(const QString& percorso)
    : libreria_(dlopen(QFile::encodeName(percorso).constData(), RTLD_NOW | RTLD_LOCAL)) {
    if (libreria_ == nullptr)
        throw std::runtime_error("cannot load " + percorso.toStdString());
    ultima_ = reinterpret_cast<int64_t (*)()>(dlsym(libreria_, "LibreriaBenchUltimaChiamata"));
    chiamate_ = reinterpret_cast<int32_t (*)()>(dlsym(libreria_, "LibreriaBenchChiamate"));
    // Both reading exports must exist; either one missing throws.
    if (!ultima_ || !chiamate_)
        throw std::runtime_error("LibreriaBench.so lacks its reading exports");
}

Orologio::time_point LibreriaBench::UltimaChiamata() const {
    // The export's nanoseconds are taken on Orologio's epoch, so the result compares directly with
    // Orologio::now() readings.
    return Orologio::time_point(std::chrono::nanoseconds(ultima_()));
}

int LibreriaBench::Chiamate() const {
    return chiamate_();
}

// Checks TransazioneAux and the data module's six transactions, each only when its pointer is set.
std::set<ChiaveTransazione> TransazioniAttive(const TBaseMainForm& finestra) {
    std::set<ChiaveTransazione> chiavi;
    if (finestra.TransazioneAux)
        AggiungiSeAttiva(chiavi, *finestra.TransazioneAux);
    if (const TTabXForm* modulo = finestra.TabXForm) {
        for (const fb::TTransazione* t :
             {&modulo->TransazioneUser, &modulo->IBTransaction1, &modulo->IBTransaction2,
              &modulo->IBTransaction3, &modulo->IBTransaction4, &modulo->IBTransaction5})
            AggiungiSeAttiva(chiavi, *t);
    }
    return chiavi;
}

// ---- the bare client ---------------------------------------------------------------------

ClientNudo::ClientNudo()
    : master_(Firebird::fb_get_master_interface()), util_(master_->getUtilInterface()),
      provider_(master_->getDispatcher()), status_(master_->getStatus()), st_(status_) {}

// Every kept attachment is detached before the provider is released and the status is disposed;
// Stacca needs st_, which wraps that status.
ClientNudo::~ClientNudo() {
    for (auto& [nome, attacco] : attacchi_)
        Stacca(attacco);
    provider_->release();
    status_->dispose();
}

// Formats the engine's text into a 1024-byte buffer and resets the status before throwing; without
// init, the error state would stay set and the next check on the same wrapper would throw again.
void VerificaStato(Firebird::IUtil* util, Firebird::CheckStatusWrapper& stato) {
    if (!(stato.getState() & Firebird::IStatus::STATE_ERRORS))
        return;
    char testo[1024];
    util->formatStatus(testo, sizeof testo, &stato);
    stato.init();
    throw std::runtime_error(testo);
}

Firebird::IAttachment* AttaccaNudo(Firebird::IProvider* provider, Firebird::IUtil* util,
                                   Firebird::CheckStatusWrapper& stato, const QString& nomeDatabase) {
    // When either insert fails, the builder is disposed before VerificaStato throws.
    Firebird::IXpbBuilder* dpb = util->getXpbBuilder(&stato, Firebird::IXpbBuilder::DPB, nullptr, 0);
    VerificaStato(util, stato);
    dpb->insertString(&stato, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&stato, isc_dpb_password, Password);
    if (stato.getState() & Firebird::IStatus::STATE_ERRORS)
        dpb->dispose();
    VerificaStato(util, stato);
    const QByteArray nome = QFile::encodeName(nomeDatabase);
    // The builder is disposed after the attach whether it succeeded or not, and only then is the
    // status checked.
    Firebird::IAttachment* attacco =
        provider->attachDatabase(&stato, nome.constData(), dpb->getBufferLength(&stato), dpb->getBuffer(&stato));
    dpb->dispose();
    VerificaStato(util, stato);
    return attacco;
}

void ClientNudo::Verifica() {
    VerificaStato(util_, st_);
}

Firebird::IAttachment* ClientNudo::AttaccaNuovo(const QString& nomeDatabase) {
    return AttaccaNudo(provider_, util_, st_, nomeDatabase);
}

void ClientNudo::Stacca(Firebird::IAttachment* attacco) {
    // On success detach releases the interface; on failure the code releases it itself and clears
    // the status, so Stacca never throws.
    attacco->detach(&st_);
    if (st_.getState() & Firebird::IStatus::STATE_ERRORS)
        attacco->release();
    st_.init();
}

void ClientNudo::Attacca(const QString& nomeDatabase) {
    // A name already attached is kept as it is; repeated calls attach once.
    if (attacchi_.count(nomeDatabase) == 0)
        attacchi_[nomeDatabase] = AttaccaNuovo(nomeDatabase);
}

// The timed span covers both attach and detach; a failed attach throws before the clock stops.
double ClientNudo::TempoAttacco(const QString& nomeDatabase) {
    const auto inizio = Orologio::now();
    Stacca(AttaccaNuovo(nomeDatabase));
    return Ms(Orologio::now() - inizio);
}

// id points at the 8-byte blob id inside the row buffer; memcpy reads it whatever its alignment.
void ClientNudo::LeggiBlob(Firebird::IAttachment* attacco, Firebird::ITransaction* transazione,
                           const unsigned char* id) {
    ISC_QUAD quad;
    std::memcpy(&quad, id, sizeof quad);
    Firebird::IBlob* blob = attacco->openBlob(&st_, transazione, &quad, 0, nullptr);
    Verifica();
    char pezzo[32768];
    unsigned letti = 0;
    // Segments are read into a 32 KB scratch buffer and discarded. The loop ends at the end of the
    // data or on an error, which the next Verifica raises.
    for (;;) {
        const int esito = blob->getSegment(&st_, sizeof pezzo, pezzo, &letti);
        if (esito != Firebird::IStatus::RESULT_OK && esito != Firebird::IStatus::RESULT_SEGMENT)
            break;
    }
    Verifica();
    blob->close(&st_);
    Verifica();
}

void ClientNudo::LeggiRighe(Firebird::IAttachment* attacco, Firebird::ITransaction* transazione,
                            Firebird::IStatement* istruzione) {
    Firebird::IMessageMetadata* meta = istruzione->getOutputMetadata(&st_);
    Verifica();
    // The buffer is sized to the whole output message, and each fetch fills it in place.
    buffer_.assign(meta->getMessageLength(&st_), 0);
    std::vector<std::pair<unsigned, unsigned>> blob; // offsets of value and null flag
    for (unsigned c = 0, n = meta->getCount(&st_); c < n; ++c)
        if ((meta->getType(&st_, c) & ~1u) == SQL_BLOB)
            blob.push_back({meta->getOffset(&st_, c), meta->getNullOffset(&st_, c)});
    Firebird::IResultSet* cursore =
        istruzione->openCursor(&st_, transazione, nullptr, nullptr, meta, 0);
    Verifica();
    // With MassimoRighe 50 the loop stops after 50 fetches; with -1 it stops only when fetchNext
    // returns something other than RESULT_OK.
    for (int lette = 0; (MassimoRighe < 0 || lette < MassimoRighe) &&
                        cursore->fetchNext(&st_, buffer_.data()) == Firebird::IStatus::RESULT_OK;
         ++lette) {
        for (const auto& [valore, nullo] : blob) {
            short indicatore;
            std::memcpy(&indicatore, buffer_.data() + nullo, sizeof indicatore);
            // A non-zero indicator means NULL, so only blobs that have a value are opened and
            // read.
            if (!indicatore)
                LeggiBlob(attacco, transazione, buffer_.data() + valore);
        }
    }
    Verifica();
    cursore->close(&st_);
    Verifica();
    meta->release();
}

void ClientNudo::Esegui(Firebird::IAttachment* attacco, Firebird::ITransaction* transazione,
                        const QByteArray& testo) {
    // Dialect 3, with metadata prefetched so that getType needs no extra call to the server. No
    // input message is ever passed, which is why VerificaRiproducibile refuses parameters.
    Firebird::IStatement* istruzione =
        attacco->prepare(&st_, transazione, static_cast<unsigned>(testo.size()), testo.constData(),
                         3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    Verifica();
    const unsigned tipo = istruzione->getType(&st_);
    Verifica();
    if (tipo == isc_info_sql_stmt_select || tipo == isc_info_sql_stmt_select_for_upd) {
        LeggiRighe(attacco, transazione, istruzione);
    } else if (tipo == isc_info_sql_stmt_exec_procedure) {
        Firebird::IMessageMetadata* meta = istruzione->getOutputMetadata(&st_);
        Verifica();
        buffer_.assign(meta->getMessageLength(&st_), 0);
        istruzione->execute(&st_, transazione, nullptr, nullptr, meta, buffer_.data());
        meta->release();
    } else {
        istruzione->execute(&st_, transazione, nullptr, nullptr, nullptr, nullptr);
    }
    Verifica();
    istruzione->free(&st_);
    Verifica();
}

// The first pass, before timing, converts each text to CP1252, finds its attachment (throwing if
// it is not attached), and records each transaction's last statement. For keys A, B, A, ultima[A]
// = 2 and ultima[B] = 1.
double ClientNudo::Riproduci(const Registrazione& registrazione) {
    const std::vector<Istruzione>& istruzioni = registrazione.Istruzioni;
    // Everything that is not the client's work is ready before the clock starts.
    std::vector<QByteArray> testi;
    std::vector<Firebird::IAttachment*> attacchi;
    std::map<ChiaveTransazione, std::size_t> ultima;
    for (std::size_t i = 0; i < istruzioni.size(); ++i) {
        testi.push_back(piattaforma::ACp1252(istruzioni[i].Testo));
        const auto trovato = attacchi_.find(istruzioni[i].Database);
        if (trovato == attacchi_.end())
            throw std::runtime_error("not attached: " + istruzioni[i].Database.toStdString());
        attacchi.push_back(trovato->second);
        ultima[{istruzioni[i].Database, istruzioni[i].Transazione}] = i;
    }
    // Every replayed transaction uses concurrency isolation with nowait.
    const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_nowait};
    std::map<ChiaveTransazione, Firebird::ITransaction*> attive;
    // Starts a key's transaction on its first use and returns the same one afterwards.
    const auto avvia = [&](std::size_t i) {
        Firebird::ITransaction*& transazione =
            attive[{istruzioni[i].Database, istruzioni[i].Transazione}];
        if (transazione == nullptr) {
            transazione = attacchi[i]->startTransaction(&st_, sizeof tpb, tpb);
            Verifica();
        }
        return transazione;
    };
    // Transactions the program already had open are started here, before the clock.
    for (std::size_t i = 0; i < istruzioni.size(); ++i)
        if (registrazione.AttivePrima.count({istruzioni[i].Database, istruzioni[i].Transazione}))
            avvia(i);

    const auto inizio = Orologio::now();
    for (std::size_t i = 0; i < istruzioni.size(); ++i) {
        const ChiaveTransazione chiave{istruzioni[i].Database, istruzioni[i].Transazione};
        Firebird::ITransaction* transazione = avvia(i);
        Esegui(attacchi[i], transazione, testi[i]);
        // In the A, B, A example, B commits after statement 1 and A after statement 2, unless the
        // recording shows that key still active afterwards; such keys stay in attive.
        if (ultima[chiave] == i && registrazione.AttiveDopo.count(chiave) == 0) {
            transazione->commit(&st_);
            Verifica();
            attive.erase(chiave);
        }
    }
    const double ms = Ms(Orologio::now() - inizio);

    // Whatever is still open is committed after the clock has stopped.
    for (auto& [chiave, transazione] : attive) {
        transazione->commit(&st_);
        Verifica();
    }
    return ms;
}

// Runs embedded first, with no server and no link. Each link is destroyed at the end of its
// iteration, after its measurement. EErroreDB is caught first so that its Messaggio is printed;
// any error skips the remaining modes and returns 1.
int MisuraNeiModi(const QString& server, const Opzioni& opzioni, const std::function<void(const Modo&)>& misura) {
    try {
        misura(Modo{QStringLiteral("embedded"), {}, nullptr});
        if (server.isEmpty()) {
            std::printf("server    skipped: set QUENDRA_SERVER=localhost to run through the loopback server\n");
            return 0;
        }
        for (const double rtt : opzioni.Ritardi) {
            std::unique_ptr<TCollegamentoLento> collegamento;
            const QString raggiunto = ServerConRitardo(server, rtt, collegamento);
            misura(Modo{NomeModoServer(rtt), raggiunto, collegamento.get()});
        }
        return 0;
    } catch (const fb::EErroreDB& e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.Messaggio()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
    }
    return 1;
}

} // namespace bench
